/*
 * Loads live-values.txt from the source tree into the simulated inverter and shows each live group
 * of the main page, including one input set and one meter phase. It then checks the label texts
 * and colours after one full cycle. Finally it checks that no single-register request went to
 * 45056 or 49152.
 */
#include "tests/monitoring/LiveFixture.h"
#include "tests/support/SourceTree.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string FixtureText()
{
    const std::filesystem::path file =
        SourceFile("sim/fixtures/live-values.txt");
    // If the file cannot be opened, the stream inserts nothing and the text is empty. The inverter
    // is then loaded with no values, and it is the label checks that fail.
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every live group of the main page shown, one cycle of every reader.
class LiveCycle : public LiveFixture {
protected:
    LiveCycle() : LiveFixture(FixtureText())
    {
        ShowOnly({"Group_Status", "Group_GetAC1", "Group_GetAC2", "Group_GetAC3", "Group_StandAlone3P",
                  "Group_LN_ST", "Group_GetDC1", "Group_InternalMeterPhaseU", "Group_StringCurr",
                  "Group_GetVbus", "Group_GetTotalBus", "Group_OutputPower", "Group_Temper1", "Group_Temper2",
                  "Group_TotalPower"});
    }
};

TEST_F(LiveCycle, ShowsTheMainPage)
{
    // Cycle clears the request log first, so the check at the end sees only this cycle.
    EXPECT_EQ(Cycle(), 0);
    // The literal's degree sign is stored as UTF-8, so fromUtf8 decodes it correctly.
    const QString c = QString::fromUtf8(" °C");
    ExpectTexts({
        {"Label_InvStatus", "On Grid(2)"}, {"Label_ReclosureT", "0 s"}, {"Label_MaxPower", "2,500 W"},
        {"Label_ConstVolt", "230.5V"},
        {"Label_VacR_Grid", "230.5 V"}, {"Label_IacR", "3.60 A"}, {"Label_PacR", "830 W"}, {"Label_FacR", "50.00 Hz"},
        {"Label_TotalOutputPower", "2500W"}, {"Label_TotalOutputCurrent", "10.80A"},
        {"Label_UW_voltage", "400.0 V"}, {"Label_UO_power", "12 W"},
        {"Label_OutL1_N", "120.0 V"}, {"Label_OutL2_N", "120.0 V"}, {"Label_Out_ST", "240.0 V"},
        {"Label_TotalInputPower", "2600W"}, {"Label_Vdc1", "350.0 V"}, {"Label_Idc2", "1.90 A"},
        {"Label_TotalInputCurrent", "6.00A"},
        {"Label_IMU_Pac", "-100 W"}, {"Label_IMU_WacIn", "10000.0 kWh"},
        {"Label_StringCurr1", "5.10 A"}, {"Label_StringCurr5", "-0.01 A"},
        {"Label_PBus", "400.0 V"}, {"Label_NBus", "399.0 V"}, {"Label_TotalBus", "799.0 V"},
        {"Label_TodayWh", "12.340 KWh"}, {"Label_Runtime", "1:2:5"}, {"Label_TotalWh", "123456.781 KWh"},
        {"Label_Temperature11", "-10" + c}, {"Label_MaxTempNTCOccur3", "2023/11/14 22:13:20"},
        {"Label_Q_Sum", "Cap 5 Var"}, {"Label_PowerFactor", "Ind 0.95"},
    });
    // Checked apart from ExpectTexts, which would also require the blue colour.
    EXPECT_EQ(TextOf("Label_WarningOccur"), "");
    // Input and output groups shown: the total-power reader leaves their totals alone.
    for (const Sent& s : SentRequests())
        EXPECT_FALSE(std::get<2>(s) == 1 && (std::get<1>(s) == 45056 || std::get<1>(s) == 49152));
}

}  // namespace
