#include "monitoring/Status.h"

#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "monitoring/LiveTexts.h"
#include "platform/Colours.h"
#include "platform/ImageControl.h"
#include "shell/Main.h"
#include "monitoring/Legacy.h"
#include "shell/Readers.h"

#include <QCheckBox>
#include <QPainter>

namespace {

constexpr int CoilRemoteOn = 24576;
constexpr int RegStateBlock = 1048;
constexpr int RegConstVoltBlock = 825;
constexpr int RegMaxPower = 33595;
constexpr int RegGridLockBits = 25411;
constexpr int RegGridLockState = 48384;
constexpr int LampWidth = 60;
constexpr int LampHeight = 20;

struct StateEntry {
    int code;
    const char* text;
};

constexpr StateEntry kThreePhaseStates[] = {
    {0, "Check DC"}, {1, "Countdown"}, {2, "On Grid"}, {3, "No Dc"},
    {4, "Alarm"}, {6, "Stand alone"}, {8, "Check PV Power"},
};

constexpr StateEntry kSinglePhaseStates[] = {
    {0, "Check DC"}, {4, "Check DC"}, {7, "OFF"}, {8, "Countdown"}, {10, "Relay Test"},
    {11, "Solar2 soft-start"}, {13, "Solar2 soft-start"},
    {15, "Solar2 MPPT "}, {17, "Solar2 MPPT "},
    {21, "Solar1 soft-start"}, {23, "Solar1 soft-start"},
    {25, "Solar1 MPPT"}, {27, "Solar1 MPPT"},
    {31, "Parallel MPPT"}, {33, "Parallel MPPT"}, {45, "Parallel MPPT"},
    {35, "Separate MPPT"}, {37, "Separate MPPT"}, {39, "Separate MPPT"}, {41, "Separate MPPT"},
    {43, "Pseudo Para. MPPT"}, {47, "Fixed Inv. Curr."}, {49, "Italy self-test"}, {50, "Stop"},
    {128, "Stop mode"}, {129, "Count Down"}, {130, "Soft-start"}, {131, "Voltage mode"},
};

template <std::size_t N>
QString Lookup(const StateEntry (&table)[N], int code)
{
    for (const StateEntry& e : table) {
        if (e.code == code)
            return QString::fromLatin1(e.text);
    }
    return QStringLiteral("Unknown");
}

// Stands in for the string-wiring group's lamp pictures while that group is absent.
QImage BuiltInLamp(bool on)
{
    QImage image(LampWidth, LampHeight, QImage::Format_ARGB32);
    image.fill(ToQColor(ColourButtonFace));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(on ? QColor(0, 200, 0) : QColor(128, 128, 128));
    p.drawRoundedRect(QRectF(1, 1, LampWidth - 2, LampHeight - 2), 8, 8);
    p.setPen(on ? Qt::white : Qt::black);
    p.drawText(QRect(0, 0, LampWidth, LampHeight), Qt::AlignCenter, on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    return image;
}

// Copies the top left 60 x 20 of the ON or OFF picture onto the remote lamp.
void ShowRemoteLamp(bool on)
{
    auto* lamp = qobject_cast<ImageControl*>(live::Control("Image_InvRemote"));
    if (!lamp)
        return;
    const auto* source = qobject_cast<ImageControl*>(
        live::Control(on ? "Image_StringSwitchON" : "Image_StringSwitchOFF"));
    const QImage from = source && !source->Picture().isNull() ? source->Picture() : BuiltInLamp(on);
    QImage to = lamp->Picture();
    if (to.width() < LampWidth || to.height() < LampHeight) {
        QImage larger(std::max(to.width(), LampWidth), std::max(to.height(), LampHeight),
                      QImage::Format_ARGB32);
        larger.fill(ToQColor(ColourButtonFace));
        QPainter p(&larger);
        p.drawImage(0, 0, to);
        to = larger;
    }
    {
        QPainter p(&to);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, 0), from, QRect(0, 0, LampWidth, LampHeight));
    }
    lamp->SetPicture(to);
}

}  // namespace

QString InverterStateText(int layout, int code)
{
    if (layout == 0)
        return Lookup(kThreePhaseStates, code);
    if (layout == 1)
        return Lookup(kSinglePhaseStates, code);
    return QString();
}

QString MaxPowerText(long long watts)
{
    if (watts <= 1000)
        return QString::number(watts);
    return QString::number(watts / 1000) + QLatin1Char(',')
         + QStringLiteral("%1").arg(watts % 1000, 3, 10, QLatin1Char('0'));
}

int ReadGroup_Status(Modbus& link, std::uint8_t stop)
{
    const int gate = ReaderGate(link, stop, {live::Control("Group_Status")}, QStringLiteral("Status..."));
    if (gate >= 0)
        return gate;
    TForm_Main& form = *Form_Main;

    if (link.Request(CoilRemoteOn, 1, 1) != 0)
        return 1;
    if (UsableReply(link, 1)) {
        const bool on = link.ReplyData()[0] == 1;
        form.RemoteOn = on ? 1 : 0;
        ShowRemoteLamp(on);
    }

    if (link.Request(RegStateBlock, 2, 4) != 0)
        return 1;
    if (UsableReply(link, 4)) {
        const int code = link.ReplyWord(0);
        live::SetText("Label_InvStatus", InverterStateText(form.SinglePhaseLayout, code)
                                             + QLatin1Char('(') + QString::number(code) + QLatin1Char(')'));
        live::SetText("Label_ReclosureT", QString::number(link.ReplyWord(1)) + QStringLiteral(" s"));
    }

    if (link.Request(RegConstVoltBlock, 5, 3) != 0)
        return 1;
    if (UsableReply(link, 3)) {
        if (auto* check = qobject_cast<QCheckBox*>(live::Control("Check_ConstVolt")))
            check->setChecked(link.ReplyWord(0) == 0x0400);
        live::SetText("Label_ConstVolt", ScaledFloatText(static_cast<float>(link.ReplyWord(4)), 10)
                                             + QLatin1Char('V'));
        live::SetTextColour("Label_ConstVolt", ColourBlue);
    }

    if (link.Request(RegMaxPower, 1, 3) != 0)
        return 1;
    if (UsableReply(link, 3)) {
        const long long watts = static_cast<long long>(link.ReplyWord(0)) * form.PowerScale;
        live::SetText("Label_MaxPower", MaxPowerText(watts) + QStringLiteral(" W"));
        live::SetTextColour("Label_MaxPower", ColourBlue);
    }

    if (link.Request(RegGridLockBits, 1, 3) != 0)
        return 1;
    if (UsableReply(link, 3))
        live::SetText("Label_WarningOccur", (link.ReplyWord(0) & 1) ? QStringLiteral("Lock") : QString());

    if (link.Request(RegGridLockState, 1, 3) != 0)
        return 1;
    if (UsableReply(link, 3) && link.ReplyWord(0) == 1)
        live::SetText("Label_WarningOccur", QStringLiteral("Lock"));
    return 0;
}

void RegisterStatusReaders()
{
    SetReader("ReadGroup_Status", ReadGroup_Status);
}
