#pragma once

#include <QFrame>
#include <QGroupBox>

// A register-group panel: a group box placed by absolute geometry on a scrolled
// page. Its Tag is non-zero (the height of the open panel). Its frame takes the
// whole panel and its title lies inside the frame, in bold, at the top left.
class GroupPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit GroupPanel(QWidget* parent = nullptr);
    GroupPanel(const QString& title, QWidget* parent = nullptr);
};

// Gives any group box the panel's frame: the frame over the whole box and the
// title inside it (the style answers for the title's place, so what is drawn
// and what is asked of the style agree).
void UsePanelFrame(QGroupBox* box);

// Where a panel's title starts inside its frame.
inline constexpr int PanelTitleLeft = 8;
inline constexpr int PanelTitleTop = 3;

// A plain panel of the window frame.
class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent = nullptr);
};
