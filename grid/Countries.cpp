/*
 * Builds the list of countries an inverter supports and offers it in two combo boxes.
 * LoadSupportedCountries can first probe the Auto ID table's IDs for an answering inverter. It
 * then reads 320 country flags over Modbus, and ReadLogicIdFile keeps only the flagged lines of
 * the LogicID file that LogicFolder finds. The kept names, up to an END line, are sorted by first
 * character into SortedCountryNames and SortedCountryIds, whose positions match the combo items.
 * CountryText and CountryNamed turn a code into label text from the same tables.
 */
#include "grid/Countries.h"

#include "core/AutoId.h"

#include "core/Modbus.h"
#include "core/Registers.h"
#include "platform/Files.h"
#include "shell/Modes.h"
#include "shell/Readers.h"
#include "shell/Station.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <utility>
#include <vector>

namespace grid {
namespace {

// A model word equal to this is taken as no inverter at the probed ID, so the probe moves on to
// the next assigned ID.
constexpr std::uint16_t NoInverterModel = 0x4000;
// Only names whose first character lies from '0' to 'y' are sorted into the combos; a name
// starting with 'z', a space or a non-ASCII letter never appears there.
constexpr char16_t FirstSortedCharacter = u'0';
constexpr char16_t LastSortedCharacter = u'y';
const QString NoneEntry = QStringLiteral("NONE");
// A line reading exactly END ends the sorted list; flagged lines after it stay in LogicIdNames but
// are not offered.
const QString EndEntry = QStringLiteral("END");

QString FileIn(const QString& folder, const char* name)
{
    return FindFileNoCase(QDir(folder).filePath(QString::fromLatin1(name)));
}

// A null combo is skipped, which covers an Auto ID page the window lacks; index -1 leaves no item
// chosen after the refill.
void Fill(QComboBox* combo, const QStringList& items)
{
    if (!combo)
        return;
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(-1);
}

}  // namespace

// Splits on line feeds and drops one trailing carriage return, so A CR LF B LF gives the lines A
// and B. A final line feed adds no empty line, and an empty file gives no lines but still returns
// true.
bool ReadTextLines(const QString& path, int maxLines, QStringList& lines)
{
    lines.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    QString text = DecodeText(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    qsizetype start = 0;
    while (start < text.size() && lines.size() < maxLines) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        QString line = text.mid(start, end - start);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        lines << line;
        start = end + 1;
    }
    return true;
}

int ReadLogicIdFile(StationState& station, const QString& folder)
{
    for (QString& name : station.LogicIdNames)
        name.clear();
    QStringList lines;
    if (!ReadTextLines(FileIn(folder, LogicIdFileName), StationState::CountryTableSize, lines)) {
        station.LogicIdNames[0] = NoneEntry;
        return 1;
    }
    station.LogicIdCount = 0;
    std::size_t named = 0;
    for (int n = 0; n < lines.size(); ++n) {
        const auto i = static_cast<std::size_t>(n);
        if (n < CountryFlagCount && station.LogicCountryFlags[i] == 1) {
            station.LogicIdNames[i] = lines[n];
            ++station.LogicIdCount;
        }
        if (!station.LogicIdNames[i].isEmpty())
            station.LogicIdLines[named++] = n;
    }
    std::fill(station.LogicIdLines.begin() + static_cast<std::ptrdiff_t>(named), station.LogicIdLines.end(), 0);
    return 0;
}

// Stores every line unfiltered; CountryListLines gets the indexes of the non-empty ones in file
// order.
int ReadCountryListFile(StationState& station, const QString& modeFolder)
{
    QStringList lines;
    if (!ReadTextLines(FileIn(modeFolder, CountryListFileName), StationState::CountryTableSize, lines)) {
        station.CountryListNames[0] = NoneEntry;
        return 0;
    }
    std::size_t named = 0;
    for (int n = 0; n < lines.size(); ++n) {
        station.CountryListNames[static_cast<std::size_t>(n)] = lines[n];
        if (!lines[n].isEmpty())
            station.CountryListLines[named++] = n;
    }
    return 0;
}

bool CountryNamed(const StationState& station, int code)
{
    if (code == 0 || code == 1)
        return true;
    return code > 1 && code < StationState::CountryTableSize &&
        !station.LogicIdNames[static_cast<std::size_t>(code)].isEmpty();
}

// An unnamed code shows as its number, so code 12 with no name shows 12.
QString CountryText(const StationState& station, int code)
{
    if (code == 0)
        return QStringLiteral("DEFAULT");
    if (code == 1)
        return QStringLiteral("CUSTOM");
    if (CountryNamed(station, code))
        return station.LogicIdNames[static_cast<std::size_t>(code)];
    return QString::number(code);
}

SupportedCountries::SupportedCountries(QComboBox* country, QComboBox* autoIdCountry,
                                       std::function<QStringList()> folders)
    : SupportedCountries([country] { return country; }, [autoIdCountry] { return autoIdCountry; }, std::move(folders))
{}

SupportedCountries::SupportedCountries(std::function<QComboBox*()> country, std::function<QComboBox*()> autoIdCountry,
                                       std::function<QStringList()> folders)
    : country_(std::move(country)), autoIdCountry_(std::move(autoIdCountry)), folders_(std::move(folders))
{}

// Takes the first base, in order, whose LogicCountry folder holds LogicID.MMS, and logs that path.
// With no match it logs the bases searched and returns the folder under the first base, or the
// bare folder name when there are no bases.
QString SupportedCountries::LogicFolder(Modbus& link) const
{
    const QStringList candidates = folders_ ? folders_() : QStringList();
    for (const QString& base : candidates) {
        const QString folder = FindFileNoCase(QDir(base).filePath(QString::fromLatin1(LogicCountryFolder)));
        if (QFileInfo(FileIn(folder, LogicIdFileName)).isFile()) {
            link.Display().AppendLog(LinkDisplay::Log::Event,
                                     QStringLiteral("Country list: ") +
                                         QDir(folder).filePath(QString::fromLatin1(LogicIdFileName)));
            return folder;
        }
    }
    link.Display().AppendLog(LinkDisplay::Log::Event,
                             QStringLiteral("Country list: no ") + QString::fromLatin1(LogicIdFileName) +
                                 QStringLiteral(" in ") + candidates.join(QStringLiteral(", ")));
    return candidates.isEmpty() ? QString::fromLatin1(LogicCountryFolder)
                                : QDir(candidates.front()).filePath(QString::fromLatin1(LogicCountryFolder));
}

// IDs outside 1 to 255 are skipped. The loop stops at the first ID with a usable reply whose model
// word is not NoInverterModel. A transport failure returns 1 before any table is touched.
int SupportedCountries::LoadSupportedCountries(Modbus& link, StationState& station, const AutoIdTable* probe)
{
    if (probe) {
        for (const std::int32_t id : probe->AutoIdAssignedIds) {
            // ID 0 would reach every inverter on the line.
            if (id <= 0 || id > 0xFF)
                continue;
            // SlaveId stays set after the loop, so the flag read goes to the inverter found, or to
            // the last ID tried when none answered.
            link.SlaveId = static_cast<std::uint8_t>(id);
            if (link.Request(RegModelWord, 1, FcReadHolding) != 0)
                return 1;
            if (UsableReply(link, FcReadHolding) && link.ReplyWord(0) != NoInverterModel)
                break;
        }
    }
    if (link.RequestRetry(RegCountryFlags, CountryFlagWords, FcReadInput, LogicIdTries) != 0 ||
        !UsableReply(link, FcReadInput))
        return 1;
    // Bit b of word w becomes flag 16w+b, lowest bit first: bit 3 of word 1 is flag 19, and 20
    // words give the 320 flags.
    for (int w = 0; w < CountryFlagWords; ++w) {
        const std::uint16_t word = link.ReplyWord(w);
        for (int b = 0; b < 16; ++b)
            station.LogicCountryFlags[static_cast<std::size_t>(16 * w + b)] = (word >> b) & 1;
    }
    // If the file cannot be read, each entry gets NoCountryCode, so choosing the lone NONE entry
    // writes nothing.
    const bool read = ReadLogicIdFile(station, LogicFolder(link)) == 0;

    // The named lines up to "END", in file order, each with its code.
    std::vector<std::pair<QString, std::int32_t>> named;
    for (int n = 0; n < StationState::CountryTableSize; ++n) {
        const QString& name = station.LogicIdNames[static_cast<std::size_t>(n)];
        if (name == EndEntry)
            break;
        if (!name.isEmpty())
            named.emplace_back(name, read ? n : NoCountryCode);
    }
    // By first character from "0" to "y"; the file order within one character.
    QStringList sorted;
    for (QString& name : station.SortedCountryNames)
        name.clear();
    std::size_t k = 0;
    // One pass per character keeps file order within each bucket, so Italy, Austria, Brazil,
    // Belgium become Austria, Brazil, Belgium, Italy. Position k of the sorted tables matches
    // combo item k.
    for (char16_t c = FirstSortedCharacter; c <= LastSortedCharacter; ++c) {
        for (const auto& [name, code] : named) {
            if (name.front().unicode() != c)
                continue;
            station.SortedCountryNames[k] = name;
            station.SortedCountryIds[k] = code;
            sorted << name;
            ++k;
        }
    }
    Fill(autoIdCountry_(), sorted);
    Fill(country_(), sorted);
    return 0;
}

}  // namespace grid
