/*
 * Draws every small picture the forms use, in code with QPainter, instead of loading image files.
 * Each public function makes its own QImage at a fixed or requested size, opens a local QPainter
 * on it and returns the image, so no state is shared between calls. ToolbarPicture picks a canvas
 * and background for each toolbar group, then hands the painter to one of the private Draw
 * helpers. The highlighted flag is passed down to Tone and Frame, which lighten the colours and
 * switch the frame to gold. The flag, tree, wait and background pictures each build a single
 * image.
 */
#include "forms/Pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace pictures {
namespace {

// Transparent canvas for pictures whose corners must let the widget behind show through.
QImage Blank(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // QImage leaves new pixel data uninitialised, so without this fill the unpainted parts would
    // hold random pixels.
    image.fill(Qt::transparent);
    return image;
}

// lighter(135) multiplies the colour's HSV value by 1.35, so blue 150 in QColor(30, 70, 150)
// becomes about 202; an unhighlighted colour is returned unchanged.
QColor Tone(QColor c, bool highlighted)
{
    return highlighted ? c.lighter(135) : c;
}

// Framed background of the 47 x 48 toolbar pictures: gold outline and pale yellow fill when
// highlighted, blue-grey outline and near-white fill otherwise.
void Frame(QPainter& p, const QRect& r, bool highlighted)
{
    p.setPen(QPen(highlighted ? QColor(255, 200, 40) : QColor(90, 110, 140), 1));
    p.setBrush(highlighted ? QColor(255, 250, 220) : QColor(245, 248, 252));
    // Shrinking the rectangle by one pixel on the right and bottom keeps the 1-pixel outline
    // inside the image, so those two edges are not clipped.
    p.drawRoundedRect(r.adjusted(0, 0, -1, -1), 6, 6);
}

// Clock face centred at (23.5, 24), the middle of the 47 x 48 frame.
void DrawClock(QPainter& p, bool hl)
{
    p.setPen(QPen(Tone(QColor(30, 70, 150), hl), 3));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(23.5, 24), 16, 16);
    p.setPen(QPen(Tone(QColor(30, 30, 30), hl), 3, Qt::SolidLine, Qt::RoundCap));
    // Minute hand pointing straight up 11 px; the hour hand below runs down and to the right to
    // (31, 28).
    p.drawLine(QPointF(23.5, 24), QPointF(23.5, 13));
    p.drawLine(QPointF(23.5, 24), QPointF(31, 28));
    p.setPen(QPen(Tone(QColor(200, 40, 40), hl), 2));
    for (int i = 0; i < 12; ++i) {
        // Twelve dots 30 degrees (pi / 6) apart on a radius of 13; i = 0 sits at three o'clock,
        // and because y grows downwards the dots advance clockwise.
        const double a = i * M_PI / 6;
        p.drawPoint(QPointF(23.5 + 13 * std::cos(a), 24 + 13 * std::sin(a)));
    }
}

void DrawChip(QPainter& p, bool hl)
{
    p.setPen(QPen(QColor(40, 40, 40), 2));
    // Four pins on each side, 7 px apart at y = 14, 21, 28 and 35. They are drawn before the body
    // so the body's edge covers where they meet it at x = 12 and x = 35.
    for (int i = 0; i < 4; ++i) {
        p.drawLine(12, 14 + i * 7, 6, 14 + i * 7);
        p.drawLine(35, 14 + i * 7, 41, 14 + i * 7);
    }
    p.setBrush(Tone(QColor(50, 60, 80), hl));
    p.drawRect(12, 9, 23, 30);
    // NoPen gives the arrow no outline; the 2 px pen set above is still in force for the chip body
    // only.
    p.setPen(Qt::NoPen);
    p.setBrush(Tone(QColor(60, 200, 90), hl));
    QPainterPath arrow;
    // Upward arrow: tip at (23.5, 12), head 15 px wide from x = 16 to 31, shaft 6 px wide down to
    // y = 35.
    arrow.moveTo(23.5, 12);
    arrow.lineTo(31, 22);
    arrow.lineTo(26.5, 22);
    arrow.lineTo(26.5, 35);
    arrow.lineTo(20.5, 35);
    arrow.lineTo(20.5, 22);
    arrow.lineTo(16, 22);
    arrow.closeSubpath();
    p.drawPath(arrow);
}

void DrawText(QPainter& p, const QRect& r, const QString& text, QColor colour, int size)
{
    // If the named font is not installed, Qt substitutes another family, so the text size can vary
    // slightly between systems.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(size);
    f.setBold(true);
    p.setFont(f);
    // QPainter draws text with the pen colour, not the brush.
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, text);
}

void DrawDocument(QPainter& p, bool hl)
{
    p.setPen(QPen(QColor(70, 70, 70), 1.5));
    p.setBrush(Qt::white);
    // Page 25 x 34 with a 1.5 px grey outline.
    p.drawRect(11, 6, 25, 34);
    p.setPen(QPen(Tone(QColor(40, 110, 200), hl), 2));
    for (int i = 0; i < 5; ++i)
        p.drawLine(15, 13 + i * 5, 32 - (i % 2) * 6, 13 + i * 5);
    p.setBrush(Tone(QColor(220, 50, 50), hl));
    p.setPen(Qt::NoPen);
    // The red dot at (33, 36), radius 6, deliberately hangs over the page's lower right corner.
    p.drawEllipse(QPointF(33, 36), 6, 6);
}

void DrawBars(QPainter& p, bool hl)
{
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    // The axes meet at (8, 40); bars have their bottoms at y = 39 so they stand just on the x
    // axis.
    p.drawLine(8, 40, 40, 40);
    p.drawLine(8, 40, 8, 8);
    const int heights[] = {10, 18, 26, 14, 22};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        // The colour shifts along the bars: i = 0 gives (40, 140, 220) and i = 4 gives (160, 140,
        // 120).
        p.setBrush(Tone(QColor(40 + i * 30, 140, 220 - i * 25), hl));
        // Bars are 5 px wide on a 6 px pitch from x = 11; for example i = 2 is 26 high at x = 23,
        // y = 13.
        p.drawRect(11 + i * 6, 39 - heights[i], 5, heights[i]);
    }
}

void DrawFolder(QPainter& p, bool hl)
{
    p.setPen(QPen(QColor(150, 100, 20), 1.5));
    p.setBrush(Tone(QColor(250, 200, 80), hl));
    QPainterPath path;
    // Folder outline: the tab runs from x = 5 to 15, slopes up to (18, 14), and the body spans
    // 5..35 by 14..33. The LoadHex picture relies on these bounds when it scales by 0.6.
    path.moveTo(5, 10);
    path.lineTo(15, 10);
    path.lineTo(18, 14);
    path.lineTo(35, 14);
    path.lineTo(35, 33);
    path.lineTo(5, 33);
    path.closeSubpath();
    p.drawPath(path);
    // Green upward arrow on the folder: a shaft at x = 20 from y = 29 to 19 and two 4 px strokes
    // forming the head.
    p.setPen(QPen(Tone(QColor(30, 140, 60), hl), 3));
    p.drawLine(20, 29, 20, 19);
    p.drawLine(20, 19, 16, 23);
    p.drawLine(20, 19, 24, 23);
}

void DrawDisk(QPainter& p, bool hl)
{
    p.setPen(QPen(QColor(20, 40, 90), 1.5));
    p.setBrush(Tone(QColor(50, 90, 180), hl));
    // The pen is left set, so the body, the white label and the grey shutter each get the dark
    // outline.
    p.drawRect(6, 6, 28, 28);
    p.setBrush(Qt::white);
    p.drawRect(11, 6, 18, 10);
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(11, 22, 18, 12);
}

void DrawProtocol(QPainter& p, bool toSunSpec, bool hl)
{
    p.setPen(Qt::NoPen);
    // toSunSpec chooses orange and the "M→S" text; otherwise the badge is blue with "S→M". The
    // badge is 36 x 24 at (2, 3) inside the 40 x 30 canvas.
    p.setBrush(Tone(toSunSpec ? QColor(240, 160, 20) : QColor(30, 120, 210), hl));
    p.drawRoundedRect(2, 3, 36, 24, 5, 5);
    DrawText(p, QRect(2, 3, 36, 24), toSunSpec ? QStringLiteral("M\u2192S") : QStringLiteral("S\u2192M"),
             Qt::white, 11);
}

void DrawPlay(QPainter& p, bool hl)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Tone(QColor(30, 160, 70), hl));
    // A 36 px disc with a 2 px margin, centred in the 40 x 40 port canvas.
    p.drawEllipse(2, 2, 36, 36);
    p.setBrush(Qt::white);
    QPolygonF tri;
    tri << QPointF(15, 11) << QPointF(30, 20) << QPointF(15, 29);
    p.drawPolygon(tri);
}

void DrawStop(QPainter& p, bool hl)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Tone(QColor(200, 40, 40), hl));
    p.drawEllipse(2, 2, 36, 36);
    p.setBrush(Qt::white);
    // The 14 x 14 square spans 13..27, centred on the disc at (20, 20).
    p.drawRect(13, 13, 14, 14);
}

}  // namespace

// Works in two stages. The first switch handles the groups with their own canvas size and returns
// early. Every other value falls through to the framed 47 x 48 picture, where the second switch
// draws the icon over the frame.
QImage ToolbarPicture(Toolbar which, bool highlighted)
{
    switch (which) {
    case Toolbar::OpenGridSet:
    case Toolbar::SaveGridSet: {
        // Unlike the transparent port and protocol canvases, the grid-set pictures are filled with
        // an opaque light blue.
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(235, 240, 250));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        if (which == Toolbar::OpenGridSet)
            DrawFolder(p, highlighted);
        else
            DrawDisk(p, highlighted);
        return image;
    }
    case Toolbar::MirvoSun:
    case Toolbar::SunMirvo: {
        QImage image = Blank(40, 30);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The MirvoSun button gets the orange "M→S" badge and SunMirvo the blue one.
        DrawProtocol(p, which == Toolbar::MirvoSun, highlighted);
        return image;
    }
    case Toolbar::OpenPort:
    case Toolbar::ClosePort: {
        QImage image = Blank(40, 40);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        if (which == Toolbar::OpenPort)
            DrawPlay(p, highlighted);
        else
            DrawStop(p, highlighted);
        return image;
    }
    case Toolbar::ScanId:
    case Toolbar::LoadHex: {
        QImage image = Blank(24, 24);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        if (which == Toolbar::ScanId) {
            // The magnifier for ScanId is drawn in place and ignores highlighted; it looks the
            // same in both states.
            p.setPen(QPen(QColor(30, 70, 150), 3));
            p.drawEllipse(QPointF(10, 10), 6, 6);
            p.drawLine(QPointF(14.5, 14.5), QPointF(21, 21));
        } else {
            // Scaling by 0.6 fits the folder's 35 x 33 drawing into about 21 x 20, inside the 24 x
            // 24 canvas.
            p.scale(0.6, 0.6);
            DrawFolder(p, highlighted);
        }
        return image;
    }
    default:
        break;
    }
    QImage image = Blank(47, 48);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The frame is painted first so the icon drawn below lies on top of it.
    Frame(p, image.rect(), highlighted);
    switch (which) {
    case Toolbar::SyncClock:
        DrawClock(p, highlighted);
        break;
    case Toolbar::Firmware:
        DrawChip(p, highlighted);
        break;
    case Toolbar::AutoId:
        p.setPen(Qt::NoPen);
        p.setBrush(Tone(QColor(40, 90, 170), highlighted));
        // The rounded badge spans 8..39 by 12..36, and the "ID" text is centred in the same
        // rectangle.
        p.drawRoundedRect(8, 12, 31, 24, 4, 4);
        DrawText(p, QRect(8, 12, 31, 24), QStringLiteral("ID"), Qt::white, 15);
        break;
    case Toolbar::DataLog:
        DrawDocument(p, highlighted);
        break;
    case Toolbar::QuarterLog:
        DrawBars(p, highlighted);
        break;
    // Any value that reaches this default gets the empty frame only.
    default:
        break;
    }
    return image;
}

QImage FlagPicture(Flag which, int width, int height)
{
    // The image is opaque on white and drawn without antialiasing, so stripes and the border keep
    // hard edges.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    switch (which) {
    case Flag::Usa: {
        // Red stripes go on even indices, 7 of the 13. Each is height / 13 tall plus 0.5, so
        // fractional positions leave no white gap; with height 13, stripe 2 covers y 2 to 3.5.
        for (int i = 0; i < 13; ++i)
            if (i % 2 == 0)
                p.fillRect(QRectF(0, i * height / 13.0, width, height / 13.0 + 0.5), QColor(178, 34, 52));
        // The canton covers 40 % of the width and the top 7 of 13 stripes.
        p.fillRect(QRectF(0, 0, width * 0.4, height * 7 / 13.0), QColor(60, 59, 110));
        p.setPen(Qt::white);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                p.drawPoint(QPointF(1.5 + x * width * 0.1, 1.5 + y * height * 0.17));
        break;
    }
    case Flag::French:
        p.fillRect(QRectF(0, 0, width / 3.0, height), QColor(0, 35, 149));
        // The middle third stays white from the fill. The +1 on the red third covers the last
        // column that rounding of width / 3 could leave white.
        p.fillRect(QRectF(2 * width / 3.0, 0, width / 3.0 + 1, height), QColor(237, 41, 57));
        break;
    case Flag::German:
        p.fillRect(QRectF(0, 0, width, height / 3.0), Qt::black);
        p.fillRect(QRectF(0, height / 3.0, width, height / 3.0), QColor(221, 0, 0));
        // The +1 on the last third covers the bottom row that rounding could leave uncovered.
        p.fillRect(QRectF(0, 2 * height / 3.0, width, height / 3.0 + 1), QColor(255, 206, 0));
        break;
    }
    p.setPen(QColor(120, 120, 120));
    p.setBrush(Qt::NoBrush);
    // The grey border is drawn at width - 1 and height - 1 so its 1-pixel line stays inside the
    // image. An enum value outside the three cases gives plain white with this border.
    p.drawRect(0, 0, width - 1, height - 1);
    return image;
}

QImage TreeIcon(int index)
{
    QImage image = Blank(25, 25);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Index 0 draws a screen on a stand; any other index, negative ones included, draws the second
    // picture.
    if (index == 0) {
        p.setPen(QPen(QColor(40, 60, 110), 1.5));
        p.setBrush(QColor(90, 140, 220));
        p.drawRect(3, 5, 19, 12);
        p.drawLine(12, 17, 12, 21);
        p.drawLine(7, 21, 17, 21);
    } else {
        p.setPen(QPen(QColor(60, 60, 60), 1.2));
        p.setBrush(QColor(230, 230, 235));
        p.drawRoundedRect(4, 2, 17, 21, 2, 2);
        p.setBrush(QColor(40, 160, 80));
        p.drawRect(7, 5, 11, 6);
        p.setPen(QPen(QColor(240, 170, 20), 2));
        p.drawLine(8, 16, 12, 16);
        p.drawLine(8, 19, 16, 19);
    }
    return image;
}

QImage WaitPicture(int number)
{
    QImage image = Blank(256, 256);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Alpha 210 leaves the disc slightly see-through over the transparent 256 x 256 canvas.
    p.setBrush(QColor(255, 255, 255, 210));
    p.drawEllipse(QPointF(128, 128), 124, 124);
    // Maps number to 0..2 even when it is zero or negative: 1 gives 0, 3 gives 2, 4 wraps to 0,
    // and 0 gives ((-1 % 3) + 3) % 3 = 2.
    const int lit = ((number - 1) % 3 + 3) % 3;
    for (int i = 0; i < 12; ++i) {
        // The angle starts at -pi / 2, so dot 0 is at twelve o'clock and later dots go clockwise.
        const double a = i * M_PI / 6 - M_PI / 2;
        // Every third dot is bright, four in all. Calling with 1, 2, 3 in turn moves the bright
        // dots one position clockwise each time, which makes a spinning effect.
        const bool bright = i % 3 == lit;
        p.setBrush(bright ? QColor(30, 110, 220) : QColor(170, 195, 235));
        const double r = bright ? 14 : 10;
        p.drawEllipse(QPointF(128 + 80 * std::cos(a), 128 + 80 * std::sin(a)), r, r);
    }
    DrawText(p, QRect(48, 100, 160, 56), QStringLiteral("Wait"), QColor(30, 70, 150), 30);
    return image;
}

QImage BarBackground(int width, int height, int step)
{
    // Width and height are raised to at least 1, because a zero or negative size gives a null
    // QImage with no scan lines to write.
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32);
    image.fill(Qt::white);
    for (int row = 0; row < image.height(); ++row) {
        // The & 0xFF wraps the value instead of clamping it. With step 2 and row 120, red is (200
        // - 240) & 0xFF = 216 and green is 10; blue stays 255.
        const int r = (200 - step * row) & 0xFF;
        const int g = (250 - step * row) & 0xFF;
        const QRgb colour = qRgb(r, g, 255);
        // In Format_ARGB32 each pixel is one 32-bit QRgb, so a scan line can be written as a QRgb
        // array. qRgb gives full alpha.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int x = 0; x < image.width(); ++x)
            line[x] = colour;
    }
    return image;
}

QImage ResultBackground(int width, int height)
{
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32);
    QPainter p(&image);
    // The gradient uses the requested height, not the clamped one, and runs top to bottom from
    // light to deeper blue.
    QLinearGradient g(0, 0, 0, height);
    g.setColorAt(0, QColor(235, 245, 255));
    g.setColorAt(1, QColor(170, 205, 245));
    // fillRect covers every pixel, so the image needs no fill first.
    p.fillRect(image.rect(), g);
    return image;
}

}  // namespace pictures
