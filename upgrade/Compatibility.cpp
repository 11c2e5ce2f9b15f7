/*
 * Reads which inverter product IDs may take an image built for another product ID, from the
 * [Serial] and [Network] sections of an INI file, and answers that question for one image and
 * inverter. Load empties both maps, parses each section into a local map through ReadSection, and
 * keeps the results only when both sections parse. ReadSection turns each item into a range using
 * ProductNumber. Accepts and NetAccepts look up the image's ID and test the inverter with
 * InRanges.
 */
#include "upgrade/Compatibility.h"

#include "platform/IniFile.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Trims blanks, then reads hex after a 0x prefix and decimal otherwise; " 0x1F " gives 31. Empty
// text, stray characters or a value above 32 bits give false and leave *value untouched.
bool ProductNumber(const QString& text, std::uint32_t* value)
{
    bool ok = false;
    const QString t = text.trimmed();
    const qulonglong v = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? t.mid(2).toULongLong(&ok, 16)
                                                                                : t.toULongLong(&ok, 10);
    if (!ok || v > 0xFFFFFFFFull)
        return false;
    *value = static_cast<std::uint32_t>(v);
    return true;
}

// One section's entries; false with *error naming the first item that is no product ID or range.
bool ReadSection(const IniFile& file, const QString& section, CompatibilityTable::Entries* entries, QString* error)
{
    // Any run of blanks and commas separates items, so "5, 7  9" yields three; SkipEmptyParts
    // drops the empty piece a leading separator would give.
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    for (const QString& key : file.Keys(section)) {
        std::uint32_t image = 0;
        if (!ProductNumber(key, &image)) {
            *error = QStringLiteral("[%1] '%2' is no product ID").arg(section, key);
            return false;
        }
        std::vector<CompatibilityTable::Range> ranges;
        const QStringList items = file.ReadString(section, key).split(separators, Qt::SkipEmptyParts);
        for (const QString& item : items) {
            // A plain ID splits into one end, so front and back are the same and it becomes [ID,
            // ID]; "3-1", "1-2-3" and "-4" are rejected.
            const QStringList ends = item.split(QLatin1Char('-'));
            CompatibilityTable::Range r;
            if (ends.size() > 2 || !ProductNumber(ends.front(), &r.first) ||
                !ProductNumber(ends.back(), &r.last) || r.last < r.first) {
                *error = QStringLiteral("[%1] %2: '%3' is no product ID or range").arg(section, key, item);
                return false;
            }
            ranges.push_back(r);
        }
        // A key with an empty value is an error, not an entry that accepts nothing.
        if (ranges.empty()) {
            *error = QStringLiteral("[%1] %2 names no product ID").arg(section, key);
            return false;
        }
        (*entries)[image] = std::move(ranges);
    }
    return true;
}

bool InRanges(const std::vector<CompatibilityTable::Range>& ranges, std::uint32_t product, bool exactOnly)
{
    for (const CompatibilityTable::Range& r : ranges) {
        // With exactOnly, ranges 10-20 and 15 match product 15 through the second item but match
        // product 12 through neither.
        if (exactOnly && r.first != r.last)
            continue;
        if (product >= r.first && product <= r.last)
            return true;
    }
    return false;
}

}  // namespace

bool CompatibilityTable::Load(const QString& path, QString* error)
{
    Serial.clear();
    Network.clear();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        *error = QStringLiteral("%1 is missing").arg(path.isEmpty() ? FileName() : path);
        return false;
    }
    const IniFile file(path);
    if (!file.Readable()) {
        *error = file.Error();
        return false;
    }
    // Parsed into locals first, so a bad [Network] entry cannot leave [Serial] filled.
    Entries serial;
    Entries network;
    QString why;
    if (!ReadSection(file, QStringLiteral("Serial"), &serial, &why) ||
        !ReadSection(file, QStringLiteral("Network"), &network, &why)) {
        *error = QStringLiteral("%1: %2").arg(path, why);
        return false;
    }
    Serial = std::move(serial);
    Network = std::move(network);
    return true;
}

bool CompatibilityTable::Accepts(std::uint32_t imageProduct, std::uint32_t inverterProduct) const
{
    const auto it = Serial.find(imageProduct);
    return it != Serial.end() && InRanges(it->second, inverterProduct, false);
}

bool CompatibilityTable::NetAccepts(std::uint32_t imageProduct, std::uint32_t inverterProduct, int processor) const
{
    const auto it = Network.find(imageProduct);
    // Processors 0 to 7 take only exact IDs: entry 100=200-210 accepts inverter 205 for processor
    // 8 but not for processor 7.
    return it != Network.end() && InRanges(it->second, inverterProduct, processor < 8);
}
