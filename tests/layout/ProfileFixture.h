#pragma once

#include "app/Program.h"
#include "core/Settings.h"
#include "layout/Designmode.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/GroupPanel.h"
#include "platform/PageControl.h"
#include "platform/ScrollBox.h"
#include "shell/Main.h"
#include "tests/support/WindowHarness.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>
#include <memory>

// A base folder of small fixture files in a temporary folder.
class ProfileFolder {
public:
    QString Base() const { return dir_.path() + QLatin1Char('/'); }
    QString Path(const QString& relative) const { return Base() + relative; }

    void Write(const QString& relative, const QByteArray& text) const
    {
        const QString path = Path(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(text);
    }
    QByteArray Read(const QString& relative) const
    {
        QFile f(Path(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool Exists(const QString& relative) const { return QFileInfo::exists(Path(relative)); }
    void MakeFolder(const QString& relative) const { QDir().mkpath(Path(relative)); }

private:
    QTemporaryDir dir_;
};

// One open group in a layout file: its section, full height and place.
struct Placed {
    const char* section;
    int tag;
    int left;
    int top;
};

inline QByteArray LayoutText(std::initializer_list<Placed> open, const std::vector<const char*>& closed)
{
    QByteArray text;
    for (const Placed& p : open) {
        int sum = 0;
        for (const char* c = p.section; *c; ++c)
            sum += *c;
        text += "[" + QByteArray(p.section) + "]\r\nHeight=" + QByteArray::number(p.tag + LayoutHeightFactor * sum) +
                "\r\nTop=" + QByteArray::number(p.top) + "\r\nLeft=" + QByteArray::number(p.left) + "\r\n";
    }
    for (const char* section : closed)
        text += "[" + QByteArray(section) + "]\r\nHeight=40\r\n";
    return text;
}

// The text of a layout file: the groups given open, the closed ones with 40.
inline QByteArray LayoutText(std::initializer_list<Placed> open, std::initializer_list<const char*> closed = {})
{
    return LayoutText(open, std::vector<const char*>(closed));
}

// The same with every other section of the format closed, as a saved file holds them.
inline QByteArray FullLayoutText(std::initializer_list<Placed> open)
{
    std::vector<const char*> closed;
    for (const LayoutSection& s : LayoutSections()) {
        bool isOpen = false;
        for (const Placed& p : open)
            isOpen |= QByteArray(p.section) == s.section;
        if (!isOpen)
            closed.push_back(s.section);
    }
    return LayoutText(open, closed);
}

// The codes the tests use for levels 1, 2 and 3 (few iterations, to keep the tests fast).
inline const char* const TestCodes[3] = {"1111", "2222", "3333"};

// The main window started on a fixture base folder, with the test access codes
// and scripted dialogs.
class ProfileWindowFixture : public ::testing::Test {
protected:
    ProfileWindowFixture() : savedAccess(AppSettings::Current().Access)
    {
        AccessSettings& access = AppSettings::Current().Access;
        for (int i = 0; i < 3; ++i)
            access.LevelCodes[i] = AccessCodeHash::Make(QString::fromLatin1(TestCodes[i]),
                                                        QByteArray("salt-") + QByteArray::number(i), 100);
        access.ForgetLastCode();
    }
    ~ProfileWindowFixture() override
    {
        DropPendingWindowEvents();
        EndProgram(modules, window);
        AppSettings::Current().Access = savedAccess;
        AppSettings::Current().Access.ForgetLastCode();
    }

    // Builds the window and runs the start on the fixture folder.
    void Start()
    {
        window = std::make_unique<TForm_Main>();
        if (BeforeWiring)
            BeforeWiring(*window);
        modules = WireProgram(*window);
        window->ProgramFolderOverride = folder.Base();
        window->resize(1400, 900);
        window->show();
        window->FormShow();
    }

    template <class T = QWidget>
    T* Named(const QString& name) const
    {
        return FindControl<T>(window.get(), name);
    }

    // The panel by name; made on the Main page when the window has none of that name.
    GroupPanel* Group(const QString& name, int tag)
    {
        if (auto* panel = Named<GroupPanel>(name))
            return panel;
        auto* panel = new GroupPanel(name, window->Scroll_Page1->Canvas());
        panel->setObjectName(name);
        SetTag(panel, tag);
        panel->resize(200, 40);
        panel->hide();
        return panel;
    }

    // The start settings, an ordinary mode "Service3P" and the privileged
    // "MegaPilot", each with the same settings and its seven layout files.
    void WriteModes(const QByteArray& settings, const std::function<QByteArray(int)>& ordinaryPage,
                    const std::function<QByteArray(int)>& privilegedPage)
    {
        folder.Write("profile/PreviousSet.MMS", "[Search]\r\n");
        folder.Write("Service3P/MonitorSet.MMS", settings);
        folder.Write("MegaPilot/MonitorSet.MMS", settings);
        for (int n = 0; n <= 6; ++n) {
            folder.Write(QStringLiteral("Service3P/MonitorSet%1.MMS").arg(n), ordinaryPage(n));
            folder.Write(QStringLiteral("MegaPilot/MonitorSet%1.MMS").arg(n), privilegedPage(n));
        }
    }

    QStringList ModeNames() const
    {
        QStringList names;
        for (int i = 0; i < window->Combo_SelectMode->count(); ++i)
            names << window->Combo_SelectMode->itemText(i);
        return names;
    }

    // The user's choice of a mode in the combo.
    void ChooseMode(const QString& name)
    {
        const int index = window->Combo_SelectMode->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        window->Combo_SelectMode->setCurrentIndex(index);
        emit window->Combo_SelectMode->activated(index);
    }

    // The user's click on the tab at this index among the visible tabs.
    void ChooseTab(int visibleIndex)
    {
        const int page = window->PageControl->PageIndexOfVisible(visibleIndex);
        ASSERT_GE(page, 0);
        window->PageControl->QTabWidget::setCurrentIndex(page);
    }

    QList<int> VisiblePages() const
    {
        QList<int> pages;
        for (int i = 0; i < window->PageControl->PageCount(); ++i)
            if (window->PageControl->IsPageShown(i))
                pages << i;
        return pages;
    }

    // Adds to the window what a test needs before the modules bind their controls.
    std::function<void(TForm_Main&)> BeforeWiring;
    ProfileFolder folder;
    ScopedScriptedDialogs dialogs;
    AccessSettings savedAccess;
    std::unique_ptr<TForm_Main> window;
    std::vector<std::unique_ptr<Module>> modules;
};
