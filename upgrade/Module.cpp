#include "upgrade/Module.h"

#include "platform/Dialogs.h"
#include "platform/OpenDialog.h"
#include "platform/Pump.h"
#include "shell/Main.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace {

void SetEnabled(QAbstractButton* button, bool enabled)
{
    if (button)
        button->setEnabled(enabled);
}

}  // namespace

void UpgradeModule::Register(Wiring& wiring, TForm_Main& form)
{
    Binder bind = wiring.Bind(&form, QString::fromLatin1(Name()));
    const ImagePageControls controls = BindImagePage(bind);
    path_ = controls.path;
    dialog_ = bind.Get<OpenDialog>("OpenDialog");
    openPort_ = bind.Get<QAbstractButton>("OpenPort");
    auto* load = bind.Get<QAbstractButton>("Btn_LoadHEX");
    // The start button comes with the upgrade runs.
    start_ = bind.Find<QAbstractButton>("Btn_UpgradeStart");
    tool_.Attach(controls);

    if (load)
        QObject::connect(load, &QAbstractButton::clicked, load, [this] { Btn_LoadHEXClick(); });
    wiring.OnFileDropped([this](const QString&) { LoadFirmwareFile(); });
}

void UpgradeModule::Btn_LoadHEXClick()
{
    if (!dialog_ || !dialog_->Execute()) {
        SetEnabled(start_, false);
        return;
    }
    if (path_)
        path_->setText(dialog_->FileName);
    LoadFirmwareFile();
}

void UpgradeModule::LoadFirmwareFile()
{
    // The load pumps messages: a second load meanwhile (a drop, a click) is not started.
    if (loading_)
        return;
    loading_ = true;
    tool_.DestSub = 0;
    if (openPort_ && openPort_->isEnabled()) {
        Dialogs::Current().Message(QStringLiteral("Please Connect to Inverters first.."));
        loading_ = false;
        return;
    }
    tool_.ResetUpgradePage();
    PumpMessages();

    const ImageKind kind = ImageKindOf(path_ ? path_->text() : QString());
    const bool bin = kind == ImageKind::Bin;
    const int result = bin ? tool_.LoadBinImage() : tool_.LoadHexImage();
    if (result != 0) {
        Dialogs::Current().Message(bin ? QStringLiteral("Error - Load BIN File")
                                       : QStringLiteral("Error - Load Hex File"));
        // The page no longer holds an image to send.
        SetEnabled(start_, false);
    } else {
        if (!bin)
            PumpMessages();
        SetEnabled(start_, true);
    }
    loading_ = false;
}

std::unique_ptr<Module> MakeUpgradeModule()
{
    return std::make_unique<UpgradeModule>();
}
