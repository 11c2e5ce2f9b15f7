#pragma once

// The supported-country list: which lines of the logic-country file the
// inverter supports, sorted into the two country combos, and the mode folder's
// country list.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class Modbus;
class AutoIdTable;
class QComboBox;
struct StationState;

namespace grid {

inline constexpr int CountryFlagCount = 320;
inline constexpr int CountryFlagWords = 20;
inline constexpr int LogicIdTries = 5;
inline constexpr const char* LogicCountryFolder = "LogicCountry";
inline constexpr const char* LogicIdFileName = "LogicID.MMS";
inline constexpr const char* CountryListFileName = "CountryList.MMS";

// The lines of a text file, without their line ends, at most `maxLines`; UTF-8,
// or Latin-1 when the bytes are not UTF-8. False when it cannot be opened.
bool ReadTextLines(const QString& path, int maxLines, QStringList& lines);

// Reads folder/LogicID.MMS into LogicIdNames (the line of every flagged country
// line, else empty), LogicIdCount and LogicIdLines. A file that cannot be opened
// leaves "NONE" in entry 0 and the count and lines as they were, and gives 1;
// else 0.
int ReadLogicIdFile(StationState& station, const QString& folder);

// Reads modeFolder/CountryList.MMS into CountryListNames and CountryListLines;
// "NONE" in entry 0 when it cannot be opened. Returns 0.
int ReadCountryListFile(StationState& station, const QString& modeFolder);

// What the country label shows for a code: "DEFAULT", "CUSTOM", the country's
// name, or the code itself when the list has no name for it.
QString CountryText(const StationState& station, int code);
// The list names the code (0 and 1 are always named).
bool CountryNamed(const StationState& station, int code);

// The code of a "NONE" entry offered when the logic-country file is missing:
// choosing it writes nothing.
inline constexpr std::int32_t NoCountryCode = -1;

// Builds the supported-country list and fills the two country combos.
class SupportedCountries {
public:
    // `folders`: where to look for the logic-country folder, in order.
    SupportedCountries(QComboBox* country, QComboBox* autoIdCountry, std::function<QStringList()> folders);
    // The lists given when they are first filled (their group and page then
    // make their controls).
    SupportedCountries(std::function<QComboBox*()> country, std::function<QComboBox*()> autoIdCountry,
                       std::function<QStringList()> folders);

    // The list builder: with the Auto ID page's table (the probe) it first looks
    // for a responding inverter among the IDs assigned there. 0 rebuilt; 1 a
    // request failed at the transport or the flags could not be read (the tables
    // and combos are left as they were).
    int LoadSupportedCountries(Modbus& link, StationState& station, const AutoIdTable* probe = nullptr);

    // The reader builds the list once per connection while it has no name.
    bool TriedThisConnection = false;

private:
    QString LogicFolder(Modbus& link) const;

    std::function<QComboBox*()> country_;
    std::function<QComboBox*()> autoIdCountry_;
    std::function<QStringList()> folders_;
};

}  // namespace grid
