/*
 * Exercises the AC output readers against a simulated inverter and checks the requests they send,
 * the label texts, the voltage captions and the display mode they settle on. The script seeds a
 * 30-word block of phase values, per-phase pages behind register 800 and a line-and-split-phase
 * block. The display mode chooses the path: modes 0 and 1 read the 30-word block at 49152, while
 * modes 2 and 3 write each phase's pages to 800 and read the window at 1056. Coil 24649 switches
 * between line-to-neutral (0) and line-to-line (1), but a mode 2 applied through ApplyModeOptions
 * no longer follows it.
 */
#include "monitoring/Output.h"
#include "tests/monitoring/LiveFixture.h"

namespace {

// Seven labels per phase that only the engineer display shows. Applying mode 2 makes all 21
// visible and mode 1 hides them; ShownEngineerLabels counts them.
const char* const kEngineerOnly[] = {
    "Label_VacR_GridRed", "Label_VacR_Out", "Label_VacR_OutRed", "Label_FacR_Red", "Label45", "Label46", "Label227",
    "Label_VacS_GridRed", "Label_VacS_Out", "Label_VacS_OutRed", "Label_FacS_Red", "Label157", "Label158", "Label241",
    "Label_VacT_GridRed", "Label_VacT_Out", "Label_VacT_OutRed", "Label_FacT_Red", "Label64", "Label65", "Label244",
};

class OutputReaders : public LiveFixture {
protected:
    // The block is 1 total word + 12 phase words + 14 unused words + 3 line-to-line words = 30.
    // Every page line's first word echoes its page number. Pages 0 to 2 carry the grid side of
    // phases R, S and T, and pages 16 to 18 carry their output side.
    OutputReaders()
        : LiveFixture(
              "coil 24649 0\n"
              // total P; phase 1, 2, 3 (V, I, P, f); 14 unused words; line-to-line voltages
              "input 49152 250 2305 0xFFF6 1200 5000 2310 500 0x8000 5001 2320 300 100 4999"
              " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 3990 4000 4010\n"
              "selector 800 input 1056 16\n"
              "page 800 0 0x0000 2301 150 100 5000 0 2299 4999\n"
              "page 800 16 0x0010 2302 0 0 0 0 2298\n"
              "page 800 1 0x0001 2311 250 200 5001 0 2309 5002\n"
              "page 800 17 0x0011 2312 0 0 0 0 2308\n"
              "page 800 2 0x0002 2321 350 300 4999 0 2319 4998\n"
              "page 800 18 0x0012 2322 0 0 0 0 2318\n"
              "input 3328 2300 2310 0 0 0 2200\n")
    {
    }

    // The display mode as a mode change applies it.
    void ApplyModeOptions(int mode)
    {
        // Setting the mode before the mode steps run is what makes it a user's choice, which the
        // coil then leaves alone (see the three-wire test).
        window->AcDisplayMode = mode;
        window->Wires.RunModeSteps(*window, 16, 16);
    }

    QStringList VoltageTitles() const { return {TextOf("Label19"), TextOf("Label153"), TextOf("Label54")}; }
    int ShownEngineerLabels() const
    {
        int shown = 0;
        for (const char* name : kEngineerOnly)
            shown += IsShown(Named(QString::fromLatin1(name))) ? 1 : 0;
        return shown;
    }
};

TEST_F(OutputReaders, FourWireTerminalShowsLineToNeutral)
{
    ShowOnly({"Group_GetAC1", "Group_GetAC2", "Group_GetAC3"});
    window->AcDisplayMode = 1;  // a mode file's 1 on a four-wire inverter turns into 0
    window->SignedReadings = 1;
    window->PowerScale = 10;
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{1, 24649, 1}, {4, 49152, 30}}));
    EXPECT_EQ(Panel(2), "Output...");
    EXPECT_EQ(window->AcDisplayMode, 0);
    EXPECT_EQ(VoltageTitles(), QStringList({"Voltage(L-N)", "Voltage(L-N)", "Voltage(L-N)"}));
    // Worked values: 2305 / 10 gives 230.5 V. Signed 0xFFF6 = −10 gives −0.10 A. 1200 × 10 gives
    // 12000 W, and 0x8000 = −32768 × 10 gives −327680 W. 5000 / 100 gives 50.00 Hz. The total 250
    // × 10 gives 2500W.
    ExpectTexts({
        {"Label_VacR_Grid", "230.5 V"}, {"Label_IacR", "-0.10 A"}, {"Label_PacR", "12000 W"}, {"Label_FacR", "50.00 Hz"},
        {"Label_VacS_Grid", "231.0 V"}, {"Label_IacS", "5.00 A"}, {"Label_PacS", "-327680 W"}, {"Label_FacS", "50.01 Hz"},
        {"Label_VacT_Grid", "232.0 V"}, {"Label_IacT", "3.00 A"}, {"Label_PacT", "1000 W"}, {"Label_FacT", "49.99 Hz"},
        // No blank before the totals' units; signed currents sum to 7.90 A.
        {"Label_TotalOutputPower", "2500W"}, {"Label_TotalOutputCurrent", "7.90A"},
    });
}

TEST_F(OutputReaders, ThreeWireTerminalShowsLineToLineUnsigned)
{
    ShowOnly({"Group_GetAC2"});
    // With the coil set the readers switch to line-to-line: the three voltages come from the
    // block's last three words (3990 → 399.0 V), the captions change and the engineer labels stay
    // hidden.
    bus.SetCoil(1, 24649, true);
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(window->AcDisplayMode, 1);
    EXPECT_EQ(VoltageTitles(), QStringList({"Voltage(L-L)", "Voltage(L-L)", "Voltage(L-L)"}));
    EXPECT_EQ(ShownEngineerLabels(), 0);
    // SignedReadings and PowerScale are not set in this test. So 0xFFF6 reads as 65526 → 655.26 A,
    // 0x8000 as 32768 W, and the current total is 65526 + 500 + 300 = 66326 → 663.26A.
    ExpectTexts({
        {"Label_VacR_Grid", "399.0 V"}, {"Label_VacS_Grid", "400.0 V"}, {"Label_VacT_Grid", "401.0 V"},
        {"Label_IacR", "655.26 A"}, {"Label_PacS", "32768 W"},
        {"Label_TotalOutputCurrent", "663.26A"},  // unsigned sum 66326
    });
    // The coil back to 0: line-to-neutral again in the same cycle.
    bus.SetCoil(1, 24649, false);
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(window->AcDisplayMode, 0);
    EXPECT_EQ(TextOf("Label_VacR_Grid"), "230.5 V");

    // A display mode the user chose (engineer) does not follow the coil.
    ApplyModeOptions(2);
    bus.SetCoil(1, 24649, true);
    // Only the group reader runs here; with mode 2 applied, the set coil leaves the mode at 2 and
    // all 21 engineer labels stay shown.
    EXPECT_EQ(Read("ReadGroups_GetAC1To3"), 0);
    EXPECT_EQ(window->AcDisplayMode, 2);
    EXPECT_EQ(ShownEngineerLabels(), 21);
}

TEST_F(OutputReaders, EngineerDisplayReadsThreePagesAndTheTotal)
{
    ShowOnly({"Group_GetAC1", "Group_GetAC2", "Group_GetAC3", "Group_TotalPower"});
    ApplyModeOptions(2);
    EXPECT_EQ(ShownEngineerLabels(), 21);
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(window->AcDisplayMode, 2);
    // In mode 2 each phase writes its grid page and reads 8 words, then writes its output page and
    // reads 7. The total-power word at 49152 is read once, after phase R, so the total-power
    // reader asks only for the input side and Q/PF.
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{
                                  {6, 800, 0}, {4, 1056, 8}, {6, 800, 16}, {4, 1056, 7}, {4, 49152, 1},
                                  {6, 800, 1}, {4, 1056, 8}, {6, 800, 17}, {4, 1056, 7},
                                  {6, 800, 2}, {4, 1056, 8}, {6, 800, 18}, {4, 1056, 7},
                                  // the total-power reader: input side (Group_GetDC1 hidden), Q and PF
                                  {4, 45056, 1}, {4, 49248, 2}}));
    // Page 0's words after the echo, 2301 150 100 5000 0 2299 4999, give 230.1 V, 1.50 A, 100 W
    // and 50.00 Hz, then the _Red voltage 229.9 V and frequency 49.99 Hz. PowerScale is unset, so
    // 100 stays 100 W.
    ExpectTexts({
        {"Label_VacR_Grid", "230.1 V"}, {"Label_IacR", "1.50 A"}, {"Label_PacR", "100 W"}, {"Label_FacR", "50.00 Hz"},
        {"Label_VacR_GridRed", "229.9 V"}, {"Label_FacR_Red", "49.99 Hz"},
        {"Label_VacR_Out", "230.2 V"}, {"Label_VacR_OutRed", "229.8 V"},
        {"Label_VacS_Grid", "231.1 V"}, {"Label_VacS_Out", "231.2 V"}, {"Label_FacS_Red", "50.02 Hz"},
        {"Label_VacT_Grid", "232.1 V"}, {"Label_IacT", "3.50 A"}, {"Label_VacT_OutRed", "231.8 V"},
        {"Label_TotalOutputPower", "250 W"},  // with a blank here
    });
}

TEST_F(OutputReaders, StalePageIsIgnoredAndTheOutputPageStillRead)
{
    ShowOnly({"Group_GetAC1"});  // Group_TotalPower hidden: no total read
    window->AcDisplayMode = 3;
    bus.SetPage(1, 800, 0, 1056, {5});  // echo 5 after writing page 0
    EXPECT_EQ(Cycle(), 0);
    // The grid page's reply is dropped because its echo is 5, not 0, but the output page 16 is
    // still written and read.
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{6, 800, 0}, {4, 1056, 8}, {6, 800, 16}, {4, 1056, 7}}));
    EXPECT_EQ(Panel(2), "AC_1...");
    ExpectTexts({{"Label_VacR_Grid", "??"}, {"Label_IacR", "??"}, {"Label_VacR_GridRed", "??"},
                 {"Label_VacR_Out", "230.2 V"}, {"Label_VacR_OutRed", "229.8 V"},
                 {"Label_TotalOutputPower", "??"}});
}

TEST_F(OutputReaders, StandAloneAlwaysSignedAndSplitPhaseDifference)
{
    ShowOnly({"Group_StandAlone3P", "Group_LN_ST"});
    // SignedReadings is cleared, yet these values still come out signed: 0xFFF6 gives −0.10 A,
    // 0x8000 × 10 gives −327680 W, and 0xFF9C = −100 gives −1.00 A.
    window->SignedReadings = 0;
    window->PowerScale = 10;
    for (const auto& [reg, words] : std::vector<std::pair<int, std::vector<std::uint16_t>>>{
             {49167, {4000, 0xFFF6, 0x8000, 5000, 2300, 100, 50, 5001, 2310, 0xFF9C, 0xFFFF, 4999}}}) {
        for (std::size_t i = 0; i < words.size(); ++i)
            bus.SetInput(1, static_cast<std::uint16_t>(reg + i), words[i]);
    }
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{4, 3328, 6}, {4, 49167, 16}}));
    // The 3328 block is read before the 16-word stand-alone block. From its words 2300 and 2310,
    // L1-N shows 231.0 V and L2-N shows −1.0 V, matching 2300 − 2310 = −10 tenths. The sixth word,
    // 2200, gives 220.0 V.
    ExpectTexts({
        {"Label_UW_voltage", "400.0 V"}, {"Label_UW_current", "-0.10 A"}, {"Label_UW_Power", "-327680 W"},
        {"Label_UW_frequency", "50.00 Hz"}, {"Label_UO_current", "1.00 A"}, {"Label_UO_power", "500 W"},
        {"Label_UO_frequency", "50.01 Hz"}, {"Label_WO_voltage", "231.0 V"}, {"Label_WO_current", "-1.00 A"},
        {"Label_WO_power", "-10 W"},
        {"Label_OutL1_N", "231.0 V"}, {"Label_OutL2_N", "-1.0 V"}, {"Label_Out_ST", "220.0 V"},
    });
    // Run on its own, the LN_ST reader leaves its own title in panel 2.
    EXPECT_EQ(Read("ReadGroup_LN_ST"), 0);
    EXPECT_EQ(Panel(2), "LN&&ST...");
}

TEST_F(OutputReaders, HiddenGroupsSendNothing)
{
    ShowOnly({"Group_TotalPower"});  // shown, but not one of these readers' groups
    for (int mode : {0, 2, 3}) {
        window->AcDisplayMode = mode;
        for (const char* reader : {"ReadGroups_GetAC1To3", "ReadGroup_GetAC1Page", "ReadGroup_GetAC2Page",
                                   "ReadGroup_GetAC3Page", "ReadGroup_StandAlone3P", "ReadGroup_LN_ST"})
            EXPECT_EQ(Read(reader), 0) << reader;
    }
    EXPECT_TRUE(bus.Requests().empty());
    // The stop flag ends at once.
    ShowOnly({"Group_GetAC1"});
    // A stop flag of 1 makes the reader return 1 before sending anything, even though its group is
    // shown.
    EXPECT_EQ(Read("ReadGroups_GetAC1To3", 1), 1);
    EXPECT_TRUE(bus.Requests().empty());
}

TEST_F(OutputReaders, ModeChangeAppliesTheCaptionsOfItsOptions)
{
    struct Case {
        int mode, title;
        QStringList voltage, titles;
        int engineer;
    };
    const QStringList ln = {"Voltage(L-N)", "Voltage(L-N)", "Voltage(L-N)"};
    const QStringList ll = {"Voltage(L-L)", "Voltage(L-L)", "Voltage(L-L)"};
    const QStringList outputs = {"Output 1", "Output 2", "Output 3"};
    // Title style 1 gives the VAB, VBC and VAC captions, and mode 1 the L-L voltage captions with
    // the engineer labels hidden. Mode 2 shows those labels again.
    const Case cases[] = {
        {0, 0, ln, outputs, 0},
        {1, 1, ll, {"VAB", "VBC", "VAC"}, 0},
        {2, 0, ln, outputs, 21},
        {3, 0, ln, outputs, 21},  // no caption for the single-phase display: unchanged
    };
    for (const Case& c : cases) {
        window->AcTitleStyle = c.title;
        ApplyModeOptions(c.mode);
        EXPECT_EQ(VoltageTitles(), c.voltage) << c.mode;
        EXPECT_EQ(QStringList({TextOf("Label_GetAC1"), TextOf("Label_GetAC2"), TextOf("Label_GetAC3")}), c.titles);
        EXPECT_EQ(ShownEngineerLabels(), c.engineer) << c.mode;
    }
}

TEST_F(OutputReaders, CaptionFunctions)
{
    Binder bind = window->Wires.Bind(window.get(), QStringLiteral("test"));
    const OutputCaptions captions(window->Wires, bind);
    // The caption helpers work directly on a newly bound OutputCaptions. Style 2 and mode 3 change
    // nothing, while mode −1 falls back to the plain Voltage caption.
    captions.ApplyShowAcTitle(1);
    EXPECT_EQ(QStringList({TextOf("Label_GetAC1"), TextOf("Label_GetAC2"), TextOf("Label_GetAC3")}),
              QStringList({"VAB", "VBC", "VAC"}));
    captions.ApplyShowAcTitle(2);  // unknown style: unchanged
    EXPECT_EQ(TextOf("Label_GetAC3"), "VAC");
    captions.ApplyShowAcTitle(0);
    EXPECT_EQ(TextOf("Label_GetAC1"), "Output 1");

    captions.ApplyShowAcMode(2);
    EXPECT_EQ(VoltageTitles(), QStringList({"Voltage(L-N)", "Voltage(L-N)", "Voltage(L-N)"}));
    EXPECT_EQ(ShownEngineerLabels(), 21);
    captions.ApplyShowAcMode(3);  // unchanged
    EXPECT_EQ(ShownEngineerLabels(), 21);
    captions.ApplyShowAcMode(1);
    EXPECT_EQ(VoltageTitles(), QStringList({"Voltage(L-L)", "Voltage(L-L)", "Voltage(L-L)"}));
    EXPECT_EQ(ShownEngineerLabels(), 0);
    captions.ApplyShowAcMode(-1);
    EXPECT_EQ(VoltageTitles(), QStringList({"Voltage", "Voltage", "Voltage"}));
}

}  // namespace
