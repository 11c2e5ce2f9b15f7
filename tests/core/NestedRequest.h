#pragma once

#include "core/Modbus.h"
#include "tests/support/RecordingDisplay.h"

#include <QTimer>
#include <functional>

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

    Outcome Nested;

private:
    std::function<void()> armed_;
};
