/*
 * Gathers the group tables of every page family into one list, one span per family function, in
 * the order written below. The spans are views, so building the list copies no controls.
 */
#include "forms/Groups.h"

namespace forms {

std::vector<std::span<const Group>> AllGroupFamilies()
{
    // A family declared in Groups.h but not named in this list does not appear in the result.
    return {DebugGroups(), EventGroups(), TarnisGroups(), VersionGroups(),
            StatusGroups(), OutputGroups(), InputGroups(), MeasureGroups(),
            MaximaGroups(), CounterGroups(), ClockHistoryGroups(), GridGroups(),
            // Grid support
            GridConnectionGroups(), GridReactiveGroups(), GridPowerGroups(),
            // Japan market
            JapanGroups(), JapanUserGroups(), JapanMonitorGroups(),
            // Storage and hybrid systems
            StorageGroups(),
            // Calibration and factory
            FactoryGroups(),
            // Service pages.
            ServicePollGroups(), ServiceTestGroups(), ServiceWiringGroups(), ServiceRelayGroups(),
            ServiceFanGroups(), ServiceProtectionGroups()};
}

}  // namespace forms
