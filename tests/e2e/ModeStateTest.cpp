// The inverter state text follows the state table of the mode in force.
#include "tests/support/LoopHarness.h"
#include "tests/support/SourceTree.h"

#include <filesystem>

namespace {

class ModeState : public LoopFixture {
protected:
    void SetUp() override
    {
        std::string error;
        const std::filesystem::path fixture = SourceFile("sim/fixtures/three-phase.txt");
        ASSERT_TRUE(bus.LoadFixtureFile(fixture.string(), &error)) << error;
        // The harness's own mode stands aside: the shipped modes are chosen here.
        window->Combo_SelectMode->removeItem(window->Combo_SelectMode->findText(QStringLiteral("Test")));
    }
};

// State code 2 reads "On Grid" in the three-phase table and has no entry in
// the single-phase one; after Service1P and then Service3P again it is the
// three-phase text, whether the modes change while connected or between
// connections, over Wi-Fi or a serial line.
TEST_F(ModeState, TheStateTextAfterService1PThenService3P)
{
    bus.AliasId(255, bus.Ids().front(), "tcp");
    ServeTcp();
    ChooseMode(QStringLiteral("Service3P"));
    ChooseTransport(window->Radio_ComWifi);
    QStringList seen;
    const auto state = [this] { return TextOf(QStringLiteral("Label_InvStatus")); };
    Connect(1);
    seen << state();
    ChooseMode(QStringLiteral("Service1P"));
    Connect(1);
    seen << state();
    ChooseMode(QStringLiteral("Service3P"));
    Connect(1);
    seen << state();
    EXPECT_EQ(seen, (QStringList{"On Grid(2)", "Unknown(2)", "On Grid(2)"}));

    // Changed while connected: the loop goes on with each mode in turn.
    seen.clear();
    int cycle = 0;
    window->CycleEndHook = [&](int) {
        ++cycle;
        if (cycle % 2 == 0)
            seen << state();
        if (cycle == 2)
            ChooseMode(QStringLiteral("Service1P"));
        else if (cycle == 4)
            ChooseMode(QStringLiteral("Service3P"));
        else if (cycle >= 6)
            window->ClosePortClick();
    };
    window->OpenPortClick();
    EXPECT_EQ(seen, (QStringList{"On Grid(2)", "Unknown(2)", "On Grid(2)"}));

    // On a serial line.
    seen.clear();
    Found({{1, 1}});
    ChooseSerial(window->Radio_ComRS485);
    for (const char* mode : {"Service1P", "Service3P"}) {
        ChooseMode(QString::fromLatin1(mode));
        Connect(1);
        seen << state();
    }
    EXPECT_EQ(seen, (QStringList{"Unknown(2)", "On Grid(2)"}));
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
}

}  // namespace
