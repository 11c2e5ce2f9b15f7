#pragma once

// The bootloader side of a simulated inverter: the service frames of a
// firmware upgrade (device information, bootloader entry, processor and bank,
// programming packets, checksum, done, progress) and its faults.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sim {

using EntrySequence = std::array<std::uint8_t, 7>;

// What an inverter answers to service frames, and how it misbehaves.
struct BootSetup {
    int bootVersion = 2;
    std::string serial = "SN00000000000001";  // 16 characters
    std::string model = "LF-5000TL-EU-SIM";   // 16 characters
    std::map<int, std::pair<int, int>> hw;    // processor -> (major, minor)
    std::map<int, std::pair<int, int>> sw;    // processor -> (major, minor)
    std::set<int> refuse;                     // commands answered with bit 7 set
    std::set<int> silent;                     // commands not answered
    std::map<int, int> badCrc;                // command -> replies with a broken CRC (-1 every one)
    std::map<int, int> otherId;               // command -> replies under another ID (-1 every one)
    std::map<int, int> otherCommand;          // command -> replies naming the next command (-1 every one)
    bool wrongChecksum = false;               // the bank close reports a checksum off by one
    // The checksum of BIN images: per 512-byte block, each block's CRC started
    // from the previous one with its bytes exchanged.
    bool chainedChecksum = false;
    // After packet `retryAfterPacket` (counted from 1) ask to resume from
    // `retryAddress`; again after every `retryAfterPacket` further packets
    // until asked `retryTimes` times.
    int retryAfterPacket = 0;
    std::uint32_t retryAddress = 0;
    int retryTimes = 1;
    // Packet `losePacket` (counted from 1) is lost on the line: the next
    // packet that does not bring its address again asks to resume from it.
    int losePacket = 0;
    // Packet `damagePacket` (counted from 1) comes damaged: the bootloader
    // asks at once to resume from its address.
    int damagePacket = 0;
    // While a retry request is out, every packet that does not bring the
    // address asked for is answered with the request again (false: asked once).
    bool repeatRetry = false;
    // The speed of programming after the bootloader entry: the entry
    // commands are heard at the inverter's own speed, every other frame of
    // the bootloader only at this one (0: the speed of the entry).
    int programBaud = 0;
    int progressStep = 50;  // per progress query, up to 100
    // Over TCP each programming packet is acknowledged: the access point with
    // LEN 5, command 0xA0 and the packet's address, the bridge with 0x12 0x34.
    enum class Ack { None, AccessPoint, Bridge } packetAck = Ack::None;
    // The connection is dropped, once, when this command comes (-1 never).
    int dropOnCommand = -1;
    // Software version after the upgrade; (-1, -1): the version of the meta block in the flash.
    std::pair<int, int> versionAfter{-1, -1};
    // On a serial line the bootloader is busy with each packet for the time it
    // takes on the line at the speed of programming, (n x 10000 + 120000) / baud
    // milliseconds: a packet that starts sooner after the previous one is not
    // heard (lost, and asked for again by the next packet that does not bring
    // it). The check allows this per cent of that time, for the scheduling of
    // the pseudo-terminal; 0 hears every packet.
    int pacingPercent = 75;
    // On a serial line the bootloader gives up when it hears nothing for this
    // long after its entry (milliseconds, 0: it waits for ever): it goes back
    // to the firmware, the bank and what was programmed are lost, and the
    // frames of the upgrade that follow go unheard.
    int patienceMs = 0;
};

// What the bootloader went through.
struct BootStatus {
    bool inBootloader = false;  // no Modbus answers
    bool mode1 = false;
    int processor = -1;
    bool bankSelected = false;
    std::uint32_t bankStart = 0;
    bool done = false;
    int progress = 0;
    int packets = 0;                                           // programming packets heard
    int dropped = 0;                                           // of them not stored (asked again)
    int retries = 0;                                           // retry requests sent
    int baud = 0;                   // the speed of the bootloader's frames after its entry (0 any)
    bool waiting = false;           // a retry request is out: nothing is stored until
    std::uint32_t waitFor = 0;      // a packet that holds this address comes
    bool lost = false;              // a packet was lost on the line
    std::uint32_t lostAddress = 0;  // its address
    int early = 0;                  // packets not heard: they came sooner than the pacing allows
    std::int64_t busyUntilMs = -1;  // the bootloader hears the next packet from then on (-1 now)
    std::int64_t heardAtMs = -1;    // when the bootloader last heard a frame (-1 not yet)
    bool gaveUp = false;            // it heard nothing for longer than its patience
    std::uint32_t bytesReported = 0;                           // the count the bank close named
    std::map<std::uint32_t, std::vector<std::uint8_t>> flash;  // packet address -> bytes, last one wins
    std::vector<int> commands;                                 // service commands heard, in order

    // `count` bytes of the flash from `from` (missing bytes read `fill`).
    std::vector<std::uint8_t> Flash(std::uint32_t from, std::size_t count, std::uint8_t fill = 0xFF) const;
    // CRC-16/MODBUS over the packets in address order; chained: per 512-byte block.
    std::uint16_t Checksum(bool chained = false) const;
};

// One inverter's bootloader.
struct Bootloader {
    BootSetup setup;
    BootStatus status;
    std::vector<std::uint8_t> pending;  // bytes to put on the line with the next reply (retry request)
};

// Length of the service frame that starts `data`, 0 when it is none (bytes 2 and 3 0xFF).
std::size_t ServiceFrameLength(const std::uint8_t* data, std::size_t n);
// The frame is a service frame with a right CRC.
bool IsServiceFrame(const std::uint8_t* data, std::size_t n);
// A broadcast service frame (destination 0x00 0xE0) or the progress query of `id`.
bool IsBroadcastService(const std::uint8_t* f, std::size_t n);
// The ID a service frame is for: byte 0, or the 16-bit ID of the progress query.
int ServiceTarget(const std::uint8_t* f, std::size_t n);

// The answer of inverter `id` to a service frame (empty = none); entries are
// the two 7-byte bootloader entry sequences. `lineBaud` is the speed the
// frame came at (0 over TCP) and `nowMs` the time it came (milliseconds on
// a steady clock; -1: no packet pacing). A frame whose LEN does not fit its
// command is not answered.
std::vector<std::uint8_t> ServeBoot(Bootloader& boot, std::uint8_t id, std::uint32_t product, const std::uint8_t* f,
                                    std::size_t n, const EntrySequence& entry1, const EntrySequence& entry2,
                                    int lineBaud = 0, std::int64_t nowMs = -1);
// Whether the inverter hears a service frame at `lineBaud` (0 over TCP: any):
// its normal firmware and the entry commands at its own speed `ownBaud`, its
// bootloader at the speed of programming, and the progress query after done
// at the speed the bootloader had.
bool BootHears(const Bootloader& boot, int ownBaud, int lineBaud, const std::uint8_t* f, std::size_t n);

}  // namespace sim

namespace sim {

class Bus;

// One "boot ..." fixture line for inverter `id` (the words after "boot"):
//   version N | hw PROC MAJOR MINOR | sw PROC MAJOR MINOR | serial "TEXT" |
//   model "TEXT" | refuse CMD | silent CMD | retry AFTER ADDRESS [TIMES] |
//   lose PACKET | speed BAUD | ack accesspoint|bridge | wrongchecksum | chained
// Adds the step that applies it; false with *why when the line is wrong.
bool BootLine(const std::vector<std::string>& words, std::uint8_t id, std::vector<std::function<void(Bus&)>>* steps,
              std::string* why);

}  // namespace sim
