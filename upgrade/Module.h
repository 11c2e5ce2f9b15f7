#pragma once

#include "shell/Wiring.h"
#include "upgrade/UpgradeTool.h"

#include <memory>

class OpenDialog;
class QAbstractButton;

// The firmware upgrade: the upgrade tool and the image side of the upgrade
// page (the open dialog, a dropped file, the meta-block panel and the grid).
class UpgradeModule : public Module {
public:
    const char* Name() const override { return "upgrade"; }
    void Register(Wiring& wiring, TForm_Main& form) override;

    UpgradeTool& Tool() { return tool_; }

    // Loads the image named in Edit_HEXPath, its kind taken from that name.
    void LoadFirmwareFile();
    // The load button: the open dialog, then the load; a cancelled dialog
    // disables the start button.
    void Btn_LoadHEXClick();

private:
    UpgradeTool tool_;
    QLineEdit* path_ = nullptr;
    OpenDialog* dialog_ = nullptr;
    QAbstractButton* openPort_ = nullptr;
    QAbstractButton* start_ = nullptr;
    bool loading_ = false;
};

std::unique_ptr<Module> MakeUpgradeModule();
