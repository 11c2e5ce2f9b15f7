#pragma once

#include <QString>
#include <cstdint>

class IniFile;
class TForm_Main;

// The mode's settings file "MonitorSet.MMS": display options and the rows of
// the four user-defined poll groups.

// Reads the file into the window's members and poll controls; nothing is
// applied here. 0 read, 1 the file does not exist (nothing changed).
int ReadModeSettings(TForm_Main& form, const QString& path);

// Writes the options and the poll rows back when `writeFlag` is 1. 0 done
// (also when the flag kept it from writing), 1 the file does not exist
// ("No found Setting File", nothing created).
int WriteModeSettings(TForm_Main& form, const QString& path, std::uint8_t writeFlag);

// The key suffix of poll row `row` (1..10) of group `group` (1..4): "01".."010", "11".."110", ...
QString PollRowSuffix(int group, int row);

// Writes `value` unless the file already holds it (every write rewrites the
// whole file); false when the file could not be written.
bool WriteIniIfChanged(IniFile& ini, const QString& section, const QString& key, const QString& value);
