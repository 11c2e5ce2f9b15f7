/*
 * Checks the CRC routines against the standard check string, and checks Modbus request frames and
 * reply validation against fixed bytes. CRCs are compared whole, split at every point, and inside
 * built frames, where the CRC goes low byte first.
 */
#include "core/Crc.h"
#include "core/Modbus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {
// The ASCII digits 1 to 9, the usual CRC check input.
const std::uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};

std::vector<std::uint8_t> Tx(const Modbus& m)
{
    // The request as sent: the first RequestLength bytes of the transmit buffer.
    return {m.SerialPort.TxBuffer, m.SerialPort.TxBuffer + m.RequestLength};
}
}

TEST(Crc, CheckValues)
{
    // 0x4B37 and 0xBB3D are the published CRC-16/MODBUS and CRC-16/ARC values for 1 to 9; the ARC
    // call is given a pointer to the last byte. Empty data leaves the initial value 0xFFFF.
    EXPECT_EQ(Crc16(check, sizeof check), 0x4B37);
    EXPECT_EQ(Crc16Arc(check, check + sizeof check - 1), 0xBB3D);
    EXPECT_EQ(Crc16(check, 0), 0xFFFF);
}

TEST(Crc, ContinuedComputationsChainLikeOne)
{
    // The state is passed either as low and high byte, or as one word with the low byte on top;
    // starting from 0xFFFF, both forms give the CRC of the whole.
    EXPECT_EQ(Crc16Continue(check, sizeof check, 0xFF, 0xFF), 0x4B37);
    EXPECT_EQ(Crc16ContinueWord(check, sizeof check, 0xFFFF), 0x4B37);
    // Split the data anywhere: passing on the state gives the CRC of the whole.
    for (std::size_t cut = 0; cut <= sizeof check; ++cut) {
        const std::uint16_t head = Crc16(check, cut);
        EXPECT_EQ(Crc16Continue(check + cut, sizeof check - cut, head & 0xFF, head >> 8), 0x4B37);
        // Swaps the bytes: a head of 0x4B37 becomes 0x374B, the form Crc16ContinueWord takes.
        const std::uint16_t word = static_cast<std::uint16_t>((head & 0xFF) << 8 | head >> 8);
        EXPECT_EQ(Crc16ContinueWord(check + cut, static_cast<std::uint16_t>(sizeof check - cut), word), 0x4B37);
    }
}

TEST(RequestFrame, ReferenceFrames)
{
    struct Case {
        std::uint8_t id;
        std::int32_t reg;
        std::uint16_t value;
        std::uint8_t function;
        std::vector<std::uint8_t> frame;
    };
    const Case cases[] = {
        {1, 33577, 10, 6, {0x01, 0x06, 0x83, 0x28, 0x00, 0x0A, 0xA0, 0x41}},
        {1, 1, 2, 3, {0x01, 0x03, 0x00, 0x00, 0x00, 0x02, 0xC4, 0x0B}},
        // Register 0 goes on the wire as 0xFFFF.
        {1, 0, 1, 4, {0x01, 0x04, 0xFF, 0xFF, 0x00, 0x01, 0x00, 0x00}},
        {7, 24577, 0xFF00, 5, {0x07, 0x05, 0x60, 0x00, 0xFF, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        Modbus m;
        m.SlaveId = c.id;
        // Registers are 1-based: 33577 goes out as 0x8328 (33576) and 24577 as 0x6000.
        m.BuildRequest(c.reg, c.value, c.function);
        std::vector<std::uint8_t> expected = c.frame;
        const std::uint16_t crc = Crc16(expected.data(), 6);
        // Reference frames ending in 00 00 get their CRC filled in here, computed from the first
        // six bytes.
        if (expected[6] == 0 && expected[7] == 0) {
            expected[6] = crc & 0xFF;
            expected[7] = crc >> 8;
        }
        EXPECT_EQ(Tx(m), expected) << "register " << c.reg;
        EXPECT_EQ(Crc16(expected.data(), 6), expected[6] | expected[7] << 8);
    }
}

TEST(RequestFrame, DoubleRegisterWriteHasHighWordFirst)
{
    Modbus m;
    m.SlaveId = 2;
    // 801 goes out as 0x0320, followed by count 2, byte count 4 and 12 34 56 78.
    m.BuildDoubleWrite(801, 0x12345678);
    std::vector<std::uint8_t> expected = {0x02, 0x10, 0x03, 0x20, 0x00, 0x02, 0x04, 0x12, 0x34, 0x56, 0x78};
    const std::uint16_t crc = Crc16(expected.data(), expected.size());
    expected.push_back(crc & 0xFF);
    expected.push_back(crc >> 8);
    EXPECT_EQ(Tx(m), expected);
}

TEST(ReplyCheck, ShortAndCorruptRepliesAreInvalid)
{
    Modbus m;
    auto check = [&m](std::vector<std::uint8_t> reply) {
        // An empty reply copies nothing; only the length is set.
        if (!reply.empty())
            std::memcpy(m.ReplyBuffer, reply.data(), reply.size());
        m.ReplyLength = static_cast<int>(reply.size());
        return m.CheckReplyCrc();
    };
    // 1 means the CRC matches and 0 that it does not; a single changed data byte breaks the match.
    EXPECT_EQ(check({0x01, 0x06, 0x83, 0x28, 0x00, 0x0A, 0xA0, 0x41}), 1);
    EXPECT_EQ(check({0x01, 0x06, 0x83, 0x28, 0x00, 0x0B, 0xA0, 0x41}), 0);
    // Two bytes FF FF would pass as the CRC of nothing.
    EXPECT_EQ(check({0xFF, 0xFF}), 0);
    EXPECT_EQ(check({0x01}), 0);
    EXPECT_EQ(check({}), 0);
}
