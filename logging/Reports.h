#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

class Binder;
class Modbus;
class QLabel;

// The on-site repair report "ConfigLog/OnSiteRepair.csv": one line for the
// inverter at hand, under a header written when the file is made.

// The report's path; the ConfigLog folder is made when missing.
QString MakeOnSiteRepairFileName(const QString& programFolder);

// The labels whose texts the report copies.
struct RepairReportLabels {
    explicit RepairReportLabels(Binder& bind);

    QLabel* serial;
    std::array<QLabel*, 5> events;
    QLabel* dspVersion;
    QLabel* redundantVersion;
    QLabel* commVersion;
    QLabel* totalEnergy;
    QLabel* totalRuntime;
};

// Reads the installation date of the current inverter, then appends the line.
// 0 when written; 1 when the date request fails at the transport (nothing is
// written) or the file cannot be written; `error` says why.
int AppendOnSiteRepairReport(const RepairReportLabels& labels, std::int32_t phaseCount, Modbus& link,
                             const QString& path, QString* error);

// The serial-number log "DataLog/SN_ID_Country.csv" (its folder made when
// missing): "Time,SN,ID,Country" when the file is made, then one line per call
// with the local time, the serial number as received (up to its first NUL, at
// most 16 bytes), the ID and the country's name. 0 when written, else 1.
int AppendSnIdCountryLog(const QString& programFolder, const QByteArray& serial, std::int32_t id,
                         const QString& country, QString* error = nullptr);
