// The inverter's state: remote ON/OFF, operating state, countdown, limits, lock.
#include "forms/Groups.h"
#include "forms/Widest.h"

namespace forms {
namespace {

// This is the left edge of every value column. Row titles start at 8, so 8 + 100 leaves a 4 px gap
// before the values begin.
constexpr int Values = 112;  // the row titles' widest translation is 100 px

// Rows step down about 22 px, from top 30 to 124. The four controls tagged with
// In("Group_ConstVolt") use coordinates inside that box: their tops of 7 to 10 fit within its 34
// px height.
constexpr Control kStatus[] = {
    Caption("Label_Status", "Status", 8, 6).With(Bold),
    Caption("Label25", "Remote ctrl", 8, 30),
    Picture("Image_InvRemote", Values, 28, 60, 20),
    Radio("Radio_RemoteON", "ON", 180, 30, 44),
    Radio("Radio_RemoteOFF", "OFF", 256, 30, 50),
    Caption("Label1", "State", 8, 56),
    Value("Label_InvStatus", Values, 56, 196).Holds(widest::State),
    Caption("Label2", "Countdown", 8, 78),
    Value("Label_ReclosureT", Values, 78, 90).Holds(widest::Seconds),
    Caption("Label40", "Max Power", 8, 100),
    Value("Label_MaxPower", Values, 100, 80).Holds(widest::MaxPower),
    Edit("Edit_MaxPower", "", 200, 97, 70),
    Caption("Label_WarningOccur", "...", 8, 124, 80),
    Button("Btn_Unlock", "Grid unlock", 200, 120, 90),
    Box("Group_ConstVolt", "", 4, 150, 312, 34),
    Caption("Label47", "Const Volt.", 4, 10).In("Group_ConstVolt"),
    CheckBox("Check_ConstVolt", "ON", 112, 9, 44).In("Group_ConstVolt"),
    Value("Label_ConstVolt", 172, 10, 60).In("Group_ConstVolt").Holds(widest::VoltsNoBlank),
    Edit("Edit_ConstVolt", "", 236, 7, 70).In("Group_ConstVolt"),
};

// The height of 192 covers the Const Volt box, which ends at 150 + 34 = 184.
constexpr Group kGroups[] = {
    {"Group_Status", "", 192, Page::Main, 0, 0, 320, kStatus},
};

}  // namespace

// Returns the static one-entry table. The span stays valid for the whole program.
std::span<const Group> StatusGroups()
{
    return kGroups;
}

}  // namespace forms
