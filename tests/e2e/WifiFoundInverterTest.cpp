// Over Wi-Fi the ID scan finds nobody: the operations on "every found inverter"
// work on the inverter of the connection, at its address.
#include "tests/logging/LoggingFixture.h"
#include "tests/support/OpenPyxl.h"
#include "tests/support/SourceTree.h"

#include <filesystem>
#include <set>

namespace {

// Over the Wi-Fi link, requests go to ID 255 and are answered by simulated inverter 1, whose
// registers the fixture text sets. The serial scan results from SetUp name other IDs, so any
// request to 3 or 17 would show up in AddressedIds.
class WifiFoundInverter : public LoggingFixture {
protected:
    void SetUp() override
    {
        // The history fixture feeds the export test. The inline text gives inverter 1 the serial
        // "AB12" and the holding values 5 and 2500, which the settings log prints as 5.00 and
        // 2500.00.
        const std::filesystem::path fixture = SourceFile("sim/fixtures/history-export.txt");
        std::string error;
        ASSERT_TRUE(bus.LoadFixtureFile(fixture.string(), &error)) << error;
        ASSERT_TRUE(bus.LoadFixture("inverter 1\ninput 40975 \"AB12\"\nholding 48161 5 \nholding 33595 2500\n", &error))
            << error;
        // Timings::Current() is shared, so zeroing its pauses and retry waits keeps the export and
        // any retried request from sleeping during the test.
        Timings& t = Timings::Current();
        t.ExportSelectPauseMs = 0;
        t.ExportRetryWaitMs = 0;
        t.ExceptionRetryWaitMs = 0;
        DropWiredReaders();
        bus.AliasId(255, 1, "tcp");
        ServeTcp();
        // The alias and the TCP server are in place before the Wi-Fi radio is chosen, so the
        // connection it opens reaches inverter 1.
        ChooseTransport(window->Radio_ComWifi);
        // Inverters a scan found on a serial line earlier: not the ones this link reaches.
        Found({{3, 2}, {17, 1}});
    }

    // Gathers the slave ID of every request the bus recorded. Tests call ClearRequests first, so
    // setup traffic does not count.
    std::set<int> AddressedIds() const
    {
        std::set<int> ids;
        for (const auto& r : bus.Requests())
            ids.insert(r.id);
        return ids;
    }
};

TEST_F(WifiFoundInverter, TheGridSettingsSaveWritesTheConnectedInvertersSettings)
{
    // The Value column is empty and Scale is 1, so each value is read from the inverter and logged
    // with two decimals.
    Write("profile/ConfigModel.csv", "Name,Register,Value,Scale\r\nCountry,48161,,1\r\nMax Power,33595,,1\r\n");
    bus.ClearRequests();
    RunCommand(ActSaveGridSettings);
    EXPECT_EQ(dialogs.Messages, QStringList{"Done"});
    EXPECT_EQ(Read(QStringLiteral("ConfigLog/Config_2024_3_5_9_5_7.csv")).toStdString(),
              "ID,SN,Name,Address,Value\r\n"
              "255,AB12,Country,48161,5.00\r\n"
              "255,AB12,Max Power,33595,2500.00\r\n");
    EXPECT_EQ(AddressedIds(), std::set<int>{255});
    // The link's slave ID stays at 255 after the save.
    EXPECT_EQ(Link().SlaveId, 255);
}

TEST_F(WifiFoundInverter, ThePdmLogExportsTheConnectedInvertersHistory)
{
    bus.ClearRequests();
    RunCommand(ActExportQuarterLog);
    const QStringList files = Files(QStringLiteral("DataLog"));
    // One inverter gives exactly one workbook, named from the run's time.
    ASSERT_EQ(files, QStringList{"PdmLog_2024.3.5_090507.xlsx"});
    const PyxlBook book = ReadWithOpenPyxl(InFolder(QStringLiteral("DataLog/") + files[0]));
    ASSERT_TRUE(book.ok) << book.error.toStdString();
    for (const char* sheet : {"Event", "Quarter", "Pdm", "Error code"})
        EXPECT_EQ(book.Text(QString::fromLatin1(sheet), 1, 1), QStringLiteral("ID:255")) << sheet;
    EXPECT_EQ(book.Text(QStringLiteral("Event"), 2, 2), QStringLiteral("SF05-Temperature High"));
    EXPECT_EQ(book.Text(QStringLiteral("Pdm"), 3, 2), QStringLiteral("100"));
    EXPECT_EQ(book.Text(QStringLiteral("Quarter"), 5, 3), QStringLiteral("3"));
    EXPECT_EQ(book.Text(QStringLiteral("Error code"), 4, 2), QStringLiteral("77"));
    // Nothing of the other column blocks: one inverter only.
    EXPECT_TRUE(book.Text(QStringLiteral("Event"), 1, 4).isEmpty());
    // The history reads also went only to ID 255.
    EXPECT_EQ(AddressedIds(), std::set<int>{255});
}

}  // namespace
