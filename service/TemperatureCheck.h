#pragma once

class Binder;
class Wiring;
struct PendingCommandRecord;

namespace service {

// The Run button of the temperature-difference check: clears its view and
// queues the check, which the logging module runs with its file.
void RegisterTemperatureCheck(Wiring& wiring, Binder& bind, PendingCommandRecord& pending);

}  // namespace service
