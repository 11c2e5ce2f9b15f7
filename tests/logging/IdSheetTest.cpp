// The ID spreadsheet import on workbooks an independent writer (openpyxl)
// made, then shaped as other programs write them: cells and rows without their
// references, a date where an ID belongs, a sheet listed many times, a sheet
// too large to unpack, rows beyond those the import uses.
#include "logging/IdSheet.h"
#include "tests/support/OpenPyxl.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A planning sheet as the second sheet: serial numbers in column I, IDs in
// column F, every column from A to I written so that each row is whole.
const char* PlanningRows = R"PY(
wb.active.title = "Cover"
ws = wb.create_sheet("Plan")
rows = [["No", "Site", "Roof", "Model", "String", "ID", "Phase", "Note", "Serial"],
        [1, "A", "east", "TRIO", 2, 21, "L1", "-", "1234567890123"],
        [2, "A", "west", "TRIO", 2, 22, "L2", "-", "ABCDEFGHIJKLM"],
        [3, "B", "east", "TRIO", 1, 23, "L3", "-", "END"]]
for row in rows:
    ws.append(row)
)PY";

class IdSheetTest : public ::testing::Test {
protected:
    QString Make(const char* name, const QString& script)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        const QString failed = WriteWithOpenPyxl(path, script);
        EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
        return path;
    }
    QTemporaryDir dir;
};

}  // namespace

// A writer that leaves the references out: each cell takes the next column,
// each row the next row.
TEST_F(IdSheetTest, CellsAndRowsWithoutReferencesImport)
{
    const QString path = Make("no-references.xlsx", QString::fromLatin1(PlanningRows) + QStringLiteral(R"PY(
wb.save(path)
rewrite(path, "xl/worksheets/sheet2.xml", lambda data: re.sub(rb'(<(?:c|row)\b[^>]*?) r="[A-Z]*[0-9]+"', rb'\1', data))
)PY"));
    IdSheetTable table;
    QString why;
    ASSERT_TRUE(ReadIdSheet(path, table, &why)) << why.toStdString();
    EXPECT_EQ(table.serials[1], QByteArray("1234567890123"));
    EXPECT_EQ(table.ids[1], 21);
    EXPECT_EQ(table.serials[2], QByteArray("ABCDEFGHIJKLM"));
    EXPECT_EQ(table.ids[2], 22);
    EXPECT_EQ(table.used, 3);
}

// A date where an ID or a serial number belongs is refused with its row.
TEST_F(IdSheetTest, ADateCellIsRefusedWithItsRow)
{
    const QString path = Make("date.xlsx", QString::fromLatin1(PlanningRows) + QStringLiteral(R"PY(
ws["F3"] = datetime.date(2024, 3, 5)
ws["F3"].number_format = "yyyy/m/d"
wb.save(path)
)PY"));
    IdSheetTable table;
    table.ids[2] = 99;
    QString why;
    EXPECT_FALSE(ReadIdSheet(path, table, &why));
    EXPECT_TRUE(why.contains("row 3, column F (2024/3/5)")) << why.toStdString();
    EXPECT_EQ(table.ids[2], 99);
}

// Parts that would unpack to more than the import reads: a sheet list that
// names one 64 MB sheet twenty times, and that sheet listed once. Both are
// refused on what the file says before the sheet is unpacked.
TEST_F(IdSheetTest, ARepeatedOrHugeSheetIsRefusedBeforeItIsRead)
{
    const QString bigSheet = QStringLiteral(R"PY(
def big(f):
    f.write(b'<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>')
    row = b''.join(b'<row><c t="inlineStr"><is><t>%08d</t></is></c></row>' % i for i in range(1000))
    for _ in range(64 * 1024 * 1024 // len(row) + 1):
        f.write(row)
    f.write(b'</sheetData></worksheet>')
replace_member(path, "xl/worksheets/sheet2.xml", big)
)PY");
    const QString repeated = Make("repeated.xlsx", QString::fromLatin1(PlanningRows) + QStringLiteral(R"PY(
wb.save(path)
def twenty(data):
    ns = b'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
    sheets = b''.join(b'<sheet %s name="P%d" sheetId="%d" r:id="rId2"/>' % (ns, n, n + 10) for n in range(20))
    return re.sub(rb'<sheet [^>]*name="Plan"[^>]*/>', sheets, data)
rewrite(path, "xl/workbook.xml", twenty)
)PY") + bigSheet);
    const QString single = Make("single.xlsx", QString::fromLatin1(PlanningRows) + QStringLiteral("\nwb.save(path)\n") +
                                                   bigSheet);
    struct Case {
        QString path;
        const char* why;
    };
    for (const Case& c : {Case{repeated, "names the part xl/worksheets/sheet2.xml more than once"},
                          Case{single, "would take 64 MB unpacked, more than the 48 MB read"}}) {
        IdSheetTable table;
        QString why;
        EXPECT_FALSE(ReadIdSheet(c.path, table, &why));
        EXPECT_TRUE(why.contains(QLatin1String(c.why))) << why.toStdString();
    }
}

// A sheet list of thousands of sheets, each its own part, is read; one whose
// last entry names the part of its first is refused, however far apart the two.
TEST_F(IdSheetTest, ALongSheetListIsReadAndAPartNamedTwiceFarApartIsRefused)
{
    const auto longList = [this](const char* name, bool repeatFirst) {
        return Make(name, QString::fromLatin1(PlanningRows) + QStringLiteral(R"PY(
wb.save(path)
ns = b'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
more = range(100, 3100)
def sheets(data):
    listed = b''.join(b'<sheet %s name="X%d" sheetId="%d" r:id="rIdX%d"/>' % (ns, n, n, n) for n in more)
    if %1:
        listed += b'<sheet %s name="Again" sheetId="9999" r:id="rId1"/>' % ns
    return data.replace(b'</sheets>', listed + b'</sheets>')
def targets(data):
    kind = b'http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet'
    rels = b''.join(b'<Relationship Id="rIdX%d" Type="%s" Target="worksheets/x%d.xml"/>' % (n, kind, n) for n in more)
    return data.replace(b'</Relationships>', rels + b'</Relationships>')
rewrite(path, "xl/workbook.xml", sheets)
rewrite(path, "xl/_rels/workbook.xml.rels", targets)
)PY").arg(repeatFirst ? QStringLiteral("True") : QStringLiteral("False")));
    };

    IdSheetTable table;
    QString why;
    ASSERT_TRUE(ReadIdSheet(longList("long-list.xlsx", false), table, &why)) << why.toStdString();
    EXPECT_EQ(table.ids[2], 22);
    EXPECT_EQ(table.used, 3);

    IdSheetTable kept;
    kept.ids[2] = 99;
    EXPECT_FALSE(ReadIdSheet(longList("named-twice.xlsx", true), kept, &why));
    EXPECT_TRUE(why.contains(QLatin1String("names the part xl/worksheets/sheet1.xml more than once"))) << why.toStdString();
    EXPECT_EQ(kept.ids[2], 99);
}

// The import reads the rows it uses and no further: what lies after them
// (here a broken cell) is never read.
TEST_F(IdSheetTest, RowsAfterThoseTheImportUsesAreNotRead)
{
    const QString path = Make("long.xlsx", QStringLiteral(R"PY(
wb.active.title = "Cover"
ws = wb.create_sheet("Plan")
for n in range(1, 6002):
    ws.cell(row=n, column=6, value=n % 200 + 1)
    ws.cell(row=n, column=9, value="SN%011d" % n)
wb.save(path)
rewrite(path, "xl/worksheets/sheet2.xml", lambda data: data.replace(b'r="I6001"', b'r="I0"'))
)PY"));
    IdSheetTable table;
    QString why;
    ASSERT_TRUE(ReadIdSheet(path, table, &why)) << why.toStdString();
    EXPECT_EQ(table.used, IdSheetTable::Rows);
    EXPECT_EQ(table.serials[5999], QByteArray("SN00000006000"));
    EXPECT_EQ(table.ids[5999], 6000 % 200 + 1);
}
