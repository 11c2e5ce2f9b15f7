/*
 * Runs an IV-curve scan on the addressed inverter and writes the result into sheet 1 of a
 * workbook. It starts the scan through the control register and polls that register until the
 * finish bit shows. It then writes a header of register numbers and voltage labels, reads the
 * string count and, for each string, selects and reads two 50-point windows of currents into one
 * row. A failed request ends the run through failed, which tells a user stop from a lost
 * connection; an unusable reply ends it through unusable, which names the value.
 */
#include "logging/IvCurve.h"

#include "core/Delay.h"
#include "core/Modbus.h"
#include "core/Registers.h"
#include "platform/Captions.h"
#include "platform/Label.h"
#include "platform/Timings.h"
#include "platform/Workbook.h"

#include <QLabel>
#include <algorithm>

namespace {

// At most 300 polls; if the finish bit never shows, the results are read anyway.
constexpr int MaxPolls = 300;
constexpr std::uint16_t ScanFinished = 0x10;
constexpr int Points = 50;
constexpr int WindowWaitMs = 200;

QString Current(std::uint16_t word)
{
    // Words are hundredths: 1234 becomes "12.34".
    return QString::asprintf("%.2f", word * 0.01);
}

}  // namespace

IvCurveResult RunIvCurve(Workbook& book, Modbus& link, QLabel* status)
{
    const int sheet = 1;
    const Timings& timings = Timings::Current();
    IvCurveResult out;
    auto failed = [&] {
        out.result = 1;
        // The user's stop is no fault of the connection.
        out.error = link.IsHalted() ? CaptionLanguage::Text(QStringLiteral(
                                          "Stopped - IV Curve: the workbook holds only what was read before the stop."))
                                    : CaptionLanguage::Text(QStringLiteral("Error - IV Curve: no connection"));
        return out;
    };
    auto unusable = [&](const QString& what) {
        out.error = CaptionLanguage::Text(QStringLiteral("Error - IV Curve: no usable reply for %1"))
                        .arg(CaptionLanguage::Text(what));
        return out;
    };

    // Writing 1 to the control register starts the scan.
    if (link.Request(RegIvCurveControl, 1, FcWriteRegister) != 0)
        return failed();
    link.LineWait(timings.IvCurveStartWaitMs);
    for (int poll = 0; poll < MaxPolls; ++poll) {
        if (link.Request(RegIvCurveControl, 1, FcReadHolding) != 0)
            return failed();
        if (link.ReplyOk(FcReadHolding)) {
            const std::uint16_t word = link.ReplyWord(0);
            if (status)
                status->setText(QString::number(word));
            // Bit 0x10 of the control word marks the scan finished. Unusable replies are simply
            // polled again.
            if (word & ScanFinished)
                break;
        }
        link.LineWait(timings.IvCurvePollWaitMs);
    }

    book.SetCell(sheet, 1, 1, QStringLiteral("39940"));
    book.SetCell(sheet, 2, 1, QStringLiteral("Index"));
    if (link.Request(RegIvCurveVoc, 1, FcReadHolding) != 0)
        return failed();
    if (!link.ReplyOk(FcReadHolding))
        return unusable(QStringLiteral("the open-circuit voltage"));
    const double voc = link.ReplyWord(0) * 0.1;
    // The labels run from start to voc over 100 points. voc 800.0 gives start 250 and step 550/99,
    // so column 3 reads "250.0V" and column 102 "800.0V".
    const double start = voc >= 1000.0 ? 550.0 : 250.0;
    const double step = (voc - start) / 99;
    for (int h = 0; h < Points; ++h) {
        book.SetCell(sheet, 1, h + 3, QString::number(RegIvCurveWindow + h));
        book.SetCell(sheet, 1, h + 53, QString::number(RegIvCurveWindow + h));
        book.SetCell(sheet, 2, h + 3, QString::asprintf("%.1fV", start + h * step));
        book.SetCell(sheet, 2, h + 53, QString::asprintf("%.1fV", start + (h + Points) * step));
    }

    if (link.Request(RegInputWiringBytes, 6, FcReadHolding) != 0)
        return failed();
    if (!link.ReplyOk(FcReadHolding))
        return unusable(QStringLiteral("the string count"));
    int strings = 0;
    // Six words are twelve bytes, and their sum is the string count, capped at IvCurveMaxStrings.
    for (int i = 0; i < 12; ++i)
        strings += link.ReplyData()[i];
    strings = std::min(strings, IvCurveMaxStrings);

    for (int k = 0; k < strings; ++k) {
        const int row = k + 3;
        book.SetCell(sheet, row, 2, QStringLiteral("String%1").arg(k + 1));
        // k*100 selects string k's first window; k*100+50 selects its second.
        if (link.Request(RegIvCurveSelect, static_cast<std::uint16_t>(k * 100), FcWriteRegister) != 0)
            return failed();
        ResponsiveWait(WindowWaitMs);
        if (link.Request(RegIvCurveSelect, Points + 1, FcReadHolding) != 0)
            return failed();
        if (!link.ReplyOk(FcReadHolding))
            return unusable(QStringLiteral("String%1").arg(k + 1));
        // The first word of this read goes to column 1, and the 50 currents after it fill columns
        // 3 to 52.
        book.SetCell(sheet, row, 1, QString::number(link.ReplyWord(0)));
        for (int t = 0; t < Points; ++t)
            book.SetCell(sheet, row, t + 3, Current(link.ReplyWord(t + 1)));

        if (link.Request(RegIvCurveSelect, static_cast<std::uint16_t>(k * 100 + 50), FcWriteRegister) != 0)
            return failed();
        ResponsiveWait(WindowWaitMs);
        if (link.Request(RegIvCurveWindow, Points, FcReadHolding) != 0)
            return failed();
        if (!link.ReplyOk(FcReadHolding))
            return unusable(QStringLiteral("String%1").arg(k + 1));
        // The second window fills columns 53 to 102, under the second half of the labels.
        for (int t = 0; t < Points; ++t)
            book.SetCell(sheet, row, t + 53, Current(link.ReplyWord(t)));
    }
    return out;
}
