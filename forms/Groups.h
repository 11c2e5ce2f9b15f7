#pragma once

#include "forms/FormTable.h"

#include <span>
#include <vector>

namespace forms {

// The group panels of one page family. Each family file defines one function
// returning its tables; AllGroups() lists every family.
std::span<const Group> DebugGroups();
std::span<const Group> EventGroups();
std::span<const Group> VersionGroups();

std::vector<std::span<const Group>> AllGroupFamilies();

}  // namespace forms
