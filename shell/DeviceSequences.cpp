// Command cases that set, reset or switch something in the inverter with a
// fixed sequence of coil and register writes.
#include "shell/Cases.h"
#include "shell/Commands.h"
#include "shell/Formwait.h"
#include "shell/Main.h"
#include "shell/PendingActions.h"
#include "shell/Station.h"
#include "shell/Wiring.h"

#include "core/Delay.h"
#include "core/Myfunc.h"
#include "core/Registers.h"
#include "core/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Timings.h"

#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The controls the cases read, bound when the first of them runs. Those of
// groups that no page defines yet may be null: an edit then reads as empty
// and a radio button as its state at start.
struct SequenceControls {
    const QLineEdit* serialNumber = nullptr;   // Edit_CS_WriteSN
    const QLineEdit* modelName = nullptr;      // Edit_CS_WriteMN
    const QRadioButton* threePhase = nullptr;  // Radio_CS_SN3P
    const QRadioButton* singlePhase = nullptr; // Radio_CS_SN1P
    const QLineEdit* keySerial = nullptr;      // Edit_KeySN
    const QRadioButton* fanNoiseOn = nullptr;  // Radio_FanNoiseCtrl_ON
    const QRadioButton* sendSingle = nullptr;  // Radio_SendSingle, selected at start
};

// What the sequences keep from one command to the next.
bool Checked(const QRadioButton* radio, bool fallback)
{
    // A null radio button is one whose group was not bound. ProtocolSwitch passes true for
    // `sendSingle`, so it then writes to the current inverter only. WriteIdentityText passes false
    // for both phase buttons, so it then refuses to write.
    return radio ? radio->isChecked() : fallback;
}

QString TextOf(const QLineEdit* edit)
{
    // A null edit reads as empty; TextWords then pads every register with zero bytes.
    return edit ? edit->text() : QString();
}

// One step of a sequence: a register or coil write, or a plain wait.
struct Step {
    enum Kind { Reg, CoilOn, CoilOff, Wait } kind;
    // The register address for Reg steps, or the coil address for CoilOn and CoilOff steps.
    int reg = 0;
    // The value written for Reg steps, or the wait in milliseconds for Wait steps; coil steps
    // ignore it.
    int value = 0;
    bool check = false;  // a transport failure ends the case with 1
};

Step Write(int reg, int value, bool check = false) { return {Step::Reg, reg, value, check}; }
Step On(int coil, bool check = false) { return {Step::CoilOn, coil, 0, check}; }
Step Off(int coil, bool check = false) { return {Step::CoilOff, coil, 0, check}; }
// Waits are never checked and never count toward `taken`.
Step Pause(int ms) { return {Step::Wait, 0, ms, false}; }

// Both pauses are read from Timings at each call, so a sequence built later uses the timings
// current then.
int HalfSecond() { return Timings::Current().CommandWaitMs; }
int SequencePause() { return Timings::Current().SequencePauseMs; }

// Runs the steps in order: 1 when a checked step failed at the transport or
// the line was stopped (the sequence goes no further). `taken` (when given)
// tells whether the inverter took every write.
int Run(Modbus& link, const std::vector<Step>& steps, bool* taken = nullptr)
{
    // This stays true only while every write both reached the inverter and got a normal reply for
    // its function.
    bool all = true;
    for (const Step& s : steps) {
        // The halt is tested before every step, waits included, so a stopped line returns 1 even
        // in a sequence with no checked step.
        if (link.IsHalted())
            return 1;
        int failed = 0;
        std::uint8_t function = FcWriteCoil;
        switch (s.kind) {
        // `continue` skips the accounting below, so a wait never changes `all`.
        case Step::Wait: ResponsiveWait(s.value); continue;
        case Step::Reg:
            function = FcWriteRegister;
            failed = link.Request(s.reg, static_cast<std::uint16_t>(s.value), FcWriteRegister);
            break;
        // For write-coil requests, 0xFF00 turns the coil on and 0 turns it off.
        case Step::CoilOn: failed = link.Request(s.reg, 0xFF00, FcWriteCoil); break;
        case Step::CoilOff: failed = link.Request(s.reg, 0, FcWriteCoil); break;
        }
        // A write that got an exception reply has `failed` 0 but fails ReplyOk. It clears `all`,
        // yet the sequence goes on.
        all = all && failed == 0 && link.ReplyOk(function);
        // An unchecked step that failed at the transport does not stop the run; the next step is
        // still sent.
        if (failed != 0 && s.check)
            return 1;
    }
    // `*taken` is set only when the run reaches the end; an early return leaves the caller's value
    // untouched.
    if (taken)
        *taken = all;
    return 0;
}

using Steps = std::function<std::vector<Step>(const CommandContext&)>;

// A case that is one fixed sequence and then clears the command; its closing
// message only when the inverter took every write.
CommandCase Sequence(Steps steps, const char* done = nullptr)
{
    // The steps are built when the case runs, from the context. Sequences can therefore use the
    // command's PendingValue and the station state of that moment.
    return [steps = std::move(steps), done](CommandContext& c) {
        bool taken = false;
        // A failed run returns before PendingAction is cleared, so `c.cmd` still holds the
        // command.
        if (Run(c.link, steps(c), &taken) != 0)
            return 1;
        c.cmd.PendingAction = ActNone;
        // The closing message appears only when a text was given and Run reported that every write
        // was taken.
        if (done && taken)
            Dialogs::Current().Message(QString::fromLatin1(done));
        return 0;
    };
}

// The confirmation word written to RegSaveSettings, taken from the device settings at each call.
std::uint16_t SaveWord() { return AppSettings::Current().Device.SaveConfirmWord; }

// Which transport failures end a read-modify-write switch with 1.
struct SwitchChecks {
    // When true, a transport failure of the read ends the switch with 1.
    bool read;
    // When true, a transport failure of the write-back ends the switch with 1.
    bool write;
};
constexpr SwitchChecks Unchecked{false, false};
constexpr SwitchChecks WriteChecked{false, true};
constexpr SwitchChecks BothChecked{true, true};

using WordChange = std::function<std::uint16_t(std::uint16_t, const PendingCommandRecord&)>;

// Reads `reg`, changes the word and writes it back. The word is written back
// only after a usable read: an unusable one writes nothing and says why in the
// log. 1 when a request that `checks` names failed at the transport.
int ReadModifyWrite(CommandContext& c, std::int32_t reg, const WordChange& change, SwitchChecks checks)
{
    std::uint16_t word = 0;
    int failed = 0;
    if (ReadForUpdate(c.link, reg, &word, &failed))
        return c.link.Request(reg, change(word, c.cmd), FcWriteRegister) != 0 && checks.write ? 1 : 0;
    // A checked read that failed at the transport returns 1 and writes no log line. Every other
    // unusable read is logged and counts as done.
    if (failed != 0 && checks.read)
        return 1;
    LogNotWritten(c.link, reg);
    return 0;
}

// The register of a switch whose command names it.
constexpr std::int32_t CommandRegister = 0;

CommandCase Switch(std::int32_t reg, WordChange change, SwitchChecks checks)
{
    return [reg, change = std::move(change), checks](CommandContext& c) {
        // The register is resolved at run time, so each queued command can aim the same case at
        // its own register.
        const std::int32_t r = reg != CommandRegister ? reg : c.cmd.PendingRegister;
        if (ReadModifyWrite(c, r, change, checks) != 0)
            return 1;
        c.cmd.PendingAction = ActNone;
        return 0;
    };
}

// Choice 0 clears the bit, 1 sets it, and any other value keeps the word. For example, 0x0801 with
// bit 0x0800 and choice 0 gives 0x0001.
std::uint16_t WithBit(std::uint16_t word, std::uint16_t bit, int choice)
{
    if (choice == 0)
        return static_cast<std::uint16_t>(word & ~bit);
    if (choice == 1)
        return static_cast<std::uint16_t>(word | bit);
    return word;
}

// Two characters a register, the first in the high byte (or the low byte).
std::vector<Step> TextWords(int firstReg, const QByteArray& bytes, int registers, bool firstLow, bool check)
{
    std::vector<Step> steps;
    for (int i = 0; i < registers; ++i) {
        // Bytes past the end of the text read as 0, which zero-pads short text. Text longer than 2
        // × `registers` bytes is cut off.
        const auto b = [&](int k) { return k < bytes.size() ? static_cast<std::uint8_t>(bytes[k]) : 0; };
        const int a = b(2 * i), c = b(2 * i + 1);
        // For "AB", high byte first gives 0x4142 and low byte first gives 0x4241.
        steps.push_back(Write(firstReg + i, firstLow ? a + c * 256 : a * 256 + c, check));
    }
    return steps;
}

int ProtocolSwitch(CommandContext& c, const SequenceControls& controls, std::uint16_t value)
{
    Modbus& link = c.link;
    // Only the switch to value 5 asks for confirmation. Declining returns 0 and writes nothing.
    if (value == 5 &&
        !Dialogs::Current().AskYesNo(QStringLiteral("Are you sure to change protocol?"), QStringLiteral("Warning")))
        return 0;
    // Without the radio button bound, a single write to the current inverter is assumed.
    if (Checked(controls.sendSingle, true)) {
        if (link.Request(RegProtocolSelect, value, FcWriteRegister) != 0)
            return 1;
    } else {
        const std::uint8_t current = link.SlaveId;
        // A failure ends the walk at the failing inverter.
        bool failed = false;
        const bool walked = c.WalkFoundInverters([&] {
            failed = link.Request(RegProtocolSelect, value, FcWriteRegister) != 0;
            return !failed;
        });
        // A transport failure returns 1 at once, before the current inverter is set back.
        if (failed)
            return 1;
        c.RestoreCurrentInverter(current);
        // When the walk returns false, as it does with no found inverter, the command is cleared
        // without the closing message.
        if (!walked) {
            c.cmd.PendingAction = ActNone;
            return 0;
        }
    }
    Dialogs::Current().Message(QStringLiteral("Check Protocol Please"));
    c.cmd.PendingAction = ActNone;
    return 0;
}

int GridUnlock(CommandContext& c)
{
    Modbus& link = c.link;
    const std::uint16_t code = AppSettings::Current().Device.GridUnlockCode;
    if (!c.broadcast) {
        // On the current inverter, the unlock code goes first, then a pause, then the state write.
        // Nothing is checked and the result is ignored.
        Run(link, {Write(RegGridLockBits, code), Pause(SequencePause()), Write(RegGridLockState, 1)});
    } else {
        const std::uint8_t current = link.SlaveId;
        // All found inverters get the code before any gets the state write. The second pass runs
        // only if the first had targets. Transport failures are ignored in both passes.
        if (c.ForEachFoundInverter([&] { link.Request(RegGridLockBits, code, FcWriteRegister); }))
            c.ForEachFoundInverter([&] { link.Request(RegGridLockState, 1, FcWriteRegister); });
        c.RestoreCurrentInverter(current);
    }
    c.cmd.PendingAction = ActNone;
    return 0;
}

int StringSwitch(CommandContext& c)
{
    if (Form_wait)
        Form_wait->show();
    // PendingValue numbers the string across consecutive registers of 16 bits each. For example,
    // 21 gives RegStringSwitchBits + 1 and bit 5. The register is stored back into the command.
    c.cmd.PendingRegister = RegStringSwitchBits + c.cmd.PendingValue / 16;
    const int bit = c.cmd.PendingValue % 16;
    const auto toggle = [bit](std::uint16_t w, const PendingCommandRecord&) {
        // XOR flips the string's bit, so each run reverses its current state.
        return static_cast<std::uint16_t>(w ^ (1u << bit));
    };
    if (ReadModifyWrite(c, c.cmd.PendingRegister, toggle, BothChecked) != 0) {
        // The drawing that would close the wait window comes no more.
        if (Form_wait)
            Form_wait->hide();
        return 1;
    }
    // On success the wait window stays shown through this wait.
    ResponsiveWait(Timings::Current().StringSwitchWaitMs);
    c.cmd.PendingAction = ActNone;
    return 0;
}

int WriteIdentityText(CommandContext& c, const SequenceControls& controls, bool serial)
{
    const bool threePhase = Checked(controls.threePhase, false);
    // Without a phase layout the byte order is not known: nothing is written.
    if (!threePhase && !Checked(controls.singlePhase, false)) {
        Dialogs::Current().Message(QStringLiteral("Select 3P or 1P"));
        c.cmd.PendingAction = ActNone;
        return 0;
    }
    // The text as 8-bit characters in a zeroed buffer: cut when longer, padded when shorter.
    char buffer[17] = {};
    // A serial number is 14 bytes in 7 registers and a model name is 16 bytes in 8. Exactly `size`
    // bytes are taken from the buffer.
    const int size = serial ? 14 : 16;
    TextToAnsi(TextOf(serial ? controls.serialNumber : controls.modelName), std::span<char>(buffer, size + 1));
    const QByteArray bytes(buffer, size);
    std::vector<Step> steps;
    if (serial)
        steps = TextWords(RegSerialNumber, bytes, 7, threePhase, true);
    else
        steps = TextWords(threePhase ? RegModelName : RegModelName1P, bytes, 8, false, true);
    steps.push_back(Pause(HalfSecond()));
    // The save is checked, and so is every text write. The first transport failure makes this case
    // return 1.
    steps.push_back(Write(RegSaveSettings, SaveWord(), true));
    return Run(c.link, steps);
}

// The maximum power to every found inverter, in the units of its own scale word.
int SetMaxPower(CommandContext& c)
{
    Modbus& link = c.link;
    StationState& s = c.station;
    const std::uint8_t current = link.SlaveId;
    // The shared scale members belong to the current inverter: they are put back after the walk.
    const int dc = s.DcCurrentDivisor, power = s.PowerScale, energy = s.EnergyDivisor;
    const int ac = s.AcCurrentDivisor, voltage = s.VoltageDivisor;
    // The watts confirmed when the command was queued, not the edit's text now.
    const std::int64_t typed = c.cmd.PendingValue32;
    c.ForEachFoundInverter([&] {
        // The eight input words starting at RegScaleBlock; DecodeScaleWord uses words 7 and 0 of
        // the reply.
        link.Request(RegScaleBlock, 8, FcReadInput);
        if (!link.ReplyOk(FcReadInput)) {
            link.Display().AppendLog(LinkDisplay::Log::Event,
                                     QStringLiteral("ID %1: scale not read, maximum power not written").arg(link.SlaveId));
            return;
        }
        int d = 0, p = 0, e = 0, a = 0, v = 0;
        DecodeScaleWord(link.ReplyWord(7), link.ReplyWord(0), d, p, e, a, v);
        // The typed watts are divided by this inverter's own power scale, and a scale of 0 counts
        // as 1. For example, 5000 W with scale 10 writes 500.
        const std::int64_t value = typed / (p != 0 ? p : 1);
        // Results below 0 or above 65535 would not fit a 16-bit register. Such an inverter is
        // logged and skipped, and the walk goes on.
        if (value < 0 || value > 0xFFFF) {
            link.Display().AppendLog(LinkDisplay::Log::Event,
                                     QStringLiteral("ID %1: %2 W does not fit its register, maximum power not written")
                                         .arg(link.SlaveId)
                                         .arg(typed));
            return;
        }
        // The target register comes from the command. Write failures are not checked; the case
        // always returns 0.
        link.Request(c.cmd.PendingRegister, static_cast<std::uint16_t>(value), FcWriteRegister);
    });
    c.RestoreCurrentInverter(current);
    s.DcCurrentDivisor = dc;
    s.PowerScale = power;
    s.EnergyDivisor = energy;
    s.AcCurrentDivisor = ac;
    s.VoltageDivisor = voltage;
    c.cmd.PendingAction = ActNone;
    return 0;
}

// Writes in order, every one checked, with a pause after each (none after the last when asked).
std::vector<Step> CheckedWrites(std::initializer_list<std::pair<int, int>> writes, int pauseMs, bool pauseAfterLast)
{
    std::vector<Step> s;
    int left = static_cast<int>(writes.size());
    for (auto [reg, value] : writes) {
        s.push_back(Write(reg, value, true));
        // `left` counts the writes still to come. With 3 writes and no pause after the last, this
        // gives W P W P W. A `pauseMs` of 0 adds no pauses.
        if (pauseMs > 0 && (--left > 0 || pauseAfterLast))
            s.push_back(Pause(pauseMs));
    }
    return s;
}

void RegisterHybridSequences(Wiring& wiring)
{
    using Ctx = const CommandContext&;
    wiring.AddCommand(ActHybridInitSet, Sequence([](Ctx) {
                          return CheckedWrites({{RegBatteryTestMode, 1}, {RegBatteryInitSwitch1, 1},
                                                {RegBatteryInitSwitch2, 1}, {RegBatteryTestSwitch, 1},
                                                {RegBatteryCommTest, 0}, {RegBatteryRelayTest, 0},
                                                {RegBatteryCommSwitch, 0}},
                                               SequencePause(), true);
                      }));
    wiring.AddCommand(ActHybridCommTest, Sequence([](Ctx) {
                          return CheckedWrites({{RegBatteryCommTest, 1}, {RegBatteryTestSwitch, 1},
                                                {RegBatteryCommSwitch, 1}, {RegBatteryRelayTest, 0}},
                                               SequencePause(), false);
                      }));
    wiring.AddCommand(ActHybridRelayTest, Sequence([](Ctx) {
                          return CheckedWrites({{RegBatteryCommTest, 0}, {RegBatteryTestSwitch, 1},
                                                {RegBatteryCommSwitch, 0}, {RegBatteryRelayTest, 1}},
                                               SequencePause(), false);
                      }));
    wiring.AddCommand(ActHybridReset, Sequence([](Ctx) {
                          return CheckedWrites(
                              {{RegHybridModelType, 0}, {RegSocLimit, 0}, {RegBatteryResetWord, 0},
                               {RegPeakCutPower, 1}, {RegExtAcBreakerCapacity, 30000},
                               {RegBatteryCapacityBlock, 0}, {RegBatteryCapacityBlock + 1, 0},
                               {RegBatteryCapacityBlock + 2, 0}, {RegBatteryCapacityBlock + 3, 0},
                               {RegBatteryOperationMode, 0}, {RegMainLoadMeasurement, 1},
                               {RegReversePowerPrevention, 1}, {RegLoadFollowing, 1}, {RegBatteryResetWord2, 0},
                               {RegBackupPowerType, 0}},
                              0, false);
                      }));
    wiring.AddCommand(ActHybridDefaults, Sequence([](Ctx) {
                          std::vector<Step> s = CheckedWrites({{RegHybridModelType, 0}, {RegHybridDeviceSetting, 0},
                                                               {RegHybridBatteryType, 0}, {RegReconnectionTime, 3},
                                                               {RegBatteryOperationMode, 0}},
                                                              SequencePause(), true);
                          // After the five register writes, four clearing coils are each set and
                          // followed by a wait.
                          for (int coil : {CoilClearEnergy, CoilClearRunTime, CoilClearMaxValues, CoilClearEventLog}) {
                              s.push_back(On(coil, true));
                              s.push_back(Pause(HalfSecond()));
                          }
                          return s;
                      }));
    wiring.AddCommand(ActHybridModelType, Sequence([](Ctx c) {
                          struct Model {
                              int type, setting, battery;
                          };
                          // Each entry is the model type, device setting and battery type, indexed
                          // by PendingValue. Entries 6 to 8 repeat the writes of 0 to 2.
                          static const Model models[] = {{0, 0, 0},     {30210, 0, 0}, {45220, 0, 0},
                                                         {55403, 0, 0}, {55403, 1, 30010}, {55403, 1, 60020},
                                                         {0, 0, 0},     {30210, 0, 0}, {45220, 0, 0}};
                          // PendingValue outside the table gives an empty sequence. Run then
                          // returns 0 and the command is cleared with nothing written.
                          if (c.cmd.PendingValue >= std::size(models))
                              return std::vector<Step>{};
                          const Model& m = models[c.cmd.PendingValue];
                          return CheckedWrites({{RegHybridModelType, m.type},
                                                {RegHybridDeviceSetting, m.setting},
                                                {RegHybridBatteryType, m.battery}},
                                               0, false);
                      }));
}

void RegisterSwitches(Wiring& wiring)
{
    using Cmd = const PendingCommandRecord&;
    wiring.AddCommand(ActWifiToggle, Switch(RegWifiModuleBits, [](std::uint16_t w, Cmd) {
                          // Flips bit 6 (0x40) at each run. With Unchecked, a failure never ends
                          // the polling loop.
                          return static_cast<std::uint16_t>(w ^ 0x40);
                      }, Unchecked));
    wiring.AddCommand(ActJapanRunState, Switch(RegJapanFunctionBits, [](std::uint16_t w, Cmd c) {
                          static const std::uint16_t bits[4] = {0, 13, 2, 15};
                          // Only the low four bits are replaced. For example, 0x1235 with
                          // PendingValue 1 gives 0x123D; a value of 4 or above puts 0 there.
                          const std::uint16_t low = c.PendingValue < 4 ? bits[c.PendingValue] : 0;
                          return static_cast<std::uint16_t>((w & ~0x0F) | low);
                      }, WriteChecked));
    wiring.AddCommand(ActIslandingMode, Switch(RegJapanFunctionBits, [](std::uint16_t w, Cmd c) {
                          // The low three bits are cleared and PendingValue is added. For example,
                          // 0x0015 with value 3 gives 0x0013.
                          return static_cast<std::uint16_t>((w & ~0x07) + c.PendingValue);
                      }, BothChecked));
    wiring.AddCommand(ActAcCouplingTestMode, Switch(RegAcCouplingBits, [](std::uint16_t w, Cmd c) {
                          return WithBit(w, 0x0800, c.PendingValue);
                      }, WriteChecked));
    wiring.AddCommand(ActReleasePermanentFault, Switch(RegAcCouplingBits, [](std::uint16_t w, Cmd c) {
                          return WithBit(w, 0x8000, c.PendingValue);
                      }, WriteChecked));
    wiring.AddCommand(ActFanNoiseSwitch, Switch(CommandRegister, [](std::uint16_t w, Cmd c) {
                          // Bit 15 is set only for PendingValue 1; every other value clears it,
                          // unlike WithBit's keep case.
                          return WithBit(w, 0x8000, c.PendingValue == 1 ? 1 : 0);
                      }, BothChecked));
    wiring.AddCommand(ActStringSwitch, StringSwitch);
}
}

void RegisterDeviceSequences(Wiring& wiring, TForm_Main& form)
{
    // What the sequences read, bound at the first that runs.
    const auto bound = wiring.BindLater<SequenceControls>(&form, QStringLiteral("device sequences"), [](Binder& bind) {
        SequenceControls controls;
        controls.serialNumber = bind.Find<QLineEdit>("Edit_CS_WriteSN");
        controls.modelName = bind.Find<QLineEdit>("Edit_CS_WriteMN");
        controls.threePhase = bind.Find<QRadioButton>("Radio_CS_SN3P");
        controls.singlePhase = bind.Find<QRadioButton>("Radio_CS_SN1P");
        controls.keySerial = bind.Get<QLineEdit>("Edit_KeySN");
        controls.fanNoiseOn = bind.Find<QRadioButton>("Radio_FanNoiseCtrl_ON");
        controls.sendSingle = bind.Get<QRadioButton>("Radio_SendSingle");
        return controls;
    });

    RegisterHybridSequences(wiring);
    RegisterSwitches(wiring);
    using Ctx = const CommandContext&;
    wiring.AddCommand(ActConstVoltReset, Sequence([](Ctx) {
                          return std::vector<Step>{Write(RegConstVoltControl, 0), Write(RegConstVoltBlock, 1024)};
                      }));
    wiring.AddCommand(ActConstVoltApply, Sequence([](Ctx c) {
                          // The control word and block are written first, with pauses, before the
                          // command's value. None of these writes is checked.
                          return std::vector<Step>{Write(RegConstVoltControl, 16), Pause(SequencePause()),
                                                   Write(RegConstVoltBlock, 512), Pause(SequencePause()),
                                                   Write(RegConstVoltValue, c.cmd.PendingValue)};
                      }));
    wiring.AddCommand(ActProtocolRegisterClear, Sequence([](Ctx) {
                          // A fixed 100 ms wait after the write, not a configured one.
                          return std::vector<Step>{Write(RegProtocolSelect, 0), Pause(100)};
                      }));
    wiring.AddCommand(ActEnergyReset, Sequence([](Ctx) {
                          return std::vector<Step>{On(CoilClearEnergy), Pause(HalfSecond()), On(CoilClearRunTime)};
                      }));
    wiring.AddCommand(ActClearCloudRegisters, Sequence([](Ctx) {
                          std::vector<Step> s;
                          // Five coils, each followed by a wait, before the cloud register writes.
                          for (int coil : {CoilClearEnergy, CoilClearRunTime, CoilClearEventLog, CoilReturnToDefault,
                                           CoilClearMaxValues}) {
                              s.push_back(On(coil));
                              s.push_back(Pause(HalfSecond()));
                          }
                          // Two writes to RegCloudReset, then index 0xFF00 with the save
                          // confirmation word as its value.
                          s.insert(s.end(), {Write(RegCloudReset, 512), Write(RegCloudReset, 1024),
                                             Write(RegCloudIndex, 0xFF00), Write(RegCloudValue, SaveWord())});
                          // Twenty index and value pairs write 0 to slots 0 through 19. No step is
                          // checked, so a failure does not end the sequence.
                          for (int n = 0; n < 20; ++n)
                              s.insert(s.end(), {Write(RegCloudIndex, n), Write(RegCloudValue, 0)});
                          return s;
                      }));
    wiring.AddCommand(ActPowerLimit2500, Sequence([](Ctx) {
                          std::vector<Step> s{Write(RegMaxPower, 2500), Pause(SequencePause())};
                          // The 8 characters fill 4 registers, high byte first, with a pause after
                          // each.
                          for (const Step& w : TextWords(RegModelName, QByteArrayLiteral("Q2.5_608"), 4, false, false)) {
                              s.push_back(w);
                              s.push_back(Pause(SequencePause()));
                          }
                          // The last four of the eight model name registers are zeroed, so no
                          // earlier text remains after the new name.
                          for (int r = RegModelName + 4; r <= RegModelName + 7; ++r)
                              s.push_back(Write(r, 0));
                          return s;
                      }));
    wiring.AddCommand(ActSetAllFlags, Sequence([](Ctx) {
                          return std::vector<Step>{On(CoilFactoryFlag1), Pause(SequencePause()),
                                                   On(CoilFactoryFlag2), Pause(SequencePause()),
                                                   On(CoilFactoryFlag3), Pause(SequencePause()), On(CoilFactoryFlag4),
                                                   Pause(HalfSecond()), Write(RegSaveSettings, SaveWord())};
                      }, "OK"));
    wiring.AddCommand(ActReturnToDefault, Sequence([](Ctx) {
                          return std::vector<Step>{On(CoilReturnToDefault, true), On(CoilReturnToDefault2, true)};
                      }));
    wiring.AddCommand(ActSaveSettings, Sequence([](Ctx) {
                          return std::vector<Step>{Write(RegSaveSettings, SaveWord(), true)};
                      }, "Save"));
    wiring.AddCommand(ActMaxApparentPower, Sequence([](Ctx c) {
                          std::vector<Step> s{Off(CoilFactoryFlag2, true), Pause(SequencePause()),
                                              Off(CoilFactoryFlag3, true), Pause(HalfSecond())};
                          // A rating is written only for PendingValue 0 to 2, as 1241 plus the
                          // value; 1 gives 1242. Above 2, the flags are switched off and on with
                          // no rating write.
                          if (c.cmd.PendingValue <= 2)
                              s.push_back(Write(RegApparentPowerRating, 1241 + c.cmd.PendingValue, true));
                          s.insert(s.end(), {Pause(HalfSecond()), On(CoilFactoryFlag2, true), Pause(SequencePause()),
                                             On(CoilFactoryFlag3, true)});
                          return s;
                      }));
    wiring.AddCommand(ActFanOn, Sequence([](Ctx c) {
                          return std::vector<Step>{Write(RegConstVoltControl, 32, true), Pause(SequencePause()),
                                                   Write(RegFanDuty, (c.station.FanDuty + 0x8000) & 0xFFFF, true)};
                      }));
    wiring.AddCommand(ActFanOff, Sequence([](Ctx) {
                          // These are the same writes as ActFanOn in reverse order: the duty is
                          // cleared before the control word.
                          return std::vector<Step>{Write(RegFanDuty, 0, true), Pause(SequencePause()),
                                                   Write(RegConstVoltControl, 0, true)};
                      }));
    // This case runs Run directly, not through Sequence, so it does not clear the command here.
    wiring.AddCommand(ActEnterServiceMode, [](CommandContext& c) {
        return Run(c.link, {Write(RegEnterService, 2, true), Pause(HalfSecond()),
                            Write(RegEnterService, AppSettings::Current().Device.ServiceEntryWord, true)});
    });
    wiring.AddCommand(ActWriteLifeEnergy, Sequence([](Ctx c) {
                          const auto v = static_cast<std::uint32_t>(c.cmd.PendingValue32);
                          // The 32-bit value goes low word first. For example, 70000 (0x11170)
                          // writes 0x1170, then 0x0001.
                          return std::vector<Step>{Write(RegLifetimeEnergyStore, v & 0xFFFF),
                                                   Write(RegLifetimeEnergyStore + 1, v >> 16)};
                      }));
    wiring.AddCommand(ActWriteKeySn, Sequence([bound](Ctx) {
                          // At most 13 Latin-1 characters fill 7 registers of 14 bytes, so the
                          // last byte is always 0.
                          const QByteArray text = TextOf((*bound)->keySerial).toLatin1().left(13);
                          std::vector<Step> s = TextWords(RegSerialNumber, text, 7, false, false);
                          // The key serial is saved with its own confirmation word, not SaveWord.
                          // Nothing here is checked.
                          s.push_back(Write(RegSaveSettings, AppSettings::Current().Device.KeySerialConfirmWord));
                          return s;
                      }));
    wiring.AddCommand(ActFanNoiseLevel, [bound](CommandContext& c) {
        // The level in steps of 20, plus bit 15 when the ON button is checked (off when unbound).
        // For example, 3 with ON gives 0x803C.
        const int value = c.cmd.PendingValue * 20 + (Checked((*bound)->fanNoiseOn, false) ? 0x8000 : 0);
        return Run(c.link, {Write(c.cmd.PendingRegister, value, true)});
    });
    wiring.AddCommand(ActSetMaxPower, SetMaxPower);
    wiring.AddCommand(ActProtocolToSunSpec, [bound](CommandContext& c) { return ProtocolSwitch(c, **bound, 5); });
    wiring.AddCommand(ActProtocolToNative, [bound](CommandContext& c) { return ProtocolSwitch(c, **bound, 0); });
    wiring.AddCommand(ActGridUnlock, GridUnlock);
    wiring.AddCommand(ActWriteSerialNumber, [bound](CommandContext& c) {
        return WriteIdentityText(c, **bound, true);
    });
    wiring.AddCommand(ActWriteModelName, [bound](CommandContext& c) {
        return WriteIdentityText(c, **bound, false);
    });
}
