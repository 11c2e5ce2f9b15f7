/*
 * Reads the inverter's status group over Modbus and fills in its labels, its check box and its
 * remote ON/OFF lamp. RegisterStatusReaders binds the group's controls and adds a reader. That
 * reader, ReadStatus, sends six requests in a fixed order. It stops at the first request that
 * fails to send, and it skips the display step of any reply that is not usable. State codes become
 * text through one of two tables, chosen by the station's layout, and the maximum-power word is
 * multiplied by the station's PowerScale before it is formatted. When the window's values are
 * blanked, the lamp picture is cleared and RemoteOn is set back to 0.
 */
#include "monitoring/Status.h"

#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "core/Registers.h"
#include "platform/Colours.h"
#include "platform/GroupPanel.h"
#include "platform/ImageControl.h"
#include "shell/Station.h"
#include "shell/Wiring.h"

#include <QCheckBox>
#include <QPainter>
#include <memory>

namespace {

// Pixel size of the lamp area. DrawRemoteLamp copies only this rectangle from the source picture,
// and BuiltInLamp draws at exactly this size.
constexpr int LampWidth = 60;
constexpr int LampHeight = 20;

// A code and its display text. The tables are searched linearly, and each code appears only once
// per table, so the first match is the only match.
struct StateEntry {
    int code;
    const char* text;
};

// Codes missing from this table, such as 5 and 7, come out as "Unknown".
constexpr StateEntry kThreePhaseStates[] = {
    {0, "Check DC"}, {1, "Countdown"}, {2, "On Grid"}, {3, "No Dc"},
    {4, "Alarm"}, {6, "Stand alone"}, {8, "Check PV Power"},
};

// Several codes can share one text; for example, 31, 33 and 45 all give "Parallel MPPT". Two of
// the texts keep a trailing space, and it is shown as is.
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

// N is deduced from the array reference, so each constexpr table can be passed without a separate
// count.
template <std::size_t N>
QString Lookup(const StateEntry (&table)[N], int code)
{
    for (const StateEntry& e : table) {
        if (e.code == code)
            return QString::fromLatin1(e.text);
    }
    // For example, three-phase code 5 gives "Unknown", and ReadStatus then shows "Unknown(5)".
    return QStringLiteral("Unknown");
}

// Stands in for the string-wiring group's lamp pictures while that group is absent.
QImage BuiltInLamp(bool on)
{
    // The fill matches the window background, so the corners outside the rounded rectangle blend
    // in.
    QImage image(LampWidth, LampHeight, QImage::Format_ARGB32);
    image.fill(ToQColor(ColourButtonFace));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(on ? QColor(0, 200, 0) : QColor(128, 128, 128));
    // Inset by one pixel so the one-pixel outline stays inside the 60 x 20 image.
    p.drawRoundedRect(QRectF(1, 1, LampWidth - 2, LampHeight - 2), 8, 8);
    p.setPen(on ? Qt::white : Qt::black);
    p.drawText(QRect(0, 0, LampWidth, LampHeight), Qt::AlignCenter, on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    return image;
}

// lampOn and lampOff come from Find and may be null; DrawRemoteLamp then falls back to
// BuiltInLamp.
struct StatusControls {
    GroupPanel* group;
    ImageControl* lamp;
    // The string-wiring group's hidden lamp pictures.
    const ImageControl* lampOn;
    const ImageControl* lampOff;
    QLabel* state;
    QLabel* reclosure;
    QCheckBox* constVoltOn;
    QLabel* constVolt;
    QLabel* maxPower;
    QLabel* lock;
};

StatusControls BindControls(Binder& b)
{
    // Value-initialised, so any member the binder does not set stays null.
    StatusControls c{};
    c.group = b.Group("Group_Status");
    c.lamp = b.Get<ImageControl>("Image_InvRemote");
    c.lampOn = b.Find<ImageControl>("Image_StringSwitchON");
    c.lampOff = b.Find<ImageControl>("Image_StringSwitchOFF");
    c.state = b.Label("Label_InvStatus");
    c.reclosure = b.Label("Label_ReclosureT");
    c.constVoltOn = b.Get<QCheckBox>("Check_ConstVolt");
    c.constVolt = b.Label("Label_ConstVolt");
    c.maxPower = b.Label("Label_MaxPower");
    c.lock = b.Label("Label_WarningOccur");
    return c;
}

void ShowRemoteLamp(const StatusControls& c, bool on)
{
    DrawRemoteLamp(c.lamp, c.lampOn, c.lampOff, on);
}

}  // namespace

// Copies the top left 60 x 20 of the ON or OFF picture onto the remote lamp.
void DrawRemoteLamp(ImageControl* lamp, const ImageControl* lampOn, const ImageControl* lampOff, bool on)
{
    // Without a target control there is nothing to draw onto.
    if (!lamp)
        return;
    const ImageControl* source = on ? lampOn : lampOff;
    // The chosen picture is used only when it exists and is not null; otherwise a lamp is drawn
    // for the same on/off state.
    const QImage from = source && !source->Picture().isNull() ? source->Picture() : BuiltInLamp(on);
    QImage to = lamp->Picture();
    // A target smaller than 60 x 20 (for example the empty image left after blanking) is enlarged
    // to at least 60 x 20. Its old content stays at the top left, so the copied rectangle fits.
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
        // Source mode replaces the target pixels, alpha included, so a translucent lamp does not
        // blend with the previous picture.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, 0), from, QRect(0, 0, LampWidth, LampHeight));
    }
    // `to` is a separate QImage, so the control shows the change only once it is written back
    // here.
    lamp->SetPicture(to);
}

namespace {

// Returns 1 as soon as a request fails to send; controls later in the sequence then keep their old
// values for this cycle. An unusable reply skips only its own item, and 0 is returned once all six
// requests have been sent.
int ReadStatus(ReaderContext& ctx, const StatusControls& c)
{
    Modbus& link = ctx.link;
    StationState& s = ctx.station;

    if (link.Request(CoilRemoteOn, 1, FcReadCoils) != 0)
        return 1;
    if (UsableReply(link, FcReadCoils)) {
        // A first data byte of exactly 1 means on; any other value counts as off.
        const bool on = link.ReplyData()[0] == 1;
        s.RemoteOn = on ? 1 : 0;
        ShowRemoteLamp(c, on);
    }

    // Word 0 is the state code; word 1 is shown with an " s" suffix.
    if (link.Request(RegStateBlock, 2, FcReadInput) != 0)
        return 1;
    if (UsableReply(link, FcReadInput)) {
        const int code = link.ReplyWord(0);
        // For example, layout 0 and code 2 show "On Grid(2)".
        Show(c.state, InverterStateText(s.SinglePhaseLayout, code) + QLatin1Char('(') + QString::number(code)
                          + QLatin1Char(')'));
        Show(c.reclosure, QString::number(link.ReplyWord(1)) + QStringLiteral(" s"));
    }

    // Five words are read, but only word 0 and word 4 are used. The box is checked only when word
    // 0 equals 0x0400 exactly.
    if (link.Request(RegConstVoltBlock, 5, FcReadHolding) != 0)
        return 1;
    if (UsableReply(link, FcReadHolding)) {
        if (c.constVoltOn)
            c.constVoltOn->setChecked(link.ReplyWord(0) == 0x0400);
        Show(c.constVolt, ScaledFloatText(static_cast<float>(link.ReplyWord(4)), 10) + QLatin1Char('V'), ColourBlue);
    }

    if (link.Request(RegMaxPower, 1, FcReadHolding) != 0)
        return 1;
    if (UsableReply(link, FcReadHolding)) {
        // The product is taken as long long, so a large word times the scale does not overflow
        // int. For example, 5000 times a scale of 1 shows "5,000 W".
        const long long watts = static_cast<long long>(link.ReplyWord(0)) * s.PowerScale;
        Show(c.maxPower, MaxPowerText(watts) + QStringLiteral(" W"), ColourBlue);
    }

    if (link.Request(RegGridLockBits, 1, FcReadHolding) != 0)
        return 1;
    // Bit 0 set shows "Lock", and a clear bit empties the label. Because the next request runs
    // afterwards, it can still set "Lock".
    if (UsableReply(link, FcReadHolding))
        Show(c.lock, (link.ReplyWord(0) & 1) ? QStringLiteral("Lock") : QString());

    // Either register shows the lock; this one never clears it.
    if (link.Request(RegGridLockState, 1, FcReadHolding) != 0)
        return 1;
    // Only a word of exactly 1 counts here.
    if (UsableReply(link, FcReadHolding) && link.ReplyWord(0) == 1)
        Show(c.lock, QStringLiteral("Lock"));
    return 0;
}

}  // namespace

// Layouts other than 0 and 1 give an empty string, so the label then shows just the code in
// parentheses.
QString InverterStateText(int layout, int code)
{
    if (layout == 0)
        return Lookup(kThreePhaseStates, code);
    if (layout == 1)
        return Lookup(kSinglePhaseStates, code);
    return QString();
}

// 1000 itself stays plain, while 1001 becomes "1,001". The remainder is padded to three digits, so
// 5007 becomes "5,007". Values at or below 1000, negatives included, are never split.
QString MaxPowerText(long long watts)
{
    if (watts <= 1000)
        return QString::number(watts);
    return QString::number(watts / 1000) + QLatin1Char(',')
         + QStringLiteral("%1").arg(watts % 1000, 3, 10, QLatin1Char('0'));
}

void RegisterStatusReaders(Wiring& wiring, Binder& bind, StationState& station)
{
    GroupPanel* panel = bind.Group("Group_Status");
    // The reader and the blanking handler both capture this same shared control set.
    std::shared_ptr<const StatusControls> c = BindWhenMade<StatusControls>(bind, panel, BindControls);
    wiring.AddReader({"ReadGroup_Status", {panel}, QStringLiteral("Status..."),
                      [c](ReaderContext& ctx) { return ReadStatus(ctx, *c); }});
    // The lamp is drawn only from a reply: until one comes it shows nothing,
    // and a click on it asks for remote ON, as before a first link.
    wiring.OnValuesBlanked([c, &station] {
        // station is captured by reference, so it must outlive the handlers held by the wiring.
        station.RemoteOn = 0;
        // An empty image leaves nothing on show; the next DrawRemoteLamp call grows it back to 60
        // x 20.
        if (c->lamp)
            c->lamp->SetPicture(QImage());
    });
}
