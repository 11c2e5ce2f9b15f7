// The program's wiring as the program builds it: nothing the shell calls is
// left unplugged, and nothing plugged in is left uncalled.
#include "forms/Groups.h"
#include "platform/GroupPanel.h"
#include "shell/PendingActions.h"
#include "tests/support/LoopHarness.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <set>

namespace {

// Codes of the enum whose cases come with subsystems not built yet.
const std::set<std::int32_t> CasesNotBuiltYet = {
};

// Group panels that no reader reads: the communication monitor, and the older
// product line's second and third output, which that line does not report.
const QSet<QString> GroupsWithoutReader = {QStringLiteral("Group_Debug"), QStringLiteral("Group_TarnisAc2"),
                                           QStringLiteral("Group_TarnisAc3"),
                                           // service panels that act only on a click
                                           QStringLiteral("Group_StringCurrentSetting"),
                                           QStringLiteral("Group_OnSiteRepair"),
                                           QStringLiteral("Group_CheckDiffT_Carrow"),
                                           QStringLiteral("Group_EnergyClone"),
                                           // Service pages: the wiring drawing fills the string display; the
                                           // dry-contact test has buttons only.
                                           QStringLiteral("Group_PVArrayDisplay"), QStringLiteral("Group_DryContactTest"),
                                           // plain panels: the masks cover, the fan-operate panel holds nothing
                                           QStringLiteral("Group_Mask1"), QStringLiteral("Group_Mask2"),
                                           QStringLiteral("Group_Mask3"), QStringLiteral("Group_Mask4"),
                                           QStringLiteral("Group_Mask5"), QStringLiteral("Group_Mask6"),
                                           QStringLiteral("Group_Mask7"), QStringLiteral("Group_FanOperate")};

class ProgramWiring : public WindowFixture {
protected:
    const Wiring& Wires() const { return window->Wires; }

    // Codes the processor can run: its order, the codes it runs first, the temperature check.
    static std::set<std::int32_t> ReachableCodes()
    {
        std::set<std::int32_t> codes(CommandOrder().begin(), CommandOrder().end());
        codes.insert(EarlyCommands().begin(), EarlyCommands().end());
        codes.insert(ActTemperatureCheck);
        return codes;
    }
};

TEST_F(ProgramWiring, EveryControlAModuleUsesResolves)
{
    // Controls of panels not made yet, and those bound at their first use.
    window->Wires.BindEverything(window.get());
    EXPECT_TRUE(Wires().Unresolved().isEmpty()) << Wires().Unresolved().join(QStringLiteral(", ")).toStdString();
}

TEST_F(ProgramWiring, EveryReaderIsAStepOfTheCycleAndEveryGroupIsRead)
{
    std::set<std::string> steps(ReaderOrder().begin(), ReaderOrder().end());
    for (int mode = 0; mode <= 3; ++mode)
        for (const std::string& name : OutputReaders(mode))
            steps.insert(name);
    // The meter's reader runs in the power-meter detour.
    steps.insert("ReadGroup_PowerMeterInfo");

    QSet<const QWidget*> read;
    for (const std::string& name : Wires().ReaderNames()) {
        EXPECT_TRUE(steps.count(name)) << name << " is never run";
        const Reader* reader = Wires().FindReader(name);
        ASSERT_NE(reader, nullptr) << name;
        EXPECT_FALSE(reader->panels.empty()) << name << " has no group";
        EXPECT_FALSE(reader->title.isEmpty()) << name << " has no status title";
        for (const QWidget* panel : reader->panels) {
            EXPECT_NE(panel, nullptr) << name;
            read.insert(panel);
        }
    }
    for (const auto& family : forms::AllGroupFamilies()) {
        for (const forms::Group& group : family) {
            const QString name = QString::fromLatin1(group.name);
            if (GroupsWithoutReader.contains(name))
                continue;
            EXPECT_TRUE(read.contains(Named(name))) << group.name << " is shown but no reader reads it";
        }
    }
}

TEST_F(ProgramWiring, EveryCodeAControlQueuesHasACase)
{
    ASSERT_FALSE(Wires().QueuedCodes().empty());
    for (const auto& [code, control] : Wires().QueuedCodes()) {
        if (CasesNotBuiltYet.count(code) == 0) {
            EXPECT_NE(Wires().FindCommand(code), nullptr) << control.toStdString() << " queues " << code;
        }
    }
}

TEST_F(ProgramWiring, TheProcessorRunsEveryCodeAndEveryCaseIsBuiltOrAwaitsItsSubsystem)
{
    const std::set<std::int32_t> reachable = ReachableCodes();
    for (std::int32_t code : AllPendingActionCodes) {
        EXPECT_TRUE(reachable.count(code)) << code << " is not in the processor's order";
        const bool awaited = CasesNotBuiltYet.count(code) != 0;
        EXPECT_EQ(Wires().FindCommand(code) != nullptr, !awaited) << code;
    }
    for (std::int32_t code : Wires().CommandCodes())
        EXPECT_TRUE(reachable.count(code)) << "case " << code << " is never run";
}

TEST_F(ProgramWiring, TheShellsStepsHaveTheirModules)
{
    // The mode change's options, design mode and captions, what a closed link
    // forgets, and what loads a dropped file.
    const std::vector<int> steps = Wires().ModeSteps();
    for (int step : {5, 6, 8, 9, 11, 12, 13, 14, 16})
        EXPECT_NE(std::find(steps.begin(), steps.end(), step), steps.end()) << "mode step " << step;
    EXPECT_GE(Wires().LinkClosedCount(), 1u);
    EXPECT_GE(Wires().FileDroppedCount(), 1u);
    // The data log's row at the end of a cycle.
    EXPECT_TRUE(Wires().HasCycleRow());
}

}  // namespace

namespace {

// A mode whose settings file asks for the automatic output display, chosen in
// the window, then polled over a serial line: the captions follow the mode
// change and then the inverter's terminal.
class ModeCaptions : public LoopFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        ASSERT_TRUE(QDir(base.path()).mkpath(QStringLiteral("Auto")));
        QFile settings(base.filePath(QStringLiteral("Auto/MonitorSet.MMS")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[Write]\r\nShowAcMode=0\r\nShowAcTitle=1\r\n");
        settings.close();
        window->BaseFolder = base.path() + QLatin1Char('/');
        window->Combo_SelectMode->clear();
        window->Combo_SelectMode->addItem(QStringLiteral("Auto"));
        window->Combo_SelectMode->setCurrentIndex(0);
        bus.AddInverter(1);
        Found({{1, 1}});
    }

    QStringList VoltageTitles() const { return {TextOf("Label19"), TextOf("Label153"), TextOf("Label54")}; }

    QTemporaryDir base;
};

TEST_F(ModeCaptions, OutputRowsFollowTheModeChangeAndTheTerminalCoil)
{
    // Captions as a previous mode left them.
    for (const char* name : {"Label19", "Label153", "Label54"})
        Named<QLabel>(QString::fromLatin1(name))->setText(QStringLiteral("Voltage"));
    window->AcDisplayMode = 2;
    window->Combo_SelectModeChange();
    EXPECT_EQ(window->AcDisplayMode, 0);
    EXPECT_EQ(VoltageTitles(), QStringList({"Voltage(L-N)", "Voltage(L-N)", "Voltage(L-N)"}));
    EXPECT_EQ(TextOf("Label_GetAC1"), "VAB");

    ChooseSerial(window->Radio_ComRS485);
    ShowOnly({"Group_GetAC1", "Group_GetAC2", "Group_GetAC3"});
    bus.SetCoil(1, 24649, false);
    QStringList afterFourWire;
    Connect(2, [&](int cycle) {
        if (cycle == 1) {
            afterFourWire = VoltageTitles();
            bus.SetCoil(1, 24649, true);
        }
    });
    EXPECT_EQ(afterFourWire, QStringList({"Voltage(L-N)", "Voltage(L-N)", "Voltage(L-N)"}));
    EXPECT_EQ(VoltageTitles(), QStringList({"Voltage(L-L)", "Voltage(L-L)", "Voltage(L-L)"}));
    EXPECT_EQ(window->AcDisplayMode, 1);
}

}  // namespace
