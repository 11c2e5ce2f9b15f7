// The "boot" lines of a fixture: how an inverter's bootloader answers.
#include <cstdlib>

#include "sim/Bootloader.h"
#include "sim/Simulator.h"

namespace sim {

namespace {

// Takes the whole word as an integer in [low, high]. Base 0 accepts decimal, 0x hex and leading-0
// octal, so "0x1F" gives 31 and "010" gives 8.
bool Value(const std::string& text, long long low, long long high, long long* out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 0);
    // Any trailing character, as in "12k", rejects the word. out is written only on success.
    if (*end != '\0' || v < low || v > high)
        return false;
    *out = v;
    return true;
}

}  // namespace

// Turns one boot line into a step that later edits the BootSetup of inverter id on the bus. On
// failure it returns false and puts the reason in why, prefixed with "boot: ".
bool BootLine(const std::vector<std::string>& w, std::uint8_t id, std::vector<std::function<void(Bus&)>>* steps,
              std::string* why)
{
    auto fail = [why](const std::string& text) {
        *why = "boot: " + text;
        return false;
    };
    if (w.empty())
        return fail("needs a setting");
    const std::string& key = w[0];
    std::function<void(BootSetup&)> change;
    long long a = 0, b = 0, c = 0;
    // Each setting needs an exact word count. A wrong count or an out-of-range number falls
    // through to the unknown-setting error.
    if (key == "version" && w.size() == 2 && Value(w[1], 0, 255, &a)) {
        change = [a](BootSetup& s) { s.bootVersion = static_cast<int>(a); };
    } else if ((key == "hw" || key == "sw") && w.size() == 4 && Value(w[1], 0, 255, &a) && Value(w[2], 0, 255, &b) &&
               Value(w[3], 0, 255, &c)) {
        const bool hw = key == "hw";
        change = [hw, a, b, c](BootSetup& s) {
            (hw ? s.hw : s.sw)[static_cast<int>(a)] = {static_cast<int>(b), static_cast<int>(c)};
        };
    } else if ((key == "serial" || key == "model") && w.size() == 2) {
        const bool serial = key == "serial";
        const std::string& text = w[1];
        change = [serial, text](BootSetup& s) { (serial ? s.serial : s.model) = text; };
    } else if ((key == "refuse" || key == "silent") && w.size() == 2 && Value(w[1], 0, 255, &a)) {
        const bool refuse = key == "refuse";
        change = [refuse, a](BootSetup& s) { (refuse ? s.refuse : s.silent).insert(static_cast<int>(a)); };
    } else if (key == "retry" && (w.size() == 3 || w.size() == 4) && Value(w[1], 1, 1000000, &a) &&
               Value(w[2], 1, 0xFFFFFFFFLL, &b) && (w.size() == 3 || Value(w[3], 1, 1000000, &c))) {
        // Without a fourth word the retry happens once. "retry 5 0x8000 3" asks for address 0x8000
        // at every fifth packet, three times.
        const long long times = w.size() == 4 ? c : 1;
        change = [a, b, times](BootSetup& s) {
            s.retryAfterPacket = static_cast<int>(a);
            s.retryAddress = static_cast<std::uint32_t>(b);
            s.retryTimes = static_cast<int>(times);
        };
    } else if (key == "lose" && w.size() == 2 && Value(w[1], 1, 1000000, &a)) {
        change = [a](BootSetup& s) { s.losePacket = static_cast<int>(a); };
    } else if (key == "speed" && w.size() == 2 && Value(w[1], 1200, 921600, &a)) {
        change = [a](BootSetup& s) { s.programBaud = static_cast<int>(a); };
    } else if (key == "ack" && w.size() == 2 && (w[1] == "accesspoint" || w[1] == "bridge")) {
        // The condition admits only these two words, so anything that is not bridge is
        // accesspoint.
        const auto ack = w[1] == "bridge" ? BootSetup::Ack::Bridge : BootSetup::Ack::AccessPoint;
        change = [ack](BootSetup& s) { s.packetAck = ack; };
    } else if (key == "wrongchecksum" && w.size() == 1) {
        change = [](BootSetup& s) { s.wrongChecksum = true; };
    } else if (key == "chained" && w.size() == 1) {
        change = [](BootSetup& s) { s.chainedChecksum = true; };
    } else {
        return fail("unknown or incomplete setting '" + key + "'");
    }
    // The step reads the current setup, applies the change and writes it back. Several boot lines
    // for one id therefore add up instead of replacing each other.
    steps->push_back([id, change](Bus& bus) {
        BootSetup s = bus.Boot(id);
        change(s);
        bus.SetBoot(id, s);
    });
    return true;
}

}  // namespace sim
