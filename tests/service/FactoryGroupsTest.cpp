// The factory, shipment-test and serial-number groups against the simulator:
// what their readers show and what their buttons and edits write.
#include "tests/service/FactoryFixture.h"

#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

class FactoryGroups : public FactoryFixture {
protected:
    void SetUp() override
    {
        // Cuts the string-enable wait to 10 ms for these tests.
        Timings::Current().StringEnableWaitMs = 10;
        ChooseSerial(window->Radio_ComRS485);
        ShowOnly({"Group_Factory", "Group_ShipmentTest", "Group_CS_WriteSN"});
    }

    bool Checked(const char* radio) const { return Named<QRadioButton>(QString::fromLatin1(radio))->isChecked(); }
};

TEST_F(FactoryGroups, ReadersShowTheIdentityAndTheSwitches)
{
    // One cycle runs the readers of the shown groups; the labels and radios below come from the
    // fixture's registers.
    Connect(1);
    EXPECT_EQ(TextOf("Label_CS_ReadSN"), "AB12CD34EF56");  // lower case dropped
    EXPECT_EQ(TextOf("Label_CS_ReadMN"), "MW-100KTL-3PW");
    EXPECT_EQ(TextOf("Label_TotalWh_2"), "12.500 KWh");
    EXPECT_EQ(TextOf("Label_Modify_Rating"), "30210");
    EXPECT_EQ(TextOf("Label_SaveData"), "0");
    EXPECT_EQ(ColourOf("Label_CS_ReadSN"), ColourBlue);
    EXPECT_TRUE(Checked("Radio_RepairOFF"));
    // Checked looks up a radio button, so this control is a radio button despite its name.
    EXPECT_TRUE(Checked("Label_GridLockOFF"));
    EXPECT_TRUE(Checked("Radio_LEDTestON"));
}

TEST_F(FactoryGroups, SerialNumberByPhaseLayoutAndNothingWithoutOne)
{
    const std::uint16_t save = AppSettings::Current().Device.SaveConfirmWord;
    // A serial number is eight writes: the two packed words, zeros for 24834 to 24838, then the
    // save confirm word to 24665.
    auto serial = [save](int first, int second) {
        Writes_ w = {{24832, first}, {24833, second}};
        for (int r = 24834; r <= 24838; ++r)
            w.emplace_back(r, 0);
        w.emplace_back(24665, save);
        return w;
    };
    const auto steps = RunSteps({
        [&] { Enter("Edit_CS_WriteSN", "AB12"); },
        [&] {
            Click("Radio_CS_SN3P");
            Enter("Edit_CS_WriteSN", "AB12");
        },
        [&] {
            Click("Radio_CS_SN1P");
            Enter("Edit_CS_WriteSN", "AB12");
        },
        [&] { Enter("Edit_CS_WriteMN", "ABCDEFGHIJKLMNOP"); },
        [] {},
    });
    ASSERT_EQ(steps.size(), 5u);
    // Without a phase choice the entry is refused with a dialog and writes nothing.
    EXPECT_TRUE(steps[0].empty());
    EXPECT_EQ(dialogs.Messages.value(0), "Select 3P or 1P");
    // The three-phase layout puts each pair's first character in the low byte ('A' 0x41 low, 'B'
    // 0x42 high). The single-phase layout puts it in the high byte.
    EXPECT_EQ(steps[1], serial(0x4241, 0x3231));
    EXPECT_EQ(steps[2], serial(0x4142, 0x3132));
    // The single-phase model name, read back by the group at its first 13 characters.
    ASSERT_EQ(steps[3].size(), 9u);
    // Sixteen characters fill eight words from 24840 to 24847, then the save word follows, nine
    // writes in all. Word 7 holds the last pair, OP.
    EXPECT_EQ(steps[3].front(), (std::pair<int, int>{24840, 0x4142}));
    EXPECT_EQ(steps[3][7], (std::pair<int, int>{24847, 0x4F50}));
    EXPECT_EQ(TextOf("Label_CS_ReadMN"), "ABCDEFGHIJKLM");
}

TEST_F(FactoryGroups, LifetimeEnergyIsSplitLowWordFirstAndBadTextIsRefused)
{
    const auto steps = RunSteps({
        [&] {
            // Empty, non-numeric and negative text is each refused with a dialog, three in all,
            // and leaves nothing queued.
            for (const char* bad : {"", "abc", "-1"})
                Enter("Edit_LifeEnergy", QString::fromLatin1(bad));
            EXPECT_EQ(Link().PendingCommand.PendingAction, 0);
            Enter("Edit_LifeEnergy", "12.5");
            // 12.5 is queued as 1250, hundredths of the typed value.
            EXPECT_EQ(Link().PendingCommand.PendingValue32, 1250);
            EXPECT_EQ(ColourOf("Label_TotalWh"), ColourRed);
        },
        [&] { Enter("Edit_LifeEnergy", "700000"); },
    });
    EXPECT_EQ(dialogs.Messages.size(), 3);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0], (Writes_{{44224, 1250}, {44225, 0}}));
    // 700000 gives 70000000, which needs both words: the low half goes to 44224 and the high half
    // to 44225.
    EXPECT_EQ(steps[1], (Writes_{{44224, 70000000 & 0xFFFF}, {44225, 70000000 >> 16}}));
}

TEST_F(FactoryGroups, EachButtonWritesItsCommand)
{
    const std::uint16_t save = AppSettings::Current().Device.SaveConfirmWord;
    // The cloud clear makes five clears, two writes to 0xEC00, then 0xFF00 and the save word to
    // 60566 and 60567. A pair for each of 20 items follows, 9 + 40 = 49 writes, as checked below.
    Writes_ cloud = {{24628, 0xFF00},  {24629, 0xFF00},  {24624, 0xFF00}, {24597, 0xFF00}, {24643, 0xFF00},
                     {0xEC00, 0x0200}, {0xEC00, 0x0400}, {60566, 0xFF00}, {60567, save}};
    for (int n = 0; n < 20; ++n)
        cloud.insert(cloud.end(), {{60566, n}, {60567, 0}});
    struct Case {
        const char* control;
        bool press;
        Writes_ writes;
    };
    const std::vector<Case> cases = {
        {"Btn_ClearEnergy", false, {{24628, 0xFF00}, {24629, 0xFF00}}},
        {"Btn_ClearEvent", false, {{24624, 0xFF00}}},
        {"Button2", false, {{24624, 0xFF00}}},
        {"Btn_ClearMaxVal", false, {{24643, 0xFF00}}},
        {"Btn_ClearCloudRegister", false, cloud},
        {"Btn_ReturnToDefault1", false, {{24597, 0xFF00}, {24645, 0xFF00}}},
        {"Label_GridLockON", true, {{48158, 0x8002}}},
        {"Label_GridLockOFF", true, {{48158, 0x0002}}},
        {"Btn_ReclosureTime30Sec", false, {{48154, 3000}}},
        {"Btn_LEDTest2", false, {{811, 2}}},
        {"Btn_LEDAllOFF", false, {{811, 0}}},
        {"Radio_LEDTestOFF", true, {{24627, 0}}},
        {"Btn_SetAllFlag", false, {{24592, 0xFF00}, {24593, 0xFF00}, {24594, 0xFF00}, {24596, 0xFF00}, {24665, save}}},
        {"Btn_StrCurrentEnableDC12", false, {{48931, 2313}, {48932, 0}, {48933, 0}, {24665, save}}},
    };
    ASSERT_EQ(cloud.size(), 49u);
    std::vector<std::function<void()>> steps;
    for (const Case& c : cases)
        steps.push_back([this, c] { c.press ? Press(c.control) : Click(c.control); });
    const auto written = RunSteps(steps);
    ASSERT_EQ(written.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(written[i], cases[i].writes) << cases[i].control;
}

TEST_F(FactoryGroups, KeySerialNeedsMoreThanTwelveCharactersAndPrintDumpsTheLabels)
{
    // The text is set first, so the edit holds 12 characters when Enter is sent. 12 characters are
    // refused, while 13 queue the key serial write and paint its label red.
    Named<QLineEdit>("Edit_KeySN")->setText("ABCDEFGHIJKL");
    Enter("Edit_KeySN", "ABCDEFGHIJKL");
    EXPECT_EQ(Link().PendingCommand.PendingAction, 0);
    Enter("Edit_KeySN", "ABCDEFGHIJKLM");
    EXPECT_EQ(Link().PendingCommand.PendingAction, ActWriteKeySn);
    EXPECT_EQ(ColourOf("Label_MirvoSN"), ColourRed);

    // The event list is cleared first, so only the lines that print dumps are checked.
    window->List_Event->clear();
    Click("Btn_PrintLabel");
    const QStringList lines = window->List_Event->toPlainText().split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains("Life Energy"));
    EXPECT_TRUE(lines.contains("Volt. High Gain"));
}

}  // namespace
