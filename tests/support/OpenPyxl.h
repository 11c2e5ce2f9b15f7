#pragma once

// Reads an .xlsx file with an independent reader (openpyxl under the system's
// Python) so that tests check what another program sees in a written file.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <map>
#include <utility>

struct PyxlCell {
    QString type;  // "n" number, "s" text, "b" boolean, "d" date or time, "" empty
    QString value;  // a date or time as 2024-03-01T08:00:03, 2024-03-01T00:00:00 or 00:15:00
    QString format;  // the cell's number format
};

struct PyxlBook {
    bool ok = false;
    QString error;
    QStringList sheets;
    // sheet name -> (row, column) -> cell
    std::map<QString, std::map<std::pair<int, int>, PyxlCell>> cells;

    PyxlCell At(const QString& sheet, int row, int column) const
    {
        const auto s = cells.find(sheet);
        if (s == cells.end())
            return {};
        const auto c = s->second.find({row, column});
        return c == s->second.end() ? PyxlCell{} : c->second;
    }
    // The cell as shown: numbers without ".0" when whole.
    QString Text(const QString& sheet, int row, int column) const { return At(sheet, row, column).value; }
    int MaxRow(const QString& sheet, int column) const
    {
        int last = 0;
        const auto s = cells.find(sheet);
        if (s != cells.end())
            for (const auto& [place, cell] : s->second)
                if (place.second == column && place.first > last)
                    last = place.first;
        return last;
    }
};

inline PyxlBook ReadWithOpenPyxl(const QString& path)
{
    static const char* script = R"PY(
import sys, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = []
for ws in wb.worksheets:
    out.append("S\t" + ws.title)
    for row in ws.iter_rows():
        for c in row:
            if c.value is None:
                continue
            v = c.value
            if isinstance(v, bool):
                t, s = "b", ("TRUE" if v else "FALSE")
            elif isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
                t, s = "d", v.isoformat()
            elif isinstance(v, (int, float)):
                t = "n"
                s = str(int(v)) if float(v).is_integer() else repr(float(v))
            else:
                t, s = "s", str(v)
            out.append("C\t%d\t%d\t%s\t%s\t%s" % (c.row, c.column, t, c.number_format.replace("\t", " "), s.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")))
sys.stdout.write("\n".join(out))
)PY";
    PyxlBook book;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    // However long the reader takes on a loaded machine: the test's own time-out bounds a reader that hangs.
    if (!python.waitForFinished(-1) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        book.error = QString::fromUtf8(python.readAllStandardError());
        return book;
    }
    QString sheet;
    for (const QString& line : QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.value(0) == QLatin1String("S")) {
            sheet = f.value(1);
            book.sheets << sheet;
            book.cells[sheet];
        } else if (f.value(0) == QLatin1String("C") && f.size() >= 6) {
            QString value = f.mid(5).join(QLatin1Char('\t'));
            value.replace(QLatin1String("\\t"), QLatin1String("\t")).replace(QLatin1String("\\n"), QLatin1String("\n"));
            value.replace(QLatin1String("\\\\"), QLatin1String("\\"));
            book.cells[sheet][{f[1].toInt(), f[2].toInt()}] = {f[3], value, f[4]};
        }
    }
    book.ok = true;
    return book;
}

// Writes an .xlsx file with openpyxl: `script` is Python that builds the
// workbook `wb` (openpyxl imported, a new workbook made) and may then change
// the saved package through `rewrite(path, member, function)` (the member's
// bytes in, new bytes out) or `replace_member(path, member, writer)` (the
// writer gets a file object to write the new member into). The path is
// `path`. Empty on success, else what Python said.
inline QString WriteWithOpenPyxl(const QString& path, const QString& script)
{
    static const char* prelude = R"PY(
import sys, re, zipfile, datetime, openpyxl
path = sys.argv[1]
wb = openpyxl.Workbook()
def _copy(path, member, make):
    src = zipfile.ZipFile(path)
    items = [(i, src.read(i.filename)) for i in src.infolist()]
    src.close()
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as out:
        for info, data in items:
            if info.filename == member:
                with out.open(member, "w", force_zip64=True) as f:
                    make(f, data)
            else:
                out.writestr(info, data)
def rewrite(path, member, function):
    _copy(path, member, lambda f, data: f.write(function(data)))
def replace_member(path, member, writer):
    _copy(path, member, lambda f, data: writer(f))
)PY";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(prelude) + script, path});
    if (!python.waitForFinished(-1) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return QStringLiteral("python: ") + QString::fromUtf8(python.readAllStandardError());
    return {};
}
