// Qt's own texts (the buttons of a question) in the window's language, and in
// English when Qt's translation cannot be read.
#include "platform/Captions.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One row per column of the window's languages: the column handed to UseStandardTexts, where Qt's
// translations are looked for, what UseStandardTexts must return, and the question's button texts
// joined with '|'.
struct StandardTextsCase {
    const char* name;
    int column;
    bool fromInstallation;  // else from a folder without translations
    // The return expected from UseStandardTexts: true only where a translation was loaded; column
    // 0 and the empty folder both give false.
    bool used;
    const char* buttons;
};

// gtest prints a failing parameter through this, so a case shows by its name and not as raw bytes.
void PrintTo(const StandardTextsCase& c, std::ostream* os)
{
    *os << c.name;
}

class StandardTexts : public ::testing::TestWithParam<StandardTextsCase> {
protected:
    // Going back to column 0 keeps a loaded German or French translation from reaching the next
    // case or test.
    void TearDown() override { UseStandardTexts(0); }
};

TEST_P(StandardTexts, TheQuestionsButtonsFollowTheColumn)
{
    const StandardTextsCase& c = GetParam();
    const QString installed = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (c.fromInstallation && !QFileInfo::exists(QDir(installed).filePath("qtbase_de.qm")))
        GTEST_SKIP() << "Qt's translations are not installed (scripts/setup.sh installs them)";
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    // An empty path selects Qt's installed translations; the empty temporary folder has no qtbase
    // file, so German falls back to English and the call returns false.
    EXPECT_EQ(UseStandardTexts(c.column, c.fromInstallation ? QString() : empty.path()), c.used);
    EXPECT_EQ(QuestionButtonTexts().join(QLatin1Char('|')), QString::fromUtf8(c.buttons));
}

INSTANTIATE_TEST_SUITE_P(Columns, StandardTexts,
                         ::testing::Values(StandardTextsCase{"German", 1, true, true, "&Ja|&Nein"},
                                           StandardTextsCase{"French", 2, true, true, "&Oui|&Non"},
                                           StandardTextsCase{"English", 0, true, false, "&Yes|&No"},
                                           StandardTextsCase{"GermanWithoutItsFile", 1, false, false, "&Yes|&No"}),
                         [](const ::testing::TestParamInfo<StandardTextsCase>& info) {
                             // gtest appends this to the test's name, so each name must be a plain
                             // identifier such as "GermanWithoutItsFile".
                             return std::string(info.param.name);
                         });

}  // namespace
