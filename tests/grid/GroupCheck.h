#pragma once

#include "platform/IndCapList.h"
#include "tests/grid/GridFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <span>

// What a reader shows: a label's text, and whether the pass paints it blue.
struct Shown {
    const char* label;
    const char* text;
    bool painted = true;
};

// An editor event and the command it leaves, or nothing (action 0).
struct Edited {
    const char* control;
    const char* text;  // an edit's text; a combo's item index as a number; "" to press a button
    int reg;
    int value;
    int action;
    const char* red;             // the label painted red; nullptr for none
    const char* list = nullptr;  // an Ind/Cap list scrolled to "Cap" first
};

class GroupCheck : public GridFixture {
protected:
    // Marks the labels, runs the reader once and checks texts and colours.
    void ExpectRead(const char* reader, std::span<const Shown> shown)
    {
        for (const Shown& s : shown)
            SetLabelText(Named<QLabel>(QString::fromLatin1(s.label)), QStringLiteral("x"), ColourRed);
        ASSERT_EQ(Read(reader), 0) << reader;
        for (const Shown& s : shown) {
            const QString label = QString::fromLatin1(s.label);
            EXPECT_EQ(TextOf(label), QString::fromUtf8(s.text)) << s.label;
            EXPECT_EQ(ColourOf(label), s.painted ? ColourBlue : ColourRed) << s.label;
        }
    }

    // Runs each editor event from an empty command and checks what it queued.
    void ExpectEdits(std::span<const Edited> edits)
    {
        for (const Edited& e : edits) {
            Clear();
            if (e.red)
                SetLabelText(Named<QLabel>(QString::fromLatin1(e.red)), QStringLiteral("x"), ColourBlue);
            if (e.list)
                Named<IndCapList>(QString::fromLatin1(e.list))->SetTopIndex(1);
            Act(e.control, QString::fromUtf8(e.text));
            if (e.list)
                Named<IndCapList>(QString::fromLatin1(e.list))->SetTopIndex(0);
            EXPECT_EQ(Pending(), std::make_tuple(e.action == 0 ? 0 : e.reg, e.action == 0 ? 0 : e.value, e.action))
                << e.control << " '" << e.text << "'";
            if (e.red) {
                EXPECT_EQ(ColourOf(QString::fromLatin1(e.red)), e.action != 0 ? ColourRed : ColourBlue) << e.control;
            }
        }
    }

    // Types into an edit and presses Enter, picks a combo item, or presses a button.
    void Act(const char* control, const QString& text)
    {
        QWidget* w = Named(QString::fromLatin1(control));
        ASSERT_NE(w, nullptr) << control;
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            const int index = text.toInt();
            combo->setCurrentIndex(index);
            emit combo->activated(index);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            emit button->pressed();
            emit button->clicked(false);
        } else {
            Enter(control, text);
        }
    }

    void Clear()
    {
        PendingCommandRecord& p = window->ModbusLink.PendingCommand;
        p.PendingRegister = 0;
        p.PendingValue = 0;
        p.PendingAction = 0;
        dialogs.Messages.clear();
    }
};
