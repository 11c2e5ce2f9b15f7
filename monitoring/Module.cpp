/*
 * Gathers the monitoring register-group readers into one module named "monitoring". Register
 * builds one Binder for the main form under that name and hands it to each group's registration
 * function in turn. Two results are kept as members: the output captions and the error-count
 * memory. That memory is also cleared whenever the link closes.
 */
#include "monitoring/Module.h"

#include "monitoring/ClockHistory.h"
#include "monitoring/Derating.h"
#include "monitoring/Events.h"
#include "monitoring/Input.h"
#include "monitoring/Maxima.h"
#include "monitoring/Measures.h"
#include "monitoring/Output.h"
#include "monitoring/Status.h"
#include "monitoring/Tarnis.h"
#include "monitoring/Version.h"
#include "shell/Main.h"
#include "shell/PendingActions.h"

namespace {

class MonitoringModule : public Module {
public:
    const char* Name() const override { return "monitoring"; }

    void Register(Wiring& wiring, TForm_Main& form) override
    {
        Binder bind = wiring.Bind(&form, QString::fromLatin1(Name()));
        RegisterVersionReader(wiring, bind, form.ModbusLink);
        // Kept as a member as well as by the output readers and the mode step.
        captions_ = RegisterOutputReaders(wiring, bind);
        RegisterMaximaReaders(wiring, bind);
        RegisterDeratingReaders(wiring, bind);
        RegisterClockHistoryReaders(wiring, bind);
        // Warnings, event lists, error counters; the older product line.
        errorCounts_ = RegisterEventReaders(wiring, bind, form.ModbusLink.PendingCommand);
        RegisterTarnisReaders(wiring, bind);
        // Live readings of the main page.
        RegisterStatusReaders(wiring, bind, form);
        RegisterInputReaders(wiring, bind);
        RegisterMeasureReaders(wiring, bind);
        // Declares which pending action each control queues: a coil write for the clear button and
        // a register write for the counter index.
        wiring.Queues(QStringLiteral("Btn_ClearLog"), {ActWriteCoil});
        wiring.Queues(QStringLiteral("Combo_ErrorCountIndex"), {ActWriteRegister});
        // The three-counter group's memory belongs to one connection.
        wiring.OnLinkClosed([memory = errorCounts_] { memory->Forget(); });
    }

private:
    std::shared_ptr<const OutputCaptions> captions_;
    std::shared_ptr<ErrorCountMemory> errorCounts_;
};

}  // namespace

std::unique_ptr<Module> MakeMonitoringModule()
{
    return std::make_unique<MonitoringModule>();
}
