#pragma once

#include "platform/StatusPanels.h"
#include "tests/support/WindowHarness.h"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

// The main window with one simulated inverter (ID 1) on a serial line, every
// monitoring reader registered, and the fixture text loaded.
class LiveFixture : public WindowFixture {
protected:
    // (function, register, count or value) of a request.
    using Sent = std::tuple<int, int, int>;
    // Label name and expected text.
    using Expected = std::pair<const char*, QString>;

    explicit LiveFixture(const std::string& fixture)
    {
        std::string error;
        EXPECT_TRUE(bus.LoadFixture("inverter 1\n" + fixture, &error)) << error;
        ConnectSerial(1);
    }

    std::vector<Sent> SentRequests() const
    {
        std::vector<Sent> sent;
        for (const sim::RequestRecord& r : bus.Requests())
            sent.emplace_back(r.function, r.address + 1, r.countOrValue);
        return sent;
    }

    // Runs the cycle's readers once, from a clean request log.
    int Cycle()
    {
        bus.ClearRequests();
        return RunReadersOnce();
    }

    QString Panel(int index) const { return window->StatusBar->Panel(index); }

    void ExpectTexts(const std::vector<Expected>& table, ColourValue colour = ColourBlue) const
    {
        for (const auto& [name, text] : table) {
            EXPECT_EQ(TextOf(QString::fromLatin1(name)), text) << name;
            EXPECT_EQ(ColourOf(QString::fromLatin1(name)), colour) << name;
        }
    }
};
