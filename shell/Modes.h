#pragma once

#include "platform/Files.h"

#include <QString>
#include <QStringList>

class TForm_Main;
class Wiring;

// Monitor modes: the sub-folders of the base folder that hold a "MonitorSet.MMS".

inline constexpr int ModeSlotCount = 30;

// The first `slotCount` directory entries of `base` that hold a "MonitorSet.MMS",
// in the order the file system gives them ("." and ".." included, so that they
// use up slots as they do in the original listing); the other slots are empty.
// `ok` false when the folder could not be listed (the names found are kept).
QStringList ListModeFolders(const QString& base, int slotCount, bool* ok = nullptr);

// The mode options that the shell applies itself (steps 5, 6, 8, 9, 11 and 12 of a mode change).
void RegisterModeOptions(Wiring& wiring, TForm_Main& form);

// The layout file's number for visible page `tab` at access level `level`
// outside design mode: 0 Main, 1/3/5 Config, 2/4/6 Ctrl; in design mode the tab itself.
int LayoutFileNumber(int tab, int level, bool designMode);
