// The identity and version reader.
#include "monitoring/Version.h"

#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "core/Registers.h"
#include "platform/Colours.h"
#include "platform/Captions.h"
#include "platform/Controls.h"
#include "platform/GroupPanel.h"
#include "platform/ImageControl.h"
#include "platform/Label.h"
#include "shell/Station.h"
#include "shell/Wiring.h"

#include <array>
#include <memory>

namespace {

// Word counts of the block reads. VersionBlockWords must reach word 32, the scale word that
// ShowVersionBlock decodes.
constexpr std::uint16_t VersionBlockWords = 33;
constexpr std::uint16_t ModelNameWords = 8;
constexpr std::uint16_t SerialNumberWords = 7;

// When the model word equals this value, ReadVersion rereads the serial number from the serial
// registers and replaces the one taken from the version block.
constexpr std::uint16_t SerialInSerialRegisters = 0x1107;
// 14 serial bytes start at word 12 (byte 24) of the version block. 13 model-name bytes are taken
// from the 8-word reply and stop early at a zero byte.
constexpr int SerialLength = 14;
constexpr int ModelNameLength = 13;

// The controls the reader writes: its group's and a few of the window's.
struct VersionControls {
    GroupPanel* group;
    QLabel* displayRev;
    QLabel* commDate;
    QLabel* dspRev;
    QLabel* dspDate;
    QLabel* redundantRev;
    QLabel* redDate;
    QLabel* arcRev;
    QLabel* arcDate;
    QLabel* scmRev;
    QLabel* arcTitle;
    QLabel* scmTitle;
    // Shown or hidden together, following the station's ShowVersionDateCode.
    std::array<QWidget*, 8> dateLabels;
    // This is the same widget as dateLabels[7]. The date loop runs before the arc-board check, so
    // the arc check's hide wins when no board is fitted.
    QWidget* arcSeparator;  // the " / " before the arc-fault board's date
    QLabel* modelName;
    QLabel* serial;
    QLabel* radioTitle;
    QLabel* radioRev;
    // The top bar's protocol label and pictures.
    QLabel* protocol;
    ImageControl* mirvoSun;
    ImageControl* sunMirvo;
    // Controls of groups of other subsystems.
    QLabel* thisSunSpec;
    QLabel* modelName2;
    QLabel* serial1;
    QWidget* meterOutput2;
    QWidget* meterOutput3;
    QWidget* meterGainRecord;
    QWidget* meterInfoLabel;
    QWidget* meterInfo;
};

VersionControls BindControls(Binder& b)
{
    // Value-initialised, so any control the binder does not find stays null.
    VersionControls c{};
    c.group = b.Group("Group_Version");
    c.displayRev = b.Label("Label_Display_Rev");
    c.commDate = b.Label("Label_COMM_Date");
    c.dspRev = b.Label("Label_DSP_Rev");
    c.dspDate = b.Label("Label_DSP_Date");
    c.redundantRev = b.Label("Label_Redundant_Rev");
    c.redDate = b.Label("Label_RED_Date");
    c.arcRev = b.Label("Label_ARC_Rev");
    c.arcDate = b.Label("Label_ARC_Date");
    c.scmRev = b.Label("Label_SCM_Rev");
    c.arcTitle = b.Label("Label482");
    c.scmTitle = b.Label("Label486");
    const char* const dates[8] = {"Label_COMM_Date", "Label_RED_Date", "Label_DSP_Date", "Label_ARC_Date",
                                  "Label1022",       "Label1023",      "Label1024",      "Label1426"};
    // The untyped Get yields a plain QWidget, which is all that SetShown needs.
    for (int i = 0; i < 8; ++i)
        c.dateLabels[i] = b.Get(dates[i]);
    c.arcSeparator = c.dateLabels[7];
    c.modelName = b.Label("Label_ModelName");
    c.serial = b.Label("Label_MirvoSN");
    c.radioTitle = b.Label("Label783");
    c.radioRev = b.Label("Label_Sub1G_Rev");
    c.protocol = b.Label("Label_InvProtocol");
    c.mirvoSun = b.Get<ImageControl>("Image_MirvoSun");
    c.sunMirvo = b.Get<ImageControl>("Image_SunMirvo");
    c.thisSunSpec = b.Label("Label_ThisSunSpec");
    c.modelName2 = b.Find<QLabel>("Label_ModelName2");
    c.serial1 = b.Find<QLabel>("Label_MirvoSN1");
    c.meterOutput2 = b.Find("Group_PowerMeterOutput2");
    c.meterOutput3 = b.Find("Group_PowerMeterOutput3");
    c.meterGainRecord = b.Find("Group_PowerMeterGainReocrd");
    c.meterInfoLabel = b.Find("Label_PowerMeterInfo");
    c.meterInfo = b.Find("Group_PowerMeterInfo");
    return c;
}

// Changes only the width and keeps the current height; a null control is ignored.
void SetWidth(QWidget* control, int width)
{
    if (control)
        control->resize(width, control->height());
}

// The low byte as its tens, then its units: 7 gives "07", and 123 gives "12" then "3", which is
// "123".
QString TwoDigitLow(std::uint16_t word)
{
    const int low = word & 0xFF;
    return QString::number(low / 10) + QString::number(low % 10);
}

// Accepts 0x30 through 0x5A only; spaces, lower-case letters and zero bytes are all dropped.
bool SerialCharacter(std::uint8_t byte)
{
    return byte >= 0x30 && byte <= 0x5A;
}

// The bytes of a reply up to the first NUL, one character each.
QString BytesText(const std::uint8_t* bytes, int count)
{
    // Stops at count or at the first zero byte, whichever comes first.
    QString text;
    for (int i = 0; i < count && bytes[i] != 0; ++i)
        text.append(QChar(static_cast<char16_t>(bytes[i])));
    return text;
}

// The protocol word: the toolbar's text and picture, the main page's note.
void ShowProtocol(const VersionControls& c, std::uint16_t protocol)
{
    if (protocol == 0) {
        Show(c.protocol, QStringLiteral("Mirvo"));
        Show(c.thisSunSpec, QString());
        SetShown(c.mirvoSun, true);
        SetShown(c.sunMirvo, false);
    } else if (protocol == 5) {
        Show(c.protocol, QStringLiteral("SunSpec"));
        Show(c.thisSunSpec, QStringLiteral("SunSpec"));
        SetShown(c.mirvoSun, false);
        SetShown(c.sunMirvo, true);
    } else {
        Show(c.protocol, QStringLiteral("???"));
        SetShown(c.mirvoSun, false);
        SetShown(c.sunMirvo, true);
    }
    // The label is painted green whichever branch ran.
    Paint(c.protocol, ColourGreen);
}

void ShowVersionBlock(const VersionControls& c, StationState& s, const Modbus& link, QString& serial)
{
    // Indexes words of the 33-word version-block reply.
    const auto word = [&link](int i) { return link.ReplyWord(i); };
    Show(c.displayRev, RevisionText(word(0)));
    Show(c.commDate, DateCodeText(word(1)));
    Show(c.dspRev, RevisionText(word(2)));
    Show(c.dspDate, DateCodeText(word(3)));
    Show(c.redundantRev, RevisionText(word(4)));
    Show(c.redDate, DateCodeText(word(5)));

    const bool dates = s.ShowVersionDateCode != 0;
    for (QWidget* label : c.dateLabels)
        SetShown(label, dates);

    // Any phase count other than 3 or 1 leaves the power-meter layout as it was.
    if (s.PowerMeterPhases == 3 || s.PowerMeterPhases == 1) {
        const bool three = s.PowerMeterPhases == 3;
        SetShown(c.meterOutput2, three);
        SetShown(c.meterOutput3, three);
        // Pixel widths for three-phase and single-phase meters.
        SetWidth(c.meterGainRecord, three ? 370 : 120);
        SetWidth(c.meterInfoLabel, three ? 500 : 270);
        SetWidth(c.meterInfo, three ? 500 : 270);
    }

    // A board that is not fitted: its revision reads ".", and its row is not
    // seen at all (a lone dot would stand in it).
    const bool arc = (word(6) >> 8) != 0xFF;
    if (!arc) {
        Show(c.arcRev, QStringLiteral("."));
        Show(c.arcDate, QString());
        // No board, no date: no separator before it either.
        SetShown(c.arcSeparator, false);
    } else {
        Show(c.arcRev, RevisionText(word(6)));
        Show(c.arcDate, DateCodeText(word(7)));
    }
    SetShown(c.arcTitle, arc);
    SetShown(c.arcRev, arc);
    // Same rule as the arc board: a high byte of 0xFF means not fitted. This board has no date
    // label.
    const bool scm = (word(8) >> 8) != 0xFF;
    Show(c.scmRev, scm ? RevisionText(word(8)) : QStringLiteral("."));
    SetShown(c.scmTitle, scm);
    SetShown(c.scmRev, scm);

    // Byte offset 24 is word 12. ReadVersion may replace this value with the serial-register
    // reading.
    serial = VersionSerialText(link.ReplyData() + 2 * 12, SerialLength);

    // PhaseCount is stored first, because DecodeScaleWord takes it as input.
    s.DcInputCount = word(23);
    s.PhaseCount = word(24);

    // When the profile scale is on, it sets all six divisors. Otherwise word 32 is decoded, and
    // EnergyLogDivisor copies EnergyDivisor.
    if (s.UseProfileScale != 0) {
        s.PowerScale = s.ProfileScaleFactors[0];
        s.DcCurrentDivisor = s.ProfileScaleFactors[1];
        s.AcCurrentDivisor = s.ProfileScaleFactors[2];
        s.VoltageDivisor = s.ProfileScaleFactors[3];
        s.EnergyDivisor = s.ProfileScaleFactors[4];
        s.EnergyLogDivisor = s.ProfileScaleFactors[5];
    } else {
        DecodeScaleWord(word(32), s.PhaseCount, s.DcCurrentDivisor, s.PowerScale, s.EnergyDivisor,
                        s.AcCurrentDivisor, s.VoltageDivisor);
        s.EnergyLogDivisor = s.EnergyDivisor;
    }
}

}  // namespace

QString RevisionText(std::uint16_t word)
{
    // For example, 0x0207 gives "V2.07".
    return QStringLiteral("V") + QString::number(word >> 8) + QStringLiteral(".") + TwoDigitLow(word);
}

QString DateCodeText(std::uint16_t word)
{
    // For example, 0x0F07 gives "Y15W07".
    return QStringLiteral("Y") + QString::number(word >> 8) + QStringLiteral("W") + TwoDigitLow(word);
}

// Unlike BytesText, it does not stop at a zero byte; it filters every one of the count bytes.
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
    // Bytes are taken in pairs with the high one first. With an odd count, the last byte is
    // dropped.
    for (std::size_t i = 0; i + 1 < count; i += 2)
        for (const std::uint8_t byte : {bytes[i + 1], bytes[i]})
            if (SerialCharacter(byte))
                text.append(QChar(static_cast<char16_t>(byte)));
    return text;
}

bool SignedModelWord(std::uint16_t modelWord)
{
    // Only the high byte is compared: 0x2105 masks to 0x2100 and counts as signed, while 0x2205
    // does not.
    const int high = modelWord & 0xFF00;
    return high == 0x2000 || high == 0x2100 || high == 0x3000 || high == 0x3100;
}

namespace {

// Order: protocol, version block, model name, model word (with the serial registers for 0x1107),
// Sub-1G, Wi-Fi, then status panels 6 and 7. Returns 1 at the first request that fails to send,
// and everything shown before that stays shown.
int ReadVersion(ReaderContext& ctx, const VersionControls& c)
{
    Modbus& link = ctx.link;
    StationState& s = ctx.station;
    // Starts empty, so when neither source gives a usable reply the serial labels are blanked.
    QString serial;

    if (link.Request(RegProtocolSelect, 1, FcReadHolding) != 0)
        return 1;
    if (UsableReply(link, FcReadHolding))
        ShowProtocol(c, link.ReplyWord(0));

    if (link.Request(RegVersionBlock, VersionBlockWords, FcReadInput) != 0)
        return 1;
    if (UsableReply(link, FcReadInput))
        ShowVersionBlock(c, s, link, serial);

    if (link.Request(RegModelName, ModelNameWords, FcReadHolding) != 0)
        return 1;
    if (UsableReply(link, FcReadHolding)) {
        const QString model = BytesText(link.ReplyData(), ModelNameLength);
        Show(c.modelName, model);
        Show(c.modelName2, model);
    }

    // Cleared before the read, so a failed or unusable model-word read leaves readings treated as
    // unsigned.
    s.SignedReadings = 0;
    // Without a usable reply, panel 7 shows "Type:0x0000".
    std::uint16_t modelWord = 0;
    if (link.Request(RegModelWord, 1, FcReadHolding) != 0)
        return 1;
    if (UsableReply(link, FcReadHolding)) {
        modelWord = link.ReplyWord(0);
        s.SignedReadings = SignedModelWord(modelWord) ? 1 : 0;
        if (modelWord == SerialInSerialRegisters) {
            if (link.Request(RegSerialNumber, SerialNumberWords, FcReadHolding) != 0)
                return 1;
            if (UsableReply(link, FcReadHolding))
                serial = SwappedSerialText(link.ReplyData(), 2 * SerialNumberWords);
        }
    }
    // Shown even when empty, clearing the previous serial number.
    Show(c.serial, serial, ColourBlue);
    Show(c.serial1, serial);

    if (link.Request(RegSub1GVersion, 1, FcReadHolding) != 0)
        return 1;
    // Any usable reply shows the radio row, even a word of 0.
    if (UsableReply(link, FcReadHolding)) {
        SetShown(c.radioTitle, true);
        SetShown(c.radioRev, true);
        Show(c.radioRev, RevisionText(link.ReplyWord(0)));
    }

    if (link.Request(RegWifiVersion, 1, FcReadHolding) != 0)
        return 1;
    // Only a non-zero Wi-Fi word counts. It overrides the Sub-1G revision read just before and
    // retitles the row.
    if (UsableReply(link, FcReadHolding) && link.ReplyWord(0) != 0) {
        SetShown(c.radioTitle, true);
        SetCaption(c.radioTitle, QStringLiteral("Wi-Fi FW Version"));
        SetShown(c.radioRev, true);
        Show(c.radioRev, RevisionText(link.ReplyWord(0)));
    }

    LinkDisplay& display = link.Display();
    // Shows the divisors in effect at this point; if the version block was unusable, these are the
    // values left from earlier.
    display.SetStatusPanel(6, QStringLiteral("Idc:%1 ; P:%2 ; E:%3 ; Iac:%4 ; V:%5 ; EL:%6")
                                  .arg(s.DcCurrentDivisor)
                                  .arg(s.PowerScale)
                                  .arg(s.EnergyDivisor)
                                  .arg(s.AcCurrentDivisor)
                                  .arg(s.VoltageDivisor)
                                  .arg(s.EnergyLogDivisor));
    // Four upper-case hex digits: 0x1107 gives "Type:0x1107".
    display.SetStatusPanel(7, QStringLiteral("Type:0x") +
                                  QStringLiteral("%1").arg(modelWord, 4, 16, QLatin1Char('0')).toUpper());
    return 0;
}

}  // namespace

void RegisterVersionReader(Wiring& wiring, Binder& bind, Modbus& link)
{
    GroupPanel* panel = bind.Group("Group_Version");
    std::shared_ptr<const VersionControls> c = BindWhenMade<VersionControls>(bind, panel, BindControls);
    wiring.AddReader({"ReadGroup_Version", {panel}, QStringLiteral("Version..."),
                      [c](ReaderContext& ctx) { return ReadVersion(ctx, *c); }});

    // The toolbar's protocol shows what it showed before any inverter replied.
    QLabel* protocol = bind.Label("Label_InvProtocol");
    // Captured at registration, before any inverter reply, so blanking restores this text and
    // colour.
    const QString protocolText = protocol ? protocol->text() : QString();
    const ColourValue protocolColour = LabelColour(protocol);
    // link is captured by reference and must outlive the handler.
    wiring.OnValuesBlanked([protocol, protocolText, protocolColour, &link] {
        Show(protocol, protocolText, protocolColour);
        link.Display().SetStatusPanel(6, QString());
        link.Display().SetStatusPanel(7, QString());
    });
}
