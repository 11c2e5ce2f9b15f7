#pragma once

#include "core/Modbus.h"
#include "tests/support/RecordingDisplay.h"

#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// A display that, once the next request has gone out (its "Tx:" line), makes
// another request at the first pump of the window, as a user handler would.
class NestedRequestDisplay : public RecordingDisplay {
public:
    struct Outcome {
        int result = -1;
        bool ran = false;
    };

    void ArmNested(Modbus& master, std::int32_t reg, std::uint16_t count, std::uint8_t function)
    {
        armed_ = [this, &master, reg, count, function] {
            Nested.ran = true;
            Nested.result = master.Request(reg, count, function);
        };
    }

    void AppendLog(Log log, const QString& line) override
    {
        RecordingDisplay::AppendLog(log, line);
        if (line.startsWith(QStringLiteral("Tx:")))
            ++SentFrames;
        if (armed_ && line.startsWith(QStringLiteral("Tx:"))) {
            QTimer::singleShot(0, std::move(armed_));
            armed_ = nullptr;
        }
    }

    // Makes the outer request with the nested one armed: the nested request is
    // refused without a frame and logged; the outer one completes with its own
    // reply (its first word `word`), counted as usual.
    void ExpectNestedRefused(Modbus& master, const std::int32_t (&outer)[3], const std::int32_t (&nested)[3],
                             std::uint16_t word)
    {
        const int refusedBefore = master.RefusedCount;
        const int sentBefore = SentFrames;
        const int txBefore = master.TxCount;
        ArmNested(master, nested[0], static_cast<std::uint16_t>(nested[1]), static_cast<std::uint8_t>(nested[2]));
        const auto function = static_cast<std::uint8_t>(outer[2]);
        EXPECT_EQ(master.Request(outer[0], static_cast<std::uint16_t>(outer[1]), function), 0);
        EXPECT_TRUE(master.ReplyOk(function));
        EXPECT_EQ(master.ReplyWord(0), word);
        EXPECT_TRUE(Nested.ran);
        EXPECT_EQ(Nested.result, 1);
        EXPECT_EQ(master.RefusedCount, refusedBefore + 1);
        EXPECT_EQ(SentFrames, sentBefore + 1);
        EXPECT_EQ(master.TxCount, txBefore + 1);
        EXPECT_TRUE(EventLog.filter(QStringLiteral("Error - Line Busy")).size() > 0);
        EXPECT_FALSE(master.LineBusy());
    }

    Outcome Nested;
    int SentFrames = 0;

private:
    std::function<void()> armed_;
};
