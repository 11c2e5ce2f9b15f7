// PV string wiring and its display, the MPP tracker setting and the IV curve
// (service Config and Ctrl pages).
#include "forms/Groups.h"
#include "forms/ServiceCaption.h"

namespace forms {
namespace {

using service_captions::Caption;

// String images: 16 rows of 4, Left 50 + 70 x column, Top 80 + 25 x row.
constexpr int ImageLeft = 50, ImageTop = 80, ImageDx = 70, ImageDy = 25, ImageW = 60, ImageH = 20;

// Places count pictures in one row of the string grid. The first sits at Left 50 + 70 ×
// firstColumn and Top 80 + 25 × row, and each next one is 70 px to its right. They are named from
// pattern, counting up from firstIndex, and all start hidden. Example: row 3, column 0, count 4,
// index 157 gives Image157 to Image160 at Lefts 50, 120, 190 and 260, all at Top 155.
constexpr Control ImageRow(const char* pattern, int row, int firstColumn, int count, int firstIndex)
{
    return Picture(pattern, ImageLeft + ImageDx * firstColumn, ImageTop + ImageDy * row, ImageW, ImageH)
        .Rows(count, 0, firstIndex, ImageDx)
        .Hide();
}

// Rows 0 to 2 use the Image_StringSwitch names and rows 3 to 15 use the ImageN names. Within each
// naming scheme, each row's first index follows on from the end of the row before: 2, 5, 9, then
// 157, 161 … 205. Row 0 starts at column 1 because its column-0 picture, Image_StringSwitch001, is
// declared separately above. Changing a row's column, count or index renames the pictures in that
// row.
constexpr Control kWiring[] = {
    Caption("Label_PvArrayTitle", "PV Array Wiring", 0, 4, 250).With(Bold | Centre),
    Caption("Trip Time", 8, 30, 70),
    Value("Label_PVArray_TripTime", 80, 30, 80).Holds("65535 min"),
    Edit("Edit_PVArray_TripTime", "", 170, 28, 60),
    Picture("Image_StringSwitchON", 180, 4, ImageW, ImageH).Hide(),
    Picture("Image_StringSwitchOFF", 180, 4, ImageW, ImageH).Hide(),
    // Headers without a caption stay hidden; the drawing shows those it names.
    Caption("Label_PvArrayWiringPos%d", "%d", ImageLeft, 63, ImageW).With(Centre).Rows(2, 0, 1, ImageDx),
    Caption("Label_PvArrayWiringPos%d", "%d", ImageLeft + 2 * ImageDx, 63, ImageW)
        .With(Centre)
        .Rows(4, 0, 3, ImageDx)
        .Hide(),
    Caption("Label_WiringDC%d", "DC%d", 5, ImageTop + 2, 44).Rows(16, ImageDy, 1),
    Picture("Image_StringSwitch001", ImageLeft, ImageTop, ImageW, ImageH).Hide(),
    ImageRow("Image_StringSwitch%02d", 0, 1, 3, 2),
    ImageRow("Image_StringSwitch%02d", 1, 0, 4, 5),
    ImageRow("Image_StringSwitch%02d", 2, 0, 4, 9),
    ImageRow("Image%d", 3, 0, 4, 157),
    ImageRow("Image%d", 4, 0, 4, 161),
    ImageRow("Image%d", 5, 0, 4, 165),
    ImageRow("Image%d", 6, 0, 4, 169),
    ImageRow("Image%d", 7, 0, 4, 173),
    ImageRow("Image%d", 8, 0, 4, 177),
    ImageRow("Image%d", 9, 0, 4, 181),
    ImageRow("Image%d", 10, 0, 4, 185),
    ImageRow("Image%d", 11, 0, 4, 189),
    ImageRow("Image%d", 12, 0, 4, 193),
    ImageRow("Image%d", 13, 0, 4, 197),
    ImageRow("Image%d", 14, 0, 4, 201),
    ImageRow("Image%d", 15, 0, 4, 205),
};

// 64 state labels, "F00" to "F31" twice, in four columns.
constexpr Control kDisplay[] = {
    Caption("Label_PvArrayDisplay", "PV Array Display", 0, 4, 250).With(Bold | Centre),
    Caption("Label_PvDisplayA%02d", "F%02d", 30, 30, 40).Colour(ColourSilver).Rows(16, 18, 0),
    Caption("Label_PvDisplayA%02d", "F%02d", 80, 30, 40).Colour(ColourSilver).Rows(16, 18, 16),
    Caption("Label_PvDisplayB%02d", "F%02d", 130, 30, 40).Colour(ColourSilver).Rows(16, 18, 0),
    Caption("Label_PvDisplayB%02d", "F%02d", 180, 30, 40).Colour(ColourSilver).Rows(16, 18, 16),
};

// The twelve labels DC1 to DC12 run down the left side in 20 px steps, from top 120 to 340. That
// puts them beside the 145 × 244 connection picture, which starts at top 117.
constexpr Control kStringNumSet[] = {
    Caption("Number of MPP", 8, 26, 90),
    Value("Label_StringNumSet", 104, 26, 40).Holds("12"),
    Combo("Combo_StringNumSet", "", 104, 46, 70),
    Caption("Connection Type:", 8, 96, 120),
    Picture("Image_StringNumSet", 40, 117, 145, 244),
    Caption("Label_StrNumDC%d", "DC%d", 8, 120, 30).Rows(12, 20, 1),
};

// Each of the twelve DC rows holds a caption, a value and an edit. The rows are 24 px apart, with
// tops from 74 to 338. The group height below, 74 + 12 × 24 + 8 = 370, leaves 8 px under the last
// 24 px slot.
constexpr Control kIvCurve[] = {
    Caption("Strings Sets", 8, 26, 90),
    Value("Label_IVCurve_Strings", 104, 26, 50).Holds("3060"),
    Caption("Status:", 8, 46, 90),
    Value("Label_IVCurve_Status", 104, 46, 50).Holds("65535"),
    Button("Btn_IVCurve_Run", "Run", 176, 24, 70),
    Caption("DC%d:", 8, 74, 44).Rows(12, 24, 1),
    Value("Label_IVCurve_DC%d", 56, 74, 50).Holds("255").Rows(12, 24, 1),
    Edit("Edit_IVCurve_DC%d", "", 120, 72, 60).Rows(12, 24, 1),
};

// Worked value: 80 + 16 × 25 + 10 = 490. That is the image top, sixteen 25 px rows and a 10 px
// margin. The display group uses the same height, so the two groups are equally tall.
constexpr int WiringHeight = ImageTop + 16 * ImageDy + 10;

// The third field is the group's height. The three Page2 entries have fifth fields 0, 500 and 760,
// with widths 250, 250 and 195. The IV curve group is the only one here on Page5.
constexpr Group kGroups[] = {
    {"Group_PVArrayWiring", "", WiringHeight, Page::Page2, 0, 700, 250, kWiring},
    {"Group_PVArrayDisplay", "", WiringHeight, Page::Page2, 500, 700, 250, kDisplay},
    {"Group_StringNumSet", "MPP Mode Setting", 371, Page::Page2, 760, 700, 195, kStringNumSet},
    {"Group_IV_Curve", "IV Curve", 74 + 12 * 24 + 8, Page::Page5, 1120, 700, 260, kIvCurve},
};

}  // namespace

// Returns a view of the static table. The span therefore stays valid for the whole program and
// lists the groups in declaration order.
std::span<const Group> ServiceWiringGroups()
{
    return kGroups;
}

}  // namespace forms
