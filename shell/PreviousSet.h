#pragma once

#include <QString>

class TForm_Main;

// "profile/PreviousSet.MMS": the search range, language, gateway address, the
// found inverters with their baud codes, and the hand-set switch that hides the
// configuration pages.

// 0 read, 1 the file does not exist (nothing changed). A file that is there
// but no text we read is reported and read as empty.
int ReadPreviousSettings(TForm_Main& form, const QString& path);
// 0 written, 1 the file does not exist (nothing written, no message), 2 the
// file could not be written, or a folder stands in its place (reported; the
// file is as it was).
int WritePreviousSettings(TForm_Main& form, const QString& path);
