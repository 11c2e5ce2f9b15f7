#pragma once

// Puts the readers of the monitoring groups into the polling cycle.
void RegisterMonitoringReaders();
