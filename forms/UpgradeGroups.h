#pragma once

class QWidget;

namespace forms {

// The upgrade page's meta-block panel, image grid and upgrade log, built onto
// the page's canvas.
void BuildUpgradeControls(QWidget* canvas);

}  // namespace forms
