/*
 * Holds named readers in a static registry until MoveLegacyReaders hands them to the wiring and
 * empties it.
 */
#include "monitoring/Legacy.h"

#include "core/Modbus.h"
#include "platform/Controls.h"
#include "shell/Wiring.h"

#include <map>

namespace {
std::map<std::string, ReaderFn>& Registry()
{
    static std::map<std::string, ReaderFn> readers;
    return readers;
}
}

// Returns 1 when stop is 1, and 0 while a command is pending or no non-null panel is shown.
// Otherwise it sets status panel 2 to the title and returns -1 so the reader goes on.
int ReaderGate(Modbus& link, std::uint8_t stop, std::initializer_list<const QWidget*> panels, const QString& title)
{
    if (stop == 1)
        return 1;
    if (link.PendingCommand.PendingAction != 0)
        return 0;
    bool shown = false;
    for (const QWidget* panel : panels)
        shown = shown || (panel && IsShown(panel));
    if (!shown)
        return 0;
    link.Display().SetStatusPanel(2, title);
    return -1;
}

void SetReader(const std::string& name, ReaderFn reader)
{
    Registry()[name] = std::move(reader);
}

void MoveLegacyReaders(Wiring& wiring)
{
    for (auto& [name, fn] : Registry())
        wiring.AddReader({name, {}, QString(), [fn](ReaderContext& c) { return fn(c.link, c.stop); }});
    Registry().clear();
}
