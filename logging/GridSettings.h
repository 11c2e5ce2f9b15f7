#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "shell/Commands.h"

class Modbus;

// One line of the configuration model "profile/ConfigModel.csv": the setting's
// name, its register number as text, the value text (written for an index entry
// or an entry that is no register) and the scale of the value read ("+" first:
// read unsigned).
struct ConfigArch {
    QString ConfigName;
    QString ConfigAddress;
    QString ConfigValueText;
    QString ConfigExtra;
};

// The inverters a batch addresses, taken when it starts (FoundTargets).
using FoundInverters = std::vector<FoundTarget>;

// "profile/ConfigModel.csv" of the program's folder (its names in any case).
QString ConfigModelPath(const QString& programFolder);
// The model's lines after its header; lines without a field are left out.
// False when the file cannot be read.
bool ReadConfigModel(const QString& path, std::vector<ConfigArch>& model);

// A new file in the ConfigLog folder (made when missing), named by the local
// time: Config_<Y>_<M>_<D>_<h>_<m>_<s>.csv.
QString MakeConfigLogFileName(const QString& programFolder);

// The outcome of a save or an apply: 0 done, else 1 with the message to show
// (empty when one was shown already).
struct GridSettingsResult {
    int result = 0;
    QString error;
};

// Reads the model's registers of every found inverter into the file `path`:
// "ID,SN,Name,Address,Value" and one line per inverter and model entry. The file
// is written whole after each inverter, so that it never holds half an inverter.
GridSettingsResult SaveGridSettingsCsv(const QString& programFolder, const QString& path, Modbus& link,
                                       const FoundInverters& found);
// Applies an uploaded settings file (name, register, value or "b" bit test per
// line) to every found inverter: reads first, writes what differs, reads back.
GridSettingsResult ApplyGridSettingsCsv(const QString& path, Modbus& link, const FoundInverters& found);
