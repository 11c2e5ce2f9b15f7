#include "monitoring/Output.h"

#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "monitoring/LiveTexts.h"
#include "platform/Controls.h"
#include "shell/Main.h"
#include "shell/Readers.h"

#include <QLabel>

namespace {

constexpr int CoilAcTerminal3P3W = 24649;
constexpr int RegOutputBlock = 49152;
constexpr int RegMeasurementPageSelect = 800;
constexpr int RegMeasurementWindow = 1056;
constexpr int RegStandAloneBlock = 49167;
constexpr int RegLnStBlock = 3328;

// The controls of one phase.
struct Phase {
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
    const char* engineerOnly[7];
    // Page reader.
    const char* status;
    int gridPage;
    int outputPage;
    bool readsTotalPower;
};

constexpr Phase kPhases[3] = {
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

QString PowerText(std::uint16_t w, const TForm_Main& form)
{
    return live::PowerNumber(w, form.SignedReadings, form.PowerScale) + QStringLiteral(" W");
}

int ReadPhasePage(Modbus& link, std::uint8_t stop, const Phase& phase)
{
    const int gate = ReaderGate(link, stop, {live::Control(phase.group)}, QString::fromLatin1(phase.status));
    if (gate >= 0)
        return gate;
    const TForm_Main& form = *Form_Main;

    if (link.Request(RegMeasurementPageSelect, static_cast<std::uint16_t>(phase.gridPage), 6) != 0)
        return 1;
    if (link.Request(RegMeasurementWindow, 8, 4) != 0)
        return 1;
    if (UsableReply(link, 4) && (link.ReplyWord(0) & 0xFF) == phase.gridPage) {
        live::SetText(phase.gridVoltage, live::VoltageText(link.ReplyWord(1), form.VoltageDivisor));
        live::SetText(phase.current,
                      live::CurrentText(link.ReplyWord(2), form.AcCurrentDivisor, form.SignedReadings));
        live::SetText(phase.power, PowerText(link.ReplyWord(3), form));
        live::SetText(phase.frequency, live::FrequencyText(link.ReplyWord(4)));
        live::SetText(phase.gridVoltageRed, live::VoltageText(link.ReplyWord(6), form.VoltageDivisor));
        live::SetText(phase.frequencyRed, live::FrequencyText(link.ReplyWord(7)));
    }

    if (link.Request(RegMeasurementPageSelect, static_cast<std::uint16_t>(phase.outputPage), 6) != 0)
        return 1;
    if (link.Request(RegMeasurementWindow, 7, 4) != 0)
        return 1;
    if (!UsableReply(link, 4) || (link.ReplyWord(0) & 0xFF) != phase.outputPage)
        return 0;
    live::SetText(phase.outVoltage, live::VoltageText(link.ReplyWord(1), form.VoltageDivisor));
    live::SetText(phase.outVoltageRed, live::VoltageText(link.ReplyWord(6), form.VoltageDivisor));

    if (!phase.readsTotalPower || !live::Shown("Group_TotalPower"))
        return 0;
    if (link.Request(RegOutputBlock, 1, 4) != 0)
        return 1;
    if (UsableReply(link, 4))
        live::SetText("Label_TotalOutputPower", PowerText(link.ReplyWord(0), form));
    return 0;
}

}  // namespace

int ApplyShowAcTitle(TForm_Main& form, int style)
{
    static const char* const kTitles[2][3] = {{"Output 1", "Output 2", "Output 3"}, {"VAB", "VBC", "VAC"}};
    if (style != 0 && style != 1)
        return 0;
    for (int k = 0; k < 3; ++k) {
        if (auto* label = FindControl<QLabel>(&form, QString::fromLatin1(kPhases[k].title)))
            label->setText(QString::fromLatin1(kTitles[style][k]));
    }
    return 0;
}

int ApplyShowAcMode(TForm_Main& form, int type)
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
    for (const Phase& phase : kPhases) {
        if (auto* label = FindControl<QLabel>(&form, QString::fromLatin1(phase.voltageTitle)))
            label->setText(QString::fromLatin1(title));
        for (const char* name : phase.engineerOnly)
            SetShown(FindControl<QWidget>(&form, QString::fromLatin1(name)), type == 2);
    }
    return 0;
}

int ReadGroups_GetAC1To3(Modbus& link, std::uint8_t stop)
{
    const int gate = ReaderGate(link, stop,
                                {live::Control("Group_GetAC1"), live::Control("Group_GetAC2"),
                                 live::Control("Group_GetAC3")},
                                QStringLiteral("Output..."));
    if (gate >= 0)
        return gate;
    TForm_Main& form = *Form_Main;

    if (link.Request(CoilAcTerminal3P3W, 1, 1) != 0)
        return 1;
    // Only the automatic modes follow the terminal; a mode chosen by the user stays.
    if (UsableReply(link, 1) && (form.AcDisplayMode == 0 || form.AcDisplayMode == 1)) {
        form.AcDisplayMode = link.ReplyData()[0] == 1 ? 1 : 0;
        ApplyShowAcMode(form, form.AcDisplayMode);
    }

    if (link.Request(RegOutputBlock, 30, 4) != 0)
        return 1;
    if (!UsableReply(link, 4))
        return 0;
    live::SetText("Label_TotalOutputPower",
                  live::PowerNumber(link.ReplyWord(0), form.SignedReadings, form.PowerScale) + QLatin1Char('W'));
    int currentSum = 0;
    for (int k = 1; k <= 3; ++k) {
        const Phase& phase = kPhases[k - 1];
        live::SetText(phase.gridVoltage, live::VoltageText(link.ReplyWord(4 * k - 3), form.VoltageDivisor));
        live::SetText(phase.current,
                      live::CurrentText(link.ReplyWord(4 * k - 2), form.AcCurrentDivisor, form.SignedReadings));
        currentSum += link.ReplyWord(4 * k - 2);
        live::SetText(phase.power, PowerText(link.ReplyWord(4 * k - 1), form));
        live::SetText(phase.frequency, live::FrequencyText(link.ReplyWord(4 * k)));
    }
    if (form.AcDisplayMode == 1) {
        for (int k = 0; k < 3; ++k)
            live::SetText(kPhases[k].gridVoltage, live::VoltageText(link.ReplyWord(27 + k), form.VoltageDivisor));
    }
    live::SetText("Label_TotalOutputCurrent",
                  ScaledIntText(currentSum, form.AcCurrentDivisor, form.SignedReadings) + QLatin1Char('A'));
    return 0;
}

int ReadGroup_GetAC1Page(Modbus& link, std::uint8_t stop)
{
    return ReadPhasePage(link, stop, kPhases[0]);
}

int ReadGroup_GetAC2Page(Modbus& link, std::uint8_t stop)
{
    return ReadPhasePage(link, stop, kPhases[1]);
}

int ReadGroup_GetAC3Page(Modbus& link, std::uint8_t stop)
{
    return ReadPhasePage(link, stop, kPhases[2]);
}

int ReadGroup_StandAlone3P(Modbus& link, std::uint8_t stop)
{
    const int gate = ReaderGate(link, stop, {live::Control("Group_StandAlone3P")}, QStringLiteral("SA..."));
    if (gate >= 0)
        return gate;
    const TForm_Main& form = *Form_Main;
    if (link.Request(RegStandAloneBlock, 16, 4) != 0)
        return 1;
    if (!UsableReply(link, 4))
        return 0;
    static const char* const kLabels[3][4] = {
        {"Label_UW_voltage", "Label_UW_current", "Label_UW_Power", "Label_UW_frequency"},
        {"Label_UO_voltage", "Label_UO_current", "Label_UO_power", "Label_UO_frequency"},
        {"Label_WO_voltage", "Label_WO_current", "Label_WO_power", "Label_WO_frequency"},
    };
    for (int k = 0; k < 3; ++k) {
        const std::uint16_t current = link.ReplyWord(4 * k + 1);
        live::SetText(kLabels[k][0], live::VoltageText(link.ReplyWord(4 * k), form.VoltageDivisor));
        live::SetText(kLabels[k][1], ScaledFloatText(static_cast<std::int16_t>(current), form.AcCurrentDivisor)
                                         + QStringLiteral(" A"));
        live::SetText(kLabels[k][2], live::PowerNumber(link.ReplyWord(4 * k + 2), 1, form.PowerScale)
                                         + QStringLiteral(" W"));
        live::SetText(kLabels[k][3], live::FrequencyText(link.ReplyWord(4 * k + 3)));
    }
    return 0;
}

int ReadGroup_LN_ST(Modbus& link, std::uint8_t stop)
{
    const int gate = ReaderGate(link, stop, {live::Control("Group_LN_ST")}, QStringLiteral("LN&&ST..."));
    if (gate >= 0)
        return gate;
    const TForm_Main& form = *Form_Main;
    if (link.Request(RegLnStBlock, 6, 4) != 0)
        return 1;
    if (!UsableReply(link, 4))
        return 0;
    const int l1l2 = link.ReplyWord(0);
    const int l1n = link.ReplyWord(1);
    live::SetText("Label_OutL1_N", live::VoltageText(link.ReplyWord(1), form.VoltageDivisor));
    live::SetText("Label_OutL2_N", TenthsText(static_cast<float>(l1l2 - l1n)) + QStringLiteral(" V"));
    live::SetText("Label_Out_ST", live::VoltageText(link.ReplyWord(5), form.VoltageDivisor));
    return 0;
}

void RegisterOutputReaders()
{
    SetReader("ReadGroups_GetAC1To3", ReadGroups_GetAC1To3);
    SetReader("ReadGroup_GetAC1Page", ReadGroup_GetAC1Page);
    SetReader("ReadGroup_GetAC2Page", ReadGroup_GetAC2Page);
    SetReader("ReadGroup_GetAC3Page", ReadGroup_GetAC3Page);
    SetReader("ReadGroup_StandAlone3P", ReadGroup_StandAlone3P);
    SetReader("ReadGroup_LN_ST", ReadGroup_LN_ST);
}
