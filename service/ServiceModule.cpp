/*
 * Registers the service pages with the shell as one module named "service". One binder scoped to
 * that name and one editor target on the form's pending command are shared by the registration
 * calls. They run in order: polls, test values, PV wiring, relays, fans and protection functions.
 */
#include "service/ServiceModule.h"

#include "service/Fans.h"
#include "service/Polls.h"
#include "service/ProtectionFunctions.h"
#include "service/PvWiring.h"
#include "service/Relays.h"
#include "service/TestValues.h"
#include "shell/Main.h"

namespace {

class ServiceModule : public Module {
public:
    const char* Name() const override { return "service"; }

    void Register(Wiring& wiring, TForm_Main& form) override
    {
        Binder bind = wiring.Bind(&form, QString::fromLatin1(Name()));
        const groups::EditorTarget target{form.ModbusLink.PendingCommand, form};
        service::RegisterPolls(wiring, bind, form);
        service::RegisterTestValues(wiring, bind);
        service::RegisterPvWiring(wiring, bind, form);
        service::RegisterRelays(wiring, bind, form);
        service::RegisterFans(wiring, bind, target);
        service::RegisterProtectionFunctions(wiring, bind, target);
    }
};

}  // namespace

std::unique_ptr<Module> MakeServiceModule()
{
    return std::make_unique<ServiceModule>();
}
