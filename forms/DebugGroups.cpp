// The panels of the design menu's "Special" part: the debug group with the
// communication log, and the masks.
#include "forms/Groups.h"

namespace forms {
namespace {

constexpr Control kDebug[] = {
    Log("List_Event", 6, 20, 588, 234),
    // Writes every label's text into the log.
    Button("Btn_PrintLabel", "Print", 524, 0, 70, 18),
};

// A mask: a plain panel that covers what lies under it on a page, taken and
// closed by its whole face (its title label, without a caption).
constexpr Control MaskFace(const char* name, int width, int height)
{
    return Caption(name, "", 1, 1, width - 2).Height(height - 2).With(Bold | Opaque);
}

constexpr Control kMask1[] = {MaskFace("Label_Mask1", 150, 25)};
constexpr Control kMask2[] = {MaskFace("Label_Mask2", 150, 25)};
constexpr Control kMask3[] = {MaskFace("Label_Mask3", 150, 25)};
constexpr Control kMask4[] = {MaskFace("Label_Mask4", 75, 25)};
constexpr Control kMask5[] = {MaskFace("Label_Mask5", 75, 25)};
constexpr Control kMask6[] = {MaskFace("Label_Mask6", 160, 50)};
constexpr Control kMask7[] = {MaskFace("Label_Mask7", 160, 90)};

constexpr Group kGroups[] = {
    {"Group_Debug", "Debug", 260, Page::Page5, 0, 0, 600, kDebug},
    // The sizes their design-menu items name: "Mask 1 (150,25)" ... "Mask 7 (160,90)".
    {"Group_Mask1", "", 25, Page::Page5, 620, 0, 150, kMask1},
    {"Group_Mask2", "", 25, Page::Page5, 620, 30, 150, kMask2},
    {"Group_Mask3", "", 25, Page::Page5, 620, 60, 150, kMask3},
    {"Group_Mask4", "", 25, Page::Page5, 620, 90, 75, kMask4},
    {"Group_Mask5", "", 25, Page::Page5, 700, 90, 75, kMask5},
    {"Group_Mask6", "", 50, Page::Page5, 620, 120, 160, kMask6},
    {"Group_Mask7", "", 90, Page::Page5, 620, 175, 160, kMask7},
};

}  // namespace

std::span<const Group> DebugGroups()
{
    return kGroups;
}

}  // namespace forms
