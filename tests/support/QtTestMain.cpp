// One QApplication for the whole test program, offscreen unless a display is
// asked for; serial ports and sockets settle the simulator's lines and
// connections (SimulatedLine.h).
#include "platform/GroupPanel.h"
#include "tests/support/SimulatedLine.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <sys/prctl.h>

int main(int argc, char** argv)
{
    // The short waits of the program and of the simulator's threads (made
    // later) end on time, not up to the kernel's default slack later: the
    // thousands of millisecond looks at a serial line in a test add up.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LC_ALL", "C", 0);
    SetSerialDeviceMaker([] { return std::make_unique<SimulatedLineDevice>(); });
    WatchSimulatedConnections();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    UsePanelFrameEverywhere();
    return RUN_ALL_TESTS();
}
