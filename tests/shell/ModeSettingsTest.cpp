/*
 * Checks that ReadModeSettings loads a mode's MonitorSet.MMS into window members and poll-row
 * controls, and that WriteModeSettings writes them back. Each test writes the file into the
 * fixture's folder, reads it, changes members or controls, writes, and then inspects the raw
 * bytes. Text the code does not manage (comments, unknown sections, unknown keys) is expected to
 * survive the round trip. With 0 as the third argument nothing is written; a missing file returns
 * 1 and an unreadable one 2, each with a message.
 */
#include "tests/layout/ProfileFixture.h"

#include "platform/IniFile.h"
#include "shell/ModeSettings.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// Start runs with a profile file that holds only an empty [Search] section; File is the options
// path every test writes and reads.
class ModeSettings : public ProfileWindowFixture {
protected:
    void SetUp() override
    {
        folder.Write("profile/PreviousSet.MMS", "[Search]\r\n");
        Start();
    }
    QString File() const { return folder.Path("Mode/MonitorSet.MMS"); }
};

// A leading comment line, OwnKey and the [Unknown] section are text the reader never sets, so the
// write-back checks can show they are kept.
const QByteArray kOptions =
    "; kept as it is\r\n"
    "[reclosureTime]\r\nRate=0\r\n"
    "[ConstVlot]\r\nshow=7\r\n"
    "[Write]\r\nPermission=1\r\nShowAcMode=2\r\nShowAcTitle=abc\r\nOwnKey=keep me\r\n"
    "[Temperature]\r\nLabe21=Inverter\r\nLabe23=None\r\n"
    "[ScaleFactor]\r\nWork=1\r\nPower=3\r\nIdc=10\r\nIac=20\r\nVoltage=100\r\nEnergy=9\r\nEnergyLog=8\r\n"
    "[Unknown]\r\nWhatever=1\r\n";

TEST_F(ModeSettings, ReadFillsTheMembersAndWriteBackKeepsWhatItDoesNotKnow)
{
    folder.Write("Mode/MonitorSet.MMS", kOptions);
    // Non-default values set before the read prove that the read replaced them rather than leaving
    // them alone.
    window->ReclosureRate = 55;
    window->AcTitleStyle = 9;
    ASSERT_EQ(ReadModeSettings(*window, File()), 0);
    // Rate=0 is read as 10, and that 10 is written back as Rate=10 below.
    EXPECT_EQ(window->ReclosureRate, 10);
    EXPECT_EQ(window->ShowConstVolt, 1);
    EXPECT_EQ(window->WriteLock, 1);
    EXPECT_EQ(window->AcDisplayMode, 2);
    // ShowAcTitle=abc is not a number and is expected to read as 0.
    EXPECT_EQ(window->AcTitleStyle, 0);
    // The file has no [Reactive] section, yet the write-back below adds CosPhiSet=0.
    EXPECT_EQ(window->CosPhiResolution, 0);
    EXPECT_EQ(window->UseProfileScale, 1);
    // Work=1 turns on UseProfileScale, and the other six keys fill the array in file order: Power,
    // Idc, Iac, Voltage, Energy, EnergyLog.
    EXPECT_EQ(window->ProfileScaleFactors, (std::array<std::int32_t, 6>{3, 10, 20, 100, 9, 8}));
    // The label is checked only when the window has a control of that name.
    if (auto* title = Named<QLabel>("Label_TemperTitle21")) {
        EXPECT_EQ(title->text(), "Inverter");
    }

    window->AcDisplayMode = 3;
    window->WriteLock = 0;
    int replaced = 0;
    // The observer counts only Renamed steps, so the count equals the number of file replacements.
    SetReplaceObserver([&](ReplaceStep step, const QString&) { replaced += step == ReplaceStep::Renamed; });
    ASSERT_EQ(WriteModeSettings(*window, File(), 1), 0);
    SetReplaceObserver({});
    // The 18 options and the poll rows in one write.
    EXPECT_EQ(replaced, 1);
    const QByteArray after = folder.Read("Mode/MonitorSet.MMS");
    // The written Rate and show are the values after the read (10 and 1), not the original 0 and
    // 7.
    EXPECT_TRUE(after.startsWith("; kept as it is\r\n[reclosureTime]\r\nRate=10\r\n[ConstVlot]\r\nshow=1\r\n"))
        << after.toStdString();
    EXPECT_TRUE(after.contains("[Write]\r\nPermission=0\r\nShowAcMode=3\r\nShowAcTitle=0\r\nOwnKey=keep me\r\n"));
    EXPECT_TRUE(after.contains("[Temperature]\r\nLabe21=Inverter\r\nLabe23=None\r\n"));
    EXPECT_TRUE(after.contains("[ScaleFactor]\r\nWork=1\r\nPower=3\r\nIdc=10\r\n"));
    EXPECT_TRUE(after.contains("[Unknown]\r\nWhatever=1\r\n"));
    // Sections missing from the input are added with the members' current values.
    EXPECT_TRUE(after.contains("[Reactive]\r\nCosPhiSet=0\r\n"));
    EXPECT_TRUE(after.contains("[JapanUserSettingMode]\r\nMode=0\r\n"));
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

TEST_F(ModeSettings, RateZeroOrNoNumberReadsAsTen)
{
    // Each pair is file text and expected rate: 0, a non-number and empty all give 10, and
    // surrounding spaces are ignored, so " 100 " gives 100.
    for (const auto& [text, rate] : std::vector<std::pair<QByteArray, int>>{
             {"0", 10}, {"100", 100}, {"50", 50}, {"x", 10}, {"", 10}, {" 100 ", 100}}) {
        folder.Write("Mode/MonitorSet.MMS", "[reclosureTime]\r\nRate=" + text + "\r\n");
        ASSERT_EQ(ReadModeSettings(*window, File()), 0);
        EXPECT_EQ(window->ReclosureRate, rate) << text.toStdString();
    }
}

TEST_F(ModeSettings, OutsideDesignModeAndForAMissingFileNothingIsWritten)
{
    folder.Write("Mode/MonitorSet.MMS", kOptions);
    window->AcDisplayMode = 1;
    // A 0 third argument returns 0 and leaves the bytes identical, even though AcDisplayMode was
    // changed.
    EXPECT_EQ(WriteModeSettings(*window, File(), 0), 0);
    EXPECT_EQ(folder.Read("Mode/MonitorSet.MMS"), kOptions);
    EXPECT_TRUE(dialogs.Messages.isEmpty());

    window->WriteLock = 1;
    // A missing file returns 1 and keeps WriteLock; the write also returns 1, shows one message
    // and does not create the file.
    EXPECT_EQ(ReadModeSettings(*window, folder.Path("Other/MonitorSet.MMS")), 1);
    EXPECT_EQ(window->WriteLock, 1);
    EXPECT_EQ(WriteModeSettings(*window, folder.Path("Other/MonitorSet.MMS"), 1), 1);
    EXPECT_EQ(dialogs.Messages, QStringList{"No found Setting File"});
    EXPECT_FALSE(folder.Exists("Other/MonitorSet.MMS"));
}

TEST_F(ModeSettings, AFileWeCannotReadIsReportedAndLeftAsItIs)
{
    // These bytes are not text the reader accepts: the read still returns 0 but changes no member,
    // and the write returns 2 and leaves the bytes as they were.
    const QByteArray utf16("\xFF\xFE[\0W\0r\0i\0t\0e\0]\0", 16);
    folder.Write("Mode/MonitorSet.MMS", utf16);
    window->WriteLock = 1;
    window->ReclosureRate = 100;
    EXPECT_EQ(ReadModeSettings(*window, File()), 0);
    EXPECT_EQ(window->WriteLock, 1);
    EXPECT_EQ(window->ReclosureRate, 100);
    EXPECT_EQ(WriteModeSettings(*window, File(), 1), 2);
    ASSERT_EQ(dialogs.Messages.size(), 2);
    EXPECT_TRUE(dialogs.Messages[0].startsWith("Can't read " + File())) << dialogs.Messages[0].toStdString();
    EXPECT_TRUE(dialogs.Messages[1].startsWith("Can't write " + File())) << dialogs.Messages[1].toStdString();
    EXPECT_EQ(folder.Read("Mode/MonitorSet.MMS"), utf16);
}

TEST_F(ModeSettings, PollRowsRoundTripAndAnUnknownTypeSelectsNothing)
{
    // Row 10 of group 2 ("110") and row 1 of group 4 ("31"), with controls of the test's own
    // when the window has none.
    const auto edit = [this](const QString& name) {
        // An existing control is reused; otherwise one is created on page 1's canvas so the code
        // can find it by object name.
        auto* e = Named<QLineEdit>(name);
        if (!e) {
            e = new QLineEdit(window->Scroll_Page1->Canvas());
            e->setObjectName(name);
        }
        return e;
    };
    const auto combo = [this](const QString& name) {
        auto* c = Named<QComboBox>(name);
        if (!c) {
            c = new QComboBox(window->Scroll_Page1->Canvas());
            c->setObjectName(name);
            // Three items make index 2 valid and stored type 5 out of range.
            c->addItems({"Coil", "IR", "HR"});
        }
        return c;
    };
    QLineEdit* addr = edit("Edit_PollAddr110");
    QComboBox* type = combo("Combo_PollType110");
    QLineEdit* value = edit("Edit_PollVal110");
    QComboBox* other = combo("Combo_PollType31");
    folder.Write("Mode/MonitorSet.MMS",
                 "[Poll02]\r\nAddr110=40001\r\nType110=2\r\nValue110=12\r\n[Poll04]\r\nType31=5\r\n");
    ASSERT_EQ(ReadModeSettings(*window, File()), 0);
    EXPECT_EQ(addr->text(), "40001");
    EXPECT_EQ(type->currentIndex(), 2);
    EXPECT_EQ(value->text(), "12");
    // Type31=5 is past the last item, so nothing is selected, and it is written back as -1.
    EXPECT_EQ(other->currentIndex(), -1);

    // A non-numeric address is stored as entered, "x7".
    addr->setText("x7");
    type->setCurrentIndex(0);
    ASSERT_EQ(WriteModeSettings(*window, File(), 1), 0);
    const QByteArray after = folder.Read("Mode/MonitorSet.MMS");
    EXPECT_TRUE(after.contains("[Poll02]\r\nAddr110=x7\r\nType110=0\r\nValue110=12\r\n")) << after.toStdString();
    EXPECT_TRUE(after.contains("Type31=-1\r\n"));
    // The suffix is the group number minus one followed by the row: group 1 row 1 gives "01", and
    // group 3 row 10 gives "210".
    EXPECT_EQ(PollRowSuffix(1, 1), "01");
    EXPECT_EQ(PollRowSuffix(3, 10), "210");
}

}  // namespace
