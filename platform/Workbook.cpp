#include "platform/Workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <unzip.h>
#include <xlsxwriter.h>

namespace {

// A whole number or a decimal that a double holds exactly enough (at most 15 digits).
bool IsNumberText(const QString& text, double* value)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    if (!number.match(text).hasMatch())
        return false;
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
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<long long>(value));
    return QString::number(value, 'g', 15);
}

class Unzip {
public:
    explicit Unzip(const QString& path) : file_(unzOpen64(QFile::encodeName(path).constData())) {}
    ~Unzip()
    {
        if (file_)
            unzClose(file_);
    }
    Unzip(const Unzip&) = delete;
    Unzip& operator=(const Unzip&) = delete;

    bool Ok() const { return file_ != nullptr; }

    // The whole member `name`; false when it is missing or cannot be read.
    bool Read(const QString& name, QByteArray& bytes)
    {
        if (unzLocateFile(file_, name.toUtf8().constData(), 1) != UNZ_OK)
            return false;
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(file_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        constexpr std::uint64_t Limit = 256u * 1024 * 1024;
        if (info.uncompressed_size > Limit || unzOpenCurrentFile(file_) != UNZ_OK)
            return false;
        bytes.clear();
        char buffer[65536];
        int got = 0;
        while ((got = unzReadCurrentFile(file_, buffer, sizeof buffer)) > 0) {
            bytes.append(buffer, got);
            if (static_cast<std::uint64_t>(bytes.size()) > Limit)
                break;
        }
        const int closed = unzCloseCurrentFile(file_);  // checks the CRC of what was read
        return got == 0 && closed == UNZ_OK;
    }

private:
    unzFile file_;
};

// Target of a relationship, as a member name of the package.
QString PartName(const QString& target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    QString path = QStringLiteral("xl/") + target;
    return QDir::cleanPath(path);
}

bool ReadSharedStrings(const QByteArray& xml, QStringList& strings)
{
    QXmlStreamReader r(xml);
    QString current;
    bool inItem = false;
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

bool ReadSheet(const QByteArray& xml, const QStringList& shared, Workbook::Cells& cells)
{
    QXmlStreamReader r(xml);
    int row = 0;
    int column = 0;
    QString type;
    QString value;
    QString inlineText;
    bool inCell = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const auto name = r.name();
            if (name == QLatin1String("c")) {
                inCell = true;
                type = r.attributes().value(QLatin1String("t")).toString();
                value.clear();
                inlineText.clear();
                if (!ParseCellReference(r.attributes().value(QLatin1String("r")).toString(), &row, &column))
                    return false;
            } else if (inCell && name == QLatin1String("v")) {
                value = r.readElementText();
            } else if (inCell && name == QLatin1String("t")) {
                inlineText += r.readElementText();
            }
        } else if (r.isEndElement() && r.name() == QLatin1String("c")) {
            inCell = false;
            QString shown;
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int index = value.toInt(&ok);
                if (!ok || index < 0 || index >= shared.size())
                    return false;
                shown = shared[index];
            } else if (type == QLatin1String("inlineStr")) {
                shown = inlineText;
            } else if (type == QLatin1String("b")) {
                shown = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                shown = value;
            } else if (!value.isEmpty()) {
                bool ok = false;
                const double number = value.toDouble(&ok);
                shown = ok ? NumberShown(number) : value;
            }
            if (!shown.isEmpty())
                cells[{row, column}] = shown;
        }
    }
    return !r.hasError();
}

}  // namespace

int Workbook::AddSheet(const QString& name)
{
    sheets_.push_back({name, {}});
    return SheetCount();
}

QString Workbook::SheetName(int position) const
{
    return position >= 1 && position <= SheetCount() ? sheets_[position - 1].name : QString();
}

int Workbook::SheetPosition(const QString& name) const
{
    for (int i = 0; i < SheetCount(); ++i)
        if (sheets_[i].name == name)
            return i + 1;
    return 0;
}

bool Workbook::SetCell(int position, int row, int column, const QString& text)
{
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
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo target(path);
    if (!QDir().mkpath(target.absolutePath()))
        return fail(QStringLiteral("cannot make the folder %1").arg(target.absolutePath()));
    const QString temporary =
        target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".%1.part").arg(::getpid());
    const QByteArray temporaryName = QFile::encodeName(temporary);
    const QByteArray folderName = QFile::encodeName(target.absolutePath());

    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    options.tmpdir = const_cast<char*>(folderName.constData());
    lxw_workbook* book = workbook_new_opt(temporaryName.constData(), &options);
    if (!book)
        return fail(QStringLiteral("cannot create %1").arg(temporary));

    bool written = true;
    for (const Sheet& sheet : sheets_) {
        const QByteArray name = sheet.name.toUtf8();
        lxw_worksheet* ws = workbook_add_worksheet(book, name.constData());
        if (!ws) {
            written = false;
            break;
        }
        for (const auto& [place, text] : sheet.cells) {
            const lxw_row_t row = static_cast<lxw_row_t>(place.first - 1);
            const lxw_col_t col = static_cast<lxw_col_t>(place.second - 1);
            double number = 0;
            lxw_error e = LXW_NO_ERROR;
            if (text.startsWith(QLatin1Char('\''))) {
                const QByteArray rest = text.mid(1).toUtf8();
                if (!rest.isEmpty())
                    e = worksheet_write_string(ws, row, col, rest.constData(), nullptr);
            } else if (IsNumberText(text, &number)) {
                e = worksheet_write_number(ws, row, col, number, nullptr);
            } else if (!text.isEmpty()) {
                const QByteArray bytes = text.toUtf8();
                e = worksheet_write_string(ws, row, col, bytes.constData(), nullptr);
            }
            if (e != LXW_NO_ERROR)
                written = false;
        }
    }
    const lxw_error closed = workbook_close(book);
    if (!written || closed != LXW_NO_ERROR) {
        QFile::remove(temporary);
        return fail(QStringLiteral("cannot write %1 (%2)")
                        .arg(path,
                             QString::fromUtf8(
                                 lxw_strerror(closed != LXW_NO_ERROR ? closed : LXW_ERROR_MEMORY_MALLOC_FAILED))));
    }
    std::error_code ec;
    std::filesystem::rename(temporaryName.constData(), QFile::encodeName(path).constData(), ec);
    if (ec) {
        QFile::remove(temporary);
        return fail(QStringLiteral("cannot write %1 (%2)").arg(path, QString::fromStdString(ec.message())));
    }
    return true;
}

QString WorkbookContents::Cell(int position, int row, int column) const
{
    if (position < 1 || position > static_cast<int>(sheets.size()))
        return {};
    const auto& cells = sheets[position - 1];
    const auto it = cells.find({row, column});
    return it == cells.end() ? QString() : it->second;
}

bool ReadWorkbook(const QString& path, WorkbookContents& contents, QString* error)
{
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

    QByteArray workbookXml;
    QByteArray relsXml;
    if (!zip.Read(QStringLiteral("xl/workbook.xml"), workbookXml) ||
        !zip.Read(QStringLiteral("xl/_rels/workbook.xml.rels"), relsXml))
        return fail(QStringLiteral("%1 has no workbook").arg(path));

    std::map<QString, QString> targets;
    {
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
        QXmlStreamReader r(workbookXml);
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("sheet")) {
                QString id;
                for (const QXmlStreamAttribute& a : r.attributes())
                    if (a.name() == QLatin1String("id"))
                        id = a.value().toString();
                const auto it = targets.find(id);
                if (it == targets.end())
                    return fail(QStringLiteral("%1 has a broken workbook").arg(path));
                sheets.emplace_back(r.attributes().value(QLatin1String("name")).toString(), PartName(it->second));
            }
        }
        if (r.hasError())
            return fail(QStringLiteral("%1 has a broken workbook").arg(path));
    }

    QStringList shared;
    QByteArray sharedXml;
    if (zip.Read(QStringLiteral("xl/sharedStrings.xml"), sharedXml) && !ReadSharedStrings(sharedXml, shared))
        return fail(QStringLiteral("%1 has broken texts").arg(path));

    WorkbookContents read;
    for (const auto& [name, member] : sheets) {
        QByteArray xml;
        Workbook::Cells cells;
        if (!zip.Read(member, xml) || !ReadSheet(xml, shared, cells))
            return fail(QStringLiteral("%1: the sheet \"%2\" is broken").arg(path, name));
        read.sheetNames << name;
        read.sheets.push_back(std::move(cells));
    }
    contents = std::move(read);
    return true;
}

QString ColumnLetters(int column)
{
    if (column < 1)
        return QStringLiteral("0");
    QString letters;
    while (column > 0) {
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
    while (i < reference.size() && reference[i].isUpper() && reference[i].unicode() < 128) {
        c = c * 26 + (reference[i].unicode() - 'A' + 1);
        if (c > Workbook::MaxColumns)
            return false;
        ++i;
    }
    if (i == 0 || i == reference.size())
        return false;
    bool ok = false;
    const int r = reference.mid(i).toInt(&ok);
    if (!ok || r < 1 || r > Workbook::MaxRows || !reference[i].isDigit())
        return false;
    *row = r;
    *column = static_cast<int>(c);
    return true;
}
