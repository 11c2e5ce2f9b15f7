#pragma once

class QWidget;

namespace forms {

// The Auto ID page's controls, built onto the page's scroll box: the 32 rows of
// serial number, ID and result, the status line and the four steps.
void BuildAutoIdPage(QWidget* canvas);

inline constexpr int AutoIdRows = 32;

}  // namespace forms
