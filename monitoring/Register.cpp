#include "monitoring/Register.h"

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
#include "shell/Readers.h"

void RegisterMonitoringReaders()
{
    SetReader("ReadGroup_Version", ReadGroup_Version);
    RegisterMaximaReaders();
    RegisterDeratingReaders();
    RegisterClockHistoryReaders();
    // Warnings, event lists, error counters; the older product line.
    RegisterEventReaders();
    RegisterTarnisReaders();
    // Live readings of the main page.
    RegisterStatusReaders();
    RegisterOutputReaders();
    RegisterInputReaders();
    RegisterMeasureReaders();
}
