#include "monitoring/Register.h"

#include "shell/Readers.h"

void RegisterMonitoringReaders()
{
}
