/*
 * Tests the collection and assignment of inverter IDs by serial number. The first fixture feeds a
 * fake port the raw bytes of answers built by Answer. It then checks which serials AutoIdCollect
 * keeps in the AutoIdTable, with the collect time set to zero and the global timings restored
 * afterwards. The second fixture runs the broadcast, collect and assign steps against the
 * simulated bus of MasterFixture. There collecting fills the table, and assigning then reads the
 * IDs the test places in it.
 */
#include "core/AutoId.h"
#include "core/Crc.h"
#include "tests/support/SimHarness.h"

#include <cstring>
#include <string>
#include <vector>

namespace {
using Bytes = std::vector<std::uint8_t>;

// Builds a 20-byte answer: the 55 AA header, the serial padded with zeros or cut to 16 bytes, then
// the CRC of those 18 bytes, low byte first. With goodCrc false, the lowest bit of the high CRC
// byte is flipped, so the frame fails its check.
Bytes Answer(const std::string& serial, bool goodCrc = true)
{
    Bytes a = {0x55, 0xAA};
    for (int i = 0; i < 16; ++i)
        a.push_back(i < static_cast<int>(serial.size()) ? static_cast<std::uint8_t>(serial[i]) : 0);
    const std::uint16_t crc = Crc16(a.data(), a.size());
    a.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    a.push_back(static_cast<std::uint8_t>((crc >> 8) ^ (goodCrc ? 0 : 1)));
    return a;
}

// Concatenates the parts in order, so several answers arrive back to back as one stream.
Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A port whose input holds whatever the test puts there.
struct BytesDevice : SerialDevice {
    // Bytes not yet read: Queued reports the size and Read removes bytes from the front.
    Bytes input;
    bool Open(const std::string&) override { return true; }
    bool SetSpeed(int) override { return true; }
    bool Purge(bool, bool) override { return true; }
    bool ClearModemLines() override { return true; }
    int Queued() override { return static_cast<int>(input.size()); }
    // Copies and removes the first count bytes; count must not exceed what Queued reported, the
    // size of input.
    int Read(std::uint8_t* buffer, int count) override
    {
        std::memcpy(buffer, input.data(), static_cast<std::size_t>(count));
        input.erase(input.begin(), input.begin() + count);
        return count;
    }
    // Reports every byte as sent, so the master's requests go nowhere.
    int Write(const std::uint8_t*, int count) override { return count; }
    void Close() override {}
};

class AutoIdCollecting : public ::testing::Test {
protected:
    // The master takes ownership of the device, and the raw pointer is kept so the tests can
    // refill its input. The global timings are saved first so that the destructor can undo the
    // zero collect time.
    AutoIdCollecting() : device(new BytesDevice), master(std::unique_ptr<SerialDevice>(device))
    {
        saved = Timings::Current();
        Timings::Current().AutoIdCollectMs = 0;
        EXPECT_EQ(master.SerialPort.Open("ttyFAKE"), 0);
    }
    ~AutoIdCollecting() override { Timings::Current() = saved; }

    std::vector<QString> Collected() const
    {
        std::vector<QString> texts;
        for (int i = 0; i < table.AutoIdCount; ++i)
            texts.push_back(table.AutoIdSerialText(i));
        return texts;
    }

    BytesDevice* device;
    Modbus master;
    AutoIdTable table;
    Timings saved;
};
}

TEST_F(AutoIdCollecting, AnswersAreTakenInOrderOnceEach)
{
    struct Case {
        const char* what;
        Bytes received;
        std::vector<QString> serials;
    };
    // Sixteen characters with a dash at index 4; the expected text stops before it, giving ABCD.
    const std::string dashed = std::string("ABCD-") + "EFGHIJKLMNO";
    const Bytes whole = Answer("SN00000000000004");
    // The first 12 of the 20 bytes of an answer, so it never completes.
    const Bytes cut(whole.begin(), whole.begin() + 12);
    const Case cases[] = {
        {"two answers back to back", Join({Answer("SN00000000000001"), Answer("SN00000000000002")}),
         {"SN00000000000001", "SN00000000000002"}},
        {"a wrong CRC skipped, the next answer kept",
         Join({Answer("SN00000000000001", false), Answer("SN00000000000002")}), {"SN00000000000002"}},
        {"noise and a cut answer around a good one",
         Join({{0x00, 0x55, 0x13}, Answer("SN00000000000003"), cut}),
         {"SN00000000000003"}},
        {"shown up to a byte outside the serial characters", Answer(dashed), {"ABCD"}},
        {"an empty serial number is no inverter", Answer(""), {}},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that serials from an earlier case cannot count as duplicates in
        // a later one.
        table.AutoIdClear();
        device->input = c.received;
        EXPECT_EQ(AutoIdCollect(master, table), 0) << c.what;
        EXPECT_EQ(Collected(), c.serials) << c.what;
    }
}

TEST_F(AutoIdCollecting, SerialsKeepAllTheirBytesAndRoundsAddOnlyNewOnes)
{
    const std::string a = std::string("ABCD-") + "EFGHIJKLMNO";
    const std::string b = std::string("ABCD-") + "ZZZZZZZZZZZ";
    device->input = Join({Answer(a), Answer(b)});
    AutoIdCollect(master, table);
    // Two inverters that share a prefix stay two.
    ASSERT_EQ(table.AutoIdCount, 2);
    EXPECT_EQ(std::memcmp(table.AutoIdSerials[0], a.data(), 16), 0);
    EXPECT_EQ(std::memcmp(table.AutoIdSerials[1], b.data(), 16), 0);

    // b is already in the table, so only the serial ending in 9 is new: 2 + 1 = 3.
    device->input = Join({Answer(b), Answer("SN00000000000009")});
    AutoIdCollect(master, table);
    EXPECT_EQ(table.AutoIdCount, 3);

    // No more than 32 slots.
    Bytes many;
    // The serials SN0000000000 followed by 1000 to 1039 are 16 distinct characters each; with 3
    // slots taken, only 29 of the 40 fit.
    for (int i = 0; i < 40; ++i)
        many = Join({many, Answer("SN0000000000" + std::to_string(1000 + i))});
    device->input = many;
    AutoIdCollect(master, table);
    EXPECT_EQ(table.AutoIdCount, 32);
}

namespace {
class AutoIdLine : public MasterFixture {
protected:
    // Collect answers for 150 ms and wait 50 ms before a retry.
    void SetUp() override
    {
        Timings::Current().AutoIdCollectMs = 150;
        Timings::Current().AutoIdRetryWaitMs = 50;
    }

    AutoIdTable table;
};
}

TEST_F(AutoIdLine, QueryCollectAndAssignOverTheLine)
{
    bus.AddUnassigned("SN00000000000001");
    bus.AddUnassigned("SN00000000000002", 9600, 1);
    bus.AddUnassigned("SN00000000000003", 19200);
    ConnectSerial(1);

    ASSERT_EQ(AutoIdBroadcast(*master), 0);
    EXPECT_EQ(display.CommissionLog.value(0), "Tx:6: 55 AA AC 0F 0C CC");
    ASSERT_EQ(AutoIdCollect(*master, table), 0);
    ASSERT_EQ(table.AutoIdCount, 2);  // the one at 19200 does not hear the line
    EXPECT_EQ(table.AutoIdSerialText(0), "SN00000000000001");
    EXPECT_EQ(table.AutoIdSerialText(1), "SN00000000000002");
    // The 40 bytes are the two 20-byte answers from the inverters that heard the line.
    EXPECT_TRUE(display.CommissionLog.value(1).startsWith("Rx:40: 55 AA"));

    table.AutoIdAssignedIds[0] = 7;
    table.AutoIdAssignedIds[1] = 8;
    table.AutoIdAssignedIds[2] = 250;  // outside 1..249: skipped
    bus.ClearRequests();
    ASSERT_EQ(AutoIdAssign(*master, table), 0);
    EXPECT_EQ(table.AutoIdSetOk[0], 1);
    // Acknowledged under another ID first, so sent again.
    EXPECT_EQ(table.AutoIdSetOk[1], 1);
    EXPECT_EQ(table.AutoIdSetOk[2], 0);
    // Three requests: one for the first inverter, two for the second and none for the skipped ID.
    EXPECT_EQ(bus.Requests().size(), 3u);
    EXPECT_TRUE(bus.HasInverter(7));
    EXPECT_TRUE(bus.HasInverter(8));

    // The inverter now answers Modbus under its new ID.
    master->SlaveId = 7;
    // Addressed to slave 7, this is answered only because the assignment took effect.
    ASSERT_EQ(master->Request(1, 1, 3), 0);
    EXPECT_TRUE(master->ReplyOk(3));
}

TEST_F(AutoIdLine, ClosedPortFailsEveryStep)
{
    table.AutoIdAssignedIds[0] = 5;
    std::memcpy(table.AutoIdSerials[0], "SN00000000000001", 16);
    // Without ConnectSerial the port stays closed: broadcast and assign return 1, collect returns
    // -1.
    EXPECT_EQ(AutoIdBroadcast(*master), 1);
    EXPECT_EQ(AutoIdCollect(*master, table), -1);
    EXPECT_EQ(AutoIdAssign(*master, table), 1);
}
