// Multi-function relays, dry contacts and MPPT switches.
#include "service/Relays.h"

#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "platform/Dialogs.h"
#include "platform/GroupPanel.h"
#include "platform/Label.h"
#include "core/Registers.h"
#include "shell/Binder.h"
#include "shell/Commands.h"
#include "shell/PendingActions.h"
#include "shell/Main.h"
#include "shell/Wiring.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCharFormat>
#include <cmath>
#include <memory>

namespace service {

// Item 1 of the relay selector picks relay 2's block. Item 0, any other index and -1 (nothing
// selected) all pick relay 1's block.
std::int32_t RelayBase(int relayIndex)
{
    return relayIndex == 1 ? RegRelay2Function : RegRelay1Function;
}

// Parses the text as a float and turns it into signed tenths of a degree. Text that does not parse
// is refused with a message, and so is a value outside -32768 to 32767 tenths.
groups::Conversion RelayTemperature(const QString& text)
{
    double value = 0;
    if (!TryTextToFloat(text, value))
        return {false, 0, QStringLiteral("'%1' is not a valid floating point value").arg(text)};
    auto single = static_cast<float>(value);
    // The nudge away from zero keeps truncation from losing a tenth to float rounding. "21.5"
    // becomes 21.5002, times 10 is 215.002, truncated to 215. "-3.7" gives -37.002 and so -37.
    single += single >= 0 ? 0.0002f : -0.0002f;
    const auto tenths = static_cast<std::int64_t>(std::trunc(static_cast<double>(single) * 10));
    return groups::WithinRange({true, tenths, {}}, -32768, 32767, 10, text);
}

namespace {

using namespace groups;

// Offsets in a relay's block.
enum : int {
    FunctionWord = 0,
    FewCode1 = 1,
    // Offsets 4 to 10 come back in ReadRelay's second request, so its reply word k stands for
    // offset 4 + k.
    PowerProduction = 4,
    OutputPower = 5,
    OnDelay = 6,
    OffDelay = 7,
    Temperature1 = 8,
    AlarmMask = 10,
};

constexpr Item kFunctions[] = {
    {0, "0: Disable"},
    {1, "1: Fault/Error/Warning"},
    {2, "2: Power Production"},
    {3, "3: External Load Control"},
    {4, "4: Control External Fans"},
};

// The alarm mask as last read, with the inverter and relay it came from: a
// check box writes a mask only over bits read from the relay it changes.
struct MaskShadow {
    // Stays false until ReadRelay fills it. Closing the link or choosing another relay clears it
    // again, and a check box refuses to write until the next read.
    bool valid = false;
    std::uint8_t slave = 0;
    int relay = 0;
};

// The relay group's controls, filled once the group makes them. Any pointer stays null when the
// window lacks that control, and every use checks for it.
struct Relay {
    QComboBox* select = nullptr;
    QLabel* selectLabel = nullptr;
    QLabel* function = nullptr;
    std::array<QLabel*, 3> few{};
    QLabel* powerProduction = nullptr;
    QLabel* outputPower = nullptr;
    QLabel* onDelay = nullptr;
    QLabel* offDelay = nullptr;
    QLabel* temperature = nullptr;
    std::array<QCheckBox*, 3> mask{};
    MaskShadow shadow;

    // Gives -1 without a selector, so RelayBase then picks relay 1.
    int Index() const { return select ? select->currentIndex() : -1; }
};

QString FunctionText(std::uint16_t word)
{
    for (const Item& item : kFunctions)
        if (item.code == word)
            return QString::fromLatin1(item.text);
    return QStringLiteral("??");
}

QString TemperatureText(std::uint16_t word)
{
    // The word is reinterpreted as a signed 16-bit value before formatting, so 0xFFDB is taken as
    // -37.
    return TenthsText(static_cast<float>(static_cast<std::int16_t>(word))) + QStringLiteral(" ") + QChar(0x00B0) +
        QStringLiteral("C");
}

// Returns 1 only when a request fails at the transport. A reply that is not OK returns 0 and
// leaves the labels of that request and every later one unchanged.
int ReadRelay(ReaderContext& ctx, Relay& r)
{
    Modbus& link = ctx.link;
    // With nothing selected the first item is chosen and shown, so the read always has a definite
    // relay block.
    if (r.select && r.select->currentIndex() < 0) {
        r.select->setCurrentIndex(0);
        Show(r.selectLabel, r.select->itemText(0));
    }
    const int index = r.Index();
    const std::int32_t base = RelayBase(index);
    // The first five words of the block: the function word at offset 0 and the three FEW codes at
    // offsets 1 to 3.
    if (link.Request(base, 5, FcReadHolding) != 0)
        return 1;
    if (!link.ReplyOk(FcReadHolding))
        return 0;
    Show(r.function, FunctionText(link.ReplyWord(0)), ColourBlue);
    for (int k = 0; k < 3; ++k)
        Show(r.few[static_cast<std::size_t>(k)], QString::number(link.ReplyWord(1 + k)), ColourBlue);
    if (link.Request(base + PowerProduction, 7, FcReadHolding) != 0)
        return 1;
    if (!link.ReplyOk(FcReadHolding))
        return 0;
    const std::uint16_t power = link.ReplyWord(0);
    Show(r.powerProduction,
         power == 0       ? QStringLiteral("0: Disable")
             : power == 1 ? QStringLiteral("1: Enable")
                          : QStringLiteral("??"),
         ColourBlue);
    Show(r.outputPower, HundredthsText(link.ReplyWord(1)) + QStringLiteral(" KW"), ColourBlue);
    Show(r.onDelay, QString::number(link.ReplyWord(2)) + QStringLiteral(" min"), ColourBlue);
    Show(r.offDelay, QString::number(link.ReplyWord(3)) + QStringLiteral(" min"), ColourBlue);
    Show(r.temperature, TemperatureText(link.ReplyWord(4)), ColourBlue);
    // Word 6 is offset 10. It is kept in the station state, where the check boxes toggle it, and
    // the shadow records which inverter and relay it came from.
    const std::uint16_t mask = link.ReplyWord(6);
    ctx.station.RelayAlarmMask = static_cast<std::int16_t>(mask);
    r.shadow = {true, link.SlaveId, index};
    for (int bit = 0; bit < 3; ++bit)
        if (QCheckBox* box = r.mask[static_cast<std::size_t>(bit)])
            box->setChecked((mask >> bit) & 1);
    return 0;
}

// Records one register write for the command queue. Only the low 16 bits are kept, so -37 tenths
// is sent as 0xFFDB. The red label marks a value sent but not read back yet.
void Queue(PendingCommandRecord& pending, std::int32_t reg, std::int64_t value, QLabel* red)
{
    pending.PendingRegister = reg;
    pending.PendingValue = static_cast<std::uint16_t>(value & 0xFFFF);
    pending.PendingAction = ActWriteRegister;
    Paint(red, ColourRed);
}

using Convert = std::function<Conversion(const QString&)>;

Conversion Whole(const QString& text)
{
    // Accepts whole numbers from 0 to 65535 only.
    return WithinRange(WholeNumber(text), 0, 0xFFFF, 1, text);
}

Conversion Hundredths(const QString& text)
{
    // The text is scaled by 100, and the result must fit the same unsigned word range.
    return WithinRange(ScaledNumber(text, 100), 0, 0xFFFF, 100, text);
}

constexpr const char* DryContactNote[] = {
    "This test function is exclusively for the",
    "Australian market.",
    "After \"ON\" the inverter gives a signal on the dry contact once it is on grid.",
    "After \"OFF\" the country setting may return to its default: choose the country again.",
};

// ---- Dry contacts and MPPT switches: plain groups -------------------------------------

constexpr Item kDryModes1[] = {{0, "Disable"}, {1, "On Grid"}, {2, "Fan Fail"}, {3, "Insulation"},     {4, "Alarm"},
                               {5, "Error"},   {6, "Fault"},   {7, "Warning"},  {8, "Rapid Shut-down"}};
// Contact 2 offers the first eight modes only, so Rapid Shut-down is missing from its list.
constexpr std::span<const Item> kDryModes2(kDryModes1, 8);

// One read of two holding words, one per contact. Each field shows the low four bits of its word,
// and each editor writes its own register.
constexpr Request kDryRequests[] = {Holding(RegDryContactModes, 2).EndsPassWhenInvalid()};
constexpr Field kDryFields[] = {
    EnumField("Label_DryContact1_Mode", 0, 0, kDryModes1).Bits(0, 0xF),
    EnumField("Label_DryContact2_Mode", 0, 1, kDryModes2).Bits(0, 0xF),
};
constexpr Editor kDryEditors[] = {
    ComboEdit("Combo_DryContact1_Mode", RegDryContactModes, "Label_DryContact1_Mode"),
    ComboEdit("Combo_DryContact2_Mode", RegDryContactModes + 1, "Label_DryContact2_Mode"),
};
constexpr GroupSpec kDryContact = {"ReadGroup_DryContact", "Group_DryContact", "Dry Cont...",
                                   kDryRequests,           kDryFields,         kDryEditors};

// Six coils, one bit per switch. The ON radio writes 0xFF00 and OFF writes 0, the coil values that
// Modbus single-coil writes use.
constexpr Request kMpptRequests[] = {
    Request{.function = FcReadCoils, .start = CoilMpptSwitch1, .count = 6}.EndsPassWhenInvalid()};
constexpr Field kMpptFields[] = {
    RadioField("Radio_MPPTSwitchON1", "Radio_MPPTSwitchOFF1", 0, 0).Bits(0, 1),
    RadioField("Radio_MPPTSwitchON2", "Radio_MPPTSwitchOFF2", 0, 0).Bits(1, 1),
    RadioField("Radio_MPPTSwitchON3", "Radio_MPPTSwitchOFF3", 0, 0).Bits(2, 1),
    RadioField("Radio_MPPTSwitchON4", "Radio_MPPTSwitchOFF4", 0, 0).Bits(3, 1),
    RadioField("Radio_MPPTSwitchON5", "Radio_MPPTSwitchOFF5", 0, 0).Bits(4, 1),
    RadioField("Radio_MPPTSwitchON6", "Radio_MPPTSwitchOFF6", 0, 0).Bits(5, 1),
};
constexpr Editor kMpptEditors[] = {
    RadioEdit("Radio_MPPTSwitchON1", CoilMpptSwitch1, 0xFF00, ActWriteCoil),
    RadioEdit("Radio_MPPTSwitchOFF1", CoilMpptSwitch1, 0, ActWriteCoil),
    RadioEdit("Radio_MPPTSwitchON2", CoilMpptSwitch1 + 1, 0xFF00, ActWriteCoil),
    RadioEdit("Radio_MPPTSwitchOFF2", CoilMpptSwitch1 + 1, 0, ActWriteCoil),
    RadioEdit("Radio_MPPTSwitchON3", CoilMpptSwitch1 + 2, 0xFF00, ActWriteCoil),
    RadioEdit("Radio_MPPTSwitchOFF3", CoilMpptSwitch1 + 2, 0, ActWriteCoil),
    RadioEdit("Radio_MPPTSwitchON4", CoilMpptSwitch1 + 3, 0xFF00, ActWriteCoil),
    RadioEdit("Radio_MPPTSwitchOFF4", CoilMpptSwitch1 + 3, 0, ActWriteCoil),
    RadioEdit("Radio_MPPTSwitchON5", CoilMpptSwitch1 + 4, 0xFF00, ActWriteCoil),
    RadioEdit("Radio_MPPTSwitchOFF5", CoilMpptSwitch1 + 4, 0, ActWriteCoil),
    RadioEdit("Radio_MPPTSwitchON6", CoilMpptSwitch1 + 5, 0xFF00, ActWriteCoil),
    RadioEdit("Radio_MPPTSwitchOFF6", CoilMpptSwitch1 + 5, 0, ActWriteCoil),
};
constexpr GroupSpec kMppt = {"ReadGroup_MPPTSwitch", "Group_MPPTSwitch", "MPPT...",
                             kMpptRequests,          kMpptFields,        kMpptEditors};

}  // namespace

namespace {

// The dry-contact test on relay 1. ON keeps the relay's own function, read
// first, and makes the relay signal power production; OFF puts the function
// back. The buttons follow the test: a refused ON leaves ON to press, and OFF
// sends nothing unless the test started.
struct DryContactTest {
    QPushButton* on = nullptr;
    QPushButton* off = nullptr;
    // True from the first write of ON until OFF has written all three registers. OFF sends nothing
    // while it is false.
    bool started = false;
    bool queued = false;  // a click's command has not run yet
    // Relay 1's function as read at the first ON of a test, written back by OFF.
    std::uint16_t savedMode = 0;

    void ShowButtons(bool running) const
    {
        if (on)
            on->setEnabled(!running);
        if (off)
            off->setEnabled(running);
    }

    // The click's queued mark and the pending action are cleared first, whatever the outcome. A
    // transport failure returns 1, and a refused read shows a message and returns 0.
    int On(CommandContext& c)
    {
        queued = false;
        c.cmd.PendingAction = ActNone;
        std::uint16_t mode = 0;
        int failed = 0;
        // When the read fails the buttons go back to the test's real state. A nonzero failed means
        // the transport failed, so 1 is returned without a message.
        if (!ReadForUpdate(c.link, RegRelay1Function, &mode, &failed)) {
            ShowButtons(started);
            if (failed != 0)
                return 1;
            Dialogs::Current().Message(QStringLiteral("Relay mode not read: the test is not started"));
            return 0;
        }
        // A second ON during a running test keeps the mode saved the first time, not the
        // power-production mode this test wrote.
        if (!started)
            savedMode = mode;
        // From the first write on the relay's function may have changed: OFF puts it back.
        started = true;
        ShowButtons(true);
        // Function 2 is "Power Production" in kFunctions, and 1 enables power production on relay
        // 1.
        if (c.link.Request(RegRelay1Function, 2, FcWriteRegister) != 0 ||
            c.link.Request(RegRelay1PowerProduction, 1, FcWriteRegister) != 0)
            return 1;
        return 0;
    }

    // Without a started test there is no saved mode to restore, so nothing is written.
    int Off(CommandContext& c)
    {
        queued = false;
        c.cmd.PendingAction = ActNone;
        if (!started) {
            ShowButtons(false);
            Dialogs::Current().Message(QStringLiteral("The dry-contact test has not started: nothing is sent"));
            return 0;
        }
        // Puts back the saved function, disables power production and writes 0 to the country
        // setting. The note in the memo warns the user about the country setting.
        for (const auto& [reg, value] : {std::pair<std::int32_t, std::uint16_t>{RegRelay1Function, savedMode},
                                         {RegRelay1PowerProduction, 0},
                                         {RegCountrySetting, 0}}) {
            // Not ended: OFF can be pressed again.
            if (c.link.Request(reg, value, FcWriteRegister) != 0) {
                ShowButtons(true);
                return 1;
            }
        }
        // Only after all three writes succeed does the test count as ended, which leaves ON to
        // press again.
        started = false;
        ShowButtons(false);
        return 0;
    }
};

}  // namespace

// The relay group reads and writes the block of the relay chosen in its selector. The dry-contact
// test and the editor-driven groups share the form's one pending command record.
void RegisterRelays(Wiring& wiring, Binder& bind, TForm_Main& form)
{
    PendingCommandRecord& pending = form.ModbusLink.PendingCommand;
    const Modbus& link = form.ModbusLink;
    StationState& station = form;

    // The relay group's controls are bound when it makes them.
    auto r = std::make_shared<Relay>();
    GroupPanel* relayGroup = bind.Group("Group_RelayFunction1");
    // The second lambda returns the selected relay index, next to the reader that reads that
    // relay's block.
    wiring.AddReader({"ReadGroup_RelayFunction1",
                      {relayGroup},
                      QStringLiteral("Relay..."),
                      [r](ReaderContext& ctx) { return ReadRelay(ctx, *r); },
                      [r] { return r->Index(); }});
    // A new link may reach another inverter, so mask presses wait for a fresh read.
    wiring.OnLinkClosed([r] { r->shadow.valid = false; });
    // Each relay entry, combo and mask box is declared as queuing a register write.
    for (const char* name : {"Edit_Relay1_FEW1", "Edit_Relay1_FEW2", "Edit_Relay1_FEW3", "Edit_RelayOP1",
                             "Edit_RelayDuration1", "Edit_RelayMD1", "Edit_Relay1Temp1", "Combo_MultiRelay1",
                             "Combo_PowerPro1", "Check_Relay1AllError", "Check_Relay1AllFault",
                             "Check_Relay1AllWarning"})
        wiring.Queues(QString::fromLatin1(name), {ActWriteRegister});
    // The bindings wait until the group makes its controls. The lambda holds its own copy of the
    // binder for that moment.
    WhenMade(relayGroup, [r, bind, &pending, &link, &station]() mutable {
        r->select = bind.Get<QComboBox>("Combo_SelectRelay");
        r->selectLabel = bind.Label("Label_SelectRelay");
        r->function = bind.Label("Label_MultiRelay1");
        for (int k = 0; k < 3; ++k)
            r->few[static_cast<std::size_t>(k)] = bind.Label(QStringLiteral("Label_Relay1_FEW%1").arg(k + 1));
        r->powerProduction = bind.Label("Label_PowerPro1");
        r->outputPower = bind.Label("Label_RelayOP1");
        r->onDelay = bind.Label("Label_RelayDuration1");
        r->offDelay = bind.Label("Label_RelayMD1");
        r->temperature = bind.Label("Label_Relay1Temp1");
        r->mask = {bind.Get<QCheckBox>("Check_Relay1AllError"), bind.Get<QCheckBox>("Check_Relay1AllFault"),
                   bind.Get<QCheckBox>("Check_Relay1AllWarning")};

        if (r->select)
            QObject::connect(r->select, &QComboBox::activated, r->select, [r](int index) {
                Show(r->selectLabel, r->select->itemText(index));
                // The mask last read belongs to the previous relay, so the check boxes refuse to
                // write until a new read.
                r->shadow.valid = false;
            });

        // Entries: the register of the relay chosen now, the value, the label painted red.
        const auto enter = [&](const char* edit, int offset, QLabel* red, const Convert& convert) {
            auto* line = bind.Get<QLineEdit>(edit);
            if (!line)
                return;
            QObject::connect(line, &QLineEdit::returnPressed, line, [=, &pending] {
                const Conversion c = convert(line->text());
                if (!c.ok) {
                    Dialogs::Current().Message(c.refusal);
                    return;
                }
                Queue(pending, RelayBase(r->Index()) + offset, c.value, red);
            });
        };
        for (int k = 0; k < 3; ++k)
            enter(QStringLiteral("Edit_Relay1_FEW%1").arg(k + 1).toLatin1().constData(), FewCode1 + k,
                  r->few[static_cast<std::size_t>(k)], Whole);
        enter("Edit_RelayOP1", OutputPower, r->outputPower, Hundredths);
        enter("Edit_RelayDuration1", OnDelay, r->onDelay, Whole);
        enter("Edit_RelayMD1", OffDelay, r->offDelay, Whole);
        enter("Edit_Relay1Temp1", Temperature1, r->temperature, RelayTemperature);

        // The selected index is the value written, so item 2 of Combo_MultiRelay1 writes function
        // 2.
        const auto choose = [&](const char* combo, int offset, QLabel* red) {
            auto* box = bind.Get<QComboBox>(combo);
            if (!box)
                return;
            QObject::connect(box, &QComboBox::activated, box,
                             [=, &pending](int index) { Queue(pending, RelayBase(r->Index()) + offset, index, red); });
        };
        choose("Combo_MultiRelay1", FunctionWord, r->function);
        choose("Combo_PowerPro1", PowerProduction, r->powerProduction);

        for (int bit = 0; bit < 3; ++bit) {
            QCheckBox* box = r->mask[static_cast<std::size_t>(bit)];
            if (!box)
                continue;
            // The mask is refused unless it was read from this inverter and this relay. The
            // pressed bit is flipped in the station copy and the whole mask is queued: 0b101 with
            // bit 1 pressed becomes 0b111.
            QObject::connect(box, &QAbstractButton::pressed, box, [=, &pending, &link, &station] {
                const MaskShadow& s = r->shadow;
                if (!s.valid || s.slave != link.SlaveId || s.relay != r->Index()) {
                    Dialogs::Current().Message(
                        QStringLiteral("The alarm mask of this relay is not read yet: nothing is sent"));
                    return;
                }
                station.RelayAlarmMask = static_cast<std::int16_t>(station.RelayAlarmMask ^ (1 << bit));
                Queue(pending, RelayBase(r->Index()) + AlarmMask, station.RelayAlarmMask, nullptr);
            });
        }
    });

    // The dry-contact test on relay 1.
    auto test = std::make_shared<DryContactTest>();
    // Sets the pending action and shows the buttons as if the command had already succeeded. The
    // relay's function and power-production labels turn red because the test changes both.
    const auto click = [=, &pending](std::int32_t action, bool starting) {
        pending.PendingAction = action;
        test->queued = true;
        // The labels may not exist until the panel is made. Making the controls here gives the two
        // Paint calls their targets.
        MakePanelControls(relayGroup);  // the relay's labels, painted here
        Paint(r->function, ColourRed);
        Paint(r->powerProduction, ColourRed);
        test->ShowButtons(starting);
    };
    bind.WhenThere<QPushButton>("Btn_DryContactTest3PON", [test, click](QPushButton* on) {
        test->on = on;
        if (on)
            QObject::connect(on, &QPushButton::clicked, on, [=] { click(ActDryContactTestOn, true); });
    });
    bind.WhenThere<QPushButton>("Btn_DryContactTest3POFF", [test, click](QPushButton* off) {
        test->off = off;
        if (off)
            QObject::connect(off, &QPushButton::clicked, off, [=] { click(ActDryContactTestOff, false); });
    });
    wiring.Queues(QStringLiteral("Btn_DryContactTest3PON"), {ActDryContactTestOn});
    wiring.Queues(QStringLiteral("Btn_DryContactTest3POFF"), {ActDryContactTestOff});
    wiring.AddCommand(ActDryContactTestOn, [test](CommandContext& c) { return test->On(c); });
    wiring.AddCommand(ActDryContactTestOff, [test](CommandContext& c) { return test->Off(c); });
    // A click whose command never ran (refused, replaced, link closed): the buttons show the test as it is.
    const auto dropped = [test] {
        if (test->queued) {
            test->queued = false;
            test->ShowButtons(test->started);
        }
    };
    wiring.OnCycleEnd(dropped);
    wiring.OnLinkClosed(dropped);
    // Fills the note once in bold dark red and scrolls back to its start.
    bind.WhenThere<QPlainTextEdit>("Memo_DryContactTest", [](QPlainTextEdit* note) {
        if (!note)
            return;
        QTextCharFormat format;
        format.setFontWeight(QFont::Bold);
        format.setForeground(QColor(0x80, 0, 0));
        note->setCurrentCharFormat(format);
        for (const char* line : DryContactNote)
            note->appendPlainText(QString::fromLatin1(line));
        note->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        note->moveCursor(QTextCursor::Start);
    });

    // The dry-contact and MPPT groups share one editor target on the pending record and the form.
    const EditorTarget target{pending, form};
    RegisterGroup(wiring, bind, kDryContact, target);
    RegisterGroup(wiring, bind, kMppt, target);

    // The parallel radios stand in the factory group, when the window has it.
    for (const auto& [name, value] :
         {std::pair{"Radio_MpptParallelON", 0xFF00}, std::pair{"Radio_MpptParallelOFF", 0}}) {
        // The parallel radios are optional: a window without them gets neither binding nor queue
        // entry.
        if (!bind.Has(name))
            continue;
        // Both radios write the same coil, 0xFF00 for ON and 0 for OFF. The value is copied into
        // the capture because it comes from a structured binding.
        bind.WhenFound<QRadioButton>(name, [&pending, value = value](QRadioButton* radio) {
            QObject::connect(radio, &QAbstractButton::pressed, radio, [&pending, value] {
                pending.PendingRegister = CoilFanSettingApply;
                pending.PendingValue = static_cast<std::uint16_t>(value);
                pending.PendingAction = ActWriteCoil;
            });
        });
        wiring.Queues(QString::fromLatin1(name), {ActWriteCoil});
    }
}

}  // namespace service
