/*
 * Reads the table of writers: a text file of bracketed sections, each holding "sim" fixture lines
 * and rows of the form "control: steps => frames". ReadTable strips comments, starts a new Section
 * at each "[name]" line and hands every other line to ParseRow. ParseRow splits the steps at
 * unquoted semicolons for ParseStep and the frames at commas for ParseFrame. The first line that
 * fails ends the read with no sections and an error naming path, line number and text. FrameText
 * turns a Frame back into the text the comparison shows.
 */
#include "tests/writers/WriterTable.h"

#include <QFile>
#include <QRegularExpression>

namespace writers {

namespace {

QString Unquoted(QString text)
{
    text = text.trimmed();
    // Strips one pair of surrounding quotes only; a lone '"' is kept because two characters are
    // needed.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

bool Number(const QString& text, int* value)
{
    bool ok = false;
    const QString t = text.trimmed();
    // Accepts decimal, "0x" hex and "-0x" hex: "0xFF00" gives 65280, "-0x10" gives -16; the value
    // is stored even when parsing fails.
    const int v = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? t.mid(2).toInt(&ok, 16)
                  : t.startsWith(QLatin1String("-0x"), Qt::CaseInsensitive) ? -t.mid(3).toInt(&ok, 16)
                                                                               : t.toInt(&ok, 10);
    *value = v;
    return ok;
}

// A control's name starts with its kind: Edit_, Combo_, Radio_, Btn_, List_, ...
bool LooksLikeControl(const QString& word)
{
    static const QStringList kinds = {"Edit_", "Combo_", "Radio_", "Btn_", "List_", "Check_", "Image_", "Label_"};
    for (const QString& kind : kinds)
        if (word.startsWith(kind))
            return true;
    // "Button" is matched without an underscore, so "ButtonOk" counts as a control name.
    return word.startsWith(QLatin1String("Button"));
}

bool ParseStep(const QString& text, Step* step)
{
    const QString t = text.trimmed();
    const int blank = t.indexOf(QLatin1Char(' '));
    step->verb = blank < 0 ? t : t.left(blank);
    QString rest = blank < 0 ? QString() : t.mid(blank + 1).trimmed();
    static const QStringList verbs = {"type",   "pick", "click",   "scroll", "given", "option",
                                      "answer", "code", "message", "design", "hidden"};
    if (!verbs.contains(step->verb))
        return false;
    // Only these verbs may name another control as their first word: "click Btn_Ok" acts on Btn_Ok
    // with empty text, while "type 12" keeps the row's control with text "12".
    if (step->verb == QLatin1String("click") || step->verb == QLatin1String("scroll") ||
        step->verb == QLatin1String("pick") || step->verb == QLatin1String("type")) {
        const QString first = rest.section(QLatin1Char(' '), 0, 0);
        if (LooksLikeControl(first)) {
            step->control = first;
            rest = rest.mid(first.size()).trimmed();
        }
    }
    // A "given" step keeps its text as written, quotes included.
    step->text = step->verb == QLatin1String("given") ? rest : Unquoted(rest);
    return true;
}

bool ParseFrame(const QString& text, Frame* f)
{
    QStringList words = text.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // An optional "@n" prefix sets the inverter id; without it the id stays 1, so "@2 C 24576 on"
    // gives id 2, reg 24576, value 0xFF00.
    if (!words.isEmpty() && words.front().startsWith(QLatin1Char('@'))) {
        if (!Number(words.front().mid(1), &f->id))
            return false;
        words.pop_front();
    }
    if (words.size() < 2 || words[0].size() != 1 || !QStringLiteral("WCRIQ").contains(words[0]))
        return false;
    f->kind = words[0].at(0).toLatin1();
    if (!Number(words[1], &f->reg))
        return false;
    const bool read = f->kind == 'R' || f->kind == 'I' || f->kind == 'Q';
    // Only reads may omit the third word, and then count 1: "R 33648" shows as "R 33648x1".
    if (words.size() == 2) {
        f->value = 1;
        return read;
    }
    if (words.size() != 3)
        return false;
    if (f->kind == 'C' && words[2] == QLatin1String("on"))
        f->value = 0xFF00;
    else if (f->kind == 'C' && words[2] == QLatin1String("off"))
        f->value = 0;
    else if (!Number(words[2], &f->value))
        return false;
    // Written words are masked to 16 bits: "W 33617 -95" gives -95 & 0xFFFF = 65441.
    if (!read)
        f->value &= 0xFFFF;
    return true;
}

bool ParseRow(const QString& line, int number, Row* row)
{
    row->line = number;
    const int colon = line.indexOf(QLatin1Char(':'));
    const int arrow = line.indexOf(QLatin1String("=>"));
    // A missing "=>" gives arrow -1, which is below colon and fails the row, as does an arrow
    // before the colon.
    if (colon < 0 || arrow < colon)
        return false;
    row->control = line.left(colon).trimmed();
    // Steps are split at ";" outside quotes.
    const QString steps = line.mid(colon + 1, arrow - colon - 1);
    QString piece;
    bool quoted = false;
    // The appended ';' flushes the last piece; quote characters stay in the piece so that
    // ParseStep can unquote the text.
    for (const QChar c : steps + QLatin1Char(';')) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char(';') && !quoted) {
            if (!piece.trimmed().isEmpty()) {
                Step step;
                if (!ParseStep(piece, &step))
                    return false;
                row->steps.push_back(step);
            }
            piece.clear();
        } else {
            piece += c;
        }
    }
    const QString frames = line.mid(arrow + 2).trimmed();
    // "nothing" leaves frames empty, meaning no frame is expected for the row.
    if (frames == QLatin1String("nothing"))
        return true;
    for (const QString& text : frames.split(QLatin1Char(','))) {
        Frame f;
        if (!ParseFrame(text, &f))
            return false;
        row->frames.push_back(f);
    }
    return !row->frames.empty();
}

}  // namespace

bool Row::Has(const char* verb) const
{
    return Find(verb) != nullptr;
}

const Step* Row::Find(const char* verb) const
{
    // Returns the first step with that verb; later steps with the same verb are not seen by Has or
    // Find.
    for (const Step& s : steps)
        if (s.verb == QLatin1String(verb))
            return &s;
    return nullptr;
}

std::vector<Section> ReadTable(const std::string& path, std::string* error)
{
    std::vector<Section> sections;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = "cannot open " + path;
        return {};
    }
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        QString line = QString::fromUtf8(file.readLine());
        // A comment starts at a leading '#' or at " #"; a '#' inside a word without a space before
        // it stays part of the line.
        const int hash = line.indexOf(QLatin1String(" #"));
        if (line.startsWith(QLatin1Char('#')))
            line.clear();
        else if (hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const auto bad = [&] {
            *error = path + ":" + std::to_string(number) + ": " + line.toStdString();
            return std::vector<Section>{};
        };
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            Section s;
            s.name = line.mid(1, line.size() - 2).toStdString();
            sections.push_back(std::move(s));
            continue;
        }
        // A row or sim line before the first "[name]" line is an error.
        if (sections.empty())
            return bad();
        Section& s = sections.back();
        if (line.startsWith(QLatin1String("sim: "))) {
            s.simLines << line.mid(5).trimmed();
        } else if (line.startsWith(QLatin1String("sim "))) {
            // Each "sim " line replaces the section's file list, while "sim: " lines accumulate.
            s.simFiles = line.mid(4).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        } else {
            Row row;
            if (!ParseRow(line, number, &row))
                return bad();
            s.rows.push_back(std::move(row));
        }
    }
    return sections;
}

QString FrameText(const Frame& f)
{
    // Id 1 is left out and reads show a count: {2,'C',24576,65280} gives "@2 C 24576=65280".
    const QString id = f.id == 1 ? QString() : QStringLiteral("@%1 ").arg(f.id);
    const bool read = f.kind == 'R' || f.kind == 'I' || f.kind == 'Q';
    return id + QLatin1Char(f.kind) + QLatin1Char(' ') + QString::number(f.reg) +
           (read ? QStringLiteral("x%1").arg(f.value) : QStringLiteral("=%1").arg(f.value));
}

}  // namespace writers
