#include "core/AutoId.h"
// The country set against the simulator: the supported-country list built from
// the logic-country file and the inverter's flags, the country shown, the other
// rows, and the commands that set the country and rebuild the list.
#include "core/Registers.h"
#include "grid/Countries.h"
#include "platform/StatusPanels.h"
#include "tests/grid/GridFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using Written = std::vector<std::pair<int, int>>;
using P = std::tuple<int, int, int>;

// Line n is the name of country code n; a line of 150 characters does not
// shift the codes after it.
const QByteArray kLogicIds = "DEFAULT\r\nCUSTOM\r\nItaly\r\naustria\r\nBelgium\r\n\r\nZimbabwe\r\nzeta\r\n Blank\r\n"
                             "Not flagged\r\nCustomer\r\n" +
    QByteArray(150, 'L') + "\r\nEND\r\nAfter the end\r\n";

class Country : public GridFixture {
protected:
    Country()
    {
        WriteFile(QStringLiteral("LogicCountry/LogicID.MMS"), kLogicIds);
        // Lines 0 to 4, 6 to 8 and 10 to 13 are supported; 9 is not.
        bus.SetInput(1, 41269, 0x3DDF);
        ConnectSerial(1);
        ShowOnly({"Group_Country"});
    }

    QStringList Items(const char* combo) const
    {
        QStringList items;
        const auto* c = Named<QComboBox>(QString::fromLatin1(combo));
        for (int i = 0; i < c->count(); ++i)
            items << c->itemText(i);
        return items;
    }

    int FlagReads() const { return RequestsTo(RegCountryFlags, FcReadInput); }
};

TEST_F(Country, TheListFollowsTheFlagsAndTheFileInTheSortedOrder)
{
    bus.SetHolding(1, 48161, 10);
    EXPECT_EQ(Read("ReadGroup_Country"), 0);
    EXPECT_EQ(window->StatusBar->Panel(2), "Country...");
    // Upper-case letters before lower-case ones; names from "z" on, blanks, unflagged
    // lines and lines after "END" are not offered.
    const QStringList offered = {"Belgium",  "CUSTOM", "Customer", "DEFAULT", "Italy", QString(150, QLatin1Char('L')),
                                 "Zimbabwe", "austria"};
    EXPECT_EQ(Items("Combo_Country"), offered);
    EXPECT_EQ(Named<QComboBox>(QStringLiteral("Combo_Country"))->currentIndex(), -1);
    EXPECT_EQ(std::vector<int>(window->SortedCountryIds.begin(), window->SortedCountryIds.begin() + 8),
              (std::vector<int>{4, 1, 10, 0, 2, 11, 6, 3}));
    EXPECT_EQ(window->LogicIdCount, 12);
    // The code read is shown by name in the pass that built the list.
    EXPECT_EQ(TextOf("Label_Country"), "Customer");
    EXPECT_EQ(ColourOf("Label_Country"), ColourBlue);
    // The file is taken from the base folder, and the log says which one.
    EXPECT_TRUE(window->List_Event->toPlainText().contains(base.filePath(QStringLiteral("LogicCountry/LogicID.MMS"))));

    // 0 and 1 have their own names; a code the list does not name, or one past
    // the table, shows as the number.
    const std::vector<std::pair<int, const char*>> codes = {{1, "CUSTOM"}, {9, "9"}, {65535, "65535"}};
    for (const auto& [code, text] : codes) {
        bus.SetHolding(1, 48161, static_cast<std::uint16_t>(code));
        EXPECT_EQ(Read("ReadGroup_Country"), 0);
        EXPECT_EQ(TextOf("Label_Country"), QString::fromLatin1(text)) << code;
    }
    // Built once in this connection, however many codes it did not name.
    EXPECT_EQ(FlagReads(), 1);
}

TEST_F(Country, TheListIsBuiltOncePerConnectionAndAgainOnRefresh)
{
    bus.SetInput(1, 41269, 0);  // nothing supported: the list stays empty
    bus.SetHolding(1, 48161, 2);
    for (int pass = 0; pass < 2; ++pass)
        EXPECT_EQ(Read("ReadGroup_Country"), 0);
    EXPECT_EQ(FlagReads(), 1);
    EXPECT_EQ(TextOf("Label_Country"), "2");

    // The refresh button's command rebuilds it now; a new connection once more.
    bus.SetInput(1, 41269, 0x0004);
    EXPECT_FALSE(IsShown(Named(QStringLiteral("Button3"))));
    Named<QPushButton>(QStringLiteral("Button3"))->click();
    EXPECT_EQ(Link().PendingCommand.PendingAction, ActRefreshLogicIds);
    EXPECT_EQ(window->ExecutePendingCommand(), 0);
    EXPECT_EQ(FlagReads(), 2);
    EXPECT_EQ(Items("Combo_Country"), QStringList({"Italy"}));
    window->Wires.LinkClosed();
    bus.SetHolding(1, 48161, 9);
    EXPECT_EQ(Read("ReadGroup_Country"), 0);
    EXPECT_EQ(Read("ReadGroup_Country"), 0);
    EXPECT_EQ(FlagReads(), 3);

    // Flags that cannot be read leave the list as it was, after five tries.
    grid::SupportedCountries countries(Named<QComboBox>(QStringLiteral("Combo_Country")), nullptr,
                                       [this] { return QStringList{base.path()}; });
    bus.SetFault(1, {sim::FaultKind::Exception, 5});
    bus.ClearRequests();
    EXPECT_EQ(countries.LoadSupportedCountries(Link(), *window), 1);
    EXPECT_EQ(FlagReads(), 5);
    EXPECT_EQ(Items("Combo_Country"), QStringList({"Italy"}));
}

TEST_F(Country, ChoosingACountryWritesItsCode)
{
    EXPECT_EQ(Read("ReadGroup_Country"), 0);
    auto* combo = Named<QComboBox>(QStringLiteral("Combo_Country"));
    combo->activated(4);  // "Italy"
    EXPECT_EQ(Pending(), P(48161, 4, ActSetLogicCountry));
    EXPECT_EQ(ColourOf("Label_Country"), ColourRed);
    bus.ClearRequests();
    EXPECT_EQ(window->ExecutePendingCommand(), 0);
    EXPECT_EQ(Writes(), Written({{48161, 2}}));

    // Without the file the list offers "NONE", which has no code: nothing is written.
    QFile::remove(base.filePath(QStringLiteral("LogicCountry/LogicID.MMS")));
    Link().PendingCommand.PendingAction = ActRefreshLogicIds;
    EXPECT_EQ(window->ExecutePendingCommand(), 0);
    EXPECT_EQ(Items("Combo_Country"), QStringList({"NONE"}));
    combo->activated(0);
    bus.ClearRequests();
    EXPECT_EQ(window->ExecutePendingCommand(), 0);
    EXPECT_EQ(Writes(), Written{});
    EXPECT_EQ(dialogs.Messages, QStringList({"No country code for this choice: the country is not changed."}));
}

TEST_F(Country, TheOtherRowsReadAndWriteTheirRegisters)
{
    const struct {
        std::uint16_t shortTime, longTime, baud, language;
        const char *reclosure, *baudText, *languageText;
    } reads[] = {
        {30000, 0, 4, 5, "300 sec", "38400", "Nederlands"},
        {30000, 301, 0, 7, "301 sec", "2400", ""},
        {6000, 300, 9, 0, "60 sec", "2400", "English"},  // an unknown speed keeps its text
    };
    for (const auto& r : reads) {
        bus.SetHolding(1, 48154, r.shortTime);
        bus.SetHolding(1, 48153, r.longTime);
        bus.SetHolding(1, 33821, r.baud);
        bus.SetHolding(1, 48162, r.language);
        EXPECT_EQ(Read("ReadGroup_Country"), 0);
        EXPECT_EQ(TextOf("Label_ReclosureSet"), QString::fromLatin1(r.reclosure));
        EXPECT_EQ(TextOf("Label_Baudrate"), QString::fromLatin1(r.baudText));
        EXPECT_EQ(TextOf("Label_LanguageSelect"), QString::fromLatin1(r.languageText));
    }
    EXPECT_EQ(TextOf("Label_InverterID"), "1");
    EXPECT_EQ(TextOf("Label_StartUpTime"), "60.00 sec");

    // Neither reclosure register answers: "0 sec", not painted.
    SetLabelText(Named<QLabel>(QStringLiteral("Label_ReclosureSet")), QStringLiteral("x"), ColourRed);
    bus.SetFault(1, {sim::FaultKind::Exception, 4});
    EXPECT_EQ(Read("ReadGroup_Country"), 0);
    EXPECT_EQ(TextOf("Label_ReclosureSet"), "0 sec");
    EXPECT_EQ(ColourOf("Label_ReclosureSet"), ColourRed);

    const struct {
        const char* edit;
        const char* text;
        P queued;  // (0, 0, 0): refused
    } edits[] = {
        {"Edit_ReclosureSet", "300", {48154, 30000, ActWriteRegister}},
        {"Edit_ReclosureSet", "301", {48153, 301, ActWriteRegister}},
        {"Edit_ReclosureSet", "-5", {0, 0, 0}},
        {"Edit_ReclosureSet", "1.5", {0, 0, 0}},
        {"Edit_InverterID", "5", {48163, 5, ActWriteRegister}},
        {"Edit_InverterID", "0", {0, 0, 0}},
        {"Edit_InverterID", "254", {0, 0, 0}},
        {"Edit_InverterID", "", {0, 0, 0}},
        {"Edit_StartUpTime", "1.5", {33592, 150, ActWriteRegister}},
    };
    for (const auto& e : edits) {
        Link().PendingCommand = {};
        Enter(e.edit, QString::fromLatin1(e.text));
        EXPECT_EQ(Pending(), e.queued) << e.edit << " " << e.text;
    }
    Named<QComboBox>(QStringLiteral("Combo_Baudrate"))->activated(2);
    EXPECT_EQ(Pending(), P(33821, 4, ActWriteRegister));
    EXPECT_EQ(ColourOf("Label_Baudrate"), ColourRed);
    Named<QComboBox>(QStringLiteral("Combo_LanguageSelect"))->activated(3);
    EXPECT_EQ(Pending(), P(48162, 3, ActWriteRegister));
}

TEST_F(Country, AModeChangeReadsTheModesCountryList)
{
    WriteFile(QStringLiteral("Test/CountryList.MMS"), "Germany\r\n\r\nFrance\r\n");
    window->Combo_SelectMode->setCurrentIndex(window->Combo_SelectMode->findText(QStringLiteral("Test")));
    window->Wires.RunModeSteps(*window, 13, 13);
    EXPECT_EQ(window->CountryListNames[0], "Germany");
    EXPECT_EQ(window->CountryListNames[2], "France");
    EXPECT_EQ(window->CountryListLines[0], 0);
    EXPECT_EQ(window->CountryListLines[1], 2);

    QFile::remove(base.filePath(QStringLiteral("Test/CountryList.MMS")));
    window->Wires.RunModeSteps(*window, 13, 13);
    EXPECT_EQ(window->CountryListNames[0], "NONE");
}

TEST_F(Country, TheAutoIdProbeReadsTheFlagsOfTheFirstInverterThatAnswers)
{
    ASSERT_TRUE(bus.LoadFixture("inverter 2\nholding 25338 0x4000\ninput 41269 0xFFFF\n"
                                "inverter 3\nholding 25338 0x3105\ninput 41269 0x0010\n"));
    AutoIdTable autoIds;
    autoIds.AutoIdAssignedIds[0] = 0;
    autoIds.AutoIdAssignedIds[1] = 2;
    autoIds.AutoIdAssignedIds[2] = 3;
    grid::SupportedCountries countries(nullptr, nullptr, [this] { return QStringList{base.path()}; });
    EXPECT_EQ(countries.LoadSupportedCountries(Link(), *window, &autoIds), 0);
    EXPECT_EQ(Link().SlaveId, 3);
    EXPECT_EQ(window->SortedCountryNames[0], "Belgium");
    EXPECT_TRUE(window->SortedCountryNames[1].isEmpty());
}

}  // namespace
