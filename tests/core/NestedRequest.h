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
        bool ok = false;
        std::uint16_t firstWord = 0;
    };

    void ArmNested(Modbus& master, std::int32_t reg, std::uint16_t count, std::uint8_t function)
    {
        armed_ = [this, &master, reg, count, function] {
            Nested.result = master.Request(reg, count, function);
            Nested.ok = master.ReplyOk(function);
            Nested.firstWord = master.ReplyWord(0);
        };
    }

    void AppendLog(Log log, const QString& line) override
    {
        RecordingDisplay::AppendLog(log, line);
        if (armed_ && line.startsWith(QStringLiteral("Tx:"))) {
            QTimer::singleShot(0, std::move(armed_));
            armed_ = nullptr;
        }
    }

    // Makes the outer request with the nested one armed: the nested request gets
    // its own reply (its first word `word`); the outer one fails, uncounted,
    // and leaves nothing that passes for its reply.
    void ExpectNestedTakesOver(Modbus& master, const std::int32_t (&outer)[3], const std::int32_t (&nested)[3],
                               std::uint16_t word)
    {
        const int countsBefore = master.NoReplyCount + master.CrcErrorCount;
        ArmNested(master, nested[0], static_cast<std::uint16_t>(nested[1]), static_cast<std::uint8_t>(nested[2]));
        EXPECT_EQ(master.Request(outer[0], static_cast<std::uint16_t>(outer[1]), static_cast<std::uint8_t>(outer[2])), 1);
        EXPECT_EQ(Nested.result, 0);
        EXPECT_TRUE(Nested.ok);
        EXPECT_EQ(Nested.firstWord, word);
        EXPECT_EQ(master.ReplyValid, 0);
        EXPECT_EQ(master.ReplyLength, 0);
        EXPECT_EQ(master.NoReplyCount + master.CrcErrorCount, countsBefore);
    }

    Outcome Nested;

private:
    std::function<void()> armed_;
};
