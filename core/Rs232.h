#pragma once

#include "core/Delay.h"
#include "core/FrameLength.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

// The operating-system side of a serial port. The real one is termios; tests
// may put a fake in its place.
class SerialDevice {
public:
    virtual ~SerialDevice() = default;
    // Opens a character device for exclusive use; false when it cannot.
    virtual bool Open(const std::string& path) = 0;
    // 8 data bits, no parity, 1 stop bit, no flow control, at bps.
    virtual bool SetSpeed(int bps) = 0;
    virtual bool Purge(bool input, bool output) = 0;
    // Clears DTR and RTS; lines without modem control are no failure.
    virtual bool ClearModemLines() = 0;
    // Bytes waiting in the input queue; -1 when the status cannot be read.
    virtual int Queued() = 0;
    virtual int Read(std::uint8_t* buffer, int count) = 0;
    virtual int Write(const std::uint8_t* data, int count) = 0;
    virtual void Close() = 0;
    // The last Open failed because another program holds the device.
    virtual bool InUse() const { return false; }
};

class TermiosDevice : public SerialDevice {
public:
    ~TermiosDevice() override { Close(); }
    bool Open(const std::string& path) override;
    bool SetSpeed(int bps) override;
    bool Purge(bool input, bool output) override;
    bool ClearModemLines() override;
    int Queued() override;
    int Read(std::uint8_t* buffer, int count) override;
    int Write(const std::uint8_t* data, int count) override;
    void Close() override;
    bool InUse() const override { return inUse_; }
    // The open descriptor, -1 when closed.
    int Descriptor() const { return fd_; }

private:
    int fd_ = -1;
    bool inUse_ = false;
};

// Makes the device of every serial port made from now on (the termios device
// when none is installed): tests put a device of their own in its place.
void SetSerialDeviceMaker(std::function<std::unique_ptr<SerialDevice>()> maker);

// Bit rate of a baud code: 2 19200, 3 38400, 4 57600, 5 115200, anything else 9600.
int BaudRateOfCode(int baudCode);

// The serial port: one adapter opened by its name, fixed buffers, and a read
// that waits for an expected number of bytes in short polls.
class Tcomm {
public:
    static constexpr int RxBufferSize = 8192;
    static constexpr int TxBufferSize = 512;
    static constexpr int RxLimit = 8190;  // more waiting than this is an overflow
    static constexpr int OpenBaudRate = 4800;
    // The polls of a read: 40 ms each, 4 of them for a reply of fewer than 10
    // bytes, 6 for one of 10 to 20 bytes, 10 for a longer one. Their time-out
    // goes by the timings' SerialReplyUnitMs, whose default is PollMs.
    static constexpr int PollMs = 40;
    static constexpr int ShortReplyPolls = 4;
    static constexpr int MediumReplyPolls = 6;
    static constexpr int LongReplyPolls = 10;
    static constexpr int MediumReplyFrom = 10;
    static constexpr int LongReplyFrom = 21;
    // A Modbus exception reply; seen at two polls it ends the read.
    static constexpr int ExceptionReplyLength = 5;
    static constexpr int ExceptionSightings = 2;

    explicit Tcomm(std::unique_ptr<SerialDevice> device = nullptr);
    Tcomm(const Tcomm&) = delete;
    Tcomm& operator=(const Tcomm&) = delete;

    // "/dev/" + name, or an absolute path as it is.
    static std::string DevicePath(const QString& name);
    // Number of polls of a read that expects `expected` bytes.
    static int PollsFor(int expected);
    // How long a read that expects `expected` bytes waits for them (by the timings).
    static int ReplyWindowMs(int expected);

    [[nodiscard]] int Open(const QString& name);
    [[nodiscard]] int SetBaud(int baudCode);
    int Close();
    [[nodiscard]] int Write(int count);
    [[nodiscard]] int ReadAvailable();
    // Waits in polls until `expected` bytes have come. With `frame`, bytes are
    // taken as they come and no further than the end of the frame they begin,
    // and a frame longer than `expected` is waited for whole (within the polls).
    // 1 also when a handler run during the wait closed the port or read from it.
    [[nodiscard]] int ReadExpected(int expected, const FrameLength* frame = nullptr);
    // Throws away what waits in the input queue; the number of bytes, -1 when
    // the port is closed or its status cannot be read.
    [[nodiscard]] int Discard();
    // A request went without a reply of its own (none came in time, or one
    // that was not its answer): its reply may still be on its way. The next
    // AwaitQuietLine waits for the line to fall quiet: `windowMs` from now,
    // and the frame gap after the last byte heard.
    void ExpectLateReply(int windowMs);
    // Before a request: when a reply may still come late, waits (handling the
    // window's messages) until the line is quiet, and throws away what is
    // heard meanwhile. The number of bytes thrown away; -1 when the port
    // closed or failed, the line was halted, or a handler read from the port
    // meanwhile. At once when no reply is owed.
    [[nodiscard]] int AwaitQuietLine();
    int BytesWaiting();

    // A failure of the system's on the open port (an adapter pulled out): the
    // port's name as it was opened, whether it could not be written to or not
    // be read, and the system's error. It tells about the last write, read,
    // discard or wait for a quiet line; a port closed, halted or used by a
    // handler meanwhile is no failure of the port.
    struct Failure {
        QString port;
        bool writing = false;
        int error = 0;
    };
    bool Failed() const { return failure_.has_value(); }
    // The failure, once: it is forgotten when taken.
    std::optional<Failure> TakeFailure() { return std::exchange(failure_, std::nullopt); }

    void OnReplyOk() {}
    void OnReplyFailed() {}
    bool IsOpen() const { return PortHandle != nullptr; }

    SerialDevice* PortHandle = nullptr;  // the device while open
    // Set while a run is being stopped: nothing is written, as on a broken line.
    bool Halted = false;
    std::uint8_t RxBuffer[RxBufferSize] = {};
    std::uint8_t TxBuffer[TxBufferSize] = {};
    int RxCount = 0;
    int BaudRate = 0;

private:
    int TakeWaiting(int waiting);
    int Overflow(int waiting);
    // Reads up to `waiting` bytes after the `received` ones, no further than `frame` allows.
    int TakeArrived(int waiting, const FrameLength* frame, int& received);
    // Reads and drops what waits; the number of bytes, -1 on failure.
    int Drain();
    // Notes a failed device call (errno tells why); returns 1.
    int Fail(bool writing);
    std::unique_ptr<SerialDevice> device_;
    QString name_;
    std::optional<Failure> failure_;
    // A late reply may still come: nothing heard until owedQuietAt_ is quiet.
    bool replyOwed_ = false;
    Deadline owedQuietAt_ {};
    int owedWindowMs_ = 0;
    // Changes whenever the port is opened, closed or read, so that a read that
    // pumped messages knows whether a handler used the port meanwhile.
    std::uint32_t useCount_ = 0;
};

// The message of a port's failure, in the window's language: "Serial Port
// Error: <port> cannot be read (<why>)", or "... cannot be written to (...)".
QString SerialPortErrorText(const Tcomm::Failure& failure);
