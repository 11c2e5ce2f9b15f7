// Factory, shipment-test and serial-number groups: clearing records, the grid
// lock, the LED and start-up shortcuts, serial number, model name, lifetime
// energy and rating, and the label dump.
#include "service/Factory.h"

#include "core/LogViews.h"
#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "platform/Colours.h"
#include "platform/Dialogs.h"
#include "platform/GroupPanel.h"
#include "platform/Label.h"
#include "shell/Binder.h"
#include "shell/Formats.h"
#include "shell/Station.h"
#include "shell/Wiring.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace service {
namespace {

using namespace groups;

// An edit whose Enter queues only its action; the processor reads the text itself.
constexpr Editor EnterAction(const char* edit, std::int32_t action, const char* red)
{
    return {.control = edit, .event = Event::EnterKey, .convert = Convert::None, .action = action, .red = red};
}

// ---- Factory ------------------------------------------------------------------------

constexpr Request kFactoryRequests[] = {
    Coil(CoilRepairMode),
    Coil(CoilMpptParallel),
    Holding(RegSaveSettings),
    Holding(RegSwitchWord),
};

// The first number of each field is the position of its request in kFactoryRequests:
// Label_SaveData takes request 2, the save-settings holding register, and the two grid-lock labels
// take request 3, the switch word.
constexpr Field kFactoryFields[] = {
    RadioField("Radio_RepairON", "Radio_RepairOFF", 0, 0).From(Source::CoilOn),
    RadioField("Radio_MpptParallelON", "Radio_MpptParallelOFF", 1, 0).From(Source::CoilOn),
    IntField("Label_SaveData", 2, 0),
    RadioField("Label_GridLockON", "Label_GridLockOFF", 3, 0).Bits(1, 1),
};

// Coil writes send 0xFF00 for on and 0 for off, the Modbus coil convention. The grid-lock radios
// write the whole switch word: 0x8002 and 0x0002 differ only in bit 15.
constexpr Editor kFactoryEditors[] = {
    ActionClick("Btn_ClearEnergy", ActEnergyReset),
    ClickWrite("Btn_ClearEvent", CoilClearEventLog, 0xFF00, ActWriteCoil),
    ClickWrite("Btn_ClearMaxVal", CoilClearMaxValues, 0xFF00, ActWriteCoil),
    ActionClick("Btn_ClearCloudRegister", ActClearCloudRegisters),
    ActionClick("Btn_PowerLimit2500", ActPowerLimit2500),
    RadioEdit("Label_GridLockON", RegSwitchWord, 0x8002, ActWriteRegister),
    RadioEdit("Label_GridLockOFF", RegSwitchWord, 0x0002, ActWriteRegister),
    ActionClick("Btn_ReturnToDefault1", ActReturnToDefault),
    RadioEdit("Radio_RepairON", CoilRepairMode, 0xFF00, ActWriteCoil),
    RadioEdit("Radio_RepairOFF", CoilRepairMode, 0, ActWriteCoil),
};

// A group spec gives the reader's name, the panel, the reader's title, then the requests, fields
// and editors defined above.
constexpr GroupSpec kFactory = {"ReadGroup_Factory", "Group_Factory", "Factory...",
                                kFactoryRequests,    kFactoryFields,  kFactoryEditors};

// ---- Shipment test ------------------------------------------------------------------

constexpr Request kShipmentRequests[] = {Coil(CoilLedTestEnable)};

// The shipment group reads a single coil, so its one field takes request 0.
constexpr Field kShipmentFields[] = {
    RadioField("Radio_LEDTestON", "Radio_LEDTestOFF", 0, 0).Bits(0, 1),
};

// Button1 and Button2 queue the same energy reset and event-log clear as the factory group's
// buttons. The three LED test buttons write patterns 1, 2 and 0 to the same register.
constexpr Editor kShipmentEditors[] = {
    ActionClick("Button1", ActEnergyReset),
    ClickWrite("Button2", CoilClearEventLog, 0xFF00, ActWriteCoil),
    ClickWrite("Btn_ReclosureTime30Sec", RegReclosureTimeShort, 3000, ActWriteRegister),
    ClickWrite("Btn_LEDTest1", RegLedTestPattern, 1, ActWriteRegister),
    ClickWrite("Btn_LEDTest2", RegLedTestPattern, 2, ActWriteRegister),
    ClickWrite("Btn_LEDAllOFF", RegLedTestPattern, 0, ActWriteRegister),
    RadioEdit("Radio_LEDTestON", CoilLedTestEnable, 0xFF00, ActWriteCoil),
    RadioEdit("Radio_LEDTestOFF", CoilLedTestEnable, 0, ActWriteCoil),
};

constexpr GroupSpec kShipmentTest = {"ReadGroup_ShipmentTest", "Group_ShipmentTest", "Ship...",
                                     kShipmentRequests,        kShipmentFields,      kShipmentEditors};

// ---- Write SN && Model Name ---------------------------------------------------------

constexpr Request kWriteSnRequests[] = {
    Input(RegSerialNumberInput, 7),
    Holding(RegModelName1P, 8).If(When::Hook, "SinglePhase"),
    Holding(RegModelName, 8).If(When::Hook, "ThreePhase"),
    Input(RegEnergyBlock, 8),
    Holding(RegRating),
};

// Both model-name fields fill Label_CS_ReadMN. Only one of requests 1 and 2 is read in a cycle,
// chosen by the SinglePhase and ThreePhase hooks, so the label gets the layout in use. Lifetime
// energy is taken from request 3 at offset 4 as a 32-bit value, low word first.
constexpr Field kWriteSnFields[] = {
    HookField("Label_CS_ReadSN", 0, 0, "SerialText"),
    HookField("Label_CS_ReadMN", 1, 0, "ModelText"),
    HookField("Label_CS_ReadMN", 2, 0, "ModelText"),
    HookField("Label_TotalWh_2", 3, 4, "LifeEnergy").From(Source::U32LowFirst),
    IntField("Label_Modify_Rating", 4, 0),
};

// The serial-number and model-name edits queue only their action on Enter. The rating edit is
// checked strictly before it is written to RegRating.
constexpr Editor kWriteSnEditors[] = {
    EnterAction("Edit_CS_WriteSN", ActWriteSerialNumber, "Label_CS_ReadSN"),
    EnterAction("Edit_CS_WriteMN", ActWriteModelName, "Label_CS_ReadMN"),
    StrictIntEdit("Edit_Modify_Rating", RegRating, "Label_Modify_Rating"),
    ActionClick("Btn_SetAllFlag", ActSetAllFlags),
};

constexpr GroupSpec kWriteSn = {"ReadGroup_CS_WriteSN", "Group_CS_WriteSN", "Write SN...",
                                kWriteSnRequests,       kWriteSnFields,     kWriteSnEditors};

// ---- Buttons of panels without a reader ----------------------------------------------

constexpr Editor kOtherEditors[] = {
    ActionClick("Btn_OnSiteRepair", ActOnSiteRepairReport),
    ActionClick("Btn_StrCurrentEnableDC12", ActStringCurrentEnableDc12),
};
// No reader, panel, title, requests or fields: this spec is passed only to RegisterEditors, which
// connects its two buttons.
constexpr GroupSpec kOtherButtons = {"", "", "", {}, {}, kOtherEditors};

// The bytes of the reply's words, high byte first.
QByteArray WordBytes(Words words, std::size_t count)
{
    QByteArray bytes;
    // Stops at count or at the reply's length, whichever comes first; a word 0x4142 gives the
    // bytes 0x41 then 0x42.
    for (std::size_t i = 0; i < count && i < words.size(); ++i) {
        bytes.append(static_cast<char>(words[i] >> 8));
        bytes.append(static_cast<char>(words[i] & 0xFF));
    }
    return bytes;
}

// "0" to "Z" only, every other byte dropped.
QString FilteredSerial(const QByteArray& bytes)
{
    QString text;
    // The range '0' to 'Z' in ASCII holds the digits, ':' to '@' and the capitals. Lower case,
    // spaces and zero padding are dropped.
    for (char c : bytes)
        if (c >= '0' && c <= 'Z')
            text += QLatin1Char(c);
    return text;
}

// The first 13 bytes up to the first zero byte.
QString ModelText(const QByteArray& bytes)
{
    QString text;
    // Eight words give sixteen bytes, but at most thirteen are used, and the text ends at the
    // first zero byte.
    for (int i = 0; i < bytes.size() && i < 13 && bytes[i] != 0; ++i)
        text += QLatin1Char(bytes[i]);
    return text;
}

// Enter in the lifetime-energy edit: kilowatt-hours to the stored register value.
void QueueLifeEnergy(PendingCommandRecord& pending, const StationState& station, const QLineEdit* edit, QLabel* totalWh)
{
    const QString text = edit->text();
    // Scaling needs a positive divisor; until one has been read, the user is told and nothing is
    // queued.
    if (station.EnergyDivisor <= 0) {
        Dialogs::Current().Message(QStringLiteral("The energy scale is not known yet: nothing is sent"));
        return;
    }
    // The text is scaled through EnergyDivisor * 10. A refusal from the conversion is shown as it
    // comes.
    const Conversion c = ScaledNumber(text, station.EnergyDivisor * 10);
    if (!c.ok) {
        Dialogs::Current().Message(c.refusal);
        return;
    }
    // The register holds an unsigned 32-bit value, so anything outside 0 to 0xFFFFFFFF is refused
    // rather than truncated.
    if (c.value < 0 || c.value > 0xFFFFFFFFLL) {
        Dialogs::Current().Message(QStringLiteral("'%1' is out of range: nothing is sent").arg(text));
        return;
    }
    // The 32 bits are stored unchanged in the signed field: 0xFFFFFFFF becomes -1. The value is
    // set before the action that names it.
    pending.PendingValue32 = static_cast<std::int32_t>(static_cast<std::uint32_t>(c.value));
    pending.PendingAction = ActWriteLifeEnergy;
    // Red marks the total as waiting for the write.
    Paint(totalWh, ColourRed);
}

// A button of a panel another subsystem defines: connected when that panel is there.
void ConnectIfThere(Wiring& wiring, Binder& bind, const char* name, std::int32_t action, std::int32_t reg,
                    std::uint16_t value, PendingCommandRecord& pending)
{
    // Without that panel there is no button to connect, and no queue entry is recorded for it.
    if (!bind.Has(name))
        return;
    bind.WhenFound<QAbstractButton>(name, [&pending, action, reg, value](QAbstractButton* button) {
        QObject::connect(button, &QAbstractButton::clicked, button, [&pending, action, reg, value] {
            // Only coil and register writes carry a register and value; ActEnergyReset is passed
            // 0, 0 and leaves the record's register and value as they were.
            if (action == ActWriteCoil || action == ActWriteRegister) {
                pending.PendingRegister = reg;
                pending.PendingValue = value;
            }
            pending.PendingAction = action;
        });
    });
    wiring.Queues(QString::fromLatin1(name), {action});
}

}  // namespace

void PrintLabels(const QWidget* window, QPlainTextEdit* log)
{
    // Without a window or a log there is nothing to dump.
    if (!window || !log)
        return;
    // Deferred controls are made first so that their labels exist when the search below runs.
    MakeDeferredControls(window);
    // findChildren searches the whole tree under the window, and each label's text becomes one
    // capped line of the log.
    for (const QLabel* label : window->findChildren<QLabel*>())
        AppendLogLineCapped(log, label->text());
}

void RegisterFactoryGroups(Wiring& wiring, Binder& bind, EditorTarget target,
                           const std::shared_ptr<FactoryState>& state, QWidget* window)
{
    RegisterGroup(wiring, bind, kFactory, target);
    RegisterGroup(wiring, bind, kShipmentTest, target);

    // The hook names match the strings in kWriteSnRequests and kWriteSnFields.
    GroupHooks sn;
    // Any value other than 1 counts as three-phase, so exactly one of the two model-name requests
    // is read in each cycle.
    sn.when["SinglePhase"] = [state](const ReaderContext&) { return state->CsSnSinglePhase == 1; };
    sn.when["ThreePhase"] = [state](const ReaderContext&) { return state->CsSnSinglePhase != 1; };
    sn.text["SerialText"] = [](std::int64_t, Words words, const StationState&) -> std::optional<QString> {
        return FilteredSerial(WordBytes(words, 7));
    };
    sn.text["ModelText"] = [](std::int64_t, Words words, const StationState&) -> std::optional<QString> {
        return ModelText(WordBytes(words, 8));
    };
    // The register value times the divisor, in thousandths: 123456 with divisor 10 shows "1234.560
    // KWh".
    sn.text["LifeEnergy"] = [](std::int64_t value, Words, const StationState& s) -> std::optional<QString> {
        const double kwh = static_cast<double>(value) * s.EnergyDivisor * 0.001;
        return QString::number(kwh, 'f', 3) + QStringLiteral(" KWh");
    };
    RegisterGroup(wiring, bind, kWriteSn, target, std::move(sn));
    RegisterEditors(wiring, bind, kOtherButtons, target);

    // The phase layout the serial-number group reads by.
    for (auto [name, singlePhase] : {std::pair{"Radio_CS_SN3P", 0}, std::pair{"Radio_CS_SN1P", 1}}) {
        bind.WhenThere<QAbstractButton>(name, [state, value = singlePhase](QAbstractButton* radio) {
            if (radio)
                QObject::connect(radio, &QAbstractButton::clicked, radio, [state, value] { state->CsSnSinglePhase = value; });
        });
    }

    // Both are captured by reference in the handlers below, so the target's record and station
    // must outlive those connections.
    PendingCommandRecord& pending = target.pending;
    const StationState& station = target.station;
    wiring.Queues(QStringLiteral("Edit_LifeEnergy"), {ActWriteLifeEnergy});
    // The binder is copied into the handler so the total label can be looked up once the edit
    // exists.
    bind.WhenThere<QLineEdit>("Edit_LifeEnergy", [b = bind, &pending, &station](QLineEdit* life) mutable {
        if (!life)
            return;
        QLabel* totalWh = b.Find<QLabel>("Label_TotalWh");
        QObject::connect(life, &QLineEdit::returnPressed, life,
                         [&pending, &station, life, totalWh] { QueueLifeEnergy(pending, station, life, totalWh); });
    });

    // The key serial number: only a text of more than 12 characters is written.
    wiring.Queues(QStringLiteral("Edit_KeySN"), {ActWriteKeySn});
    // Shorter texts are ignored without a message. The text is not stored here; only the action is
    // queued.
    bind.WhenThere<QLineEdit>("Edit_KeySN", [b = bind, &pending](QLineEdit* keySn) mutable {
        if (!keySn)
            return;
        QLabel* serialLabel = b.Find<QLabel>("Label_MirvoSN");
        QObject::connect(keySn, &QLineEdit::returnPressed, keySn, [&pending, keySn, serialLabel] {
            if (keySn->text().size() <= 12)
                return;
            pending.PendingAction = ActWriteKeySn;
            Paint(serialLabel, ColourRed);
        });
    });

    // The same handlers on the Japanese settings group.
    ConnectIfThere(wiring, bind, "Btn_EnergyReset", ActEnergyReset, 0, 0, pending);
    // Btn_CountSpeedup switches on the same repair-mode coil as Radio_RepairON.
    ConnectIfThere(wiring, bind, "Btn_EventReset", ActWriteCoil, CoilClearEventLog, 0xFF00, pending);
    ConnectIfThere(wiring, bind, "Btn_LedTestON", ActWriteCoil, CoilJapanLedTest, 0xFF00, pending);
    ConnectIfThere(wiring, bind, "Btn_LedTestOFF", ActWriteCoil, CoilJapanLedTest, 0, pending);
    ConnectIfThere(wiring, bind, "Btn_CountSpeedup", ActWriteCoil, CoilRepairMode, 0xFF00, pending);

    // The log is looked up once at registration; if it is missing, PrintLabels returns without
    // writing anything.
    auto* log = bind.Get<QPlainTextEdit>("List_Event");
    bind.WhenThere<QAbstractButton>("Btn_PrintLabel", [window, log](QAbstractButton* print) {
        if (print)
            QObject::connect(print, &QAbstractButton::clicked, print, [window, log] { PrintLabels(window, log); });
    });
}

}  // namespace service
