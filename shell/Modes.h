#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class TForm_Main;

// Monitor modes: the sub-folders of the base folder that hold a "MonitorSet.MMS".

inline constexpr int ModeSlotCount = 30;

// The first `slotCount` directory entries of `base` that hold a "MonitorSet.MMS",
// in the order the file system gives them ("." and ".." included, so that they
// use up slots as they do in the original listing); the other slots are empty.
// `ok` false when the folder could not be listed (the names found are kept).
QStringList ListModeFolders(const QString& base, int slotCount, bool* ok = nullptr);

// The existing file or folder whose path matches `path` without regard to the
// case of its names (profile folders made on Windows); `path` itself when none does.
QString FindFileNoCase(const QString& path);

// The services of other subsystems that a mode change runs, each with the
// member it applies; a service not plugged in is skipped.
struct ModeServices {
    std::function<void(TForm_Main&, int)> ApplyJapanUserSettingMode;
    std::function<void(TForm_Main&, int)> ApplyVacProtectSet;
    std::function<void(TForm_Main&, int)> ApplyShowGsFacMode;
    std::function<void(TForm_Main&, int)> ApplyShowQofUMode;
    std::function<void(TForm_Main&, int)> ApplyFanFailOption;
    std::function<void(TForm_Main&, int)> ApplyShowAcMode;
    std::function<void(TForm_Main&, int)> ApplyShowAcTitle;
    // The mode folder without its trailing separator.
    std::function<void(TForm_Main&, const QString&)> ReadCountryListFile;

    static ModeServices& Current();
};

// The layout file's number for visible page `tab` at access level `level`
// outside design mode: 0 Main, 1/3/5 Config, 2/4/6 Ctrl; in design mode the tab itself.
int LayoutFileNumber(int tab, int level, bool designMode);
