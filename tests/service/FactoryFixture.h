#pragma once

#include "tests/support/LoopHarness.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <filesystem>
#include <string>

// The window with the shipped factory fixture on the simulator (inverters 1
// to 3), inverter 1 current over the pseudo-terminal, and a program folder of
// the test's own; the serial line's waits cut short.
class FactoryFixture : public LoopFixture {
protected:
    using Writes_ = std::vector<std::pair<int, int>>;

    FactoryFixture()
    {
        LoadSimFixture("factory.txt");
        EXPECT_TRUE(folder.isValid());
        window->ProgramFolderOverride = folder.path();
        Found({{1, 1}});
        // The simulator answers at once: the line's turn-around and reply looks need no real time.
        Timings::Current().SerialTurnWaitMs = 0;
        Timings::Current().SerialPollMs = 1;
    }

    void Enter(const char* edit, const QString& text)
    {
        auto* line = Named<QLineEdit>(QString::fromLatin1(edit));
        ASSERT_NE(line, nullptr) << edit;
        line->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(line, &enter);
    }

    void Click(const char* button)
    {
        auto* b = Named<QAbstractButton>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }

    // A mouse press on a radio button, as its handler takes it.
    void Press(const char* radio)
    {
        auto* b = Named<QAbstractButton>(QString::fromLatin1(radio));
        ASSERT_NE(b, nullptr) << radio;
        emit b->pressed();
    }

    void Choose(const char* combo, int index)
    {
        auto* box = Named<QComboBox>(QString::fromLatin1(combo));
        ASSERT_NE(box, nullptr) << combo;
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    // Connects over the pseudo-terminal and runs one step per cycle; the writes
    // of each step's command (and of the readers of the next cycle) by step.
    std::vector<Writes_> RunSteps(const std::vector<std::function<void()>>& steps)
    {
        std::vector<Writes_> written;
        std::size_t seen = 0;
        bus.ClearRequests();
        Connect(static_cast<int>(steps.size()) + 1, [&](int cycle) {
            const Writes_ all = Writes();
            if (cycle > 1)
                written.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
            seen = all.size();
            if (cycle <= static_cast<int>(steps.size()))
                steps[static_cast<std::size_t>(cycle - 1)]();
        });
        return written;
    }

    QTemporaryDir folder;
};
