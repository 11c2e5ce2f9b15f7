/*
 * Sets up the main window with one simulated inverter, ID 1, loaded from the Japan fixture file,
 * and gives the Japan decode tests their shared tools. ShowJapan shows the twenty Japan groups and
 * Readers names the reader for each of them, which ReadAll and the stop-flag check loop over. The
 * input helpers drive edits, combo boxes and buttons by object name by emitting the same signals
 * or key events a user would cause. Pending, ClearPending and Mark let a test check the queued
 * command and tell labels a read has touched from those it has left alone.
 */
#pragma once

#include "tests/support/LoopHarness.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <filesystem>
#include <string>

// The window with the Japan groups shown and one simulated inverter (ID 1)
// holding the Japan fixture.
class JapanFixture : public LoopFixture {
protected:
    // The simulator data is loaded in the constructor, so it is in place before any test's SetUp
    // runs.
    JapanFixture()
    {
        LoadSimFixture("japan.txt");
        Found({{1, 1}});
    }

    // One group is shown for each reader in Readers, so every Japan reader has its labels on
    // screen.
    void ShowJapan()
    {
        ShowOnly(
            {"Group_JapanSet",        "Group_JapanVersion",   "Group_JapanSet3P",       "Group_UserSetJapan3P",
             "Group_JapanProtectSet", "Group_AntiIsland",     "Group_NightMode",        "Group_AntiIslandingSetting",
             "Group_JapUserSet_Old",  "Group_JapUserSet",     "Group_Japan_RemoteCtrl", "Group_JapanActivePower",
             "Group_RPR_OVGR",        "Group_KestrelMM",      "Group_KRL_ThermalEvent", "Group_KRL_OpvEvent",
             "Group_KRL_VinEvent",    "Group_KRL_OpvloEvent", "Group_KRL_SetPoint",     "Group_KRL_Energy"});
    }

    // These are the same twenty groups as in ShowJapan, with the two user-setting readers in
    // swapped order. ReadAll and the stop-flag check both loop over this list.
    static constexpr const char* Readers[] = {
        "ReadGroup_JapanSet",         "ReadGroup_JapanVersion",
        "ReadGroup_JapanSet3P",       "ReadGroup_UserSetJapan3P",
        "ReadGroup_JapanProtectSet",  "ReadGroup_AntiIsland",
        "ReadGroup_NightMode",        "ReadGroup_AntiIslandingSetting",
        "ReadGroup_JapUserSet",       "ReadGroup_JapUserSet_Old",
        "ReadGroup_Japan_RemoteCtrl", "ReadGroup_JapanActivePower",
        "ReadGroup_RPR_OVGR",         "ReadGroup_KestrelMM",
        "ReadGroup_KRL_ThermalEvent", "ReadGroup_KRL_OpvEvent",
        "ReadGroup_KRL_VinEvent",     "ReadGroup_KRL_OpvloEvent",
        "ReadGroup_KRL_SetPoint",     "ReadGroup_KRL_Energy",
    };

    // Every Japan reader once; false at the first that does not return 0.
    bool ReadAll()
    {
        for (const char* reader : Readers)
            if (Read(reader) != 0) {
                // The failing reader is named in the test failure, and the remaining readers are
                // skipped.
                ADD_FAILURE() << reader;
                return false;
            }
        return true;
    }

    void Enter(const QString& edit, const QString& text)
    {
        auto* line = Named<QLineEdit>(edit);
        ASSERT_NE(line, nullptr) << edit.toStdString();
        line->setText(text);
        // The Return key event is sent after the text is set, and sendEvent delivers it at once,
        // so the edit's Return handling sees the new text.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(line, &enter);
    }
    void Choose(const QString& combo, int index)
    {
        auto* box = Named<QComboBox>(combo);
        ASSERT_NE(box, nullptr) << combo.toStdString();
        // setCurrentIndex does not emit activated, which Qt raises only for user picks, so the
        // signal is emitted by hand once the index has been set. Handlers that read the box's
        // current index then see the same choice.
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    void Press(const QString& button)
    {
        auto* b = Named<QAbstractButton>(button);
        ASSERT_NE(b, nullptr) << button.toStdString();
        // Only the pressed signal is emitted here, so handlers that listen for clicks do not run.
        emit b->pressed();
    }
    void Click(const QString& button)
    {
        auto* b = Named<QAbstractButton>(button);
        ASSERT_NE(b, nullptr) << button.toStdString();
        // Emitting clicked directly does not toggle a checkable button's state. It only runs the
        // connected handlers.
        emit b->clicked(false);
    }
    bool Checked(const QString& radio) const
    {
        const auto* b = Named<QAbstractButton>(radio);
        // A missing button counts as unchecked rather than failing the test.
        return b && b->isChecked();
    }

    // (action, register, value) of the pending command.
    std::tuple<int, int, int> Pending() const
    {
        // Only action, register and value are compared here, and the value is widened to int.
        const PendingCommandRecord& p = window->ModbusLink.PendingCommand;
        return {p.PendingAction, p.PendingRegister, p.PendingValue};
    }
    // Resetting the record to its default lets a test expect (0, 0, 0) when nothing has been
    // queued.
    void ClearPending() { window->ModbusLink.PendingCommand = {}; }
    void Mark(const QString& label, const QString& text = QStringLiteral("keep"))
    {
        // The default text "keep" in black marks the label as untouched. A later blue colour or a
        // changed text shows that a read wrote to it.
        SetLabelText(Named<QLabel>(label), text, ColourBlack);
    }
};
