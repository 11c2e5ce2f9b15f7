// What the window shows of the polled inverter starts blank whenever it stops
// being that inverter's: another inverter chosen in the tree, a new link, a
// mode chosen. Every value label shows its own empty mark, the indicators of
// the toolbar, the status bar and the status group show nothing, and no
// caption is touched.
#include "platform/ImageControl.h"
#include "tests/support/LoopHarness.h"

#include <functional>

namespace {

class Blanking : public LoopFixture {
protected:
    void SetUp() override
    {
        for (std::uint8_t id : {1, 2}) {
            bus.AddInverter(id);
            bus.SetHolding(id, 802, 5);    // the SunSpec protocol
            bus.SetCoil(id, 24576, true);  // remote ON
        }
        Found({{1, 1}, {2, 1}});
        window->BuildIdTree();
        ChooseSerial(window->Radio_ComRS485);
        protocolAtStart = Line("Label_InvProtocol");
    }

    // A label's name, text and colour.
    QString Line(const char* name) const
    {
        return QStringLiteral("%1 %2 %3").arg(QLatin1String(name), TextOf(QLatin1String(name))).arg(
            ColourOf(QLatin1String(name)), 6, 16, QLatin1Char('0'));
    }

    // The values of three groups (their marks "V xx.xx", "??" and "???"), the
    // caption of a command that waits, and the indicators of the inverter.
    QStringList Showing() const
    {
        QStringList shown;
        for (const char* name :
             {"Label_Display_Rev", "Label_InvStatus", "Label_FHighOFF", "Label_SyncClock", "Label_InvProtocol"})
            shown << Line(name);
        const auto* lamp = Named<ImageControl>(QStringLiteral("Image_InvRemote"));
        shown << QStringLiteral("panel 6 ") + window->StatusBar->Panel(6)
              << QStringLiteral("panel 7 ") + window->StatusBar->Panel(7)
              << QStringLiteral("lamp ") + (lamp && lamp->Picture().isNull() ? "blank" : "drawn")
              << QStringLiteral("remote %1").arg(window->RemoteOn);
        return shown;
    }

    QString protocolAtStart;
};

}  // namespace

TEST_F(Blanking, AnotherInverterLinkOrModeShowsEachValuesOwnMarkAndNoIndicatorOfTheOneBefore)
{
    const QStringList blank = {
        QStringLiteral("Label_Display_Rev V xx.xx ff0000"),
        QStringLiteral("Label_InvStatus ?? ff0000"),
        QStringLiteral("Label_FHighOFF ??? ff0000"),
        // The toolbar's caption keeps its text and its red of a waiting command.
        QStringLiteral("Label_SyncClock Sync Clock 0000ff"),
        protocolAtStart,
        QStringLiteral("panel 6 "),
        QStringLiteral("panel 7 "),
        QStringLiteral("lamp blank"),
        QStringLiteral("remote 0"),
    };
    const std::pair<const char*, std::function<QStringList()>> choices[] = {
        {"another inverter in the tree",
         [this] {
             QTreeWidgetItem* node = window->IdTreeRoot->child(1);
             window->TreeView->setCurrentItem(node);
             emit window->TreeView->itemDoubleClicked(node, 0);
             return Showing();
         }},
        {"a new link",
         [this] {
             // What the window shows while the new link's first request awaits its reply.
             QStringList first;
             QTimer::singleShot(0, window.get(), [&] { first = Showing(); });
             Connect(1);
             return first;
         }},
        {"another mode", [this] {
             ChooseMode(QStringLiteral("Service3P"));
             return Showing();
         }},
    };
    for (const auto& [what, choose] : choices) {
        SCOPED_TRACE(what);
        ShowOnly({"Group_Version", "Group_Status", "Group_FreqProtection"});
        Connect(1);
        // Inverter 1's values and indicators are shown; the clock setting waits.
        emit window->Image_SyncClock->clicked();
        const QStringList polled = Showing();
        for (qsizetype i = 0; i < blank.size(); ++i) {
            if (!blank[i].startsWith(QLatin1String("Label_SyncClock"))) {
                ASSERT_NE(polled[i], blank[i]);
            }
        }

        EXPECT_EQ(choose().join(QLatin1Char('|')).toStdString(), blank.join(QLatin1Char('|')).toStdString());
    }
}
