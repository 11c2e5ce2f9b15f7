// PV string wiring, MPP trackers and the IV-curve string counts: the layouts as
// pure functions, then the groups against the simulated inverter.
#include "tests/service/ServiceFixture.h"

#include "platform/ImageControl.h"
#include "service/PvWiring.h"
#include "shell/Formwait.h"

namespace {

using Written = std::vector<std::pair<int, int>>;
using service::LayoutWiring;
using service::Placement;

// Checks the PV wiring layouts as pure functions, then the wiring, tracker and IV-curve groups
// against the simulated inverter. LayoutWiring takes a preset (or 0) and the string count of each
// DC input. It yields placements for the string images, display labels and input labels, plus the
// headers and group widths. Counts pads a short list with zeros to the full input array, and At
// reduces a placement to (shown, left, top) for comparison. ConnectionLines and Divisors give the
// tracker drawing and the tracker-count choices, which the fixture tests then check as drawn
// widgets, pending commands and register writes.
std::array<int, service::WiringInputs> Counts(std::initializer_list<int> first)
{
    std::array<int, service::WiringInputs> counts{};
    std::copy(first.begin(), first.end(), counts.begin());
    return counts;
}

std::tuple<bool, int, int> At(const Placement& p)
{
    return {p.shown, p.left, p.top};
}

// Preset A puts image n at left 50, top 80 + 25n for n below 9, and images 9 to 17 in a second
// column at left 120. The input labels read 1 to 9, and no display label is drawn.
TEST(WiringLayout, PresetATwoColumnsOfNine)
{
    const auto l = LayoutWiring(service::WiringPresetA, Counts({3, 3}));
    for (int n = 0; n < 9; ++n) {
        EXPECT_EQ(At(l.images[n]), std::make_tuple(true, 50, 80 + 25 * n)) << n;
        EXPECT_EQ(At(l.images[9 + n]), std::make_tuple(true, 120, 80 + 25 * n)) << n;
        EXPECT_TRUE(l.inputs[n].shown);
        EXPECT_EQ(l.inputs[n].text, QString::number(n + 1));
    }
    for (int n = 18; n < 64; ++n)
        EXPECT_FALSE(l.images[n].shown) << n;
    for (int n = 0; n < 64; ++n)
        EXPECT_FALSE(l.display[n].shown) << n;
    EXPECT_FALSE(l.inputs[9].shown);
    EXPECT_EQ(QStringList(l.headers.begin(), l.headers.end()), QStringList({"DC1", "DC2", "", "", "", ""}));
    EXPECT_EQ(l.wiringWidth, 250);
    EXPECT_EQ(l.displayWidth, 0);
}

// Three strings per column, with columns 70 apart. Image 5 is the third of column two, at left 120
// and top 80 + 25 * 2 = 130; image 8 ends column three at left 190. Images 9 to 11 stay hidden,
// and the second block starts at image 12, left 260.
TEST(WiringLayout, PresetBColumnsOfThreeWithTheSecondBlockByTheFirstInputsCount)
{
    const auto l = LayoutWiring(service::WiringPresetB, Counts({14}));
    EXPECT_EQ(At(l.images[0]), std::make_tuple(true, 50, 80));
    EXPECT_EQ(At(l.images[5]), std::make_tuple(true, 120, 130));
    EXPECT_EQ(At(l.images[8]), std::make_tuple(true, 190, 130));
    for (int n = 9; n < 12; ++n)
        EXPECT_FALSE(l.images[n].shown) << n;
    // 14 - 10 = 4: strings 13 to 17 of the second block.
    EXPECT_EQ(At(l.images[12]), std::make_tuple(true, 260, 80));
    EXPECT_EQ(At(l.images[16]), std::make_tuple(true, 330, 105));
    EXPECT_FALSE(l.images[17].shown);
    EXPECT_FALSE(l.images[20].shown);
    for (int b = 0; b < 16; ++b)
        EXPECT_FALSE(l.inputs[b].shown) << b;
    EXPECT_EQ(QStringList(l.headers.begin(), l.headers.end()),
              QStringList({"1~3", "4~6", "7~9", "10~12", "13~15", "16~18"}));
    EXPECT_EQ(l.wiringWidth, 490);
}

// With no preset, each DC input gets a row at top 80 + 25 * input, and its strings go 70 apart
// from left 50. Input 2, with six strings, holds images 3 to 8, the sixth at 50 + 70 * 5 = 400;
// input 3 holds images 9 to 12, the fourth at 260. Display labels are named DC<input>_<string>,
// and input labels keep their text even when hidden, as DC6 does here.
TEST(WiringLayout, PerInputRowsAndWidthsFollowTheLastWideInput)
{
    const auto l = LayoutWiring(0, Counts({3, 6, 4}));
    EXPECT_EQ(l.wiringWidth, 340);
    EXPECT_EQ(l.displayWidth, 350);
    EXPECT_EQ(At(l.images[2]), std::make_tuple(true, 190, 80));
    EXPECT_EQ(At(l.images[3]), std::make_tuple(true, 50, 105));
    EXPECT_EQ(At(l.images[8]), std::make_tuple(true, 400, 105));
    EXPECT_EQ(At(l.images[12]), std::make_tuple(true, 260, 130));
    EXPECT_FALSE(l.images[13].shown);
    EXPECT_EQ(At(l.display[3]), std::make_tuple(true, 30, 105));
    EXPECT_EQ(l.display[3].text, "DC2_1");
    EXPECT_EQ(l.display[12].text, "DC3_4");
    EXPECT_TRUE(l.inputs[2].shown);
    EXPECT_FALSE(l.inputs[3].shown);
    EXPECT_EQ(l.inputs[5].text, "DC6");

    // More than 64 strings: those past the 64th are not drawn.
    const auto full = LayoutWiring(0, Counts({6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6}));
    EXPECT_TRUE(full.images[63].shown);
    EXPECT_EQ(At(full.images[63]), std::make_tuple(true, 50 + 70 * 3, 80 + 25 * 10));
}

TEST(MppConnection, InputsJoinWithinATrackerAndOddCountsDrawNothing)
{
    // Lines starting at x 10 are per-input stubs. Every other line joins two inputs, and its y1 =
    // 10 + 20 * (input - 1) identifies the upper one. Twelve inputs over six trackers give two
    // inputs per tracker, so joins start at 1, 3, ... 11. One tracker joins all twelve: 12 stubs
    // plus 11 joins. More trackers than inputs, or zero trackers, draw nothing.
    const std::vector<QLine> lines = service::ConnectionLines(12, 6);
    std::vector<int> joined;
    int stubs = 0;
    for (const QLine& line : lines) {
        if (line.x1() == 10)
            ++stubs;
        else
            joined.push_back((line.y1() - 10) / 20 + 1);
    }
    EXPECT_EQ(stubs, 12);
    EXPECT_EQ(joined, (std::vector<int>{1, 3, 5, 7, 9, 11}));  // 1-2, 3-4, ... 11-12
    EXPECT_EQ(service::ConnectionLines(12, 1).size(), 12u + 11u);
    EXPECT_TRUE(service::ConnectionLines(3, 6).empty());
    EXPECT_TRUE(service::ConnectionLines(12, 0).empty());
    // Divisors lists the tracker counts an input count splits into evenly; 0 has none.
    EXPECT_EQ(service::Divisors(12), (std::vector<int>{1, 2, 3, 4, 6, 12}));
    EXPECT_TRUE(service::Divisors(0).empty());
}

class PvWiring : public ServiceFixture {};

// Counts how often a widget is shown.
struct ShowCounter : QObject {
    int shows = 0;
    // Adding the bool counts one per Show event, and returning false passes every event on to the
    // window, so the counter only observes.
    bool eventFilter(QObject*, QEvent* event) override
    {
        shows += event->type() == QEvent::Show;
        return false;
    }
};

TEST_F(PvWiring, StringSwitchTogglesItsBitOnlyAfterAUsableReadAndTheWaitWindowCloses)
{
    ChooseSerial(window->Radio_ComRS485);
    ShowOnly({"Group_PVArrayWiring", "Group_PVArrayDisplay"});
    auto* string17 = Named<ImageControl>("Image162");
    ASSERT_NE(string17, nullptr);
    EXPECT_EQ(Tag(string17), 118);
    TForm_wait waitWindow;
    // The stack-local wait window is installed as Form_wait and reset to nullptr at the end, so
    // nothing outside this test keeps a pointer to it.
    Form_wait = &waitWindow;
    ShowCounter counter;
    waitWindow.installEventFilter(&counter);
    std::vector<bool> waitShown;
    // The callback gets the cycle number. Cycle 1 makes the two clicks, cycle 2 the faulted one,
    // and every call first records whether the wait window is open.
    Connect(3, [&](int cycle) {
        waitShown.push_back(waitWindow.isVisible());
        if (cycle == 1) {
            emit string17->clicked();
            EXPECT_EQ(TakePending(), std::make_tuple(48945, 17, int(ActStringSwitch)));
            emit string17->clicked();
        } else if (cycle == 2) {
            // The read before the write brings no usable reply: nothing is written.
            bus.SetFault(1, {sim::FaultKind::Exception, 1});
            emit string17->clicked();
        }
    });
    // Only one write reaches 48945 over the three cycles, and it leaves the register at 2; the
    // faulted read in cycle 2 blocks that cycle's write.
    EXPECT_EQ(bus.Holding(1, 48945), 2);
    int writes = 0;
    for (const auto& [reg, value] : Writes())
        writes += reg == 48945;
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(waitShown, (std::vector<bool>{false, false, false}));
    // Shown by both switches, closed by the drawing after each.
    EXPECT_EQ(counter.shows, 2);
    EXPECT_FALSE(waitWindow.isVisible());
    Form_wait = nullptr;

    // The pictures: strings 0 and 2 on, 17 now on too; preset A places and shows 18 images.
    const auto picture = [&](const char* image) {
        return Named<ImageControl>(QString::fromLatin1(image))->Picture().convertToFormat(QImage::Format_RGB32);
    };
    const QImage on = service::StringSwitchPicture(true), off = service::StringSwitchPicture(false);
    EXPECT_EQ(picture("Image_StringSwitch001"), on);
    EXPECT_EQ(picture("Image_StringSwitch02"), off);
    EXPECT_EQ(picture("Image_StringSwitch03"), on);
    EXPECT_EQ(picture("Image162"), on);
    EXPECT_EQ(picture("Image_StringSwitchON"), on);
    EXPECT_EQ(picture("Image_StringSwitchOFF"), off);
    EXPECT_TRUE(IsShown(string17));
    // Image162 stands where preset A places image 17: second column, top 80 + 25 * 8 = 280.
    EXPECT_EQ(string17->pos(), QPoint(120, 80 + 25 * 8));
    EXPECT_FALSE(IsShown(Named("Image163")));
    EXPECT_EQ(Named("Group_PVArrayWiring")->width(), 250);
    EXPECT_EQ(TextOf("Label_PVArray_TripTime"), "30 min");
    EXPECT_EQ(TextOf("Label_WiringDC9"), "9");
    EXPECT_FALSE(IsShown(Named("Label_WiringDC10")));
    // The state bit of string 1 paints its display label red.
    EXPECT_EQ(ColourOf("Label_PvDisplayA01"), ColourRed);
    EXPECT_EQ(ColourOf("Label_PvDisplayA00"), ColourSilver);
}

TEST_F(PvWiring, TrackersListTheDivisorsDrawTheJoinsAndWriteInputsPerTracker)
{
    ConnectLoopback();
    ShowOnly({"Group_StringNumSet", "Group_IV_Curve"});
    EXPECT_EQ(Read("ReadGroup_StringNumSet"), 0);
    EXPECT_EQ(Read("DrawStringNumSet"), 0);
    // The read reports 12 inputs and 6 trackers, and the combo then lists the divisors of 12.
    EXPECT_EQ(window->DcInputCount, 12);
    EXPECT_EQ(window->MppCount, 6);
    EXPECT_EQ(TextOf("Label_StringNumSet"), "6");
    auto* combo = Named<QComboBox>("Combo_StringNumSet");
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    EXPECT_EQ(items, QStringList({"1", "2", "3", "4", "6", "12"}));
    const auto* picture = Named<ImageControl>("Image_StringNumSet");
    EXPECT_EQ(picture->Pixel(40, 20), ColourBlack);            // 1-2 joined
    EXPECT_EQ(picture->Pixel(40, 40), ColourValue(0xFFFFFF));  // 2-3 apart
    EXPECT_EQ(picture->Pixel(25, 230), ColourBlack);           // the stub of input 12
    EXPECT_TRUE(IsShown(Named("Label_StrNumDC12")));

    // Item 5 is "12" and item 4 is "6", yet they queue 0 and 2 to register 822, so the written
    // value is not the item text.
    Pick("Combo_StringNumSet", 5);
    EXPECT_EQ(TakePending(), std::make_tuple(822, 0, int(ActWriteRegister)));
    Pick("Combo_StringNumSet", 4);
    EXPECT_EQ(TakePending(), std::make_tuple(822, 2, int(ActWriteRegister)));

    // A tracker count left above a smaller input count draws nothing.
    window->DcInputCount = 3;
    window->MppCount = 4;
    EXPECT_EQ(Read("DrawStringNumSet"), 0);
    EXPECT_EQ(picture->Pixel(40, 20), ColourBlack);
    EXPECT_FALSE(IsShown(Named("Label_StrNumDC4")));

    // IV-curve string counts: one byte each, written into their half of the word.
    EXPECT_EQ(Read("ReadGroup_IV_Curve"), 0);
    EXPECT_EQ(TextOf("Label_IVCurve_DC1"), "9");
    EXPECT_EQ(TextOf("Label_IVCurve_DC3"), "0");
    EXPECT_EQ(TextOf("Label_IVCurve_Strings"), "18");
    // 300 does not fit in a byte, so it is refused with one message and nothing pending.
    Enter("Edit_IVCurve_DC1", "300");
    EXPECT_EQ(TakePending(), std::make_tuple(0, 0, 0));
    EXPECT_EQ(dialogs.Messages.size(), 1);
    // DC1 goes to register 48931 with PendingValue2 1. 44 is 0x2C and lands in the low byte, while
    // the 0x09 already there stays in the high byte, giving 0x092C. DC4 goes to 48932 with
    // PendingValue2 2, as a byte write.
    Enter("Edit_IVCurve_DC1", "44");
    EXPECT_EQ(Link().PendingCommand.PendingValue2, 1);
    EXPECT_EQ(ColourOf("Label_IVCurve_DC1"), ColourRed);
    bus.ClearRequests();
    EXPECT_EQ(RunPending(), 0);
    EXPECT_EQ(Writes(), (Written{{48931, 0x092C}}));
    Enter("Edit_IVCurve_DC4", "7");
    EXPECT_EQ(Link().PendingCommand.PendingValue2, 2);
    EXPECT_EQ(TakePending(), std::make_tuple(48932, 7, int(ActWriteByte)));
    Press("Btn_IVCurve_Run");
    EXPECT_EQ(Link().PendingCommand.PendingAction, ActIvCurveRun);
}

}  // namespace
