// The pending-command processor: runs the one queued command between two polling cycles.
#include "shell/Commands.h"
#include "shell/Main.h"
#include "shell/PendingActions.h"

#include "core/Delay.h"
#include "core/Myfunc.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Label.h"
#include "platform/Timings.h"

#include <QComboBox>
#include <QRadioButton>
#include <map>

namespace {
std::map<std::int32_t, CommandCase>& Cases()
{
    static std::map<std::int32_t, CommandCase> cases;
    return cases;
}

constexpr int FanRegister822 = 822;
constexpr int FanCoil24693 = 24693;

bool Broadcast(const TForm_Main& form)
{
    return form.Radio_CmdBroadcast && form.Radio_CmdBroadcast->isChecked();
}

// Commands that address the found inverters one by one rather than the current one.
bool WalksFoundInverters(std::int32_t code, bool broadcast)
{
    switch (code) {
    case ActCheckScGain:
    case ActSetMaxPower:
    case ActSaveGridSettings:
    case ActOpenGridSettings:
    case ActExportQuarterLog:
        return true;
    case ActWriteCoil:
    case ActWriteRegister:
    case ActWriteUnlessBroadcast:
    case ActGridUnlock:
    case ActProtocolToSunSpec:
    case ActProtocolToNative:
        return broadcast;
    default:
        return false;
    }
}

int CommandWait()
{
    return Timings::Current().CommandWaitMs;
}


int WriteCoil(TForm_Main& form, PendingCommandRecord& cmd)
{
    if (cmd.PendingValue == 1)
        cmd.PendingValue = 0xFF00;
    if (Broadcast(form)) {
        cmd.PendingAction = ActBroadcastCoil;
    } else {
        form.ModbusLink.Request(cmd.PendingRegister, cmd.PendingValue, 5);
        cmd.PendingAction = ActNone;
    }
    PlainWait(CommandWait());
    return 0;
}

int WriteRegister(TForm_Main& form, PendingCommandRecord& cmd)
{
    if (Broadcast(form)) {
        cmd.PendingAction = ActBroadcastRegister;
        return 0;
    }
    Modbus& link = form.ModbusLink;
    link.Request(cmd.PendingRegister, cmd.PendingValue, 6);
    if (cmd.PendingRegister == FanRegister822) {
        PlainWait(250);
        link.Request(FanCoil24693, 0, 5);
        PlainWait(250);
    }
    cmd.PendingAction = ActNone;
    return 0;
}

int WriteUnlessBroadcast(TForm_Main& form, PendingCommandRecord& cmd)
{
    if (Broadcast(form))
        return 0;
    form.ModbusLink.Request(cmd.PendingRegister, cmd.PendingValue, 6);
    cmd.PendingAction = ActNone;
    PlainWait(CommandWait());
    return 0;
}

int BroadcastWrite(TForm_Main& form, PendingCommandRecord& cmd, std::uint8_t function)
{
    Modbus& link = form.ModbusLink;
    const std::uint8_t current = link.SlaveId;
    form.ForEachFoundInverter([&] {
        link.Request(cmd.PendingRegister, cmd.PendingValue, function);
        if (function == 6 && cmd.PendingRegister == FanRegister822)
            link.Request(FanCoil24693, 0, 5);
    });
    form.RestoreCurrentInverter(current);
    cmd.PendingAction = ActNone;
    return 0;
}

int WriteRegisterPair(TForm_Main& form, PendingCommandRecord& cmd)
{
    form.ModbusLink.Request(cmd.PendingRegister, cmd.PendingValue, 6);
    form.ModbusLink.Request(cmd.PendingRegister + 1, cmd.PendingValue2, 6);
    cmd.PendingAction = ActNone;
    return 0;
}

int WriteDouble(TForm_Main& form, PendingCommandRecord& cmd)
{
    const std::int32_t value = static_cast<std::int16_t>(cmd.PendingValue);
    form.ModbusLink.WriteDoubleRegister(cmd.PendingRegister, static_cast<std::uint32_t>(value));
    cmd.PendingAction = ActNone;
    return 0;
}

int WriteBit0(TForm_Main& form, PendingCommandRecord& cmd)
{
    Modbus& link = form.ModbusLink;
    std::uint16_t word = 0;
    int failed = 0;
    // Without a usable read the other bits are unknown: nothing is written.
    if (ReadForUpdate(link, cmd.PendingRegister, &word, &failed)) {
        word = cmd.PendingValue != 0 ? static_cast<std::uint16_t>(word | 1) : static_cast<std::uint16_t>(word & ~1);
        link.Request(cmd.PendingRegister, word, 6);
    } else {
        LogNotWritten(link, cmd.PendingRegister);
    }
    cmd.PendingAction = ActNone;
    return 0;
}

int WriteByte(TForm_Main& form, PendingCommandRecord& cmd)
{
    Modbus& link = form.ModbusLink;
    std::uint16_t word = 0;
    int failed = 0;
    const bool read = ReadForUpdate(link, cmd.PendingRegister, &word, &failed);
    if (failed != 0)
        return 1;
    if (!read) {
        LogNotWritten(link, cmd.PendingRegister);
        cmd.PendingAction = ActNone;
        return 0;
    }
    PlainWait(CommandWait());
    const std::uint16_t high = word >> 8;
    const std::uint16_t low = word & 0xFF;
    const std::uint16_t byte = cmd.PendingValue & 0xFF;
    if (cmd.PendingValue2 == 2) {
        if (link.Request(cmd.PendingRegister, static_cast<std::uint16_t>(byte << 8 | low), 6) != 0)
            return 1;
    } else if (cmd.PendingValue2 == 1) {
        if (link.Request(cmd.PendingRegister, static_cast<std::uint16_t>(high << 8 | byte), 6) != 0)
            return 1;
    }
    cmd.PendingAction = ActNone;
    return 0;
}

int ScanIds(TForm_Main& form, PendingCommandRecord& cmd)
{
    form.RunIdScan();
    cmd.PendingAction = ActNone;
    return 0;
}

void ClockDone(TForm_Main& form)
{
    Dialogs::Current().Message(QStringLiteral("Sync Clock Done"));
    if (form.Label_SyncClock)
        SetLabelColour(form.Label_SyncClock, ColourGreen);
}

int SyncClock(TForm_Main& form, PendingCommandRecord& cmd)
{
    Modbus& link = form.ModbusLink;
    const auto fail = [] { Dialogs::Current().Message(QStringLiteral("Sync Clock Fail")); };
    switch (link.TransportMode) {
    case TransportRs485:
    case TransportPlcSerial:
    case TransportPlcNet: {
        const std::uint8_t current = link.SlaveId;
        form.ForEachFoundInverter([&] {
            if (link.SyncInverterClock() != 0)
                fail();
        });
        form.RestoreCurrentInverter(current);
        break;
    }
    case TransportWifi:
        if (link.SyncInverterClock() != 0)
            fail();
        break;
    default:
        // Over the bridge no clock is set: say so rather than claim it was.
        cmd.PendingAction = ActNone;
        fail();
        return 0;
    }
    cmd.PendingAction = ActNone;
    ClockDone(form);
    return 0;
}

int SyncMeterClock(TForm_Main& form, PendingCommandRecord& cmd)
{
    Modbus& link = form.ModbusLink;
    const QComboBox* meter = FindControl<QComboBox>(&form, QStringLiteral("Combo_PowerMeter_ID"));
    const std::uint8_t kept = link.SlaveId;
    link.SlaveId = static_cast<std::uint8_t>(TextToInt(meter ? meter->currentText() : QStringLiteral("252")) & 0xFF);
    const int failed = link.SyncPowerMeterClock();
    link.SlaveId = kept;
    cmd.PendingAction = ActNone;
    if (failed != 0) {
        Dialogs::Current().Message(QStringLiteral("Sync Clock Fail"));
        return 0;
    }
    ClockDone(form);
    return 0;
}
}

bool ReadForUpdate(Modbus& link, std::int32_t reg, std::uint16_t* word, int* failed)
{
    *failed = link.Request(reg, 1, 3);
    if (*failed != 0 || !link.ReplyOk(3))
        return false;
    *word = link.ReplyWord(0);
    return true;
}

void LogNotWritten(Modbus& link, std::int32_t reg)
{
    link.Display().AppendLog(LinkDisplay::Log::Event, QStringLiteral("Register %1 not read: nothing written").arg(reg));
}

const std::vector<std::int32_t>& CommandOrder()
{
    static const std::vector<std::int32_t> order = {
        5, 6, 6500, 16, 10, 25, 26, 36, 40, 41, 42, 2459, 100, 6417, 161, 162, 166, 250, 256, 300, 311, 420,
        421, 410, 411, 417, 418, 440, 595, 645, 648, 8071, 8070, 67501, 67502, 800, 801, 808, 4608, 4097,
        5121, 928, 944, 1000, 1001, 1002, 1003, 1005, 1006, 1007, 1010, 1011, 1012, 1013, 1015, 1016, 1017,
        1020, 1021, 1025, 1030, 1031, 1050, 1931, 5426, 5427, 2780, 2781, 2782, 3597, 3648, 4628, 5659, 4665,
        4858, 8160, 8931, 9936, 24832, 44032,
    };
    return order;
}

void SetCommandCase(std::int32_t code, CommandCase run)
{
    Cases()[code] = std::move(run);
}

const CommandCase* FindCommandCase(std::int32_t code)
{
    const auto it = Cases().find(code);
    return it == Cases().end() || !it->second ? nullptr : &it->second;
}

void RegisterShellCommands()
{
    SetCommandCase(ActWriteCoil, WriteCoil);
    SetCommandCase(ActWriteRegister, WriteRegister);
    SetCommandCase(ActWriteUnlessBroadcast, WriteUnlessBroadcast);
    SetCommandCase(ActWriteDoubleRegister, WriteDouble);
    SetCommandCase(ActBroadcastCoil, [](TForm_Main& f, PendingCommandRecord& c) { return BroadcastWrite(f, c, 5); });
    SetCommandCase(ActBroadcastRegister, [](TForm_Main& f, PendingCommandRecord& c) { return BroadcastWrite(f, c, 6); });
    SetCommandCase(ActWriteRegisterPair, WriteRegisterPair);
    SetCommandCase(ActWriteBit0, WriteBit0);
    SetCommandCase(ActWriteByte, WriteByte);
    SetCommandCase(ActScanIds, ScanIds);
    SetCommandCase(ActSyncClock, SyncClock);
    SetCommandCase(ActSyncMeterClock, SyncMeterClock);
    RegisterDeviceSequences();
    RegisterCalibration();
}

void TForm_Main::ForEachFoundInverter(const std::function<void()>& step)
{
    Modbus& link = ModbusLink;
    const int count = std::clamp(FoundIdCount, 0, FoundIdSlots);
    for (int i = 0; i < count; ++i) {
        link.SlaveId = static_cast<std::uint8_t>(FoundIds[i] & 0xFF);
        link.SetBaudCode(FoundIdBaudCodes[i]);
        step();
    }
}

void TForm_Main::RestoreCurrentInverter(std::uint8_t id)
{
    ModbusLink.SlaveId = id;
    ModbusLink.SetBaudCode(ModbusLink.ScanBaudCodes[id]);
}

int TForm_Main::ExecutePendingCommand()
{
    Modbus& link = ModbusLink;
    // The cases work on a copy: a handler queuing during a case cannot mix two commands.
    PendingCommandRecord cmd = link.PendingCommand;
    const std::int32_t queued = cmd.PendingAction;
    auto finish = [&] {
        if (link.PendingCommand.PendingAction == queued)
            link.PendingCommand.PendingAction = ActNone;
    };

    for (std::int32_t early : {ActScanIds, ActSyncClock, ActSyncMeterClock}) {
        if (cmd.PendingAction == early) {
            if (const CommandCase* run = FindCommandCase(early))
                (*run)(*this, cmd);
            finish();
            return 0;
        }
    }
    if (cmd.PendingAction == ActTemperatureCheck) {
        if (const CommandCase* run = FindCommandCase(ActTemperatureCheck)) {
            if ((*run)(*this, cmd) != 0)
                return 1;
        }
    }
    if (DesignMode == 0 && WriteLock == 1) {
        Dialogs::Current().Message(QStringLiteral("Lock: Permission denied"));
        return 0;
    }
    // No inverter selected on a serial line: ID 0 would reach every inverter on it.
    if ((link.TransportMode == TransportRs485 || link.TransportMode == TransportPlcSerial) && link.SlaveId == 0 &&
        !WalksFoundInverters(cmd.PendingAction, Broadcast(*this))) {
        Dialogs::Current().Message(QStringLiteral("No inverter selected: the command is not sent."));
        finish();
        return 0;
    }
    for (std::int32_t code : CommandOrder()) {
        if (cmd.PendingAction != code)
            continue;
        if (const CommandCase* run = FindCommandCase(code)) {
            if ((*run)(*this, cmd) != 0)
                return 1;
        }
    }
    finish();
    return 0;
}
