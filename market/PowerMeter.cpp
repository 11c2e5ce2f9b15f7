// The load outputs and the external power meter: its reader, its clock setting
// and the commands addressed to it.
#include "market/PowerMeter.h"

#include "core/Clock.h"
#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "core/Registers.h"
#include "market/Battery.h"
#include "platform/Colours.h"
#include "platform/Dialogs.h"
#include "shell/Binder.h"
#include "shell/Main.h"
#include "shell/PendingActions.h"
#include "shell/Wiring.h"

#include <QAbstractButton>
#include <QComboBox>
#include <memory>

namespace market {
namespace {

using namespace groups;

// The page numbers written to the measurement page select register, one per load output;
// LOAD_GROUP takes them by index, so load N reads LoadPages[N - 1].
constexpr std::uint16_t LoadPages[] = {32, 33, 34};
// The width of one gain record's column in the meter's "Gain Record" box.
constexpr int GainRecordWidth = 120;

// Defines one load output. It has a single request that selects Page and then reads five input
// words, plus four fields taken from that request: voltage from word 1 with scale 10, current from
// word 2 with scale 100, power from word 3 as an integer, and frequency from word 4 with scale
// 100. Word 0 is not shown. Token pasting builds the names, so LOAD_GROUP(2, LoadPages[1]) gives
// kLoad2 with reader "ReadGroup_LoadPower2", panel "Group_LoadPower2" and title "Load2...".
#define LOAD_GROUP(N, Page)                                                                                            \
    constexpr Request kLoad##N##Requests[] = {                                                                         \
        Input(RegMeasurementWindow, 5).Selected(RegMeasurementPageSelect, Page, true)};                                \
    constexpr Field kLoad##N##Fields[] = {                                                                             \
        FixedField("Label_Vload" #N, 0, 1, 10, " V").Painted(PaintWhen::Never),                                        \
        FixedField("Label_Iload" #N, 0, 2, 100, " A").Painted(PaintWhen::Never),                                       \
        IntField("Label_Pload" #N, 0, 3, " W").Painted(PaintWhen::Never),                                              \
        FixedField("Label_Fload" #N, 0, 4, 100, " Hz").Painted(PaintWhen::Never),                                      \
    };                                                                                                                 \
    constexpr GroupSpec kLoad##N = {"ReadGroup_LoadPower" #N, "Group_LoadPower" #N, "Load" #N "...",                   \
                                    kLoad##N##Requests, kLoad##N##Fields};

// The three load groups differ only in number and page. The macro is undefined right after, so it
// cannot leak into later code.
LOAD_GROUP(1, LoadPages[0])
LOAD_GROUP(2, LoadPages[1])
LOAD_GROUP(3, LoadPages[2])
#undef LOAD_GROUP

// ---- Power Meter Info. ----------------------------------------------------------------

constexpr Request kMeterRequests[] = {
    Holding(3072, 7),          Input(258, 2),   Input(512, 12),  Input(576, 6),
    Holding(RegMeterClock, 6), Input(1056, 18), Input(1120, 18), Input(1184, 18),
};

// Every meter field goes through this wrapper, which sets it to PaintWhen::Never and changes
// nothing else.
constexpr Field Shown(Field f)
{
    return f.Painted(PaintWhen::Never);
}

// Five fields for phase N, taken from request index Request from word First on. Voltage sits at
// First, current at First + 1, power at First + 2 read as sign-magnitude, power factor at First +
// 4 as a signed word with scale 10000, and frequency at First + 5. Word First + 3 has no field of
// its own. Each phase therefore spans six words. METER_OUTPUT(2, 2, 6) puts voltage at word 6 and
// frequency at word 11 of the 12-word request 2. Phase 3 starts at word 0 of the 6-word request 3.
#define METER_OUTPUT(N, Request, First)                                                                                \
    Shown(FixedField("Label_PM_Volt" #N, Request, First, 10, " V")),                                                   \
        Shown(FixedField("Label_PM_Curr" #N, Request, (First) + 1, 100, " A")),                                        \
        Shown(IntField("Label_PM_Power" #N, Request, (First) + 2, " W").From(Source::SignMagnitude)),                  \
        Shown(FixedField("Label_PM_PF" #N, Request, (First) + 4, 10000, "").From(Source::SignedWord)),                 \
        Shown(FixedField("Label_PM_Freq" #N, Request, (First) + 5, 100, " Hz"))

// One gain record from an 18-word request: six single-word constants at words 0 to 5, then six
// 32-bit values, low word first, at words 6, 8, ..., 16. That gives 6 + 12 = 18 words. P is pasted
// onto each label name, so GAIN_RECORD("B", 6) binds "Label_GainVconstB" to word 0 of request 6.
#define GAIN_RECORD(P, Request)                                                                                        \
    Shown(IntField("Label_GainVconst" P, Request, 0)), Shown(IntField("Label_GainIconst" P, Request, 1)),              \
        Shown(IntField("Label_GainWconst" P, Request, 2)), Shown(IntField("Label_GainVAconst" P, Request, 3)),         \
        Shown(IntField("Label_GainWTconst" P, Request, 4)), Shown(IntField("Label_GainPFconst" P, Request, 5)),        \
        Shown(IntField("Label_GainVconst2" P, Request, 6).From(Source::U32LowFirst)),                                  \
        Shown(IntField("Label_GainIconst2" P, Request, 8).From(Source::U32LowFirst)),                                  \
        Shown(IntField("Label_GainWconst2" P, Request, 10).From(Source::U32LowFirst)),                                 \
        Shown(IntField("Label_GainVAconst2" P, Request, 12).From(Source::U32LowFirst)),                                \
        Shown(IntField("Label_GainWTconst2" P, Request, 14).From(Source::U32LowFirst)),                                \
        Shown(IntField("Label_GainPFconst2" P, Request, 16).From(Source::U32LowFirst))

// Request numbers are positions in kMeterRequests, so both tables must stay in the same order.
// Position 0 feeds the serial, 1 feeds the version and year-week, 2 and 3 feed the phases, 4 is
// the meter clock (date in words 0 to 2, time in words 3 to 5), and 5 to 7 are gain records A to
// C. Each HookField names a key that MeterHooks must provide.
constexpr Field kMeterFields[] = {
    Shown(HookField("Label_PowerMeter_SN", 0, 0, "FilteredSerial")),
    Shown({.control = "Label_PowerMeter_FW_Version", .request = 1, .word = 0, .text = Text::Version}),
    Shown(HookField("Label_PowerMeter_FW_Date", 1, 1, "YearWeek")),
    METER_OUTPUT(1, 2, 0),
    METER_OUTPUT(2, 2, 6),
    METER_OUTPUT(3, 3, 0),
    Shown(HookField("Label_P3_Date", 4, 0, "Date")),
    Shown(HookField("Label_P3_Time", 4, 3, "Time")),
    GAIN_RECORD("A", 5),
    GAIN_RECORD("B", 6),
    GAIN_RECORD("C", 7),
};
#undef METER_OUTPUT
#undef GAIN_RECORD

// A click on the sync button queues ActSyncMeterClock. RegisterPowerMeterGroups adds the command
// that runs for that action.
constexpr Editor kMeterEditors[] = {
    ActionClick("Btn_P3_SyncClock", ActSyncMeterClock),
};

// The group's reader is registered plain here. RegisterPowerMeterGroups then adds a copy whose
// extra value is the meter ID.
constexpr GroupSpec kMeter = {
    "ReadGroup_PowerMeterInfo", "Group_PowerMeterInfo", "Meter...", kMeterRequests, kMeterFields, kMeterEditors};

// The text hooks, keyed by the names used in the HookField entries of kMeterFields. Each hook gets
// the field's value, the request's words and the station state, and returns the label text.
GroupHooks MeterHooks()
{
    GroupHooks h;
    h.text["FilteredSerial"] = [](std::int64_t, Words w, const StationState&) -> std::optional<QString> {
        return FilteredSerialText(w);
    };
    h.text["YearWeek"] = [](std::int64_t v, Words, const StationState&) -> std::optional<QString> {
        // Only the low 16 bits of the field's value reach YearWeekText.
        return YearWeekText(static_cast<std::uint16_t>(v));
    };
    h.text["Date"] = [](std::int64_t, Words w, const StationState&) -> std::optional<QString> {
        // Date and Time index the words of request 4 from its start. Time therefore reads w[3] to
        // w[5], even though its field also sits at word 3. Words 9, 5 and 7 in positions 3 to 5
        // give "09:05:07".
        return QString::number(w[0]) + QLatin1Char('/') + TwoDigitText(w[1]) + QLatin1Char('/') + TwoDigitText(w[2]);
    };
    h.text["Time"] = [](std::int64_t, Words w, const StationState&) -> std::optional<QString> {
        return TwoDigitText(w[3]) + QLatin1Char(':') + TwoDigitText(w[4]) + QLatin1Char(':') + TwoDigitText(w[5]);
    };
    return h;
}

// A null box, which is the case before its panel has made its controls, yields the text "252", and
// MeterId accepts that as ID 252.
QString TextOf(const QComboBox* combo)
{
    return combo ? combo->currentText() : QStringLiteral("252");
}

// Logs a refused meter ID once for each text, so that the cycle does not repeat it.
struct RefusedId {
    // The last refused text that was logged. The meter reader clears it whenever an ID is
    // accepted, so a text refused again after a good ID is logged again.
    QString last;

    void Note(Modbus& link, const QString& text)
    {
        // The same refused text on every read cycle is logged only once.
        if (text == last)
            return;
        last = text;
        link.Display().AppendLog(LinkDisplay::Log::Event,
                                 QStringLiteral("Meter ID \"%1\" refused: 1 to 254; the meter is not read").arg(text));
    }
};

// The meter's clock from the PC's: done when the meter answered the last
// request, said so either way.
int SyncMeterClock(CommandContext& c, QLabel* caption)
{
    Modbus& link = c.link;
    // A non-zero count from the sync call always means failure. A zero count still needs an OK
    // reply to the last read-holding or write-register request.
    const int failed = link.SyncPowerMeterClock();
    const bool done = failed == 0 && (link.ReplyOk(FcReadHolding) || link.ReplyOk(FcWriteRegister));
    // The user's stop is no failure of the meter.
    if (!done && link.IsHalted())
        Dialogs::Current().Message(SyncClockStoppedText({link.SlaveId}));
    else
        Dialogs::Current().Message(done ? QStringLiteral("Sync Clock Done") : QStringLiteral("Sync Clock Failed"));
    // The caption turns green on success and red otherwise. A stop by the user is also painted
    // red.
    Paint(caption, done ? ColourGreen : ColourRed);
    // The pending action is cleared whatever the outcome.
    c.cmd.PendingAction = ActNone;
    // The result is always 0: the outcome is reported only through the message and the caption
    // colour.
    return 0;
}

}  // namespace

// Non-numeric text and any number outside 1 to 254 give nullopt. For example, "17" gives 17 while
// "0" and "255" give nullopt.
std::optional<std::uint8_t> MeterId(const QString& text)
{
    const Conversion id = WholeNumber(text);
    if (!id.ok || id.value < 1 || id.value > 254)
        return std::nullopt;
    return static_cast<std::uint8_t>(id.value);
}

CommandCase AtMeter(const QComboBox* meterId, CommandCase inner)
{
    // The fixed box is wrapped in a getter so both overloads share one body.
    return AtMeter([meterId] { return meterId; }, std::move(inner));
}

// `meterId` gives the meter's ID box, its group's controls made.
CommandCase AtMeter(std::function<const QComboBox*()> meterId, CommandCase inner)
{
    return [meterId, inner = std::move(inner)](CommandContext& c) {
        // The box is looked up when the command runs, not when it is registered, so a box made
        // later is still found.
        const QString text = TextOf(meterId());
        const std::optional<std::uint8_t> id = MeterId(text);
        if (!id) {
            // A refused ID clears the pending action and returns 0 before the link is touched, so
            // nothing is sent.
            c.cmd.PendingAction = ActNone;
            Dialogs::Current().Message(QStringLiteral("Meter ID \"%1\" is not 1 to 254: nothing is sent").arg(text));
            return 0;
        }
        Modbus& link = c.link;
        // The inverter's slave ID is kept so it can be restored once the meter command has run at
        // the meter's ID and baud code.
        const std::uint8_t kept = link.SlaveId;
        link.SlaveId = *id;
        link.SetBaudCode(MeterBaudCode);
        const int result = inner(c);
        link.SlaveId = kept;
        // The restored speed is the scan baud code stored for the kept inverter ID. It is not the
        // code that was in use before the switch.
        link.SetBaudCode(link.ScanBaudCodes[kept]);
        return result;
    };
}

void RegisterPowerMeterGroups(Wiring& wiring, Binder& bind, EditorTarget target, Modbus& link)
{
    RegisterGroup(wiring, bind, kLoad1, target);
    RegisterGroup(wiring, bind, kLoad2, target);
    RegisterGroup(wiring, bind, kLoad3, target);

    // Only the meter group gets hooks. The load groups use plain fields.
    RegisterGroup(wiring, bind, kMeter, target, MeterHooks());
    // The ID box, bound when the meter's group makes its controls; asking for
    // it makes them.
    GroupPanel* meterPanel = bind.Group(kMeter.panel);
    // The shared pointer holds null until the meter panel makes its controls, and is then filled
    // with the ID combo box.
    const std::shared_ptr<const QComboBox* const> idBox = BindWhenMade<const QComboBox*>(
        bind, meterPanel, [](Binder& b) { return b.Get<QComboBox>("Combo_PowerMeter_ID"); });
    const auto meterId = [idBox, meterPanel]() -> const QComboBox* {
        // Making the panel's controls first means the ID box is bound before *idBox is read, even
        // when the panel has not been shown yet.
        MakePanelControls(meterPanel);
        return *idBox;
    };
    // The detour reads the meter at the ID its reader names; 0 skips it.
    if (const Reader* meter = wiring.FindReader(kMeter.reader)) {
        // The reader is copied and the copy is added with an extra function. That function returns
        // the meter ID each cycle, or 0 when the box text is refused.
        Reader withId = *meter;
        // Shared so the log-once state survives across every call of the copied reader.
        auto refused = std::make_shared<RefusedId>();
        withId.extra = [meterId, refused, &link]() -> int {
            const QString text = TextOf(meterId());
            if (const std::optional<std::uint8_t> id = MeterId(text)) {
                refused->last.clear();
                return *id;
            }
            refused->Note(link, text);
            return 0;
        };
        wiring.AddReader(std::move(withId));
    }

    // A one-phase meter shows gain record A alone, in the narrow box.
    // Bound at the first mode change.
    const auto gainBox =
        wiring.BindLater<QWidget*>(bind, [](Binder& b) { return b.Get("Group_PowerMeterGainReocrd"); });
    // Only one-phase and three-phase meters reshape the gain box; any other phase count leaves it
    // as it is.
    wiring.AddModeStep(8, [gainBox](TForm_Main& form) {
        const int phases = form.PowerMeterPhases;
        if (phases != 1 && phases != 3)
            return;
        // The double dereference reads the widget that BindLater fills in. It stays null until
        // bound, and then the step does nothing.
        QWidget* gains = **gainBox;
        if (!gains)
            return;
        // Deferred controls are made first, so the direct children exist before the loop hides or
        // shows them.
        MakeDeferredControls(gains);
        for (QWidget* w : gains->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            SetShown(w, phases == 3 || w->x() < GainRecordWidth);
    });

    QLabel* caption = bind.Label("Label_SyncClock");
    // The clock sync is wrapped in AtMeter, so it runs at the meter's ID and speed and the
    // inverter's settings come back afterwards.
    wiring.AddCommand(ActSyncMeterClock,
                      AtMeter(meterId, [caption](CommandContext& c) { return SyncMeterClock(c, caption); }));
}

}  // namespace market
