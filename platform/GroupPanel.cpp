#include "platform/GroupPanel.h"

GroupPanel::GroupPanel(QWidget* parent) : QGroupBox(parent) {}

GroupPanel::GroupPanel(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

Panel::Panel(QWidget* parent) : QFrame(parent) {}
