#include "platform/Pump.h"

#include <QCoreApplication>

void PumpMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}
