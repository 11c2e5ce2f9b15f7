#pragma once

#include "forms/FormTable.h"

class QWidget;

namespace forms {

// The Auto ID page's controls, built onto the page's scroll box: the 32 rows of
// serial number, ID and result, the status line and the four steps; deferred:
// when the canvas is first shown or one of them is looked up.
void BuildAutoIdPage(QWidget* canvas, Controls when = Controls::Now);

inline constexpr int AutoIdRows = 32;

}  // namespace forms
