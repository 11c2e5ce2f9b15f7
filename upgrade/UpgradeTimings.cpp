/*
 * Holds the single shared set of upgrade waits, built on first use.
 */
#include "upgrade/UpgradeTimings.h"

UpgradeTimings& UpgradeTimings::Current()
{
    static UpgradeTimings timings;
    return timings;
}
