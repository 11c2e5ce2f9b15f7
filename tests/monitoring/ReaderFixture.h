#pragma once

#include "platform/StatusPanels.h"
#include "tests/support/SourceTree.h"
#include "tests/support/WindowHarness.h"

#include <filesystem>
#include <string>
#include <vector>

// A label and the text a reader must show in it (in blue).
struct Expected {
    const char* label;
    const char* text;
};

// A reader, its group, its status title and the first register it asks for.
struct ReaderEntry {
    const char* reader;
    const char* group;
    const char* title;
    int firstRegister;
};

// The monitoring readers against a fixture of sim/fixtures on a pseudo-terminal.
class ReaderFixture : public WindowFixture {
protected:
    void Start(const char* fixture, std::uint8_t id = 1)
    {
        const std::string path =
            (SourceFile("sim/fixtures") / fixture).string();
        std::string error;
        ASSERT_TRUE(bus.LoadFixtureFile(path, &error)) << error;
        ConnectSerial(id);
    }

    void ExpectTexts(std::initializer_list<Expected> rows)
    {
        for (const Expected& row : rows) {
            const QString name = QString::fromLatin1(row.label);
            EXPECT_EQ(TextOf(name), QString::fromUtf8(row.text)) << row.label;
            EXPECT_EQ(ColourOf(name), ColourBlue) << row.label;
        }
    }

    // (register, function) of every request the inverter saw, in order.
    std::vector<std::pair<int, int>> Sent() const
    {
        std::vector<std::pair<int, int>> sent;
        for (const sim::RequestRecord& r : bus.Requests())
            sent.emplace_back(r.address + 1, r.function);
        return sent;
    }

    // Each reader alone: its group shown, its title in panel 2, its first register asked for.
    void ExpectEntries(std::initializer_list<ReaderEntry> rows)
    {
        for (const ReaderEntry& row : rows) {
            ShowOnly({row.group});
            bus.ClearRequests();
            window->StatusBar->SetPanel(2, QString());
            EXPECT_EQ(Read(row.reader), 0) << row.group;
            EXPECT_EQ(window->StatusBar->Panel(2), QString::fromLatin1(row.title)) << row.group;
            const auto sent = bus.Requests();
            ASSERT_FALSE(sent.empty()) << row.group;
            EXPECT_EQ(sent.front().address + 1, row.firstRegister) << row.group;
        }
    }
};
