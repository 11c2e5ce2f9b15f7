#pragma once

#include "forms/FormTable.h"

class QWidget;

namespace forms {

// The upgrade page's meta-block panel, image grid and upgrade log, built onto
// the page's canvas; deferred: when the canvas is first shown or one of them
// is looked up.
void BuildUpgradeControls(QWidget* canvas, Controls when = Controls::Now);

}  // namespace forms
