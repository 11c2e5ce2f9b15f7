#include "platform/Pump.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <optional>
#include <poll.h>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;

// How late a timer of the window may fire.
constexpr std::chrono::milliseconds TimerSlack(1);

// Waits up to ms for the descriptor to have data; true when it has.
bool PollReadable(int fd, int ms)
{
    pollfd p {};
    p.fd = fd;
    p.events = POLLIN;
    int r;
    do {
        r = ::poll(&p, 1, ms);
    } while (r < 0 && errno == EINTR);
    return r != 0;  // an error counts as readable: the read that follows tells it
}
}

void PumpMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void AwaitMessages(Clock::time_point deadline, int readable)
{
    using namespace std::chrono;
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero())
        return;
    // The timers of the window fire on whole milliseconds, a little late: they
    // end the wait a little before the deadline, and a plain sleep the rest.
    const milliseconds early = floor<milliseconds>(left) - TimerSlack;
    // Only the thread of the window has its messages to handle.
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->thread() != QThread::currentThread() || early <= milliseconds::zero()) {
        if (readable >= 0)
            PollReadable(readable, static_cast<int>(ceil<milliseconds>(left).count()));
        else
            std::this_thread::sleep_until(deadline);
        return;
    }
    if (readable >= 0 && PollReadable(readable, 0))
        return;
    // The timer ends the wait, the notifier when data comes.
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(early);
    std::optional<QSocketNotifier> notifier;
    if (readable >= 0)
        notifier.emplace(static_cast<qintptr>(readable), QSocketNotifier::Read);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
