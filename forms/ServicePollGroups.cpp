// The four user poll groups (service Ctrl page): ten rows of address, kind,
// value read and value to write.
#include "forms/Groups.h"
#include "forms/ServiceCaption.h"

#include <array>

namespace forms {
namespace {

using service_captions::Caption;

// Name patterns for one poll group; the four per-row names carry a %d and the clear button is a
// single control.
struct PollNames {
    const char* value;
    const char* address;
    const char* kind;
    const char* edit;
    const char* clear;
};

// The first of the ten rows is at y = 40, with the next rows 24 px apart.
constexpr int RowTop = 40, RowPitch = 24;

// Builds eight controls: three column headings, four per-row controls and the clear button. "Type"
// uses forms::Caption without the Fixed flag that the other two headings add. The button sits
// below the tenth row at 40 + 10 * 24 + 4 = 284.
constexpr std::array<Control, 8> PollTable(PollNames n)
{
    return {
        Caption("Address", 8, 22),
        forms::Caption("Type", 72, 22),
        Caption("Value", 200, 22),
        Edit(n.address, "", 6, RowTop, 60).Rows(10, RowPitch, 1),
        Combo(n.kind, "Coil|IR|HR", 70, RowTop, 60).With(Editable).Rows(10, RowPitch, 1),
        Value(n.value, 134, RowTop + 3, 62).Holds("65535").Rows(10, RowPitch, 1),
        Edit(n.edit, "", 200, RowTop, 64).Rows(10, RowPitch, 1),
        Button(n.clear, "Clean All", 6, RowTop + 10 * RowPitch + 4, 80),
    };
}

// The digit after the prefix tells the groups apart: group 1 uses 0, so its patterns read like
// Label_PollVal0%d, and group 4 uses 3.
constexpr auto kPoll1 =
    PollTable({"Label_PollVal0%d", "Edit_PollAddr0%d", "Combo_PollType0%d", "Edit_PollVal0%d", "Btn_Poll1CleanAll"});
constexpr auto kPoll2 =
    PollTable({"Label_PollVal1%d", "Edit_PollAddr1%d", "Combo_PollType1%d", "Edit_PollVal1%d", "Btn_Poll2CleanAll"});
constexpr auto kPoll3 =
    PollTable({"Label_PollVal2%d", "Edit_PollAddr2%d", "Combo_PollType2%d", "Edit_PollVal2%d", "Btn_Poll3ClearAll"});
constexpr auto kPoll4 =
    PollTable({"Label_PollVal3%d", "Edit_PollAddr3%d", "Combo_PollType3%d", "Edit_PollVal3%d", "Btn_Poll4ClearAll"});

// 40 + 240 + 36 = 316, room for the ten rows and the button below them.
constexpr int Height = RowTop + 10 * RowPitch + 36;

// Four groups on Page5, 280 apart; each title names the number format of its group.
constexpr Group kGroups[] = {
    {"Group_Poll01", "Poll 01 (Unsigned)", Height, Page::Page5, 0, 700, 272, kPoll1},
    {"Group_Poll02", "Poll 02 (Unsigned)", Height, Page::Page5, 280, 700, 272, kPoll2},
    {"Group_Poll03", "Poll 03 (Signed)", Height, Page::Page5, 560, 700, 272, kPoll3},
    {"Group_Poll04", "Poll 04 (Hex)", Height, Page::Page5, 840, 700, 272, kPoll4},
};

}  // namespace

std::span<const Group> ServicePollGroups()
{
    return kGroups;
}

}  // namespace forms
