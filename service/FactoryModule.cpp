/*
 * Registers the factory module. Register binds the form under the module's name and builds one
 * editor target on the link's pending command record. That target goes to the calibration views,
 * the factory groups and the temperature check. The energy clone is then created on the same
 * record and registers its own buttons.
 */
#include "service/FactoryModule.h"

#include "service/Calibration.h"
#include "service/EnergyClone.h"
#include "service/Factory.h"
#include "service/TemperatureCheck.h"
#include "shell/Cases.h"
#include "shell/Main.h"

namespace {

class FactoryModule : public Module {
public:
    const char* Name() const override { return "factory"; }

    void Register(Wiring& wiring, TForm_Main& form) override
    {
        Binder bind = wiring.Bind(&form, QString::fromLatin1(Name()));
        const groups::EditorTarget target{form.ModbusLink.PendingCommand, form};
        // The gain calibration's cases, and the views that show its chosen channel.
        service::RegisterCalibrationViews(wiring, bind, target, RegisterCalibration(wiring, form));
        service::RegisterFactoryGroups(wiring, bind, target, state_, &form);
        service::RegisterTemperatureCheck(wiring, bind, form.ModbusLink.PendingCommand);
        clone_ = std::make_unique<service::EnergyClone>(bind, form.ModbusLink.PendingCommand);
        clone_->Register(wiring);
    }

private:
    // Made with the module rather than in Register, so the phase-layout choice is shared with the
    // serial-number group's hooks for as long as the module lives.
    std::shared_ptr<service::FactoryState> state_ = std::make_shared<service::FactoryState>();
    std::unique_ptr<service::EnergyClone> clone_;
};

}  // namespace

std::unique_ptr<Module> MakeFactoryModule()
{
    return std::make_unique<FactoryModule>();
}
