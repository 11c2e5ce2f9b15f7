// The pending-command processor: runs the one queued command between two polling cycles.
#include "shell/Cases.h"
#include "shell/Commands.h"
#include "shell/Main.h"
#include "shell/PendingActions.h"

#include "core/Clock.h"
#include "core/Delay.h"
#include "core/Myfunc.h"
#include "core/Registers.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Label.h"
#include "platform/Timings.h"

#include <QComboBox>
#include <QRadioButton>
#include <optional>

namespace {

// A null radio counts as not broadcasting.
bool Broadcast(const TForm_Main& form)
{
    return form.Radio_CmdBroadcast && form.Radio_CmdBroadcast->isChecked();
}

// Commands that address the found inverters one by one rather than the current one.
bool WalksFoundInverters(std::int32_t code, bool broadcast)
{
    // ExecutePendingCommand uses this to let these codes through on a serial line with SlaveId 0.
    // The first group always walks the found inverters; the second walks them only when broadcast
    // is set.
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

// Read from the current timing settings on each call, in milliseconds.
int CommandWait()
{
    return Timings::Current().CommandWaitMs;
}

int WriteCoil(CommandContext& c)
{
    PendingCommandRecord& cmd = c.cmd;
    // Modbus writes a coil ON as 0xFF00, so a stored 1 becomes that value; any other value, 0
    // included, is sent unchanged.
    if (cmd.PendingValue == 1)
        cmd.PendingValue = 0xFF00;
    // With broadcast set nothing is sent here: the action becomes ActBroadcastCoil, whose own
    // registered case does the sending.
    if (c.broadcast) {
        cmd.PendingAction = ActBroadcastCoil;
    } else {
        c.link.Request(cmd.PendingRegister, cmd.PendingValue, FcWriteCoil);
        cmd.PendingAction = ActNone;
    }
    ResponsiveWait(CommandWait());
    return 0;
}

int WriteRegister(CommandContext& c)
{
    PendingCommandRecord& cmd = c.cmd;
    // A broadcast register write is handed over the same way as in WriteCoil, but it returns at
    // once with no wait.
    if (c.broadcast) {
        cmd.PendingAction = ActBroadcastRegister;
        return 0;
    }
    Modbus& link = c.link;
    link.Request(cmd.PendingRegister, cmd.PendingValue, FcWriteRegister);
    // The fan setting takes a second step: after a wait the apply coil is written, then a second
    // wait follows.
    if (cmd.PendingRegister == RegFanSetting) {
        ResponsiveWait(Timings::Current().FanSettingWaitMs);
        link.Request(CoilFanSettingApply, 0, FcWriteCoil);
        ResponsiveWait(Timings::Current().FanSettingWaitMs);
    }
    cmd.PendingAction = ActNone;
    return 0;
}

int WriteUnlessBroadcast(CommandContext& c)
{
    // With broadcast set, nothing is sent and the action is left as it was.
    if (c.broadcast)
        return 0;
    c.link.Request(c.cmd.PendingRegister, c.cmd.PendingValue, FcWriteRegister);
    c.cmd.PendingAction = ActNone;
    ResponsiveWait(CommandWait());
    return 0;
}

// Sends the same register and value to each found inverter in turn, then readdresses the inverter
// the link had before. A fan-setting register write also sends each inverter the apply coil, here
// without the waits that WriteRegister uses.
int BroadcastWrite(CommandContext& c, std::uint8_t function)
{
    Modbus& link = c.link;
    PendingCommandRecord& cmd = c.cmd;
    const std::uint8_t current = link.SlaveId;
    c.ForEachFoundInverter([&] {
        link.Request(cmd.PendingRegister, cmd.PendingValue, function);
        if (function == FcWriteRegister && cmd.PendingRegister == RegFanSetting)
            link.Request(CoilFanSettingApply, 0, FcWriteCoil);
    });
    c.RestoreCurrentInverter(current);
    cmd.PendingAction = ActNone;
    return 0;
}

int WriteRegisterPair(CommandContext& c)
{
    c.link.Request(c.cmd.PendingRegister, c.cmd.PendingValue, FcWriteRegister);
    // The second value goes to the next register: register 300 with values A and B writes A to 300
    // and B to 301.
    c.link.Request(c.cmd.PendingRegister + 1, c.cmd.PendingValue2, FcWriteRegister);
    c.cmd.PendingAction = ActNone;
    return 0;
}

int WriteDouble(CommandContext& c)
{
    // The value is sign-extended from 16 bits: 65534 becomes -2 and is sent as 0xFFFFFFFE, while
    // 100 is sent as 0x00000064.
    const std::int32_t value = static_cast<std::int16_t>(c.cmd.PendingValue);
    c.link.WriteDoubleRegister(c.cmd.PendingRegister, static_cast<std::uint32_t>(value));
    c.cmd.PendingAction = ActNone;
    return 0;
}

// Changes only bit 0: it is set for any non-zero value and cleared for 0, while the other 15 bits
// are written back as read. Both a transport failure and a refused reply are only logged, and the
// action is still cleared.
int WriteBit0(CommandContext& c)
{
    Modbus& link = c.link;
    PendingCommandRecord& cmd = c.cmd;
    std::uint16_t word = 0;
    int failed = 0;
    // Without a usable read the other bits are unknown: nothing is written.
    if (ReadForUpdate(link, cmd.PendingRegister, &word, &failed)) {
        // Example: 0x0042 with value 5 becomes 0x0043; 0x0043 with value 0 becomes 0x0042.
        word = cmd.PendingValue != 0 ? static_cast<std::uint16_t>(word | 1) : static_cast<std::uint16_t>(word & ~1);
        link.Request(cmd.PendingRegister, word, FcWriteRegister);
    } else {
        LogNotWritten(link, cmd.PendingRegister);
    }
    cmd.PendingAction = ActNone;
    return 0;
}

// Replaces one byte of a register and keeps the other byte. PendingValue2 of 2 picks the high byte
// and 1 picks the low byte; only the low 8 bits of PendingValue are used.
int WriteByte(CommandContext& c)
{
    Modbus& link = c.link;
    PendingCommandRecord& cmd = c.cmd;
    std::uint16_t word = 0;
    int failed = 0;
    const bool read = ReadForUpdate(link, cmd.PendingRegister, &word, &failed);
    // A transport failure returns 1 with the action still set, so ExecutePendingCommand returns 1
    // and leaves the queued command in place.
    if (failed != 0)
        return 1;
    if (!read) {
        LogNotWritten(link, cmd.PendingRegister);
        cmd.PendingAction = ActNone;
        return 0;
    }
    ResponsiveWait(CommandWait());
    const std::uint16_t high = word >> 8;
    const std::uint16_t low = word & 0xFF;
    const std::uint16_t byte = cmd.PendingValue & 0xFF;
    // Example: reading 0x1234 with PendingValue 0x01AB sends 0xAB34 when PendingValue2 is 2 and
    // 0x12AB when it is 1. Any other PendingValue2 writes nothing but still clears the action.
    if (cmd.PendingValue2 == 2) {
        if (link.Request(cmd.PendingRegister, static_cast<std::uint16_t>(byte << 8 | low), FcWriteRegister) != 0)
            return 1;
    } else if (cmd.PendingValue2 == 1) {
        if (link.Request(cmd.PendingRegister, static_cast<std::uint16_t>(high << 8 | byte), FcWriteRegister) != 0)
            return 1;
    }
    cmd.PendingAction = ActNone;
    return 0;
}

// The scan and the two clock settings act on the window's own lists and labels.
class ShellCases {
public:
    explicit ShellCases(TForm_Main& form) : form_(form) {}

    // Runs on the form directly, without a walk over the found inverters.
    int ScanIds(CommandContext& c)
    {
        form_.RunIdScan();
        c.cmd.PendingAction = ActNone;
        return 0;
    }

    int SyncClock(CommandContext& c)
    {
        Modbus& link = c.link;
        // Done only when every inverter took its clock; those that did not
        // are named together once the walk is over.
        std::vector<int> failed;
        // The inverters the setting was meant for and not tried: those a stop
        // left out of the walk.
        std::vector<int> untried;
        // Counts the sync calls. Because targets are walked in order and only a halt ends this
        // walk early, targets at index tried and beyond were never reached.
        std::size_t tried = 0;
        const auto sync = [&] {
            ++tried;
            if (link.SyncInverterClock() != 0)
                failed.push_back(link.SlaveId);
        };
        switch (link.TransportMode) {
        case TransportRs485:
        case TransportPlcSerial:
        case TransportPlcNet: {
            const std::uint8_t current = link.SlaveId;
            const bool walked = c.ForEachFoundInverter(sync);
            c.RestoreCurrentInverter(current);
            // Example: with five targets and a halt after the second, tried is 2, so the ids of
            // targets 2, 3 and 4 go into untried.
            for (std::size_t i = tried; i < c.targets.size(); ++i)
                untried.push_back(c.targets[i].id);
            // False means there were no targets. WalkFoundInverters has already shown its message,
            // so no clock message follows.
            if (!walked) {
                c.cmd.PendingAction = ActNone;
                return 0;
            }
            break;
        }
        case TransportWifi:
            // Only the inverter the link addresses now is set; there is no walk.
            sync();
            break;
        default:
            // Over the bridge no clock is set: say so rather than claim it was.
            c.cmd.PendingAction = ActNone;
            Dialogs::Current().Message(SyncClockFailText({}));
            return 0;
        }
        c.cmd.PendingAction = ActNone;
        // A stop ends the walk wherever it falls: it is no inverter's failure,
        // and every inverter it left without its clock is named.
        std::vector<int> notSet = failed;
        notSet.insert(notSet.end(), untried.begin(), untried.end());
        // A halt that left no inverter unset falls through to the done or failure message.
        if (link.IsHalted() && !notSet.empty())
            Dialogs::Current().Message(SyncClockStoppedText(notSet));
        else if (failed.empty())
            ClockDone();
        else
            Dialogs::Current().Message(SyncClockFailText(failed));
        return 0;
    }

private:
    // Reached only when no inverter failed.
    void ClockDone()
    {
        Dialogs::Current().Message(QStringLiteral("Sync Clock Done"));
        SetLabelColour(form_.Label_SyncClock, ColourGreen);
    }

    TForm_Main& form_;
};
}

// Reads one holding register. *failed keeps the request's own result, so a caller can tell a
// transport failure (non-zero) from a refused reply (false with *failed 0). *word is written only
// when the result is true.
bool ReadForUpdate(Modbus& link, std::int32_t reg, std::uint16_t* word, int* failed)
{
    *failed = link.Request(reg, 1, FcReadHolding);
    if (*failed != 0 || !link.ReplyOk(FcReadHolding))
        return false;
    *word = link.ReplyWord(0);
    return true;
}

void LogNotWritten(Modbus& link, std::int32_t reg)
{
    link.Display().AppendLog(LinkDisplay::Log::Event, QStringLiteral("Register %1 not read: nothing written").arg(reg));
}

// Built once. ExecutePendingCommand tries the action against these codes in this order; an action
// not handled earlier and missing from this list finds no case and is only cleared.
const std::vector<std::int32_t>& CommandOrder()
{
    static const std::vector<std::int32_t> order = {
        5, 6, 6500, 16, 10, 25, 26, 36, 40, 41, 42, 2459, 100, 6417, 161, 162, 166, 250, 256, 300, 311, 420,
        421, 410, 411, 417, 418, 440, 595, 645, 648, 8071, 8070, 67501, 67502, 800, 801, 808, 4608, 4097,
        5121, 928, 944, 1000, 1001, 1002, 1003, 1005, 1006, 1007, 1010, 1011, 1012, 1013, 1015, 1016, 1017,
        1020, 1021, 1025, 1030, 1031, 1050, 1931, 5426, 5427, 2780, 2781, 2782, 3597, 3648, 4628, 5659, 4665,
        4858, 8160, 8931, 9936, 24832, 44032,
        // Grid support.
        8173,
    };
    return order;
}

// Gives the name the run guard takes. The switch is checked first, so a listed code keeps its own
// name; the gain range follows, and every other code gets the generic name.
QString RunNameOf(std::int32_t code)
{
    switch (code) {
    case ActScanIds:
        return QStringLiteral("the ID scan");
    case ActSyncClock:
        return QStringLiteral("Sync Clock");
    case ActSyncMeterClock:
        return QStringLiteral("the power meter's Sync Clock");
    case ActSaveGridSettings:
        return QStringLiteral("the grid-settings save");
    case ActOpenGridSettings:
        return QStringLiteral("the grid-settings upload");
    case ActOnSiteRepairReport:
        return QStringLiteral("the repair report");
    case ActTemperatureCheck:
        return QStringLiteral("the temperature check");
    case ActExportQuarterLog:
        return QStringLiteral("the Pdm export");
    case ActIvCurveRun:
        return QStringLiteral("the IV-curve run");
    case ActMeterQuarterLog:
    case ActMeterDayLog:
    case ActMeterMonthLog:
        return QStringLiteral("the power-meter export");
    case ActReadEnergyHistory:
    case ActWriteEnergyHistory:
        return QStringLiteral("the energy copy");
    case ActBroadcastCoil:
    case ActBroadcastRegister:
        return QStringLiteral("the broadcast write");
    case ActCheckScGain:
    case ActCalibrateScLow:
    case ActCaliRepairOn:
    case ActCaliRepairOff:
        return QStringLiteral("the calibration");
    default:
        break;
    }
    if (code >= ActGainSelectInput && code <= ActGainPbusHigh)
        return QStringLiteral("the calibration");
    return QStringLiteral("the device sequence");
}

// These actions are handled before the write lock and the selection check, so they run even while
// settings are locked or no inverter is selected.
const std::vector<std::int32_t>& EarlyCommands()
{
    static const std::vector<std::int32_t> early = {ActScanIds, ActSyncClock, ActSyncMeterClock};
    return early;
}

void RegisterProcessorCases(Wiring& wiring, TForm_Main& form)
{
    using Kind = Wiring::CaseKind;
    // A single write that becomes a broadcast walks the inverters as a run.
    wiring.AddCommand(ActWriteCoil, WriteCoil, Kind::SingleWrite);
    wiring.AddCommand(ActWriteRegister, WriteRegister, Kind::SingleWrite);
    wiring.AddCommand(ActWriteUnlessBroadcast, WriteUnlessBroadcast, Kind::SingleWrite);
    wiring.AddCommand(ActWriteDoubleRegister, WriteDouble, Kind::SingleWrite);
    wiring.AddCommand(ActBroadcastCoil, [](CommandContext& c) { return BroadcastWrite(c, FcWriteCoil); });
    wiring.AddCommand(ActBroadcastRegister, [](CommandContext& c) { return BroadcastWrite(c, FcWriteRegister); });
    wiring.AddCommand(ActWriteRegisterPair, WriteRegisterPair, Kind::SingleWrite);
    wiring.AddCommand(ActWriteBit0, WriteBit0, Kind::SingleWrite);
    wiring.AddCommand(ActWriteByte, WriteByte, Kind::SingleWrite);
    // One ShellCases is shared by both lambdas and holds a reference to form, so form must outlive
    // these cases.
    auto shell = std::make_shared<ShellCases>(form);
    wiring.AddCommand(ActScanIds, [shell](CommandContext& c) { return shell->ScanIds(c); });
    wiring.AddCommand(ActSyncClock, [shell](CommandContext& c) { return shell->SyncClock(c); });
}

// Gives 255 for WiFi and BLE, 1 for PLC over the network, and 0 for every other transport.
std::uint8_t ConnectionAddress(int transportMode)
{
    switch (transportMode) {
    case TransportWifi:
    case TransportBle:
        return 255;
    case TransportPlcNet:
        return 1;
    default:
        return 0;
    }
}

// WiFi and BLE always get one target at ConnectionAddress with KeepSpeed, whatever the found list
// holds. Other transports get the found IDs with their baud codes.
std::vector<FoundTarget> FoundTargets(const StationState& station, int transportMode)
{
    std::vector<FoundTarget> targets;
    if (transportMode == TransportWifi || transportMode == TransportBle) {
        targets.push_back({ConnectionAddress(transportMode), FoundTarget::KeepSpeed});
        return targets;
    }
    // A negative count gives no targets; a count that is too large is cut to FoundIdSlots.
    const int count = std::clamp(station.FoundIdCount, 0, StationState::FoundIdSlots);
    for (int i = 0; i < count; ++i)
        targets.push_back({static_cast<std::uint8_t>(station.FoundIds[i] & 0xFF), station.FoundIdBaudCodes[i]});
    // Other transports keep an empty list when nothing is found, and the walk then reports that no
    // inverter was found.
    if (targets.empty() && transportMode == TransportPlcNet)
        targets.push_back({ConnectionAddress(transportMode), FoundTarget::KeepSpeed});
    return targets;
}

QString NoFoundTargetText()
{
    return QStringLiteral("No inverter found: press \"Search INV\" to find the inverters on the line first. "
                          "Nothing is sent.");
}

void AddressTarget(Modbus& link, const FoundTarget& target)
{
    link.SlaveId = target.id;
    // The one inverter of a TCP link has no speed of its own.
    if (target.baudCode != FoundTarget::KeepSpeed)
        link.SetBaudCode(target.baudCode);
}

// targets is fixed at construction; later changes to the station do not reach a context that
// already exists.
CommandContext::CommandContext(Modbus& link_, StationState& station_, PendingCommandRecord& cmd_, bool broadcast_)
    : link(link_), station(station_), cmd(cmd_), broadcast(broadcast_),
      targets(FoundTargets(station_, link_.TransportMode))
{}

// Addresses each target in order, then calls step. A halt seen before a target, or a false from
// step, ends the walk. It returns false only when there are no targets, after telling the user; an
// early end still returns true. The link is left on the last target addressed.
bool CommandContext::WalkFoundInverters(const std::function<bool()>& step)
{
    if (targets.empty()) {
        Dialogs::Current().Message(NoFoundTargetText());
        return false;
    }
    for (const FoundTarget& target : targets) {
        if (link.IsHalted())
            break;
        AddressTarget(link, target);
        if (!step())
            break;
    }
    return true;
}

bool CommandContext::ForEachFoundInverter(const std::function<void()>& step)
{
    return WalkFoundInverters([&step] {
        step();
        return true;
    });
}

// The speed comes from ScanBaudCodes for id, the table ReadPreviousSettings fills, not from the
// target list.
void CommandContext::RestoreCurrentInverter(std::uint8_t id)
{
    link.SlaveId = id;
    link.SetBaudCode(link.ScanBaudCodes[id]);
}

// Broadcast is read from the radio once, when the context is made.
CommandContext TForm_Main::CommandContextFor(PendingCommandRecord& cmd)
{
    return CommandContext{ModbusLink, *this, cmd, Broadcast(*this)};
}

// Returns 1 only when a case returned 1, and leaves the queued command in place. Every other path
// returns 0 and clears the command through finish.
int TForm_Main::ExecutePendingCommand()
{
    Modbus& link = ModbusLink;
    // The cases work on a copy: a handler queuing during a case cannot mix two commands.
    PendingCommandRecord cmd = link.PendingCommand;
    const std::int32_t queued = cmd.PendingAction;
    // Clears the queued command only if it is still the one this call started with, so a command
    // queued by a case survives for the next call.
    auto finish = [&] {
        if (link.PendingCommand.PendingAction == queued)
            link.PendingCommand.PendingAction = ActNone;
    };

    CommandContext context = CommandContextFor(cmd);
    // A case that is a run owns the line while it works.
    auto run = [&](const CommandCase& body, std::int32_t code) {
        std::optional<RunGuard::Hold> hold;
        // The hold lives in the optional until the lambda returns, so it covers the whole body,
        // including a body that returns 1.
        if (Wires.IsRun(code))
            hold.emplace(Wires.Runs().Take(RunNameOf(code)));
        return body(context);
    };
    // An early action's result is ignored: it always ends with finish and a return of 0.
    for (std::int32_t early : EarlyCommands()) {
        if (cmd.PendingAction == early) {
            if (const CommandCase* body = Wires.FindCommand(early))
                run(*body, early);
            finish();
            return 0;
        }
    }
    // The temperature check ends the command, also while the settings are locked.
    if (cmd.PendingAction == ActTemperatureCheck) {
        // With no case registered, the temperature check goes on to the lock check like any other
        // action.
        if (const CommandCase* body = Wires.FindCommand(ActTemperatureCheck)) {
            if (run(*body, ActTemperatureCheck) != 0)
                return 1;
            finish();
            return 0;
        }
    }
    // When DesignMode is non-zero the lock is not checked.
    if (DesignMode == 0 && WriteLock == 1) {
        Dialogs::Current().Message(QStringLiteral("Lock: Permission denied"));
        finish();
        return 0;
    }
    // No inverter selected on a serial line: ID 0 would reach every inverter on it.
    if ((link.TransportMode == TransportRs485 || link.TransportMode == TransportPlcSerial) && link.SlaveId == 0 &&
        !WalksFoundInverters(cmd.PendingAction, context.broadcast)) {
        // Actions that walk the found inverters are exempt, because they readdress the link for
        // each target.
        Dialogs::Current().Message(QStringLiteral("No inverter selected: the command is not sent."));
        finish();
        return 0;
    }
    // The loop does not stop at a match. A case that sets cmd.PendingAction to a code later in
    // this list has that code's case run in the same pass.
    for (std::int32_t code : CommandOrder()) {
        if (cmd.PendingAction != code)
            continue;
        if (const CommandCase* body = Wires.FindCommand(code)) {
            if (run(*body, code) != 0)
                return 1;
        }
    }
    finish();
    return 0;
}
