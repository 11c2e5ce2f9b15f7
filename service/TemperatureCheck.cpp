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
    auto* run = bind.Get<QAbstractButton>("Btn_CheckDiffT_Run");
    auto* view = bind.Get<QPlainTextEdit>("List_CheckDiffT");
    if (!run)
        return;
    QObject::connect(run, &QAbstractButton::clicked, run, [&pending, view] {
        if (view)
            view->clear();
        pending.PendingAction = ActTemperatureCheck;
    });
    wiring.Queues(QStringLiteral("Btn_CheckDiffT_Run"), {ActTemperatureCheck});
}

}  // namespace service
