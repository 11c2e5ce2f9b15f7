#include "forms/Groups.h"

namespace forms {

std::vector<std::span<const Group>> AllGroupFamilies()
{
    return {DebugGroups(), EventGroups(), TarnisGroups(), VersionGroups(),
            StatusGroups(), OutputGroups(), InputGroups(), MeasureGroups(),
            MaximaGroups(), CounterGroups(), ClockHistoryGroups(), GridGroups(),
            // Service pages.
            ServicePollGroups(), ServiceTestGroups(), ServiceWiringGroups(), ServiceRelayGroups(),
            ServiceFanGroups(), ServiceProtectionGroups()};
}

}  // namespace forms
