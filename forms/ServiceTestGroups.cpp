// Raw converter counts and the test-value windows (service views of the Main page).
#include "forms/Groups.h"
#include "forms/ServiceCaption.h"

namespace forms {
namespace {

using service_captions::Caption;

// 65535 is the largest 16-bit unsigned value.
constexpr const char* Count = "65535";

// ---- ADC count ----------------------------------------------------------------
// Five columns of blocks: grid-side outputs and P bus, output-side outputs and
// N bus, then the twelve DC inputs four to a column.

constexpr int Col = 150, Top = 40, Line = 16, CaptionW = 64, ValueX = 76, ValueW = 60;

// A title line of 18 plus one 16 px line per value and a 6 px gap: grid blocks 88, output blocks
// 56, input blocks 72.
constexpr int GridBlock = 18 + 4 * Line + 6;
constexpr int OutBlock = 18 + 2 * Line + 6;
constexpr int InputBlock = 18 + 3 * Line + 6;

// Column 0 holds three grid blocks, then Pbus at y = 40 + 3 * 88 = 304. Column 1 holds three
// output blocks, then Nbus at 40 + 3 * 56 = 208. Columns 2 to 4 use start numbers 1, 5 and 9 so
// the same name patterns cover inputs 1 to 12. Captions without a start number repeat the same
// text in every block.
constexpr Control kAdc[] = {
    Caption("Repair Mode => ON", 8, 20),
    // Outputs on the grid side.
    Caption("Output%d(Grid)", 6, Top, 140).With(Bold).Rows(3, GridBlock, 1),
    Caption("Voltage:", 10, Top + 18, CaptionW).Rows(3, GridBlock),
    Caption("Current:", 10, Top + 18 + Line, CaptionW).Rows(3, GridBlock),
    Caption("Power:", 10, Top + 18 + 2 * Line, CaptionW).Rows(3, GridBlock),
    Caption("Volt(Red)", 10, Top + 18 + 3 * Line, CaptionW).Rows(3, GridBlock),
    Value("Label_Output%dAdcVolt", ValueX, Top + 18, ValueW).Holds(Count).Rows(3, GridBlock, 1),
    Value("Label_Output%dAdcCurr", ValueX, Top + 18 + Line, ValueW).Holds(Count).Rows(3, GridBlock, 1),
    Value("Label_Output%dAdcPower", ValueX, Top + 18 + 2 * Line, ValueW).Holds(Count).Rows(3, GridBlock, 1),
    Value("Label_Output%dAdcVRed", ValueX, Top + 18 + 3 * Line, ValueW).Holds(Count).Rows(3, GridBlock, 1),
    Caption("Pbus", 6, Top + 3 * GridBlock, 140).With(Bold),
    Caption("Voltage:", 10, Top + 3 * GridBlock + 18, CaptionW),
    Value("Label_PbusAdcVolt", ValueX, Top + 3 * GridBlock + 18, ValueW).Holds(Count),
    // Outputs on the output side.
    Caption("Output%d(Out)", Col + 6, Top, 140).With(Bold).Rows(3, OutBlock, 1),
    Caption("Voltage:", Col + 10, Top + 18, CaptionW).Rows(3, OutBlock),
    Caption("Volt(Red)", Col + 10, Top + 18 + Line, CaptionW).Rows(3, OutBlock),
    Value("Label_Output%dAdcVout", Col + ValueX, Top + 18, ValueW).Holds(Count).Rows(3, OutBlock, 1),
    Value("Label_Output%dAdcVoutRed", Col + ValueX, Top + 18 + Line, ValueW).Holds(Count).Rows(3, OutBlock, 1),
    Caption("Nbus", Col + 6, Top + 3 * OutBlock, 140).With(Bold),
    Caption("Voltage:", Col + 10, Top + 3 * OutBlock + 18, CaptionW),
    Value("Label_NbusAdcVolt", Col + ValueX, Top + 3 * OutBlock + 18, ValueW).Holds(Count),
    // DC inputs 1-4, 5-8, 9-12.
    Caption("Input%d", 2 * Col + 6, Top, 140).With(Bold).Rows(4, InputBlock, 1),
    Caption("Input%d", 3 * Col + 6, Top, 140).With(Bold).Rows(4, InputBlock, 5),
    Caption("Input%d", 4 * Col + 6, Top, 140).With(Bold).Rows(4, InputBlock, 9),
    Caption("Voltage:", 2 * Col + 10, Top + 18, CaptionW).Rows(4, InputBlock),
    Caption("Current:", 2 * Col + 10, Top + 18 + Line, CaptionW).Rows(4, InputBlock),
    Caption("Power:", 2 * Col + 10, Top + 18 + 2 * Line, CaptionW).Rows(4, InputBlock),
    Caption("Voltage:", 3 * Col + 10, Top + 18, CaptionW).Rows(4, InputBlock),
    Caption("Current:", 3 * Col + 10, Top + 18 + Line, CaptionW).Rows(4, InputBlock),
    Caption("Power:", 3 * Col + 10, Top + 18 + 2 * Line, CaptionW).Rows(4, InputBlock),
    Caption("Voltage:", 4 * Col + 10, Top + 18, CaptionW).Rows(4, InputBlock),
    Caption("Current:", 4 * Col + 10, Top + 18 + Line, CaptionW).Rows(4, InputBlock),
    Caption("Power:", 4 * Col + 10, Top + 18 + 2 * Line, CaptionW).Rows(4, InputBlock),
    Value("Label_Input%dAdcVolt", 2 * Col + ValueX, Top + 18, ValueW).Holds(Count).Rows(4, InputBlock, 1),
    Value("Label_Input%dAdcCurr", 2 * Col + ValueX, Top + 18 + Line, ValueW).Holds(Count).Rows(4, InputBlock, 1),
    Value("Label_Input%dAdcPower", 2 * Col + ValueX, Top + 18 + 2 * Line, ValueW).Holds(Count).Rows(4, InputBlock, 1),
    Value("Label_Input%dAdcVolt", 3 * Col + ValueX, Top + 18, ValueW).Holds(Count).Rows(4, InputBlock, 5),
    Value("Label_Input%dAdcCurr", 3 * Col + ValueX, Top + 18 + Line, ValueW).Holds(Count).Rows(4, InputBlock, 5),
    Value("Label_Input%dAdcPower", 3 * Col + ValueX, Top + 18 + 2 * Line, ValueW).Holds(Count).Rows(4, InputBlock, 5),
    Value("Label_Input%dAdcVolt", 4 * Col + ValueX, Top + 18, ValueW).Holds(Count).Rows(4, InputBlock, 9),
    Value("Label_Input%dAdcCurr", 4 * Col + ValueX, Top + 18 + Line, ValueW).Holds(Count).Rows(4, InputBlock, 9),
    Value("Label_Input%dAdcPower", 4 * Col + ValueX, Top + 18 + 2 * Line, ValueW).Holds(Count).Rows(4, InputBlock, 9),
};

// ---- Test values ----------------------------------------------------------------

constexpr int TestTop = 24, TestLine = 18;
// -32768 is the smallest 16-bit signed value.
constexpr const char* Signed = "-32768";

// Twelve rows, 18 apart from y = 24, so the last row is at 222.
constexpr Control kTestValue[] = {
    Caption("T%02d:", 10, TestTop, 40).Rows(12, TestLine),
    Value("Label_TestValN%d", 60, TestTop, 60).Holds(Signed).Rows(12, TestLine),
    // The fallback window's column lies right of the panel's width, never seen.
    Value("Label_TestVal%d", 210, TestTop, 60).Holds(Signed).Rows(12, TestLine).Hide(),
};

// Six named rows are shown. Six more rows with start 6 are hidden, and the group height, 24 + 6 *
// 18 + 10 = 142, fits only the shown six.
constexpr Control kTestValuePage6[] = {
    Caption("DC offset R:", 10, TestTop, 90),
    Caption("DC offset S:", 10, TestTop + TestLine, 90),
    Caption("DC offset T:", 10, TestTop + 2 * TestLine, 90),
    Caption("Compensate R:", 10, TestTop + 3 * TestLine, 90),
    Caption("Compensate S:", 10, TestTop + 4 * TestLine, 90),
    Caption("Compensate T:", 10, TestTop + 5 * TestLine, 90),
    Caption("T%02d:", 10, TestTop + 6 * TestLine, 90).Rows(6, TestLine, 6).Hide(),
    Value("Label_TestVal6_%d", 104, TestTop, 60).Holds(Signed).Rows(6, TestLine),
    Value("Label_TestVal6_%d", 104, TestTop + 6 * TestLine, 60).Holds(Signed).Rows(6, TestLine, 6).Hide(),
};

// Two columns of twelve; the second starts its numbering at 12, so the names run on from the first
// column. Its values end at 168 + 60 = 228, inside the width of 240.
constexpr Control kTestValueSpecify[] = {
    Caption("T%02d:", 10, TestTop, 40).Rows(12, TestLine),
    Value("Label_TestValFix%02d", 54, TestTop, 60).Holds(Signed).Rows(12, TestLine),
    Caption("T%02d:", 124, TestTop, 40).Rows(12, TestLine, 12),
    Value("Label_TestValFix%02d", 168, TestTop, 60).Holds(Signed).Rows(12, TestLine, 12),
};

// 24 + 12 * 18 + 10 = 250, enough for twelve rows plus a margin.
constexpr int TestHeight = TestTop + 12 * TestLine + 10;

}  // namespace

std::span<const Group> ServiceTestGroups()
{
    // static keeps the array alive after the call; without it the returned span would point at a
    // destroyed local. The ADC group is 40 + 264 + 50 = 354 high and 5 * 150 + 10 = 760 wide. The
    // next fifth values are 770, 980 and 1170, each being the previous fifth plus the previous
    // width plus 10.
    static constexpr Group groups[] = {
        {"Group_ADC", "ADC count", Top + 3 * GridBlock + 50, Page::Main, 0, 900, 5 * Col + 10, kAdc},
        {"Group_TestValue", "Test Value", TestHeight, Page::Main, 770, 900, 200, kTestValue},
        {"Group_TestValuePage6", "Test Value - Page 6", TestTop + 6 * TestLine + 10, Page::Main, 980, 900, 180,
         kTestValuePage6},
        {"Group_TestValueSpecify", "Test Value Specify 47/48", TestHeight, Page::Main, 1170, 900, 240,
         kTestValueSpecify},
    };
    return groups;
}

}  // namespace forms
