// The upgrade steps one by one against the simulated bootloaders: the reply
// searches, the programming speed, the packets each family sends, the retry
// cap, the refusals and the errors of the programming step.
#include "core/Crc.h"
#include "tests/upgrade/SerialFixture.h"

namespace {

class Step : public SerialUpgradeFixture {
protected:
    // The image of the tests with rows 5 and 6 in erased memory.
    static Bytes GapBytes(const MetaFields& m)
    {
        Bytes bytes = ImageBytes(m);
        // Offsets 0x200 to 0x2FF of the image are rows 5 and 6 when rows are 128 bytes and counted
        // from 1. The image starts at 0x1000, so these rows are addresses 0x1200 to 0x12FF.
        // Filling them with 0xFF makes them read as erased memory.
        std::fill(bytes.begin() + 0x200, bytes.begin() + 0x300, 0xFF);
        return bytes;
    }
    void LoadBytes(const MetaFields& m, const Bytes& bytes)
    {
        // The bytes are written as a HEX file at the meta block's start address and queued as the
        // open dialog's answer. The click then loads them through the same path as a user's file.
        dialogs.FileAnswers.push_back(File("gap.hex", HexWriter().Image(m.StartAddress, bytes).End().Text()));
        emit window->Btn_LoadHEX->clicked();
    }
    // Counts the upgrade-log lines that equal `line` as a whole.
    int Count(const QString& line) const { return static_cast<int>(Lines("List_UpgradeEvent").count(line)); }
    // Frames of a service command on the line to `id` (any ID with 0).
    int Frames(int command, int id = 0) const
    {
        // A service frame is told by 0xFF in bytes 2 and 3 and the command in byte 5, and byte 0
        // holds the addressed ID. The size check comes first, so frames of five bytes or fewer are
        // never read at byte 5.
        int n = 0;
        for (const auto& r : bus.Requests())
            n += r.raw.size() > 5 && r.raw[2] == 0xFF && r.raw[3] == 0xFF && r.raw[5] == command &&
                (id == 0 || r.raw[0] == id);
        return n;
    }
};

// Builds a reply: two lead bytes, the ID, a zero, the length, the command and the payload, then
// the CRC-16 of everything before it, low byte first. The length counts the command and the
// payload: 2 for one payload byte, 4 for three. Reply(0xFF, 0xFF, 1, 2, 0x14, {1}) is 7 bytes plus
// 2 of CRC.
Bytes Reply(std::uint8_t first, std::uint8_t second, std::uint8_t id, std::uint8_t len, std::uint8_t command,
            const Bytes& payload)
{
    Bytes b;
    // Six header bytes and two CRC bytes around the payload.
    b.reserve(8 + payload.size());
    for (std::uint8_t x : {first, second, id, std::uint8_t{0}, len, command})
        b.push_back(x);
    for (std::uint8_t x : payload)
        b.push_back(x);
    const std::uint16_t crc = Crc16(b.data(), b.size());
    b.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    b.push_back(static_cast<std::uint8_t>(crc >> 8));
    return b;
}

}  // namespace

TEST_F(Step, TheDoneAndChecksumRepliesNeedAnFFInTheirFirstTwoBytes)
{
    UpgradeTool& tool = Tool();
    tool.UpgradeLink = &Link();
    Tcomm& port = Link().SerialPort;
    // Copies the bytes to the start of the receive buffer and sets the count. Each case replaces
    // the previous one, so every search sees only its own bytes.
    auto put = [&](const Bytes& bytes) {
        std::copy(bytes.begin(), bytes.end(), port.RxBuffer);
        port.RxCount = static_cast<int>(bytes.size());
    };
    // A valid reply with its last CRC byte flipped, so only the CRC check can reject it.
    Bytes badCrc = Reply(0xFF, 0xFF, 1, 2, 0x14, {1});
    badCrc.back() ^= 1;
    // `done` is the expected return: 0 where the reply is found, 1 where it is not. A single 0xFF
    // in either lead byte is enough, but the ID, the CRC and the command must all match.
    const struct {
        const char* what;
        Bytes bytes;
        int done;
    } doneCases[] = {
        {"both 0xFF", Reply(0xFF, 0xFF, 1, 2, 0x14, {1}), 0},
        {"only the second", Reply(0x00, 0xFF, 1, 2, 0x14, {1}), 0},
        {"only the first, after noise", [] {
             // Two noise bytes come ahead of a reply whose second lead byte is not 0xFF, so the
             // search has to scan past the buffer's start.
             Bytes b{0x12, 0x00};
             const Bytes r = Reply(0xFF, 0x01, 1, 2, 0x14, {1});
             b.insert(b.end(), r.begin(), r.end());
             return b;
         }(), 0},
        {"neither", Reply(0x00, 0x00, 1, 2, 0x14, {1}), 1},
        {"another ID", Reply(0xFF, 0xFF, 2, 2, 0x14, {1}), 1},
        {"a broken CRC", badCrc, 1},
        {"another command", Reply(0xFF, 0xFF, 1, 2, 0x13, {1}), 1},
    };
    for (const auto& c : doneCases) {
        put(c.bytes);
        EXPECT_EQ(tool.FindDoneReply(1), c.done) << c.what;
    }
    // The checksum reply matches on payload bytes 2 and 3, low byte first: 0x34, 0x12 is 0x1234,
    // while 0x35, 0x12 is not.
    const struct {
        const char* what;
        Bytes bytes;
        int found;
    } sumCases[] = {
        {"the checksum", Reply(0xFF, 0xFF, 1, 4, 0x13, {0, 0x34, 0x12}), 0},
        {"only the second 0xFF", Reply(0x00, 0xFF, 1, 4, 0x13, {0, 0x34, 0x12}), 0},
        {"neither", Reply(0x00, 0x00, 1, 4, 0x13, {0, 0x34, 0x12}), 1},
        {"another checksum", Reply(0xFF, 0xFF, 1, 4, 0x13, {0, 0x35, 0x12}), 1},
    };
    for (const auto& c : sumCases) {
        put(c.bytes);
        EXPECT_EQ(tool.FindChecksumReply(1, 0x1234), c.found) << c.what;
    }
}

TEST_F(Step, TheProgressQueryWithoutAnInverterDoneSendsNothing)
{
    HandOver(1);
    Tool().UpgradeLink = &Link();
    // With no last done ID the query fails before sending anything, and it leaves `progress` at
    // its -1.
    Tool().LastDoneId = 0;
    bus.ClearRequests();
    int progress = -1;
    EXPECT_EQ(Tool().QueryProgress(progress), 1);
    EXPECT_TRUE(HasLine(QStringLiteral("Error - No Inv ID")));
    EXPECT_EQ(progress, -1);
    EXPECT_TRUE(bus.Requests().empty());
}

TEST(ProgrammingSpeed, TheImagesBitRateChoosesTheLineSpeed)
{
    // 4800 to 38400 map to codes 0 to 3; any other rate, 57600 and 0 among them, gives -1.
    const std::pair<int, int> cases[] = {{4800, 0}, {9600, 1}, {19200, 2}, {38400, 3}, {57600, -1}, {0, -1}};
    for (const auto& [rate, code] : cases)
        EXPECT_EQ(ProgrammingBaudCode(rate), code) << rate;
}

TEST_F(Step, VersionZeroMarksTheInverterAsInItsBootloaderForTheBootProcedure)
{
    sim::BootSetup s = AddInverter(1, 2);
    // This setup makes inverter 1 report version 0, the case the boot procedure is for.
    s.sw[9] = {0, 0};
    bus.SetBoot(1, s);
    AddInverter(2, 2);
    HandOver(2);
    Load(TestMeta());
    // Only inverter 1 has normal mode 0, so only it enters the boot procedure and is marked done.
    EXPECT_EQ(Tool().DevNormalMode[1], 0);
    EXPECT_EQ(Tool().DevNormalMode[2], 1);
    ASSERT_EQ(Tool().RunBootProcedure(), 0);
    EXPECT_EQ(Count(QStringLiteral("In Boot Procedure")), 1);
    EXPECT_EQ(Tool().DevDone[1], 1);
    EXPECT_EQ(Tool().DevDone[2], 0);
    // Each entry sends its mode-2 frame twice.
    EXPECT_EQ(Frames(0x06, 1), 2);
    EXPECT_EQ(Frames(0x06, 2), 0);
}

TEST_F(Step, TheManyInverterFamilySendsOnlyLabelledRows)
{
    AddInverter(1, 2);
    AddInverter(2, 3);
    HandOver(2);
    const MetaFields m = TestMeta();
    const Bytes bytes = GapBytes(m);
    LoadBytes(m, bytes);
    // Both procedures run over the one loaded image. Inverter 1 was added with 2 and inverter 2
    // with 3.
    ASSERT_EQ(Tool().RunV02Procedure(), 0);
    ASSERT_EQ(Tool().RunV03Procedure(), 0);
    // Eight rows; rows 5 and 6 (0x1200 to 0x12FF) read 0xFF throughout.
    EXPECT_EQ(bus.BootState(1).packets, 8);
    // Inverter 2 gets only the 6 rows that hold data. The skipped rows still compare equal below,
    // because the image holds 0xFF there.
    EXPECT_EQ(bus.BootState(2).packets, 6);
    EXPECT_EQ(bus.BootState(2).flash.count(0x1200), 0u);
    for (std::uint8_t id : {1, 2}) {
        EXPECT_EQ(bus.BootState(id).Flash(0x1000, 0x400), bytes) << int(id);
        EXPECT_EQ(Tool().DevDone[id], 1) << int(id);
    }
}

TEST_F(Step, AnInverterAskingMoreThanTwentyRetriesIsNoLongerFollowed)
{
    // It asks after every packet, 25 times, to go back to the first row.
    sim::BootSetup s = AddInverter(1, 3);
    // A retry is asked after each packet, always back to 0x1000, for 25 times in all.
    s.retryAfterPacket = 1;
    s.retryAddress = 0x1000;
    s.retryTimes = 25;
    bus.SetBoot(1, s);
    HandOver(1);
    Load(TestMeta());
    ASSERT_EQ(Tool().RunV03Procedure(), 0);
    // Twenty rewinds, the 21st request ignored: 21 first rows and the seven others.
    EXPECT_EQ(Count(QStringLiteral("   ID1: Retry Address: 0x00001000")), 21);
    EXPECT_EQ(bus.BootState(1).packets, 28);
    // The procedure itself returns 0, but the inverter stays not done.
    EXPECT_EQ(Tool().DevDone[1], 0);
}

TEST_F(Step, ARetryRequestPastTheImageEndsTheProgramming)
{
    sim::BootSetup s = AddInverter(1, 3);
    s.retryAfterPacket = 2;
    // 0x2000 lies past the image's end at 0x1400 (0x1000 + 0x400).
    s.retryAddress = 0x2000;
    bus.SetBoot(1, s);
    HandOver(1);
    Load(TestMeta());
    EXPECT_EQ(Tool().RunV03Procedure(), 1);
    EXPECT_TRUE(HasLine(QStringLiteral("   ID1: Retry Address: 0x00002000")));
    EXPECT_TRUE(HasLine(QStringLiteral("Retry Address Error")));
    // Programming stops before any 0x13 checksum frame.
    EXPECT_EQ(Frames(0x13), 0);
}

TEST_F(Step, ProgrammingNeedsAnInverterAndTheWholeLengthOfItsFamily)
{
    AddInverter(1, 3);
    HandOver(1);
    Load(TestMeta());
    UpgradeTool& tool = Tool();
    // Deselecting the only inverter leaves none to program, so no 0x20 frame goes out.
    tool.DevSelected[1] = 0;
    bus.ClearRequests();
    EXPECT_EQ(tool.Program(0), 1);
    EXPECT_TRUE(HasLine(QStringLiteral("   No Inverter to Program")));
    EXPECT_EQ(Frames(0x20), 0);

    // The table holds a row less than the image's length says; the packets go
    // at the image's speed, as after the bootloader entry.
    tool.DevSelected[1] = 1;
    tool.UpgradeLink->SetBaudCode(ProgrammingBaudCode(tool.ImageInfo.MetaBaudRate));
    // 128 bytes is one row: both lengths now claim nine rows against the table's eight.
    tool.ImageInfo.ImageLengthCmd10 += 128;
    tool.ImageInfo.ImageLengthCmd20 += 128;
    EXPECT_EQ(tool.Program(1), 1);
    EXPECT_TRUE(HasLine(QStringLiteral("TX Total Length Error(0x10)")));
    EXPECT_EQ(tool.Program(0), 1);
    EXPECT_TRUE(HasLine(QStringLiteral("TX Total Length Error(0x20)")));
    // Each family sends all eight rows of the table before finding its total short.
    EXPECT_EQ(Frames(0x10), 8);
    EXPECT_EQ(Frames(0x20), 8);
}

TEST_F(Step, ARefusedBootloaderEntryCostsFiveAttemptsWithoutModeTwo)
{
    sim::BootSetup s = AddInverter(1, 3);
    // The bootloader refuses command 0x05, the first step of entry.
    s.refuse = {0x05};
    bus.SetBoot(1, s);
    HandOver(1);
    Load(TestMeta());
    bus.ClearRequests();
    // With no inverter left the programming step fails.
    EXPECT_EQ(Tool().RunV03Procedure(), 1);
    EXPECT_TRUE(HasLine(QStringLiteral("   No Inverter to Program")));
    EXPECT_EQ(Count(QStringLiteral("   ID1: Enter bootloader mode1 - ERROR")), 5);
    // Five tries of 0x05, and the entry never goes on to mode 2 (0x06) or to 0x11.
    EXPECT_EQ(Frames(0x05), 5);
    EXPECT_EQ(Frames(0x06), 0);
    EXPECT_EQ(Frames(0x11), 0);
    EXPECT_EQ(Tool().DevOk[1], 0);
}
