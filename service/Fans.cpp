// Fans: which have failed, the fan test and the noise control.
#include "service/Fans.h"

#include "platform/Controls.h"
#include "platform/GroupPanel.h"
#include "platform/Label.h"
#include "shell/Binder.h"
#include "shell/Formats.h"
#include "shell/Main.h"
#include "shell/Station.h"
#include "shell/Wiring.h"

#include <QCheckBox>
#include <QRadioButton>
#include <memory>

namespace service {
namespace {

using namespace groups;

// ---- Fan test -------------------------------------------------------------------
// The mode comes from the test register while "No Display" is not ticked, else
// from bit 15 of the fan drive.

constexpr std::uint16_t FanTestMode = 32;

// The test register is read only while the ModeFromTestRegister hook holds. The named After hooks
// run on each pass once the replies are in.
constexpr Request kFanTestRequests[] = {
    Holding(RegConstVoltControl).If(When::Hook, "ModeFromTestRegister").After("TestRegister"),
    Holding(RegFanDuty).EndsPassWhenInvalid().After("FanDrive"),
};
// The duty label shows the low byte of the fan-drive word, which is request 1.
constexpr Field kFanTestFields[] = {IntField("Label_FanDuty", 1, 0).From(Source::LowByte)};
// The two radios queue their action with no conversion. The duty edit's value is built by the
// "Duty" hook.
constexpr Editor kFanTestEditors[] = {
    {.control = "Radio_FanON", .event = Event::RadioDown, .convert = Convert::None, .action = ActFanOn},
    {.control = "Radio_FanOFF", .event = Event::RadioDown, .convert = Convert::None, .action = ActFanOff},
    IntEdit("Edit_FanDuty", RegFanDuty, "Label_FanDuty").Hooked("Duty"),
};
constexpr GroupSpec kFanTest = {"ReadGroup_FanTest", "Group_FanTest", "Fan Test...",
                                kFanTestRequests,    kFanTestFields,  kFanTestEditors};

// ---- Fan noise control ------------------------------------------------------------

constexpr Request kNoiseRequests[] = {Holding(RegFanNoiseControl)};
// One word carries both: bit 15 is the on/off switch and bits 0 to 14 hold the level.
constexpr Field kNoiseFields[] = {
    RadioField("Radio_FanNoiseCtrl_ON", "Radio_FanNoiseCtrl_OFF", 0, 0).Bits(15, 1),
    // Blue only from a usable reply: a stale level must not look fresh.
    IntField("Label_FanNoiseCtrl_Level", 0, 0, " %").Bits(0, 0x7FFF),
};
constexpr Editor kNoiseEditors[] = {
    ComboEdit("Combo_FanNoiseCtrl_Level", RegFanNoiseControl, "Label_FanNoiseCtrl_Level").Action(ActFanNoiseLevel),
    RadioEdit("Radio_FanNoiseCtrl_ON", RegFanNoiseControl, 1, ActFanNoiseSwitch),
    RadioEdit("Radio_FanNoiseCtrl_OFF", RegFanNoiseControl, 0, ActFanNoiseSwitch),
};
constexpr GroupSpec kNoise = {"ReadGroup_FanNoiseCtrl", "Group_FanNoiseCtrl", "Fan Noi...",
                              kNoiseRequests,           kNoiseFields,         kNoiseEditors};

// Only the radio for the wanted state is checked; exclusive radios uncheck the other. A null radio
// is skipped.
void Select(QRadioButton* on, QRadioButton* off, bool isOn)
{
    if (QRadioButton* radio = isOn ? on : off)
        radio->setChecked(true);
}

// ---- Fan failures --------------------------------------------------------------------

struct FanFail {
    // Internal F00..F31, then external F00..F31: bit n of word n / 16.
    std::vector<QLabel*> labels;
};

// Four input registers hold 64 failure bits. Label 37 reads bit 5 of word 2, which is external
// F05. Only a transport failure returns 1; a refused reply leaves the colours as they were.
int ReadFanFail(Modbus& link, const FanFail& fans)
{
    if (link.Request(RegFanFailBits, 4, FcReadInput) != 0)
        return 1;
    if (!link.ReplyOk(FcReadInput))
        return 0;
    for (std::size_t i = 0; i < fans.labels.size(); ++i) {
        const bool failed = (link.ReplyWord(static_cast<int>(i / 16)) >> (i % 16)) & 1;
        if (fans.labels[i])
            SetLabelColour(fans.labels[i], failed ? FanFailedColour : ColourButtonFace);
    }
    return 0;
}

struct FanFailWidths {
    QWidget* panel;
    QWidget* title;
    QWidget* internal;
    QWidget* external;
    std::vector<QLabel*> upper;  // F16 to F31 of both boxes
};

void SetWidth(QWidget* control, int width)
{
    if (control)
        control->resize(width, control->height());
}

}  // namespace

void RegisterFans(Wiring& wiring, Binder& bind, EditorTarget target)
{
    // The fans' labels when their group makes them.
    auto fans = std::make_shared<FanFail>();
    GroupPanel* failGroup = bind.Group("Group_FanFail");
    WhenMade(failGroup, [fans, bind]() mutable {
        // Internal labels come first and external ones are appended after them, so each label's
        // index matches its bit number.
        fans->labels = bind.Labels("Label_FanInt%1", 32, 0, 2);
        const std::vector<QLabel*> external = bind.Labels("Label_FanExt%1", 32, 0, 2);
        fans->labels.insert(fans->labels.end(), external.begin(), external.end());
    });
    wiring.AddReader({"ReadGroup_FanFail", {failGroup}, QStringLiteral("Fan Fail..."), [fans](ReaderContext& ctx) {
                          return ReadFanFail(ctx.link, *fans);
                      }});

    // Bound at the first mode change.
    const auto widths = wiring.BindLater<FanFailWidths>(bind, [fans, failGroup](Binder& b) {
        // The group's controls are made first so that the lookups below find them.
        MakePanelControls(failGroup);
        FanFailWidths w{failGroup, b.Get("Label_FanFailTitle"), b.Get("Group_FanInt"), b.Get("Group_FanOut"), {}};
        // The upper labels are collected only when all 64 fan labels were found; otherwise the
        // list stays empty and no labels are shown or hidden.
        if (fans->labels.size() == 64) {
            w.upper.assign(fans->labels.begin() + 16, fans->labels.begin() + 32);
            w.upper.insert(w.upper.end(), fans->labels.begin() + 48, fans->labels.end());
        }
        return w;
    });
    wiring.AddModeStep(10, [widths](TForm_Main& form) {
        // Fan ranges other than 0 and 1 leave the widths as they are.
        if (form.FanFailRange != 0 && form.FanFailRange != 1)
            return;
        const bool all = form.FanFailRange == 1;
        const FanFailWidths& w = **widths;
        // For range 1 the panel and title are 280 wide, the boxes 265, and F16 to F31 are shown.
        // For range 0 these are 150 and 140, and the upper labels are hidden.
        SetWidth(w.panel, all ? 280 : 150);
        // The narrow panel holds its title and only the first sixteen fans of each box.
        SetWidth(w.title, all ? 280 : 150);
        SetWidth(w.internal, all ? 265 : 140);
        SetWidth(w.external, all ? 265 : 140);
        for (QLabel* label : w.upper)
            SetShown(label, all);
    });

    // The fan test's controls when its group makes them.
    struct TestControls {
        QCheckBox* noDisplay = nullptr;
        QRadioButton* on = nullptr;
        QRadioButton* off = nullptr;
    };
    const std::shared_ptr<const TestControls> c =
        BindWhenMade<TestControls>(bind, bind.Group(kFanTest.panel), [](Binder& b) {
            return TestControls{b.Get<QCheckBox>("Check_FanTest_NoDisplay"), b.Get<QRadioButton>("Radio_FanON"),
                                b.Get<QRadioButton>("Radio_FanOFF")};
        });
    GroupHooks test;
    // With no checkbox found this is false, so the test register is never read.
    test.when["ModeFromTestRegister"] = [c](const ReaderContext&) {
        return c->noDisplay && !c->noDisplay->isChecked();
    };
    test.after["TestRegister"] = [c](ReaderContext&, const Pass& pass) {
        // A test register whose low byte equals FanTestMode checks ON; any other value checks OFF.
        if (pass.replies[0].usable)
            Select(c->on, c->off, (pass.replies[0].Word(0) & 0xFF) == FanTestMode);
        return 0;
    };
    test.after["FanDrive"] = [c](ReaderContext& ctx, const Pass& pass) {
        const Reply& drive = pass.replies[1];
        // Neither the radios nor the station's duty change on an unusable reply.
        if (!drive.usable)
            return 0;
        if (c->noDisplay && c->noDisplay->isChecked())
            Select(c->on, c->off, (drive.Word(0) & 0x8000) != 0);
        // The duty is kept whether or not the radios follow the drive word.
        ctx.station.FanDuty = drive.Word(0) & 0xFF;
        return 0;
    };
    // The duty is one byte; the test bit goes with it while the test runs.
    test.edit["Duty"] = [c](const EditInput& in) {
        // "100" with ON checked becomes 100 + 0x8000 = 32868, written to the edit's register.
        // Values outside 0 to 255 are refused.
        const Conversion duty = WithinRange(WholeNumber(in.text), 0, 255, 1, in.text);
        if (!duty.ok)
            return EditResult{false, 0, 0, duty.refusal};
        return EditResult{true, in.reg, duty.value + (c->on && c->on->isChecked() ? 0x8000 : 0), {}};
    };
    RegisterGroup(wiring, bind, kFanTest, target, std::move(test));
    RegisterGroup(wiring, bind, kNoise, target);
}

}  // namespace service
