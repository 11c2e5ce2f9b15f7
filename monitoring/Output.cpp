/*
 * Reads the three AC output phases, the stand-alone pairs and the split-phase output into labels
 * of five group panels, and changes the output groups' captions for the display mode. Two kinds of
 * reader share each phase panel. One reads the whole 30-word output block for all three phases and
 * makes AcDisplayMode follow the three-wire coil. The others, one per phase, walk the paged
 * measurement window through a grid page and an output page. The labels are found by name from the
 * kPhases table when a panel first makes its controls, into one OutputLabels that every reader
 * shares; readers return 1 when a request fails to transport and 0 otherwise.
 */
#include "monitoring/Output.h"

#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "core/Registers.h"
#include "monitoring/LiveTexts.h"
#include "platform/Captions.h"
#include "platform/Controls.h"
#include "platform/GroupPanel.h"
#include "shell/Main.h"
#include "shell/Station.h"
#include "shell/Wiring.h"

namespace {

// The names of one phase group's controls.
struct PhaseNames {
    // Control names in kPhases order; engineerOnly lists the seven widgets that ApplyShowAcMode
    // shows only for type 2.
    const char* group;
    const char* title;
    const char* voltageTitle;
    const char* gridVoltage;
    const char* current;
    const char* power;
    const char* frequency;
    const char* gridVoltageRed;
    const char* frequencyRed;
    const char* outVoltage;
    const char* outVoltageRed;
    // Four of the seven repeat the red and output label names above, so those labels are hidden
    // with the rest outside type 2.
    const char* engineerOnly[7];
    // Page reader.
    const char* status;
    // Page numbers written to RegMeasurementPageSelect: 0..2 for the grid pages and 16..18 for the
    // output pages of phases 1..3.
    int gridPage;
    int outputPage;
    // True only for phase 1, whose page reader also refreshes the total output power.
    bool readsTotalPower;
};

constexpr PhaseNames kPhases[3] = {
    {"Group_GetAC1", "Label_GetAC1", "Label19", "Label_VacR_Grid", "Label_IacR", "Label_PacR",
     "Label_FacR", "Label_VacR_GridRed", "Label_FacR_Red", "Label_VacR_Out", "Label_VacR_OutRed",
     {"Label_VacR_GridRed", "Label_VacR_Out", "Label_VacR_OutRed", "Label_FacR_Red", "Label45",
      "Label46", "Label227"},
     "AC_1...", 0, 16, true},
    {"Group_GetAC2", "Label_GetAC2", "Label153", "Label_VacS_Grid", "Label_IacS", "Label_PacS",
     "Label_FacS", "Label_VacS_GridRed", "Label_FacS_Red", "Label_VacS_Out", "Label_VacS_OutRed",
     {"Label_VacS_GridRed", "Label_VacS_Out", "Label_VacS_OutRed", "Label_FacS_Red", "Label157",
      "Label158", "Label241"},
     "AC_2...", 1, 17, false},
    {"Group_GetAC3", "Label_GetAC3", "Label54", "Label_VacT_Grid", "Label_IacT", "Label_PacT",
     "Label_FacT", "Label_VacT_GridRed", "Label_FacT_Red", "Label_VacT_Out", "Label_VacT_OutRed",
     {"Label_VacT_GridRed", "Label_VacT_Out", "Label_VacT_OutRed", "Label_FacT_Red", "Label64",
      "Label65", "Label244"},
     "AC_3...", 2, 18, false},
};

// The value labels of one phase group.
struct PhaseLabels {
    GroupPanel* group;
    QLabel* gridVoltage;
    QLabel* current;
    QLabel* power;
    QLabel* frequency;
    QLabel* gridVoltageRed;
    QLabel* frequencyRed;
    QLabel* outVoltage;
    QLabel* outVoltageRed;
};

struct OutputLabels {
    std::array<PhaseLabels, 3> phases;
    GroupPanel* totalPowerGroup;
    QLabel* totalOutputPower;
    QLabel* totalOutputCurrent;
    // Stand-alone pairs U-W, U-O, W-O: voltage, current, power, frequency.
    GroupPanel* standAlone;
    std::array<std::array<QLabel*, 4>, 3> pairs;
    GroupPanel* lnSt;
    QLabel* l1n;
    QLabel* l2n;
    QLabel* st;
};

// Run once, from the WhenFirstMade callback in RegisterOutputReaders; kPairs rows are the pairs
// and columns voltage, current, power, frequency.
OutputLabels BindLabels(Binder& bind)
{
    OutputLabels l{};
    for (int k = 0; k < 3; ++k) {
        const PhaseNames& n = kPhases[k];
        l.phases[k] = {bind.Group(n.group), bind.Label(n.gridVoltage), bind.Label(n.current), bind.Label(n.power),
                       bind.Label(n.frequency), bind.Label(n.gridVoltageRed), bind.Label(n.frequencyRed),
                       bind.Label(n.outVoltage), bind.Label(n.outVoltageRed)};
    }
    l.totalPowerGroup = bind.Group("Group_TotalPower");
    l.totalOutputPower = bind.Label("Label_TotalOutputPower");
    l.totalOutputCurrent = bind.Label("Label_TotalOutputCurrent");
    l.standAlone = bind.Group("Group_StandAlone3P");
    static const char* const kPairs[3][4] = {
        {"Label_UW_voltage", "Label_UW_current", "Label_UW_Power", "Label_UW_frequency"},
        {"Label_UO_voltage", "Label_UO_current", "Label_UO_power", "Label_UO_frequency"},
        {"Label_WO_voltage", "Label_WO_current", "Label_WO_power", "Label_WO_frequency"},
    };
    for (int k = 0; k < 3; ++k)
        for (int q = 0; q < 4; ++q)
            l.pairs[k][q] = bind.Label(kPairs[k][q]);
    l.lnSt = bind.Group("Group_LN_ST");
    l.l1n = bind.Label("Label_OutL1_N");
    l.l2n = bind.Label("Label_OutL2_N");
    l.st = bind.Label("Label_Out_ST");
    return l;
}

QString PowerText(std::uint16_t w, const StationState& station)
{
    return live::PowerNumber(w, station.SignedReadings, station.PowerScale) + QStringLiteral(" W");
}

int ReadPhasePage(ReaderContext& ctx, const OutputLabels& l, int k)
{
    const PhaseNames& n = kPhases[k];
    const PhaseLabels& phase = l.phases[k];
    Modbus& link = ctx.link;
    const StationState& s = ctx.station;

    // Grid page: word 0 echoes the page, words 1..4 are voltage, current, power and frequency, and
    // words 6 and 7 the red voltage and frequency; word 5 is read but not shown.
    if (link.Request(RegMeasurementPageSelect, static_cast<std::uint16_t>(n.gridPage), FcWriteRegister) != 0)
        return 1;
    if (link.Request(RegMeasurementWindow, 8, FcReadInput) != 0)
        return 1;
    if (UsableReply(link, FcReadInput) && (link.ReplyWord(0) & 0xFF) == n.gridPage) {
        Show(phase.gridVoltage, live::VoltageText(link.ReplyWord(1), s.VoltageDivisor));
        Show(phase.current, live::CurrentText(link.ReplyWord(2), s.AcCurrentDivisor, s.SignedReadings));
        Show(phase.power, PowerText(link.ReplyWord(3), s));
        Show(phase.frequency, live::FrequencyText(link.ReplyWord(4)));
        Show(phase.gridVoltageRed, live::VoltageText(link.ReplyWord(6), s.VoltageDivisor));
        Show(phase.frequencyRed, live::FrequencyText(link.ReplyWord(7)));
    }

    // Output page: a failed echo here ends the read with 0 and also skips the total power below.
    if (link.Request(RegMeasurementPageSelect, static_cast<std::uint16_t>(n.outputPage), FcWriteRegister) != 0)
        return 1;
    if (link.Request(RegMeasurementWindow, 7, FcReadInput) != 0)
        return 1;
    if (!UsableReply(link, FcReadInput) || (link.ReplyWord(0) & 0xFF) != n.outputPage)
        return 0;
    Show(phase.outVoltage, live::VoltageText(link.ReplyWord(1), s.VoltageDivisor));
    Show(phase.outVoltageRed, live::VoltageText(link.ReplyWord(6), s.VoltageDivisor));

    // Only phase 1's reader, and only while the total power group is shown, refreshes the total
    // output power from word 0 of RegOutputBlock.
    if (!n.readsTotalPower || !IsShown(l.totalPowerGroup))
        return 0;
    if (link.Request(RegOutputBlock, 1, FcReadInput) != 0)
        return 1;
    if (UsableReply(link, FcReadInput))
        Show(l.totalOutputPower, PowerText(link.ReplyWord(0), s));
    return 0;
}

int ReadWholeBlock(ReaderContext& ctx, const OutputLabels& l, const OutputCaptions& captions)
{
    Modbus& link = ctx.link;
    StationState& s = ctx.station;
    if (link.Request(CoilAcTerminal3P3W, 1, FcReadCoils) != 0)
        return 1;
    // Only the automatic modes follow the terminal; a mode chosen by the user stays.
    if (UsableReply(link, FcReadCoils) && (s.AcDisplayMode == 0 || s.AcDisplayMode == 1)) {
        // Coil byte 1 selects mode 1 (the "Voltage(L-L)" captions); any other byte selects mode 0.
        s.AcDisplayMode = link.ReplyData()[0] == 1 ? 1 : 0;
        captions.ApplyShowAcMode(s.AcDisplayMode);
    }

    // Word 0 is the total power; phase k (1..3) sits at words 4k-3..4k, e.g. phase 2 at 5..8 for
    // voltage, current, power and frequency; words 27..29 hold the voltages used in mode 1.
    if (link.Request(RegOutputBlock, 30, FcReadInput) != 0)
        return 1;
    if (!UsableReply(link, FcReadInput))
        return 0;
    Show(l.totalOutputPower, live::PowerNumber(link.ReplyWord(0), s.SignedReadings, s.PowerScale) + QLatin1Char('W'));
    int currentSum = 0;
    for (int k = 1; k <= 3; ++k) {
        const PhaseLabels& phase = l.phases[k - 1];
        Show(phase.gridVoltage, live::VoltageText(link.ReplyWord(4 * k - 3), s.VoltageDivisor));
        Show(phase.current, live::CurrentText(link.ReplyWord(4 * k - 2), s.AcCurrentDivisor, s.SignedReadings));
        // The words are summed before scaling, so ScaledIntText scales the sum once with the same
        // divisor and sign setting as each phase.
        currentSum += link.ReplyWord(4 * k - 2);
        Show(phase.power, PowerText(link.ReplyWord(4 * k - 1), s));
        Show(phase.frequency, live::FrequencyText(link.ReplyWord(4 * k)));
    }
    // In mode 1 the grid voltage labels are overwritten with words 27..29 after the loop has
    // written words 1, 5 and 9.
    if (s.AcDisplayMode == 1) {
        for (int k = 0; k < 3; ++k)
            Show(l.phases[k].gridVoltage, live::VoltageText(link.ReplyWord(27 + k), s.VoltageDivisor));
    }
    Show(l.totalOutputCurrent, ScaledIntText(currentSum, s.AcCurrentDivisor, s.SignedReadings) + QLatin1Char('A'));
    return 0;
}

int ReadStandAlone(ReaderContext& ctx, const OutputLabels& l)
{
    Modbus& link = ctx.link;
    const StationState& s = ctx.station;
    if (link.Request(RegStandAloneBlock, 16, FcReadInput) != 0)
        return 1;
    if (!UsableReply(link, FcReadInput))
        return 0;
    for (int k = 0; k < 3; ++k) {
        // Pair k takes words 4k..4k+3, so 12 of the 16 words are shown; the current is
        // reinterpreted as signed whatever SignedReadings says, and the power is formatted with 1
        // in place of SignedReadings.
        const std::uint16_t current = link.ReplyWord(4 * k + 1);
        Show(l.pairs[k][0], live::VoltageText(link.ReplyWord(4 * k), s.VoltageDivisor));
        Show(l.pairs[k][1], ScaledFloatText(static_cast<std::int16_t>(current), s.AcCurrentDivisor) + QStringLiteral(" A"));
        Show(l.pairs[k][2], live::PowerNumber(link.ReplyWord(4 * k + 2), 1, s.PowerScale) + QStringLiteral(" W"));
        Show(l.pairs[k][3], live::FrequencyText(link.ReplyWord(4 * k + 3)));
    }
    return 0;
}

int ReadLnSt(ReaderContext& ctx, const OutputLabels& l)
{
    Modbus& link = ctx.link;
    const StationState& s = ctx.station;
    if (link.Request(RegLnStBlock, 6, FcReadInput) != 0)
        return 1;
    if (!UsableReply(link, FcReadInput))
        return 0;
    // L2-N is not read but derived as word 0 minus word 1 and shown in tenths without
    // VoltageDivisor: 2300 and 1150 give TenthsText(1150) + " V"; word 5 is the ST voltage and
    // words 2..4 are unused.
    const int l1l2 = link.ReplyWord(0);
    const int l1n = link.ReplyWord(1);
    Show(l.l1n, live::VoltageText(link.ReplyWord(1), s.VoltageDivisor));
    Show(l.l2n, TenthsText(static_cast<float>(l1l2 - l1n)) + QStringLiteral(" V"));
    Show(l.st, live::VoltageText(link.ReplyWord(5), s.VoltageDivisor));
    return 0;
}

}  // namespace

OutputCaptions::OutputCaptions(Wiring& wiring, const Binder& bind)
    : phases_(wiring.BindLater<std::array<Phase, 3>>(bind, [](Binder& b) {
          std::array<Phase, 3> phases{};
          for (int k = 0; k < 3; ++k) {
              const PhaseNames& n = kPhases[k];
              phases[k].title = b.Label(n.title);
              phases[k].voltageTitle = b.Label(n.voltageTitle);
              for (int i = 0; i < 7; ++i)
                  phases[k].engineerOnly[i] = b.Get(n.engineerOnly[i]);
          }
          return phases;
      }))
{
}

int OutputCaptions::ApplyShowAcTitle(int style) const
{
    // Row 0 or 1 chosen by style; the check below keeps other styles from indexing past the table.
    static const char* const kTitles[2][3] = {{"Output 1", "Output 2", "Output 3"}, {"VAB", "VBC", "VAC"}};
    if (style != 0 && style != 1)
        return 0;
    for (int k = 0; k < 3; ++k)
        SetCaption((**phases_)[k].title, QString::fromLatin1(kTitles[style][k]));
    return 0;
}

int OutputCaptions::ApplyShowAcMode(int type) const
{
    const char* title = nullptr;
    switch (type) {
    case -1:
        title = "Voltage";
        break;
    case 0:
    case 2:
        title = "Voltage(L-N)";
        break;
    case 1:
        title = "Voltage(L-L)";
        break;
    default:
        return 0;
    }
    // **phases_ goes through the shared pointer and then the Later to the bound array.
    for (const Phase& phase : **phases_) {
        SetCaption(phase.voltageTitle, QString::fromLatin1(title));
        for (QWidget* control : phase.engineerOnly)
            SetShown(control, type == 2);
    }
    return 0;
}

std::shared_ptr<const OutputCaptions> RegisterOutputReaders(Wiring& wiring, Binder& bind)
{
    // Made before the readers, as ReadWholeBlock and the mode step both hold it.
    auto captions = std::make_shared<const OutputCaptions>(wiring, bind);
    std::array<GroupPanel*, 3> p{};
    for (int k = 0; k < 3; ++k)
        p[k] = bind.Group(kPhases[k].group);
    GroupPanel* standAlone = bind.Group("Group_StandAlone3P");
    GroupPanel* lnSt = bind.Group("Group_LN_ST");
    // The labels once one of the panels has made its controls.
    auto bound = std::make_shared<OutputLabels>();
    WhenFirstMade({p[0], p[1], p[2], standAlone, lnSt}, [bound, bind]() mutable { *bound = BindLabels(bind); });
    std::shared_ptr<const OutputLabels> l = bound;
    // One reader serves all three phase panels while each page reader below serves one; k is
    // captured by value so each lambda keeps its phase.
    wiring.AddReader({"ReadGroups_GetAC1To3", {p[0], p[1], p[2]}, QStringLiteral("Output..."),
                      [l, captions](ReaderContext& ctx) { return ReadWholeBlock(ctx, *l, *captions); }});
    const char* const pageReaders[3] = {"ReadGroup_GetAC1Page", "ReadGroup_GetAC2Page", "ReadGroup_GetAC3Page"};
    for (int k = 0; k < 3; ++k)
        wiring.AddReader({pageReaders[k], {p[k]}, QString::fromLatin1(kPhases[k].status),
                          [l, k](ReaderContext& ctx) { return ReadPhasePage(ctx, *l, k); }});
    wiring.AddReader({"ReadGroup_StandAlone3P", {standAlone}, QStringLiteral("SA..."),
                      [l](ReaderContext& ctx) { return ReadStandAlone(ctx, *l); }});
    wiring.AddReader({"ReadGroup_LN_ST", {lnSt}, QStringLiteral("LN&&ST..."),
                      [l](ReaderContext& ctx) { return ReadLnSt(ctx, *l); }});
    // The mode's display options: voltage titles, engineer labels, then the group titles.
    wiring.AddModeStep(16, [captions](TForm_Main& form) {
        // Both calls take the form's settings, and the mode is applied before the titles.
        captions->ApplyShowAcMode(form.AcDisplayMode);
        captions->ApplyShowAcTitle(form.AcTitleStyle);
    });
    return captions;
}
