/*
 * Wraps a POSIX serial terminal for the Modbus master. TermiosDevice opens a character device for
 * this program alone, sets it to raw 8N1 without flow control and reads only what is already
 * queued. Tcomm owns a SerialDevice, which is the injected one, the one from the maker set with
 * SetSerialDeviceMaker, or a TermiosDevice. It sends TxBuffer, fills RxBuffer and records the last
 * failure for SerialPortErrorText. Waits pump messages, so Open, Close and every read or discard
 * bump useCount_, and a wait that finds the count changed or PortHandle cleared gives up.
 */
#include "core/Rs232.h"

#include "platform/Timings.h"

#include "core/Delay.h"
#include "platform/Captions.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {
// Rates not listed, 9600 among them, fall to B9600; 2400, for example, opens at 9600 bps.
speed_t SpeedConstant(int bps)
{
    switch (bps) {
    case 4800: return B4800;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B9600;
    }
}

// Reads the errno left by the ioctl just before. ENOTTY, EINVAL and ENOTSUP mean the line does not
// exist and are ignored; any other errno is a failure.
bool ModemCallFailed()
{
    // Pseudo-terminals and some adapters have no modem lines.
    return errno != ENOTTY && errno != EINVAL && errno != ENOTSUP;
}
}

// Returns false on every failure and closes the descriptor on each such path, so fd_ stays -1.
// O_NONBLOCK keeps open from waiting on the line; it is cleared again below.
bool TermiosDevice::Open(const std::string& path)
{
    Close();
    inUse_ = false;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A terminal kept for exclusive use by another program.
        inUse_ = errno == EBUSY;
        return false;
    }
    struct stat st {};
    // Only a character device can be a terminal; regular files and directories are refused.
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // One master per port: the exclusive-use flag below does not stop root,
    // the lock does (every copy of the program takes it, whoever runs it). It
    // goes with the descriptor.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        inUse_ = errno == EWOULDBLOCK;
        ::close(fd);
        return false;
    }
    // With TIOCEXCL, a later open of this terminal fails with EBUSY, which is what sets inUse_ in
    // another copy.
    if (ioctl(fd, TIOCEXCL) != 0) {
        ::close(fd);
        return false;
    }
    // Writes are synchronous; reads only take what waits, so they never block.
    const int flags = fcntl(fd, F_GETFL);
    // Reads never block only because SetSpeed sets VMIN and VTIME to 0, so SetSpeed must run
    // before any read.
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

// Sets raw 8 data bits, no parity and one stop bit, with no RTS/CTS or XON/XOFF. CLOCAL makes the
// port ignore the modem control lines.
bool TermiosDevice::SetSpeed(int bps)
{
    termios tio {};
    if (fd_ < 0 || tcgetattr(fd_, &tio) != 0)
        return false;
    cfmakeraw(&tio);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // With VMIN and VTIME both 0, read returns at once with what is queued, or 0 when nothing is,
    // which is what ends Read's loop.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    const speed_t speed = SpeedConstant(bps);
    if (cfsetispeed(&tio, speed) != 0 || cfsetospeed(&tio, speed) != 0)
        return false;
    return tcsetattr(fd_, TCSANOW, &tio) == 0;
}

bool TermiosDevice::Purge(bool input, bool output)
{
    if (fd_ < 0)
        return false;
    // Purge(false, false) falls through to TCOFLUSH and flushes output.
    const int which = input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH;
    return tcflush(fd_, which) == 0;
}

bool TermiosDevice::ClearModemLines()
{
    if (fd_ < 0)
        return false;
    // DTR and RTS are dropped one at a time; a line the device lacks does not fail the call.
    for (int line : {TIOCM_DTR, TIOCM_RTS}) {
        if (ioctl(fd_, TIOCMBIC, &line) != 0 && ModemCallFailed())
            return false;
    }
    return true;
}

int TermiosDevice::Queued()
{
    int waiting = 0;
    if (fd_ < 0 || ioctl(fd_, FIONREAD, &waiting) != 0)
        return -1;
    return waiting;
}

// Loops until count bytes arrive, a read returns 0 or an error occurs, and retries EINTR. An error
// after some bytes returns those bytes, for example 5 when 8 were asked and 5 waited.
int TermiosDevice::Read(std::uint8_t* buffer, int count)
{
    if (fd_ < 0)
        return -1;
    int taken = 0;
    while (taken < count) {
        const ssize_t n = ::read(fd_, buffer + taken, static_cast<size_t>(count - taken));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return taken > 0 ? taken : -1;
        if (n == 0)
            break;
        taken += static_cast<int>(n);
    }
    return taken;
}

// A single write call; a short write returns its count, and Tcomm::Write checks only for a
// negative result.
int TermiosDevice::Write(const std::uint8_t* data, int count)
{
    if (fd_ < 0)
        return -1;
    ssize_t n;
    do {
        n = ::write(fd_, data, static_cast<size_t>(count));
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -1 : static_cast<int>(n);
}

void TermiosDevice::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

// Codes 2 to 5 select 19200 to 115200; every other code, 0 and 1 included, gives 9600.
int BaudRateOfCode(int baudCode)
{
    switch (baudCode) {
    case 2: return 19200;
    case 3: return 38400;
    case 4: return 57600;
    case 5: return 115200;
    default: return 9600;
    }
}

namespace {
// The function-local static exists before first use and stays empty until SetSerialDeviceMaker
// fills it.
std::function<std::unique_ptr<SerialDevice>()>& DeviceMaker()
{
    static std::function<std::unique_ptr<SerialDevice>()> maker;
    return maker;
}

// Falls back to TermiosDevice when no maker is set or the maker returns null.
std::unique_ptr<SerialDevice> MakeSerialDevice()
{
    std::unique_ptr<SerialDevice> device = DeviceMaker() ? DeviceMaker()() : nullptr;
    return device ? std::move(device) : std::make_unique<TermiosDevice>();
}
}  // namespace

void SetSerialDeviceMaker(std::function<std::unique_ptr<SerialDevice>()> maker)
{
    DeviceMaker() = std::move(maker);
}

// An injected device takes precedence over the maker.
Tcomm::Tcomm(std::unique_ptr<SerialDevice> device)
    : device_(device ? std::move(device) : MakeSerialDevice())
{
}

// An empty name gives an empty path, which Open treats as unnamed. A name starting with '/' is
// kept; any other gets the prefix, so "ttyUSB0" becomes "/dev/ttyUSB0".
std::string Tcomm::DevicePath(const QString& name)
{
    const QByteArray bytes = name.toLocal8Bit();
    const std::string text(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (text.empty())
        return {};
    return text.front() == '/' ? text : "/dev/" + text;
}

// Replies shorter than MediumReplyFrom get the short poll count, shorter than LongReplyFrom the
// medium one, and all others the long one.
int Tcomm::PollsFor(int expected)
{
    if (expected < MediumReplyFrom)
        return ShortReplyPolls;
    return expected < LongReplyFrom ? MediumReplyPolls : LongReplyPolls;
}

// The unit is at least 1 ms, so a zero timing still leaves a window.
int Tcomm::ReplyWindowMs(int expected)
{
    return PollsFor(expected) * std::max(1, Timings::Current().SerialReplyUnitMs);
}

int Tcomm::Open(const QString& name)
{
    Close();
    ++useCount_;
    name_ = name;
    failure_.reset();
    const std::string path = DevicePath(name);
    // A NUL would cut the path short at c_str, so such a name counts as unnamed.
    const bool named = !path.empty() && path.find('\0') == std::string::npos;
    if (!named || !device_->Open(path)) {
        // A port that another program (another copy of this one) has open is
        // named, so that the user knows which one to free.
        Dialogs::Current().Message(
            named && device_->InUse()
                ? CaptionLanguage::Text(QStringLiteral("COM Can't Open: %1 is in use by another program"))
                      .arg(QString::fromLocal8Bit(path.c_str()))
                : QStringLiteral("COM Can't Open"));
        return 1;
    }
    // PortHandle is set before SetSpeed, so after a failed SetSpeed the device stays open and
    // PortHandle stays set until Close.
    PortHandle = device_.get();
    if (!device_->SetSpeed(OpenBaudRate))
        return 1;
    BaudRate = OpenBaudRate;
    // Stale bytes in both directions are dropped before DTR and RTS are cleared; neither result is
    // checked.
    device_->Purge(true, true);
    device_->ClearModemLines();
    return 0;
}

// BaudRate takes the new rate even when no port is open; 1 is returned in that case.
int Tcomm::SetBaud(int baudCode)
{
    BaudRate = BaudRateOfCode(baudCode);
    if (!PortHandle)
        return 1;
    return device_->SetSpeed(BaudRate) ? 0 : 1;
}

int Tcomm::Close()
{
    ++useCount_;
    if (PortHandle)
        device_->Close();
    PortHandle = nullptr;
    return 0;
}

// errno is copied first, before any other call can change it. The 1 lets callers return the result
// directly, and Drain negates it to -1.
int Tcomm::Fail(bool writing)
{
    const int error = errno;
    failure_ = Failure{name_, writing, error};
    return 1;
}

// A refused write leaves failure_ empty, so SerialPortErrorText has nothing to report for it.
int Tcomm::Write(int count)
{
    failure_.reset();
    if (!PortHandle || Halted || count < 0 || count > TxBufferSize)
        return 1;
    return device_->Write(TxBuffer, count) < 0 ? Fail(true) : 0;
}

// Input is purged so that the oversized data does not start the next read.
int Tcomm::Overflow(int waiting)
{
    Dialogs::Current().Message(QStringLiteral("Rx Size > Buffer %1").arg(static_cast<unsigned>(waiting)));
    device_->Purge(true, false);
    RxBuffer[0] = 0;
    RxCount = 0;
    return 1;
}

int Tcomm::TakeWaiting(int waiting)
{
    if (waiting == 0)
        return 0;
    if (waiting > RxLimit)
        return Overflow(waiting);
    const int n = device_->Read(RxBuffer, waiting);
    if (n < 0)
        return Fail(false);
    RxCount = n;
    RxBuffer[n] = 0;
    return 0;
}

// A single read of whatever is queued, with no waiting; it returns 0 with RxCount 0 when nothing
// waits.
int Tcomm::ReadAvailable()
{
    RxCount = 0;
    ++useCount_;
    failure_.reset();
    if (!PortHandle)
        return 1;
    std::memset(RxBuffer, 0, sizeof RxBuffer);
    const int waiting = device_->Queued();
    if (waiting < 0)
        return Fail(false);
    return TakeWaiting(waiting);
}

// Reads no further than the frame end that FrameLength derives from the bytes so far, so a
// following frame stays queued. End is recomputed after each read, because Needed can grow once a
// header arrives. Example: frame needs 7, received 5, waiting 4: reads 2 and leaves 2 queued.
int Tcomm::TakeArrived(int waiting, const FrameLength* frame, int& received)
{
    while (waiting > 0) {
        const int end = frame ? std::min(frame->Needed(RxBuffer, received), RxLimit) : RxLimit;
        const int want = std::min(end - received, waiting);
        if (want <= 0)
            break;
        const int n = device_->Read(RxBuffer + received, want);
        if (n < 0)
            return Fail(false);
        if (n == 0)
            break;
        received += n;
        waiting -= n;
    }
    return 0;
}

// Deadlines are fixed from start, so time spent in handlers does not stretch the window. It
// returns 0 even for a short reply, and the caller judges RxCount.
int Tcomm::ReadExpected(int expected, const FrameLength* frame)
{
    RxCount = 0;
    failure_.reset();
    if (!PortHandle)
        return 1;
    const std::uint32_t use = ++useCount_;
    std::memset(RxBuffer, 0, sizeof RxBuffer);
    if (device_->Queued() < 0)
        return Fail(false);
    const Deadline start = WaitClock::now();
    const int pollMs = std::max(1, Timings::Current().SerialPollMs);
    // Example: a 300 ms window polled every 20 ms gives 15 polls; a window shorter than one poll
    // still gives 1.
    const int polls = std::max(1, ReplyWindowMs(expected) / pollMs);
    int received = 0;
    int fiveByteSightings = 0;
    for (int poll = 1; poll <= polls; ++poll) {
        DelayUntilWithMessages(start + poll * std::chrono::milliseconds(pollMs));
        // A handler run during the wait may have closed the port or read from it.
        if (!PortHandle || useCount_ != use)
            return 1;
        const int waiting = device_->Queued();
        if (waiting < 0)
            return Fail(false);
        // The size is checked before reading, so an oversized reply leaves no partial frame in
        // RxBuffer.
        if (waiting > RxLimit - received)
            return Overflow(received + waiting);
        if (TakeArrived(waiting, frame, received) != 0)
            return 1;
        const int whole = frame ? std::max(expected, frame->Needed(RxBuffer, received)) : expected;
        if (received >= whole)
            break;
        // Sightings count only while received stays at the exception length; once more bytes
        // arrive, none are added.
        if (received == ExceptionReplyLength && ++fiveByteSightings == ExceptionSightings)
            break;
    }
    RxCount = received;
    RxBuffer[received] = 0;
    return 0;
}

int Tcomm::Discard()
{
    failure_.reset();
    if (!PortHandle)
        return -1;
    ++useCount_;
    return Drain();
}

// Reads through 256-byte chunks until nothing waits, up to about RxBufferSize bytes. It returns
// the count, or -1 when a device call fails.
int Tcomm::Drain()
{
    std::uint8_t scratch[256];
    int discarded = 0;
    while (discarded < RxBufferSize) {
        const int waiting = device_->Queued();
        if (waiting < 0)
            return -Fail(false);
        if (waiting == 0)
            return discarded;
        const int n = device_->Read(scratch, std::min(waiting, static_cast<int>(sizeof scratch)));
        if (n < 0)
            return -Fail(false);
        if (n == 0)
            return discarded;
        discarded += n;
    }
    // A line that does not stop talking: the rest goes uncounted.
    device_->Purge(true, false);
    return discarded;
}

// Marks the answer to an unawaited request as owed. A negative window counts as 0, and the line is
// expected to be quiet once the window has passed.
void Tcomm::ExpectLateReply(int windowMs)
{
    replyOwed_ = true;
    owedWindowMs_ = std::max(0, windowMs);
    owedQuietAt_ = DeadlineAfter(owedWindowMs_);
}

// Until the quiet point, anything heard is drained, and each byte pushes that point one frame gap
// further out. It returns the bytes dropped, 0 when nothing is owed, and -1 when interrupted, in
// which case the reply stays owed.
int Tcomm::AwaitQuietLine()
{
    failure_.reset();
    if (!PortHandle)
        return -1;
    if (!replyOwed_)
        return 0;
    const std::uint32_t use = ++useCount_;
    const std::chrono::milliseconds poll(std::max(1, Timings::Current().SerialPollMs));
    const std::chrono::milliseconds gap(std::max(1, Timings::Current().SerialFrameGapMs));
    Deadline quietAt = owedQuietAt_;
    // A line that never falls quiet (noise, another master) holds the request
    // up no longer than a second window: what waits then is thrown away.
    const Deadline giveUp = std::max(quietAt, WaitClock::now()) + std::chrono::milliseconds(owedWindowMs_) + gap;
    int dropped = 0;
    while (true) {
        // A handler run during the wait may have closed, halted or read the
        // port; the reply stays owed to the request after.
        if (!PortHandle || Halted || useCount_ != use)
            return -1;
        const Deadline now = WaitClock::now();
        if (now >= quietAt || now >= giveUp)
            break;
        DelayUntilWithMessages(std::min({now + poll, quietAt, giveUp}));
        if (!PortHandle || Halted || useCount_ != use)
            return -1;
        const int heard = Drain();
        if (heard < 0)
            return -1;
        if (heard > 0) {
            dropped += heard;
            quietAt = std::max(quietAt, WaitClock::now() + gap);
        }
    }
    replyOwed_ = false;
    return dropped;
}

// A closed port and a failed query both read as 0.
int Tcomm::BytesWaiting()
{
    if (!PortHandle)
        return 0;
    const int waiting = device_->Queued();
    return waiting < 0 ? 0 : waiting;
}

// An error of 0 is replaced by EIO before strerror.
QString SerialPortErrorText(const Tcomm::Failure& failure)
{
    // A device call that failed without a reason of the system's failed at the
    // line itself.
    const QString why = QString::fromLocal8Bit(std::strerror(failure.error != 0 ? failure.error : EIO));
    return CaptionLanguage::Text(failure.writing ? QStringLiteral("Serial Port Error: %1 cannot be written to (%2)")
                                                 : QStringLiteral("Serial Port Error: %1 cannot be read (%2)"))
        .arg(failure.port, why);
}
