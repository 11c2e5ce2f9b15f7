#include "market/JapanModule.h"

#include "market/JapanMonitor.h"
#include "market/JapanSettings.h"
#include "market/JapanSwitches.h"
#include "market/JapanUserSettings.h"
#include "market/JapanVariants.h"
#include "shell/Main.h"

namespace {

// The mode change's step that applies the Japan user-setting variant.
constexpr int JapanUserSettingStep = 7;

class JapanModule : public Module {
public:
    const char* Name() const override { return "japan"; }

    void Register(Wiring& wiring, TForm_Main& form) override
    {
        Binder bind = wiring.Bind(&form, QString::fromLatin1(Name()));
        const groups::EditorTarget target{form.ModbusLink.PendingCommand, form};
        market::RegisterJapanSettings(wiring, bind, target, form, {&mask1_, &mask2_});
        market::RegisterJapanUserSettings(wiring, bind, target);
        market::RegisterJapanMonitor(wiring, bind, target);
        // Bound at the first mode change.
        variants_ = wiring.BindLater<market::JapanVariants>(bind, [](Binder& b) { return market::JapanVariants(b); });
        wiring.AddModeStep(JapanUserSettingStep,
                           [variants = variants_](TForm_Main& f) { (*variants)->Apply(f.JapanUserSettingVariant); });
        // A new link may lead to another inverter: the masks must be read again.
        wiring.OnLinkClosed([this] { mask1_ = mask2_ = {}; });
    }

private:
    market::BitShadow mask1_;
    market::BitShadow mask2_;
    std::shared_ptr<Later<market::JapanVariants>> variants_;
};

}  // namespace

std::unique_ptr<Module> MakeJapanModule()
{
    return std::make_unique<JapanModule>();
}
