#pragma once

// Reads an .xlsx file with an independent reader (openpyxl under the system's
// Python) so that tests check what another program sees in a written file.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <map>
#include <utility>

struct PyxlCell {
    QString type;  // "n" number, "s" text, "b" boolean, "" empty
    QString value;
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
import sys, openpyxl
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
            elif isinstance(v, (int, float)):
                t = "n"
                s = str(int(v)) if float(v).is_integer() else repr(float(v))
            else:
                t, s = "s", str(v)
            out.append("C\t%d\t%d\t%s\t%s" % (c.row, c.column, t, s.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")))
sys.stdout.write("\n".join(out))
)PY";
    PyxlBook book;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    if (!python.waitForFinished(30000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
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
        } else if (f.value(0) == QLatin1String("C") && f.size() >= 5) {
            QString value = f.mid(4).join(QLatin1Char('\t'));
            value.replace(QLatin1String("\\t"), QLatin1String("\t")).replace(QLatin1String("\\n"), QLatin1String("\n"));
            value.replace(QLatin1String("\\\\"), QLatin1String("\\"));
            book.cells[sheet][{f[1].toInt(), f[2].toInt()}] = {f[3], value};
        }
    }
    book.ok = true;
    return book;
}
