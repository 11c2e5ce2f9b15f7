/*
 * Binds the Run button of the temperature-difference check once the button exists. A click clears
 * the result list, if the window has one, and sets the check as the pending action. The wiring
 * records that action as queued by that button.
 */
#include "service/TemperatureCheck.h"

#include "core/Modbus.h"
#include "shell/Binder.h"
#include "shell/PendingActions.h"
#include "shell/Wiring.h"

#include <QAbstractButton>
#include <QPlainTextEdit>

namespace service {

void RegisterTemperatureCheck(Wiring& wiring, Binder& bind, PendingCommandRecord& pending)
{
    bind.WhenThere<QAbstractButton>("Btn_CheckDiffT_Run", [b = bind, &pending](QAbstractButton* run) mutable {
        auto* view = b.Get<QPlainTextEdit>("List_CheckDiffT");
        if (run)
            QObject::connect(run, &QAbstractButton::clicked, run, [&pending, view] {
                if (view)
                    view->clear();
                pending.PendingAction = ActTemperatureCheck;
            });
    });
    wiring.Queues(QStringLiteral("Btn_CheckDiffT_Run"), {ActTemperatureCheck});
}

}  // namespace service
