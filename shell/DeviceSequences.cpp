// Command cases that set, reset or switch something in the inverter with a
// fixed sequence of coil and register writes.
#include "shell/Cases.h"
#include "shell/Commands.h"
#include "shell/Formwait.h"
#include "shell/Main.h"
#include "shell/PendingActions.h"

#include "core/Delay.h"
#include "core/Myfunc.h"
#include "core/Settings.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Timings.h"

#include <QLineEdit>
#include <QRadioButton>
#include <vector>

namespace {
constexpr int RegSaveSettings = 24665;
constexpr int RegMaxPower = 33595;
constexpr int RegProtocolSelect = 802;
constexpr int RegGridLockBits = 25411;
constexpr int RegGridLockState = 0xBD00;
constexpr int RegSerialNumber = 0x6100;
constexpr int RegModelName = 0xAC00;
constexpr int RegModelName1P = 0x6108;
constexpr int RegDryContactMode = 52738;
constexpr int RegStringSwitchBits = 48944;

// Relay mode the dry-contact test puts back when it ends.
std::int32_t DryContactSavedMode = 0;

// One step of a sequence: a register or coil write, or a plain wait.
struct Step {
    enum Kind { Reg, CoilOn, CoilOff, Wait } kind;
    int reg = 0;
    int value = 0;
    bool check = false;  // a transport failure ends the case with 1
};

Step Write(int reg, int value, bool check = false) { return {Step::Reg, reg, value, check}; }
Step On(int coil, bool check = false) { return {Step::CoilOn, coil, 0, check}; }
Step Off(int coil, bool check = false) { return {Step::CoilOff, coil, 0, check}; }
Step Pause(int ms) { return {Step::Wait, 0, ms, false}; }

int HalfSecond() { return Timings::Current().CommandWaitMs; }

int Run(Modbus& link, const std::vector<Step>& steps)
{
    for (const Step& s : steps) {
        int failed = 0;
        switch (s.kind) {
        case Step::Wait: PlainWait(s.value); continue;
        case Step::Reg: failed = link.Request(s.reg, static_cast<std::uint16_t>(s.value), 6); break;
        case Step::CoilOn: failed = link.Request(s.reg, 0xFF00, 5); break;
        case Step::CoilOff: failed = link.Request(s.reg, 0, 5); break;
        }
        if (failed != 0 && s.check)
            return 1;
    }
    return 0;
}

// A case that is one fixed sequence and then clears the command.
LegacyCase Sequence(std::function<std::vector<Step>(TForm_Main&, const PendingCommandRecord&)> steps,
                     const char* done = nullptr)
{
    return [steps = std::move(steps), done](TForm_Main& form, PendingCommandRecord& cmd) {
        if (Run(form.ModbusLink, steps(form, cmd)) != 0)
            return 1;
        cmd.PendingAction = ActNone;
        if (done)
            Dialogs::Current().Message(QString::fromLatin1(done));
        return 0;
    };
}

std::uint16_t SaveWord() { return AppSettings::Current().Device.SaveConfirmWord; }

// A read-modify-write switch: the word is written back only after a usable read.
LegacyCase Switch(std::function<int(const PendingCommandRecord&)> reg,
                   std::function<std::uint16_t(std::uint16_t, const PendingCommandRecord&)> change)
{
    return [reg = std::move(reg), change = std::move(change)](TForm_Main& form, PendingCommandRecord& cmd) {
        Modbus& link = form.ModbusLink;
        const int r = reg(cmd);
        std::uint16_t word = 0;
        int failed = 0;
        if (ReadForUpdate(link, r, &word, &failed)) {
            if (link.Request(r, change(word, cmd), 6) != 0)
                return 1;
        } else if (failed != 0) {
            return 1;
        } else {
            LogNotWritten(link, r);
        }
        cmd.PendingAction = ActNone;
        return 0;
    };
}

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
        const auto b = [&](int k) { return k < bytes.size() ? static_cast<std::uint8_t>(bytes[k]) : 0; };
        const int a = b(2 * i), c = b(2 * i + 1);
        steps.push_back(Write(firstReg + i, firstLow ? a + c * 256 : a * 256 + c, check));
    }
    return steps;
}

bool Checked(TForm_Main& form, const char* radio, bool fallback)
{
    const QRadioButton* r = FindControl<QRadioButton>(&form, QString::fromLatin1(radio));
    return r ? r->isChecked() : fallback;
}

QString EditText(TForm_Main& form, const char* edit)
{
    const QLineEdit* e = FindControl<QLineEdit>(&form, QString::fromLatin1(edit));
    return e ? e->text() : QString();
}

int ProtocolSwitch(TForm_Main& form, PendingCommandRecord& cmd, std::uint16_t value)
{
    Modbus& link = form.ModbusLink;
    if (value == 5 && !Dialogs::Current().AskYesNo(QStringLiteral("Are you sure to change protocol?")))
        return 0;
    if (Checked(form, "Radio_SendSingle", true)) {
        if (link.Request(RegProtocolSelect, value, 6) != 0)
            return 1;
    } else {
        const std::uint8_t current = link.SlaveId;
        for (int i = 0; i < std::clamp(form.FoundIdCount, 0, TForm_Main::FoundIdSlots); ++i) {
            link.SlaveId = static_cast<std::uint8_t>(form.FoundIds[i] & 0xFF);
            link.SetBaudCode(form.FoundIdBaudCodes[i]);
            if (link.Request(RegProtocolSelect, value, 6) != 0)
                return 1;
        }
        form.CommandContextFor(cmd).RestoreCurrentInverter(current);
    }
    Dialogs::Current().Message(QStringLiteral("Check Protocol Please"));
    cmd.PendingAction = ActNone;
    return 0;
}

int GridUnlock(TForm_Main& form, PendingCommandRecord& cmd)
{
    Modbus& link = form.ModbusLink;
    const std::uint16_t code = AppSettings::Current().Device.GridUnlockCode;
    if (!form.Radio_CmdBroadcast || !form.Radio_CmdBroadcast->isChecked()) {
        Run(link, {Write(RegGridLockBits, code), Pause(200), Write(RegGridLockState, 1)});
    } else {
        const std::uint8_t current = link.SlaveId;
        form.CommandContextFor(cmd).ForEachFoundInverter([&] { link.Request(RegGridLockBits, code, 6); });
        form.CommandContextFor(cmd).ForEachFoundInverter([&] { link.Request(RegGridLockState, 1, 6); });
        form.CommandContextFor(cmd).RestoreCurrentInverter(current);
    }
    cmd.PendingAction = ActNone;
    return 0;
}

int DryContactTestOn(TForm_Main& form, PendingCommandRecord& cmd)
{
    Modbus& link = form.ModbusLink;
    std::uint16_t mode = 0;
    int failed = 0;
    // The relay's own mode is read first, so that the end of the test can put it back.
    if (!ReadForUpdate(link, RegDryContactMode, &mode, &failed)) {
        if (failed != 0)
            return 1;
        Dialogs::Current().Message(QStringLiteral("Relay mode not read: the test is not started"));
        cmd.PendingAction = ActNone;
        return 0;
    }
    DryContactSavedMode = mode;
    if (Run(link, {Write(RegDryContactMode, 2, true), Write(52742, 1, true)}) != 0)
        return 1;
    cmd.PendingAction = ActNone;
    return 0;
}

int StringSwitch(TForm_Main& form, PendingCommandRecord& cmd)
{
    if (Form_wait)
        Form_wait->show();
    cmd.PendingRegister = RegStringSwitchBits + cmd.PendingValue / 16;
    const int bit = cmd.PendingValue % 16;
    const LegacyCase toggle = Switch([](const PendingCommandRecord& c) { return c.PendingRegister; },
                                      [bit](std::uint16_t w, const PendingCommandRecord&) {
                                          return static_cast<std::uint16_t>(w ^ (1u << bit));
                                      });
    if (toggle(form, cmd) != 0) {
        // The drawing that would close the wait window comes no more.
        if (Form_wait)
            Form_wait->hide();
        return 1;
    }
    PlainWait(200);
    return 0;
}

int WriteIdentityText(TForm_Main& form, PendingCommandRecord& cmd, bool serial)
{
    const bool threePhase = Checked(form, "Radio_CS_SN3P", true);
    // The text as 8-bit characters in a zeroed buffer: cut when longer, padded when shorter.
    char buffer[17] = {};
    const int size = serial ? 14 : 16;
    TextToAnsi(EditText(form, serial ? "Edit_CS_WriteSN" : "Edit_CS_WriteMN"), std::span<char>(buffer, size + 1));
    const QByteArray bytes(buffer, size);
    std::vector<Step> steps;
    if (serial)
        steps = TextWords(RegSerialNumber, bytes, 7, threePhase, true);
    else
        steps = TextWords(threePhase ? RegModelName : RegModelName1P, bytes, 8, false, true);
    steps.push_back(Pause(HalfSecond()));
    steps.push_back(Write(RegSaveSettings, SaveWord(), true));
    (void)cmd;
    return Run(form.ModbusLink, steps);
}

// The maximum power to every found inverter, in the units of its own scale word.
int SetMaxPower(TForm_Main& form, PendingCommandRecord& cmd)
{
    Modbus& link = form.ModbusLink;
    const std::uint8_t current = link.SlaveId;
    // The shared scale members belong to the current inverter: they are put back after the walk.
    int dc = form.DcCurrentDivisor, power = form.PowerScale, energy = form.EnergyDivisor;
    int ac = form.AcCurrentDivisor, voltage = form.VoltageDivisor;
    const int typed = TextToInt(EditText(form, "Edit_MaxPower"));
    form.CommandContextFor(cmd).ForEachFoundInverter([&] {
        link.Request(40988, 8, 4);
        if (!link.ReplyOk(4)) {
            form.AppendLog(LinkDisplay::Log::Event,
                           QStringLiteral("ID %1: scale not read, maximum power not written").arg(link.SlaveId));
            return;
        }
        int d = 0, p = 0, e = 0, a = 0, v = 0;
        DecodeScaleWord(link.ReplyWord(7), link.ReplyWord(0), d, p, e, a, v);
        const int value = typed / (p != 0 ? p : 1);
        link.Request(cmd.PendingRegister, static_cast<std::uint16_t>(value), 6);
    });
    form.CommandContextFor(cmd).RestoreCurrentInverter(current);
    form.DcCurrentDivisor = dc;
    form.PowerScale = power;
    form.EnergyDivisor = energy;
    form.AcCurrentDivisor = ac;
    form.VoltageDivisor = voltage;
    cmd.PendingAction = ActNone;
    return 0;
}

// Writes in order, every one checked, with a pause after each (none after the last when asked).
std::vector<Step> CheckedWrites(std::initializer_list<std::pair<int, int>> writes, int pauseMs, bool pauseAfterLast)
{
    std::vector<Step> s;
    int left = static_cast<int>(writes.size());
    for (auto [reg, value] : writes) {
        s.push_back(Write(reg, value, true));
        if (pauseMs > 0 && (--left > 0 || pauseAfterLast))
            s.push_back(Pause(pauseMs));
    }
    return s;
}

void RegisterHybridSequences(Wiring& wiring, TForm_Main& form)
{
    const auto Set = [&](std::int32_t code, LegacyCase run) { wiring.AddCommand(code, FromLegacy(form, std::move(run))); };
    using Cmd = const PendingCommandRecord&;
    Set(ActHybridInitSet, Sequence([](TForm_Main&, Cmd) {
                       return CheckedWrites({{32785, 1}, {32789, 1}, {32790, 1}, {32782, 1}, {32781, 0},
                                             {32788, 0}, {32793, 0}},
                                            200, true);
                   }));
    Set(ActHybridCommTest, Sequence([](TForm_Main&, Cmd) {
                       return CheckedWrites({{32781, 1}, {32782, 1}, {32793, 1}, {32788, 0}}, 200, false);
                   }));
    Set(ActHybridRelayTest, Sequence([](TForm_Main&, Cmd) {
                       return CheckedWrites({{32781, 0}, {32782, 1}, {32793, 0}, {32788, 1}}, 200, false);
                   }));
    Set(ActHybridReset, Sequence([](TForm_Main&, Cmd) {
                       return CheckedWrites({{33597, 0}, {25617, 0}, {25619, 0}, {25620, 1}, {25621, 30000},
                                             {48496, 0}, {48497, 0}, {48498, 0}, {48499, 0}, {25627, 0},
                                             {25367, 1}, {25368, 1}, {25369, 1}, {25372, 0}, {25374, 0}},
                                            0, false);
                   }));
    Set(ActHybridDefaults, Sequence([](TForm_Main&, Cmd) {
                       std::vector<Step> s = CheckedWrites(
                           {{33597, 0}, {25659, 0}, {24896, 0}, {25350, 3}, {25627, 0}}, 200, true);
                       for (int coil : {24628, 24629, 24643, 24624}) {
                           s.push_back(On(coil, true));
                           s.push_back(Pause(HalfSecond()));
                       }
                       return s;
                   }));
    Set(ActHybridModelType, Sequence([](TForm_Main&, Cmd c) {
                       struct Model {
                           int type, coupled, battery;
                       };
                       static const Model models[] = {{0, 0, 0},         {30210, 0, 0}, {45220, 0, 0},
                                                      {55403, 0, 0},     {55403, 1, 30010}, {55403, 1, 60020},
                                                      {0, 0, 0},         {30210, 0, 0}, {45220, 0, 0}};
                       if (c.PendingValue >= std::size(models))
                           return std::vector<Step>{};
                       const Model& m = models[c.PendingValue];
                       return CheckedWrites({{33597, m.type}, {25659, m.coupled}, {24896, m.battery}}, 0, false);
                   }));
}
}

void RegisterDeviceSequences(Wiring& wiring, TForm_Main& form)
{
    RegisterHybridSequences(wiring, form);
    const auto Set = [&](std::int32_t code, LegacyCase run) { wiring.AddCommand(code, FromLegacy(form, std::move(run))); };
    using Cmd = const PendingCommandRecord&;
    Set(ActConstVoltReset, Sequence([](TForm_Main&, Cmd) {
                       return std::vector<Step>{Write(824, 0), Write(825, 1024)};
                   }));
    Set(ActConstVoltApply, Sequence([](TForm_Main&, Cmd c) {
                       return std::vector<Step>{Write(824, 16), Pause(200), Write(825, 512), Pause(200),
                                                Write(827, c.PendingValue)};
                   }));
    Set(ActProtocolRegisterClear, Sequence([](TForm_Main&, Cmd) {
                       return std::vector<Step>{Write(RegProtocolSelect, 0), Pause(100)};
                   }));
    Set(ActEnergyReset, Sequence([](TForm_Main&, Cmd) {
                       return std::vector<Step>{On(24628), Pause(HalfSecond()), On(24629)};
                   }));
    Set(ActClearCloudRegisters, Sequence([](TForm_Main&, Cmd) {
                       std::vector<Step> s;
                       for (int coil : {24628, 24629, 24624, 24597, 24643}) {
                           s.push_back(On(coil));
                           s.push_back(Pause(HalfSecond()));
                       }
                       s.insert(s.end(), {Write(0xEC00, 512), Write(0xEC00, 1024), Write(60566, 0xFF00),
                                          Write(60567, SaveWord())});
                       for (int n = 0; n < 20; ++n)
                           s.insert(s.end(), {Write(60566, n), Write(60567, 0)});
                       return s;
                   }));
    Set(ActPowerLimit2500, Sequence([](TForm_Main&, Cmd) {
                       std::vector<Step> s{Write(RegMaxPower, 2500), Pause(200)};
                       for (const Step& w : TextWords(RegModelName, QByteArrayLiteral("Q2.5_608"), 4, false, false)) {
                           s.push_back(w);
                           s.push_back(Pause(200));
                       }
                       for (int r = RegModelName + 4; r <= RegModelName + 7; ++r)
                           s.push_back(Write(r, 0));
                       return s;
                   }));
    Set(ActSetAllFlags, Sequence([](TForm_Main&, Cmd) {
                       return std::vector<Step>{On(24592), Pause(200), On(24593), Pause(200), On(24594),
                                                Pause(200), On(24596), Pause(HalfSecond()),
                                                Write(RegSaveSettings, SaveWord())};
                   }, "OK"));
    Set(ActReturnToDefault, Sequence([](TForm_Main&, Cmd) {
                       return std::vector<Step>{On(24597, true), On(24645, true)};
                   }));
    Set(ActSaveSettings, Sequence([](TForm_Main&, Cmd) {
                       return std::vector<Step>{Write(RegSaveSettings, SaveWord(), true)};
                   }, "Save"));
    Set(ActMaxApparentPower, Sequence([](TForm_Main&, Cmd c) {
                       std::vector<Step> s{Off(24593, true), Pause(200), Off(24594, true), Pause(HalfSecond())};
                       if (c.PendingValue <= 2)
                           s.push_back(Write(24858, 1241 + c.PendingValue, true));
                       s.insert(s.end(), {Pause(HalfSecond()), On(24593, true), Pause(200), On(24594, true)});
                       return s;
                   }));
    Set(ActFanOn, Sequence([](TForm_Main& f, Cmd) {
                       return std::vector<Step>{Write(824, 32, true), Pause(200),
                                                Write(807, (f.FanDuty + 0x8000) & 0xFFFF, true)};
                   }));
    Set(ActFanOff, Sequence([](TForm_Main&, Cmd) {
                       return std::vector<Step>{Write(807, 0, true), Pause(200), Write(824, 0, true)};
                   }));
    Set(ActEnterServiceMode, [](TForm_Main& f, PendingCommandRecord&) {
        return Run(f.ModbusLink, {Write(48160, 2, true), Pause(HalfSecond()),
                                  Write(48160, AppSettings::Current().Device.ServiceEntryWord, true)});
    });
    Set(ActDryContactTestOn, DryContactTestOn);
    Set(ActDryContactTestOff, Sequence([](TForm_Main&, Cmd) {
                       return std::vector<Step>{Write(RegDryContactMode, DryContactSavedMode, true),
                                                Write(52742, 0, true), Write(797, 0, true)};
                   }));
    Set(ActWriteLifeEnergy, Sequence([](TForm_Main&, Cmd c) {
                       const auto v = static_cast<std::uint32_t>(c.PendingValue32);
                       return std::vector<Step>{Write(44224, v & 0xFFFF), Write(44225, v >> 16)};
                   }));
    Set(ActWriteKeySn, Sequence([](TForm_Main& f, Cmd) {
                       const QByteArray text = EditText(f, "Edit_KeySN").toLatin1().left(13);
                       std::vector<Step> s = TextWords(RegSerialNumber, text, 7, false, false);
                       s.push_back(Write(RegSaveSettings, AppSettings::Current().Device.KeySerialConfirmWord));
                       return s;
                   }));
    Set(ActWifiToggle, Switch([](Cmd) { return 60417; },
                                         [](std::uint16_t w, Cmd) { return static_cast<std::uint16_t>(w ^ 0x40); }));
    Set(ActJapanRunState, Switch([](Cmd) { return 33648; }, [](std::uint16_t w, Cmd c) {
                       static const std::uint16_t bits[4] = {0, 13, 2, 15};
                       const std::uint16_t low = c.PendingValue < 4 ? bits[c.PendingValue] : 0;
                       return static_cast<std::uint16_t>((w & ~0x0F) | low);
                   }));
    Set(ActIslandingMode, Switch([](Cmd) { return 33648; }, [](std::uint16_t w, Cmd c) {
                       return static_cast<std::uint16_t>((w & ~0x07) + c.PendingValue);
                   }));
    Set(ActAcCouplingTestMode, Switch([](Cmd) { return 25675; }, [](std::uint16_t w, Cmd c) {
                       return WithBit(w, 0x0800, c.PendingValue);
                   }));
    Set(ActReleasePermanentFault, Switch([](Cmd) { return 25675; }, [](std::uint16_t w, Cmd c) {
                       return WithBit(w, 0x8000, c.PendingValue);
                   }));
    Set(ActFanNoiseSwitch, Switch([](Cmd c) { return c.PendingRegister; }, [](std::uint16_t w, Cmd c) {
                       return WithBit(w, 0x8000, c.PendingValue == 1 ? 1 : 0);
                   }));
    Set(ActFanNoiseLevel, [](TForm_Main& f, PendingCommandRecord& c) {
        const int value = c.PendingValue * 20 + (Checked(f, "Radio_FanNoiseCtrl_ON", false) ? 0x8000 : 0);
        return Run(f.ModbusLink, {Write(c.PendingRegister, value, true)});
    });
    Set(ActStringSwitch, StringSwitch);
    Set(ActSetMaxPower, SetMaxPower);
    Set(ActProtocolToSunSpec, [](TForm_Main& f, PendingCommandRecord& c) { return ProtocolSwitch(f, c, 5); });
    Set(ActProtocolToNative, [](TForm_Main& f, PendingCommandRecord& c) { return ProtocolSwitch(f, c, 0); });
    Set(ActGridUnlock, GridUnlock);
    Set(ActWriteSerialNumber, [](TForm_Main& f, PendingCommandRecord& c) {
        return WriteIdentityText(f, c, true);
    });
    Set(ActWriteModelName, [](TForm_Main& f, PendingCommandRecord& c) {
        return WriteIdentityText(f, c, false);
    });
}
