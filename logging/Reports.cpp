/*
 * Builds two CSV logs: the on-site repair report, whose line copies texts from bound labels plus
 * an installation date read from the inverter, and the serial-number log of serial, ID and
 * country. Both go through AppendLinesCreating, which receives a header line and a data line, and
 * both return 0 only when it reports Written. The folders are made before any name is handed out.
 */
#include "logging/Reports.h"

#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "core/Registers.h"
#include "logging/LogFiles.h"
#include "platform/Files.h"
#include "shell/Binder.h"

#include <QStringList>

namespace {

// Cap on the serial bytes kept in the serial-number log: bytes past the sixteenth are dropped
// before the NUL search.
constexpr int SerialBytes = 16;
// The three words read from RegInstallDate become the three parts of the date text, in reply
// order.
constexpr std::uint16_t InstallDateWords = 3;

// The 23 column names that the line built in AppendOnSiteRepairReport must follow cell for cell.
const char* const RepairHeader =
    "Mirvo P/N,1P/3P,S/N,Fault description 1,Fault description 2,Fault description 3,Fault description 4,"
    "Fault description 5,Out of Wanrranty(Y/N),Install date,Treatment,Site repaired detail,"
    "Treated date(YYYY/MM/DD),Warehourse location,Replaced Date(YYYY/MM/DD),Replaced SN,New unit(Y/N),"
    "DSP Ver.,Red Ver.,Comm Ver.,Country setting,Total Energy,Total Runtime,";

// A null label gives an empty cell instead of a dereference, and every label text goes through
// CsvCell before joining.
QString TextOf(const QLabel* label)
{
    return CsvCell(label ? label->text() : QString());
}

}  // namespace

QString MakeOnSiteRepairFileName(const QString& programFolder)
{
    // The folder is made before the name is returned, so a later append only has to create the
    // file.
    const QString folder = LogFolder(programFolder, ConfigLogFolderName);
    EnsureFolder(folder);
    return folder + QStringLiteral("OnSiteRepair.csv");
}

RepairReportLabels::RepairReportLabels(Binder& bind)
    : serial(bind.Label("Label_MirvoSN")),
      dspVersion(bind.Label("Label_DSP_Rev")),
      redundantVersion(bind.Label("Label_Redundant_Rev")),
      commVersion(bind.Label("Label_Display_Rev")),
      totalEnergy(bind.Label("Label_TotalWh")),
      totalRuntime(bind.Label("Label_TotalRuntime"))
{
    // The five event labels come from one patterned lookup and fill events in the order Labels
    // returns them.
    const std::vector<QLabel*> found = bind.Labels("Label_Event%1", 5);
    std::copy(found.begin(), found.end(), events.begin());
}

int AppendOnSiteRepairReport(const RepairReportLabels& labels, std::int32_t phaseCount, Modbus& link,
                             const QString& path, QString* error)
{
    // The date first: a request that fails leaves no unfinished line behind.
    // A request that fails, or a reply that is no date, leaves no line.
    if (link.Request(RegInstallDate, InstallDateWords, FcReadInput) != 0 || !link.ReplyOk(FcReadInput)) {
        if (error)
            *error = QStringLiteral("the inverter's installation date cannot be read");
        return 1;
    }
    // Words 1, 2 and 3 would give "1/2/3", with no zero padding.
    const QString installDate =
        QStringLiteral("%1/%2/%3").arg(link.ReplyWord(0)).arg(link.ReplyWord(1)).arg(link.ReplyWord(2));

    const QString blank = QStringLiteral(" ");
    // Cells 1 to 3: blank part number, phase count such as "3P" for 3, and serial.
    QStringList cells = {blank, QStringLiteral("%1P").arg(phaseCount), TextOf(labels.serial)};
    for (const QLabel* event : labels.events)
        cells << TextOf(event);
    // Blank warranty cell (column 9), then the install date (column 10).
    cells << blank << installDate;
    // Seven blanks fill Treatment through New unit (columns 11 to 17), so the versions land under
    // DSP, Red and Comm.
    for (int i = 0; i < 7; ++i)
        cells << blank;
    // The blank between the versions and the energy fills the Country setting column.
    cells << TextOf(labels.dspVersion) << TextOf(labels.redundantVersion) << TextOf(labels.commVersion) << blank
          << TextOf(labels.totalEnergy) << TextOf(labels.totalRuntime);
    const AppendResult written =
        AppendLinesCreating(path, CsvLine(QString::fromLatin1(RepairHeader)), CsvLine(cells.join(QLatin1Char(','))), error);
    // Any result other than Written, whatever the cause, counts as a failure.
    return written == AppendResult::Written ? 0 : 1;
}

int AppendSnIdCountryLog(const QString& programFolder, const QByteArray& serial, std::int32_t id,
                         const QString& country, QString* error)
{
    const QString folder = LogFolder(programFolder, DataLogFolderName);
    EnsureFolder(folder);
    // Truncating to 16 bytes first and then cutting at the first NUL: 20 bytes with no NUL keep
    // 16; "AB" followed by a NUL keeps "AB".
    QByteArray bytes = serial.left(SerialBytes);
    const qsizetype end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    // The time is taken once, so the date part and the clock part of the line cannot straddle a
    // second.
    const LocalStamp t = LocalNow();
    const QString line = QStringLiteral("%1/%2/%3 ").arg(t.year).arg(t.month).arg(t.day) + TimeText(t) +
                         QLatin1Char(',') + CsvCell(QString::fromLatin1(bytes)) + QLatin1Char(',') +
                         QString::number(id) + QLatin1Char(',') + CsvCell(country);
    const AppendResult written = AppendLinesCreating(folder + QStringLiteral("SN_ID_Country.csv"),
                                                     CsvLine(QStringLiteral("Time,SN,ID,Country")), CsvLine(line), error);
    return written == AppendResult::Written ? 0 : 1;
}
