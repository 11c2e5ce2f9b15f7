/*
 * Register wires the shell's part into the program: it hands the wiring the processor's cases, the
 * device sequences and the mode options. It then ties four controls, by object name, to the action
 * code each one queues, and starts the watch on command sources last.
 */
#include "shell/ShellModule.h"

#include "shell/Cases.h"
#include "shell/Main.h"
#include "shell/Modes.h"
#include "shell/PendingActions.h"

namespace {

class ShellModule : public Module {
public:
    const char* Name() const override { return "shell"; }

    void Register(Wiring& wiring, TForm_Main& form) override
    {
        RegisterProcessorCases(wiring, form);
        RegisterDeviceSequences(wiring, form);
        RegisterModeOptions(wiring, form);
        wiring.Queues(QStringLiteral("Btn_ScanID"), {ActScanIds});
        wiring.Queues(QStringLiteral("Image_SyncClock"), {ActSyncClock});
        wiring.Queues(QStringLiteral("Image_MirvoSun"), {ActProtocolToSunSpec});
        wiring.Queues(QStringLiteral("Image_SunMirvo"), {ActProtocolToNative});
        // A command left unsent is named after the control that queued it.
        wiring.Sources().Watch();
    }
};

}  // namespace

std::unique_ptr<Module> MakeShellModule()
{
    return std::make_unique<ShellModule>();
}
