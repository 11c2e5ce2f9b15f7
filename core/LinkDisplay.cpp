/*
 * Gives LinkDisplay::Pump its default body, a call to PumpMessages.
 */
#include "core/LinkDisplay.h"

#include "platform/Pump.h"

void LinkDisplay::Pump()
{
    PumpMessages();
}
