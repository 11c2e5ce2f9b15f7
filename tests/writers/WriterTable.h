#pragma once

// The table of writers (writers.txt beside this file): for every control that
// writes to an inverter, what the user does and the frames the inverter then
// receives. The format is described at the top of the table.

#include <QString>
#include <QStringList>
#include <filesystem>
#include <string>
#include <vector>

namespace writers {

// One frame the inverter receives: W register write (function 6), C coil write
// (5), R holding read (3), I input read (4), Q coil read (1).
struct Frame {
    int id = 1;
    char kind = 'W';
    int reg = 0;
    int value = 0;  // the word written, or the count read
};

// What the user does, or a condition of the row.
struct Step {
    QString verb;     // type pick click scroll given option answer code message design hidden
    QString control;  // the control acted on; the row's own when empty
    QString text;
};

struct Row {
    int line = 0;
    QString control;
    std::vector<Step> steps;
    std::vector<Frame> frames;  // empty: nothing is sent

    bool Has(const char* verb) const;
    const Step* Find(const char* verb) const;
};

struct Section {
    std::string name;
    QStringList simFiles;
    QStringList simLines;  // fixture statements after the files
    std::vector<Row> rows;
};

// The sections of the table in their order; `error` names a line that does not parse.
std::vector<Section> ReadTable(const std::string& path, std::string* error);

// The source tree: the test's source folder is given absolute by the build
// (file names in __FILE__ may be relative to the build folder).
inline std::filesystem::path SourceRoot()
{
    return std::filesystem::path(QT_TESTCASE_SOURCEDIR).parent_path().parent_path();
}
inline std::string TablePath()
{
    return (SourceRoot() / "tests" / "writers" / "writers.txt").string();
}

// A frame as the comparison shows it: "W 33617=65441", "R 33648x1", "@2 C 24576=65280".
QString FrameText(const Frame& f);

}  // namespace writers
