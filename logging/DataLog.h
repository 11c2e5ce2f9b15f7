#pragma once

#include "shell/Binder.h"

#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QLabel;
class QWidget;
class TForm_Main;

// One column of the data log: its header cell (a text of its own, or the text
// of a control), the label whose text fills its rows, and whether only the
// label's first word is taken (the number without its unit).
struct DataLogColumnNames {
    QString header;
    QString headerControl;
    QString value;
    bool firstWord = true;
};

// A group panel of the window and its columns, in the order of the file.
struct DataLogGroupNames {
    QString group;
    std::vector<DataLogColumnNames> columns;
};

// The 43 groups whose shown values the data log records, in the file's order.
const std::vector<DataLogGroupNames>& DataLogGroups();

// The groups of DataLogGroups() bound to the window's panels and labels. A
// group that no form of the window defines yet has no panel and adds nothing;
// once a form defines it, it adds its columns while its panel is shown.
class DataLogTable {
public:
    explicit DataLogTable(Binder& bind);

    // ",ID,SN,PC Time," and the header cells of every group shown, each with its comma.
    QString HeaderLine() const;
    // ",", the ID, the serial number shown, the time, then the row cells of every
    // group shown, each followed by a comma.
    QString RowLine(std::uint8_t id, const QString& time) const;

private:
    struct Column {
        QString header;
        const QWidget* headerControl = nullptr;
        const QLabel* value = nullptr;
        bool firstWord = true;
    };
    struct Group {
        const QWidget* panel = nullptr;
        std::vector<Column> columns;
    };
    std::vector<std::shared_ptr<Group>> groups_;
    // The serial number's label, bound when logging starts (the header).
    mutable Later<QLabel*> serial_;
};

// The text of a label up to its first blank, carriage return or NUL (at most
// 199 characters): "230.5 V" gives "230.5".
QString FirstWord(const QString& text);

// Writes a new data-log file holding the header line (an existing file of that
// name is replaced whole). 0 when written, 1 after ten failed tries (`error` says why).
int WriteDataLogHeader(const DataLogTable& table, const QString& path, QString* error);
// Appends one row to the file. 0 when written; 2 when there is no such file
// (nothing is made); 1 after ten failed tries (`error` says why).
int AppendDataLogRow(const DataLogTable& table, const QString& path, std::uint8_t id, QString* error);

// Starting and stopping the data log from the toolbar, its file, the row of
// each polling cycle and the animated picture while it runs.
class DataLog {
public:
    DataLog(TForm_Main& form, Binder& bind);

    // The click on Image_DataLog: starts or stops logging.
    void Image_DataLogClick();
    // A tick of Timer_Datalog: the next picture.
    void Timer_DatalogTimer();
    // The row of a polling cycle that completed: true when it was written.
    bool WriteCycleRow();

    const QString& FileName() const { return fileName_; }

private:
    void Start();
    void Stop();
    // Tabs of pages first .. last shown or hidden.
    void ShowTabs(int first, int last, bool shown);

    TForm_Main& form_;
    DataLogTable table_;
    QString fileName_;
    std::array<QImage, 3> frames_;
    unsigned ticks_ = 0;
    QString shownFailure_;
};
