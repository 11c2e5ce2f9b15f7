#include "logging/CommissionModule.h"

#include "grid/Countries.h"
#include "logging/AutoIdPage.h"
#include "platform/ImageControl.h"
#include "shell/Main.h"
#include "shell/PendingActions.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace {

class CommissionModule : public Module {
public:
    const char* Name() const override { return "commission"; }

    void Register(Wiring& wiring, TForm_Main& form) override
    {
        Binder bind = wiring.Bind(&form, QString::fromLatin1(Name()));
        // The country list of the page is built as the country group builds its own.
        countries_ = std::make_shared<grid::SupportedCountries>(
            bind.Find<QComboBox>("Combo_Country"), bind.Get<QComboBox>("Combo_AutoID_SetCountry"), [&form] {
                return QStringList{form.BaseFolder, form.ProgramFolder(), QDir::currentPath()};
            });
        page_ = std::make_shared<AutoIdPage>(
            form, bind, [countries = countries_](Modbus& link, StationState& station, const AutoIdTable* probe) {
                return countries->LoadSupportedCountries(link, station, probe);
            });
        QObject::connect(form.Image_AutoID, &ImageControl::clicked, &form,
                         [page = page_] { page->Image_AutoIDClick(); });
        auto click = [&](const char* name, void (AutoIdPage::*handler)()) {
            if (auto* button = bind.Get<QPushButton>(name))
                QObject::connect(button, &QPushButton::clicked, &form,
                                 [page = page_, handler] { ((*page).*handler)(); });
        };
        click("Btn_AutoID_ScanInv", &AutoIdPage::Btn_AutoID_ScanInvClick);
        click("Btn_AutoID_SetID", &AutoIdPage::Btn_AutoID_SetIDClick);
        click("Btn_AutoID_SetCountry", &AutoIdPage::Btn_AutoID_SetCountryClick);
        click("Btn_AutoID_MaxApparentPow", &AutoIdPage::Btn_AutoID_MaxApparentPowClick);
        click("Btn_Load_ID_SN", &AutoIdPage::Btn_Load_ID_SNClick);
        // Enter in the amount box starts the scan.
        if (auto* amount = bind.Get<QLineEdit>("Edit_AutoID_InvNum"))
            QObject::connect(amount, &QLineEdit::returnPressed, &form,
                             [page = page_] { page->Btn_AutoID_ScanInvClick(); });
    }

    std::shared_ptr<AutoIdPage> Page() const { return page_; }

private:
    std::shared_ptr<grid::SupportedCountries> countries_;
    std::shared_ptr<AutoIdPage> page_;
};

}  // namespace

std::unique_ptr<Module> MakeCommissionModule()
{
    return std::make_unique<CommissionModule>();
}
