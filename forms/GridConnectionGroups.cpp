// Connection protection (enter service, insulation, ground current, DC
// injection, communication loss, EPO, AC terminal, rapid shutdown) and the
// islanding, repowering, rescue, apparent-power and ripple-control groups.
#include "forms/GridRows.h"
#include "forms/Groups.h"

namespace forms {
namespace {

using grid::AddRows;
using grid::Columns;
using grid::Row;

// Two items once split at '|': OFF at index 0 and ON at index 1; Islanding is its one user.
constexpr const char* OnOff = "OFF|ON";

// Each builder below returns the table of one group panel, and the Group entries at the end point
// at these tables. Each row given to AddRows lists a caption, a label name, an input name and,
// where present, a '|'-separated item list.
std::vector<Control> EnterService()
{
    std::vector<Control> c;
    AddRows(c, {{"Mode:", "Label_EnterService_Mode", "Combo_EnterService_Mode", "OFF|Energize|Cease to energize"}},
            {.captionWidth = 120, .valueWidth = 120, .inputWidth = 130, .start = "??"});
    // The eight limit rows are a separate call with top 54, inputs 70 wide and widest text "655.35
    // Hz", against 130 for the mode combo above them.
    AddRows(c,
            {{"ES Volt. High OFF:", "Label_ES_VoltHighOFF", "Edit_ES_VoltHighOFF"},
             {"ES Volt. High ON:", "Label_ES_VoltHighON", "Edit_ES_VoltHighON"},
             {"ES Volt. Low OFF:", "Label_ES_VoltLowOFF", "Edit_ES_VoltLowOFF"},
             {"ES Volt. Low ON:", "Label_ES_VoltLowON", "Edit_ES_VoltLowON"},
             {"ES Freq. High OFF:", "Label_ES_FreqHighOFF", "Edit_ES_FreqHighOFF"},
             {"ES Freq. High ON:", "Label_ES_FreqHighON", "Edit_ES_FreqHighON"},
             {"ES Freq. Low OFF:", "Label_ES_FreqLowOFF", "Edit_ES_FreqLowOFF"},
             {"ES Freq. Low ON:", "Label_ES_FreqLowON", "Edit_ES_FreqLowON"}},
            {.captionWidth = 120, .valueWidth = 120, .inputWidth = 70, .top = 54, .widest = "655.35 Hz"});
    return c;
}

std::vector<Control> Insulation()
{
    // The CTRL caption and the ON/OFF radios are plain entries ahead of the rows; Radio entries
    // never get the automatic translation tag, which only Caption entries can receive.
    std::vector<Control> c = {
        Caption("CTRL:", 6, 26, 60),
        Radio("Radio_InsulatON", "ON", 80, 25, 50),
        Radio("Radio_InsulatOFF", "OFF", 140, 25, 50),
    };
    AddRows(c, {{"R Limit", "Label_RLimit", "Edit_RLimit"}}, {.captionWidth = 70, .valueWidth = 70, .top = 48});
    // The box comes before its contents because BuildControls finds a parent only among boxes it
    // has already made; the contents' coordinates are relative to the box.
    c.push_back(Box("GroupBox69", "R_Leakage(kohm)", 4, 80, 250, 100));
    c.push_back(Caption("Now", 60, 20, 50).In("GroupBox69"));
    c.push_back(Caption("Max", 120, 20, 50).In("GroupBox69"));
    c.push_back(Caption("Min", 180, 20, 50).In("GroupBox69"));
    // R1 and R2 have no two letters in a row, so unlike Now, Max and Min they get no translation
    // tag.
    c.push_back(Caption("R1", 8, 44, 40).In("GroupBox69"));
    c.push_back(Caption("R2", 8, 70, 40).In("GroupBox69"));
    const char* labels[2][3] = {{"Label_LeakageR1_Avg", "Label_LeakageR1_Max", "Label_LeakageR1_Min"},
                                {"Label_LeakageR2_Avg", "Label_LeakageR2_Max", "Label_LeakageR2_Min"}};
    // Six value labels in a grid at x = 60 + 60k and y = 44 + 26r, so R2's Min label lands at
    // (180, 70) inside GroupBox69.
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 3; ++k)
            c.push_back(Value(labels[r][k], 60 + 60 * k, 44 + 26 * r, 56).Holds("65535").In("GroupBox69"));
    return c;
}

std::vector<Control> GroundCurrent()
{
    std::vector<Control> c = {
        Caption("CTRL:", 6, 26, 60),
        Radio("Radio_GroundCurrON", "ON", 80, 25, 50),
        Radio("Radio_GroundCurrOFF", "OFF", 140, 25, 50),
    };
    AddRows(
        c,
        {{"Amp", "Label_GroundCurrAmp", "Edit_GroundCurrAmp"}, {"Time", "Label_GroundCurrTime", "Edit_GroundCurrTime"}},
        {.captionWidth = 70, .valueWidth = 80, .top = 48, .widest = "6553.5 Sec"});
    // These two rows pass nullptr for the input name and are laid out from top 100 with a 22 px
    // pitch.
    AddRows(c, {{"RCMU(RMS)", "Label_RCMU_RMS", nullptr}, {"RCMU(AVG)", "Label_RCMU_AVG", nullptr}},
            {.captionWidth = 70, .valueWidth = 80, .top = 100, .pitch = 22, .start = "??", .widest = "-32768 mA"});
    return c;
}

std::vector<Control> DcInjection()
{
    std::vector<Control> c = {
        Caption("CTRL:", 6, 26, 60),
        Radio("Radio_DcInjON", "ON", 80, 25, 50),
        Radio("Radio_DcInjOFF", "OFF", 140, 25, 50),
    };
    AddRows(c, {{"Amp", "Label_DcInjAmp", "Edit_DcInjAmp"}, {"Time", "Label_DcInjTime", "Edit_DcInjTime"}},
            {.captionWidth = 70, .valueWidth = 80, .top = 48, .widest = "655.35 A"});
    return c;
}

std::vector<Control> CommProtection()
{
    std::vector<Control> c = {
        Caption("Mode", 6, 26, 60),
        Radio("Radio_CommProtectionON", "ON", 130, 25, 50),
        Radio("Radio_CommProtectionOFF", "OFF", 190, 25, 50),
    };
    AddRows(c, {{"Disconnection time", "Label_CommProDisTime", "Edit_CommProDisTime"}},
            {.captionWidth = 120, .valueWidth = 80, .top = 50, .widest = "65535 Sec"});
    return c;
}

std::vector<Control> Epo()
{
    std::vector<Control> c;
    AddRows(c,
            {{"EPO1", "Label_EPO1_Mode", "Combo_EPO1_Mode", "Normal Close|Normal Open"},
             {"EPO2", "Label_EPO2_Mode", "Combo_EPO2_Mode", "Normal Close|Normal Open"}},
            {.captionWidth = 50, .valueWidth = 100, .inputWidth = 110, .top = 30});
    return c;
}

std::vector<Control> AcTerminal()
{
    return {Caption("Type", 6, 30, 50), Radio("Radio_3P4W", "3P4W", 70, 29, 70),
            Radio("Radio_3P3W", "3P3W", 150, 29, 70)};
}

std::vector<Control> RapidShutdown()
{
    return {Radio("Radio_RapidShutdownON", "ON", 20, 30, 60), Radio("Radio_RapidShutdownOFF", "OFF", 100, 30, 60)};
}

std::vector<Control> Islanding()
{
    std::vector<Control> c = {Caption("Mode", 6, 24, 60)};
    // The row has an empty caption and a zero caption width; the Mode caption above it is a
    // separate entry at top 24.
    AddRows(c, {{"", "Label_IslandingMode", "Combo_IslandingMode", OnOff}},
            {.captionWidth = 0, .valueWidth = 70, .inputWidth = 80, .top = 44});
    return c;
}

std::vector<Control> Islanding2()
{
    std::vector<Control> c = {Caption("Mode", 6, 24, 60)};
    // Same layout as Islanding, with four modes and wider columns; both panels share the title
    // "Islanding" but have different object names.
    AddRows(c, {{"", "Label_IslandingMode2", "Combo_IslandingMode2", "OFF|Active|Passive|Active + Passive"}},
            {.captionWidth = 0, .valueWidth = 110, .inputWidth = 130, .top = 44, .start = "??"});
    return c;
}

std::vector<Control> Repowering()
{
    std::vector<Control> c;
    // Each row passes two further fields as nullptr, followed by the name of a title label.
    AddRows(
        c,
        {{"Max Output Current", "Label_MaxIacPhase", "Edit_MaxIacPhase", nullptr, nullptr, "Label_MaxIacPhaseTitle"},
         {"Max Apparent Power:", "Label_MaxApparentPower", "Edit_MaxApparentPower", nullptr, nullptr,
          "Label_MaxApparentPowerTitle"}},
        {.captionWidth = 130, .valueWidth = 100, .top = 30, .start = "??", .widest = "65535000 VA"});
    return c;
}

std::vector<Control> Rescue()
{
    // The box comes first so that the rows and the button after it can be built inside it by name;
    // the button at top 170 with the default height 25 ends at 195, within the box's 240.
    std::vector<Control> c = {Box("GroupBox_CommProtection", "Comm Protection", 4, 20, 412, 240)};
    AddRows(c,
            {{"Mode:", "Label_VDE4110RescueMode", "Combo_VDE4110RescueMode",
              "OFF|P% & Q% (Auto unlock)|P% & Q% (Manual unlock)|Const. Cosphi  (Auto unlock)|Const. Cosphi  (Manual "
              "unlock)"}},
            {.captionWidth = 60, .valueWidth = 170, .inputWidth = 160, .top = 20, .start = "??"},
            "GroupBox_CommProtection");
    // The four value rows start at top 52 under the mode row at 20 and are placed in the same box.
    AddRows(c,
            {{"P(%):", "Label_VDE4110RescueP", "Edit_VDE4110RescueP"},
             {"Q(%):", "Label_VDE4110RescueQ", "Edit_VDE4110RescueQ"},
             {"Cosphi:", "Label_VDE4110RescueCosphi", "Edit_VDE4110RescueCosphi"},
             {"Max. Idle Time", "Label_VDE4110RescueDisConnectTime", "Edit_VDE4110RescueDisConnectTime"}},
            {.captionWidth = 100, .valueWidth = 90, .top = 52, .widest = "65535 sec"}, "GroupBox_CommProtection");
    c.push_back(Button("Btn_COMM_Fail_Unlock", "Manual unlock", 8, 170, 120).In("GroupBox_CommProtection"));
    return c;
}

std::vector<Control> ApparentPowerRating()
{
    constexpr const char* hint =
        "When changing country setting, previously made settings will automatically return to default values.";
    // Both controls carry the same tool tip, and the label's widest text is the same as the
    // combo's first item.
    return {
        Value("Label_MaxApparentPowerCarrowHV", 10, 30, 200).Holds("125KW/140KVA/135.0A").Hint(hint),
        Combo("Combo_MaxApparentPowerCarrowHV", "125KW/140KVA/135.0A|125KW/132KVA/127.5A|125KW/125KVA/120.0A", 10, 56,
              200)
            .Hint(hint),
    };
}

std::vector<Control> Ripple()
{
    std::vector<Control> c;
    // The frequency items split into OFF and eleven frequencies, each written with a trailing tab.
    AddRows(c,
            {{"Frequency", "Label_RippleBandWidth", "Combo_RippleBandWidth",
              "OFF|721.00\t|725.00\t|730.00\t|750.00\t|1014.00\t|1025.00\t|1029.00\t|1050.00\t|1068.00\t|1086.00\t|"
              "1344.00\t",
              nullptr, nullptr, "65535 Hz"},
             {"Gain", "Label_RippleGain", "Edit_RippleGain"}},
            {.captionWidth = 70, .valueWidth = 70, .inputWidth = 90, .top = 30, .start = "??", .widest = "65535 Hz"});
    // The phase row is built by hand with Hide(), so BuildControls makes all three of its widgets
    // invisible; the edit sits 2 px above the label.
    Control phaseCaption = Caption("Phase", 6, 84, 70).Hide();
    Control phase = Value("Label_RipplePhase", 80, 84, 70).Holds("65535").Hide();
    c.insert(c.end(), {phaseCaption, phase, Edit("Edit_RipplePhase", "", 158, 82, 90).Hide()});
    return c;
}

}  // namespace

std::span<const Group> GridConnectionGroups()
{
    // Function-local statics build each table once, on the first call, and keep it for the life of
    // the program, so the spans in the Group entries and in any deferred panel's builder stay
    // valid.
    static const std::vector<Control> enter = EnterService(), insulation = Insulation(), ground = GroundCurrent(),
                                      dc = DcInjection(), comm = CommProtection(), epo = Epo(), ac = AcTerminal(),
                                      rapid = RapidShutdown(), island = Islanding(), island2 = Islanding2(),
                                      repower = Repowering(), rescue = Rescue(), rating = ApparentPowerRating(),
                                      ripple = Ripple();
    // Panels sharing a page and top form a row, each left being the previous left plus its width
    // plus 10: on Main, 0 + 260 + 10 = 270, 270 + 250 + 10 = 530, 530 + 250 + 10 = 790. Panels
    // stacked under one another start below the one above: EPO at 2500 + 175 + 15 = 2690, under
    // Comm Protection.
    static const Group groups[] = {
        {"Group_EnterService", "Enter Service", 380, Page::Page2, 0, 2500, 400, enter},
        {"Group_CommProtection", "Comm Protection", 175, Page::Page2, 410, 2500, 300, comm},
        {"Group_EPO", "EPO", 150, Page::Page2, 410, 2690, 300, epo},
        {"Group_AcTerminal", "AC Terminal", 150, Page::Page2, 720, 2500, 240, ac},
        {"Group_MaxApparentPowerCarrowHV", "Max. Apparent Power Setting", 150, Page::Page2, 720, 2660, 240, rating},
        {"Group_Insulation", "Insulation", 210, Page::Main, 0, 1400, 260, insulation},
        {"Group_GroundCurr", "Ground Current", 175, Page::Main, 270, 1400, 250, ground},
        {"Group_DcInj", "DC Injection", 175, Page::Main, 530, 1400, 250, dc},
        {"Group_RepoweringMode", "Repowering Mode", 210, Page::Main, 790, 1400, 330, repower},
        {"Group_RapidShutdown", "Rapid Shut-down", 120, Page::Page3, 0, 2400, 200, rapid},
        {"Group_Islanding", "Islanding", 105, Page::Page3, 210, 2400, 170, island},
        {"Group_Islanding2", "Islanding", 105, Page::Page3, 390, 2400, 260, island2},
        {"Group_VDE4110Rescue", "VDE4110 Rescue Mode", 300, Page::Page3, 660, 2400, 420, rescue},
        {"Group_RippleControl", "Ripple Control", 160, Page::Page6, 0, 1400, 260, ripple},
    };
    // Returns a span over all fourteen entries.
    return groups;
}

}  // namespace forms
