#include "tests/monitoring/LiveFixture.h"

namespace {

struct ReaderCase {
    const char* name;
    std::vector<const char*> groups;
    const char* label;  // a value label the reader writes
};

const std::vector<ReaderCase>& Readers()
{
    // Built once and then shared. Two readers, the AC block reader and the AC3 page reader, share
    // Group_GetAC3 and Label_VacT_Grid.
    static const std::vector<ReaderCase> readers = {
        {"ReadGroup_Status", {"Group_Status"}, "Label_InvStatus"},
        {"ReadGroups_GetAC1To3", {"Group_GetAC3"}, "Label_VacT_Grid"},
        {"ReadGroup_GetAC1Page", {"Group_GetAC1"}, "Label_VacR_Grid"},
        {"ReadGroup_GetAC2Page", {"Group_GetAC2"}, "Label_VacS_Grid"},
        {"ReadGroup_GetAC3Page", {"Group_GetAC3"}, "Label_VacT_Grid"},
        {"ReadGroup_StandAlone3P", {"Group_StandAlone3P"}, "Label_UW_voltage"},
        {"ReadGroup_LN_ST", {"Group_LN_ST"}, "Label_OutL1_N"},
        {"ReadGroups_GetDC1To6", {"Group_GetDC4"}, "Label_Vdc4"},
        {"ReadGroups_GetDC7To12", {"Group_GetDC9"}, "Label_Vdc9"},
        {"ReadGroups_InternalMeterPhases", {"Group_InternalMeterPhaseW"}, "Label_IMW_Vac"},
        {"ReadGroup_StringCurr", {"Group_StringCurr"}, "Label_StringCurr1"},
        {"ReadGroup_StringCurr2", {"Group_StringCurr2"}, "Label_StringCurr25"},
        {"ReadGroup_GetVbus", {"Group_GetVbus"}, "Label_PBus"},
        {"ReadGroup_GetTotalBus", {"Group_GetTotalBus"}, "Label_TotalBus"},
        {"ReadGroup_OutputPower", {"Group_OutputPower"}, "Label_TodayWh"},
        {"ReadGroup_Temper1", {"Group_Temper1"}, "Label_Temperature11"},
        {"ReadGroup_Temper2", {"Group_Temper2"}, "Label_TemperatureNTC1"},
        {"ReadGroup_TotalPower", {"Group_TotalPower"}, "Label_Q_Sum"},
    };
    return readers;
}

class LiveReaderContract : public LiveFixture {
protected:
    LiveReaderContract() : LiveFixture("") {}

    void Show(const std::vector<const char*>& groups)
    {
        // Hides every group first, so a group shown for an earlier case does not stay on for the
        // next.
        ShowOnly({});
        for (const char* g : groups)
            SetShown(Named(QString::fromLatin1(g)), true);
    }
};

TEST_F(LiveReaderContract, EveryReaderIsRegisteredUnderItsName)
{
    for (const ReaderCase& r : Readers())
        EXPECT_NE(window->Wires.FindReader(r.name), nullptr) << r.name;
}

TEST_F(LiveReaderContract, StopAndTransportFailureEndTheCycle)
{
    for (const ReaderCase& r : Readers()) {
        Show(r.groups);
        // A second argument of 1 stops the reader, which returns 1; the log checked below stays
        // empty across all readers.
        EXPECT_EQ(Read(r.name, 1), 1) << r.name;
    }
    EXPECT_TRUE(bus.Requests().empty());

    // A closed port fails the first request: the reader ends with 1 and writes nothing.
    Link().SerialPort.Close();
    for (const ReaderCase& r : Readers()) {
        Show(r.groups);
        EXPECT_EQ(Read(r.name), 1) << r.name;
        EXPECT_EQ(TextOf(QString::fromLatin1(r.label)), "??") << r.name;
    }
}

}  // namespace
