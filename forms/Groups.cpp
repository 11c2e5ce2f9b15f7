#include "forms/Groups.h"

namespace forms {

std::vector<std::span<const Group>> AllGroupFamilies()
{
    return {DebugGroups(), EventGroups(), VersionGroups()};
}

}  // namespace forms
