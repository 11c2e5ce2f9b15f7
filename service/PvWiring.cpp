// PV string wiring: which strings are switched on, how the inputs form MPP
// trackers, and the string counts of the IV curve.
#include "service/PvWiring.h"

#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/GroupPanel.h"
#include "platform/ImageControl.h"
#include "platform/Label.h"
#include "shell/Binder.h"
#include "shell/Formats.h"
#include "shell/Main.h"
#include "shell/Wiring.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <memory>

namespace service {

namespace {

// Origin and step, in pixels, of the switch-image grid: 70 between columns and 25 between rows.
constexpr int ImageLeft = 50, ImageTop = 80, ImageDx = 70, ImageDy = 25;

// An index counted in int as a container position.
constexpr std::size_t At(int index)
{
    // Callers pass only non-negative indexes; a negative one would wrap to a huge size_t.
    return static_cast<std::size_t>(index);
}

// Sets a placement to visible at the given spot; an empty text means Apply keeps the control's
// current text.
void Put(Placement& p, int left, int top, QString text = {})
{
    p.shown = true;
    p.left = left;
    p.top = top;
    p.text = std::move(text);
}

}  // namespace

// Builds placements only and touches no widget. Preset A and preset B use fixed layouts; every
// other model lays out one row per input, with one image per string.
WiringLayout LayoutWiring(int modelWord, const std::array<int, WiringInputs>& stringCounts)
{
    // Placements left untouched keep their default state, which Apply then uses for those
    // controls.
    WiringLayout l;
    // Two columns of nine: images 0 to 8 at the left and 9 to 17 one step to the right, with the
    // input labels numbered 1 to 9.
    if (modelWord == WiringPresetA) {
        for (int n = 0; n < 9; ++n) {
            Put(l.images[static_cast<std::size_t>(n)], ImageLeft, ImageTop + ImageDy * n);
            Put(l.images[At(9 + n)], ImageLeft + ImageDx, ImageTop + ImageDy * n);
            l.inputs[static_cast<std::size_t>(n)].shown = true;
            l.inputs[static_cast<std::size_t>(n)].text = QString::number(n + 1);
        }
        // Only the first two headers have text, so DrawWiring hides the other four.
        l.headers = {QStringLiteral("DC1"), QStringLiteral("DC2"), {}, {}, {}, {}};
        l.wiringWidth = 250;
        return l;
    }
    // Images 0 to 8 form 3×3 blocks; for example, n = 4 lands in column 1, row 1, at (120, 105).
    if (modelWord == WiringPresetB) {
        for (int n = 0; n < 9; ++n)
            Put(l.images[static_cast<std::size_t>(n)], ImageLeft + ImageDx * (n / 3), ImageTop + ImageDy * (n % 3));
        // The second block starts at image 12 and x = 260; image 12 + n shows only while
        // stringCounts[0] - 10 >= n, so a count of 12 shows images 12 to 14 and a count below 10
        // shows none of them.
        for (int n = 0; n < 9; ++n) {
            Placement& p = l.images[At(12 + n)];
            Put(p, 260 + ImageDx * (n / 3), ImageTop + ImageDy * (n % 3));
            p.shown = stringCounts[0] - 10 >= n;
        }
        l.headers = {QStringLiteral("1~3"),   QStringLiteral("4~6"),   QStringLiteral("7~9"),
                     QStringLiteral("10~12"), QStringLiteral("13~15"), QStringLiteral("16~18")};
        l.wiringWidth = 490;
        return l;
    }
    // Base widths for the general layout; the loop below widens them.
    l.wiringWidth = 270;
    l.displayWidth = 250;
    // next counts strings across all inputs, so the strings of input b follow those of input b -
    // 1.
    int next = 0;
    for (int b = 0; b < WiringInputs; ++b) {
        const int c = stringCounts[static_cast<std::size_t>(b)];
        // Each input with 4, 5 or 6 strings overwrites the width, so the last such input decides
        // it; counts above 6 do not widen anything.
        if (c == 4) {
            l.wiringWidth = 340;
        } else if (c == 5) {
            l.wiringWidth = 410;
            l.displayWidth = 300;
        } else if (c == 6) {
            l.wiringWidth = 480;
            l.displayWidth = 350;
        }
        // Strings past the 64th have no image.
        for (int s = 0; s < c && next < StringImages; ++s, ++next) {
            const auto i = static_cast<std::size_t>(next);
            Put(l.images[i], ImageLeft + ImageDx * s, ImageTop + ImageDy * b);
            Put(l.display[i], 30 + 50 * s, ImageTop + ImageDy * b, QStringLiteral("DC%1_%2").arg(b + 1).arg(s + 1));
        }
        // An input with no strings is hidden.
        l.inputs[static_cast<std::size_t>(b)].shown = c > 0;
    }
    // Header and input texts are set for the first six inputs only.
    for (int k = 0; k < 6; ++k) {
        l.headers[static_cast<std::size_t>(k)] = QString::number(k + 1);
        l.inputs[static_cast<std::size_t>(k)].text = QStringLiteral("DC%1").arg(k + 1);
    }
    return l;
}

// Draws one stub per input at y = 20k + 10 and joins each input to the next inside a tracker. For
// example, 6 inputs and 2 trackers give c = 3: inputs 0 to 2 and 3 to 5 are joined, with a break
// after inputs 2 and 5.
std::vector<QLine> ConnectionLines(int dcInputs, int mppCount)
{
    std::vector<QLine> lines;
    // No trackers, or more trackers than inputs, gives an empty picture, which DrawTrackers treats
    // as nothing to draw.
    if (mppCount < 1 || dcInputs < mppCount)
        return lines;
    // Integer division: 7 inputs over 2 trackers gives c = 3, so the groups are 3, 3 and 1.
    const int c = dcInputs / mppCount;
    std::array<bool, 12> join{};
    join.fill(true);
    // The join is broken after each c-th input and after the last input.
    for (int k = 0; k < 12; ++k)
        if ((k + 1) % c == 0 || k >= dcInputs - 1)
            join[static_cast<std::size_t>(k)] = false;
    // At most 12 inputs are drawn.
    for (int k = 0; k < std::min(dcInputs, 12); ++k) {
        const int y = 20 * k + 10;
        lines.emplace_back(10, y, 40, y);
        if (join[static_cast<std::size_t>(k)])
            lines.emplace_back(40, y, 40, y + 20);
    }
    return lines;
}

// Lists the tracker counts that divide n evenly, in ascending order; for example, 12 gives 1, 2,
// 3, 4, 6, 12, and n <= 0 gives an empty list.
std::vector<int> Divisors(int n)
{
    std::vector<int> d;
    for (int k = 1; k <= n; ++k)
        if (n % k == 0)
            d.push_back(k);
    return d;
}

// Draws a 60×20 switch: green with white "ON" text when on, grey with dark "OFF" text when off.
QImage StringSwitchPicture(bool on)
{
    QImage picture(60, 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.setBrush(on ? QColor(0x2E, 0xB8, 0x4B) : QColor(0xB0, 0xB0, 0xB0));
    // The half-pixel offset places the 1-pixel border on whole pixels when antialiased.
    p.drawRoundedRect(QRectF(1.5, 1.5, 57, 17), 4, 4);
    p.setPen(on ? Qt::white : QColor(0x30, 0x30, 0x30));
    QFont font = p.font();
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, 0, 60, 20), Qt::AlignCenter, on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    // The painter p is still active on this image when it is returned by value.
    return picture;
}

namespace {

// Holds the controls of the wiring and display panels, filled when a panel is first made; entries
// not found stay null, and every user checks for null.
struct WiringControls {
    // Indexed by string number; the names come from ImageName.
    std::array<ImageControl*, StringImages> images{};
    // Index n stands for string n; the labels are named A00 to A31, then B00 onward.
    std::array<QLabel*, StringImages> display{};
    std::array<QLabel*, WiringInputs> inputs{};
    // Header labels for the six column positions.
    std::array<QLabel*, 6> headers{};
    QWidget* wiringGroup = nullptr;
    QWidget* wiringTitle = nullptr;
    QWidget* displayGroup = nullptr;
    QWidget* displayTitle = nullptr;
    QLabel* tripTime = nullptr;

    // A switch's picture, drawn when first shown.
    const QImage& Switch(bool on) const
    {
        // The members are mutable so that this const accessor can draw each picture once and keep
        // it; the returned reference lives as long as this object.
        QImage& picture = on ? on_ : off_;
        if (picture.isNull())
            picture = StringSwitchPicture(on);
        return picture;
    }

private:
    mutable QImage on_;
    mutable QImage off_;
};

// The image names in the order of their strings.
QString ImageName(int string)
{
    // String 0 uses a three-digit name.
    if (string == 0)
        return QStringLiteral("Image_StringSwitch001");
    // Strings 1 to 11 use two digits: 1 gives Image_StringSwitch02 and 11 gives
    // Image_StringSwitch12.
    if (string < 12)
        return QStringLiteral("Image_StringSwitch%1").arg(string + 1, 2, 10, QLatin1Char('0'));
    // From string 12 on, the name is offset by 145, so 12 gives Image157.
    return QStringLiteral("Image%1").arg(145 + string);
}

void Resize(QWidget* control, int width)
{
    // A width of zero or less leaves the control unchanged, as does a null control.
    if (control && width > 0)
        control->resize(width, control->height());
}

void Apply(QWidget* control, const Placement& p)
{
    // Controls that were not found are skipped.
    if (!control)
        return;
    // A negative left means the control keeps its current position.
    if (p.left >= 0)
        control->move(p.left, p.top);
    // Only labels take text, and an empty placement text keeps the current one.
    if (!p.text.isEmpty())
        if (auto* label = qobject_cast<QLabel*>(control))
            label->setText(p.text);
    // Visibility is always applied, so a placement left unshown hides its control.
    SetShown(control, p.shown);
}

// Returns 1 when a request fails, which ends the pass. A reply that arrives but is not OK skips
// only its own block and leaves those values as they were.
int ReadWiring(ReaderContext& ctx, const WiringControls& w)
{
    Modbus& link = ctx.link;
    StationState& s = ctx.station;
    // Flags are cleared first, so a failed read draws every switch as off and no string as failed.
    s.WiringStringFlags.fill(0);
    if (link.Request(RegWiringModel, 1, FcReadHolding) != 0)
        return 1;
    if (link.ReplyOk(FcReadHolding))
        s.WiringModelWord = link.ReplyWord(0);
    // The wiring of the two-input model is what every inverter shows.
    s.WiringModelWord = WiringPresetA;
    // Eight words carry 16 string counts, low byte first: for example, word 0x0302 gives 2 for one
    // input and 3 for the next.
    if (link.Request(RegInputWiringBytes, 8, FcReadHolding) != 0)
        return 1;
    if (link.ReplyOk(FcReadHolding))
        for (int k = 0; k < 8; ++k) {
            s.WiringInputValues[At(2 * k)] = link.ReplyWord(k) & 0xFF;
            s.WiringInputValues[At(2 * k + 1)] = link.ReplyWord(k) >> 8;
        }
    // Flag n comes from word n / 16, bit n % 16; for example, n = 17 is bit 1 of word 1. firstFlag
    // selects which half of WiringStringFlags is filled.
    const auto bits = [&](int firstFlag) {
        for (int n = 0; n < StringImages; ++n)
            s.WiringStringFlags[At(firstFlag + n)] = (link.ReplyWord(n / 16) >> (n % 16)) & 1;
    };
    // Switch states come from holding registers into the first half of the flags.
    if (link.Request(RegStringSwitchBits, 4, FcReadHolding) != 0)
        return 1;
    if (link.ReplyOk(FcReadHolding))
        bits(0);
    // Failure states come from input registers into the second half, which DrawWiring shows in
    // red.
    if (link.Request(RegStringStateBits, 4, FcReadInput) != 0)
        return 1;
    if (link.ReplyOk(FcReadInput))
        bits(StringImages);
    if (link.Request(RegStringTripTime, 1, FcReadHolding) != 0)
        return 1;
    // The trip time is shown in blue with " min" only from an OK reply.
    if (link.ReplyOk(FcReadHolding))
        Show(w.tripTime, QString::number(link.ReplyWord(0)) + QStringLiteral(" min"), ColourBlue);
    return 0;
}

// First gives each control its picture or colour and hides it, then applies the layout, so only
// controls that the layout places end up visible.
void DrawWiring(const StationState& s, const WiringControls& w)
{
    for (int n = 0; n < StringImages; ++n) {
        if (ImageControl* image = w.images[static_cast<std::size_t>(n)]) {
            // Flag 1 selects the ON picture; any other value selects OFF.
            image->SetPicture(w.Switch(s.WiringStringFlags[static_cast<std::size_t>(n)] == 1));
            SetShown(image, false);
        }
        if (QLabel* label = w.display[static_cast<std::size_t>(n)]) {
            // A failure flag turns the string's display label red; otherwise it is silver.
            const bool failed = s.WiringStringFlags[At(StringImages + n)] == 1;
            SetLabelColour(label, failed ? ColourRed : ColourSilver);
            SetShown(label, false);
        }
    }
    for (QLabel* input : w.inputs)
        SetShown(input, false);

    // Counts not copied stay 0, which LayoutWiring treats as an input with no strings.
    std::array<int, WiringInputs> counts{};
    std::copy(s.WiringInputValues.begin(), s.WiringInputValues.end(), counts.begin());
    const WiringLayout l = LayoutWiring(s.WiringModelWord, counts);
    for (int n = 0; n < StringImages; ++n) {
        Apply(w.images[static_cast<std::size_t>(n)], l.images[static_cast<std::size_t>(n)]);
        Apply(w.display[static_cast<std::size_t>(n)], l.display[static_cast<std::size_t>(n)]);
    }
    for (int b = 0; b < WiringInputs; ++b)
        Apply(w.inputs[static_cast<std::size_t>(b)], l.inputs[static_cast<std::size_t>(b)]);
    // A header with empty text is hidden.
    for (int k = 0; k < 6; ++k)
        if (QLabel* header = w.headers[static_cast<std::size_t>(k)]) {
            header->setText(l.headers[static_cast<std::size_t>(k)]);
            SetShown(header, !header->text().isEmpty());
        }
    // The title and group of each panel take the same width; LayoutWiring's widths are used as
    // given.
    Resize(w.wiringGroup, l.wiringWidth);
    Resize(w.wiringTitle, l.wiringWidth);
    Resize(w.displayGroup, l.displayWidth);
    Resize(w.displayTitle, l.displayWidth);
}

// Filled when the tracker panel is made. drawnMppCount holds the tracker count last drawn, so the
// same picture is not redrawn on every pass; it is reset to 0 when the link closes.
struct TrackerControls {
    QLabel* count = nullptr;
    QComboBox* combo = nullptr;
    ImageControl* picture = nullptr;
    std::array<QLabel*, 12> inputs{};
    int drawnMppCount = 0;
};

// Tracker count = DC inputs / inputs per tracker; for example, 6 inputs and a register value of 3
// give 2 trackers.
int ReadTrackers(ReaderContext& ctx, TrackerControls& t)
{
    Modbus& link = ctx.link;
    StationState& s = ctx.station;
    if (link.Request(RegDcInputCount, 1, FcReadInput) != 0)
        return 1;
    // A reply that is not OK keeps the previous input count.
    if (link.ReplyOk(FcReadInput))
        s.DcInputCount = link.ReplyWord(0);
    if (link.Request(RegInputsPerTracker, 1, FcReadHolding) != 0)
        return 1;
    if (link.ReplyOk(FcReadHolding)) {
        // The register value is raised to at least 1, so the stored 0 (written for one input per
        // tracker) means one tracker per input and the division is never by zero.
        const int perTracker = std::max<int>(link.ReplyWord(0), 1);
        s.MppCount = s.DcInputCount / perTracker;
        Show(t.count, QString::number(s.MppCount), ColourBlue);
    }
    return 0;
}

// The combo is rebuilt only when the input count changes, and the picture is redrawn only when the
// tracker count changes.
void DrawTrackers(const StationState& s, TrackerControls& t)
{
    // The combo's tag records the input count its items were built for.
    if (t.combo && Tag(t.combo) != s.DcInputCount) {
        SetTag(t.combo, s.DcInputCount);
        t.combo->clear();
        for (int d : Divisors(s.DcInputCount))
            t.combo->addItem(QString::number(d));
        // No item is selected after a rebuild, so picking any entry fires activated.
        t.combo->setCurrentIndex(-1);
        // Only the labels of existing inputs are shown, up to 12.
        for (int k = 0; k < 12; ++k)
            SetShown(t.inputs[static_cast<std::size_t>(k)], k < s.DcInputCount);
    }
    // A count of 0 means not read yet.
    if (s.MppCount == 0 || s.MppCount == t.drawnMppCount)
        return;
    // Counts that make no picture (a tracker count left from another inverter) draw nothing.
    const std::vector<QLine> lines = ConnectionLines(s.DcInputCount, s.MppCount);
    if (lines.empty() || !t.picture)
        return;
    // The picture matches the control's current size.
    QImage picture(t.picture->size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setPen(QPen(Qt::black, 2));
    for (const QLine& line : lines)
        p.drawLine(line);
    p.end();
    t.picture->SetPicture(picture);
    // Recorded only after a successful draw, so a failed draw is tried again on the next pass.
    t.drawnMppCount = s.MppCount;
}

struct IvControls {
    std::array<QLabel*, 12> inputs{};
    QLabel* strings = nullptr;
};

// Reads 6 words holding 12 byte-sized string counts, shows each in blue, and shows their sum. A
// reply that is not OK returns 0 and changes nothing.
int ReadIvCurve(Modbus& link, const IvControls& iv)
{
    if (link.Request(RegInputWiringBytes, 6, FcReadHolding) != 0)
        return 1;
    if (!link.ReplyOk(FcReadHolding))
        return 0;
    int sum = 0;
    for (int k = 0; k < 6; ++k) {
        // The low byte belongs to odd-numbered inputs (DC1, DC3, …) and the high byte to even
        // ones, matching the byte chosen by the IV edits.
        const int low = link.ReplyWord(k) & 0xFF, high = link.ReplyWord(k) >> 8;
        Show(iv.inputs[At(2 * k)], QString::number(low), ColourBlue);
        Show(iv.inputs[At(2 * k + 1)], QString::number(high), ColourBlue);
        sum += low + high;
    }
    // The total is shown without the blue colour argument.
    Show(iv.strings, QString::number(sum));
    return 0;
}

// Shows the conversion's refusal text to the user and returns true when the value was refused.
bool Refused(const groups::Conversion& c)
{
    if (!c.ok)
        Dialogs::Current().Message(c.refusal);
    return !c.ok;
}

// Fills the shared pending-command record: the value is cut to its low 16 bits, and the action is
// set after its operands.
void Queue(PendingCommandRecord& pending, std::int32_t action, std::int32_t reg, std::int64_t value,
           std::int16_t value2 = 0)
{
    pending.PendingRegister = reg;
    pending.PendingValue = static_cast<std::uint16_t>(value & 0xFFFF);
    pending.PendingValue2 = value2;
    pending.PendingAction = action;
}

}  // namespace

// Registers three parts: string wiring and display, tracker count, and IV curve string counts.
// Each part gets readers keyed to its panel and handlers that queue commands into the form's
// pending record.
void RegisterPvWiring(Wiring& wiring, Binder& bind, TForm_Main& form)
{
    // Handlers capture pending and station by reference, so they rely on the form outliving them.
    PendingCommandRecord& pending = form.ModbusLink.PendingCommand;
    // Tracker handlers read the DC input count from the form's station state.
    const StationState& station = form;

    // ---- Wiring and display ----
    // Each part's controls are bound when one of its panels makes them.
    auto w = std::make_shared<WiringControls>();
    // Either group panel can trigger the control lookup.
    w->wiringGroup = bind.Group("Group_PVArrayWiring");
    w->displayGroup = bind.Group("Group_PVArrayDisplay");
    // Declares the action each string image can queue.
    for (int n = 0; n < StringImages; ++n)
        wiring.Queues(ImageName(n), {ActStringSwitch});
    wiring.Queues(QStringLiteral("Edit_PVArray_TripTime"), {ActWriteRegister});
    // Runs once, whichever of the two panels is made first, and fills the shared WiringControls.
    WhenFirstMade({w->wiringGroup, w->displayGroup}, [w, bind, &pending]() mutable {
        for (int n = 0; n < StringImages; ++n) {
            ImageControl* image = bind.Get<ImageControl>(ImageName(n));
            w->images[static_cast<std::size_t>(n)] = image;
            if (!image)
                continue;
            // Tags number the strings from 101.
            SetTag(image, 101 + n);
            // A click queues the string index as its value, with the register chosen by groups of
            // 16: string 20 goes to RegStringSwitchBits + 1 with value 20.
            QObject::connect(image, &ImageControl::clicked, image,
                             [&pending, n] { Queue(pending, ActStringSwitch, RegStringSwitchBits + n / 16, n); });
        }
        for (int n = 0; n < StringImages; ++n) {
            // Strings 0 to 31 use A and the rest B, with two digits: n = 40 gives
            // Label_PvDisplayB08.
            const QString name = QStringLiteral("Label_PvDisplay%1%2")
                                     .arg(n < 32 ? QLatin1Char('A') : QLatin1Char('B'))
                                     .arg(n % 32, 2, 10, QLatin1Char('0'));
            w->display[static_cast<std::size_t>(n)] = bind.Label(name);
            SetTag(w->display[static_cast<std::size_t>(n)], 100 + n);
        }
        // Input labels are tagged from 101.
        for (int b = 0; b < WiringInputs; ++b) {
            w->inputs[static_cast<std::size_t>(b)] = bind.Label(QStringLiteral("Label_WiringDC%1").arg(b + 1));
            SetTag(w->inputs[static_cast<std::size_t>(b)], 101 + b);
        }
        for (int k = 0; k < 6; ++k)
            w->headers[static_cast<std::size_t>(k)] = bind.Label(QStringLiteral("Label_PvArrayWiringPos%1").arg(k + 1));
        w->wiringTitle = bind.Get("Label_PvArrayTitle");
        w->displayTitle = bind.Get("Label_PvArrayDisplay");
        w->tripTime = bind.Label("Label_PVArray_TripTime");
        // The legend images are tagged 100 and drawn with the same switch pictures.
        for (const auto& [source, on] :
             {std::pair{"Image_StringSwitchON", true}, std::pair{"Image_StringSwitchOFF", false}})
            if (auto* image = bind.Get<ImageControl>(source)) {
                SetTag(image, 100);
                image->SetPicture(StringSwitchPicture(on));
            }
        if (auto* trip = bind.Get<QLineEdit>("Edit_PVArray_TripTime")) {
            // The trip time accepts 0 to 65535; a refused value shows a message and queues
            // nothing, while an accepted one turns the label red until the next read shows it in
            // blue.
            QObject::connect(trip, &QLineEdit::returnPressed, trip, [trip, w, &pending] {
                const groups::Conversion c =
                    groups::WithinRange(groups::ScaledNumber(trip->text(), 1), 0, 0xFFFF, 1, trip->text());
                if (Refused(c))
                    return;
                Queue(pending, ActWriteRegister, RegStringTripTime, c.value);
                Paint(w->tripTime, ColourRed);
            });
        }
    });
    // Reading and drawing are two separate steps keyed to the wiring panel only.
    wiring.AddReader(
        {"ReadGroup_PVArrayWiring", {w->wiringGroup}, QStringLiteral("String..."), [w](ReaderContext& ctx) {
             return ReadWiring(ctx, *w);
         }});
    // The draw step lays out whatever the read step left in the station state.
    wiring.AddReader({DrawPVArrayWiringStep, {w->wiringGroup}, QStringLiteral("String..."), [w](ReaderContext& ctx) {
                          DrawWiring(ctx.station, *w);
                          return 0;
                      }});

    // ---- MPP trackers ----
    auto t = std::make_shared<TrackerControls>();
    QWidget* trackers = bind.Group("Group_StringNumSet");
    wiring.Queues(QStringLiteral("Combo_StringNumSet"), {ActWriteRegister});
    // Binds the tracker controls whenever the panel is made.
    WhenMade(trackers, [t, bind, &pending, &station]() mutable {
        t->count = bind.Label("Label_StringNumSet");
        t->combo = bind.Get<QComboBox>("Combo_StringNumSet");
        t->picture = bind.Get<ImageControl>("Image_StringNumSet");
        for (int k = 0; k < 12; ++k) {
            t->inputs[static_cast<std::size_t>(k)] = bind.Label(QStringLiteral("Label_StrNumDC%1").arg(k + 1));
            SetTag(t->inputs[static_cast<std::size_t>(k)], 101 + k);
        }
        if (t->combo) {
            // Item text is a tracker count from Divisors; the inputs per tracker are written, and
            // 1 is written as 0. For example, 12 inputs with 4 trackers writes 3, and 12 trackers
            // writes 0.
            QObject::connect(t->combo, &QComboBox::activated, t->combo, [t, &pending, &station](int index) {
                const int trackers = TextToInt(t->combo->itemText(index));
                // Non-numeric text, zero, or more trackers than inputs queues nothing.
                if (trackers <= 0 || station.DcInputCount < trackers)
                    return;
                const int perTracker = station.DcInputCount / trackers;
                Queue(pending, ActWriteRegister, RegInputsPerTracker, perTracker == 1 ? 0 : perTracker);
                Paint(t->count, ColourRed);
            });
        }
    });
    wiring.AddReader({"ReadGroup_StringNumSet", {trackers}, QStringLiteral("Conn T..."), [t](ReaderContext& ctx) {
                          return ReadTrackers(ctx, *t);
                      }});
    wiring.AddReader({DrawStringNumSetStep, {trackers}, QStringLiteral("Conn T..."), [t](ReaderContext& ctx) {
                          DrawTrackers(ctx.station, *t);
                          return 0;
                      }});
    // After a reconnect the picture is redrawn even if the tracker count is unchanged.
    wiring.OnLinkClosed([t] { t->drawnMppCount = 0; });

    // ---- IV curve ----
    auto iv = std::make_shared<IvControls>();
    QWidget* ivGroup = bind.Group("Group_IV_Curve");
    // Each IV edit writes one byte.
    for (int n = 1; n <= 12; ++n)
        wiring.Queues(QStringLiteral("Edit_IVCurve_DC%1").arg(n), {ActWriteByte});
    wiring.Queues(QStringLiteral("Btn_IVCurve_Run"), {ActIvCurveRun});
    // Edits that are not found are skipped, while their labels are still recorded for the reader.
    WhenMade(ivGroup, [iv, bind, &pending]() mutable {
        for (int n = 1; n <= 12; ++n) {
            QLabel* label = bind.Label(QStringLiteral("Label_IVCurve_DC%1").arg(n));
            iv->inputs[static_cast<std::size_t>(n - 1)] = label;
            auto* edit = bind.Get<QLineEdit>(QStringLiteral("Edit_IVCurve_DC%1").arg(n));
            if (!edit)
                continue;
            // A string count is one byte of the register pair's word.
            QObject::connect(edit, &QLineEdit::returnPressed, edit, [edit, label, n, &pending] {
                const groups::Conversion c =
                    groups::WithinRange(groups::WholeNumber(edit->text()), 0, 255, 1, edit->text());
                if (Refused(c))
                    return;
                Queue(pending, ActWriteByte, RegInputWiringBytes + (n - 1) / 2, c.value, n % 2 == 1 ? 1 : 2);
                Paint(label, ColourRed);
            });
        }
        iv->strings = bind.Label("Label_IVCurve_Strings");
        if (auto* run = bind.Get<QPushButton>("Btn_IVCurve_Run"))
            QObject::connect(run, &QPushButton::clicked, run, [&pending] { pending.PendingAction = ActIvCurveRun; });
    });
    // The IV reader only shows values; the edits and the run button act through the pending
    // record.
    wiring.AddReader({"ReadGroup_IV_Curve", {ivGroup}, QStringLiteral("IV Cur..."), [iv](ReaderContext& ctx) {
                          return ReadIvCurve(ctx.link, *iv);
                      }});
}

}  // namespace service
