/*
 * Records the window's shown values to a CSV file: one header line when logging starts, then one
 * row for each completed polling cycle. BuildGroups names 43 group panels with their header texts
 * and value labels, once. DataLogTable binds those names to the window's widgets and drops any
 * panel it cannot find. It builds header and row lines from only the groups whose panels are
 * shown, so both lines walk the same groups in the same order. DataLog toggles logging from the
 * toolbar image: Start picks a file name, limits the page tabs, writes the header and starts the
 * timers; WriteCycleRow appends rows through AppendDataLogRow; Stop restores the tabs and stops
 * the timers.
 */
#include "logging/DataLog.h"

#include "logging/LogFiles.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/GroupPanel.h"
#include "platform/ImageControl.h"
#include "platform/PageControl.h"
#include "shell/Main.h"

#include <QLineEdit>
#include <QToolButton>
#include <QPainter>
#include <QTimer>

namespace {

// Interval of Timer_Datalog, whose tick only advances the toolbar picture; rows are written by
// WriteCycleRow, not by this timer.
constexpr int DataLogTimerMs = 1000;
// Stop shows tabs 0 to 6 again when DesignMode is 1; Start hides tabs 0 to 6 in every mode.
constexpr int LastMonitorPage = 6;         // TabSheet7
// Stop shows only tabs 0 to 2 again when DesignMode is not 1, so pages 3 to 6 stay hidden after
// logging.
constexpr int LastFirstLevelPage = 2;      // TabSheet3
// FirstWord stops after this many characters even when no blank comes: a 500-character text gives
// its first 199.
constexpr int FirstWordLimit = 199;

using Columns = std::vector<DataLogColumnNames>;

// A column with a fixed header text and no header control; firstWord true keeps only the text
// before the first blank.
DataLogColumnNames Cell(const QString& header, const QString& value, bool firstWord = true)
{
    return {header, QString(), value, firstWord};
}

// A column with no fixed header: HeaderLine reads the named control's text each time it builds the
// header.
DataLogColumnNames Titled(const QString& headerControl, const QString& value, bool firstWord)
{
    return {QString(), headerControl, value, firstWord};
}

// Header cells and labels named alike: "<header>%1" and "<value>%1" for first .. last.
Columns Numbered(const char* header, const char* value, int first, int last, bool firstWord, int digits = 0)
{
    Columns columns;
    // Headers get the number padded to `digits` with zeros, values get it bare: Numbered("T%1",
    // "Label_TestValN%1", 0, 11, false, 2) gives T00 over Label_TestValN0 up to T11 over
    // Label_TestValN11; digits 0 means no padding.
    for (int i = first; i <= last; ++i)
        columns.push_back(Cell(QString::fromLatin1(header).arg(i, digits, 10, QLatin1Char('0')),
                               QString::fromLatin1(value).arg(i), firstWord));
    return columns;
}

Columns Pairs(std::initializer_list<std::pair<const char*, const char*>> pairs, bool firstWord)
{
    Columns columns;
    for (const auto& [header, value] : pairs)
        columns.push_back(Cell(QString::fromLatin1(header), QString::fromLatin1(value), firstWord));
    return columns;
}

// The order of the add calls is the order of the file's columns, so moving a group moves its
// columns in every new log; the calls below make 43 groups.
std::vector<DataLogGroupNames> BuildGroups()
{
    std::vector<DataLogGroupNames> groups;
    const auto add = [&](const QString& group, Columns columns) { groups.push_back({group, std::move(columns)}); };
    for (int n = 1; n <= 12; ++n) {
        const QString i = QString::number(n);
        add(QStringLiteral("Group_GetDC") + i, {Cell("Vdc" + i, "Label_Vdc" + i), Cell("Idc" + i, "Label_Idc" + i),
                                               Cell("Pdc" + i, "Label_Pdc" + i)});
    }
    // AC group n reads the labels of phase R, S or T: group 1 puts header Vac1 over
    // Label_VacR_Grid, and group 3 puts Vac3 over Label_VacT_Grid.
    const char phases[] = {'R', 'S', 'T'};
    for (int n = 1; n <= 3; ++n) {
        const QString i = QString::number(n);
        const QString p = QString(QLatin1Char(phases[n - 1]));
        add(QStringLiteral("Group_GetAC") + i,
            {Cell("Vac" + i, "Label_Vac" + p + "_Grid"), Cell("Iac" + i, "Label_Iac" + p),
             Cell("Pac" + i, "Label_Pac" + p), Cell("Fac" + i, "Label_Fac" + p)});
    }
    add("Group_GetVbus", Pairs({{"Pbus", "Label_PBus"}, {"Nbus", "Label_NBus"}}, true));
    add("Group_GetTotalBus", Pairs({{"Total_Bus", "Label_TotalBus"}}, true));
    add("Group_StandAlone3P",
        Pairs({{"U-W voltage", "Label_UW_voltage"}, {"U-W current", "Label_UW_current"},
               {"U-W Power", "Label_UW_Power"}, {"U-W frequency", "Label_UW_frequency"},
               {"U-O voltage", "Label_UO_voltage"}, {"U-O current", "Label_UO_current"},
               {"U-O power", "Label_UO_power"}, {"U-O frequency", "Label_UO_frequency"},
               {"W-O voltage", "Label_WO_voltage"}, {"W-O current", "Label_WO_current"},
               {"W-O power", "Label_WO_power"}, {"W-O frequency", "Label_WO_frequency"}},
              true));
    // The headers come from title labels: Label_TemperTitle11 to 14 head Label_Temperature11 to
    // 14.
    Columns temper1;
    for (int n = 1; n <= 4; ++n)
        temper1.push_back(Titled(QStringLiteral("Label_TemperTitle1%1").arg(n),
                                 QStringLiteral("Label_Temperature1%1").arg(n), true));
    add("Group_Temper1", temper1);
    Columns temper2;
    for (int n = 1; n <= 8; ++n)
        temper2.push_back(Titled(QStringLiteral("Label_TemperTitle2%1").arg(n),
                                 QStringLiteral("Label_TemperatureNTC%1").arg(n), true));
    add("Group_Temper2", temper2);
    add("Group_GroundCurr", Pairs({{"RCMU(RMS)", "Label_RCMU_RMS"}, {"RCMU(AVG)", "Label_RCMU_AVG"}}, true));
    add("Group_OutputPower", Pairs({{"Today Wh", "Label_TodayWh"}, {"Today RunTime", "Label_Runtime"},
                                    {"Total Wh", "Label_TotalWh"}, {"Total RunTime", "Label_TotalRuntime"}},
                                   true));
    add("Group_TestValue", Numbered("T%1", "Label_TestValN%1", 0, 11, false, 2));
    // The labels of the specified pages are numbered in two digits.
    Columns specified = Numbered("TS%1", "Label_TestValFix0%1", 0, 9, false, 2);
    // Indexes 0 to 9 use the "Fix0" pattern so both halves give two-digit label names: TS05 reads
    // Label_TestValFix05, and TS15 reads Label_TestValFix15.
    for (DataLogColumnNames& cell : Numbered("TS%1", "Label_TestValFix%1", 10, 23, false, 2))
        specified.push_back(std::move(cell));
    add("Group_TestValueSpecify", std::move(specified));
    add("Group_TestValuePage6", Numbered("T6_%1", "Label_TestVal6_%1", 0, 11, false));
    // Q and PF keep their whole text, units included, unlike the two power totals.
    add("Group_TotalPower", {Cell("Total Pin", "Label_TotalInputPower"), Cell("Total Pout", "Label_TotalOutputPower"),
                             Cell("Q:", "Label_Q_Sum", false), Cell("PF:", "Label_PowerFactor", false)});
    for (int n = 1; n <= 2; ++n) {
        const QString k = QString::number(n);
        add(QStringLiteral("Group_LoadPower") + k,
            {Cell("Load" + k + " Volt", "Label_Vload" + k), Cell("Load" + k + " Current", "Label_Iload" + k),
             Cell("Load" + k + " Power", "Label_Pload" + k), Cell("Load" + k + " Freq", "Label_Fload" + k),
             Cell("Load" + k + " PF", "Label_PFload" + k)});
    }
    add("Group_BT_Info",
        Pairs({{"BT SOC", "Label_BT_SOC"}, {"BT SOH", "Label_BT_SOH"}, {"BT MaxVolt", "Label_BT_MaxVolt"},
               {"BT MinVolt", "Label_BT_MinVolt"}, {"BT MaxT", "Label_BT_MaxT"}, {"BT MinT", "Label_BT_MinT"},
               {"BT Capacity", "Label_BT_Capacity"}, {"BT Voltage", "Label_BT_Voltage"},
               {"BT Current", "Label_BT_Current"}, {"BT Power", "Label_BT_Power"}, {"BT MCCL", "Label_BT_MCCL"},
               {"BT MDCL", "Label_BT_MDCL"}},
              true));
    add("Group_InvTime", Pairs({{"Date", "Label_InvYMD"}, {"Time", "Label_InvHMS"}}, false));
    add("Group_Insulation", Pairs({{"string1", "Label_LeakageR1_Avg"}, {"string2", "Label_LeakageR2_Avg"}}, false));
    // Both string-current groups use the header pattern sc%1, numbered 1 to 24 and 25 to 48, so
    // their headers stay distinct.
    add("Group_StringCurr", Numbered("sc%1", "Label_StringCurr%1", 1, 24, true));
    add("Group_StringCurr2", Numbered("sc%1", "Label_StringCurr%1", 25, 48, true));
    Columns maxima;
    // Twelve columns, phase by phase: Vac1, Iac1, Pac1 and Fac1, then the same for phases 2 and 3,
    // each over Label_Max followed by its header.
    for (int n = 1; n <= 3; ++n) {
        const QString i = QString::number(n);
        for (const char* quantity : {"Vac", "Iac", "Pac", "Fac"})
            maxima.push_back(Cell(quantity + i, QStringLiteral("Label_Max") + quantity + i));
    }
    add("Group_MaxOutputValue", maxima);
    add("Group_ActivePower", Pairs({{"PM(%)", "Label_PowerManage"}}, false));
    add("Group_ReactivePower", Pairs({{"Reactive Power", "Label_ReactiveMode"}, {"Fix Q(%)", "Label_FixKvar"}}, false));
    add("Group_QbyNight", Pairs({{"ConstQ_Percent", "Label_ConstQ_Percent"}}, false));
    add("Group_ErrorCountDovrek",
        Pairs({{"OOCP_Count", "Label_ErrorCount_TotalCount_OOCP"}, {"OOCP_Latest", "Label_ErrorCount_LatestTime_OOCP"},
               {"VacDIP_Count", "Label_ErrorCount_TotalCount_VacDIP"},
               {"VacDIP_Latest", "Label_ErrorCount_LatestTime_VacDIP"},
               {"LVRT_Count", "Label_ErrorCount_TotalCount_LVRT"}, {"LVRT_Latest", "Label_ErrorCount_LatestTime_LVRT"}},
              false));
    // 56 columns with whole texts: three for each DC input (36), four for each grid phase (12),
    // two for each output phase (6) and the two bus voltages.
    Columns adc;
    for (int n = 1; n <= 12; ++n) {
        const QString i = QString::number(n);
        adc.push_back(Cell("ADC Vdc" + i, "Label_Input" + i + "AdcVolt", false));
        adc.push_back(Cell("ADC Idc" + i, "Label_Input" + i + "AdcCurr", false));
        adc.push_back(Cell("ADC Pdc" + i, "Label_Input" + i + "AdcPower", false));
    }
    for (int n = 1; n <= 3; ++n) {
        const QString i = QString::number(n);
        adc.push_back(Cell("ADC Grid Vac" + i, "Label_Output" + i + "AdcVolt", false));
        adc.push_back(Cell("ADC Grid Iac" + i, "Label_Output" + i + "AdcCurr", false));
        adc.push_back(Cell("ADC Grid Pac" + i, "Label_Output" + i + "AdcPower", false));
        adc.push_back(Cell("ADC Grid Vac" + i + "_Red", "Label_Output" + i + "AdcVRed", false));
    }
    for (int n = 1; n <= 3; ++n) {
        const QString i = QString::number(n);
        adc.push_back(Cell("ADC Out Vac" + i, "Label_Output" + i + "AdcVout", false));
        adc.push_back(Cell("ADC Out Vac" + i + "_Red", "Label_Output" + i + "AdcVoutRed", false));
    }
    adc.push_back(Cell("P bus", "Label_PbusAdcVolt", false));
    adc.push_back(Cell("N bus", "Label_NbusAdcVolt", false));
    add("Group_ADC", adc);
    // The user's poll groups: the addresses typed in their edits head the columns.
    for (int g = 0; g < 4; ++g) {
        Columns polls;
        // The group and row digits are joined directly: group 0 row 10 is Edit_PollAddr010 over
        // Label_PollVal010, and the groups are Group_Poll01 to Group_Poll04.
        for (int row = 1; row <= 10; ++row)
            polls.push_back(Titled(QStringLiteral("Edit_PollAddr%1%2").arg(g).arg(row),
                                   QStringLiteral("Label_PollVal%1%2").arg(g).arg(row), false));
        add(QStringLiteral("Group_Poll0%1").arg(g + 1), polls);
    }
    return groups;
}

// A label or line edit gives its text; any other widget gives an empty header cell.
QString ControlText(const QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    return QString();
}

// One of the three toolbar frames, step 0 to 2: the bar is 6, 12 or 18 pixels wide.
QImage Frame(int step)
{
    QImage image(TForm_Main::PictureColumns, TForm_Main::PictureRows, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    const QColor blue(0, 90, 200);
    p.setPen(QPen(blue, 2));
    p.drawRect(9, 4, 28, 38);
    p.drawLine(14, 12, 32, 12);
    p.drawLine(14, 18, 32, 18);
    // A bar that grows with the frames while logging runs.
    p.fillRect(14, 26, 6 * (step + 1), 10, blue);
    return image;
}

}  // namespace

// Built on the first call and kept for the program's lifetime; DataLogTable's deferred callbacks
// hold references into this vector, and those stay valid because it is static.
const std::vector<DataLogGroupNames>& DataLogGroups()
{
    static const std::vector<DataLogGroupNames> groups = BuildGroups();
    return groups;
}

DataLogTable::DataLogTable(Binder& bind)
    : serial_(bind, [](Binder& b) { return b.Label("Label_MirvoSN"); })
{
    for (const DataLogGroupNames& names : DataLogGroups()) {
        auto group = std::make_shared<Group>();
        group->panel = bind.Find<QWidget>(names.group.toLatin1().constData());
        // groups_ holds only the panels found here, at construction; a panel missing now never
        // adds columns to the header or to rows.
        if (!group->panel)
            continue;
        // The columns are bound when the panel makes its controls.
        WhenMade(group->panel, [group, bind, &names]() mutable {
            for (const DataLogColumnNames& c : names.columns) {
                Column column{c.header, nullptr, bind.Label(c.value), c.firstWord};
                // With a header control, the fixed header stays empty and HeaderLine uses the
                // control's text. A value label that is not found leaves `value` null, and RowLine
                // then writes an empty cell, so the columns stay aligned.
                if (!c.headerControl.isEmpty())
                    column.headerControl = bind.Get<QWidget>(c.headerControl);
                group->columns.push_back(column);
            }
        });
        groups_.push_back(std::move(group));
    }
}

QString DataLogTable::HeaderLine() const
{
    (void)*serial_;  // bound as logging starts, not while polling
    // The leading empty cell and the comma after every cell match RowLine's layout cell for cell.
    QString line = QStringLiteral(",ID,SN,PC Time,");
    for (const auto& group : groups_) {
        // RowLine applies the same shown test, so header and rows agree only while the set of
        // shown panels stays as it was for the header; Start limits the tabs to one page before
        // writing it.
        if (!IsShown(group->panel))
            continue;
        // Comes before the columns are read, because the columns are filled only by the WhenMade
        // callback registered in the constructor.
        MakePanelControls(group->panel);
        for (const Column& c : group->columns)
            line += CsvCell(c.headerControl ? ControlText(c.headerControl) : c.header) + QLatin1Char(',');
    }
    return line;
}

QString DataLogTable::RowLine(std::uint8_t id, const QString& time) const
{
    // The SN cell is Label_MirvoSN's current text, or empty with no label; `time` is inserted as
    // given, without CsvCell.
    QString line = QStringLiteral(",%1,%2,%3,").arg(id).arg(CsvCell(*serial_ ? (*serial_)->text() : QString()), time);
    for (const auto& group : groups_) {
        if (!IsShown(group->panel))
            continue;
        MakePanelControls(group->panel);
        for (const Column& c : group->columns) {
            const QString text = c.value ? c.value->text() : QString();
            // FirstWord runs before CsvCell: "230.5 V" becomes the cell 230.5.
            line += CsvCell(c.firstWord ? FirstWord(text) : text) + QLatin1Char(',');
        }
    }
    return line;
}

QString FirstWord(const QString& text)
{
    qsizetype end = 0;
    // Tabs and other characters do not end the word: "12\t3 A" gives "12\t3"; empty text gives an
    // empty result.
    while (end < text.size() && end < FirstWordLimit) {
        const QChar c = text[end];
        if (c == QChar(0) || c == QLatin1Char('\r') || c == QLatin1Char(' '))
            break;
        ++end;
    }
    return text.left(end);
}

int WriteDataLogHeader(const DataLogTable& table, const QString& path, QString* error)
{
    // The header is built once, so every retry writes the same bytes through ReplaceFile.
    const QByteArray header = CsvLine(table.HeaderLine());
    return WriteWithRetries([&] { return ReplaceFile(path, header, error); }) ? 0 : 1;
}

int AppendDataLogRow(const DataLogTable& table, const QString& path, std::uint8_t id, QString* error)
{
    // The row, its time included, is built once, so every retry writes the same time.
    const QByteArray row = CsvLine(table.RowLine(id, TimeText(LocalNow())));
    AppendResult result = AppendResult::Failed;
    // Only Failed is retried; NoFile ends the tries at once and maps to 2.
    WriteWithRetries([&] {
        result = AppendLines(path, row, error);
        return result != AppendResult::Failed;
    });
    switch (result) {
    case AppendResult::Written:
        return 0;
    case AppendResult::NoFile:
        return 2;
    default:
        return 1;
    }
}

DataLog::DataLog(TForm_Main& form, Binder& bind) : form_(form), table_(bind)
{
    // Frames 0 to 2, with bars growing by 6 pixels; Timer_DatalogTimer cycles through them.
    for (int i = 0; i < 3; ++i)
        frames_[static_cast<std::size_t>(i)] = Frame(i);
    form_.Timer_Datalog->setInterval(DataLogTimerMs);
}

void DataLog::Image_DataLogClick()
{
    // Only DesignMode 0 requires OpenPort to be disabled and page 0's tab to be shown; any other
    // mode toggles directly.
    if (form_.DesignMode == 0) {
        if (form_.OpenPort->isEnabled()) {
            Dialogs::Current().Message(QStringLiteral("You have to communicate with Inverters first"));
            return;
        }
        if (!form_.PageControl->IsPageShown(0)) {
            Dialogs::Current().Message(QStringLiteral("Please Select Monitor Mode"));
            return;
        }
    }
    if (DataLogOn == 1)
        Stop();
    else
        Start();
}

void DataLog::Stop()
{
    DataLogOn = 0;
    form_.Timer_Record->stop();
    form_.Timer_Datalog->stop();
    // DesignMode 1 gets tabs 0 to 6 back; any other mode gets only 0 to 2.
    ShowTabs(0, form_.DesignMode == 1 ? LastMonitorPage : LastFirstLevelPage, true);
}

void DataLog::Start()
{
    // The name first: with every name of the day taken, nothing is started and
    // no earlier file is touched.
    QString path;
    if (MakeDataLogFileName(form_.ProgramFolder(), QStringLiteral("Log"), path) != 0) {
        Dialogs::Current().Message(QStringLiteral("Error - Every data log name of today (001 to 998) is taken: "
                                                  "the data log is not started."));
        return;
    }
    DataLogOn = 1;
    PageControl* pages = form_.PageControl;
    int page = pages->ActivePage();
    // In DesignMode 0, logging always records page 0: that page is made active and
    // PageControlChange runs before the tabs are hidden.
    if (form_.DesignMode == 0) {
        pages->SetActivePage(0);
        form_.PageControlChange();
        page = pages->ActivePage();
    }
    // Tabs 0 to 6 are all hidden, then only the active page's tab is shown again, so no other page
    // can be chosen while logging runs.
    ShowTabs(0, LastMonitorPage, false);
    pages->SetPageShown(page, true);

    // The header names the groups shown now, on the page that stays.
    QString why;
    if (WriteDataLogHeader(table_, path, &why) != 0) {
        // Stop clears the flag and gives the tabs back; fileName_ keeps the previous name, since
        // it is set only after a successful header.
        Stop();
        Dialogs::Current().Message(QStringLiteral("Error - The data log is not started: %1 cannot be written (%2).")
                                       .arg(path, why));
        return;
    }
    fileName_ = path;
    // Cleared so the first failure on the new file reaches the status bar even if it repeats the
    // last file's failure.
    shownFailure_.clear();
    Dialogs::Current().Message(QStringLiteral("Start reporting"));
    DataLogRowCount = 0;
    form_.Timer_Record->start();
    form_.Timer_Datalog->start();
}

void DataLog::ShowTabs(int first, int last, bool shown)
{
    for (int page = first; page <= last; ++page)
        form_.PageControl->SetPageShown(page, shown);
}

void DataLog::Timer_DatalogTimer()
{
    // StopPolling stops the animation timer, yet this tick still advances the frame.
    if (form_.StopPolling == 1)
        form_.Timer_Datalog->stop();
    // ticks_ is counted before it is used, so the first tick shows frames_[1], then frames 2, 0, 1
    // and so on.
    ++ticks_;
    form_.Image_DataLog->SetPicture(frames_[ticks_ % frames_.size()]);
}

bool DataLog::WriteCycleRow()
{
    // The name as it is now: a click handled while the row waits may start another file.
    const QString path = fileName_;
    QString why;
    const int result = AppendDataLogRow(table_, path, form_.ModbusLink.SlaveId, &why);
    // Success clears the remembered failure, so a later failure of the same kind is reported
    // again.
    if (result == 0) {
        shownFailure_.clear();
        return true;
    }
    // Rows that are not written are not counted; the status bar says why.
    const QString failure = result == 2 ? QStringLiteral("%1 is gone").arg(path) : why;
    // Panel 9 is rewritten only when the failure text changes, so a failure repeated each cycle
    // updates it once, with the row count of that moment.
    if (failure != shownFailure_) {
        shownFailure_ = failure;
        form_.SetStatusPanel(9, QStringLiteral("Report: %1 - rows not written: %2").arg(DataLogRowCount).arg(failure));
    }
    return false;
}
