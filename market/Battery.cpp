// Battery control and subsidy, the charge and discharge windows, and the
// battery and EV information panels.
#include "market/Battery.h"

#include "core/Myfunc.h"
#include "core/Registers.h"
#include "core/Settings.h"
#include "platform/Colours.h"
#include "shell/Binder.h"
#include "shell/PendingActions.h"
#include "shell/Station.h"
#include "shell/Wiring.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QScrollBar>
#include <array>

namespace market {
namespace {

using namespace groups;

// RegSubsidy starts three consecutive words. RegBatteryWindows starts twelve: six windows of start
// and stop, three for charge and then three for discharge.
constexpr std::int32_t RegSignCapacity = 48498;
constexpr std::int32_t RegSubsidy = 25632;         // mode, PV capacity, feed-in percentage
constexpr std::int32_t RegBatteryWindows = 25635;  // charge 1..3, then discharge 1..3: start, stop

// ---- BT Ctrl and Subsidy ------------------------------------------------------------

constexpr Request kControlRequests[] = {
    Holding(RegSocLimit, 5),
    Holding(RegSignCapacity),
    Holding(RegBatteryOperationMode),
    Holding(RegBatteryWindows, 12).EndsPassWhenInvalid(),
};

// Value and text pairs for the mode label and its combo box.
constexpr Item kControlModes[] = {
    {0, "Standby"},         {1, "Selfconsumption"}, {2, "Peak Cut"},    {3, "Selling First"}, {4, "Charge First"},
    {5, "Discharge First"}, {6, "Without Battery"}, {7, "Maintenance"}, {8, "Standalone"},
};

// Reads word `word` of request 3 (the twelve-word window block) and formats it with the "Hhmm"
// hook added in RegisterBatteryGroups. Window n starts at word 2n and stops at word 2n+1, the same
// pairing kWindows uses for its registers.
constexpr Field Window(const char* label, int word)
{
    return HookField(label, 3, word, "Hhmm");
}

// The second and third arguments pick a request of kControlRequests and the word in its reply: the
// SOC limit, peak cut and breaker fields share the five-word request 0.
constexpr Field kControlFields[] = {
    IntField("Label_SOC_Limit", 0, 0, " %"),
    IntField("Label_Peak_Cut_Power", 0, 3, " kW"),
    IntField("Label_ExtAcBreakerCap", 0, 4, " A"),
    IntField("Label_BtCtrl_SignCapacity", 1, 0),
    EnumField("Label_BT_CtrlMode", 2, 0, kControlModes),
    Window("Label_BT_Charge_T1Start", 0),
    Window("Label_BT_Charge_T1Stop", 1),
    Window("Label_BT_Charge_T2Start", 2),
    Window("Label_BT_Charge_T2Stop", 3),
    Window("Label_BT_Charge_T3Start", 4),
    Window("Label_BT_Charge_T3Stop", 5),
    Window("Label_BT_DCHG_T1Start", 6),
    Window("Label_BT_DCHG_T1Stop", 7),
    Window("Label_BT_DCHG_T2Start", 8),
    Window("Label_BT_DCHG_T2Stop", 9),
    Window("Label_BT_DCHG_T3Start", 10),
    Window("Label_BT_DCHG_T3Stop", 11),
};

// Each editor pairs an input control with the register it writes and the label that shows that
// register's value.
constexpr Editor kControlEditors[] = {
    ComboEdit("Combo_BT_CtrlMode", RegBatteryOperationMode, "Label_BT_CtrlMode"),
    IntEdit("Edit_SOC_Limit", RegSocLimit, "Label_SOC_Limit"),
    IntEdit("Edit_Peak_Cut_Power", RegPeakCutPower, "Label_Peak_Cut_Power"),
    IntEdit("Edit_ExtAcBreakerCap", RegExtAcBreakerCapacity, "Label_ExtAcBreakerCap"),
    IntEdit("Edit_BtCtrl_SignCapacity", RegSignCapacity, "Label_BtCtrl_SignCapacity"),
};

// Read-group name, group name, caption, then the requests, fields and editors that are wired
// together.
constexpr GroupSpec kControl = {"ReadGroup_BT_CTRL", "Group_BT_CTRL", "BT CTRL...",
                                kControlRequests,    kControlFields,  kControlEditors};

constexpr Request kSubsidyRequests[] = {Holding(RegSubsidy, 3)};
constexpr Item kOffOn[] = {{0, "OFF"}, {1, "ON"}};
// The fields read words 0, 1 and 2 of the single request, and the editors write RegSubsidy + 0, +
// 1 and + 2, so each label and its editor cover the same register. PV capacity carries 10 in both
// the field and the editor.
constexpr Field kSubsidyFields[] = {
    EnumField("Label_Subsidy_Mode", 0, 0, kOffOn),
    FixedField("Label_PV_Capacity", 0, 1, 10, " KWh"),
    IntField("Label_Feedin_Percent", 0, 2, " %"),
};
constexpr Editor kSubsidyEditors[] = {
    ComboEdit("Combo_Subsidy_Mode", RegSubsidy, "Label_Subsidy_Mode"),
    FloatEdit("Edit_PV_Capacity", RegSubsidy + 1, 10, "Label_PV_Capacity"),
    IntEdit("Edit_Feedin_Percent", RegSubsidy + 2, "Label_Feedin_Percent"),
};
constexpr GroupSpec kSubsidy = {"ReadGroup_Subsidy", "Group_Subsidy", "Subsidy...",
                                kSubsidyRequests,    kSubsidyFields,  kSubsidyEditors};

// ---- Battery information ---------------------------------------------------------------

// Values shown as they come: the panels' labels are blue from the start and
// keep their colour.
constexpr Field Shown(Field f)
{
    // Every information field goes through this, so reading a group never recolours its labels.
    return f.Painted(PaintWhen::Never);
}
constexpr Field Count(const char* label, int request, int word, const char* unit = "")
{
    return Shown(IntField(label, request, word, unit));
}
constexpr Field Fixed(const char* label, int request, int word, int divisor, const char* unit)
{
    return Shown(FixedField(label, request, word, divisor, unit));
}
constexpr Field SignedFixed(const char* label, int request, int word, int divisor, const char* unit)
{
    // The word is read as signed before dividing: 0xFF9C is -100, and with divisor 100 a current
    // shows as -1 A.
    return Fixed(label, request, word, divisor, unit).From(Source::SignedWord);
}
constexpr Field Hooked(const char* label, int request, int word, const char* hook)
{
    return Shown(HookField(label, request, word, hook));
}
constexpr Field Version(const char* label, int request, int word)
{
    return Shown({.control = label, .request = request, .word = word, .text = Text::Version});
}

// Eleven requests, indexed 0 to 10 by the fields below. Request 0's three words carry the status
// and the maximum and minimum cell voltages.
constexpr Request kHyBtRequests[] = {
    Holding(25683, 3), Input(1538),       Input(1565, 3), Input(1545, 2),    Input(1152),       Input(1570),
    Input(1074, 2),    Holding(25665, 2), Input(1792, 2), Holding(24864, 7), Holding(25667, 7),
};
constexpr Field kHyBtFields[] = {
    Count("Label_HyBT_Status", 0, 0),
    Fixed("Label_HyBT_MaxCell", 0, 1, 1000, " V"),
    Fixed("Label_HyBT_MinCell", 0, 2, 1000, " V"),
    Fixed("Label_HyBT_SOC", 1, 0, 10, " %"),
    Fixed("Label_HyBT_Volt", 2, 0, 10, " V"),
    SignedFixed("Label_HyBT_Current", 2, 1, 100, " A"),
    Count("Label_HyBT_Power", 2, 2, " W").From(Source::SignedWord),
    // Temperatures are signed: below 0 °C the word wraps.
    Count("Label_HyBT_MaxTemp", 3, 0, "\u00B0C").From(Source::SignedWord),
    Count("Label_HyBT_MinTemp", 3, 1, "\u00B0C").From(Source::SignedWord),
    Count("Label_HyBT_MaxTempINV", 4, 0, "\u00B0C").From(Source::SignedWord),
    Count("Label_HyBT_EnergyofCharge", 5, 0, " WH"),
    Hooked("Label_HyBT_Runtime", 6, 0, "Runtime").From(Source::S32LowFirst),
    Version("Label_HyBT_SBMS_FW", 7, 0),
    Hooked("Label_HyBT_SBMS_Date", 7, 1, "YearWeek"),
    Version("Label_HyBT_DDDSP_FW", 8, 0),
    Hooked("Label_HyBT_DDDSP_Date", 8, 1, "YearWeek"),
    Hooked("Label_HyBT_DD_SN", 9, 0, "RawSerial"),
    Hooked("Label_HyBT_EX_SN", 10, 0, "RawSerial"),
};
constexpr GroupSpec kHyBtInfo = {"ReadGroup_HyBT_Info", "Group_HyBT_Info", "HyBT Info...", kHyBtRequests, kHyBtFields};

// Request 0 is 19 words, so the highest word a field may use is 18 (Label_BT_RealSOC).
constexpr Request kBtInfoRequests[] = {Input(1536, 19), Input(1564, 4), Holding(25614, 2)};
constexpr Field kBtInfoFields[] = {
    Count("Label_BT_Status", 0, 0),
    Fixed("Label_BT_SOC", 0, 2, 10, " %"),
    Count("Label_BT_SOH", 0, 3, " %"),
    Count("Label_BT_Event", 0, 5),
    Count("Label_BT_MaxVolt", 0, 6, " mV"),
    Count("Label_BT_MinVolt", 0, 8, " mV"),
    Count("Label_BT_MaxT", 0, 9, " \u00B0C").From(Source::SignedWord),
    Count("Label_BT_MinT", 0, 10, " \u00B0C").From(Source::SignedWord),
    Fixed("Label_BT_Capacity", 0, 13, 10, " KWh"),
    Count("Label_BT_Mode", 0, 16),
    Fixed("Label_BT_RealSOC", 0, 18, 10, " %"),
    Hooked("Label_BT_RPRPwr", 1, 0, "TimesTen").From(Source::SignedWord),
    Fixed("Label_BT_Voltage", 1, 1, 10, " V"),
    SignedFixed("Label_BT_Current", 1, 2, 100, " A"),
    Hooked("Label_BT_Power", 1, 3, "TimesPowerScale").From(Source::SignedWord),
    SignedFixed("Label_BT_MCCL", 2, 0, 10, " A"),
    SignedFixed("Label_BT_MDCL", 2, 1, 10, " A"),
};
constexpr GroupSpec kBtInfo = {"ReadGroup_BT_Info", "Group_BT_Info", "BT Info...", kBtInfoRequests, kBtInfoFields};

// The same thirteen fields for each battery module, with the label prefix M: request 0's words 0
// to 13, then the serial from request 1.
#define MODULE_FIELDS(M)                                                                                               \
    Count("Label_" M "_Status", 0, 0), Count("Label_" M "_Alarm", 0, 1), Count("Label_" M "_Error", 0, 2),             \
        Fixed("Label_" M "_SOC", 0, 3, 10, " %"), Fixed("Label_" M "_SOH", 0, 4, 10, " %"),                            \
        Count("Label_" M "_MaxVolt", 0, 5, " mV"), Count("Label_" M "_MinVolt", 0, 6, " mV"),                          \
        SignedFixed("Label_" M "_Current", 0, 7, 100, " A"), SignedFixed("Label_" M "_MaxT", 0, 8, 10, " \u00B0C"),    \
        SignedFixed("Label_" M "_MinT", 0, 9, 10, " \u00B0C"), Count("Label_" M "_InputCap", 0, 12, "kWh"),            \
        Count("Label_" M "_OutputCap", 0, 13, "kWh"), Hooked("Label_" M "_SN", 1, 0, "FilteredSerial")

constexpr Request kModule1Requests[] = {Input(1600, 14), Input(1666, 8)};
constexpr Field kModule1Fields[] = {MODULE_FIELDS("BTM1")};
// Module 2's two requests sit 16 registers above module 1's. Its first request is marked
// EndsPassWhenInvalid, as the window block is.
constexpr Request kModule2Requests[] = {Input(1616, 14).EndsPassWhenInvalid(), Input(1682, 8)};
constexpr Field kModule2Fields[] = {MODULE_FIELDS("BTM2")};
#undef MODULE_FIELDS
constexpr GroupSpec kModule1 = {"ReadGroup_BT_Module1", "Group_BT_Module1", "BTM1...", kModule1Requests,
                                kModule1Fields};
constexpr GroupSpec kModule2 = {"ReadGroup_BT_Module2", "Group_BT_Module2", "BTM2...", kModule2Requests,
                                kModule2Fields};

// The fields use request 2's words up to 25, the last of its 26.
constexpr Request kTovrikRequests[] = {Holding(24832, 8), Input(1044, 2), Input(31026, 26)};
constexpr Field kTovrikFields[] = {
    Hooked("Label_Tovrik_SN", 0, 0, "FilteredSerial"),
    Version("Label_Tovrik_FwVersion", 1, 0),
    Hooked("Label_Tovrik_FwDate", 1, 1, "YearWeek"),
    Count("Label_Tovrik_WarnFlags", 2, 0),
    Count("Label_Tovrik_AlarmFlags", 2, 1),
    Count("Label_Tovrik_ErrorFlags", 2, 2),
    Count("Label_Tovrik_SOC", 2, 17),
    Count("Label_Tovrik_SOH", 2, 18),
    Count("Label_Tovrik_TotalVolt", 2, 20),
    Count("Label_Tovrik_MaxCellVolt", 2, 24),
    Count("Label_Tovrik_MinCellVolt", 2, 25),
};
constexpr GroupSpec kTovrik = {"ReadGroup_TovrikInfo", "Group_TovrikInfo", "Tovrik...", kTovrikRequests, kTovrikFields};

// The slave unit's registers are the master's plus 128.
#define DCB_REQUESTS(Offset)                                                                                           \
    {                                                                                                                  \
        Input(35209 + (Offset), 8), Input(35122 + (Offset), 3), Input(35139 + (Offset), 22)                            \
    }
// Master and slave share this layout. The fields reach word 21 of request 2, which holds 22 words.
#define DCB_FIELDS(U)                                                                                                  \
    Hooked("Label_" U "_BarcodeLabel", 0, 0, "FilteredSerial"), Count("Label_" U "_WarnFlags", 1, 0),                  \
        Count("Label_" U "_AlarmFlags", 1, 1), Count("Label_" U "_ErrorFlags", 1, 2), Count("Label_" U "_SOC", 2, 0),  \
        Count("Label_" U "_SOH", 2, 1), Count("Label_" U "_CycleCount", 2, 2), Count("Label_" U "_DCBVolt", 2, 3),     \
        Count("Label_" U "_MaxCellVolt", 2, 7), Count("Label_" U "_MinCellVolt", 2, 8),                                \
        Count("Label_" U "_MaxCellTemper", 2, 14), Count("Label_" U "_MinCellTemper", 2, 15),                          \
        Count("Label_" U "_OutputCapacity", 2, 21)

constexpr Request kMasterDcbRequests[] = DCB_REQUESTS(0);
// The same three requests as the master, each moved up by 128.
constexpr Request kSlaveDcbRequests[] = DCB_REQUESTS(128);
constexpr Field kMasterDcbFields[] = {DCB_FIELDS("MasterDCB")};
constexpr Field kSlaveDcbFields[] = {DCB_FIELDS("SlaveDCB")};
#undef DCB_REQUESTS
#undef DCB_FIELDS
constexpr GroupSpec kMasterDcb = {"ReadGroup_MasterDCB", "Group_MasterDCB", "M_DCB...", kMasterDcbRequests,
                                  kMasterDcbFields};
constexpr GroupSpec kSlaveDcb = {"ReadGroup_SlaveDCB", "Group_SlaveDCB", "S_DCB...", kSlaveDcbRequests,
                                 kSlaveDcbFields};

// Four words from 1792: the first two are the ones HyBT request 8 also reads, then the second
// unit's version and date.
constexpr Request kBtddRequests[] = {Input(1792, 4)};
constexpr Field kBtddFields[] = {
    Version("Label_BTVersion_DD1", 0, 0),
    Hooked("Label_BTDate_DD1", 0, 1, "YearWeek"),
    Version("Label_BTVersion_DD2", 0, 2),
    Hooked("Label_BTDate_DD2", 0, 3, "YearWeek"),
};
constexpr GroupSpec kBtddVersion = {"ReadGroup_Version_BTDD", "Group_Version_BTDD", "DD Ver...", kBtddRequests,
                                    kBtddFields};

constexpr Request kEvVersionRequests[] = {Input(1808, 2)};
constexpr Field kEvVersionFields[] = {
    Version("Label_Version_EV", 0, 0),
    Hooked("Label_Date_EV", 0, 1, "YearWeek"),
};
constexpr GroupSpec kEvVersion = {"ReadGroup_Version_EV", "Group_Version_EV", "EV Ver...", kEvVersionRequests,
                                  kEvVersionFields};

constexpr Request kEvInfoRequests[] = {Input(1811, 3)};
constexpr Field kEvInfoFields[] = {
    Fixed("Label_EVInformation_Volt", 0, 0, 10, " V"),
    SignedFixed("Label_EVInformation_Curr", 0, 1, 100, " A"),
    Count("Label_EVInformation_Power", 0, 2, " W").From(Source::SignedWord),
};
constexpr GroupSpec kEvInfo = {"ReadGroup_Information_EV", "Group_Information_EV", "EV Info...", kEvInfoRequests,
                               kEvInfoFields};

// Each of these groups is registered with its own InformationHooks map.
constexpr const GroupSpec* kInformation[] = {&kHyBtInfo,  &kBtInfo,   &kModule1,     &kModule2,   &kTovrik,
                                             &kMasterDcb, &kSlaveDcb, &kBtddVersion, &kEvVersion, &kEvInfo};

// Hook names used by the Hooked fields of the information groups. Each hook gets the value, the
// raw words and the station state, and each one here always returns a text.
GroupHooks InformationHooks()
{
    GroupHooks h;
    h.text["Runtime"] = [](std::int64_t v, Words, const StationState&) -> std::optional<QString> {
        return RuntimeText(v);
    };
    h.text["YearWeek"] = [](std::int64_t v, Words, const StationState&) -> std::optional<QString> {
        return YearWeekText(static_cast<std::uint16_t>(v));
    };
    h.text["FilteredSerial"] = [](std::int64_t, Words w, const StationState&) -> std::optional<QString> {
        return FilteredSerialText(w);
    };
    h.text["RawSerial"] = [](std::int64_t, Words w, const StationState&) -> std::optional<QString> {
        return RawSerialText(w);
    };
    h.text["TimesTen"] = [](std::int64_t v, Words, const StationState&) -> std::optional<QString> {
        return QString::number(v * 10) + QStringLiteral(" W");
    };
    h.text["TimesPowerScale"] = [](std::int64_t v, Words, const StationState& s) -> std::optional<QString> {
        return QString::number(v * s.PowerScale) + QStringLiteral(" W");
    };
    return h;
}

// ---- Charge and discharge windows ------------------------------------------------

struct WindowButtons {
    const char* lists;  // "List_BTC_T1": + StartHour, StartMin, StopHour, StopMin
    const char* set;
    const char* clear;
    const char* labels;  // "Label_BT_Charge_T1": + Start, Stop
    // First register of the window's start and stop pair, two registers apart from the next
    // window, matching the read block's word pairs.
    std::int32_t reg;
};

constexpr WindowButtons kWindows[] = {
    {"List_BTC_T1", "Btn_BTChargeT1Set", "Btn_BTChargeT1Clear", "Label_BT_Charge_T1", RegBatteryWindows},
    {"List_BTC_T2", "Btn_BTChargeT2Set", "Btn_BTChargeT2Clear", "Label_BT_Charge_T2", RegBatteryWindows + 2},
    {"List_BTC_T3", "Btn_BTChargeT3Set", "Btn_BTChargeT3Clear", "Label_BT_Charge_T3", RegBatteryWindows + 4},
    {"List_BTDCHG_T1", "Btn_BTDCHGT1Set", "Btn_BTDCHGT1Clear", "Label_BT_DCHG_T1", RegBatteryWindows + 6},
    {"List_BTDCHG_T2", "Btn_BTDCHGT2Set", "Btn_BTDCHGT2Clear", "Label_BT_DCHG_T2", RegBatteryWindows + 8},
    {"List_BTDCHG_T3", "Btn_BTDCHGT3Set", "Btn_BTDCHGT3Clear", "Label_BT_DCHG_T3", RegBatteryWindows + 10},
};

// Only one pending action is held, so a second click before the first is carried out replaces it.
// The red labels mark values that have not been written yet.
void QueuePair(PendingCommandRecord& pending, std::int32_t reg, std::uint16_t start, std::uint16_t stop,
               QLabel* startLabel, QLabel* stopLabel)
{
    pending.PendingRegister = reg;
    pending.PendingValue = start;
    pending.PendingValue2 = stop;
    pending.PendingAction = ActWriteRegisterPair;
    Paint(startLabel, ColourRed);
    Paint(stopLabel, ColourRed);
}

void RegisterWindows(Wiring& wiring, Binder& bind, EditorTarget target)
{
    PendingCommandRecord* pending = &target.pending;
    for (const WindowButtons& w : kWindows) {
        // Connected when the window's group makes its controls.
        bind.WhenThere<QAbstractButton>(w.set, [b = bind, &w, pending](QAbstractButton* set) mutable {
            const QString lists = QString::fromLatin1(w.lists);
            const QString labels = QString::fromLatin1(w.labels);
            QListWidget* startHour = b.Get<QListWidget>(lists + QStringLiteral("StartHour"));
            QListWidget* startMin = b.Get<QListWidget>(lists + QStringLiteral("StartMin"));
            QListWidget* stopHour = b.Get<QListWidget>(lists + QStringLiteral("StopHour"));
            QListWidget* stopMin = b.Get<QListWidget>(lists + QStringLiteral("StopMin"));
            QLabel* startLabel = b.Label(labels + QStringLiteral("Start"));
            QLabel* stopLabel = b.Label(labels + QStringLiteral("Stop"));
            const std::int32_t reg = w.reg;
            // A missing set button leaves only the clear button connected; a missing clear button
            // is skipped the same way.
            if (set) {
                QObject::connect(set, &QAbstractButton::clicked, set, [=] {
                    // The lists are read at click time, so the time queued is the one scrolled to
                    // when the button is pressed.
                    const std::optional<int> start = WindowTime(startHour, startMin);
                    const std::optional<int> stop = WindowTime(stopHour, stopMin);
                    // If either time is out of range, nothing is queued and the labels keep their
                    // colour.
                    if (start && stop)
                        QueuePair(*pending, reg, static_cast<std::uint16_t>(*start),
                                  static_cast<std::uint16_t>(*stop), startLabel, stopLabel);
                });
            }
            if (auto* clear = b.Get<QAbstractButton>(w.clear)) {
                QObject::connect(clear, &QAbstractButton::clicked, clear, [=] {
                    // Clearing writes the settings' SaveConfirmWord into both start and stop, read
                    // afresh on each click.
                    const std::uint16_t word = AppSettings::Current().Device.SaveConfirmWord;
                    QueuePair(*pending, reg, word, word, startLabel, stopLabel);
                });
            }
        });
        // Both buttons are declared to Wiring at once as queuing ActWriteRegisterPair, even though
        // their signals are connected only when the controls appear.
        wiring.Queues(QString::fromLatin1(w.set), {ActWriteRegisterPair});
        wiring.Queues(QString::fromLatin1(w.clear), {ActWriteRegisterPair});
    }
}

}  // namespace

// High byte first, keeping only '0' to 'Z' and passing over zero bytes: 0x2D31 gives "1", since
// '-' is dropped.
QString FilteredSerialText(Words words)
{
    QString text;
    for (std::uint16_t w : words)
        for (int b : {w >> 8, w & 0xFF})
            if (b >= '0' && b <= 'Z')
                text += QChar(b);
    return text;
}

// High byte first, keeping every byte up to the first zero byte: words 0x4142 and 0x4300 give
// "ABC".
QString RawSerialText(Words words)
{
    QString text;
    for (std::uint16_t w : words)
        for (int b : {w >> 8, w & 0xFF}) {
            if (b == 0)
                return text;
            text += QChar(b);
        }
    return text;
}

QString RuntimeText(std::int64_t seconds)
{
    // 3725 seconds gives h=1, m=2, s=5, so "1:2:5", with no zero padding.
    const std::int64_t h = seconds / 3600, m = seconds % 3600 / 60, s = seconds % 60;
    return QStringLiteral("%1:%2:%3").arg(h).arg(m).arg(s);
}

int TopRow(const QListWidget* list)
{
    if (!list || list->count() == 0)
        return -1;
    // The scroll bar's value is taken as the top row, clamped to the list's rows. Null or empty
    // lists give -1.
    return std::clamp(list->verticalScrollBar()->value(), 0, list->count() - 1);
}

void ScrollToRow(QListWidget* list, int row)
{
    if (!list)
        return;
    // A list not laid out yet (its panel never shown) has no range to scroll
    // in: one row high, it scrolls up to its last row.
    QScrollBar* bar = list->verticalScrollBar();
    if (bar->maximum() < row)
        bar->setRange(0, std::max(list->count() - 1, 0));
    bar->setValue(row);
}

std::optional<int> WindowTime(const QListWidget* hours, const QListWidget* minutes)
{
    const int h = TopRow(hours), m = TopRow(minutes);
    // The hour list has rows 0 to 23. The minute list has two rows, 0 and 1, for :00 and :30.
    if (h < 0 || h > 23 || m < 0 || m > 1)
        return std::nullopt;
    // Hour row 7 and minute row 1 give 730, the hhmm value queued for the write.
    return h * 100 + m * 30;
}

void RegisterBatteryGroups(Wiring& wiring, Binder& bind, EditorTarget target)
{
    GroupHooks control;
    // The "Hhmm" hook is added only to the control group, whose window fields are the only ones
    // that use it.
    control.text["Hhmm"] = [](std::int64_t v, Words, const StationState&) -> std::optional<QString> {
        return HhmmToText(static_cast<int>(v));
    };
    RegisterGroup(wiring, bind, kControl, target, std::move(control));
    RegisterWindows(wiring, bind, target);
    RegisterGroup(wiring, bind, kSubsidy, target);
    for (const GroupSpec* def : kInformation)
        RegisterGroup(wiring, bind, *def, target, InformationHooks());
}

}  // namespace market
