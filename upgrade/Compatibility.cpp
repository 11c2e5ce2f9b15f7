#include "upgrade/Compatibility.h"

#include <initializer_list>

namespace {

struct Range {
    std::uint32_t first;
    std::uint32_t last;
};

struct Entry {
    std::uint32_t image;
    std::initializer_list<Range> inverters;
};

// Product IDs of the model families that share firmware (ranges of 100 for
// the family that numbers its variants).
const Entry kEntries[] = {
    {100101, {{100102, 100102}}},
    {100102, {{100101, 100101}}},
    {100201, {{100202, 100202}}},
    {100202, {{100201, 100201}}},
    {100301, {{100302, 100302}}},
    {100401, {{100402, 100402}}},
    {100501, {{100502, 100502}}},
    {100601, {{100602, 100602}}},
    {100701, {{100702, 100702}}},
    {100801, {{100802, 100802}, {100803, 100803}}},
    {100901, {{100902, 100902}, {100903, 100903}, {100904, 100904}, {100905, 100905}}},
    {200000, {{200100, 200199}, {200300, 200399}}},
};

}  // namespace

bool ProductAccepts(std::uint32_t imageProduct, std::uint32_t inverterProduct)
{
    for (const Entry& entry : kEntries) {
        if (entry.image != imageProduct)
            continue;
        for (const Range& r : entry.inverters)
            if (inverterProduct >= r.first && inverterProduct <= r.last)
                return true;
        return false;
    }
    return false;
}

bool NetProductAccepts(std::uint32_t imageProduct, std::uint32_t inverterProduct, int processor)
{
    if (imageProduct == 200000)
        return processor >= 8 && ProductAccepts(imageProduct, inverterProduct);
    if (imageProduct == 100101)
        return inverterProduct == 100102;
    return false;
}
