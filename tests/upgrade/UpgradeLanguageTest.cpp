// The upgrade's result window in the window's language.
#include "platform/Captions.h"
#include "tests/upgrade/SerialFixture.h"

namespace {

class UpgradeLanguage : public SerialUpgradeFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        SerialUpgradeFixture::SetUp();
        // The shipped language table in the program's folder.
        const QString table = QDir(files.path()).filePath(QStringLiteral("profile/LangTable.MMS"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(table).absolutePath()));
        ASSERT_TRUE(QFile::copy(QString::fromStdString(SourceFile("profiles/profile/LangTable.MMS").string()), table));
        window->LanguageIndex = GetParam();
        window->ApplyLanguage();
    }
    void TearDown() override
    {
        window->LanguageIndex = 0;
        SerialUpgradeFixture::TearDown();
    }

    QString Cell(const QString& english) const
    {
        const int row = FindLanguageRow(window->Grid_MultiLang, english);
        const QStringList cells = row > 0 ? window->Grid_MultiLang[static_cast<std::size_t>(row)] : QStringList();
        return GetParam() < cells.size() ? cells.at(GetParam()) : QString();
    }

    QTimer poke;
};

TEST_P(UpgradeLanguage, AStoppedUpgradeSaysSo)
{
    AddInverter(1, 3);
    HandOver(1);
    Load(TestMeta());
    const std::size_t before = ServiceCommands().size();
    QObject::connect(&poke, &QTimer::timeout, [&] {
        if (window->Wires.Runs().Held() && ServiceCommands().size() >= before + 4)
            window->Wires.Runs().RequestStop();
    });
    poke.start(2);
    Start();
    EXPECT_FALSE(bus.BootState(1).done);
    EXPECT_NE(Cell(QStringLiteral("Failed")), QStringLiteral("Failed"));
    EXPECT_EQ(resultTitle, Cell(QStringLiteral("Failed")));
    EXPECT_NE(Cell(QStringLiteral("Close")), QStringLiteral("Close"));
    EXPECT_EQ(resultClose, Cell(QStringLiteral("Close")));
    EXPECT_TRUE(resultCloseFits) << resultClose.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, UpgradeLanguage, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "German" : "French");
                         });

}  // namespace
