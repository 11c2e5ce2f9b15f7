#pragma once

// Simulated inverters: a Modbus RTU slave image of several inverters (Bus) and the
// two ways to reach it, TCP on the loopback interface and a pseudo-terminal.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "sim/Bootloader.h"

namespace sim {

// One received frame, as the inverter saw it (every frame is logged, also ignored ones).
struct RequestRecord {
    std::int64_t timeMs = 0;        // milliseconds since the Bus was created
    std::string transport;          // "tcp" or "pty"
    std::uint8_t id = 0;
    std::uint8_t function = 0;      // 0 for the service (identify) frame
    std::uint16_t address = 0;      // wire address = register - 1
    std::uint16_t countOrValue = 0;
    std::vector<std::uint8_t> raw;
    int lineBaud = 0;               // 0 over tcp
    // The older product line's frame (02 05 id 02 cmd sub crc crc 03): id is the frame's ID,
    // function 0, and its command and sub-command.
    bool productLine = false;
    std::uint8_t command = 0;
    std::uint8_t subCommand = 0;
};

// DropWrite: a write (function 5, 6 or 16), or only the one to `reg` with `value`, is
// lost on its way: not applied and not answered; other requests are served as usual.
// WrongEcho: such a write is applied, but its echo carries the value plus one.
// WrongFunction: the reply carries another function code (3, or 4 for a 3), its CRC right.
enum class FaultKind { None, Silent, BadCrc, ShortReply, WrongId, Exception, Late, Split, Garbage, WrongLength, Trailing,
                       DropWrite, WrongEcho, WrongFunction };

struct Fault {
    FaultKind kind = FaultKind::None;
    int count = -1;                 // requests it applies to, -1 = always
    int delayMs = 0;                // Late: reply after this; Split: gap between the halves;
                                    // Garbage: the reply this long after the noise (0: with it)
    std::uint8_t exceptionCode = 2; // Exception
    int keepBytes = -1;             // ShortReply: bytes kept, -1 = half the reply
    int noiseBytes = 3;             // Garbage, Trailing: noise bytes sent before / after the reply
    int reg = -1;                   // only requests to this register (1-based), -1 = any
    int value = -1;                 // only writes of this value (any kind), -1 = any request
};

enum class Table { Holding, Input };

// A reply and how to send it.
struct Reply {
    std::vector<std::uint8_t> bytes;  // empty = no reply
    int delayMs = 0;                  // wait before sending
    std::size_t splitAt = 0;          // > 0: send bytes [0, splitAt) then, after splitGapMs, the rest
    int splitGapMs = 0;
    bool drop = false;                // close the connection after it (TCP)
};

struct Inverter;

// The register image of the slaves on one line. Thread-safe. Registers are 1-based.
class Bus {
public:
    Bus();
    ~Bus();
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    // Adds an inverter, or changes the speed of one already there (its registers stay).
    void AddInverter(std::uint8_t id, int baud = 9600);
    bool HasInverter(std::uint8_t id) const;
    std::vector<std::uint8_t> Ids() const;   // in ascending order
    std::uint8_t FirstId() const;            // the inverter added first, 0 when none
    int Baud(std::uint8_t id) const;         // 0 when absent
    void SetProductId(std::uint8_t id, std::uint32_t product);
    // Strict: unmapped registers and coils answer exception 2 (else they read as 0 and take writes).
    void SetStrict(std::uint8_t id, bool strict);
    // Requests to `alias` go to inverter `target`; the reply keeps the requested ID.
    // transport "" = every transport, else only that one ("tcp" or "pty").
    void AliasId(std::uint8_t alias, std::uint8_t target, const std::string& transport = "");

    // Fixture text (see FixtureHelp()). On error nothing is applied and *error names the line.
    bool LoadFixture(const std::string& text, std::string* error = nullptr);
    // A file may include others ("include FILE", relative to it).
    bool LoadFixtureFile(const std::string& path, std::string* error = nullptr);
    static const char* FixtureHelp();

    // Set and get as a client would: a register in a selector window is a word of the page shown.
    void SetHolding(std::uint8_t id, std::uint16_t reg, std::uint16_t value);
    std::uint16_t Holding(std::uint8_t id, std::uint16_t reg) const;
    void SetInput(std::uint8_t id, std::uint16_t reg, std::uint16_t value);
    std::uint16_t Input(std::uint8_t id, std::uint16_t reg) const;
    void SetCoil(std::uint8_t id, std::uint16_t reg, bool on);
    bool Coil(std::uint8_t id, std::uint16_t reg) const;

    // Page selectors: holding register `selector` pages `length` registers of `window` from
    // `start`; a selector may page several windows. Writing v to it shows page v there.
    // `writable`: an input window whose registers also take writes (they land in the page shown).
    // With `modulus` above 0 the selector's value modulo it is the page.
    void AddSelector(std::uint8_t id, std::uint16_t selector, Table window, std::uint16_t start,
                     std::uint16_t length, bool writable = false, std::uint16_t modulus = 0);
    // Words of page `page` from register `start` (0 = start of the selector's first window).
    // Returns false when the selector is unknown or the words leave its windows.
    bool SetPage(std::uint8_t id, std::uint16_t selector, std::uint16_t page, std::uint16_t start,
                 const std::vector<std::uint16_t>& words);
    std::uint16_t PageWord(std::uint8_t id, std::uint16_t selector, std::uint16_t page,
                           std::uint16_t reg) const;

    // The older product line: an inverter marked so answers the frame 02 05 id 02 cmd sub
    // crcL crcH 03 (CRC-16/ARC over bytes 1..5) with 02 06 id L cmd sub data... crcL crcH 03
    // (CRC-16/ARC over bytes 1..n-4, L = 2 + data bytes). A command with no data set, or one
    // asked while a negative acknowledge is set, is answered with 0x15 in place of 0x06 and no data.
    void SetOlderLine(std::uint8_t id, bool on);
    void SetProductLineData(std::uint8_t id, std::uint8_t command, std::uint8_t subCommand,
                            const std::vector<std::uint8_t>& data);
    // Negative acknowledges for the next `count` frames, -1 = every one, 0 = none.
    void SetProductLineNak(std::uint8_t id, int count);
    static bool IsProductLineRequest(const std::uint8_t* frame, std::size_t n);
    static std::vector<std::uint8_t> ProductLineRequestFrame(std::uint8_t id, std::uint8_t command,
                                                             std::uint8_t subCommand);

    // A running clock: holding 784 (high word) and 785 (low word) hold seconds since 1970 that
    // advance with real time from the last write of either; input 1033..1038 show it as year,
    // month, day, hour, minute, second (UTC). Off by default: the registers are plain ones.
    // An inverter without an ID yet: it answers the Auto ID query with its 16
    // serial bytes and takes the ID of a set frame that names them. The first
    // `wrongAcks` set frames are acknowledged under another ID.
    void AddUnassigned(const std::string& serial, int baud = 9600, int wrongAcks = 0);
    std::size_t UnassignedCount() const;
    // Auto ID commissioning: an unnumbered inverter whose answers to the query
    // carry a broken CRC, and registers every inverter starts with once it has
    // taken its ID from a set frame.
    void AddUnassignedBadCrc(const std::string& serial, int baud = 9600);
    void SetAssignedStart(Table table, std::uint16_t reg, std::uint16_t value);
    void SetRunningClock(std::uint8_t id, bool on);
    // The power meter's running clock: holding 3584 (high)/3585 (low) seconds, holding
    // 3586..3591 the date and time they show plus `offsetSeconds`; starts at the PC's time.
    void SetMeterClock(std::uint8_t id, std::int32_t offsetSeconds = 0);
    void SetClockSeconds(std::uint8_t id, std::uint32_t seconds);
    std::uint32_t ClockSeconds(std::uint8_t id) const;

    // Marks a holding register as a switch register (see the fixture's "switch").
    void SetSwitchRegister(std::uint8_t id, std::uint16_t reg);

    // Faults of one inverter; a fault with count n ends after n requests to that ID.
    void SetFault(std::uint8_t id, Fault f);
    Fault CurrentFault(std::uint8_t id) const;

    // ---- firmware upgrade: the inverter's bootloader ----
    // How inverter `id` answers service frames (its state is kept).
    void SetBoot(std::uint8_t id, const BootSetup& setup);
    BootSetup Boot(std::uint8_t id) const;
    BootStatus BootState(std::uint8_t id) const;

    // Keeps a copy of every inverter (registers, pages, coils, faults, settings),
    // the aliases and the inverters still without an ID; Rewind puts that copy
    // back, dropping whatever came since. The request log is not part of it.
    void Checkpoint();
    void Rewind();

    std::vector<RequestRecord> Requests() const;
    // How many frames the log holds (without copying it).
    std::size_t RequestCount() const;
    void ClearRequests();
    // Called for every logged frame, under the bus lock: it must not call the Bus.
    void SetRequestObserver(std::function<void(const RequestRecord&)> observer);

    // One master on the line: requests that came while a reply to an earlier
    // request was still owed (on the pseudo-terminal, or on any connection of a
    // TCP endpoint), counted by the endpoints.
    void NoteOverlap() { ++overlaps_; }
    int Overlaps() const { return overlaps_; }

    // Request -> reply (empty = no reply). lineBaud 0 = tcp, no speed check.
    std::vector<std::uint8_t> Handle(const std::uint8_t* frame, std::size_t n, int lineBaud,
                                     const std::string& transport);
    // The same with the timing of the fault (Late, Split) the endpoints apply.
    // `writtenAtMs` is when the client wrote the frame (SteadyNowMs(); -1:
    // now): on a serial line the bootloader's packet pacing counts from it.
    Reply Respond(const std::uint8_t* frame, std::size_t n, int lineBaud, const std::string& transport,
                  std::int64_t writtenAtMs = -1);
    // Logs a frame without acting on it.
    void Record(const std::uint8_t* frame, std::size_t n, int lineBaud, const std::string& transport);

    // Length of the frame that starts `data` when it can be told from its first bytes, else 0.
    static std::size_t KnownFrameLength(const std::uint8_t* data, std::size_t n);

private:
    bool LoadFixtureFile(const std::string& path, std::string* error, int depth);
    struct Alias {
        std::uint8_t target;
        std::string transport;
    };
    Inverter* Find(std::uint8_t id);
    const Inverter* Find(std::uint8_t id) const;
    Inverter& Get(std::uint8_t id);
    void LogLocked(const std::uint8_t* frame, std::size_t n, int lineBaud, const std::string& transport);

    mutable std::mutex mutex_;
    std::map<std::uint8_t, std::unique_ptr<Inverter>> inverters_;
    std::map<std::uint8_t, Alias> aliases_;
    struct Unassigned {
        std::array<std::uint8_t, 16> serial;
        int baud;
        int wrongAcks;
        bool badCrc = false;
    };
    std::vector<Unassigned> unassigned_;
    std::vector<std::tuple<Table, std::uint16_t, std::uint16_t>> assignedStart_;
    Reply AutoIdLocked(const std::uint8_t* frame, std::size_t n, int lineBaud);
    Reply ServiceLocked(const std::uint8_t* frame, std::size_t n, int lineBaud, const std::string& transport,
                        std::int64_t writtenAtMs);
    std::vector<std::uint8_t> order_;  // IDs in the order they were added
    std::vector<RequestRecord> log_;
    std::function<void(const RequestRecord&)> observer_;
    std::int64_t startMs_ = 0;
    std::atomic<int> overlaps_{0};
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

// Splits a byte stream into frames: by the known length of the frame when its CRC holds,
// else at an idle gap.
class Framer {
public:
    void Add(const std::uint8_t* data, std::size_t n);
    // Takes the next complete frame; idle = no byte came for the idle gap.
    bool Next(std::vector<std::uint8_t>* frame, bool idle);
    bool Empty() const { return buffer_.empty(); }
    // The bytes so far start a frame of known length that is not complete yet.
    bool Incomplete() const;

private:
    std::vector<std::uint8_t> buffer_;
};

// Serves the bus over TCP on 127.0.0.1: raw RTU frames, no header, any number of connections.
class TcpEndpoint {
public:
    explicit TcpEndpoint(Bus& bus, std::uint16_t port = 0 /* ephemeral */,
                         const std::string& host = "127.0.0.1" /* must be 127.x.x.x */);
    ~TcpEndpoint();
    TcpEndpoint(const TcpEndpoint&) = delete;
    TcpEndpoint& operator=(const TcpEndpoint&) = delete;

    bool Ok() const;                  // listening was set up
    const std::string& Error() const; // why not
    std::uint16_t Port() const;
    void SetRefuse(bool refuse);      // stop listening / listen again on the same port
    void CloseConnections();
    void SetCloseAfterRequest(bool on);  // close each connection after one request, no reply
    int ConnectionCount() const;         // open connections
    // The most connections open at once since the endpoint was made: counted
    // at each accept, without those whose client has already closed its end.
    int PeakConnectionCount() const;
    int AcceptedCount() const;           // connections taken since it was made

    // A settled connection, as on the pseudo-terminal: a client on this
    // machine tells the bytes each of its sockets sent to an endpoint, and
    // settles the connection before it looks at what has come. Settle waits
    // (however long a loaded machine takes, up to 20 s for an endpoint that no
    // longer serves) until the endpoint has taken in all the socket sent and
    // its replies that are due at once have reached the socket (a late or
    // split reply keeps its own time). Nothing happens for a socket that is
    // not connected to a live endpoint.
    static void ClientSent(int socket, std::size_t bytes);
    static void Settle(int socket);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Serves the bus over a pseudo-terminal; the client opens SlavePath(). Only inverters whose
// baud equals the speed the client set on the line answer.
class PtyEndpoint {
public:
    explicit PtyEndpoint(Bus& bus);
    ~PtyEndpoint();
    PtyEndpoint(const PtyEndpoint&) = delete;
    PtyEndpoint& operator=(const PtyEndpoint&) = delete;

    bool Ok() const;
    const std::string& Error() const;
    std::string SlavePath() const;
    int LineBaud() const;   // the speed the client set, 0 when unknown
    // Puts bytes on the line towards the client outside any exchange (a second
    // master, line noise); false when they could not be written. They are on
    // the client's side when it returns.
    bool Inject(const std::vector<std::uint8_t>& bytes);

    // A settled line: what a client reads then depends on the simulated
    // inverters and their faults alone, not on how soon the simulator's thread
    // runs. The client's serial device tells the bytes it wrote (by the line's
    // path) and settles the line before it looks at what has come. The time of
    // each write is kept: a bootloader's packet pacing counts from it, and so
    // do a late reply's delay and a split reply's gap (on the steady clock the
    // client's own waits run on).
    static void ClientWrote(const std::string& slavePath, std::size_t bytes);
    // Waits (however long a loaded machine takes, up to 20 s for a simulator
    // that no longer serves) until the simulator has taken in all the client
    // wrote and put the replies that are due at once on the client's side (a
    // late or split reply keeps its own time: a part of it whose time has come
    // by this look is put there too), then runs the look hook. False when the
    // path is no simulator's line. An inverter answers in turn: a request that
    // comes while a reply is owed is taken up once that reply is out, and a
    // look waits until then.
    static bool Settle(const std::string& slavePath);
    // Runs at each settled look of the client at the line (what a second master
    // says meanwhile); nothing when empty.
    void SetLookHook(std::function<void()> hook);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Milliseconds on the steady clock, the simulator's time.
std::int64_t SteadyNowMs();

// Baud rate as a number for a termios speed constant, 0 when unknown; and back (B0 when unknown).
int BaudFromSpeed(unsigned speed);
unsigned SpeedFromBaud(int baud);

}  // namespace sim
