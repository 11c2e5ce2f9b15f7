/*
 * Builds the storage module. Its Register step makes one binder named after the module and one
 * editor target from the form's pending Modbus command, then hands both to the hybrid, battery and
 * power-meter registrations in that order.
 */
#include "market/StorageModule.h"

#include "market/Battery.h"
#include "market/Hybrid.h"
#include "market/PowerMeter.h"
#include "shell/Main.h"

namespace {

class StorageModule : public Module {
public:
    const char* Name() const override { return "storage"; }

    void Register(Wiring& wiring, TForm_Main& form) override
    {
        Binder bind = wiring.Bind(&form, QString::fromLatin1(Name()));
        // The power meter also receives the form's Modbus link, because its reader and its clock
        // command change that link's slave ID.
        const groups::EditorTarget target{form.ModbusLink.PendingCommand, form};
        market::RegisterHybridGroups(wiring, bind, target);
        market::RegisterBatteryGroups(wiring, bind, target);
        market::RegisterPowerMeterGroups(wiring, bind, target, form.ModbusLink);
    }
};

}  // namespace

std::unique_ptr<Module> MakeStorageModule()
{
    return std::make_unique<StorageModule>();
}
