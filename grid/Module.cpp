#include "grid/Module.h"

#include "grid/CountrySet.h"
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
        wiring.AddModeStep(13, [](TForm_Main& f) { grid::ReadCountryListFile(f, f.ModeFolder()); });
    }

private:
    std::shared_ptr<grid::SupportedCountries> countries_;
};

}  // namespace

std::unique_ptr<Module> MakeGridModule()
{
    return std::make_unique<GridModule>();
}
