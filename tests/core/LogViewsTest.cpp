/*
 * Tests the log-view helpers on a real QPlainTextEdit and the protocol's delay functions under
 * Qt's event loop. It covers the line cap, the received-bytes line format and its size limit, and
 * that a red line's colour does not carry over into later lines. It also checks that the waits
 * last at least their time and run queued timer handlers while they wait.
 */
#include "core/LogViews.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QCoreApplication>
#include <QTextBlock>
#include <QTimer>
#include <chrono>

#include "core/Delay.h"

namespace {
void Fill(QPlainTextEdit& log, int lines)
{
    QStringList all;
    for (int i = 0; i < lines; ++i)
        all << QString::number(i);
    log.setPlainText(all.join('\n'));
}
}

TEST(LogViews, CappedLogClearsPastFiveThousandLines)
{
    QPlainTextEdit log;
    EXPECT_EQ(LogLineCount(&log), 0);
    AppendLogLineCapped(&log, "first");
    EXPECT_EQ(log.toPlainText(), "first");

    Fill(log, 5000);
    // At exactly 5000 lines the cap is not yet reached, so the line is appended, giving 5001. The
    // next append clears the log first and leaves only the new line.
    EXPECT_EQ(AppendLogLineCapped(&log, "next"), 0);
    EXPECT_EQ(LogLineCount(&log), 5001);
    EXPECT_EQ(AppendLogLineCapped(&log, "new"), 0);
    EXPECT_EQ(log.toPlainText(), "new");
}

TEST(LogViews, ReceivedBytesLine)
{
    QPlainTextEdit log;
    const std::uint8_t frame[] = {0x01, 0x03, 0xAB};
    EXPECT_EQ(LogRxBytes(&log, frame, 3), 0);
    EXPECT_EQ(log.toPlainText(), "   Rx: 01 03 AB ");

    std::vector<std::uint8_t> big(4097, 0x55);
    // 4097 bytes are refused with 1 and add no line; 4096 bytes are accepted.
    EXPECT_EQ(LogRxBytes(&log, big.data(), 4097), 1);
    EXPECT_EQ(LogLineCount(&log), 1);
    EXPECT_EQ(LogRxBytes(&log, big.data(), 4096), 0);
    EXPECT_EQ(LogLineCount(&log), 2);
    EXPECT_EQ(LogTxBytes(&log, frame, 3), 0);
    // After a transmit line the count still reads two.
    EXPECT_EQ(LogLineCount(&log), 2);
}

TEST(LogViews, RedLineKeepsTheTextColourOfLaterLines)
{
    QPlainTextEdit log;
    AppendLogLine(&log, "plain");
    AppendLogLineRed(&log, "alarm");
    AppendLogLine(&log, "after");
    EXPECT_EQ(log.toPlainText(), "plain\nalarm\nafter");
    const QTextDocument* doc = log.document();
    auto colourOf = [doc](int block) {
        return doc->findBlockByNumber(block).begin().fragment().charFormat().foreground().color();
    };
    EXPECT_EQ(colourOf(1), QColor(255, 0, 0));
    // Checks that the red format applies only to its own block and is not inherited by the line
    // appended after it.
    EXPECT_NE(colourOf(2), QColor(255, 0, 0));
}

TEST(Delay, ResponsiveWaitRunsPendingHandlers)
{
    // Both waits of the protocol handle the window's messages while they last.
    const std::pair<const char*, void (*)()> waits[] = {
        {"DelayWithMessages", [] { DelayWithMessages(30); }},
        {"ResponsiveWait", [] { ResponsiveWait(30); }},
    };
    bool fired[std::size(waits)] = {};
    for (std::size_t i = 0; i < std::size(waits); ++i) {
        // A zero-delay timer runs only when events are processed, so it firing proves the wait
        // pumped the queue.
        QTimer::singleShot(0, [&fired, i] { fired[i] = true; });
        waits[i].second();
        EXPECT_TRUE(fired[i]) << waits[i].first;
    }

    bool early = false;
    QTimer::singleShot(0, [&early] { early = true; });
    DelayWithMessages(9);  // below 10 ms: no wait, no pumping
    EXPECT_FALSE(early);
    // Drains the still-pending timer here, while early is alive; left queued, it would fire in a
    // later test and write to a dead stack variable.
    QCoreApplication::processEvents();
}

TEST(Delay, WaitsLastAtLeastTheirTimeAndHandleMessagesAsTheyCome)
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point start = Clock::now();
    EXPECT_EQ(WaitTenMilliseconds(), 1);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(10));

    // A timer due in the middle of the wait runs in it, the wait still ends at its time.
    Clock::duration firedAfter {};
    start = Clock::now();
    QTimer::singleShot(15, [&] { firedAfter = Clock::now() - start; });
    // The wait runs in whole 10 ms slices, so 45 gives at least 40 ms. The timer due at 15 ms must
    // fire inside that span, not after it.
    DelayWithMessages(45);  // 40 ms: whole slices of 10
    const Clock::duration took = Clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(40));
    EXPECT_GE(firedAfter, std::chrono::milliseconds(15));
    EXPECT_LE(firedAfter, took);
}
