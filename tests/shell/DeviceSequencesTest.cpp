/*
 * Checks the fixed write sequences, the read-modify-write switches and the multi-inverter commands
 * against simulated inverters, comparing every register write in order and the messages shown.
 * Most tests go through Sent, which clears the bus's recorded requests, runs one command and
 * returns what Writes() then holds across all inverters on the line. One test instead builds its
 * own Modbus line over FailingLine, a scripted serial device whose requests of one function code
 * fail at the transport, and calls a command case directly to see its return value. Confirm, save
 * and unlock words come from AppSettings, so the expectations read them from there.
 */
#include "tests/support/LoopHarness.h"

#include "core/Crc.h"
#include "core/Registers.h"
#include "shell/Cases.h"
#include "tests/support/RecordingDisplay.h"

#include <algorithm>

namespace {
using Writes_ = std::vector<std::pair<int, int>>;

// Every test starts with inverter 1 found and RS-485 chosen.
class DeviceSequences : public LoopFixture {
protected:
    void SetUp() override
    {
        bus.AddInverter(1);
        Found({{1, 1}});
        ChooseSerial(window->Radio_ComRS485);
    }

    // Runs one command and gives what was written.
    Writes_ Sent(std::int32_t action, std::int32_t reg = 0, std::uint16_t value = 0)
    {
        bus.ClearRequests();
        RunCommand(action, reg, value);
        return Writes();
    }
};

// A line to one inverter that holds `word` in every register and on which the
// requests of one function fail at the transport.
struct FailingLine : SerialDevice {
    // Function code whose frames Write refuses by returning -1.
    std::uint8_t failing = 0;
    std::uint16_t word = 0x1234;
    // Bytes waiting to be read; each successful Write replaces them with the answer to that frame.
    std::vector<std::uint8_t> reply;
    Writes_ writes;  // the register writes that got through

    bool Open(const std::string&) override { return true; }
    bool SetSpeed(int) override { return true; }
    // Purging input drops any answer not yet read.
    bool Purge(bool input, bool) override
    {
        if (input)
            reply.clear();
        return true;
    }
    bool ClearModemLines() override { return true; }
    int Queued() override { return static_cast<int>(reply.size()); }
    // Hands out the front of the answer and erases it, so Queued falls as the answer is read.
    int Read(std::uint8_t* buffer, int count) override
    {
        std::copy_n(reply.begin(), count, buffer);
        reply.erase(reply.begin(), reply.begin() + count);
        return count;
    }
    int Write(const std::uint8_t* frame, int count) override
    {
        if (frame[1] == failing)
            return -1;
        // A register write is recorded as (frame address + 1, value), and the frame is echoed back
        // as its reply.
        if (frame[1] == FcWriteRegister) {
            writes.emplace_back((frame[2] << 8 | frame[3]) + 1, frame[4] << 8 | frame[5]);
            reply.assign(frame, frame + count);
            return count;
        }
        // Any other request gets a reply carrying one register word, whatever count it asked for,
        // followed by the CRC with its low byte first.
        reply = {frame[0], frame[1], 2, static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word & 0xFF)};
        const std::uint16_t crc = Crc16(reply.data(), reply.size());
        reply.push_back(static_cast<std::uint8_t>(crc & 0xFF));
        reply.push_back(static_cast<std::uint8_t>(crc >> 8));
        return count;
    }
    void Close() override {}
};

// 33595 gets 2500, then come eight designation words from 0xAC00, the last four of them zero.
Writes_ PowerLimitWords()
{
    return {{33595, 2500}, {0xAC00, 0x5132}, {0xAC01, 0x2E35}, {0xAC02, 0x5F36}, {0xAC03, 0x3038},
            {0xAC04, 0}, {0xAC05, 0}, {0xAC06, 0}, {0xAC07, 0}};
}
}

TEST_F(DeviceSequences, FixedSequencesWriteTheirWordsInOrder)
{
    const std::uint16_t save = AppSettings::Current().Device.SaveConfirmWord;
    // Fan on later writes 0x8030 to 807: this duty in the low bits with the top bit set.
    window->FanDuty = 0x30;
    struct Case {
        const char* what;
        std::int32_t action;
        std::uint16_t value;
        Writes_ writes;
    };
    // Item 3 of the apparent power list leaves out the rating write at 24858, but still clears and
    // sets 24593 and 24594 around it.
    const Case cases[] = {
        {"constant voltage reset", ActConstVoltReset, 0, {{824, 0}, {825, 1024}}},
        {"constant voltage apply", ActConstVoltApply, 77, {{824, 16}, {825, 512}, {827, 77}}},
        {"protocol register clear", ActProtocolRegisterClear, 0, {{802, 0}}},
        {"energy reset", ActEnergyReset, 0, {{24628, 0xFF00}, {24629, 0xFF00}}},
        {"power limit and designation", ActPowerLimit2500, 0, PowerLimitWords()},
        {"all flags and save", ActSetAllFlags, 0,
         {{24592, 0xFF00}, {24593, 0xFF00}, {24594, 0xFF00}, {24596, 0xFF00}, {24665, save}}},
        {"return to default", ActReturnToDefault, 0, {{24597, 0xFF00}, {24645, 0xFF00}}},
        {"save", ActSaveSettings, 0, {{24665, save}}},
        {"apparent power item 1", ActMaxApparentPower, 1,
         {{24593, 0}, {24594, 0}, {24858, 1242}, {24593, 0xFF00}, {24594, 0xFF00}}},
        {"apparent power item 3 writes no rating", ActMaxApparentPower, 3,
         {{24593, 0}, {24594, 0}, {24593, 0xFF00}, {24594, 0xFF00}}},
        {"fan on", ActFanOn, 0, {{824, 32}, {807, 0x8030}}},
        {"fan off", ActFanOff, 0, {{807, 0}, {824, 0}}},
        {"service mode", ActEnterServiceMode, 0, {{48160, 2}, {48160, AppSettings::Current().Device.ServiceEntryWord}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sent(c.action, 0, c.value), c.writes) << c.what;
    // Across all these cases only two messages appear, in this order.
    EXPECT_EQ(dialogs.Messages, (QStringList{"OK", "Save"}));
}

// A closing message says that the inverter took every write: one it refused
// leaves the message out, while the rest of the sequence is still sent.
TEST_F(DeviceSequences, ClosingMessageOnlyWhenEveryWriteWasTaken)
{
    const struct {
        const char* what;
        std::int32_t action;
        std::size_t writes;
    } cases[] = {{"first flag refused", ActSetAllFlags, 5}, {"save refused", ActSaveSettings, 1}};
    for (const auto& c : cases) {
        dialogs.Messages.clear();
        // The fault is set again before each case; every write of the sequence is still sent.
        bus.SetFault(1, sim::Fault{sim::FaultKind::Exception, 1});
        EXPECT_EQ(Sent(c.action).size(), c.writes) << c.what;
        EXPECT_TRUE(dialogs.Messages.isEmpty()) << c.what << ": " << dialogs.Messages.join('|').toStdString();
    }
}

TEST_F(DeviceSequences, CloudClearSendsItsFortyNineRequests)
{
    const Writes_ writes = Sent(ActClearCloudRegisters);
    // Spot checks: the save word at index 8, and a final pair writing 19 and then 0 to 60566 and
    // 60567.
    ASSERT_EQ(writes.size(), 49u);
    EXPECT_EQ(writes[5], (std::pair<int, int>{0xEC00, 512}));
    EXPECT_EQ(writes[8], (std::pair<int, int>{60567, AppSettings::Current().Device.SaveConfirmWord}));
    EXPECT_EQ(writes[47], (std::pair<int, int>{60566, 19}));
    EXPECT_EQ(writes[48], (std::pair<int, int>{60567, 0}));
}

TEST_F(DeviceSequences, SwitchesChangeOnlyTheirBits)
{
    struct Case {
        const char* what;
        std::int32_t action;
        std::int32_t reg;
        std::uint16_t value;
        int readReg;
        std::uint16_t before;
        int after;
    };
    const Case cases[] = {
        {"Wi-Fi off", ActWifiToggle, 0, 0, 60417, 0x0041, 0x0001},
        {"Wi-Fi on", ActWifiToggle, 0, 0, 60417, 0x0001, 0x0041},
        {"run state item 3", ActJapanRunState, 0, 3, 33648, 0x1234, 0x123F},
        {"islanding item 2", ActIslandingMode, 0, 2, 33648, 0x123F, 0x123A},
        {"coupling test on", ActAcCouplingTestMode, 0, 1, 25675, 0x0001, 0x0801},
        {"permanent fault released", ActReleasePermanentFault, 0, 0, 25675, 0x8001, 0x0001},
        {"fan noise control on", ActFanNoiseSwitch, 25426, 1, 25426, 0x0014, 0x8014},
        {"string 17", ActStringSwitch, 0, 17, 48945, 0x0000, 0x0002},
    };
    // Each case plants the word, then expects exactly one write back to the register it read. For
    // example, Wi-Fi off clears 0x0040 from 0x0041, the coupling test sets 0x0800, and fan noise
    // control sets 0x8000.
    for (const Case& c : cases) {
        bus.SetHolding(1, static_cast<std::uint16_t>(c.readReg), c.before);
        EXPECT_EQ(Sent(c.action, c.reg, c.value), (Writes_{{c.readReg, c.after}})) << c.what;
    }
    // Without a usable read nothing is written.
    bus.SetFault(1, sim::Fault{sim::FaultKind::Exception});
    EXPECT_TRUE(Sent(ActWifiToggle).empty());
}

TEST_F(DeviceSequences, EachSwitchEndsWithOneOnlyForTheFailuresItChecks)
{
    struct Case {
        const char* what;
        std::int32_t action;
        std::int32_t reg;
        int readFailed;   // result when the read fails at the transport
        int writeFailed;  // result when the write does
    };
    const Case cases[] = {
        {"Wi-Fi", ActWifiToggle, 0, 0, 0},
        {"run state", ActJapanRunState, 0, 0, 1},
        {"islanding", ActIslandingMode, 0, 1, 1},
        {"coupling test", ActAcCouplingTestMode, 0, 0, 1},
        {"permanent fault", ActReleasePermanentFault, 0, 0, 1},
        {"fan noise control", ActFanNoiseSwitch, 25426, 1, 1},
        {"string", ActStringSwitch, 0, 1, 1},
    };
    for (const Case& c : cases) {
        // Each case runs twice: once with its read failing and once with its write failing.
        for (const std::uint8_t failing : {FcReadHolding, FcWriteRegister}) {
            const bool readFails = failing == FcReadHolding;
            // The Modbus line takes ownership of device; the raw pointer is only used to look at
            // its writes while line is still alive.
            auto* device = new FailingLine;
            device->failing = failing;
            RecordingDisplay display;
            Modbus line{std::unique_ptr<SerialDevice>(device)};
            line.SetDisplay(&display);
            line.TransportMode = TransportRs485;
            ASSERT_EQ(line.SerialPort.Open("ttyFAKE"), 0);
            line.SlaveId = 1;
            // The record carries the case's register and action; the case function is found by
            // action and called directly with a context on this line.
            PendingCommandRecord cmd{c.reg, 1, 0, c.action, 0};
            CommandContext context{line, *window, cmd};
            const CommandCase* run = window->Wires.FindCommand(c.action);
            ASSERT_NE(run, nullptr) << c.what;
            // Wi-Fi returns 0 on both failures, while islanding, fan noise and string return 1
            // even when their read fails.
            EXPECT_EQ((*run)(context), readFails ? c.readFailed : c.writeFailed) << c.what << (readFails ? ": read failed" : ": write failed");
            if (readFails) {
                // Nothing is written without the word read; a read that does not end the case says so.
                EXPECT_TRUE(device->writes.empty()) << c.what;
                // A case that returns 0 after a failed read logs exactly one event on the display;
                // a case that returns 1 logs none.
                EXPECT_EQ(display.EventLog.size(), c.readFailed == 0 ? 1 : 0) << c.what;
            }
        }
    }
}

TEST_F(DeviceSequences, FanNoiseLevelSerialNumberAndLifetimeEnergy)
{
    // Item 3 of the noise level is written as 60.
    EXPECT_EQ(Sent(ActFanNoiseLevel, 25426, 3), (Writes_{{25426, 60}}));
    EXPECT_EQ(Sent(ActWriteLifeEnergy), (Writes_{{44224, 0}, {44225, 0}}));
    bus.ClearRequests();
    Connect(1, [&](int) {
        Queue(ActWriteLifeEnergy);
        // Set in the callback after Queue, so the queued command carries 70000.
        Link().PendingCommand.PendingValue32 = 70000;
    });
    // 70000 = 1 × 65536 + 4464, so the low word goes to 44224 and the high word to 44225.
    EXPECT_EQ(Writes(), (Writes_{{44224, 4464}, {44225, 1}}));
}

TEST_F(DeviceSequences, DryContactTestPutsBackTheRelaysOwnMode)
{
    bus.SetHolding(1, 52738, 5);
    // The relay's own mode, 5, read from 52738, is kept while the test sets the mode to 2.
    EXPECT_EQ(Sent(ActDryContactTestOn), (Writes_{{52738, 2}, {52742, 1}}));
    // Off puts back the mode that was read when the test started.
    EXPECT_EQ(Sent(ActDryContactTestOff), (Writes_{{52738, 5}, {52742, 0}, {797, 0}}));
    // A mode that cannot be read starts no test.
    bus.SetFault(1, sim::Fault{sim::FaultKind::Exception, 1});
    EXPECT_TRUE(Sent(ActDryContactTestOn).empty());
    // The failed read shows one message.
    EXPECT_EQ(dialogs.Messages.size(), 1);
}

TEST_F(DeviceSequences, ProtocolSwitchAsksFirstAndGridUnlockWalksTheInverters)
{
    // No yes answer is queued, so the question is declined and nothing is written.
    EXPECT_TRUE(Sent(ActProtocolToSunSpec).empty());
    dialogs.YesNoAnswers = {true};
    EXPECT_EQ(Sent(ActProtocolToSunSpec), (Writes_{{802, 5}}));
    EXPECT_EQ(dialogs.Messages, QStringList{"Check Protocol Please"});
    const QString question = "Are you sure to change protocol?";
    // Both attempts asked the same question under a Warning caption.
    EXPECT_EQ(dialogs.Questions, (QStringList{question, question}));
    EXPECT_EQ(dialogs.YesNoCaptions, (QStringList{"Warning", "Warning"}));
    // The way back asks nothing.
    EXPECT_EQ(Sent(ActProtocolToNative), (Writes_{{802, 0}}));
    EXPECT_EQ(dialogs.Questions.size(), 2);

    bus.AddInverter(2);
    Found({{1, 1}, {2, 1}});
    // With broadcast and two found inverters, the unlock code reaches each inverter before either
    // one gets 0xBD00.
    window->Radio_CmdBroadcast->setChecked(true);
    const std::uint16_t unlock = AppSettings::Current().Device.GridUnlockCode;
    EXPECT_EQ(Sent(ActGridUnlock), (Writes_{{25411, unlock}, {25411, unlock}, {0xBD00, 1}, {0xBD00, 1}}));
    EXPECT_EQ(Writes(2), (Writes_{{25411, unlock}, {0xBD00, 1}}));
}

TEST_F(DeviceSequences, IdentityTextsByPhaseLayout)
{
    // The serial-number group's controls.
    Named<QLineEdit>("Edit_CS_WriteSN")->setText("AB");
    Named<QRadioButton>("Radio_CS_SN3P")->setChecked(true);
    const std::uint16_t save = AppSettings::Current().Device.SaveConfirmWord;

    // With 3P, "AB" puts its first character in the low byte (0x4241); the 1P case below puts it
    // in the high byte (0x4142).
    Writes_ expected = {{0x6100, 0x4241}};
    // For a two-character text the remaining six words are zero, and the save word comes last.
    for (int r = 0x6101; r <= 0x6106; ++r)
        expected.emplace_back(r, 0);
    expected.emplace_back(24665, save);
    EXPECT_EQ(Sent(ActWriteSerialNumber), expected);

    Named<QRadioButton>("Radio_CS_SN1P")->setChecked(true);
    expected.front().second = 0x4142;
    EXPECT_EQ(Sent(ActWriteSerialNumber), expected);

    // The key serial number: the first character in the high byte, then its own confirm word.
    Named<QLineEdit>("Edit_KeySN")->setText("XY");
    const Writes_ key = Sent(ActWriteKeySn);
    // Same length as the serial number sequence: seven text words and one confirm word.
    ASSERT_EQ(key.size(), 8u);
    EXPECT_EQ(key.front(), (std::pair<int, int>{0x6100, 0x5859}));
    EXPECT_EQ(key.back(), (std::pair<int, int>{24665, AppSettings::Current().Device.KeySerialConfirmWord}));
}

TEST_F(DeviceSequences, HybridAndBatterySequences)
{
    struct Case {
        const char* what;
        std::int32_t action;
        std::uint16_t value;
        Writes_ writes;
    };
    const Case cases[] = {
        {"initial setting", ActHybridInitSet, 0,
         {{32785, 1}, {32789, 1}, {32790, 1}, {32782, 1}, {32781, 0}, {32788, 0}, {32793, 0}}},
        {"communication test", ActHybridCommTest, 0, {{32781, 1}, {32782, 1}, {32793, 1}, {32788, 0}}},
        {"relay test", ActHybridRelayTest, 0, {{32781, 0}, {32782, 1}, {32793, 0}, {32788, 1}}},
        {"reset", ActHybridReset, 0,
         {{33597, 0}, {25617, 0}, {25619, 0}, {25620, 1}, {25621, 30000}, {48496, 0}, {48497, 0}, {48498, 0},
          {48499, 0}, {25627, 0}, {25367, 1}, {25368, 1}, {25369, 1}, {25372, 0}, {25374, 0}}},
        {"defaults", ActHybridDefaults, 0,
         {{33597, 0}, {25659, 0}, {24896, 0}, {25350, 3}, {25627, 0}, {24628, 0xFF00}, {24629, 0xFF00},
          {24643, 0xFF00}, {24624, 0xFF00}}},
        {"model type item 4", ActHybridModelType, 4, {{33597, 55403}, {25659, 1}, {24896, 30010}}},
        {"model type out of the list", ActHybridModelType, 9, {}},
    };
    // Model type 9 lies past the list and sends nothing.
    for (const Case& c : cases)
        EXPECT_EQ(Sent(c.action, 0, c.value), c.writes) << c.what;
}

TEST_F(DeviceSequences, MaxPowerToEveryInverterInItsOwnScale)
{
    // ID 1 counts power in tens of watts (scale word 0x0018), ID 2 in watts; ID 3 gives no scale.
    bus.SetInput(1, 40988, 3);
    bus.SetInput(1, 40995, 0x0018);
    bus.AddInverter(2);
    bus.SetInput(2, 40988, 3);
    bus.AddInverter(3);
    // Strict ID 3 ends up with no write at all.
    bus.SetStrict(3, true);
    Found({{1, 1}, {2, 1}, {3, 1}});
    // The power travels in PendingValue32, while 33595 is passed as the command's register.
    Link().PendingCommand.PendingValue32 = 5000;
    window->PowerScale = 7;
    EXPECT_EQ(Sent(ActSetMaxPower, 33595), (Writes_{{33595, 500}, {33595, 5000}}));
    EXPECT_EQ(Writes(2), (Writes_{{33595, 5000}}));
    // The current inverter's scale is kept.
    EXPECT_EQ(window->PowerScale, 7);
    EXPECT_EQ(Link().SlaveId, 1);
}
