#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <string>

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
    // The open descriptor, -1 when closed.
    int Descriptor() const { return fd_; }

private:
    int fd_ = -1;
};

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
    static constexpr int PollMs = 40;

    explicit Tcomm(std::unique_ptr<SerialDevice> device = nullptr);
    Tcomm(const Tcomm&) = delete;
    Tcomm& operator=(const Tcomm&) = delete;

    // "/dev/" + name, or an absolute path as it is.
    static std::string DevicePath(const QString& name);

    int Open(const QString& name);
    int SetBaud(int baudCode);
    int Close();
    int Write(int count);
    int ReadAvailable();
    int ReadExpected(int expected);
    int BytesWaiting();
    void OnReplyOk() {}
    void OnReplyFailed() {}
    bool IsOpen() const { return PortHandle != nullptr; }

    SerialDevice* PortHandle = nullptr;  // the device while open
    std::uint8_t RxBuffer[RxBufferSize] = {};
    std::uint8_t TxBuffer[TxBufferSize] = {};
    int RxCount = 0;
    int BaudRate = 0;

private:
    int TakeWaiting(int waiting);
    std::unique_ptr<SerialDevice> device_;
};
