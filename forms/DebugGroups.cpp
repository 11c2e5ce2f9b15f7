// The debug group: the communication log and Tx/Rx monitor.
#include "forms/Groups.h"

namespace forms {
namespace {

constexpr Control kDebug[] = {
    Log("List_Event", 6, 20, 588, 234),
    // Writes every label's text into the log.
    Button("Btn_PrintLabel", "Print", 524, 0, 70, 18),
};

constexpr Group kGroups[] = {
    {"Group_Debug", "Debug", 260, Page::Page5, 0, 0, 600, kDebug},
};

}  // namespace

std::span<const Group> DebugGroups()
{
    return kGroups;
}

}  // namespace forms
