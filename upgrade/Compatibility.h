#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <vector>

// The inverter product IDs that take an image made for another product ID,
// read from the profile's "ProductCompat.MMS" (an INI file):
//   [Serial]   IMAGE=INVERTER ...   on a serial or PLC line
//   [Network]  IMAGE=INVERTER ...   over the access point or the bridge; a
//                                   range there counts only for processors 8 and up
// Product IDs are decimal or 0x-prefixed, a range is FIRST-LAST (both
// included), items are separated by blanks or commas.
class CompatibilityTable {
public:
    static QString FileName() { return QStringLiteral("ProductCompat.MMS"); }

    // Reads the file. A missing or broken file leaves the table empty (an
    // image is then taken only by its own product ID) and gives false with
    // the reason in *error.
    bool Load(const QString& path, QString* error);

    // False when the image's product ID has no entry.
    bool Accepts(std::uint32_t imageProduct, std::uint32_t inverterProduct) const;
    bool NetAccepts(std::uint32_t imageProduct, std::uint32_t inverterProduct, int processor) const;

    struct Range {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
    };
    using Entries = std::map<std::uint32_t, std::vector<Range>>;
    Entries Serial;
    Entries Network;
};
