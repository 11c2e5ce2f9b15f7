#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <vector>

class FrameLength;
class Modbus;

// Which bridge program the BLE link talks to: only the one this program
// started. Every connection of the link to the [Network] bridge address is
// made here, and what was learnt of the bridge there is kept here.
class BridgeOwner {
public:
    // Who holds the bridge address, as the program there says. Failed: this
    // program's bridge cannot serve the link (its program could not be
    // started, nothing answers there, it stopped answering, it cannot open
    // its target).
    enum class Holder { None, Own, Other, Failed };

    explicit BridgeOwner(Modbus& link) : link_(link) {}
    BridgeOwner(const BridgeOwner&) = delete;
    BridgeOwner& operator=(const BridgeOwner&) = delete;

    // Connects socket `slot` to the bridge address and asks the program there
    // who started it (a read of the bridge's identity registers, and nothing
    // before it): every connection to the bridge address is asked so, and
    // only the bridge this program started is talked to. Own: this program
    // did. Other: anything else answered; the slot is closed, nothing more
    // goes there, and a message names who holds the address (also into
    // *why). None: nothing answered; the slot is closed. Holds the line while
    // it asks (None when the line is busy).
    Holder Connect(int slot, QString* why = nullptr);
    // Connect, asked again until this program's bridge answers; then its
    // target link is awaited and its relay switched on. With `startFirst` the
    // bridge program is started before the first asking (through
    // StartProgram; when it cannot be, that is said at once, and only a
    // bridge of this program still running serves), else when nothing
    // listens at the address. A connection refused is a bridge not listening
    // yet, asked again within bounded tries; one that takes the asking and
    // never answers is no bridge of this program: after a few such askings
    // the address is given up. Other and Failed: given up with one message
    // (also into *why, and kept until a new connection: Lost()), the slot
    // closed. None: stopped (the line halted or the polling cycle broken; a
    // wait for an answer ends at once then), or no StartProgram to start it
    // with; no message. No bridge is ever started on a stopped line. Holds
    // the line while it works.
    Holder ConnectOwn(int slot, QString* why = nullptr, bool startFirst = false);
    // ConnectOwn within an exchange that already holds the line (a request
    // whose connection has gone connects again).
    Holder ConnectOwnHeld(int slot, QString* why, bool startFirst = false);
    // Tells this program's bridge on the slot's connection to stop its relay
    // (the bridge then ends). Sends nothing when no bridge of this program was
    // confirmed there or its connection has gone; never connects again or
    // starts a bridge.
    void TellStop(int slot);
    // Ends every bridge program this link started that still runs, whether
    // it was ever connected or not (one just started, one whose connection
    // has gone): its target's line is free then. Connects nothing and sends
    // nothing on the line.
    void EndStarted();
    // Starts this program's bridge program (set by the window that owns the
    // link); false with the reason in *why when it cannot. *pid: the process
    // started (0 when not known).
    std::function<bool(QString* why, qint64* pid)> StartProgram;
    // The bridge link was given up with a message: while so, every request
    // over the bridge fails at once with no further message and no bridge is
    // started. A new link (Reset) or connection (ConnectOwn) clears it.
    [[nodiscard]] bool Lost() const { return !failure_.isEmpty(); }
    // A new link: nothing is known of what holds the bridge address.
    void Reset();

private:
    // What one asking of the bridge address found: nothing listening, a
    // connection that took the asking and gave no answer, this program's
    // bridge, something else, or a stop that cut the wait.
    enum class Answer { Refused, Silent, Own, Other, Stopped };
    Answer AskHeld(int slot, QString* why);
    // Connect with the line held.
    Holder ConnectHeld(int slot, QString* why);
    // Gives the bridge link up with `message`: shown once (unless `shown`
    // already), kept (Lost()) and into *why, the slot closed.
    Holder GiveUp(int slot, Holder holder, const QString& message, QString* why, bool shown = false);
    // Takes the bridge's reply to what was just sent on `slot` whole; the wait
    // for its first byte ends at once on a stop. 0 with the bytes in the
    // socket client; 1 when nothing came in time (*cut false) or the wait was
    // stopped (*cut true).
    int Receive(int slot, const FrameLength& whole, bool* cut);
    // The line is halted or the polling cycle is being broken.
    [[nodiscard]] bool Broken() const;
    // A read (function 3) of one of the bridge's own registers into *word, or
    // a write (function 6) of `value`, checked against its request; 1 when it
    // failed.
    int RegisterHeld(int slot, std::uint8_t function, int reg, std::uint16_t value, std::uint16_t* word);
    // A wait of the bridge's start-up: false when the line was halted or the
    // polling cycle broken meanwhile.
    bool Wait(int ms);

    Modbus& link_;
    // The bridge answered as this program's own at the last asking.
    bool confirmed_ = false;
    // The message with which the bridge link was given up.
    QString failure_;
    // The target the bridge named at the last asking that found it.
    QString target_;
    // The bridge programs started and not yet ended, by process ID.
    std::vector<qint64> started_;
};
