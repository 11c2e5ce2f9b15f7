#include "monitoring/Register.h"

#include "monitoring/Version.h"
#include "shell/Readers.h"

void RegisterMonitoringReaders()
{
    SetReader("ReadGroup_Version", ReadGroup_Version);
}
