#pragma once

#include "tests/support/LoopHarness.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// The window with the storage groups, one simulated hybrid inverter (ID 1, 9600
// baud) and its power meter (ID 252, 19200 baud) from the storage fixture.
class StorageFixture : public LoopFixture {
protected:
    StorageFixture()
    {
        LoadSimFixture("storage.txt");
        Found({{1, 1}});
        Timings::Current().ExceptionRetryWaitMs = 10;
    }

    // Runs the processor's case of a code at once, as the processor would, on the
    // line the test opened; its result.
    int RunCase(std::int32_t code, std::int32_t reg = 0, std::uint16_t value = 0)
    {
        const CommandCase* run = window->Wires.FindCommand(code);
        EXPECT_NE(run, nullptr) << code;
        if (!run)
            return -1;
        PendingCommandRecord cmd{reg, value, 0, code, 0};
        CommandContext context{Link(), *window, cmd, false};
        return (*run)(context);
    }

    using Texts = std::vector<std::pair<const char*, const char*>>;

    // Shows exactly these group panels, each open at its full height (its Tag).
    void ShowOnly(std::initializer_list<const char*> groups)
    {
        LoopFixture::ShowOnly(groups);
        for (const char* name : groups)
            if (QWidget* panel = Named(QString::fromLatin1(name)))
                panel->resize(panel->width(), static_cast<int>(Tag(panel)));
    }

    // Every label of the list shows its text.
    void ExpectTexts(const Texts& texts, const char* context)
    {
        for (const auto& [label, text] : texts)
            EXPECT_EQ(TextOf(QString::fromLatin1(label)), QString::fromUtf8(text)) << context << ": " << label;
    }

    void Enter(const char* edit, const QString& text)
    {
        auto* line = Named<QLineEdit>(QString::fromLatin1(edit));
        ASSERT_NE(line, nullptr) << edit;
        line->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(line, &enter);
    }

    // The user picks item `index` of a list.
    void Pick(const char* combo, int index)
    {
        auto* box = Named<QComboBox>(QString::fromLatin1(combo));
        ASSERT_NE(box, nullptr) << combo;
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    // (action, register, value, second value) of the pending command.
    std::tuple<int, int, int, int> Pending() const
    {
        const PendingCommandRecord& p = window->ModbusLink.PendingCommand;
        return {p.PendingAction, p.PendingRegister, p.PendingValue, p.PendingValue2};
    }

    void ClearPending() { window->ModbusLink.PendingCommand = {}; }

    // Requests of the log to one slave ID, and the line speeds they came at.
    std::vector<sim::RequestRecord> RequestsOfId(std::uint8_t id) const
    {
        std::vector<sim::RequestRecord> out;
        for (const auto& r : bus.Requests())
            if (r.id == id)
                out.push_back(r);
        return out;
    }
};
