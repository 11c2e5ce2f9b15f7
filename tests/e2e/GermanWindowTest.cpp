// The whole window in German against the simulator: every shipped mode, page
// and access level polled, and every caption the language table covers shown
// in German.
#include "core/Settings.h"
#include "layout/Designmode.h"
#include "platform/Captions.h"
#include "platform/GroupPanel.h"
#include "platform/PageControl.h"
#include "tests/support/LoopHarness.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRadioButton>

namespace {

bool ShownUnder(const QWidget* w, const QWidget* root)
{
    for (; w && w != root; w = w->parentWidget())
        if (w->isHidden())
            return false;
    return w == root;
}

class GermanWindow : public LoopFixture {
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(QDir(QCoreApplication::applicationDirPath()).filePath("profile/LangTable.MMS")))
            GTEST_SKIP() << "no shipped profile beside the test program";
        // What "./run --simulate" serves: every shipped page has registers to read.
        LoadSimFixture("simulate.txt");
        bus.AliasId(255, bus.Ids().front(), "tcp");
        ServeTcp();
        window->Combo_SelectMode->removeItem(window->Combo_SelectMode->findText(QStringLiteral("Test")));
        AccessSettings& access = AppSettings::Current().Access;
        savedAccess = access;
        access.LevelCodes[2] = AccessCodeHash::Make(QStringLiteral("3333"), QByteArray("salt"), 100);
        access.ForgetLastCode();
        window->LanguageIndex = 1;
        window->ApplyLanguage();
        table = window->Grid_MultiLang;
        ChooseTransport(window->Radio_ComWifi);
        Timings& t = Timings::Current();
        t.NetExchangeWaitMs = 0;
        t.ErrorPageWaitMs = 0;
        t.TestPageWaitMs = 0;
    }
    void TearDown() override
    {
        // The stored language stays as the program found it.
        window->LanguageIndex = 0;
        AppSettings::Current().Access = savedAccess;
        AppSettings::Current().Access.ForgetLastCode();
    }

    void ChooseMode(const QString& name)
    {
        const int index = window->Combo_SelectMode->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        if (name == QLatin1String("MegaPilot"))
            dialogs.InputAnswers.push_back(QStringLiteral("3333"));
        window->Combo_SelectMode->setCurrentIndex(index);
        window->Combo_SelectModeChange();
    }

    // The German cell of the caption's row when it differs from the caption;
    // empty when the table keeps it or has no row for it.
    QString German(const QString& caption) const
    {
        const int row = FindLanguageRow(table, caption);
        if (row == 0 || table[static_cast<std::size_t>(row)].size() < 2)
            return {};
        const QString cell = table[static_cast<std::size_t>(row)].at(1);
        return cell == caption ? QString() : cell;
    }

    // Every caption shown under `root` that the table has in German but that
    // still reads in English: labels and radio buttons the window translates,
    // group panels' titles, and any other black caption label.
    QStringList English(const QWidget* root, const QString& where) const
    {
        QStringList left;
        const auto note = [&](const QWidget* w, const QString& text) {
            if (!German(text).isEmpty())
                left << QStringLiteral("%1: %2 \"%3\"").arg(where, w->objectName(), text);
        };
        for (const QWidget* w : root->findChildren<QWidget*>()) {
            if (!ShownUnder(w, root))
                continue;
            if (const auto* panel = qobject_cast<const GroupPanel*>(w)) {
                note(w, panel->title());
            } else if (const auto* label = qobject_cast<const QLabel*>(w)) {
                if (Tag(label) == 1 || LabelColour(label) == ColourBlack)
                    note(w, label->text());
            } else if (const auto* radio = qobject_cast<const QRadioButton*>(w)) {
                if (Tag(radio) == 1)
                    note(w, radio->text());
            }
        }
        return left;
    }

    std::vector<QStringList> table;
    AccessSettings savedAccess;
};

TEST_F(GermanWindow, EveryModePageAndLevelShowsTheTablesCaptionsInGerman)
{
    QStringList english = English(window->Group_Top, QStringLiteral("frame")) +
                          English(window->Panel1, QStringLiteral("frame"));
    EXPECT_EQ(window->Label_SelectLanguage->text(), QStringLiteral("Deutsch"));
    // The Auto ID page, made as its first showing makes it.
    MakePanelControls(window->Scroll_AutoID->Canvas());
    english << English(window->Scroll_AutoID->Canvas(), QStringLiteral("Auto ID"));
    for (const char* name : {"Service3P", "Service1P", "ServiceJP", "MegaPilot"}) {
        const QString mode = QLatin1String(name);
        ChooseMode(mode);
        if (mode == QLatin1String("Service3P")) {
            for (const char* title : {"Label_GetAC1", "Label_GetAC2", "Label_GetAC3"})
                EXPECT_EQ(TextOf(QLatin1String(title)), QStringLiteral("Ausgang %1").arg(QLatin1Char(title[11])));
        }
        // Layout file n (the Main page, then the Config and Ctrl pages of levels
        // 1 to 3) on the page shown, one polling cycle each.
        Connect(7, [&](int cycle) {
            english << English(window->Scroll_Page1, QStringLiteral("%1/MonitorSet%2").arg(mode).arg(cycle - 1));
            if (cycle < 7) {
                window->CurrentLayoutPath =
                    window->BaseFolder + QStringLiteral("%1/MonitorSet%2.MMS").arg(mode).arg(cycle);
                LoadCurrentPageLayout(*window);
            }
        });
    }
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
    english.removeDuplicates();
    EXPECT_TRUE(english.isEmpty()) << english.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
