#pragma once
// Checks one transport radio of the main window and no other, as a user's
// click leaves them (for tests and benchmarks that build the whole window).
#include "shell/Main.h"

#include <QRadioButton>

inline void CheckTransportOnly(TForm_Main& window, QRadioButton* chosen)
{
    for (QRadioButton* r : {window.Radio_ComWifi, window.Radio_ComBLE, window.Radio_ComRS485,
                            window.Radio_PLC_SelectCOM, window.Radio_PLC_SelectIP}) {
        const bool exclusive = r->autoExclusive();
        r->setAutoExclusive(false);
        r->setChecked(r == chosen);
        r->setAutoExclusive(exclusive);
    }
}
