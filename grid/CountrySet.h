#pragma once

#include "grid/Countries.h"
#include "shell/GroupEngine.h"

#include <functional>
#include <memory>

class Binder;
class QComboBox;
class Wiring;

namespace grid {

// The country group's list, bound the first time it is asked for.
std::function<QComboBox*()> CountryList(const Binder& bind);
// The Auto ID page's country list, bound at its first use (the page is then
// made); `mayBeAbsent`: no miss when the window has no such page.
std::function<QComboBox*()> AutoIdCountryList(const Binder& bind, bool mayBeAbsent = false);

// The country group: its reader (which builds the supported-country list once
// per connection while it names nothing), its editors, and the commands that
// set the country and rebuild the list. `folders`: where the logic-country
// folder is looked for, in order.
std::shared_ptr<SupportedCountries> RegisterCountrySet(Wiring& wiring, Binder& bind, groups::EditorTarget target,
                                                       std::function<QStringList()> folders);

}  // namespace grid
