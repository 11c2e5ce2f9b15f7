#pragma once

#include "tests/support/LoopHarness.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <filesystem>
#include <string>

// The window with the grid settings' groups shown, one simulated inverter (ID 1)
// with the shipped grid-settings fixture, and a base folder of the test's own.
class GridFixture : public LoopFixture {
protected:
    GridFixture()
    {
        LoadSimFixture("grid-settings.txt");
        EXPECT_TRUE(base.isValid());
        window->BaseFolder = base.path() + QLatin1Char('/');
        window->ProgramFolderOverride = base.path();
        // The working folder is searched for files too: the base folder stands for it.
        QDir::setCurrent(base.path());
        Found({{1, 1}});
    }
    ~GridFixture() override { QDir::setCurrent(savedWorkingFolder); }

    // A file under the base folder.
    void WriteFile(const QString& path, const QByteArray& bytes)
    {
        const QString full = base.filePath(path);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(full).path()));
        QFile file(full);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void Enter(const char* edit, const QString& text)
    {
        auto* line = Named<QLineEdit>(QString::fromLatin1(edit));
        ASSERT_NE(line, nullptr) << edit;
        line->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(line, &enter);
    }

    // (register, value, action) of the pending command.
    std::tuple<int, int, int> Pending() const
    {
        const PendingCommandRecord& p = window->ModbusLink.PendingCommand;
        return {p.PendingRegister, p.PendingValue, p.PendingAction};
    }

    QString savedWorkingFolder = QDir::currentPath();
    QTemporaryDir base;
};
