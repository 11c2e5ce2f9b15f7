/*
 * Builds the grid module and wires its parts when Register is called. Register makes one Binder
 * named after the module and one EditorTarget over the form's pending command. It then passes both
 * to each grid registration in turn, and RegisterMainControls gets the form itself. The country
 * set's result is kept in countries_ for the module's lifetime. Mode step 13 reads the country
 * list file from the mode's folder.
 */
#include "grid/Module.h"

#include "grid/CountrySet.h"
#include "grid/GridGroups.h"
#include "grid/Protection.h"
#include "shell/Main.h"

#include <QDir>

namespace {

class GridModule : public Module {
public:
    const char* Name() const override { return "grid"; }

    void Register(Wiring& wiring, TForm_Main& form) override
    {
        Binder bind = wiring.Bind(&form, QString::fromLatin1(Name()));
        const groups::EditorTarget target{form.ModbusLink.PendingCommand, form};
        // The logic-country folder: in the base folder, beside the program, in the working folder.
        countries_ = grid::RegisterCountrySet(wiring, bind, target, [&form] {
            return QStringList{form.BaseFolder, form.ProgramFolder(), QDir::currentPath()};
        });
        grid::RegisterProtection(wiring, bind, target);
        grid::RegisterConnectionProtection(wiring, bind, target);
        grid::RegisterReactive(wiring, bind, target);
        grid::RegisterActivePower(wiring, bind, target);
        grid::RegisterRideThrough(wiring, bind, target);
        grid::RegisterIslanding(wiring, bind, target);
        grid::RegisterMainControls(wiring, bind, form);
        grid::RegisterLabelVariants(wiring, bind);
        wiring.AddModeStep(13, [](TForm_Main& f) { grid::ReadCountryListFile(f, f.ModeFolder()); });
    }

private:
    // Holds what RegisterCountrySet returns so it lives as long as the module.
    std::shared_ptr<grid::SupportedCountries> countries_;
};

}  // namespace

std::unique_ptr<Module> MakeGridModule()
{
    return std::make_unique<GridModule>();
}
