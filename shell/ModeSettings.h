#pragma once

#include <QString>
#include <cstdint>

class TForm_Main;

// The mode's settings file "MonitorSet.MMS": display options and the rows of
// the four user-defined poll groups.

// Reads the file into the window's members and poll controls; nothing is
// applied here. 0 read, 1 the file does not exist (nothing changed). A file
// that is there but no text we read is reported and changes nothing.
int ReadModeSettings(TForm_Main& form, const QString& path);

// Writes the options and the poll rows back when `writeFlag` is 1, in one
// write of the file. 0 done (also when the flag kept it from writing), 1 the
// file does not exist ("No found Setting File", nothing created), 2 it could
// not be written (reported; the file is as it was).
int WriteModeSettings(TForm_Main& form, const QString& path, std::uint8_t writeFlag);

// The key suffix of poll row `row` (1..10) of group `group` (1..4): "01".."010", "11".."110", ...
QString PollRowSuffix(int group, int row);
