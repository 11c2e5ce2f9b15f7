// Reactive power groups against the simulator: mode and fixed values, night
// mode, cos phi(P) and its extended curve, Q(P) twins, Q by night, Q(U),
// cos phi(U) and voltage suppression.
#include "tests/grid/GroupCheck.h"

namespace {

// Before every test, SetUp connects one inverter over the serial link and limits the shown groups
// to the ten reactive ones. ExpectRead and ExpectEdits from GroupCheck then run against that
// state.
class Reactive : public GroupCheck {
protected:
    void SetUp() override
    {
        ConnectSerial(1);
        ShowOnly({"Group_ReactivePower", "Group_NightTimeReactive", "Group_CosPCtrl", "Group_ExtendCosphiP",
                  "Group_QofP", "Group_QofP_247", "Group_QbyNight", "Group_QUCtrl", "Group_CosphiOfU",
                  "Group_VoltageSuppression"});
    }
};

TEST_F(Reactive, ReadersShowTheFixtureInTheirUnitsAndColours)
{
    // Each row pairs a reader with the label texts it must produce from the simulator's preset
    // words. The formats differ between groups: cos phi shows as 'Ind 0.95', curve points as 'Ind
    // 95.0%', and a zero point as 'Cap 0'.
    const struct {
        const char* reader;
        std::vector<Shown> shown;
    } groups[] = {
        {"ReadGroup_ReactivePower",
         {{"Label_ReactiveMode", "Constant cos(φ)"},
          {"Label_FixCos", "Ind 0.95"},
          {"Label_FixKvar", "Ind 10%"},
          {"Label_ReDelayT", "1.50 sec"}}},
        {"ReadGroup_NightTimeReactive", {{"Label_ReactiveNightMode", "Disable"}}},
        {"ReadGroup_CosPCtrl",
         {{"Label_CosUp", "Ind 0.90"},
          {"Label_CosLow", "Cap 0.95"},
          {"Label_PowerLow", "50 %"},
          {"Label_PowerUp", "100 %"},
          {"Label_CosLockInVolt", "230.0 V"},
          {"Label_CosLockOutVolt", "210.0 V"}}},
        {"ReadGroup_ExtendCosphiP",
         {{"Label_ExtendCosphiP_SetPoint", "4"},
          {"Label_ExtendCosphiP_P1", "20.0%"},
          {"Label_ExtendCosphiP_CosP1", "Ind  95.0%"},
          {"Label_ExtendCosphiP_CosP2", "Cap 0"},
          {"Label_ExtendCosphiP_CosP3", "Cap  95.0%"},
          {"Label_ExtendCosphiP_P4", "100.0%"},
          {"Label_ExtendCosphiP_CosP4", "Cap  25.0%"},
          {"Label_ExtendCosphiP_P8", "0.0%"},
          {"Label_CosLockInVolt_Ext", "230.0 V"},
          {"Label_CosLockOutVolt_Ext", "210.0 V"}}},
        {"ReadGroup_QofP",
         {{"Label_QofP_Mode", "Actual"},
          {"Label_QofP_SetPoint", "4"},
          {"Label_QofP_P0", "20.0%"},
          {"Label_QofP_Q0", "Cap 0"},
          {"Label_QofP_Q2", "Cap  25.0%"},
          {"Label_QofP_P3", "100.0%"},
          {"Label_QofP_Q9", "Cap 0"},
          {"Label_QofP_LockinV", "230.0 V"},
          {"Label_QofP_LockoutV", "253.0 V"}}},
        {"ReadGroup_QofP_247",
         {{"Label_QofP_Mode_247", "Rated"},
          {"Label_QofP_SetPoint_247", "3"},
          {"Label_QofP_Q1_247", "Ind  95.0%"},
          {"Label_QofP_P2_247", "100.0%"}}},
        {"ReadGroup_QbyNight",
         {{"Label_QTMode", "Enable"},
          {"Label_ConstQ_Percent", "-20 %"},
          {"Label_QP_Upper_Limit", "40 %"},
          {"Label_QP_Lower_Limit", "10 %"},
          {"Label_QP_Lockin_V", "230.0V"},
          {"Label_QU_Vmin", "207.0V"},
          {"Label_QU_P_Lock_out", "5 %"},
          {"Label_QU_Hysteresis", "1.0V"},
          {"Label_Response_Delay", "1.50 sec"},
          {"Label_QU_Upper_Start", "100 %"},
          {"Label_QU_Lower_Start", "-50 %"},
          {"Label_QU247_UQ0", "0.0%"},
          {"Label_QU247_MiniCosphi", "90.0%"}}},
        {"ReadGroup_QUCtrl",
         {{"Label_KvarUp", "Ind 30%"},
          {"Label_KvarLow", "Cap 30%"},
          {"Label_UacMin", "207.0 V"},
          {"Label_UacUp", "242.0 V"},
          {"Label_Hystersis", "2.0 V"},
          {"Label_UacLockIn", "20 %"},
          {"Label_QofU_Q3", "-10 %"},
          {"Label_ResponseDelay", "3 sec"},
          {"Label_QofU_UQ0", "0.3%"},
          {"Label_QofU_Vref_Mode", "ON"},
          {"Label_QofU_Vref_Val", "10sec"},
          {"Label_QofU_MiniCosphi", "90.0%"}}},
        {"ReadGroup_CosphiOfU",
         {{"Label_CosphiOfU_UpperLimit", "1"},
          {"Label_CosphiOfU_LowerLimit", "Cap 0.950"},
          {"Label_CosphiOfU_Vmax", "253.0 V"},
          {"Label_CosphiOfU_Lockout", "5 %"}}},
        {"ReadGroup_VoltageSuppression",
         {{"Label_VoltageSuppression_V1", "253.0 V"},
          {"Label_VoltageSuppression_PF", "0.95"},
          {"Label_VoltageSuppression_PL", "50 %"}}},
    };
    // Each group is read and checked on its own, so a failing row names its reader.
    for (const auto& g : groups)
        ExpectRead(g.reader, g.shown);
}

// The cos phi rows follow the resolution and the polarity; the curve points keep "Cap 0".
TEST_F(Reactive, ResolutionAndPolarityChooseRegistersAndPrefixes)
{
    // An unknown resolution shows the mode but paints neither it nor a cos phi.
    window->CosPhiResolution = 2;
    // Red placeholder text marks which labels the reader then repaints.
    for (const char* label : {"Label_ReactiveMode", "Label_FixCos"})
        SetLabelText(Named<QLabel>(QString::fromLatin1(label)), QStringLiteral("x"), ColourRed);
    ASSERT_EQ(Read("ReadGroup_ReactivePower"), 0);
    EXPECT_EQ(TextOf("Label_ReactiveMode"), "Constant cos(φ)");
    // The mode text is replaced but left red, unlike the blue a normal read gives.
    EXPECT_EQ(ColourOf("Label_ReactiveMode"), ColourRed);
    EXPECT_EQ(TextOf("Label_FixCos"), "x");

    // At resolution 1, cos phi shows three decimals; the same word reads Ind 0.950 where
    // resolution 0 showed Ind 0.95.
    window->CosPhiResolution = 1;
    static constexpr Shown fine[] = {
        {"Label_FixCos", "Ind 0.950"}, {"Label_CosUp", "Ind 0.900"}, {"Label_CosLow", "Cap 0.950"}};
    // Only the first entry belongs to this reader; the cos phi(P) entries are checked by hand
    // after their own read.
    ExpectRead("ReadGroup_ReactivePower", std::span(fine).first(1));
    SetLabelText(Named<QLabel>(QStringLiteral("Label_CosUp")), QStringLiteral("x"), ColourRed);
    ASSERT_EQ(Read("ReadGroup_CosPCtrl"), 0);
    EXPECT_EQ(TextOf("Label_CosUp"), "Ind 0.900");
    EXPECT_EQ(TextOf("Label_CosLow"), "Cap 0.950");

    // 16 in the mode register leaves the mode label unchanged. 100 in 33617 shows as 1, and with
    // polarity 1 the fixed kvar prefix turns from Ind to Cap.
    window->CosPhiResolution = 0;
    window->CosPhiPolarity = 1;
    bus.SetHolding(1, 33617, 100);
    bus.SetHolding(1, 33616, 16);
    Named<QLabel>(QStringLiteral("Label_ReactiveMode"))->setText(QStringLiteral("before"));
    static constexpr Shown swapped[] = {
        {"Label_ReactiveMode", "before"}, {"Label_FixCos", "1"}, {"Label_FixKvar", "Cap 10%"}};
    // subspan(1) leaves out the mode row, which gets the text-only check on the next line.
    ExpectRead("ReadGroup_ReactivePower", std::span(swapped).subspan(1));
    EXPECT_EQ(TextOf("Label_ReactiveMode"), "before");
    // With polarity 1, curve point 1 becomes Cap 95.0%, while the zero point still shows Cap 0.
    static constexpr Shown curve[] = {{"Label_ExtendCosphiP_CosP1", "Cap  95.0%"},
                                      {"Label_ExtendCosphiP_CosP2", "Cap 0"}};
    ExpectRead("ReadGroup_ExtendCosphiP", curve);

    // An all-ones night mode word shows as No Function.
    bus.SetHolding(1, 48766, 0xFFFF);
    static constexpr Shown night[] = {{"Label_ReactiveNightMode", "No Function"}};
    ExpectRead("ReadGroup_NightTimeReactive", night);
}

// An unusable first reply of a curve leaves every label of it, red ones too;
// the later blocks of Q by night are still read.
TEST_F(Reactive, UnusableRepliesLeaveTheirLabels)
{
    // These five labels span three readers; setting them red with x shows that a failed first
    // reply leaves them as they were.
    for (const char* label : {"Label_ExtendCosphiP_SetPoint", "Label_CosLockInVolt_Ext", "Label_QofP_Q0",
                              "Label_QofP_LockinV", "Label_QTMode"})
        SetLabelText(Named<QLabel>(QString::fromLatin1(label)), QStringLiteral("x"), ColourRed);
    for (const char* reader : {"ReadGroup_ExtendCosphiP", "ReadGroup_QofP"}) {
        // A single exception fails the first request. That exactly one request is recorded shows
        // the reader stops at once.
        bus.SetFault(1, {sim::FaultKind::Exception, 1});
        bus.ClearRequests();
        ASSERT_EQ(Read(reader), 0);
        EXPECT_EQ(bus.Requests().size(), 1u) << reader;
    }
    // Q by night gets the same single fault. Its later blocks still run, so Label_QTMode keeps x
    // while Label_QU247_MiniCosphi shows 90.0%.
    bus.SetFault(1, {sim::FaultKind::Exception, 1});
    ASSERT_EQ(Read("ReadGroup_QbyNight"), 0);
    for (const char* label : {"Label_ExtendCosphiP_SetPoint", "Label_CosLockInVolt_Ext", "Label_QofP_Q0",
                              "Label_QofP_LockinV", "Label_QTMode"}) {
        EXPECT_EQ(TextOf(QString::fromLatin1(label)), "x") << label;
        EXPECT_EQ(ColourOf(QString::fromLatin1(label)), ColourRed) << label;
    }
    EXPECT_EQ(TextOf("Label_QU247_MiniCosphi"), "90.0%");
}

TEST_F(Reactive, TheResponseDelayBoxShowsWhileItsRegisterAnswers)
{
    // The box's hidden flag follows whether the response delay register answered on the latest
    // pass.
    QWidget* box = Named(QStringLiteral("Item_ResponseDelay"));
    ASSERT_EQ(Read("ReadGroup_QUCtrl"), 0);
    EXPECT_FALSE(box->isHidden());
    // The first three requests (the third is the delay) answer exceptions.
    bus.SetFault(1, {sim::FaultKind::Exception, 3});
    ASSERT_EQ(Read("ReadGroup_QUCtrl"), 0);
    EXPECT_TRUE(box->isHidden());
    // The register is in hundredths, as the combo writing 3000 for 30 shows. 3050 therefore shows
    // as 30 sec, with the fraction dropped.
    bus.SetHolding(1, 33638, 3050);
    ASSERT_EQ(Read("ReadGroup_QUCtrl"), 0);
    // Once the register answers again, the box is shown again.
    EXPECT_FALSE(box->isHidden());
    EXPECT_EQ(TextOf("Label_ResponseDelay"), "30 sec");
}

TEST_F(Reactive, EditorsQueueTheirRegisterValueAndAction)
{
    // Each row gives the text entered, then the register, word and action expected, with zeros
    // when the text is refused, and the label marked by the edit. In rows that also name a range
    // or combo control, the scaled value is sent negated as a 16-bit word: 12.5 gives 125 alone
    // but 0xFF83 (65536 − 125), and 95 percent gives 0xFC4A (65536 − 950). Fractional text is
    // refused by whole-number fields such as FixKvar, PowerUp and QP_Q_Upper. Combo choices map to
    // words that differ from the index entered, such as 2 to 8 and 3 to 15.
    static constexpr Edited edits[] = {
        {"Combo_ReactiveMode", "15", 33616, 15, ActWriteRegister, "Label_ReactiveMode"},
        {"Combo_ReactiveModeForJapan", "2", 33616, 8, ActWriteRegister, "Label_ReactiveMode"},
        {"Edit_FixCos", "0.95", 33617, 0xFFA1, ActWriteRegister, "Label_FixCos", "List_CosRange"},
        {"Edit_FixCos", "0.57", 33617, 57, ActWriteRegister, "Label_FixCos"},
        {"Edit_FixKvar", "30", 33624, 0xFFE2, ActWriteRegister, "Label_FixKvar", "List_FixKvar"},
        {"Edit_FixKvar", "2.5", 0, 0, 0, "Label_FixKvar"},
        {"Edit_ReDelayT", "1.5", 33633, 150, ActWriteRegister, "Label_ReDelayT"},
        {"Combo_ReactiveNightMode", "3", 48766, 15, ActWriteRegister, "Label_ReactiveNightMode"},
        {"Edit_CosUp", "0.95", 33619, 0xFFA1, ActWriteRegister, "Label_CosUp", "List_CosUp"},
        {"Edit_PowerLow", "50", 33621, 50, ActWriteRegister, "Label_PowerLow"},
        {"Edit_PowerUp", "12.5", 0, 0, 0, "Label_PowerUp"},
        {"Edit_CosLockInVolt", "253", 48786, 2530, ActWriteRegister, "Label_CosLockInVolt"},
        {"Edit_ExtendCosphiP_SetPoint", "4", 48848, 4, ActWriteRegister, "Label_ExtendCosphiP_SetPoint"},
        {"Edit_ExtendCosphiP_P3", "55.5", 48853, 555, ActWriteRegister, "Label_ExtendCosphiP_P3"},
        {"Edit_ExtendCosphiP_CosP2", "95", 48852, 0xFC4A, ActWriteRegister, "Label_ExtendCosphiP_CosP2",
         "Combo_ExtendCosphiP_CosP2"},
        {"Edit_CosLockOutVolt_Ext", "210", 48787, 2100, ActWriteRegister, "Label_CosLockOutVolt_Ext"},
        {"Combo_QofP_Mode", "1", 48826, 1, ActWriteRegister, "Label_QofP_Mode"},
        {"Edit_QofP_Q3", "12.5", 48835, 0xFF83, ActWriteRegister, "Label_QofP_Q3", "List_QofP_RangeQ3"},
        {"Edit_QofP_Q3", "12.5", 48835, 125, ActWriteRegister, "Label_QofP_Q3"},
        {"Edit_QofP_LockinV", "253", 48890, 2530, ActWriteRegister, "Label_QofP_LockinV"},
        {"Edit_QofP_SetPoint_247", "6", 48866, 6, ActWriteRegister, "Label_QofP_SetPoint_247"},
        {"Edit_QofP_P9_247", "100", 48885, 1000, ActWriteRegister, "Label_QofP_P9_247"},
        {"Edit_QofP_Q0_247", "5", 48868, 0xFFCE, ActWriteRegister, "Label_QofP_Q0_247", "List_QofP_RangeQ0_247"},
        {"Combo_QTMode", "1", 48798, 1, ActWriteRegister, "Label_QTMode"},
        {"Edit_ConstQ_Percent", "-20", 48799, 0xFFEC, ActWriteRegister, "Label_ConstQ_Percent"},
        {"Edit_QP_Q_Upper", "12.7", 0, 0, 0, "Label_QP_Q_Upper"},
        {"Edit_QU_Vmin", "230.5", 48808, 2305, ActWriteRegister, "Label_QU_Vmin"},
        {"Edit_Response_Delay", "1.5", 48815, 150, ActWriteRegister, "Label_Response_Delay"},
        {"Edit_QU_Lower_Start", "-5", 48691, 0xFFFB, ActWriteRegister, "Label_QU_Lower_Start"},
        {"Edit_QU247_MiniCosphi", "90", 48693, 900, ActWriteRegister, "Label_QU247_MiniCosphi"},
        {"Edit_KvarUp", "30", 33626, 0xFFE2, ActWriteRegister, "Label_KvarUp", "List_KvarUp"},
        {"Edit_KvarLow", "abc", 0, 0, 0, "Label_KvarLow"},
        {"Edit_UacMax", "229.9", 33629, 2299, ActWriteRegister, "Label_UacMax"},
        {"Edit_UacLockOut", "7", 33637, 7, ActWriteRegister, "Label_UacLockOut"},
        {"Combo_ResponseDelay", "30", 33638, 3000, ActWriteRegister, "Label_ResponseDelay"},
        {"Edit_QofU_UQ0", "0.3", 33645, 3, ActWriteRegister, "Label_QofU_UQ0"},
        {"Edit_QofU_Q3", "-10", 48689, 0xFFF6, ActWriteRegister, "Label_QofU_Q3"},
        {"Combo_QofU_Vref_Mode", "1", 48888, 1, ActWriteRegister, "Label_QofU_Vref_Mode"},
        {"Edit_QofU_Vref_Val", "x", 0, 0, 0, "Label_QofU_Vref_Val"},
        {"Edit_CosphiOfU_UpperLimit", "0.95", 48817, 0xFC4A, ActWriteRegister, "Label_CosphiOfU_UpperLimit",
         "List_CosphiOfU_UpperLimit"},
        {"Edit_CosphiOfU_LowerLimit", "1", 48818, 1000, ActWriteRegister, "Label_CosphiOfU_LowerLimit"},
        {"Edit_CosphiOfU_Lockin", "20", 48823, 20, ActWriteRegister, "Label_CosphiOfU_Lockin"},
        {"Edit_VoltageSuppression_PF", "0.95", 48791, 95, ActWriteRegister, "Label_VoltageSuppression_PF"},
        {"Edit_VoltageSuppression_V2", "260", 48792, 2600, ActWriteRegister, "Label_VoltageSuppression_V2"},
    };
    // Runs at the coarse resolution that SetUp leaves in place.
    ExpectEdits(edits);

    // At the fine resolution the cos phi rows write the newer registers x1000;
    // an unknown resolution writes nothing.
    window->CosPhiResolution = 1;
    // At this resolution, FixCos moves from 33617 to 48795, and 0.95 gives 0xFC4A (−950) where the
    // coarse row gave 0xFFA1 (−95). CosLow sends 900 for 0.9.
    static constexpr Edited fine[] = {
        {"Edit_FixCos", "0.95", 48795, 0xFC4A, ActWriteRegister, "Label_FixCos", "List_CosRange"},
        {"Edit_CosLow", "0.9", 48797, 900, ActWriteRegister, "Label_CosLow"},
        {"Edit_CosphiOfU_UpperLimit", "0.95", 48817, 950, ActWriteRegister, "Label_CosphiOfU_UpperLimit"},
    };
    ExpectEdits(fine);
    window->CosPhiResolution = 2;
    static constexpr Edited unknown[] = {{"Edit_CosUp", "0.95", 0, 0, 0, "Label_CosUp"}};
    // With resolution 2, Edit_CosUp queues no write at all.
    ExpectEdits(unknown);
}

// Edits travel through the polling loop; the shared lock-in register shows in
// both cos phi(P) groups at the next pass.
TEST_F(Reactive, WritesReadBackInEveryGroupThatShowsTheRegister)
{
    // Registers inverter 1 for the polling loop that Connect runs below.
    Found({{1, 1}});
    ChooseSerial(window->Radio_ComRS485);
    // Edits made in cycles 1 and 2 are written and read back by the end of cycle 3, so both labels
    // have time to turn blue.
    Connect(3, [&](int cycle) {
        if (cycle == 1)
            Enter("Edit_CosLockInVolt", QStringLiteral("253"));
        else if (cycle == 2)
            Enter("Edit_QofP_P9_247", QStringLiteral("100"));
    });
    // 48786 holds the lock-in voltage that both Label_CosLockInVolt and Label_CosLockInVolt_Ext
    // display.
    EXPECT_EQ(bus.Holding(1, 48786), 2530);
    EXPECT_EQ(bus.Holding(1, 48885), 1000);
    for (const char* label : {"Label_CosLockInVolt", "Label_CosLockInVolt_Ext"}) {
        EXPECT_EQ(TextOf(QString::fromLatin1(label)), "253.0 V") << label;
        EXPECT_EQ(ColourOf(QString::fromLatin1(label)), ColourBlue) << label;
    }
    // Written in cycle 2 and read in cycle 3: the word 1000 shows as 100.0%.
    EXPECT_EQ(TextOf("Label_QofP_P9_247"), "100.0%");
    EXPECT_EQ(ColourOf("Label_QofP_P9_247"), ColourBlue);
}

}  // namespace
