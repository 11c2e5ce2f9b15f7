#pragma once

#include "core/Clock.h"
#include "core/Crc.h"
#include "core/Rs232.h"
#include "tests/support/LoopHarness.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>
#include <map>
#include <tuple>

// 5 March 2024, 09:05:07 in the time zone of the tests (UTC).
inline constexpr std::time_t FixedNow = 1709629507;

// The window with its program folder in a temporary folder, the PC's clock
// fixed, and the file waits and grid-setting pauses cut to nothing.
class LoggingFixture : public LoopFixture {
protected:
    LoggingFixture()
    {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
        SetClockSource([] { return FixedNow; });
        window->ProgramFolderOverride = folder.path();
        DataLogOn = 0;
        DataLogRowCount = 0;
        Timings& t = Timings::Current();
        t.FileRetryWaitMs = 0;
        t.ReportRetryWaitMs = 0;
        t.GridSettingPauseMs = 0;
        t.UncheckedWritePauseMs = 0;
    }
    ~LoggingFixture() override { SetClockSource({}); }

    QString InFolder(const QString& relative) const { return QDir(folder.path()).filePath(relative); }
    QByteArray Read(const QString& relative) const
    {
        QFile f(InFolder(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
    }
    void Write(const QString& relative, const QByteArray& bytes) const
    {
        const QString path = InFolder(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QStringList Files(const QString& relative) const { return QDir(InFolder(relative)).entryList(QDir::Files); }
    QString StatusPanel(int index) const { return window->StatusBar->Panel(index); }

    // Every request the simulated inverters saw: ID, function, register, count or value.
    using Request = std::tuple<int, int, int, int>;
    std::vector<Request> Trace() const
    {
        std::vector<Request> trace;
        for (const auto& r : bus.Requests())
            trace.emplace_back(r.id, r.function, r.address + 1, r.countOrValue);
        return trace;
    }

    QTemporaryDir folder;
};

// A serial line to inverters whose holding and input registers are a map: it
// answers reads and writes at once, keeps written values only while `sticky`,
// and fails at the transport on the requests of function `failing`.
struct RegisterLine : SerialDevice {
    std::map<int, std::uint16_t> holding;
    std::map<int, std::uint16_t> input;
    bool sticky = true;
    std::uint8_t failing = 0;
    std::vector<std::tuple<int, int, int>> requests;  // function, register, count or value
    std::vector<std::uint8_t> reply;

    bool Open(const std::string&) override { return true; }
    bool SetSpeed(int) override { return true; }
    bool Purge(bool in, bool) override
    {
        if (in)
            reply.clear();
        return true;
    }
    bool ClearModemLines() override { return true; }
    int Queued() override { return static_cast<int>(reply.size()); }
    int Read(std::uint8_t* buffer, int count) override
    {
        count = std::min(count, static_cast<int>(reply.size()));
        std::copy_n(reply.begin(), count, buffer);
        reply.erase(reply.begin(), reply.begin() + count);
        return count;
    }
    int Write(const std::uint8_t* frame, int count) override
    {
        const int reg = (frame[2] << 8 | frame[3]) + 1;
        const int arg = frame[4] << 8 | frame[5];
        requests.emplace_back(frame[1], reg, arg);
        if (frame[1] == failing)
            return -1;
        if (frame[1] == 6) {
            if (sticky)
                holding[reg] = static_cast<std::uint16_t>(arg);
            reply.assign(frame, frame + count);
            return count;
        }
        const auto& table = frame[1] == 4 ? input : holding;
        reply = {frame[0], frame[1], static_cast<std::uint8_t>(2 * arg)};
        for (int i = 0; i < arg; ++i) {
            const auto it = table.find(reg + i);
            const std::uint16_t word = it == table.end() ? 0 : it->second;
            reply.push_back(static_cast<std::uint8_t>(word >> 8));
            reply.push_back(static_cast<std::uint8_t>(word & 0xFF));
        }
        const std::uint16_t crc = Crc16(reply.data(), reply.size());
        reply.push_back(static_cast<std::uint8_t>(crc & 0xFF));
        reply.push_back(static_cast<std::uint8_t>(crc >> 8));
        return count;
    }
    void Close() override {}
};

// A master on a RegisterLine, talking to inverter 1.
struct LineLink {
    LineLink() : device(new RegisterLine), link(std::unique_ptr<SerialDevice>(device))
    {
        link.TransportMode = TransportRs485;
        EXPECT_EQ(link.SerialPort.Open("ttyFAKE"), 0);
        link.SlaveId = 1;
    }
    RegisterLine* device;
    Modbus link;
};
