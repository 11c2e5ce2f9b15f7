// Event lists.
#include "forms/Groups.h"

namespace forms {
namespace {

constexpr Control kJapanErrorList[] = {
    Caption("Label_JapanErrorList", "Error List", 8, 6).With(Bold),
    Caption("コード/說明", 8, 28),
    Caption("日付", 268, 28),
    Value("Label_Japan_E%02d", 8, 46, 250).Rows(30, 18),
    Value("Label_ET%02d", 268, 46, 140).Rows(30, 18),
};

constexpr Group kGroups[] = {
    {"Group_JapanErrorList", "", 594, Page::Main, 0, 0, 420, kJapanErrorList},
};

}  // namespace

std::span<const Group> EventGroups()
{
    return kGroups;
}

}  // namespace forms
