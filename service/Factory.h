#pragma once

#include "shell/GroupEngine.h"

#include <QString>
#include <memory>

class Binder;
class QWidget;
class QPlainTextEdit;
class Wiring;

namespace service {

// What the factory groups keep between cycles: the phase layout chosen last
// for the serial-number group's reader (0 three-phase, 1 single-phase).
struct FactoryState {
    std::int32_t CsSnSinglePhase = 0;
};

// The factory, shipment-test and serial-number groups with their readers and
// buttons, the buttons the same handlers serve on other pages, and the label dump.
void RegisterFactoryGroups(Wiring& wiring, Binder& bind, groups::EditorTarget target,
                           const std::shared_ptr<FactoryState>& state, QWidget* window);

// Appends the text of every label under `window` to `log`, in creation order.
void PrintLabels(const QWidget* window, QPlainTextEdit* log);

}  // namespace service
