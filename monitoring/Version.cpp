// The identity and version reader.
#include "monitoring/Version.h"

#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "platform/Colours.h"
#include "platform/Controls.h"
#include "platform/GroupPanel.h"
#include "platform/ImageControl.h"
#include "platform/Label.h"
#include "shell/Main.h"
#include "shell/Readers.h"

#include <initializer_list>

namespace {

constexpr std::int32_t RegProtocolSelect = 802;
constexpr std::int32_t RegVersionBlock = 40963;
constexpr std::uint16_t VersionBlockWords = 33;
constexpr std::int32_t RegModelName = 44032;
constexpr std::uint16_t ModelNameWords = 8;
constexpr std::int32_t RegModelWord = 25338;
constexpr std::int32_t RegSerialNumber = 24832;
constexpr std::uint16_t SerialNumberWords = 7;
constexpr std::int32_t RegSub1GVersion = 60673;
constexpr std::int32_t RegWifiVersion = 60434;

constexpr std::uint16_t SerialInSerialRegisters = 0x1107;
constexpr int SerialLength = 14;
constexpr int ModelNameLength = 13;

constexpr std::uint8_t ReadHolding = 3;
constexpr std::uint8_t ReadInput = 4;

QString Name(const char* name)
{
    return QString::fromLatin1(name);
}

QLabel* LabelIn(const QWidget* root, const char* name)
{
    return FindControl<QLabel>(root, Name(name));
}

void SetText(const QWidget* root, const char* name, const QString& text)
{
    if (QLabel* label = LabelIn(root, name))
        label->setText(text);
}

void Show(const QWidget* root, const char* name, bool shown)
{
    if (QWidget* control = FindControl<QWidget>(root, Name(name)))
        SetShown(control, shown);
}

void SetWidth(const QWidget* root, const char* name, int width)
{
    if (QWidget* control = FindControl<QWidget>(root, Name(name)))
        control->resize(width, control->height());
}

QString TwoDigitLow(std::uint16_t word)
{
    const int low = word & 0xFF;
    return QString::number(low / 10) + QString::number(low % 10);
}

bool SerialCharacter(std::uint8_t byte)
{
    return byte >= 0x30 && byte <= 0x5A;
}

// The bytes of a reply up to the first NUL, one character each.
QString BytesText(const std::uint8_t* bytes, int count)
{
    QString text;
    for (int i = 0; i < count && bytes[i] != 0; ++i)
        text.append(QChar(static_cast<char16_t>(bytes[i])));
    return text;
}

// The protocol word: the toolbar's text and picture, the main page's note.
void ShowProtocol(TForm_Main& form, std::uint16_t protocol)
{
    if (protocol == 0) {
        form.Label_InvProtocol->setText(QStringLiteral("Mirvo"));
        SetText(&form, "Label_ThisSunSpec", QString());
        SetShown(form.Image_MirvoSun, true);
        SetShown(form.Image_SunMirvo, false);
    } else if (protocol == 5) {
        form.Label_InvProtocol->setText(QStringLiteral("SunSpec"));
        SetText(&form, "Label_ThisSunSpec", QStringLiteral("SunSpec"));
        SetShown(form.Image_MirvoSun, false);
        SetShown(form.Image_SunMirvo, true);
    } else {
        form.Label_InvProtocol->setText(QStringLiteral("???"));
        SetShown(form.Image_MirvoSun, false);
        SetShown(form.Image_SunMirvo, true);
    }
    SetLabelColour(form.Label_InvProtocol, ColourGreen);
}

void ShowVersionBlock(TForm_Main& form, const QWidget* group, const Modbus& link, QString& serial)
{
    const auto word = [&link](int i) { return link.ReplyWord(i); };
    SetText(group, "Label_Display_Rev", RevisionText(word(0)));
    SetText(group, "Label_COMM_Date", DateCodeText(word(1)));
    SetText(group, "Label_DSP_Rev", RevisionText(word(2)));
    SetText(group, "Label_DSP_Date", DateCodeText(word(3)));
    SetText(group, "Label_Redundant_Rev", RevisionText(word(4)));
    SetText(group, "Label_RED_Date", DateCodeText(word(5)));

    const bool dates = form.ShowVersionDateCode != 0;
    for (const char* name : {"Label_COMM_Date", "Label_RED_Date", "Label_DSP_Date", "Label_ARC_Date",
                             "Label1022", "Label1023", "Label1024", "Label1426"})
        Show(group, name, dates);

    if (form.PowerMeterPhases == 3 || form.PowerMeterPhases == 1) {
        const bool three = form.PowerMeterPhases == 3;
        Show(&form, "Group_PowerMeterOutput2", three);
        Show(&form, "Group_PowerMeterOutput3", three);
        SetWidth(&form, "Group_PowerMeterGainReocrd", three ? 370 : 120);
        SetWidth(&form, "Label_PowerMeterInfo", three ? 500 : 270);
        SetWidth(&form, "Group_PowerMeterInfo", three ? 500 : 270);
    }

    if ((word(6) >> 8) == 0xFF) {
        SetText(group, "Label_ARC_Rev", QStringLiteral("."));
        SetText(group, "Label_ARC_Date", QString());
        Show(group, "Label482", false);
    } else {
        SetText(group, "Label_ARC_Rev", RevisionText(word(6)));
        SetText(group, "Label_ARC_Date", DateCodeText(word(7)));
        Show(group, "Label482", true);
    }
    if ((word(8) >> 8) == 0xFF) {
        SetText(group, "Label_SCM_Rev", QStringLiteral("."));
        Show(group, "Label486", false);
    } else {
        SetText(group, "Label_SCM_Rev", RevisionText(word(8)));
        Show(group, "Label486", true);
    }

    serial = VersionSerialText(link.ReplyData() + 2 * 12, SerialLength);

    form.DcInputCount = word(23);
    form.PhaseCount = word(24);

    if (form.UseProfileScale != 0) {
        form.PowerScale = form.ProfileScaleFactors[0];
        form.DcCurrentDivisor = form.ProfileScaleFactors[1];
        form.AcCurrentDivisor = form.ProfileScaleFactors[2];
        form.VoltageDivisor = form.ProfileScaleFactors[3];
        form.EnergyDivisor = form.ProfileScaleFactors[4];
        form.EnergyLogDivisor = form.ProfileScaleFactors[5];
    } else {
        DecodeScaleWord(word(32), form.PhaseCount, form.DcCurrentDivisor, form.PowerScale, form.EnergyDivisor,
                        form.AcCurrentDivisor, form.VoltageDivisor);
        form.EnergyLogDivisor = form.EnergyDivisor;
    }
}

}  // namespace

QString RevisionText(std::uint16_t word)
{
    return QStringLiteral("V") + QString::number(word >> 8) + QStringLiteral(".") + TwoDigitLow(word);
}

QString DateCodeText(std::uint16_t word)
{
    return QStringLiteral("Y") + QString::number(word >> 8) + QStringLiteral("W") + TwoDigitLow(word);
}

QString VersionSerialText(const std::uint8_t* bytes, std::size_t count)
{
    QString text;
    for (std::size_t i = 0; i < count; ++i)
        if (SerialCharacter(bytes[i]))
            text.append(QChar(static_cast<char16_t>(bytes[i])));
    return text;
}

QString SwappedSerialText(const std::uint8_t* bytes, std::size_t count)
{
    QString text;
    for (std::size_t i = 0; i + 1 < count; i += 2)
        for (const std::uint8_t byte : {bytes[i + 1], bytes[i]})
            if (SerialCharacter(byte))
                text.append(QChar(static_cast<char16_t>(byte)));
    return text;
}

bool SignedModelWord(std::uint16_t modelWord)
{
    const int high = modelWord & 0xFF00;
    return high == 0x2000 || high == 0x2100 || high == 0x3000 || high == 0x3100;
}

int ReadGroup_Version(Modbus& link, std::uint8_t stop)
{
    TForm_Main* form = Form_Main;
    const QWidget* group = form ? FindControl<GroupPanel>(form, QStringLiteral("Group_Version")) : nullptr;
    if (stop == 1)
        return 1;
    if (!form)
        return 0;
    const int gate = ReaderGate(link, stop, {group}, QStringLiteral("Version..."));
    if (gate >= 0)
        return gate;
    QString serial;

    if (link.Request(RegProtocolSelect, 1, ReadHolding) != 0)
        return 1;
    if (UsableReply(link, ReadHolding))
        ShowProtocol(*form, link.ReplyWord(0));

    if (link.Request(RegVersionBlock, VersionBlockWords, ReadInput) != 0)
        return 1;
    if (UsableReply(link, ReadInput))
        ShowVersionBlock(*form, group, link, serial);

    if (link.Request(RegModelName, ModelNameWords, ReadHolding) != 0)
        return 1;
    if (UsableReply(link, ReadHolding)) {
        const QString model = BytesText(link.ReplyData(), ModelNameLength);
        SetText(group, "Label_ModelName", model);
        SetText(form, "Label_ModelName2", model);
    }

    form->SignedReadings = 0;
    std::uint16_t modelWord = 0;
    if (link.Request(RegModelWord, 1, ReadHolding) != 0)
        return 1;
    if (UsableReply(link, ReadHolding)) {
        modelWord = link.ReplyWord(0);
        form->SignedReadings = SignedModelWord(modelWord) ? 1 : 0;
        if (modelWord == SerialInSerialRegisters) {
            if (link.Request(RegSerialNumber, SerialNumberWords, ReadHolding) != 0)
                return 1;
            if (UsableReply(link, ReadHolding))
                serial = SwappedSerialText(link.ReplyData(), 2 * SerialNumberWords);
        }
    }
    if (QLabel* label = LabelIn(group, "Label_MirvoSN"))
        SetLabelText(label, serial, ColourBlue);
    SetText(form, "Label_MirvoSN1", serial);

    if (link.Request(RegSub1GVersion, 1, ReadHolding) != 0)
        return 1;
    if (UsableReply(link, ReadHolding)) {
        Show(group, "Label783", true);
        Show(group, "Label_Sub1G_Rev", true);
        SetText(group, "Label_Sub1G_Rev", RevisionText(link.ReplyWord(0)));
    }

    if (link.Request(RegWifiVersion, 1, ReadHolding) != 0)
        return 1;
    if (UsableReply(link, ReadHolding) && link.ReplyWord(0) != 0) {
        Show(group, "Label783", true);
        SetText(group, "Label783", QStringLiteral("Wi-Fi FW Version"));
        Show(group, "Label_Sub1G_Rev", true);
        SetText(group, "Label_Sub1G_Rev", RevisionText(link.ReplyWord(0)));
    }

    form->SetStatusPanel(6, QStringLiteral("Idc:%1 ; P:%2 ; E:%3 ; Iac:%4 ; V:%5 ; EL:%6")
                                .arg(form->DcCurrentDivisor)
                                .arg(form->PowerScale)
                                .arg(form->EnergyDivisor)
                                .arg(form->AcCurrentDivisor)
                                .arg(form->VoltageDivisor)
                                .arg(form->EnergyLogDivisor));
    form->SetStatusPanel(7, QStringLiteral("Type:0x") +
                                QStringLiteral("%1").arg(modelWord, 4, 16, QLatin1Char('0')).toUpper());
    return 0;
}
