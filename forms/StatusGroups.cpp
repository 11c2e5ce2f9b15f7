// The inverter's state: remote ON/OFF, operating state, countdown, limits, lock.
#include "forms/Groups.h"

namespace forms {
namespace {

constexpr Control kStatus[] = {
    Caption("Label_Status", "Status", 8, 6).With(Bold),
    Caption("Label25", "Remote ctrl", 8, 30),
    Picture("Image_InvRemote", 96, 28, 60, 20),
    Radio("Radio_RemoteON", "ON", 166, 30, 44),
    Radio("Radio_RemoteOFF", "OFF", 214, 30, 50),
    Caption("Label1", "State", 8, 56),
    Value("Label_InvStatus", 96, 56, 196),
    Caption("Label2", "Countdown", 8, 78),
    Value("Label_ReclosureT", 96, 78, 90),
    Caption("Label40", "Max Power", 8, 100),
    Value("Label_MaxPower", 96, 100, 90),
    Edit("Edit_MaxPower", "", 190, 97, 70),
    Caption("Label_WarningOccur", "...", 8, 124, 80),
    Button("Btn_Unlock", "Grid unlock", 190, 120, 90),
    Box("Group_ConstVolt", "", 4, 150, 292, 34),
    Caption("Label47", "Const Volt.", 4, 10).In("Group_ConstVolt"),
    CheckBox("Check_ConstVolt", "ON", 80, 9, 44).In("Group_ConstVolt"),
    Value("Label_ConstVolt", 128, 10, 70).In("Group_ConstVolt"),
    Edit("Edit_ConstVolt", "", 206, 7, 70).In("Group_ConstVolt"),
};

constexpr Group kGroups[] = {
    {"Group_Status", "", 192, Page::Main, 0, 0, 300, kStatus},
};

}  // namespace

std::span<const Group> StatusGroups()
{
    return kGroups;
}

}  // namespace forms
