#pragma once

#include <QImage>

// The pictures of the window definitions, drawn in code.
namespace pictures {

enum class Toolbar {
    SyncClock, Firmware, AutoId, DataLog, QuarterLog, OpenGridSet, SaveGridSet,
    MirvoSun, SunMirvo, OpenPort, ClosePort, ScanId, LoadHex,
};
enum class Flag { Usa, French, German };

// 47 x 48 for the toolbar images, 40 x 40 for the grid-settings images and the
// port buttons, 40 x 30 for the protocol images, 24 x 24 for the small buttons.
QImage ToolbarPicture(Toolbar which, bool highlighted = false);
QImage FlagPicture(Flag which, int width, int height);
// Tree icons of 25 x 25: 0 the root, 1 an inverter.
QImage TreeIcon(int index);
// The three waiting pictures (1 to 3), 256 x 256 with a transparent background.
QImage WaitPicture(int number);
// A bar background: rows painted from (200 - row, 250 - row, 255) per step.
QImage BarBackground(int width, int height, int step);
// The result window's background.
QImage ResultBackground(int width, int height);

}  // namespace pictures
