#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

// A spreadsheet kept in memory: sheets by position (from 1) and by name, cells
// set by row and column (from 1) as texts. Saved as an .xlsx file: a text that
// is a whole number or a decimal becomes a number; a date, a time or both as a
// spreadsheet program reads them ("2024/3/1", "2022/01/08", "00:15",
// "2024/3/1 08:00:03") becomes a date or time cell whose number format shows it
// as written ("yyyy/m/d", "yyyy/mm/dd", "hh:mm", ...); a text that begins with
// "'" stays text without it; every other text stays text.
class Workbook {
public:
    using Cells = std::map<std::pair<int, int>, QString>;

    // Adds a sheet after the last one; its position.
    int AddSheet(const QString& name);
    int SheetCount() const { return static_cast<int>(sheets_.size()); }
    QString SheetName(int position) const;
    // The position of the sheet called `name`, 0 when there is none.
    int SheetPosition(const QString& name) const;

    // Sets a cell of the sheet at `position`; false (and nothing set) when the
    // sheet, the row or the column does not exist.
    bool SetCell(int position, int row, int column, const QString& text);
    QString Cell(int position, int row, int column) const;
    const Cells* SheetCells(int position) const;

    // Writes the file beside `path` and renames it over `path` (ReplaceFileWith:
    // the temporary of a save that was killed, and the folder the spreadsheet
    // library's own temporaries went into, are removed by the next save or
    // start); missing folders are made. False, with `error` saying why, when it
    // cannot be written (an earlier file at `path` is then left as it was).
    bool Save(const QString& path, QString* error = nullptr) const;

    // The limits of the file format.
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;

private:
    struct Sheet {
        QString name;
        Cells cells;
    };
    std::vector<Sheet> sheets_;
};

// A workbook read from an .xlsx file: its sheets in the workbook's order, with
// their cells as the spreadsheet shows them (numbers in their shortest form,
// whole numbers without a decimal point; booleans as TRUE and FALSE; dates and
// times by their number format), and which cells hold a date or time.
struct WorkbookContents {
    QStringList sheetNames;
    std::vector<Workbook::Cells> sheets;
    std::vector<std::set<std::pair<int, int>>> dateCells;

    // Cell (row, column) of the sheet at `position` (from 1); empty when absent.
    QString Cell(int position, int row, int column) const;
    // The cell holds a date or a time (a number with a date format, or a date cell).
    bool IsDate(int position, int row, int column) const;
};

// What a reading takes of a workbook: every sheet or only one, and the rows of
// each sheet up to `maxRows` (the rest of a sheet is not read).
struct WorkbookReadOptions {
    int onlySheet = 0;  // its position (from 1); 0 for every sheet
    int maxRows = Workbook::MaxRows;
};

// The most a reading unpacks, all parts it reads together: a file that says
// its parts would take more is refused before they are read.
inline constexpr std::uint64_t WorkbookReadLimit = 48u * 1024 * 1024;

// Reads an .xlsx file. False, with `error` saying why, when it is missing, not
// an .xlsx file, broken, lists one part as two sheets, or would unpack to more
// than WorkbookReadLimit; `contents` is then left as it was.
bool ReadWorkbook(const QString& path, WorkbookContents& contents, QString* error = nullptr,
                  const WorkbookReadOptions& options = {});

// "A", "B", ... "Z", "AA" ... for a column from 1; 0 for a bad reference.
QString ColumnLetters(int column);
// Row and column (from 1) of a reference such as "I12"; false when it is none.
bool ParseCellReference(const QString& reference, int* row, int* column);
