// Relay operation counters and the derating records.
#include "forms/Groups.h"
#include "forms/Widest.h"

namespace forms {
namespace {

// Counts right of the widest row title's translation (161 px).
constexpr int RelayTimes = 176;

// Values start at 176, 15 px past the 161 px widest title. The five rows step 18 px from 22 to 94.
constexpr Control kInvRelayTimes[] = {
    Caption("DC Relay P1 Times:", 8, 22),
    Value("Label_TimesDCRelayP1", RelayTimes, 22, 84).Holds(widest::Count32),
    Caption("DC Relay N1 Times:", 8, 40),
    Value("Label_TimesDCRelayN1", RelayTimes, 40, 84).Holds(widest::Count32),
    Caption("DC Relay P2 Times:", 8, 58),
    Value("Label_TimesDCRelayP2", RelayTimes, 58, 84).Holds(widest::Count32),
    Caption("DC Relay N2 Times:", 8, 76),
    Value("Label_TimesDCRelayN2", RelayTimes, 76, 84).Holds(widest::Count32),
    Caption("AC Relay Times:", 8, 94),
    Value("Label_TimesACRelay", RelayTimes, 94, 84).Holds(widest::Count32),
};

// Uses the same five rows as the relay times, but with signed counts and values at 120, and it
// sits on Page6 instead of Page2.
constexpr Control kDcRelayAccTimes[] = {
    Caption("P1 Cycles", 8, 22),
    Value("Label_DCRelayTimesP1", 120, 22, 100).Holds(widest::SignedCount32),
    Caption("N1 Cycles", 8, 40),
    Value("Label_DCRelayTimesN1", 120, 40, 100).Holds(widest::SignedCount32),
    Caption("P2 Cycles", 8, 58),
    Value("Label_DCRelayTimesP2", 120, 58, 100).Holds(widest::SignedCount32),
    Caption("N2 Cycles", 8, 76),
    Value("Label_DCRelayTimesN2", 120, 76, 100).Holds(widest::SignedCount32),
    Caption("AC Relay Cycles", 8, 94),
    Value("Label_AcRelayTimes", 120, 94, 100).Holds(widest::SignedCount32),
};

// The active derating reasons: silver until the first summary is read, then
// red or the button face. A dark box keeps all three readable (a contrast of
// at least 4.5 to 1).
constexpr ColourValue DeratingBoxColour = 0x101010;

// Eight reason titles are stacked 18 px apart inside the dark box, from 14 to 140, within its
// height of 168.
constexpr Control kDeratingRecords[] = {
    Box("GroupBox_DerateRecord", "", 8, 20, 124, 168).Colour(DeratingBoxColour),
    Caption("Label_DerateRecord1", "Thermal", 10, 14).In("GroupBox_DerateRecord").Colour(ColourSilver),
    Caption("Label_DerateRecord2", "OPV", 10, 32).In("GroupBox_DerateRecord").Colour(ColourSilver),
    Caption("Label_DerateRecord3", "Vin", 10, 50).In("GroupBox_DerateRecord").Colour(ColourSilver),
    Caption("Label_DerateRecord4", "OPV_Lo", 10, 68).In("GroupBox_DerateRecord").Colour(ColourSilver),
    Caption("Label_DerateRecord5", "PM", 10, 86).In("GroupBox_DerateRecord").Colour(ColourSilver),
    Caption("Label_DerateRecord6", "P(F)", 10, 104).In("GroupBox_DerateRecord").Colour(ColourSilver),
    Caption("Label_DerateRecord7", "Ramp up", 10, 122).In("GroupBox_DerateRecord").Colour(ColourSilver),
    Caption("Label_DerateRecord8", "Others", 10, 140).In("GroupBox_DerateRecord").Colour(ColourSilver),
};

// Twelve records of one reason: start time and duration.
#define LMF_DERATING_RECORDS(word)                                                   \
    constexpr Control kRecords##word[] = {                                          \
        Caption("Start Time", 40, 22),                                              \
        Caption("Duration", 196, 22),                                               \
        Caption("%02d.", 8, 40).Rows(12, 18, 1),                                    \
        Value("Label_Records" #word "Start%02d", 40, 40, 150).Rows(12, 18, 1)       \
            .Holds(widest::DateTime),                                               \
        Value("Label_Records" #word "AddUp%02d", 196, 40, 90).Rows(12, 18, 1)       \
            .Holds(widest::Duration),                                               \
    };

// Each use defines kRecords followed by the word, pasting the word into both the array name and
// the label names. Thermal yields Label_RecordsThermalStart01 to Start12 and
// Label_RecordsThermalAddUp01 to AddUp12. The words OPVLo, PF and RampUp differ from the titles
// OPV_Lo, P(F) and Ramp up in the summary box.
LMF_DERATING_RECORDS(Thermal)
LMF_DERATING_RECORDS(OPV)
LMF_DERATING_RECORDS(Vin)
LMF_DERATING_RECORDS(OPVLo)
LMF_DERATING_RECORDS(PM)
LMF_DERATING_RECORDS(PF)
LMF_DERATING_RECORDS(RampUp)
LMF_DERATING_RECORDS(Others)
#undef LMF_DERATING_RECORDS

constexpr int kRecordsHeight = 262;
// Record groups are 300 wide and 262 tall. At lefts 0, 310, 620 and 930 they leave 10 px between
// columns, and the second row at 1550 + 270 = 1820 leaves 8 px between rows.
constexpr int kRecordsWidth = 300;
// The record groups start below the relay and summary groups, which share top 1350 and have open
// heights of at most 196.
constexpr int kRecordsTop = 1550;

// The relay times (width 270 at left 0) and the derating summary (width 140 at left 280, 10 px
// apart) share top 1350 on Page2. The relay cycles group is the only one here on Page6. The eight
// record groups are listed in the same order as the summary's captions, Thermal first and Others
// last.
constexpr Group kGroups[] = {
    {"Group_InvRelayTimes", "Relay Times", 118, Page::Page2, 0, 1350, 270, kInvRelayTimes},
    {"Group_DcRelayAccTimes", "Relay cycles", 118, Page::Page6, 0, 1200, 230, kDcRelayAccTimes},
    {"Group_DeratingRecords", "Derating Records", 196, Page::Page2, 280, 1350, 140, kDeratingRecords},
    {"Group_DeratingRecordsThermal", "Derating Records for Thermal", kRecordsHeight, Page::Page2, 0,
     kRecordsTop, kRecordsWidth, kRecordsThermal},
    {"Group_DeratingRecordsOPV", "Derating Records for OPV", kRecordsHeight, Page::Page2, 310,
     kRecordsTop, kRecordsWidth, kRecordsOPV},
    {"Group_DeratingRecordsVin", "Derating Records for Vin", kRecordsHeight, Page::Page2, 620,
     kRecordsTop, kRecordsWidth, kRecordsVin},
    {"Group_DeratingRecordsOPVLo", "Derating Records for OPV_Lo", kRecordsHeight, Page::Page2, 930,
     kRecordsTop, kRecordsWidth, kRecordsOPVLo},
    {"Group_DeratingRecordsPM", "Derating Records for PM", kRecordsHeight, Page::Page2, 0,
     kRecordsTop + 270, kRecordsWidth, kRecordsPM},
    {"Group_DeratingRecordsPF", "Derating Records for PF", kRecordsHeight, Page::Page2, 310,
     kRecordsTop + 270, kRecordsWidth, kRecordsPF},
    {"Group_DeratingRecordsRampUp", "Derating Records for Ramp Up", kRecordsHeight, Page::Page2, 620,
     kRecordsTop + 270, kRecordsWidth, kRecordsRampUp},
    {"Group_DeratingRecordsOthers", "Derating Records for Others", kRecordsHeight, Page::Page2, 930,
     kRecordsTop + 270, kRecordsWidth, kRecordsOthers},
};

}  // namespace

// Returns the file's table. It has static storage, so the span stays valid for the program's life.
std::span<const Group> CounterGroups()
{
    return kGroups;
}

}  // namespace forms
