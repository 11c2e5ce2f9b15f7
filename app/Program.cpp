/*
 * Builds the program's modules, registers each with the main window's wiring, and tears them down
 * in a set order. ProgramModules only creates the modules. WireProgram registers them in list
 * order and hands ownership back to the caller. EndProgram must run after the event loop,
 * destroying the modules while the window still exists.
 */
#include "app/Program.h"

#include "grid/Module.h"
#include "layout/Module.h"
#include "logging/CommissionModule.h"
#include "logging/Module.h"
#include "market/JapanModule.h"
#include "market/StorageModule.h"
#include "monitoring/Module.h"
#include "service/FactoryModule.h"
#include "service/ServiceModule.h"
#include "shell/Main.h"
#include "shell/ShellModule.h"
#include "upgrade/Module.h"

std::vector<std::unique_ptr<Module>> ProgramModules()
{
    // The order of these calls is the order in which WireProgram registers the modules.
    std::vector<std::unique_ptr<Module>> modules;
    modules.push_back(MakeShellModule());
    modules.push_back(MakeMonitoringModule());
    modules.push_back(MakeUpgradeModule());
    modules.push_back(MakeGridModule());
    modules.push_back(MakeLayoutModule());
    modules.push_back(MakeLoggingModule());
    // Commissioning: Auto ID, exports, the IV-curve run, the meter files
    modules.push_back(MakeCommissionModule());
    // Factory functions and calibration
    modules.push_back(MakeFactoryModule());
    // Market-specific settings
    modules.push_back(MakeJapanModule());
    // Storage and hybrid systems
    modules.push_back(MakeStorageModule());
    // Service pages.
    modules.push_back(MakeServiceModule());
    return modules;
}

std::vector<std::unique_ptr<Module>> WireProgram(TForm_Main& form)
{
    std::vector<std::unique_ptr<Module>> modules = ProgramModules();
    // Each module is registered exactly once, with the form's Wires and the form itself.
    for (const auto& module : modules)
        module->Register(form.Wires, form);
    return modules;
}

void EndProgram(std::vector<std::unique_ptr<Module>>& modules, std::unique_ptr<TForm_Main>& window)
{
    // Clearing first destroys every module before the window is reset on the next line.
    modules.clear();
    window.reset();
}
