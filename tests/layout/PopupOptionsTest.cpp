// The option items of the design-mode menu: what each sets and applies, and
// that the options are saved with the mode when the window closes in design
// mode only.
#include "tests/layout/ProfileFixture.h"

#include "platform/IniFile.h"
#include "platform/StatusPanels.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace {

// What an item leaves on a control (by name; the status bar's panel 8 without one).
struct Effect {
    // kind selects the check Check runs: label text, width, visibility, or Open, meaning visible
    // at the tag's full height.
    enum Kind { Text, Width, Shown, Open } kind;
    const char* control;
    QString text;
    // number holds the width for Width and 1 or 0 for Shown; Text and Open leave it at 0.
    int number = 0;
};
Effect Text(const char* control, const char* text)
{
    return {Effect::Text, control, QString::fromUtf8(text)};
}
Effect Width(const char* control, int width)
{
    return {Effect::Width, control, {}, width};
}
Effect Shown(const char* control, bool shown)
{
    return {Effect::Shown, control, {}, shown ? 1 : 0};
}
// Shown at its full height.
Effect Open(const char* control)
{
    return {Effect::Open, control, {}};
}

template <class T>
std::function<int(const StationState&)> Member(T StationState::*member)
{
    // The getter casts the field to int, so fields of different types can all be compared with
    // OptionCase::value.
    return [member](const StationState& s) { return static_cast<int>(s.*member); };
}

struct OptionCase {
    // tag is the menu action's tag, which the test finds by searching every submenu.
    int tag;
    std::function<int(const StationState&)> member;  // what the item sets; none for captions only
    // value is what member must read after the trigger, and also the value a step hook must
    // record.
    int value;
    std::vector<Effect> effects;
    int step = 0;  // the step of another subsystem's options that the item runs
};

// In table order; an option's last item gives what is saved.
const std::vector<OptionCase>& Cases()
{
    using S = StationState;
    // The rows run in order on one window, so each row sees what earlier rows left. For example,
    // 1037 sets the title style while AcDisplayMode is still 2 from 1032, so Label19 stays
    // Voltage(L-N); after 1030 resets it, the same labels read Voltage.
    static const std::vector<OptionCase> cases = {
        {1010, Member(&S::ShowVersionDateCode), 0, {Open("Group_Version")}},
        {1011, Member(&S::ShowVersionDateCode), 1, {Open("Group_Version")}},
        {1026, Member(&S::ShowConstVolt), 0, {Shown("Group_ConstVolt", false)}},
        {1025, Member(&S::ShowConstVolt), 1, {Shown("Group_ConstVolt", true)}},
        {1020, Member(&S::SinglePhaseLayout), 0, {Open("Group_Status")}},
        {1021, Member(&S::SinglePhaseLayout), 1, {Open("Group_Status")}},
        {1032,
         Member(&S::AcDisplayMode),
         2,
         {Text("Label19", "Voltage(L-N)"), Text("Label54", "Voltage(L-N)"), Shown("Label_VacR_Out", true),
          Shown("Label_VacT_GridRed", true)}},
        // A title item changes only the titles.
        {1037,
         Member(&S::AcTitleStyle),
         1,
         {Text("Label_GetAC1", "VAB"), Text("Label_GetAC3", "VAC"), Text("Label19", "Voltage(L-N)"),
          Shown("Label_VacR_Out", true)}},
        {1030,
         Member(&S::AcDisplayMode),
         0,
         {Text("Label19", "Voltage"), Shown("Label_VacR_Out", false), Text("Label_GetAC1", "VAB")}},
        {1036, Member(&S::AcTitleStyle), 0, {Text("Label_GetAC2", "Output 2"), Text("Label19", "Voltage")}},
        {1032, Member(&S::AcDisplayMode), 2, {Text("Label153", "Voltage(L-N)")}},
        {1038, Member(&S::AcDisplayMode), 3, {Text("Label153", "Voltage"), Shown("Label_VacS_Out", false)}},
        {1120,
         nullptr,
         0,
         {Open("Group_Temper1"), Text("Label_TemperTitle11", "Ambient"), Text("Label_TemperTitle13", "Boost/Buck"),
          Text("Label_TemperTitle14", "Inverter")}},
        {1121,
         nullptr,
         0,
         {Open("Group_Temper2"), Text("Label_TemperTitle21", "T_NTC1"), Text("Label_TemperTitle28", "T_NTC8")}},
        {1211, Member(&S::WriteLock), 0, {Text(nullptr, "Ind+ 1% , Unlock")}},
        {1210, Member(&S::WriteLock), 1, {Text(nullptr, "Ind+ 1% , Lock")}},
        {2010, Member(&S::ReclosureRate), 10, {Open("Group_Country")}},
        {2013, Member(&S::ShowLanguageRow), 0, {Shown("Label_ShowLang", false), Shown("Combo_LanguageSelect", false)}},
        {2012,
         Member(&S::ShowLanguageRow),
         1,
         {Shown("Label_LanguageSelect", true), Shown("Label_StartUpTime", false)}},
        {2015, Member(&S::ShowStartUpTimeRow), 0, {Shown("Edit_StartUpTime", false), Shown("Label_ShowLang", true)}},
        {2014, Member(&S::ShowStartUpTimeRow), 1, {Shown("Label_StartUpTime_Title", true)}},
        {2022,
         Member(&S::VacProtectLayout),
         1,
         {Open("Group_UacProtection"), Width("Group_UacProtection", 520), Width("Label_UacProtection", 520),
          Shown("GroupBox39", true)},
         9},
        // The second slow stage stays as it was, outside the narrow group.
        {2021,
         Member(&S::VacProtectLayout),
         0,
         {Width("Group_UacProtection", 255), Width("Label_UacProtection", 255), Shown("GroupBox39", true),
          Open("Group_UacProtection")},
         9},
        {2023, Member(&S::VacProtectLayout), 2, {Width("Group_UacProtection", 520), Shown("GroupBox39", false)}, 9},
        {2024, Member(&S::VacProtectLayout), 3, {Width("Label_UacProtection", 520), Shown("GroupBox39", false)}, 9},
        {2030, Member(&S::FreqProtectLabelStyle), 0, {Open("Group_FreqProtection")}, 10},
        {2032, Member(&S::FreqProtectLabelStyle), 2, {}, 10},
        {2031, Member(&S::FreqProtectLabelStyle), 1, {}, 10},
        {2180, Member(&S::FanFailRange), 0, {Open("Group_FanFail")}, 10},
        {2181, Member(&S::FanFailRange), 1, {}, 10},
        {3001, Member(&S::CosPhiPolarity), 1, {Text(nullptr, "Ind- 1% , Lock")}},
        {3000, Member(&S::CosPhiPolarity), 0, {Text(nullptr, "Ind+ 1% , Lock")}},
        {3002, Member(&S::CosPhiResolution), 0, {Text(nullptr, "Ind+ 1% , Lock")}},
        {3003, Member(&S::CosPhiResolution), 1, {Text(nullptr, "Ind+ 0.1% , Lock")}},
        {3010,
         Member(&S::ReactiveModeStyle),
         0,
         {Open("Group_ReactivePower"), Shown("Combo_ReactiveMode", true), Shown("Combo_ReactiveModeForJapan", false)}},
        {3011,
         Member(&S::ReactiveModeStyle),
         1,
         {Shown("Combo_ReactiveMode", false), Shown("Combo_ReactiveModeForJapan", true)}},
        {3020, Member(&S::QofULabelStyle), 0, {Open("Group_QUCtrl")}, 10},
        {3021, Member(&S::QofULabelStyle), 1, {}, 10},
        {5110,
         Member(&S::PowerMeterPhases),
         3,
         {Open("Group_PowerMeterInfo"), Shown("Group_PowerMeterOutput2", true), Shown("Group_PowerMeterOutput3", true),
          Width("Group_PowerMeterGainReocrd", 370), Width("Label_PowerMeterInfo", 500),
          Width("Group_PowerMeterInfo", 500)}},
        // Narrower, and still open at its full height.
        {5111,
         Member(&S::PowerMeterPhases),
         1,
         {Open("Group_PowerMeterInfo"), Shown("Group_PowerMeterOutput2", false),
          Shown("Group_PowerMeterOutput3", false), Width("Group_PowerMeterGainReocrd", 120),
          Width("Label_PowerMeterInfo", 270), Width("Group_PowerMeterInfo", 270)}},
        {50210, Member(&S::JapanUserSettingVariant), 0, {Open("Group_JapUserSet")}, 7},
        {50211, Member(&S::JapanUserSettingVariant), 1, {}, 7},
        {50212, Member(&S::JapanUserSettingVariant), 2, {}, 7},
        {50214, Member(&S::JapanUserSettingVariant), 3, {}, 7},
        {50213, Member(&S::JapanUserSettingVariant), 10, {}, 7},
    };
    return cases;
}

// The keys the options are saved under, with the values the table leaves.
const std::vector<std::tuple<const char*, const char*, int>> SavedKeys = {
    {"Write", "VersionShowDateCode", 1},
    {"Inverter", "State", 1},
    {"ConstVlot", "show", 1},
    {"Write", "ShowAcMode", 3},
    {"Write", "ShowAcTitle", 0},
    {"Write", "Permission", 1},
    {"reclosureTime", "Rate", 10},
    {"Language", "Select", 1},
    {"StartUpTime", "Select", 1},
    {"VacProtect", "set", 3},
    {"Write", "ShowGsFacMode", 1},
    {"Write", "FanFailOption", 1},
    {"Reactive", "CosPhiSet", 1},
    {"Write", "ReactivePowerMode", 1},
    {"Write", "ShowQofUMode", 1},
    {"Write", "PowerMeterMode", 1},
    {"JapanUserSettingMode", "Mode", 10},
};

// The groups of subsystems not in the window yet, stood in by plain panels
// with the controls the options change; a group the window has is its own.
void AddStandIns(TForm_Main& form)
{
    QWidget* canvas = form.Scroll_Page2->Canvas();
    // built looks up a control the window already has, by name.
    const auto built = [&form](const char* name) { return FindControl<QWidget>(&form, QString::fromLatin1(name)); };
    const auto panel = [canvas, built](const char* name, int tag) -> GroupPanel* {
        if (built(name))
            return nullptr;
        auto* p = new GroupPanel(canvas);
        p->setObjectName(QString::fromLatin1(name));
        SetTag(p, tag);
        p->setGeometry(0, 0, 300, ClosedPanelHeight);
        p->hide();
        return p;
    };
    const auto add = [](QWidget* into, const char* name, QWidget* control) {
        // add owns the control it is given: it either parents it or deletes it.
        if (!into) {
            delete control;
            return;
        }
        control->setParent(into);
        control->setObjectName(QString::fromLatin1(name));
        control->setGeometry(0, 0, 100, 20);
    };
    GroupPanel* uac = panel("Group_UacProtection", 400);
    add(uac, "Label_UacProtection", new QLabel);
    add(uac, "GroupBox39", new QWidget);
    GroupPanel* meter = panel("Group_PowerMeterInfo", 300);
    add(meter, "Label_PowerMeterInfo", new QLabel);
    for (const char* name : {"Group_PowerMeterGainReocrd", "Group_PowerMeterOutput2", "Group_PowerMeterOutput3"})
        add(meter, name, new QWidget);
    GroupPanel* country = panel("Group_Country", 300);
    for (const char* name : {"Label_ShowLang", "Label_LanguageSelect", "Label_StartUpTime_Title", "Label_StartUpTime"})
        add(country, name, new QLabel);
    add(country, "Combo_LanguageSelect", new QComboBox);
    add(country, "Edit_StartUpTime", new QLineEdit);
    GroupPanel* reactive = panel("Group_ReactivePower", 300);
    add(reactive, "Combo_ReactiveMode", new QComboBox);
    add(reactive, "Combo_ReactiveModeForJapan", new QComboBox);
    panel("Group_FreqProtection", 300);
    panel("Group_FanFail", 200);
    panel("Group_QUCtrl", 250);
    panel("Group_JapUserSet", 1150);
}

// The options set from the menu in the privileged mode (true) or in an ordinary one.
class PopupOptions : public ProfileWindowFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        // closed gives every page number the same layout text, FullLayoutText with an empty list.
        const auto closed = [](int) { return FullLayoutText({}); };
        WriteModes("[Write]\r\nShowAcMode=0\r\n", closed, closed);
        // AddStandIns is handed to the fixture as BeforeWiring, to be run during Start.
        BeforeWiring = AddStandIns;
        Start();
        // The options of the grid settings and the Japanese market run in steps of their own.
        for (int step : {7, 9, 10})
            window->Wires.AddModeStep(step, [this, step](TForm_Main& f) {
                // A hook records its step and what the current row's member reads when the hook
                // runs; rows without a member, and the time between rows, record nothing.
                if (current && current->member)
                    ran.emplace_back(step, current->member(f));
            });
        // Only the privileged mode gets an answer for the input dialog, and only there must design
        // mode follow.
        if (GetParam())
            dialogs.InputAnswers.push_back(QStringLiteral("3333"));
        ChooseMode(Mode());
        ASSERT_EQ(window->DesignMode, GetParam() ? 1 : 0);
        // The menu fills as it opens.
        window->ScrollPopMenu->popup(QPoint(0, 0));
        // It is hidden at once, since only the filling is needed.
        window->ScrollPopMenu->hide();
    }

    QString Mode() const { return GetParam() ? QStringLiteral("MegaPilot") : QStringLiteral("Service3P"); }

    void Check(const Effect& e, int tag)
    {
        if (!e.control) {
            EXPECT_EQ(window->StatusBar->Panel(8), e.text) << tag;
            return;
        }
        QWidget* control = Named(QString::fromLatin1(e.control));
        ASSERT_NE(control, nullptr) << e.control;
        switch (e.kind) {
        // Text effects assume the named control is a QLabel.
        case Effect::Text: EXPECT_EQ(static_cast<QLabel*>(control)->text(), e.text) << tag << " " << e.control; break;
        case Effect::Width: EXPECT_EQ(control->width(), e.number) << tag << " " << e.control; break;
        case Effect::Shown: EXPECT_EQ(!control->isHidden(), e.number == 1) << tag << " " << e.control; break;
        case Effect::Open:
            EXPECT_FALSE(control->isHidden()) << tag << " " << e.control;
            // Open means not hidden and exactly as tall as the control's tag.
            EXPECT_EQ(control->height(), Tag(control)) << tag << " " << e.control;
            break;
        }
    }

    // current is the row being run, read by the step hooks; ran collects the (step, value) pairs
    // those hooks saw during one trigger.
    const OptionCase* current = nullptr;
    std::vector<std::pair<int, int>> ran;
};

TEST_P(PopupOptions, EachItemSetsItsOptionAppliesItAndTheModeKeepsItOnlyInDesignMode)
{
    // The mode file's bytes are kept to show that an ordinary mode writes nothing when the window
    // closes.
    const QByteArray before = folder.Read(Mode() + "/MonitorSet.MMS");
    // ReclosureRate starts at 100, so item 2010 is seen to change it to 10.
    window->ReclosureRate = 100;
    for (const OptionCase& c : Cases()) {
        QAction* item = nullptr;
        // The search is breadth first: submenu actions are appended until an action with the row's
        // tag turns up.
        QList<QAction*> pending = window->ScrollPopMenu->actions();
        while (!pending.isEmpty() && !item) {
            QAction* action = pending.takeFirst();
            if (action->menu())
                pending << action->menu()->actions();
            else if (Tag(action) == c.tag)
                item = action;
        }
        ASSERT_NE(item, nullptr) << c.tag;
        current = &c;
        // ran is cleared before each trigger, so only that item's step calls count.
        ran.clear();
        item->trigger();
        if (c.member) {
            EXPECT_EQ(c.member(*window), c.value) << c.tag;
        }
        for (const Effect& e : c.effects)
            Check(e, c.tag);
        // A row with a step expects exactly one hook call, carrying the row's value; every other
        // row expects none.
        const std::vector<std::pair<int, int>> expected =
            c.step ? std::vector<std::pair<int, int>>{{c.step, c.value}} : std::vector<std::pair<int, int>>{};
        EXPECT_EQ(ran, expected) << c.tag;
    }
    current = nullptr;

    // FormClose must agree to close; in design mode that is when the options are written into the
    // mode's MonitorSet.MMS.
    ASSERT_TRUE(window->FormClose());
    const QString path = folder.Path(Mode() + "/MonitorSet.MMS");
    if (!GetParam()) {
        EXPECT_EQ(folder.Read(Mode() + "/MonitorSet.MMS"), before);
        return;
    }
    const IniFile saved(path);
    // Each key holds what the last row of its option left; for example, VacProtect/set is 3 from
    // row 2024 and Reactive/CosPhiSet is 1 from row 3003.
    for (const auto& [section, key, value] : SavedKeys)
        EXPECT_EQ(saved.ReadString(QString::fromLatin1(section), QString::fromLatin1(key)), QString::number(value))
            << section << "/" << key;
    // Captions and the power factor's sign are not kept with the mode.
    EXPECT_FALSE(saved.HasSection(QStringLiteral("Temperature")));
}

// The suite runs twice: once in the privileged mode, named Design, and once in an ordinary one,
// named Ordinary.
INSTANTIATE_TEST_SUITE_P(Modes, PopupOptions, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return info.param ? std::string("Design") : std::string("Ordinary");
});

}  // namespace
