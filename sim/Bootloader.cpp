/*
 * Simulates how an inverter's bootloader answers service frames. ServiceFrameLength and
 * IsServiceFrame recognise a request, BootHears decides by baud whether it is heard, and ServeBoot
 * builds the reply. BootStatus moves through a fixed order: 0x05 then 0x06 with the entry
 * sequences, 0x11 to pick a processor, 0x12 to select a bank, 0x10/0x20 packets through
 * TakePacket, 0x13 for the checksum and 0x14 for done. BootSetup injects faults such as refused or
 * silent commands, wrong IDs or commands, bad CRCs, and lost, early or retried packets.
 */
#include "sim/Bootloader.h"

#include <algorithm>

#include "core/Crc.h"

namespace sim {

namespace {

constexpr std::uint8_t kProgress = 0x90;

// The CRC goes low byte first, the order IsServiceFrame checks.
void PutCrc(std::vector<std::uint8_t>& v)
{
    const std::uint16_t crc = Crc16(v.data(), v.size());
    v.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    v.push_back(static_cast<std::uint8_t>(crc >> 8));
}

// Bytes 78 56 34 12 give 0x12345678.
std::uint32_t Le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
        static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void PutLe32(std::vector<std::uint8_t>& v, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A reply is laid out as FF FF id 00 LEN command payload CRC. LEN counts the command and the
// payload, so a 3-byte payload gives LEN 4 and 11 bytes in all.
std::vector<std::uint8_t> Reply(std::uint8_t id, std::uint8_t command, const std::vector<std::uint8_t>& payload)
{
    std::vector<std::uint8_t> r;
    r.reserve(8 + payload.size());
    // The answering ID as a 16-bit number in bytes 2 and 3.
    for (std::uint8_t b : {std::uint8_t{0xFF}, std::uint8_t{0xFF}, id, std::uint8_t{0x00},
                           static_cast<std::uint8_t>(1 + payload.size()), command})
        r.push_back(b);
    for (std::uint8_t b : payload)
        r.push_back(b);
    PutCrc(r);
    return r;
}

std::vector<std::uint8_t> Text16(const std::string& text)
{
    // Pads with spaces or truncates to 16 bytes: "AB" becomes A, B and 14 spaces.
    std::vector<std::uint8_t> v(16, ' ');
    std::copy_n(text.begin(), std::min<std::size_t>(16, text.size()), v.begin());
    return v;
}

// The software version of the meta block in the flash: the 27 field bytes
// before the last end marker, little-endian (byte 9 minor, 10 major).
bool MetaVersion(const BootStatus& s, const EntrySequence& end, std::pair<int, int>* version)
{
    // The chunks are joined in address order, with the gaps between them ignored.
    std::vector<std::uint8_t> bytes;
    for (const auto& [address, data] : s.flash)
        bytes.insert(bytes.end(), data.begin(), data.end());
    // find_end finds the last marker. Fewer than 27 bytes before it means there is no meta block.
    auto at = std::find_end(bytes.begin(), bytes.end(), end.begin(), end.end());
    if (at == bytes.end() || at - bytes.begin() < 27)
        return false;
    const auto fields = at - 27;
    *version = {fields[10], fields[9]};
    return true;
}

}  // namespace

// Bytes no stored chunk covers keep the fill value. The sums are 64-bit, so a chunk near
// 0xFFFFFFFF does not wrap.
std::vector<std::uint8_t> BootStatus::Flash(std::uint32_t from, std::size_t count, std::uint8_t fill) const
{
    std::vector<std::uint8_t> out(count, fill);
    for (const auto& [address, data] : flash)
        for (std::size_t i = 0; i < data.size(); ++i) {
            const std::uint64_t a = static_cast<std::uint64_t>(address) + i;
            if (a >= from && a < static_cast<std::uint64_t>(from) + count)
                out[a - from] = data[i];
        }
    return out;
}

// Plain mode continues one CRC from 0xFFFF over every chunk. Chained mode runs over the joined
// bytes in whole 512-byte blocks only: 1300 bytes use the blocks at 0 and 512 and ignore the last
// 276.
std::uint16_t BootStatus::Checksum(bool chained) const
{
    std::uint16_t crc = 0xFFFF;
    if (chained) {
        std::vector<std::uint8_t> bytes;
        for (const auto& [address, data] : flash)
            bytes.insert(bytes.end(), data.begin(), data.end());
        for (std::size_t at = 0; at + 512 <= bytes.size(); at += 512)
            crc = Crc16ContinueWord(bytes.data() + at, 512, crc);
        return crc;
    }
    for (const auto& [address, data] : flash)
        crc = Crc16Continue(data.data(), data.size(), static_cast<std::uint8_t>(crc & 0xFF),
                            static_cast<std::uint8_t>(crc >> 8));
    return crc;
}

std::size_t ServiceFrameLength(const std::uint8_t* data, std::size_t n)
{
    // A request carries its target in bytes 0-1 and FF FF in bytes 2-3. Its length is 7 plus LEN.
    if (n < 6 || data[2] != 0xFF || data[3] != 0xFF)
        return 0;
    // The progress query says LEN 1 but carries a payload byte.
    if (data[4] == 1 && data[5] == kProgress)
        return 9;
    return 7u + data[4];
}

bool IsServiceFrame(const std::uint8_t* data, std::size_t n)
{
    const std::size_t length = ServiceFrameLength(data, n);
    // The length must match n exactly, so a frame with extra bytes is rejected.
    if (length == 0 || length != n)
        return false;
    const std::uint16_t crc = Crc16(data, n - 2);
    return data[n - 2] == (crc & 0xFF) && data[n - 1] == (crc >> 8);
}

bool IsBroadcastService(const std::uint8_t* f, std::size_t n)
{
    return n >= 2 && f[0] == 0x00 && f[1] == 0xE0;
}

int ServiceTarget(const std::uint8_t* f, std::size_t n)
{
    // A progress query names a 16-bit target. Every other request uses byte 0 alone.
    if (n >= 6 && f[5] == kProgress && f[4] == 1)
        return f[0] | f[1] << 8;
    return f[0];
}

bool BootHears(const Bootloader& boot, int ownBaud, int lineBaud, const std::uint8_t* f, std::size_t n)
{
    // A line baud of 0 means the baud is not simulated, and every frame is heard.
    if (lineBaud == 0)
        return true;
    const BootStatus& st = boot.status;
    const std::uint8_t command = f[5];
    // The entry commands are heard only at the inverter's own baud.
    if (command == 0x05 || command == 0x06)
        return lineBaud == ownBaud;
    const bool progressQuery = n == 9 && command == kProgress;
    // In the bootloader, or for a progress query after done, it listens at st.baud, where 0 means
    // any baud. After entry with programBaud 115200, a frame at 9600 is not heard.
    if (st.inBootloader || (progressQuery && st.done))
        return st.baud == 0 || lineBaud == st.baud;
    return lineBaud == ownBaud;
}

namespace {

// The LEN a request of each command carries (packets: at least their head).
bool LengthFits(std::uint8_t command, std::size_t n)
{
    // n - 7 is the LEN byte of a well-formed frame. For example, 0x05 carrying 7 entry bytes has
    // LEN 8.
    const std::size_t len = n - 7;
    switch (command) {
    case 0x00:
    case 0x01:
    case 0x02:
    case 0x16: return len == 1;
    case 0x03:
    case 0x04:
    case 0x11:
    case 0x14: return len == 2;
    case 0x05:
    case 0x06: return len == 8;
    case 0x12:
    case 0x13: return len == 6;
    // The command byte plus the 4-byte head (8 for 0x20) plus at least one data byte.
    case 0x10: return len > 5;
    case 0x20: return len > 9;
    case kProgress: return n == 9;
    default: return false;
    }
}

bool Holds(std::uint32_t address, std::size_t length, std::uint32_t wanted)
{
    // True when wanted lies in [address, address + length). The end is 64-bit.
    return wanted >= address && static_cast<std::uint64_t>(wanted) < static_cast<std::uint64_t>(address) + length;
}

// A programming packet: stored, lost, or held back until the one asked for
// comes again. The answer: a retry request, an acknowledge over TCP, or none.
std::vector<std::uint8_t> TakePacket(Bootloader& boot, std::uint8_t id, std::uint8_t command,
                                     const std::uint8_t* payload, std::size_t payloadLength, int lineBaud,
                                     std::int64_t nowMs)
{
    BootSetup& set = boot.setup;
    BootStatus& st = boot.status;
    const std::size_t head = command == 0x10 ? 4 : 8;
    const std::uint32_t address = Le32(payload);
    const std::size_t length = payloadLength - head;
    // A retry answers a 0x10 packet with 0x90 and a 0x20 packet with 0xA0.
    const std::uint8_t retryCommand = command == 0x10 ? 0x90 : 0xA0;
    // Marks the address as awaited and counts a retry.
    auto ask = [&](std::uint32_t from) {
        st.waiting = true;
        st.waitFor = from;
        ++st.retries;
        std::vector<std::uint8_t> v;
        PutLe32(v, from);
        return Reply(id, retryCommand, v);
    };
    // Only 0x20 packets are acknowledged. Bridge answers with two raw bytes, AccessPoint with a
    // framed reply, and any other mode with nothing.
    auto acknowledge = [&]() -> std::vector<std::uint8_t> {
        if (command != 0x20)
            return {};
        if (set.packetAck == BootSetup::Ack::Bridge)
            return {0x12, 0x34};
        if (set.packetAck == BootSetup::Ack::AccessPoint) {
            // The access point names the address it takes next.
            std::vector<std::uint8_t> v;
            PutLe32(v, st.waiting ? st.waitFor : address);
            return Reply(id, 0xA0, v);
        }
        return {};
    };
    ++st.packets;
    // Still busy with the previous packet: this one is not heard.
    if (nowMs >= 0 && lineBaud > 0 && set.pacingPercent > 0) {
        const bool busy = st.busyUntilMs >= 0 && nowMs < st.busyUntilMs;
        const int baud = st.baud > 0 ? st.baud : lineBaud;
        // About 10 bits per byte in ms plus a fixed part. 1024 bytes at 115200 give (10240000 +
        // 120000) / 115200 = 89 ms, and pacingPercent 50 makes a 44 ms busy window.
        const std::int64_t lineMs = (static_cast<std::int64_t>(length) * 10000 + 120000) / baud;
        // Only a heard packet starts a window. A packet arriving inside it does not extend it.
        if (!busy)
            st.busyUntilMs = nowMs + lineMs * set.pacingPercent / 100;
        if (busy) {
            ++st.early;
            // An early packet marks a hole only when none is pending, so the first missed address
            // is the one asked for later.
            if (!st.lost && !st.waiting) {
                st.lost = true;
                st.lostAddress = address;
            }
            ++st.dropped;
            return {};
        }
    }
    // st.packets restarts at bank selection, and losePacket is cleared so the loss happens once.
    if (set.losePacket > 0 && st.packets == set.losePacket) {
        // Never heard: no answer, and the next packet finds the hole.
        set.losePacket = 0;
        st.lost = true;
        st.lostAddress = address;
        ++st.dropped;
        return {};
    }
    // A damaged packet is dropped and its own address asked for again.
    if (set.damagePacket > 0 && st.packets == set.damagePacket) {
        set.damagePacket = 0;
        ++st.dropped;
        return ask(address);
    }
    if (st.lost) {
        st.lost = false;
        // The first packet heard after a loss is stored only if it covers the lost address.
        // Otherwise it is dropped and the lost address is asked for.
        if (!Holds(address, length, st.lostAddress)) {
            ++st.dropped;
            return ask(st.lostAddress);
        }
    }
    if (st.waiting) {
        if (!Holds(address, length, st.waitFor)) {
            ++st.dropped;
            // While waiting, other packets are dropped. With repeatRetry each one asks again;
            // otherwise each is just acknowledged.
            return set.repeatRetry ? ask(st.waitFor) : acknowledge();
        }
        st.waiting = false;
    }
    // With retryAfterPacket 5 and retryTimes 2, packets 5 and 10 trigger the retry.
    if (set.retryAfterPacket > 0 && set.retryTimes > 0 && st.packets % set.retryAfterPacket == 0) {
        --set.retryTimes;
        // The packet is kept only when it lies wholly before the address asked for.
        if (static_cast<std::uint64_t>(address) + length <= set.retryAddress)
            st.flash[address] = std::vector<std::uint8_t>(payload + head, payload + payloadLength);
        else
            ++st.dropped;
        return ask(set.retryAddress);
    }
    // Chunks are keyed by address, so a resent packet replaces the earlier one.
    st.flash[address] = std::vector<std::uint8_t>(payload + head, payload + payloadLength);
    return acknowledge();
}

}  // namespace

std::vector<std::uint8_t> ServeBoot(Bootloader& boot, std::uint8_t id, std::uint32_t product, const std::uint8_t* f,
                                    std::size_t n, const EntrySequence& entry1, const EntrySequence& entry2,
                                    int lineBaud, std::int64_t nowMs)
{
    BootSetup& set = boot.setup;
    BootStatus& st = boot.status;
    const std::uint8_t command = f[5];
    const std::uint8_t* payload = f + 6;
    const std::size_t payloadLength = n - 8;
    // Every command is logged, even one that gets no answer.
    st.commands.push_back(command);
    if (!LengthFits(command, n))
        return {};
    if (st.inBootloader && nowMs >= 0) {
        // A gap longer than patienceMs drops it out of the bootloader with its flash erased, and
        // 0x05 and 0x06 must come again. A negative nowMs turns timing off.
        if (set.patienceMs > 0 && st.heardAtMs >= 0 && nowMs - st.heardAtMs > set.patienceMs) {
            // It waited in vain and went back to the firmware: this frame comes too late.
            st.gaveUp = true;
            st.inBootloader = false;
            st.mode1 = false;
            st.bankSelected = false;
            st.flash.clear();
            return {};
        }
        st.heardAtMs = nowMs;
    }
    std::vector<std::uint8_t> r;
    auto processorVersion = [&](const std::map<int, std::pair<int, int>>& table) {
        // Replies with processor, minor and major. An unknown processor answers 0.0.
        const int p = payloadLength >= 1 ? payload[0] : 0;
        auto it = table.find(p);
        const std::pair<int, int> v = it == table.end() ? std::pair<int, int>{0, 0} : it->second;
        return Reply(
            id, command,
            {static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(v.second), static_cast<std::uint8_t>(v.first)});
    };
    const bool programming = command == 0x10 || command == 0x20;
    switch (command) {
    case 0x00: {
        std::vector<std::uint8_t> v;
        PutLe32(v, product);
        r = Reply(id, command, v);
        // The product-ID reply (also the ID scan's) carries 0x01 in byte 3.
        r[3] = 0x01;
        r.resize(r.size() - 2);
        PutCrc(r);
        break;
    }
    case 0x01: r = Reply(id, command, Text16(set.serial)); break;
    case 0x02: r = Reply(id, command, Text16(set.model)); break;
    case 0x03: r = processorVersion(set.hw); break;
    case 0x04: r = processorVersion(set.sw); break;
    case 0x05:
        if (payloadLength == 7 && std::equal(entry1.begin(), entry1.end(), payload)) {
            st.mode1 = true;
            r = Reply(id, command, {});
        } else {
            // command | 0x80 refuses, so 0x05 is answered with 0x85.
            r = Reply(id, static_cast<std::uint8_t>(command | 0x80), {});
        }
        break;
    case 0x06:
        // 0x06 is accepted only after a successful 0x05.
        if (st.mode1 && payloadLength == 7 && std::equal(entry2.begin(), entry2.end(), payload)) {
            st.inBootloader = true;
            st.done = false;
            st.heardAtMs = nowMs;
            // st.baud is 0 when the baud is not simulated. Otherwise it is programBaud if set,
            // else the current line baud.
            st.baud = lineBaud <= 0 ? 0 : set.programBaud > 0 ? set.programBaud : lineBaud;
            r = Reply(id, command, {});
        } else {
            r = Reply(id, static_cast<std::uint8_t>(command | 0x80), {});
        }
        break;
    case 0x16: r = Reply(id, command, {static_cast<std::uint8_t>(set.bootVersion), 0, 0, 0, 0}); break;
    case 0x11:
        if (!st.inBootloader || payloadLength < 1)
            return {};
        st.processor = payload[0];
        r = Reply(id, command, {0});
        break;
    case 0x12: {
        if (!st.inBootloader || st.processor < 0 || payloadLength < 5)
            return {};
        // Selecting a bank resets every per-bank counter, so losePacket and retryAfterPacket count
        // from here.
        st.bankSelected = true;
        st.bankStart = Le32(payload + 1);
        st.progress = 0;
        st.flash.clear();
        st.packets = 0;
        st.dropped = 0;
        st.waiting = false;
        st.lost = false;
        st.early = 0;
        st.busyUntilMs = -1;
        std::vector<std::uint8_t> v{1};
        PutLe32(v, st.bankStart);
        r = Reply(id, command, v);
        break;
    }
    case 0x10:
    case 0x20: {
        const std::size_t head = command == 0x10 ? 4 : 8;
        // A packet with no data bytes after its head gets no answer.
        if (!st.bankSelected || payloadLength <= head)
            return {};
        r = TakePacket(boot, id, command, payload, payloadLength, lineBaud, nowMs);
        break;
    }
    case 0x13: {
        if (!st.bankSelected || payloadLength < 5)
            return {};
        st.bytesReported = Le32(payload + 1);
        std::uint16_t sum = st.Checksum(set.chainedChecksum);
        // The sum is off by one, and 0xFFFF wraps to 0.
        if (set.wrongChecksum)
            sum = static_cast<std::uint16_t>(sum + 1);
        r = Reply(id, command, {0, static_cast<std::uint8_t>(sum & 0xFF), static_cast<std::uint8_t>(sum >> 8)});
        break;
    }
    case 0x14: {
        if (!st.bankSelected)
            return {};
        st.done = true;
        st.progress = 0;
        st.inBootloader = false;
        st.mode1 = false;
        st.bankSelected = false;
        // A set versionAfter wins. Otherwise the version comes from the meta block before the last
        // entry2 sequence; without one, the software version is left as it was.
        std::pair<int, int> version = set.versionAfter;
        if (version.first < 0 && !MetaVersion(st, entry2, &version))
            version = {-1, -1};
        if (version.first >= 0 && st.processor >= 0)
            set.sw[st.processor] = version;
        r = Reply(id, command, {1});
        break;
    }
    case kProgress: {
        if (n != 9)
            return {};
        // The erase after the bank selection and the internal process after done report progress.
        st.progress = std::min(100, st.progress + (st.done || st.bankSelected ? set.progressStep : 0));
        // LEN says 1 but a progress byte follows, 9 bytes in all, matching the query.
        r = {0xFF, 0xFF, static_cast<std::uint8_t>(id), 0x00, 0x01, kProgress, static_cast<std::uint8_t>(st.progress)};
        PutCrc(r);
        break;
    }
    default: return {};
    }
    if (r.empty())
        return r;
    // A silent command still changes the state; only the answer is withheld.
    if (set.silent.count(command))
        return {};
    if (set.refuse.count(command) && !programming)
        r = Reply(id, static_cast<std::uint8_t>(command | 0x80), {});
    // A fault of a command's replies, while its count lasts.
    auto applies = [command](std::map<int, int>& faults) {
        auto fault = faults.find(command);
        if (fault == faults.end() || fault->second == 0)
            return false;
        if (fault->second > 0)
            --fault->second;
        return true;
    };
    // Both are evaluated, so each fault's count is used even when both apply.
    const bool otherId = applies(set.otherId);
    const bool otherCommand = applies(set.otherCommand);
    if (otherId || otherCommand) {
        if (otherId)
            r[2] = static_cast<std::uint8_t>(id == 253 ? 1 : id + 1);
        if (otherCommand)
            r[5] = static_cast<std::uint8_t>(r[5] + 1);
        // The CRC is computed again so the changed reply still checks. Only badCrc corrupts it, by
        // flipping bits of the last CRC byte.
        r.resize(r.size() - 2);
        PutCrc(r);
    }
    if (applies(set.badCrc))
        r.back() ^= 0xA5;
    return r;
}

}  // namespace sim
