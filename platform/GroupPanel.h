#pragma once

#include <QFrame>
#include <QGroupBox>

// A register-group panel: a group box placed by absolute geometry on a scrolled
// page. Its Tag is non-zero (the height of the open panel).
class GroupPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit GroupPanel(QWidget* parent = nullptr);
    GroupPanel(const QString& title, QWidget* parent = nullptr);
};

// A plain panel of the window frame.
class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent = nullptr);
};
