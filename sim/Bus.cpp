/*
 * Simulates a bus of inverters: each inverter keeps a register image, and Bus::Respond takes one
 * request frame and returns that inverter's reply. Respond sorts each frame into one of four kinds
 * and tests them in this order: an older product-line STX/ETX request, an Auto ID query or set
 * frame, a bootloader service frame (handled in ServeBoot), or a Modbus RTU request (handled in
 * Serve). Configured faults then change the reply, and each use counts down the fault's count. All
 * bus state sits behind mutex_; methods named ...Locked expect it to be held already. Checkpoint
 * and Rewind save and restore the inverters, aliases and Auto ID state. Framer cuts a byte stream
 * into the frames that Respond expects.
 */
#include "sim/Simulator.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "core/Crc.h"
#include "core/RtuFrame.h"
#include "core/Settings.h"
#include "sim/Inverter.h"

namespace sim {

namespace {

// Every time in this file comes from one monotonic millisecond clock; only differences between
// readings are used.
std::int64_t NowMs() { return SteadyNowMs(); }

// The last two bytes must hold the CRC of the rest, low byte first. Fewer than 4 bytes cannot hold
// an address, a function and a CRC.
bool CrcOk(const std::uint8_t* p, std::size_t n) {
    if (n < 4) return false;
    std::uint16_t crc = Crc16(p, n - 2);
    return p[n - 2] == (crc & 0xFF) && p[n - 1] == (crc >> 8);
}

// Appends the low byte first, then the high byte, as CrcOk expects.
void AppendCrc(std::vector<std::uint8_t>& v) {
    std::uint16_t crc = Crc16(v.data(), v.size());
    v.push_back(crc & 0xFF);
    v.push_back(crc >> 8);
}

// After a reply has been edited, its trailing two CRC bytes are replaced with a new CRC. A buffer
// shorter than 2 bytes is left as it is.
void RedoCrc(std::vector<std::uint8_t>& v) {
    if (v.size() < 2) return;
    v.resize(v.size() - 2);
    AppendCrc(v);
}

// Example: id 5, function 3, code 2 gives 05 83 02 followed by the CRC.
std::vector<std::uint8_t> ExceptionReply(std::uint8_t id, std::uint8_t fc, std::uint8_t code) {
    std::vector<std::uint8_t> r{id, static_cast<std::uint8_t>(fc | 0x80), code};
    AppendCrc(r);
    return r;
}

// The identify request is 8 bytes: 0xFF 0xFF in bytes 2 and 3, 1 in byte 4 and 0 in byte 5, so it
// also passes as a service frame.
bool IsIdentify(const std::uint8_t* f, std::size_t n) {
    return n == 8 && f[1] == 0x00 && f[2] == 0xFF && f[3] == 0xFF && f[4] == 1 && f[5] == 0x00;
}

// Reads a big-endian 16-bit word, as Modbus sends it.
std::uint16_t Word(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

// Reads of coils or registers asking for more than this count, or for none, get exception 3.
constexpr int kMaxReadCount = 2000;

// SetMeterClock moves an inverter's clock registers to these numbers.
constexpr std::uint16_t kMeterClockHigh = 3584;
constexpr std::uint16_t kMeterClockFirstField = 3586;  // holding registers, as 1033..1038

// Delimiters and answer codes of product-line frames: requests carry ENQ, replies carry ACK or
// NAK.
constexpr std::uint8_t kStx = 0x02;
constexpr std::uint8_t kEtx = 0x03;
constexpr std::uint8_t kEnq = 0x05;
constexpr std::uint8_t kAck = 0x06;
constexpr std::uint8_t kNak = 0x15;

// CRC-16/ARC of bytes 1..n-4 into bytes n-3 (low) and n-2 (high) of a product-line frame.
void RedoArc(std::vector<std::uint8_t>& v) {
    // IsProductLineRequest checks the same span and the same CRC positions, so a frame built here
    // passes that check. Example: a 9-byte request gets its CRC in bytes 6 and 7, with ETX in byte
    // 8.
    if (v.size() < 5) return;
    const std::size_t n = v.size();
    const std::uint16_t crc = Crc16Arc(v.data() + 1, v.data() + n - 4);
    v[n - 3] = static_cast<std::uint8_t>(crc & 0xFF);
    v[n - 2] = static_cast<std::uint8_t>(crc >> 8);
}

}  // namespace

// ---- register image of one inverter ----

const Window* Inverter::WindowOf(Table t, std::uint16_t reg) const {
    // The unsigned wrap tests start <= reg < start + length in one comparison. With start 100 and
    // length 10, reg 95 gives 65531 and misses. When windows overlap, the first one added wins.
    for (const Window& w : windows)
        if (w.table == t && static_cast<std::uint16_t>(reg - w.start) < w.length) return &w;
    return nullptr;
}

// AddSelector marks only Input windows as writable, so this finds only those.
const Window* Inverter::WritableInputWindow(std::uint16_t reg) const {
    const Window* w = WindowOf(Table::Input, reg);
    return w && w->writable ? w : nullptr;
}

bool Inverter::IsSelector(std::uint16_t reg) const {
    for (const Window& w : windows)
        if (w.selector == reg) return true;
    return false;
}

// The page is the selector's holding value (0 if never written), reduced by the first nonzero
// modulus among the selector's windows. Example: value 7 with modulus 4 selects page 3.
std::uint16_t Inverter::SelectorValue(std::uint16_t selector) const {
    auto it = holding.find(selector);
    const std::uint16_t value = it == holding.end() ? 0 : it->second;
    for (const Window& w : windows)
        if (w.selector == selector && w.modulus > 0) return static_cast<std::uint16_t>(value % w.modulus);
    return value;
}

// Adds only the whole seconds elapsed since SetClock, so the value moves in steps of one second.
std::uint32_t Inverter::ClockNow() const {
    const std::int64_t elapsed = (NowMs() - clockSetMs) / 1000;
    return static_cast<std::uint32_t>(clockAtSet + static_cast<std::uint64_t>(elapsed));
}

// The plain registers are written as well, so they hold the value after the running clock is
// switched off.
void Inverter::SetClock(std::uint32_t seconds) {
    clockAtSet = seconds;
    clockSetMs = NowMs();
    holding[clockHighReg] = static_cast<std::uint16_t>(seconds >> 16);
    holding[static_cast<std::uint16_t>(clockHighReg + 1)] = static_cast<std::uint16_t>(seconds);
}

// The return value says whether the register exists, which strict mode needs. Running-clock
// registers come first, then the clock fields, then windows, then the plain tables.
bool Inverter::Read(Table t, std::uint16_t reg, std::uint16_t* value) const {
    if (runningClock) {
        const std::uint32_t now = ClockNow();
        if (t == Table::Holding && (reg == clockHighReg || reg == clockHighReg + 1)) {
            *value = static_cast<std::uint16_t>(reg == clockHighReg ? now >> 16 : now);
            return true;
        }
        // Six consecutive registers: year, month, day, hour, minute and second, in UTC, of the
        // clock plus clockShowOffset.
        if (t == clockFieldTable && reg >= clockFieldReg && reg < clockFieldReg + 6) {
            const std::time_t seconds = static_cast<std::time_t>(static_cast<std::int64_t>(now) + clockShowOffset);
            std::tm tm{};
            gmtime_r(&seconds, &tm);
            const int fields[6] = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
            *value = static_cast<std::uint16_t>(fields[reg - clockFieldReg]);
            return true;
        }
    }
    // A register inside a window always exists; it reads from the currently selected page, and 0
    // if that page never stored it.
    if (const Window* w = WindowOf(t, reg)) {
        *value = 0;
        auto sel = pages.find(w->selector);
        if (sel != pages.end()) {
            auto page = sel->second.find(SelectorValue(w->selector));
            if (page != sel->second.end()) {
                auto word = page->second.find({t, reg});
                if (word != page->second.end()) *value = word->second;
            }
        }
        return true;
    }
    const auto& map = t == Table::Holding ? holding : input;
    auto it = map.find(reg);
    *value = it == map.end() ? 0 : it->second;
    // A selector register counts as present even before anything has been written to it.
    return it != map.end() || (t == Table::Holding && IsSelector(reg));
}

// Strict mode checks this for function 6 and 16 writes.
bool Inverter::Writable(std::uint16_t reg) const {
    return IsSelector(reg) || WindowOf(Table::Holding, reg) || WritableInputWindow(reg) || holding.count(reg) ||
           (runningClock && (reg == clockHighReg || reg == clockHighReg + 1));
}

// Order matters: the clock comes before selectors, and selectors before windows. So a selector
// that lies inside a window still switches pages rather than being stored in a page.
void Inverter::Write(Table t, std::uint16_t reg, std::uint16_t value) {
    if (runningClock && t == Table::Holding && (reg == clockHighReg || reg == clockHighReg + 1)) {
        // One word changes; the other keeps its running value.
        const std::uint32_t now = ClockNow();
        // Example: with the clock at 0x00012345, writing 0x0002 to the high word gives 0x00022345.
        SetClock(reg == clockHighReg ? static_cast<std::uint32_t>(value) << 16 | (now & 0xFFFF)
                                   : (now & 0xFFFF0000u) | value);
        return;
    }
    if (t == Table::Holding && IsSelector(reg)) {
        holding[reg] = value;
        return;
    }
    // A window register is stored under the page its selector currently names, so switching pages
    // shows other values.
    if (const Window* w = WindowOf(t, reg)) {
        pages[w->selector][SelectorValue(w->selector)][{t, reg}] = value;
        return;
    }
    // A holding write to a register that is not a holding register but lies in a writable input
    // window goes into that input page. This is the only way a request can change input words.
    if (t == Table::Holding && !holding.count(reg)) {
        if (const Window* w = WritableInputWindow(reg)) {
            pages[w->selector][SelectorValue(w->selector)][{Table::Input, reg}] = value;
            return;
        }
    }
    (t == Table::Holding ? holding : input)[reg] = value;
}

// ---- bus ----

struct Bus::Saved {
    // Snapshot used by Rewind. The request log, the observer and startMs_ are not saved.
    std::map<std::uint8_t, Inverter> inverters;
    std::map<std::uint8_t, Alias> aliases;
    std::vector<Unassigned> unassigned;
    std::vector<std::tuple<Table, std::uint16_t, std::uint16_t>> assignedStart;
    std::vector<std::uint8_t> order;
};

std::int64_t SteadyNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// RequestRecord::timeMs counts from this moment.
Bus::Bus() : startMs_(NowMs()) {}
Bus::~Bus() = default;

// Each Inverter is copied out of its unique_ptr, so later changes do not reach the snapshot. A new
// Checkpoint replaces the previous one.
void Bus::Checkpoint() {
    std::lock_guard lock(mutex_);
    saved_ = std::make_unique<Saved>();
    for (const auto& [id, inv] : inverters_) saved_->inverters.emplace(id, *inv);
    saved_->aliases = aliases_;
    saved_->unassigned = unassigned_;
    saved_->assignedStart = assignedStart_;
    saved_->order = order_;
}

// Does nothing without a checkpoint. The snapshot is kept, so Rewind can be repeated. Inverter
// pointers taken before a Rewind point at objects that it destroys.
void Bus::Rewind() {
    std::lock_guard lock(mutex_);
    if (!saved_) return;
    inverters_.clear();
    for (const auto& [id, inv] : saved_->inverters) inverters_.emplace(id, std::make_unique<Inverter>(inv));
    aliases_ = saved_->aliases;
    unassigned_ = saved_->unassigned;
    assignedStart_ = saved_->assignedStart;
    order_ = saved_->order;
}

// Never creates an inverter; the caller holds mutex_.
Inverter* Bus::Find(std::uint8_t id) {
    auto it = inverters_.find(id);
    return it == inverters_.end() ? nullptr : it->second.get();
}

const Inverter* Bus::Find(std::uint8_t id) const {
    auto it = inverters_.find(id);
    return it == inverters_.end() ? nullptr : it->second.get();
}

// Creates the inverter on first use and records the creation order, which FirstId reports.
Inverter& Bus::Get(std::uint8_t id) {
    auto& slot = inverters_[id];
    if (!slot) {
        slot = std::make_unique<Inverter>();
        order_.push_back(id);
    }
    return *slot;
}

void Bus::AddInverter(std::uint8_t id, int baud) {
    std::lock_guard lock(mutex_);
    Get(id).baud = baud;
}

bool Bus::HasInverter(std::uint8_t id) const {
    std::lock_guard lock(mutex_);
    return Find(id) != nullptr;
}

// Sorted in ascending ID order, because inverters_ is a map.
std::vector<std::uint8_t> Bus::Ids() const {
    std::lock_guard lock(mutex_);
    std::vector<std::uint8_t> ids;
    for (const auto& [id, inv] : inverters_) ids.push_back(id);
    return ids;
}

std::uint8_t Bus::FirstId() const {
    std::lock_guard lock(mutex_);
    // Returns the first inverter created, not the lowest ID, and 0 when there is none.
    return order_.empty() ? 0 : order_.front();
}

int Bus::Baud(std::uint8_t id) const {
    std::lock_guard lock(mutex_);
    const Inverter* inv = Find(id);
    return inv ? inv->baud : 0;
}

void Bus::SetProductId(std::uint8_t id, std::uint32_t product) {
    std::lock_guard lock(mutex_);
    Get(id).product = product;
}

void Bus::SetSwitchRegister(std::uint8_t id, std::uint16_t reg) {
    std::lock_guard lock(mutex_);
    Get(id).switches.insert(reg);
}

void Bus::SetStrict(std::uint8_t id, bool strict) {
    std::lock_guard lock(mutex_);
    Get(id).strict = strict;
}

void Bus::AliasId(std::uint8_t alias, std::uint8_t target, const std::string& transport) {
    std::lock_guard lock(mutex_);
    aliases_[alias] = Alias{target, transport};
}

void Bus::SetHolding(std::uint8_t id, std::uint16_t reg, std::uint16_t value) {
    std::lock_guard lock(mutex_);
    Get(id).Write(Table::Holding, reg, value);
}

// Goes through Read, so running clocks and pages apply. An unknown inverter or register reads 0.
std::uint16_t Bus::Holding(std::uint8_t id, std::uint16_t reg) const {
    std::lock_guard lock(mutex_);
    std::uint16_t v = 0;
    if (const Inverter* inv = Find(id)) inv->Read(Table::Holding, reg, &v);
    return v;
}

void Bus::SetInput(std::uint8_t id, std::uint16_t reg, std::uint16_t value) {
    std::lock_guard lock(mutex_);
    Get(id).Write(Table::Input, reg, value);
}

std::uint16_t Bus::Input(std::uint8_t id, std::uint16_t reg) const {
    std::lock_guard lock(mutex_);
    std::uint16_t v = 0;
    if (const Inverter* inv = Find(id)) inv->Read(Table::Input, reg, &v);
    return v;
}

void Bus::SetCoil(std::uint8_t id, std::uint16_t reg, bool on) {
    std::lock_guard lock(mutex_);
    Get(id).coils[reg] = on;
}

bool Bus::Coil(std::uint8_t id, std::uint16_t reg) const {
    std::lock_guard lock(mutex_);
    const Inverter* inv = Find(id);
    if (!inv) return false;
    auto it = inv->coils.find(reg);
    return it != inv->coils.end() && it->second;
}

void Bus::AddSelector(std::uint8_t id, std::uint16_t selector, Table window, std::uint16_t start,
                      std::uint16_t length, bool writable, std::uint16_t modulus) {
    std::lock_guard lock(mutex_);
    // The writable flag is kept only for Input windows.
    Get(id).windows.push_back(Window{selector, window, start, length, writable && window == Table::Input, modulus});
}

// A start of 0 means the start of the selector's first window. Every word is checked before any is
// stored, so a rejected call changes nothing. Example: for window 100..109, start 0 with 3 words
// fills 100, 101 and 102.
bool Bus::SetPage(std::uint8_t id, std::uint16_t selector, std::uint16_t page, std::uint16_t start,
                  const std::vector<std::uint16_t>& words) {
    std::lock_guard lock(mutex_);
    Inverter* inv = Find(id);
    if (!inv) return false;
    const Window* first = nullptr;
    for (const Window& w : inv->windows)
        if (w.selector == selector) {
            first = &w;
            break;
        }
    if (!first) return false;
    Table table = first->table;
    if (start == 0) start = first->start;
    // Every word must fall into a window of this selector.
    auto windowFor = [&](std::uint16_t reg) -> const Window* {
        for (const Window& w : inv->windows)
            if (w.selector == selector && static_cast<std::uint16_t>(reg - w.start) < w.length) return &w;
        return nullptr;
    };
    const Window* w = windowFor(start);
    if (!w) return false;
    table = w->table;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const Window* wi = windowFor(static_cast<std::uint16_t>(start + i));
        // windowFor wraps register numbers at 16 bits, so a run past 65535 is caught here rather
        // than there.
        if (!wi || wi->table != table || start + i > 0xFFFF) return false;
    }
    auto& target = inv->pages[selector][page];
    for (std::size_t i = 0; i < words.size(); ++i) target[{table, static_cast<std::uint16_t>(start + i)}] = words[i];
    return true;
}

// Ignores the table and returns the first entry for the register in key order; 0 when there is
// none.
std::uint16_t Bus::PageWord(std::uint8_t id, std::uint16_t selector, std::uint16_t page,
                            std::uint16_t reg) const {
    std::lock_guard lock(mutex_);
    const Inverter* inv = Find(id);
    if (!inv) return 0;
    auto sel = inv->pages.find(selector);
    if (sel == inv->pages.end()) return 0;
    auto pg = sel->second.find(page);
    if (pg == sel->second.end()) return 0;
    for (const auto& [key, value] : pg->second)
        if (key.second == reg) return value;
    return 0;
}

void Bus::SetOlderLine(std::uint8_t id, bool on) {
    std::lock_guard lock(mutex_);
    Get(id).olderLine = on;
}

void Bus::SetProductLineData(std::uint8_t id, std::uint8_t command, std::uint8_t subCommand,
                             const std::vector<std::uint8_t>& data) {
    std::lock_guard lock(mutex_);
    Inverter& inv = Get(id);
    // Setting data switches the inverter to the older product line.
    inv.olderLine = true;
    // The length byte counts command, sub-command and data.
    std::vector<std::uint8_t> bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(data.size(), 253)));
    inv.lineData[static_cast<std::uint16_t>(command << 8 | subCommand)] = std::move(bytes);
}

void Bus::SetProductLineNak(std::uint8_t id, int count) {
    std::lock_guard lock(mutex_);
    // Negative means every request gets NAK, a positive count NAKs that many requests, and 0 NAKs
    // none. Values below -1 become -1.
    Get(id).nakCount = count < -1 ? -1 : count;
}

bool Bus::IsProductLineRequest(const std::uint8_t* f, std::size_t n) {
    // 9 bytes: STX, ENQ, id, length 2, command, sub-command, CRC low, CRC high, ETX.
    if (n != 9 || f[0] != kStx || f[1] != kEnq || f[3] != 2 || f[8] != kEtx) return false;
    const std::uint16_t crc = Crc16Arc(f + 1, f + 5);
    return f[6] == (crc & 0xFF) && f[7] == (crc >> 8);
}

std::vector<std::uint8_t> Bus::ProductLineRequestFrame(std::uint8_t id, std::uint8_t command, std::uint8_t subCommand) {
    std::vector<std::uint8_t> f{kStx, kEnq, id, 2, command, subCommand, 0, 0, kEtx};
    RedoArc(f);
    return f;
}

void Bus::AddUnassigned(const std::string& serial, int baud, int wrongAcks) {
    std::lock_guard lock(mutex_);
    // The serial array starts zeroed. A shorter serial leaves trailing zeros, and a longer one is
    // cut to the array's size.
    Unassigned u{{}, baud, wrongAcks};
    for (std::size_t i = 0; i < u.serial.size() && i < serial.size(); ++i)
        u.serial[i] = static_cast<std::uint8_t>(serial[i]);
    unassigned_.push_back(u);
}

void Bus::AddUnassignedBadCrc(const std::string& serial, int baud) {
    // Marks the entry just added, so its Auto ID answers carry a broken CRC.
    AddUnassigned(serial, baud);
    std::lock_guard lock(mutex_);
    unassigned_.back().badCrc = true;
}

// These words are written into every inverter that an Auto ID set frame creates.
void Bus::SetAssignedStart(Table table, std::uint16_t reg, std::uint16_t value) {
    std::lock_guard lock(mutex_);
    assignedStart_.emplace_back(table, reg, value);
}

std::size_t Bus::UnassignedCount() const {
    std::lock_guard lock(mutex_);
    return unassigned_.size();
}

// The Auto ID query (55 AA AC 0F + CRC) and set frame (AA 55 id serial[16] 55 id).
Reply Bus::AutoIdLocked(const std::uint8_t* f, std::size_t n, int lineBaud) {
    Reply reply;
    // Over TCP (lineBaud 0) every unassigned device hears the frame; on a serial line only those
    // at that speed do.
    auto hears = [&](const Unassigned& u) { return lineBaud == 0 || u.baud == lineBaud; };
    // The query's answers are joined one after another, as if each device spoke in turn on the
    // line. Each answer is 55 AA, the serial and the CRC.
    if (n == 6 && f[0] == 0x55 && f[2] == 0xAC && f[3] == 0x0F && CrcOk(f, n)) {
        for (const Unassigned& u : unassigned_) {
            if (!hears(u)) continue;
            std::vector<std::uint8_t> answer{0x55, 0xAA};
            answer.insert(answer.end(), u.serial.begin(), u.serial.end());
            AppendCrc(answer);
            if (u.badCrc) answer.back() ^= 0xFF;
            reply.bytes.insert(reply.bytes.end(), answer.begin(), answer.end());
        }
        return reply;
    }
    // The set frame needs the ID twice, in byte 2 and byte 20, and the two must match.
    if (n != 21 || f[0] != 0xAA || f[19] != 0x55 || f[2] != f[20]) return reply;
    const std::uint8_t id = f[2];
    for (auto it = unassigned_.begin(); it != unassigned_.end(); ++it) {
        if (!hears(*it) || !std::equal(it->serial.begin(), it->serial.end(), f + 3)) continue;
        // A successful set is answered with an echo of the set frame.
        reply.bytes.assign(f, f + n);
        // While wrongAcks remains, the echo names id + 1 and the device stays unassigned, so the
        // set frame can be sent again.
        if (it->wrongAcks > 0) {
            --it->wrongAcks;
            reply.bytes[2] = static_cast<std::uint8_t>(id + 1);
            return reply;
        }
        // Replaces any inverter already at that ID. The product and the other settings start at
        // their defaults, and the ID is not added to order_, so FirstId does not report it.
        auto inv = std::make_unique<Inverter>();
        inv->baud = it->baud;
        for (const auto& [table, reg, value] : assignedStart_) inv->Write(table, reg, value);
        inverters_[id] = std::move(inv);
        unassigned_.erase(it);
        return reply;
    }
    return reply;
}

void Bus::SetRunningClock(std::uint8_t id, bool on) {
    std::lock_guard lock(mutex_);
    Inverter& inv = Get(id);
    // Switching on seeds the clock from the plain registers. Switching off freezes the running
    // value into them.
    if (on && !inv.runningClock) {
        std::uint16_t high = 0, low = 0;
        inv.Read(Table::Holding, inv.clockHighReg, &high);
        inv.Read(Table::Holding, static_cast<std::uint16_t>(inv.clockHighReg + 1), &low);
        inv.SetClock(static_cast<std::uint32_t>(high) << 16 | low);
    } else if (!on && inv.runningClock) {
        inv.SetClock(inv.ClockNow());  // the plain registers keep the last value
    }
    inv.runningClock = on;
}

void Bus::SetClockSeconds(std::uint8_t id, std::uint32_t seconds) {
    std::lock_guard lock(mutex_);
    Get(id).SetClock(seconds);
}

std::uint32_t Bus::ClockSeconds(std::uint8_t id) const {
    std::lock_guard lock(mutex_);
    const Inverter* inv = Find(id);
    if (!inv) return 0;
    if (inv->runningClock) return inv->ClockNow();
    std::uint16_t high = 0, low = 0;
    inv->Read(Table::Holding, inv->clockHighReg, &high);
    inv->Read(Table::Holding, static_cast<std::uint16_t>(inv->clockHighReg + 1), &low);
    return static_cast<std::uint32_t>(high) << 16 | low;
}

void Bus::SetMeterClock(std::uint8_t id, std::int32_t offsetSeconds) {
    std::lock_guard lock(mutex_);
    Inverter& inv = Get(id);
    const bool wasRunning = inv.runningClock;
    // Starts from the running clock if there is one, otherwise from wall-clock time now. The meter
    // clock always runs.
    const std::uint32_t now = wasRunning ? inv.ClockNow() : static_cast<std::uint32_t>(std::time(nullptr));
    inv.clockHighReg = kMeterClockHigh;
    inv.clockFieldTable = Table::Holding;
    inv.clockFieldReg = kMeterClockFirstField;
    inv.clockShowOffset = offsetSeconds;
    inv.runningClock = true;
    inv.SetClock(now);
}

void Bus::SetFault(std::uint8_t id, Fault f) {
    std::lock_guard lock(mutex_);
    // A count of 0 disables the fault. A positive count is used up one reply at a time, and a
    // negative count never runs out.
    if (f.count == 0) f.kind = FaultKind::None;
    Get(id).fault = f;
}

Fault Bus::CurrentFault(std::uint8_t id) const {
    std::lock_guard lock(mutex_);
    const Inverter* inv = Find(id);
    return inv ? inv->fault : Fault{};
}

std::vector<RequestRecord> Bus::Requests() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so callers can read it without holding the lock.
    return log_;
}

std::size_t Bus::RequestCount() const {
    std::lock_guard lock(mutex_);
    return log_.size();
}

void Bus::ClearRequests() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

// The observer is called with mutex_ held, once for each logged frame.
void Bus::SetRequestObserver(std::function<void(const RequestRecord&)> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

// Every frame is logged before any check, unanswered ones included. Product-line requests log
// their command and sub-command; any other frame is read as RTU as far as its bytes go.
void Bus::LogLocked(const std::uint8_t* frame, std::size_t n, int lineBaud, const std::string& transport) {
    RequestRecord r;
    r.timeMs = NowMs() - startMs_;
    r.transport = transport;
    r.lineBaud = lineBaud;
    if (IsProductLineRequest(frame, n)) {
        r.productLine = true;
        r.id = frame[2];
        r.command = frame[4];
        r.subCommand = frame[5];
        r.raw.assign(frame, frame + n);
        log_.push_back(r);
        if (observer_) observer_(log_.back());
        return;
    }
    if (n >= 1) r.id = frame[0];
    if (n >= 2) r.function = frame[1];
    if (n >= 4) r.address = Word(frame + 2);
    if (n >= 6) r.countOrValue = Word(frame + 4);
    r.raw.assign(frame, frame + n);
    log_.push_back(r);
    if (observer_) observer_(log_.back());
}

// Logs without answering.
void Bus::Record(const std::uint8_t* frame, std::size_t n, int lineBaud, const std::string& transport) {
    std::lock_guard lock(mutex_);
    LogLocked(frame, n, lineBaud, transport);
}

std::vector<std::uint8_t> Bus::Handle(const std::uint8_t* frame, std::size_t n, int lineBaud,
                                      const std::string& transport) {
    // Keeps only the bytes, so delay, split and drop are lost.
    return Respond(frame, n, lineBaud, transport).bytes;
}

namespace {

// Builds the plain reply of one inverter (no faults). Empty = no reply.
std::vector<std::uint8_t> Serve(Inverter& inv, const std::uint8_t* f, std::size_t n) {
    const std::uint8_t id = f[0];
    const std::uint8_t fc = f[1];
    std::vector<std::uint8_t> r{id, fc};
    // The answer is FF FF id 01 05 00, then the product ID low byte first, then the CRC. Example:
    // 0x12345678 is sent as 78 56 34 12.
    if (IsIdentify(f, n)) {
        r = {0xFF, 0xFF, id, 0x01, 0x05, 0x00};
        for (int i = 0; i < 4; ++i) r.push_back(static_cast<std::uint8_t>(inv.product >> (8 * i)));
        AppendCrc(r);
        return r;
    }
    if (fc == 0) return {};  // other service frames: not spoken here
    // A frame of the wrong length is not a request (also keeps an echoing line from ping-pong).
    const bool shaped = fc == 16 ? n >= 9 && n == 9u + f[6] : n == 8;
    if (!shaped) return {};
    // The wire address starts at 0, while register numbers here start at 1, so address 0 is
    // register 1.
    const std::uint16_t first = static_cast<std::uint16_t>(Word(f + 2) + 1);  // register number
    const std::uint16_t arg = Word(f + 4);
    switch (fc) {
    case 1: {
        if (arg == 0 || arg > kMaxReadCount) return ExceptionReply(id, fc, 3);
        // Coil states are packed low bit first, eight to a byte. In strict mode an unknown coil
        // fails the whole read with exception 2.
        std::vector<std::uint8_t> bits((arg + 7) / 8, 0);
        for (int i = 0; i < arg; ++i) {
            std::uint16_t reg = static_cast<std::uint16_t>(first + i);
            auto it = inv.coils.find(reg);
            if (it == inv.coils.end() && inv.strict) return ExceptionReply(id, fc, 2);
            if (it != inv.coils.end() && it->second) bits[i / 8] |= static_cast<std::uint8_t>(1 << (i % 8));
        }
        r.push_back(static_cast<std::uint8_t>(bits.size()));
        r.insert(r.end(), bits.begin(), bits.end());
        break;
    }
    case 3:
    case 4: {
        if (arg == 0 || arg > kMaxReadCount) return ExceptionReply(id, fc, 3);
        const Table t = fc == 3 ? Table::Holding : Table::Input;
        // Example: reading 200 registers sends a byte count of 144 (400 mod 256).
        r.push_back(static_cast<std::uint8_t>(2 * arg));  // low byte only for very long reads
        for (int i = 0; i < arg; ++i) {
            std::uint16_t v = 0;
            // In strict mode one missing register fails the whole read with exception 2.
            if (!inv.Read(t, static_cast<std::uint16_t>(first + i), &v) && inv.strict)
                return ExceptionReply(id, fc, 2);
            r.push_back(static_cast<std::uint8_t>(v >> 8));
            r.push_back(static_cast<std::uint8_t>(v));
        }
        break;
    }
    case 5: {
        // Only FF00 (on) and 0000 (off) are accepted; the reply echoes the request.
        if (arg != 0xFF00 && arg != 0x0000) return ExceptionReply(id, fc, 3);
        if (inv.strict && !inv.coils.count(first)) return ExceptionReply(id, fc, 2);
        inv.coils[first] = arg == 0xFF00;
        r.assign(f, f + 6);
        break;
    }
    case 6: {
        if (inv.strict && !inv.Writable(first)) return ExceptionReply(id, fc, 2);
        // Switch registers bypass Write, so windows and the clock do not apply to them. Example:
        // 0x8004 sets the bit worth 4 and 0x0004 clears it. 0x0006 names two bits and changes
        // nothing, but is still echoed.
        if (inv.switches.count(first)) {
            // A command word: bit 15 the new state of the one bit the others name.
            const std::uint16_t bit = arg & 0x7FFF;
            if (bit != 0 && (bit & (bit - 1)) == 0) {
                const std::uint16_t now = inv.holding[first];
                inv.holding[first] = static_cast<std::uint16_t>((arg & 0x8000) ? now | bit : now & ~bit);
            }
        } else {
            inv.Write(Table::Holding, first, arg);
        }
        r.assign(f, f + 6);
        break;
    }
    case 16: {
        // At most 123 registers, and the byte count must equal twice the count.
        if (arg == 0 || arg > 123 || f[6] != 2 * arg) return ExceptionReply(id, fc, 3);
        // Every register is checked before any is written, so a refused request changes nothing.
        if (inv.strict)
            for (int i = 0; i < arg; ++i)
                if (!inv.Writable(static_cast<std::uint16_t>(first + i))) return ExceptionReply(id, fc, 2);
        for (int i = 0; i < arg; ++i)
            inv.Write(Table::Holding, static_cast<std::uint16_t>(first + i), Word(f + 7 + 2 * i));
        r.assign(f, f + 6);
        break;
    }
    default:
        return ExceptionReply(id, fc, 1);
    }
    AppendCrc(r);
    return r;
}

// Applies writes of a broadcast frame; never replies.
void ApplyBroadcast(Inverter& inv, const std::uint8_t* f, std::size_t n) {
    // Only writes take effect, and Serve's reply is thrown away. Identify requests and reads do
    // nothing.
    if (n < 8 || IsIdentify(f, n)) return;
    const std::uint8_t fc = f[1];
    if (fc == 5 || fc == 6 || fc == 16) Serve(inv, f, n);
}

// Gives a different ID for the WrongId fault: 7 becomes 8, while 254 and 255 become 1.
std::uint8_t OtherId(std::uint8_t id) { return id == 254 || id == 255 ? 1 : static_cast<std::uint8_t>(id + 1); }

// The older product line's reply to a request frame (already checked).
std::vector<std::uint8_t> ServeProductLine(Inverter& inv, const std::uint8_t* f) {
    const std::uint8_t command = f[4];
    const std::uint8_t sub = f[5];
    auto it = inv.lineData.find(static_cast<std::uint16_t>(command << 8 | sub));
    // NAK when no data is set for the command and sub-command, or while nakCount is not 0. A NAK
    // keeps length 2 and carries no data.
    bool nak = it == inv.lineData.end() || inv.nakCount != 0;
    if (inv.nakCount > 0) --inv.nakCount;
    std::vector<std::uint8_t> r{kStx, nak ? kNak : kAck, f[2], 2, command, sub};
    if (!nak) {
        r.insert(r.end(), it->second.begin(), it->second.end());
        r[3] = static_cast<std::uint8_t>(2 + it->second.size());
    }
    // The CRC slots start as 0; RedoArc then fills them.
    r.insert(r.end(), {0, 0, kEtx});
    RedoArc(r);
    return r;
}

// Changes the reply in place. DropWrite and WrongEcho need the request itself, so Respond handles
// them.
void ApplyFault(const Fault& fault, bool identify, Reply& reply) {
    auto& b = reply.bytes;
    switch (fault.kind) {
    case FaultKind::None:
    case FaultKind::DropWrite:
    case FaultKind::WrongEcho:  // served before any reply fault
        break;
    case FaultKind::Silent:
        b.clear();
        break;
    case FaultKind::BadCrc:
        // Flips the high CRC byte.
        b.back() ^= 0xA5;
        break;
    case FaultKind::ShortReply: {
        // Keeps keepBytes bytes, or half the reply, and always at least one byte fewer than the
        // whole. Example: a 7-byte reply with keepBytes -1 keeps 3 bytes.
        std::size_t keep = fault.keepBytes >= 0 ? static_cast<std::size_t>(fault.keepBytes) : b.size() / 2;
        b.resize(std::min(keep, b.size() - 1));
        break;
    }
    case FaultKind::WrongId:
        // An identify or service answer carries its ID in byte 2; other replies carry it in byte
        // 0.
        if (identify)
            b[2] = OtherId(b[2]);
        else
            b[0] = OtherId(b[0]);
        RedoCrc(b);
        break;
    case FaultKind::Exception:
        // Replaces the whole reply. Service and identify answers use function 0.
        b = ExceptionReply(identify ? b[2] : b[0], identify ? 0 : static_cast<std::uint8_t>(b[1] & 0x7F),
                           fault.exceptionCode);
        break;
    case FaultKind::WrongFunction:
        if (!identify) {
            // Swaps 3 and 4; any other function becomes 3. Identify answers are left as they are.
            b[1] = b[1] == 3 ? 4 : 3;
            RedoCrc(b);
        }
        break;
    case FaultKind::Late:
        // The reply stays as it is and is sent after the delay.
        reply.delayMs = fault.delayMs;
        break;
    case FaultKind::Split:
        reply.splitAt = b.size() / 2;
        reply.splitGapMs = fault.delayMs;
        break;
    case FaultKind::Garbage:
    case FaultKind::Trailing: {
        // A fixed 8-byte pattern, repeated as often as noiseBytes needs.
        static const std::uint8_t noise[] = {0x00, 0x5A, 0xA5, 0x3C, 0xC3, 0x0F, 0xF0, 0x69};
        std::vector<std::uint8_t> extra;
        extra.reserve(static_cast<std::size_t>(std::max(fault.noiseBytes, 0)));
        for (int i = 0; i < fault.noiseBytes; ++i) extra.push_back(noise[i % 8]);
        // Garbage puts the noise before the reply; Trailing puts it after.
        b.insert(fault.kind == FaultKind::Garbage ? b.begin() : b.end(), extra.begin(), extra.end());
        // Garbage with a delay: the noise at once, the reply after the delay.
        if (fault.kind == FaultKind::Garbage && fault.delayMs > 0 && !extra.empty()) {
            reply.splitAt = extra.size();
            reply.splitGapMs = fault.delayMs;
        }
        break;
    }
    case FaultKind::WrongLength: {
        // One register (a read), one byte otherwise, too few; the CRC is right.
        const std::uint8_t fc = b[1];
        const std::size_t body = b.size() - 2;
        if (!identify && (fc == 3 || fc == 4) && body >= 5) {
            // Example: a 2-register read, 01 03 04 a b c d plus CRC (body 7), becomes 01 03 02 a b
            // plus CRC. A body of at least 5 holds at least one register.
            b.erase(b.begin() + static_cast<std::ptrdiff_t>(body) - 2, b.begin() + static_cast<std::ptrdiff_t>(body));
            b[2] = static_cast<std::uint8_t>(b[2] - 2);
        } else if (!identify && fc == 1 && body >= 4) {
            b.erase(b.begin() + static_cast<std::ptrdiff_t>(body) - 1);
            b[2] = static_cast<std::uint8_t>(b[2] - 1);
        } else if (body > 1) {
            b.erase(b.begin() + static_cast<std::ptrdiff_t>(body) - 1);
        }
        RedoCrc(b);
        break;
    }
    }
}

// Faults on a product-line reply: the same kinds, shaped for its frame.
void ApplyProductLineFault(const Fault& fault, Reply& reply) {
    auto& b = reply.bytes;
    switch (fault.kind) {
    case FaultKind::BadCrc:
        b[b.size() - 3] ^= 0xA5;
        break;
    case FaultKind::WrongId:
        b[2] = OtherId(b[2]);
        RedoArc(b);
        break;
    case FaultKind::Exception:
        b[1] = kNak;
        RedoArc(b);
        break;
    case FaultKind::WrongLength:
        // The length byte claims one byte more than the frame carries; the CRC is right.
        b[3] = static_cast<std::uint8_t>(b[3] + 1);
        RedoArc(b);
        break;
    default:
        ApplyFault(fault, false, reply);
        break;
    }
}

}  // namespace

// Product-line requests are tested first because their leading STX would otherwise look like an
// RTU frame for ID 2. Auto ID frames come next, by their 55 AA or AA 55 start, then service
// frames, then RTU.
Reply Bus::Respond(const std::uint8_t* frame, std::size_t n, int lineBaud, const std::string& transport,
                   std::int64_t writtenAtMs) {
    std::lock_guard lock(mutex_);
    LogLocked(frame, n, lineBaud, transport);
    Reply reply;
    if (IsProductLineRequest(frame, n)) {
        const std::uint8_t id = frame[2];
        std::uint8_t target = id;
        auto alias = aliases_.find(id);
        // An alias with an empty transport applies on every link; otherwise only on the named one.
        // The reply keeps the ID that was asked.
        if (alias != aliases_.end() && (alias->second.transport.empty() || alias->second.transport == transport))
            target = alias->second.target;
        Inverter* inv = Find(target);
        // ID 0 is not answered. The inverter must use the older line and, on a serial line, run at
        // that speed.
        if (id == 0 || !inv || !inv->olderLine || (lineBaud != 0 && inv->baud != lineBaud)) return reply;
        reply.bytes = ServeProductLine(*inv, frame);
        Fault& fault = inv->fault;
        if (fault.kind != FaultKind::None && fault.count != 0) {
            ApplyProductLineFault(fault, reply);
            // Only a positive count runs down; when it reaches 0 the fault switches off.
            if (fault.count > 0 && --fault.count == 0) fault.kind = FaultKind::None;
        }
        return reply;
    }
    if (n >= 2 && ((frame[0] == 0x55 && frame[1] == 0xAA) || (frame[0] == 0xAA && frame[1] == 0x55)))
        return AutoIdLocked(frame, n, lineBaud);
    if (IsServiceFrame(frame, n)) return ServiceLocked(frame, n, lineBaud, transport, writtenAtMs);
    // A short frame or a bad CRC gets no answer.
    if (n < 4 || !CrcOk(frame, n)) return reply;
    const std::size_t body = n - 2;  // without the CRC
    const std::uint8_t id = frame[0];
    auto hears = [&](const Inverter& inv) { return lineBaud == 0 || inv.baud == lineBaud; };
    // ID 0 is a broadcast: every inverter that hears it applies the writes, and none answers.
    if (id == 0) {
        for (auto& [other, inv] : inverters_)
            if (hears(*inv)) ApplyBroadcast(*inv, frame, n);
        return reply;
    }
    std::uint8_t target = id;
    auto alias = aliases_.find(id);
    if (alias != aliases_.end() && (alias->second.transport.empty() || alias->second.transport == transport))
        target = alias->second.target;
    Inverter* inv = Find(target);
    if (!inv || !hears(*inv)) return reply;
    // An inverter in its bootloader speaks service frames only; frames to ID
    // 255 on a bridge link are the bridge's own.
    const bool bridgeFrame = id == 255 && inv->boot.setup.packetAck == BootSetup::Ack::Bridge;
    if (inv->boot.status.inBootloader && !bridgeFrame) return reply;
    (void)body;
    Fault& fault = inv->fault;
    // Only writes count as hits, filtered by register number and value; other frames are served
    // normally. WrongEcho adds 1 to the echo's second word: the value for function 6, the count
    // for 16, the coil state for 5. Example: value 100 is echoed as 101.
    if (fault.kind == FaultKind::DropWrite || fault.kind == FaultKind::WrongEcho) {
        const std::uint8_t fc = frame[1];
        const bool write = n >= 8 && (fc == 5 || fc == 6 || fc == 16);
        const bool hit = write && fault.count != 0 && (fault.reg < 0 || fault.reg == Word(frame + 2) + 1) &&
                         (fault.value < 0 || fault.value == Word(frame + 4));
        const FaultKind kind = fault.kind;
        if (hit && fault.count > 0 && --fault.count == 0) fault.kind = FaultKind::None;
        if (hit && kind == FaultKind::DropWrite)
            return reply;  // lost: neither applied nor answered
        reply.bytes = Serve(*inv, frame, n);
        // Only an 8-byte echo is changed, so exception replies pass through untouched.
        if (hit && reply.bytes.size() == 8) {
            const std::uint16_t echoed = static_cast<std::uint16_t>(Word(reply.bytes.data() + 4) + 1);
            reply.bytes[4] = static_cast<std::uint8_t>(echoed >> 8);
            reply.bytes[5] = static_cast<std::uint8_t>(echoed);
            RedoCrc(reply.bytes);
        }
        return reply;
    }
    reply.bytes = Serve(*inv, frame, n);
    // No reply means no fault is applied and no count is used up.
    if (reply.bytes.empty()) return reply;
    const bool write = n >= 8 && (frame[1] == 5 || frame[1] == 6 || frame[1] == 16);
    // A fault with a value set matches only writes carrying that value, so it never hits reads.
    const bool aimed = (fault.reg < 0 || (n >= 4 && fault.reg == Word(frame + 2) + 1)) &&
                       (fault.value < 0 || (write && fault.value == Word(frame + 4)));
    if (fault.kind != FaultKind::None && fault.count != 0 && aimed) {
        ApplyFault(fault, IsIdentify(frame, n), reply);
        if (fault.count > 0 && --fault.count == 0) fault.kind = FaultKind::None;
    }
    return reply;
}

std::size_t Bus::KnownFrameLength(const std::uint8_t* data, std::size_t n) {
    // Returns 0 when neither kind of frame is recognized.
    if (const std::size_t service = ServiceFrameLength(data, n)) return service;
    return RtuRequestLength(data, n);
}

// ---- firmware upgrade: service frames to the bootloaders ----

void Bus::SetBoot(std::uint8_t id, const BootSetup& setup) {
    std::lock_guard lock(mutex_);
    // Replaces the setup only; what the bootloader went through stays.
    Get(id).boot.setup = setup;
}

BootSetup Bus::Boot(std::uint8_t id) const {
    std::lock_guard lock(mutex_);
    const Inverter* inv = Find(id);
    return inv ? inv->boot.setup : BootSetup{};
}

BootStatus Bus::BootState(std::uint8_t id) const {
    std::lock_guard lock(mutex_);
    const Inverter* inv = Find(id);
    return inv ? inv->boot.status : BootStatus{};
}

Reply Bus::ServiceLocked(const std::uint8_t* frame, std::size_t n, int lineBaud, const std::string& transport,
                         std::int64_t writtenAtMs) {
    Reply reply;
    // The entry sequences are read from the current settings for each frame.
    const UpgradeSettings& entries = AppSettings::Current().Upgrade;
    // The progress query names its target differently, so the test of the second destination byte
    // skips it.
    const bool progressQuery = n == 9 && frame[5] == 0x90;
    auto hears = [&](const Inverter& inv) { return BootHears(inv.boot, inv.baud, lineBaud, frame, n); };
    // A serial line paces the programming packets from when the client wrote
    // them (not from when this thread came to read them); over TCP nothing does.
    const std::int64_t now = lineBaud > 0 ? (writtenAtMs >= 0 ? writtenAtMs : NowMs()) : -1;
    // Answers come in ID order, the map's order.
    if (IsBroadcastService(frame, n)) {
        // Every inverter takes it; the answers follow one another on the line.
        for (auto& [id, inv] : inverters_) {
            if (!hears(*inv)) continue;
            const std::vector<std::uint8_t> r =
                ServeBoot(inv->boot, id, inv->product, frame, n, entries.BootEntryMode1, entries.BootEntryMode2,
                          lineBaud, now);
            reply.bytes.insert(reply.bytes.end(), r.begin(), r.end());
        }
        return reply;
    }
    const int target = ServiceTarget(frame, n);
    // IDs outside 1..255 are not answered.
    if (target <= 0 || target > 255) return reply;
    // An alias answers for its target under the ID asked.
    std::uint8_t served = static_cast<std::uint8_t>(target);
    auto alias = aliases_.find(served);
    if (alias != aliases_.end() && (alias->second.transport.empty() || alias->second.transport == transport))
        served = alias->second.target;
    Inverter* inv = Find(served);
    // The second destination byte: 0, or 53 for the processor behind the main one.
    if (!inv || !hears(*inv) || (!progressQuery && frame[1] != 0x00 && frame[1] != 53)) return reply;
    // Fires once: the trigger is cleared and the command recorded, and the transport is asked to
    // drop the connection instead of answering.
    if (inv->boot.setup.dropOnCommand >= 0 && inv->boot.setup.dropOnCommand == frame[5]) {
        inv->boot.setup.dropOnCommand = -1;
        inv->boot.status.commands.push_back(frame[5]);
        reply.drop = true;
        return reply;
    }
    // ServeBoot gets the asked ID, not the served one, so an alias answers under its own ID.
    reply.bytes = ServeBoot(inv->boot, static_cast<std::uint8_t>(target), inv->product, frame, n,
                            entries.BootEntryMode1, entries.BootEntryMode2, lineBaud, now);
    Fault& fault = inv->fault;
    if (!reply.bytes.empty() && fault.kind != FaultKind::None && fault.count != 0) {
        // Service answers carry the ID in byte 2, so faults are shaped as for identify:
        // WrongFunction leaves them alone, and Exception uses function 0.
        ApplyFault(fault, true, reply);
        if (fault.count > 0 && --fault.count == 0) fault.kind = FaultKind::None;
    }
    return reply;
}

// ---- framing ----

void Framer::Add(const std::uint8_t* data, std::size_t n) { buffer_.insert(buffer_.end(), data, data + n); }

bool Framer::Incomplete() const {
    const std::size_t known = Bus::KnownFrameLength(buffer_.data(), buffer_.size());
    // With no known length, fewer than 2 bytes is incomplete; otherwise the buffer must reach the
    // known length.
    return known == 0 ? buffer_.size() < 2 : buffer_.size() < known;
}

// Checked in this order: a 9-byte product-line request, then a known-length frame with a correct
// CRC. Anything else leaves only as the whole buffer, and only when the line is idle or more than
// 8192 bytes have piled up.
bool Framer::Next(std::vector<std::uint8_t>* frame, bool idle) {
    if (buffer_.empty()) return false;
    std::size_t take = 0;
    const std::size_t known = Bus::KnownFrameLength(buffer_.data(), buffer_.size());
    if (buffer_.size() >= 9 && Bus::IsProductLineRequest(buffer_.data(), 9))
        take = 9;
    else if (known > 0 && buffer_.size() >= known && CrcOk(buffer_.data(), known))
        take = known;
    else if (idle || buffer_.size() > 8192)
        take = buffer_.size();
    if (take == 0) return false;
    frame->assign(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(take));
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(take));
    return true;
}

}  // namespace sim
