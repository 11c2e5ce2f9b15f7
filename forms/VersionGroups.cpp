// The identity and version group of the main page.
#include "forms/Groups.h"
#include "forms/Widest.h"

namespace forms {
namespace {

// A revision label: blue, "V xx.xx" until the first read.
constexpr Control Revision(const char* name, int left, int top)
{
    // The label is built as a Value sized for widest::Revision ("V255.99", 64 wide). Its caption
    // is then replaced so the placeholder shows until a read fills it. The ARC, SCM and Sub-1G
    // rows call Value directly, so they start blank instead.
    Control c = Value(name, left, top, 64).Holds(widest::Revision);
    c.caption = "V xx.xx";
    return c;
}

constexpr int Col1 = 8;     // row titles (the widest translation is 140 px)
constexpr int Col2 = 160;   // revisions
constexpr int Col3 = 226;   // " / "
constexpr int Col4 = 244;   // date codes
// Row n sits at Top + n * Row. For example, Serial Number is row 7 at 30 + 140 = 170. Rows 6 and 9
// stay empty as spacing, and the hidden key edit is row 10, at 230.
constexpr int Row = 20;
constexpr int Top = 30;

// The first four rows pair a revision with a " / " and a date code. The SCM and Sub-1G rows have
// no date. The Sub-1G row and the key edit are built hidden. The protocol label starts with empty
// text but is sized by Holds() to fit "SunSpec" beside the title.
constexpr Control kVersion[] = {
    Caption("Label_Version", "Version", 8, 6).With(Bold),
    // The protocol's name while the inverter speaks the standard register map.
    Caption("Label_ThisSunSpec", "", Col4, 6, 70).With(Bold | Fixed).Holds(widest::Protocol),
    Caption("Label5", "Comm. FW Version", Col1, Top),
    Revision("Label_Display_Rev", Col2, Top),
    Caption("Label1022", " / ", Col3, Top, 16),
    Value("Label_COMM_Date", Col4, Top, 70).Holds(widest::DateCode),
    Caption("Label7", "DSP FW Version", Col1, Top + Row),
    Revision("Label_DSP_Rev", Col2, Top + Row),
    Caption("Label1023", " / ", Col3, Top + Row, 16),
    Value("Label_DSP_Date", Col4, Top + Row, 70).Holds(widest::DateCode),
    Caption("Label9", "Redundant FW Version", Col1, Top + 2 * Row),
    Revision("Label_Redundant_Rev", Col2, Top + 2 * Row),
    Caption("Label1024", " / ", Col3, Top + 2 * Row, 16),
    Value("Label_RED_Date", Col4, Top + 2 * Row, 70).Holds(widest::DateCode),
    Caption("Label482", "ARC FW Version", Col1, Top + 3 * Row),
    Value("Label_ARC_Rev", Col2, Top + 3 * Row, 64).Holds(widest::Revision),
    Caption("Label1426", " / ", Col3, Top + 3 * Row, 16),
    Value("Label_ARC_Date", Col4, Top + 3 * Row, 70).Holds(widest::DateCode),
    Caption("Label486", "SCM FW Version", Col1, Top + 4 * Row),
    Value("Label_SCM_Rev", Col2, Top + 4 * Row, 64).Holds(widest::Revision),
    Caption("Label783", "Sub-1G FW Version", Col1, Top + 5 * Row).Hide(),
    Value("Label_Sub1G_Rev", Col2, Top + 5 * Row, 64).Holds(widest::Revision).Hide(),
    Caption("Label296", "Serial Number", Col1, Top + 7 * Row),
    Value("Label_MirvoSN", Col2, Top + 7 * Row, 200).Holds(widest::Serial),
    Caption("Label298", "Model Name", Col1, Top + 8 * Row),
    Value("Label_ModelName", Col2, Top + 8 * Row, 200).Holds(widest::ModelName),
    Edit("Edit_KeySN", "", Col2, Top + 10 * Row, 200).Hide(),
};

// The group is the main page's only one here: 350 high and 366 wide. That width covers the date
// codes (244 + 70) and the 200-wide serial and model values starting at 160.
constexpr Group kGroups[] = {
    {"Group_Version", "", 350, Page::Main, 0, 0, 366, kVersion},
};

}  // namespace

// This returns a one-element span over the static table.
std::span<const Group> VersionGroups()
{
    return kGroups;
}

}  // namespace forms
