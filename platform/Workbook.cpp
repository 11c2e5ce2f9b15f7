/*
 * Reads and writes spreadsheet (xlsx) workbooks whose cells are plain texts keyed by 1-based row
 * and column. Workbook collects sheets in memory and Save hands them to WriteXlsx, which loads the
 * xlsxwriter library on first use and decides per cell whether a text goes in as a string, a
 * number or a date. ReadWorkbook opens the zip package, checks the sizes its parts declare against
 * WorkbookReadLimit, follows the workbook and its relationships to the sheet parts, reads the
 * shared strings and the date styles, and then streams each wanted sheet through SheetReader,
 * which turns cells into the texts a spreadsheet program would show and marks those shown as
 * dates. One byte budget is shared by every unpack of a read, so the whole package can never
 * unpack to more than the limit.
 */
#include "platform/Workbook.h"

#include "platform/Files.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QLocale>
#include <QXmlStreamReader>
#include <cmath>
#include <cstdio>
#include <dlfcn.h>
#include <functional>
#include <unistd.h>
#include <unzip.h>
#include <xlsxwriter.h>

namespace {

// A whole number or a decimal that a double holds exactly enough (at most 15 digits).
bool IsNumberText(const QString& text, double* value)
{
    // Only an optional minus, digits and an optional fraction: "+1", "1.", ".5", "1e3" and texts
    // with blanks stay text.
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    if (!number.match(text).hasMatch())
        return false;
    // Digits of both parts count together: "1234567890.123456" has 16 and is written as text, so
    // no digit is lost to rounding.
    int digits = 0;
    for (QChar ch : text)
        digits += ch.isDigit() ? 1 : 0;
    if (digits > 15)
        return false;
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok;
}

QString NumberShown(double value)
{
    // Whole values print without a point, e.g. 42.0 gives "42"; the 1e15 bound keeps the cast to
    // long long in range, and other values get 15 significant digits.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<long long>(value));
    return QString::number(value, 'g', 15);
}

// A date, a time or both as a spreadsheet program reads a text, and the number
// format that shows it as written; false for any other text.
bool ParseDateText(const QString& text, lxw_datetime* when, QString* format)
{
    // Groups 1 to 3 are year, month and day, group 4 the blank, groups 5 to 7 hour, minute and
    // optional second; minutes must have two digits.
    static const QRegularExpression dateTime(
        QStringLiteral("^(?:([0-9]{4})/([0-9]{1,2})/([0-9]{1,2}))?( )?(?:([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?)?$"));
    const QRegularExpressionMatch m = dateTime.match(text);
    if (!m.hasMatch())
        return false;
    const bool hasDate = m.capturedLength(1) > 0;
    const bool hasTime = m.capturedLength(5) > 0;
    // A date and a time need their blank between them, and nothing else does.
    if ((!hasDate && !hasTime) || (hasDate && hasTime) != (m.capturedLength(4) > 0))
        return false;
    *when = lxw_datetime{};
    QString shown;
    if (hasDate) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // QDate refuses impossible days such as month 13 or day 31 of a 30-day month; years before
        // 1900 stay text.
        if (!date.isValid() || date.year() < 1900)
            return false;
        *when = lxw_datetime{date.year(), date.month(), date.day(), 0, 0, 0};
        // The format copies the widths written: a one-digit month and two-digit day give
        // "yyyy/m/dd", so the cell shows the text as typed.
        shown = QStringLiteral("yyyy/") + (m.capturedLength(2) == 2 ? QStringLiteral("mm") : QStringLiteral("m")) +
                QLatin1Char('/') + (m.capturedLength(3) == 2 ? QStringLiteral("dd") : QStringLiteral("d"));
    }
    if (hasTime) {
        const int hour = m.captured(5).toInt();
        const int minute = m.captured(6).toInt();
        const int second = m.capturedLength(7) > 0 ? m.captured(7).toInt() : 0;
        // Out-of-range parts such as "24:00" or "7:60" keep the text a plain string.
        if (hour > 23 || minute > 59 || second > 59)
            return false;
        when->hour = hour;
        when->min = minute;
        when->sec = second;
        if (hasDate)
            shown += QLatin1Char(' ');
        shown += (m.capturedLength(5) == 2 ? QStringLiteral("hh") : QStringLiteral("h")) + QStringLiteral(":mm");
        if (m.capturedLength(7) > 0)
            shown += QStringLiteral(":ss");
    }
    *format = shown;
    return true;
}

// The number formats of the file format itself that show dates and times.
QString BuiltInDateFormat(int id)
{
    // The codes returned are what DateShown renders; any id not listed here gives the empty text,
    // meaning the style shows no date.
    switch (id) {
    case 14: return QStringLiteral("yyyy/m/d");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm");
    case 19: return QStringLiteral("h:mm:ss");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("yyyy/m/d h:mm");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("h:mm:ss");
    case 47: return QStringLiteral("mm:ss");
    default:
        // The East Asian date formats.
        if ((id >= 27 && id <= 36) || (id >= 50 && id <= 58))
            return QStringLiteral("yyyy/m/d");
        return {};
    }
}

// A format code that shows a date or a time: a y, m, d, h or s outside quoted
// texts, escaped characters and colour or condition brackets.
bool IsDateFormatCode(const QString& code)
{
    // Double quotes toggle a literal section; letters inside it never make a code a date, e.g. "0
    // \"days\"".
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // A backslash escapes the next character and _ and * take one as padding or fill;
            // skipping it here keeps "\d" from counting.
            ++i;
        } else if (c == QLatin1Char('[')) {
            // Elapsed-time brackets such as [h] or [mm] make a date code; any other bracket, a
            // colour or a condition, is skipped whole by jumping to its ']'.
            const qsizetype close = code.indexOf(QLatin1Char(']'), i);
            const QString inside = code.mid(i + 1, close - i - 1).toLower();
            if (inside == QLatin1String("h") || inside == QLatin1String("hh") || inside == QLatin1String("m") ||
                inside == QLatin1String("mm") || inside == QLatin1String("s") || inside == QLatin1String("ss"))
                return true;
            // An unclosed bracket ends the scan, so the code is taken as no date.
            if (close < 0)
                break;
            i = close;
        } else if (QStringLiteral("ymdhsYMDHS").contains(c)) {
            return true;
        }
    }
    return false;
}

// A date or time serial number shown by a date format (its year, month, day,
// hour, minute and second codes; other characters as they stand).
QString DateShown(double serial, const QString& code)
{
    // Serials count days from the epoch below, rounded to whole seconds: 1.5 is 129600 seconds,
    // the day after the epoch at 12:00.
    const qint64 seconds = std::llround(serial * 86400.0);
    const QDateTime when = QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC).addSecs(seconds);
    const QDate d = when.date();
    const QTime t = when.time();
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < code.size();) {
        const QChar c = code[i].toLower();
        // n is the length of the run of one letter, case ignored: "yyyy" gives n 4 and a
        // four-digit year, "yy" the last two digits.
        qsizetype n = 1;
        while (i + n < code.size() && code[i + n].toLower() == c)
            ++n;
        const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        if (c == QLatin1Char('y')) {
            out += n <= 2 ? two(d.year() % 100) : QString::number(d.year());
        } else if (c == QLatin1Char('m')) {
            // Minutes after an hour or before a second, else the month.
            const bool minutes = afterHour || code.mid(i + n).trimmed().startsWith(QLatin1Char(':'));
            if (minutes)
                out += n == 1 ? QString::number(t.minute()) : two(t.minute());
            else if (n >= 3)
                out += QLocale::c().monthName(d.month(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            else
                out += n == 1 ? QString::number(d.month()) : two(d.month());
        } else if (c == QLatin1Char('d')) {
            out += n == 1 ? QString::number(d.day()) : two(d.day());
        } else if (c == QLatin1Char('h')) {
            out += n == 1 ? QString::number(t.hour()) : two(t.hour());
            afterHour = true;
        } else if (c == QLatin1Char('s')) {
            out += n == 1 ? QString::number(t.second()) : two(t.second());
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c == QLatin1Char('[') || c == QLatin1Char(']')) {
            // Quote, backslash and bracket characters are dropped one at a time; what they enclose
            // is still rendered by the rules above, so "[h]" prints the hour.
            n = 1;
        } else {
            out += code.mid(i, n);
        }
        // afterHour survives only the hour, a colon and minutes; a blank after the hour resets it,
        // so "h mm" shows the month.
        if (c != QLatin1Char('h') && c != QLatin1Char(':') && c != QLatin1Char('m'))
            afterHour = false;
        i += n;
    }
    return out;
}

class Unzip {
public:
    // A file that cannot be opened or is no zip leaves the handle null; every other method
    // presumes Ok() was checked first.
    explicit Unzip(const QString& path) : file_(unzOpen64(QFile::encodeName(path).constData())) {}
    ~Unzip()
    {
        if (file_)
            unzClose(file_);
    }
    Unzip(const Unzip&) = delete;
    Unzip& operator=(const Unzip&) = delete;

    bool Ok() const { return file_ != nullptr; }

    // The size the member `name` says it unpacks to; false when it is missing.
    bool Size(const QString& name, std::uint64_t* size)
    {
        unz_file_info64 info{};
        // The 1 asks for a case-sensitive name match; the size is the one the archive's directory
        // declares, not one that was measured.
        if (unzLocateFile(file_, name.toUtf8().constData(), 1) != UNZ_OK ||
            unzGetCurrentFileInfo64(file_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        *size = info.uncompressed_size;
        return true;
    }

    // Unpacks the member `name` into `sink` block by block, within `budget`
    // bytes (what is unpacked is taken from it); `sink` returns false when it
    // has read what it needs. False when the member is missing, broken or
    // larger than the budget.
    bool Stream(const QString& name, std::uint64_t& budget, const std::function<bool(const QByteArray&)>& sink)
    {
        if (unzLocateFile(file_, name.toUtf8().constData(), 1) != UNZ_OK || unzOpenCurrentFile(file_) != UNZ_OK)
            return false;
        QByteArray block(65536, Qt::Uninitialized);
        int got = 0;
        bool wanted = true;
        // The loop ends when the sink has enough, at the member's end (0) or on a read error
        // (negative).
        while (wanted && (got = unzReadCurrentFile(file_, block.data(), static_cast<unsigned>(block.size()))) > 0) {
            // The budget is held against bytes really unpacked, so a member whose directory
            // understates its size still cannot pass it; the overflowing block is not taken from
            // the budget.
            if (static_cast<std::uint64_t>(got) > budget) {
                unzCloseCurrentFile(file_);
                return false;
            }
            budget -= static_cast<std::uint64_t>(got);
            wanted = sink(block.left(got));
        }
        // The CRC is checked only when the member was read to its end.
        const int closed = unzCloseCurrentFile(file_);
        // Success is an early stop by the sink, or a clean end whose close, and with it the CRC
        // check, reported no error.
        return !wanted || (got == 0 && closed == UNZ_OK);
    }

    // The whole member `name`, within `budget`.
    bool Read(const QString& name, std::uint64_t& budget, QByteArray& bytes)
    {
        // Cleared first, so after a failure `bytes` holds only what was unpacked before it.
        bytes.clear();
        return Stream(name, budget, [&bytes](const QByteArray& block) {
            bytes += block;
            return true;
        });
    }

private:
    // One archive handle with one current member: each Size or Stream call moves that member.
    unzFile file_;
};

// Target of a relationship, as a member name of the package.
QString PartName(const QString& target)
{
    // Targets are relative to the xl folder: "worksheets/sheet1.xml" becomes
    // "xl/worksheets/sheet1.xml", "../a.xml" is cleaned to "a.xml", and an absolute "/xl/b.xml"
    // just loses its slash.
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    QString path = QStringLiteral("xl/") + target;
    return QDir::cleanPath(path);
}

bool ReadSharedStrings(const QByteArray& xml, QStringList& strings)
{
    // Each si adds exactly one entry, empty if it has no text, so a cell's shared index finds its
    // string; the t runs of rich text are joined.
    QXmlStreamReader r(xml);
    QString current;
    bool inItem = false;
    // Depth of phonetic (rPh) elements; t inside them is reading aid, not cell text, and is
    // skipped.
    int phonetic = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (r.name() == QLatin1String("si")) {
                inItem = true;
                current.clear();
            } else if (r.name() == QLatin1String("rPh")) {
                ++phonetic;
            } else if (r.name() == QLatin1String("t") && inItem && phonetic == 0) {
                current += r.readElementText();
            }
        } else if (r.isEndElement()) {
            if (r.name() == QLatin1String("si")) {
                strings << current;
                inItem = false;
            } else if (r.name() == QLatin1String("rPh")) {
                --phonetic;
            }
        }
    }
    return !r.hasError();
}

// The date format of each cell style (empty for a style that shows no date).
bool ReadDateStyles(const QByteArray& xml, QStringList& dateFormats)
{
    // Custom formats must be known before the xf entries that use them; the styles part lists
    // numFmts before cellXfs.
    QXmlStreamReader r(xml);
    std::map<int, QString> custom;
    bool inCellXfs = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const auto a = r.attributes();
            if (r.name() == QLatin1String("numFmt")) {
                custom[a.value(QLatin1String("numFmtId")).toInt()] = a.value(QLatin1String("formatCode")).toString();
            } else if (r.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && r.name() == QLatin1String("xf")) {
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                const auto it = custom.find(id);
                const QString code = it != custom.end() ? it->second : BuiltInDateFormat(id);
                // A custom code is kept only if it shows a date; a built-in id gives its date code
                // or empty: 14 gives "yyyy/m/d", 2 gives empty, a custom "0.00" gives empty.
                dateFormats << (it == custom.end() || IsDateFormatCode(code) ? code : QString());
            }
        } else if (r.isEndElement() && r.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return !r.hasError();
}

// The cells of one sheet, read as its member is unpacked; rows after
// `maxRows` are not read. A row without its number follows the row before, a
// cell without its reference the cell before.
class SheetReader {
public:
    // Holds references to the shared strings and date formats, which must outlive the reader.
    SheetReader(const QStringList& shared, const QStringList& dateFormats, int maxRows)
        : shared_(shared), dateFormats_(dateFormats), maxRows_(maxRows)
    {}

    // Takes the next block of the member; false once the rows needed are read
    // or the sheet is broken.
    bool Add(const QByteArray& block)
    {
        // Blocks are appended to one reader; running out of data mid-document is a premature-end
        // error that readNext continues past once the next block is added.
        r_.addData(block);
        while (!done_ && !broken_) {
            r_.readNext();
            // Stop at the end of the data received and wait for the next block.
            if (r_.atEnd() || r_.hasError())
                break;
            Take();
        }
        // Only a real XML error breaks the sheet; a premature end just means more data is due.
        if (r_.hasError() && r_.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            broken_ = true;
        return !done_ && !broken_;
    }
    // The sheet was read whole, or up to the rows needed.
    bool Ok() const { return !broken_ && (done_ || !r_.hasError()); }

    // Non-empty shown texts keyed by 1-based (row, column).
    Workbook::Cells cells;
    // Positions whose text was shown as a date.
    std::set<std::pair<int, int>> dates;

private:
    void Take()
    {
        if (r_.isStartElement()) {
            const auto name = r_.name();
            const auto a = r_.attributes();
            if (name == QLatin1String("row")) {
                const QString number = a.value(QLatin1String("r")).toString();
                bool ok = true;
                // A row without a number follows the one before, the first such being row 1; a bad
                // or out-of-range number breaks the sheet.
                row_ = number.isEmpty() ? row_ + 1 : number.toInt(&ok);
                if (!ok || row_ < 1 || row_ > Workbook::MaxRows) {
                    broken_ = true;
                    return;
                }
                column_ = 0;
                // The first row past maxRows stops the read, so Add returns false and unpacking
                // ends there; a maxRows of 0 stops at the first row.
                if (row_ > maxRows_)
                    done_ = true;
            } else if (name == QLatin1String("c")) {
                // Everything of the previous cell is reset so values never carry over.
                inCell_ = true;
                type_ = a.value(QLatin1String("t")).toString();
                style_ = a.value(QLatin1String("s")).toInt();
                value_.clear();
                inline_.clear();
                const QString reference = a.value(QLatin1String("r")).toString();
                // Columns restart at 0 on each row, so the first cell without a reference is
                // column 1.
                if (reference.isEmpty()) {
                    ++column_;
                } else if (!ParseCellReference(reference, &cellRow_, &column_)) {
                    broken_ = true;
                    return;
                }
                // An unreferenced cell takes its row from the row element, or 1 before any row.
                if (reference.isEmpty())
                    cellRow_ = std::max(row_, 1);
                // Counting past the last column breaks the sheet; a referenced cell below maxRows
                // ends reading normally.
                if (column_ < 1 || column_ > Workbook::MaxColumns || cellRow_ > maxRows_) {
                    broken_ = column_ > Workbook::MaxColumns;
                    done_ = !broken_;
                }
            } else if (inCell_ && name == QLatin1String("v")) {
                // text_ chooses which buffer character data goes to: v holds the value, t the text
                // of an inline string, its runs included; text elsewhere is ignored.
                text_ = &value_;
            } else if (inCell_ && name == QLatin1String("t")) {
                text_ = &inline_;
            }
        } else if (r_.isCharacters() && text_) {
            *text_ += r_.text();
        } else if (r_.isEndElement()) {
            const auto name = r_.name();
            if (name == QLatin1String("v") || name == QLatin1String("t")) {
                text_ = nullptr;
            } else if (name == QLatin1String("c")) {
                inCell_ = false;
                // All of the cell's text is gathered by the time its end tag arrives.
                EndCell();
            }
        }
    }

    void EndCell()
    {
        QString shown;
        bool date = false;
        // A shared-string cell holds an index; a bad one breaks the whole sheet, not just the
        // cell.
        if (type_ == QLatin1String("s")) {
            bool ok = false;
            const int index = value_.toInt(&ok);
            if (!ok || index < 0 || index >= shared_.size()) {
                broken_ = true;
                return;
            }
            shown = shared_[index];
        } else if (type_ == QLatin1String("inlineStr")) {
            shown = inline_;
        } else if (type_ == QLatin1String("b")) {
            // Booleans show as TRUE only for "1"; any other value shows FALSE.
            shown = value_ == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type_ == QLatin1String("str") || type_ == QLatin1String("e")) {
            shown = value_;
        } else if (type_ == QLatin1String("d")) {
            // An ISO date cell keeps its text as written and is marked a date when not empty.
            shown = value_;
            date = !value_.isEmpty();
        } else if (!value_.isEmpty()) {
            // Cells without a type are numbers: a value that does not parse is kept as written,
            // and a style index outside the list shows no date.
            bool ok = false;
            const double number = value_.toDouble(&ok);
            const QString format = style_ >= 0 && style_ < dateFormats_.size() ? dateFormats_[style_] : QString();
            date = ok && !format.isEmpty();
            // Example: "45000.5" under a style without date gives "45000.5", under "h:mm" it gives
            // "12:00".
            shown = !ok ? value_ : date ? DateShown(number, format) : NumberShown(number);
        }
        // An empty text adds no entry, so it reads back like an absent cell.
        if (!shown.isEmpty())
            cells[{cellRow_, column_}] = shown;
        if (date)
            dates.insert({cellRow_, column_});
    }

    const QStringList& shared_;
    const QStringList& dateFormats_;
    const int maxRows_;
    QXmlStreamReader r_;
    int row_ = 0;
    int cellRow_ = 0;
    int column_ = 0;
    QString type_;
    // Zero when the cell has no s attribute, which is the first cell style.
    int style_ = 0;
    QString value_;
    QString inline_;
    // Points at value_ or inline_ only between a v or t start tag and its end.
    QString* text_ = nullptr;
    bool inCell_ = false;
    // Enough rows are read; the rest of the member is not unpacked.
    bool done_ = false;
    bool broken_ = false;
};

// The spreadsheet writer's functions. Its library brings a large crypto
// library with it, so it is loaded when the first workbook is written, not
// with the program.
struct XlsxWriter {
    // Each pointer has the type of its declaration in xlsxwriter.h, so calls are checked against
    // the header while binding happens at run time.
    decltype(&::workbook_new_opt) workbook_new_opt = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::format_set_num_format) format_set_num_format = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::worksheet_write_datetime) worksheet_write_datetime = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::lxw_strerror) lxw_strerror = nullptr;
    QString failure;  // why it could not be loaded; empty when it was
};

template <class F>
void Resolve(void* library, const char* name, F& function, QString& failure)
{
    // Only the first missing name is kept as the failure.
    function = reinterpret_cast<F>(::dlsym(library, name));
    if (!function && failure.isEmpty())
        failure = QStringLiteral("the spreadsheet library has no %1").arg(QString::fromLatin1(name));
}

const XlsxWriter& LoadXlsxWriter()
{
    // Built once on first use and cached, a failed load included, so later writes report the same
    // reason without loading again; the library handle stays open.
    static const XlsxWriter writer = [] {
        XlsxWriter w;
        // RTLD_NOW binds every symbol at load, so a missing dependency fails here; RTLD_LOCAL
        // keeps its symbols out of the global scope.
        void* library = ::dlopen(XLSXWRITER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            w.failure = QStringLiteral("the spreadsheet library is not there (%1)").arg(QString::fromLocal8Bit(::dlerror()));
            return w;
        }
        Resolve(library, "workbook_new_opt", w.workbook_new_opt, w.failure);
        Resolve(library, "workbook_add_format", w.workbook_add_format, w.failure);
        Resolve(library, "format_set_num_format", w.format_set_num_format, w.failure);
        Resolve(library, "workbook_add_worksheet", w.workbook_add_worksheet, w.failure);
        Resolve(library, "worksheet_write_string", w.worksheet_write_string, w.failure);
        Resolve(library, "worksheet_write_number", w.worksheet_write_number, w.failure);
        Resolve(library, "worksheet_write_datetime", w.worksheet_write_datetime, w.failure);
        Resolve(library, "workbook_close", w.workbook_close, w.failure);
        Resolve(library, "lxw_strerror", w.lxw_strerror, w.failure);
        return w;
    }();
    return writer;
}

// Writes the workbook into the file at `path`; false, with `why`, when it could not.
// The library's own temporaries go into `temporaries`.
bool WriteXlsx(const std::vector<std::pair<QString, const Workbook::Cells*>>& sheets, const QString& path,
               const QString& temporaries, const QString& shownPath, QString* why)
{
    const XlsxWriter& x = LoadXlsxWriter();
    if (!x.failure.isEmpty()) {
        *why = QStringLiteral("cannot write %1: %2").arg(shownPath, x.failure);
        return false;
    }
    const QByteArray fileName = QFile::encodeName(path);
    const QByteArray temporariesName = QFile::encodeName(temporaries);
    // constant_memory off keeps every sheet in memory until close; the library's temporaries go to
    // the given folder.
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    options.tmpdir = const_cast<char*>(temporariesName.constData());
    lxw_workbook* book = x.workbook_new_opt(fileName.constData(), &options);
    if (!book) {
        *why = QStringLiteral("cannot create %1").arg(shownPath);
        return false;
    }
    // One format for each date or time form.
    std::map<QString, lxw_format*> dateFormats;
    // One lxw_format per distinct date code, created on first need and shared by every cell using
    // it.
    const auto formatFor = [&](const QString& code) {
        lxw_format*& format = dateFormats[code];
        if (!format) {
            format = x.workbook_add_format(book);
            x.format_set_num_format(format, code.toUtf8().constData());
        }
        return format;
    };
    bool written = true;
    for (const auto& [sheetName, cells] : sheets) {
        const QByteArray name = sheetName.toUtf8();
        // Null when the library refuses the sheet name; writing then stops, but the book is still
        // closed below.
        lxw_worksheet* ws = x.workbook_add_worksheet(book, name.constData());
        if (!ws) {
            written = false;
            break;
        }
        for (const auto& [place, text] : *cells) {
            // Stored rows and columns are 1-based, the library's 0-based.
            const lxw_row_t row = static_cast<lxw_row_t>(place.first - 1);
            const lxw_col_t col = static_cast<lxw_col_t>(place.second - 1);
            double number = 0;
            lxw_datetime when{};
            QString dateFormat;
            lxw_error e = LXW_NO_ERROR;
            // A leading apostrophe forces a string: "'0042" is written as "0042", and a lone "'"
            // writes nothing.
            if (text.startsWith(QLatin1Char('\''))) {
                const QByteArray rest = text.mid(1).toUtf8();
                if (!rest.isEmpty())
                    e = x.worksheet_write_string(ws, row, col, rest.constData(), nullptr);
            } else if (IsNumberText(text, &number)) {
                e = x.worksheet_write_number(ws, row, col, number, nullptr);
            } else if (ParseDateText(text, &when, &dateFormat)) {
                e = x.worksheet_write_datetime(ws, row, col, &when, formatFor(dateFormat));
            } else if (!text.isEmpty()) {
                const QByteArray bytes = text.toUtf8();
                e = x.worksheet_write_string(ws, row, col, bytes.constData(), nullptr);
            }
            // A failed cell marks the book failed, but the other cells are still written.
            if (e != LXW_NO_ERROR)
                written = false;
        }
    }
    // Closing is what writes the file and frees the book, so it happens even after a failure.
    const lxw_error closed = x.workbook_close(book);
    // When only a sheet or cell failed, close succeeded, and the message takes the library's
    // memory-allocation error text as its reason.
    if (!written || closed != LXW_NO_ERROR) {
        *why = QStringLiteral("cannot write %1 (%2)")
                   .arg(shownPath, QString::fromUtf8(x.lxw_strerror(closed != LXW_NO_ERROR ? closed
                                                                                      : LXW_ERROR_MEMORY_MALLOC_FAILED)));
        return false;
    }
    return true;
}

}  // namespace

int Workbook::AddSheet(const QString& name)
{
    // Names are not checked for repeats; SheetPosition then finds the first.
    sheets_.push_back({name, {}});
    // Returns the new sheet's 1-based position.
    return SheetCount();
}

QString Workbook::SheetName(int position) const
{
    return position >= 1 && position <= SheetCount() ? sheets_[position - 1].name : QString();
}

int Workbook::SheetPosition(const QString& name) const
{
    // Linear search; 0 means no sheet has that name.
    for (int i = 0; i < SheetCount(); ++i)
        if (sheets_[i].name == name)
            return i + 1;
    return 0;
}

bool Workbook::SetCell(int position, int row, int column, const QString& text)
{
    // Out-of-range places change nothing; an empty text is stored but later writes nothing.
    if (position < 1 || position > SheetCount() || row < 1 || row > MaxRows || column < 1 || column > MaxColumns)
        return false;
    sheets_[position - 1].cells[{row, column}] = text;
    return true;
}

QString Workbook::Cell(int position, int row, int column) const
{
    const Cells* cells = SheetCells(position);
    if (!cells)
        return {};
    const auto it = cells->find({row, column});
    return it == cells->end() ? QString() : it->second;
}

const Workbook::Cells* Workbook::SheetCells(int position) const
{
    return position >= 1 && position <= SheetCount() ? &sheets_[position - 1].cells : nullptr;
}

bool Workbook::Save(const QString& path, QString* error) const
{
    // Pointers into sheets_ stay valid because Save is const and the workbook is not changed
    // meanwhile.
    std::vector<std::pair<QString, const Cells*>> sheets;
    for (const Sheet& sheet : sheets_)
        sheets.emplace_back(sheet.name, &sheet.cells);
    // The writer writes into the temporary it is given and puts the library's own temporaries into
    // `folder`; `path` serves only in messages.
    return ReplaceFileWith(
        path,
        [&](const QString& temporary, const QString& folder, QString* why) {
            return WriteXlsx(sheets, temporary, folder, path, why);
        },
        error);
}

QString WorkbookContents::Cell(int position, int row, int column) const
{
    // Positions are 1-based; any outside the list give the empty text.
    if (position < 1 || position > static_cast<int>(sheets.size()))
        return {};
    const auto& cells = sheets[position - 1];
    const auto it = cells.find({row, column});
    return it == cells.end() ? QString() : it->second;
}

bool WorkbookContents::IsDate(int position, int row, int column) const
{
    if (position < 1 || position > static_cast<int>(dateCells.size()))
        return false;
    return dateCells[position - 1].count({row, column}) > 0;
}

bool ReadWorkbook(const QString& path, WorkbookContents& contents, QString* error, const WorkbookReadOptions& options)
{
    // The reason is stored only when a place for it was given; contents is untouched on every
    // failure, being replaced only at the end.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("%1 is not there").arg(path));
    Unzip zip(path);
    if (!zip.Ok())
        return fail(QStringLiteral("%1 is not a spreadsheet file").arg(path));

    const QString workbookPart = QStringLiteral("xl/workbook.xml");
    const QString relsPart = QStringLiteral("xl/_rels/workbook.xml.rels");
    const QString sharedPart = QStringLiteral("xl/sharedStrings.xml");
    const QString stylesPart = QStringLiteral("xl/styles.xml");
    // One budget for every unpack of this read; each byte unpacked is taken from it.
    std::uint64_t budget = WorkbookReadLimit;
    // The small parts first, each within the limit by itself.
    std::uint64_t size = 0;
    // Each small part is checked alone; a missing one passes here and fails in the Read below.
    for (const QString& part : {workbookPart, relsPart})
        if (zip.Size(part, &size) && size > WorkbookReadLimit)
            return fail(QStringLiteral("%1 is refused: its part %2 would take %3 MB unpacked, more than the %4 MB "
                                       "read")
                            .arg(path, part)
                            .arg(size >> 20)
                            .arg(WorkbookReadLimit >> 20));
    QByteArray workbookXml;
    QByteArray relsXml;
    if (!zip.Read(workbookPart, budget, workbookXml) || !zip.Read(relsPart, budget, relsXml))
        return fail(QStringLiteral("%1 has no workbook").arg(path));

    std::map<QString, QString> targets;
    {
        // Relationship Id to Target, used to find each sheet's part.
        QXmlStreamReader r(relsXml);
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("Relationship"))
                targets[r.attributes().value(QLatin1String("Id")).toString()] =
                    r.attributes().value(QLatin1String("Target")).toString();
        }
        if (r.hasError())
            return fail(QStringLiteral("%1 has a broken workbook").arg(path));
    }
    std::vector<std::pair<QString, QString>> sheets;  // name, member
    {
        // The parts listed so far: a list of many sheets is checked in one pass.
        std::set<QString> members;
        QXmlStreamReader r(workbookXml);
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("sheet")) {
                QString id;
                // The relationship id is matched by its local name, so its namespace prefix does
                // not matter.
                for (const QXmlStreamAttribute& a : r.attributes())
                    if (a.name() == QLatin1String("id"))
                        id = a.value().toString();
                const auto it = targets.find(id);
                if (it == targets.end())
                    return fail(QStringLiteral("%1 has a broken workbook").arg(path));
                const QString member = PartName(it->second);
                // A repeated part is refused, so each sheet part is counted once in the total
                // below and unpacked once.
                if (!members.insert(member).second)
                    return fail(QStringLiteral("%1 is refused: its sheet list names the part %2 more than once")
                                    .arg(path, member));
                sheets.emplace_back(r.attributes().value(QLatin1String("name")).toString(), member);
            }
        }
        if (r.hasError())
            return fail(QStringLiteral("%1 has a broken workbook").arg(path));
    }
    const auto wanted = [&options](std::size_t index) {
        // onlySheet 0 asks for every sheet, otherwise for the one at that 1-based position.
        return options.onlySheet == 0 || static_cast<int>(index) + 1 == options.onlySheet;
    };

    // What the parts to read say they unpack to, together.
    std::uint64_t total = WorkbookReadLimit - budget;
    for (const QString& part : {sharedPart, stylesPart})
        if (zip.Size(part, &size))
            total += size;
    for (std::size_t i = 0; i < sheets.size(); ++i)
        if (wanted(i) && zip.Size(sheets[i].second, &size))
            total += size;
    // This uses declared sizes only; real bytes are still held to the budget while unpacking.
    if (total > WorkbookReadLimit)
        return fail(QStringLiteral("%1 is refused: its parts would take %2 MB unpacked, more than the %3 MB read")
                        .arg(path)
                        .arg(total >> 20)
                        .arg(WorkbookReadLimit >> 20));

    QStringList shared;
    QByteArray xml;
    // Shared strings and styles are optional: absent gives empty lists, present but broken fails
    // the read; Read clears xml before reuse.
    if (zip.Size(sharedPart, &size) && (!zip.Read(sharedPart, budget, xml) || !ReadSharedStrings(xml, shared)))
        return fail(QStringLiteral("%1 has broken texts").arg(path));
    QStringList dateFormats;
    if (zip.Size(stylesPart, &size) && (!zip.Read(stylesPart, budget, xml) || !ReadDateStyles(xml, dateFormats)))
        return fail(QStringLiteral("%1 has broken styles").arg(path));

    WorkbookContents read;
    // Every listed sheet gets its name and an empty slot, so positions follow the workbook's order
    // even when only one sheet is read.
    read.sheetNames.reserve(static_cast<qsizetype>(sheets.size()));
    read.sheets.resize(sheets.size());
    read.dateCells.resize(sheets.size());
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const auto& [name, member] = sheets[i];
        read.sheetNames << name;
        // A sheet not asked for stays empty.
        if (!wanted(i))
            continue;
        // A negative maxRows is taken as 0.
        SheetReader sheet(shared, dateFormats, std::max(options.maxRows, 0));
        // When the reader has its rows it stops the stream, which still counts as unpacked;
        // sheet.Ok() then tells an early stop from a broken sheet.
        const bool unpacked = zip.Stream(member, budget, [&sheet](const QByteArray& block) { return sheet.Add(block); });
        if (!unpacked || !sheet.Ok())
            return fail(QStringLiteral("%1: the sheet \"%2\" is broken").arg(path, name));
        read.sheets[i] = std::move(sheet.cells);
        read.dateCells[i] = std::move(sheet.dates);
    }
    contents = std::move(read);
    return true;
}

QString ColumnLetters(int column)
{
    // Columns below 1 give "0".
    if (column < 1)
        return QStringLiteral("0");
    QString letters;
    while (column > 0) {
        // Base 26 without a zero: 28 gives rest 1, "B", then column 1 gives rest 0, "A", so "AB";
        // 26 gives "Z", 27 "AA".
        const int rest = (column - 1) % 26;
        letters.prepend(QChar('A' + rest));
        column = (column - 1) / 26;
    }
    return letters;
}

bool ParseCellReference(const QString& reference, int* row, int* column)
{
    int i = 0;
    long long c = 0;
    // Only ASCII capitals A to Z: "AB12" gives 1, then 1*26+2 = 28; lowercase or "$" ends the
    // letters.
    while (i < reference.size() && reference[i].isUpper() && reference[i].unicode() < 128) {
        c = c * 26 + (reference[i].unicode() - 'A' + 1);
        // Checked at each letter, so a long run of letters cannot overflow.
        if (c > Workbook::MaxColumns)
            return false;
        ++i;
    }
    // Letters are needed, and a row must follow them.
    if (i == 0 || i == reference.size())
        return false;
    bool ok = false;
    const int r = reference.mid(i).toInt(&ok);
    // The first character after the letters must be a digit, so "A+5" is refused though toInt
    // would read 5.
    if (!ok || r < 1 || r > Workbook::MaxRows || !reference[i].isDigit())
        return false;
    *row = r;
    *column = static_cast<int>(c);
    return true;
}
