/*
 * Holds the single shared Timings object, built on its first use.
 */
#include "platform/Timings.h"

Timings& Timings::Current()
{
    static Timings timings;
    return timings;
}
