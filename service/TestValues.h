#pragma once

class Binder;
class Wiring;

namespace service {

// The raw converter counts of every measuring channel and the three test-value
// groups (pages chosen through the max-power register).
void RegisterTestValues(Wiring& wiring, Binder& bind);

// The max-power value that selects test page `page` when the register holds
// `value`: the hundreds below it with the page as last two digits. -1 below
// 100, where no page value exists.
int TestPageValue(int value, int page);

}  // namespace service
