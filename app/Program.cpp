#include "app/Program.h"

#include "grid/Module.h"
#include "layout/Module.h"
#include "logging/Module.h"
#include "monitoring/Module.h"
#include "service/ServiceModule.h"
#include "shell/Main.h"
#include "shell/ShellModule.h"
#include "upgrade/Module.h"

std::vector<std::unique_ptr<Module>> ProgramModules()
{
    std::vector<std::unique_ptr<Module>> modules;
    modules.push_back(MakeShellModule());
    modules.push_back(MakeMonitoringModule());
    modules.push_back(MakeUpgradeModule());
    modules.push_back(MakeGridModule());
    modules.push_back(MakeLayoutModule());
    modules.push_back(MakeLoggingModule());
    // Service pages.
    modules.push_back(MakeServiceModule());
    return modules;
}

std::vector<std::unique_ptr<Module>> WireProgram(TForm_Main& form)
{
    std::vector<std::unique_ptr<Module>> modules = ProgramModules();
    for (const auto& module : modules)
        module->Register(form.Wires, form);
    return modules;
}
