#pragma once

#include "shell/Binder.h"

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>

class DesignMouse;
class QLabel;
class QMenu;
class QWidget;
class TForm_Main;

// The popup menu of design mode: every group, to show it at the mouse, and the
// display options of the mode.

// What an option item changes.
enum class PopOption : std::uint8_t {
    None,
    VersionDateCode,
    SinglePhase,
    ConstVolt,
    AcMode,
    AcTitle,
    TemperCustomer,
    TemperNtc,
    WriteLock,
    Reclosure,
    LanguageRow,
    StartUpRow,
    VacProtect,
    FreqLabels,
    FanFail,
    CosPhiPolarity,
    CosPhiResolution,
    ReactiveMode,
    QofULabels,
    PowerMeter,
    JapanVariant,
};

// One line of the menu's table. An entry whose next entry lies deeper is a
// submenu; an entry without a caption is a separator line.
struct PopupEntry {
    int depth = 0;
    const char* caption = nullptr;  // as stored: "&&" shows as one "&"
    int tag = 0;                    // 0: the item selects nothing
    const char* group = nullptr;    // the group the item shows (first, for an option)
    PopOption option = PopOption::None;
    int value = 0;               // the option's value
    const char* name = nullptr;  // object name of a top-level submenu
};

// The whole menu, in its order.
std::span<const PopupEntry> PopupEntries();
// The entry with this tag; nullptr for a tag that selects nothing.
const PopupEntry* PopupEntryOf(int tag);

// The menu built into the window's popup, and its one click handler.
class DesignPopup : public QObject {
    Q_OBJECT
public:
    DesignPopup(TForm_Main& form, Binder& bind, std::shared_ptr<DesignMouse> mouse);

    // The menu filled from the table when first needed (design mode on, the
    // menu about to show or an item's action); an item whose group is not in
    // the window is shown disabled.
    void Build(QMenu* menu);
    // Right-click on the pages opens the menu only while `on` (design mode).
    void SetAutoPopup(bool on);
    // The action of the item with this tag; a tag without an entry does nothing.
    void Pop_Click(int tag);

private:
    void Fill();
    void ApplyOption(PopOption option, int value);
    void RunStep(int step);
    void ApplyOutputCaptions(int mode, int style);
    void Popup(QWidget* from, const QPoint& at);

    TForm_Main& form_;
    std::shared_ptr<DesignMouse> mouse_;
    QMenu* menu_ = nullptr;
    bool filled_ = false;
    // Controls looked up when an item is chosen: most are made with their
    // group panels only when first shown.
    Binder bind_;
    std::map<int, const char*> groups_;  // the group of each tag that shows one
};
