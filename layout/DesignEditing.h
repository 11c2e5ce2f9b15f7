#pragma once

#include <QHash>
#include <QObject>
#include <QPoint>

class QWidget;
class TForm_Main;

// Design-mode editing of the group panels: a panel is dragged by its title,
// closed by a double click on it, and shown again at the place where the mouse
// last moved over a page.

struct PanelDragState {
    // Where the mouse went down on a title, in the title's coordinates; both 0:
    // no drag in progress.
    int AnchorX = 0;
    int AnchorY = 0;
    // Where the mouse last moved over the free part of pages 0 to 3, from the
    // page's visible corner.
    int LastMouseX = 0;
    int LastMouseY = 0;
};

// Page scroll boxes that record where the mouse moves.
inline constexpr int MouseRecordingPages = 4;

// Stores the anchor of a drag. Result 0.
int BeginPanelDrag(PanelDragState& state, int x, int y);
// Moves the panel by the mouse's travel from the anchor, each axis only while it
// stays inside the band of the current page's box: 0 < Left < width - 50 and
// 0 < Top < height - 80, counted from the box's visible corner. Result 0.
int DragPanel(const TForm_Main& form, const PanelDragState& state, QWidget* panel, int x, int y);
// Closes the panel (height 40, hidden; parent and place kept) and ends a drag. Result 0.
int HideGroupPanel(PanelDragState& state, QWidget* panel);
// Opens the panel at `height` at the recorded mouse place: on the Auto ID page
// when its tab is shown, on the upgrade page for the communication monitor
// alone when that tab is shown (other groups keep their page there), otherwise
// on the current page. Ends a drag. Result 0.
int ShowGroupAtMouse(TForm_Main& form, PanelDragState& state, QWidget* panel, int height);

// The mouse handling of design mode on the window's controls: the titles of the
// group panels and the free part of pages 0 to 3.
class DesignMouse : public QObject {
    Q_OBJECT
public:
    explicit DesignMouse(TForm_Main& form);

    PanelDragState& State() { return state_; }

    // Handles the title of `panel`: its title label when `title` is given, and
    // the strip across the panel's top down to the end of its title.
    void WatchTitle(QWidget* panel, QWidget* title);
    // Records mouse moves over the free part of the page's scroll box.
    void WatchPage(QWidget* viewport, QWidget* canvas);

    void Scroll_PageMouseMove(QPoint visible);
    void Label_MouseDown(QWidget* panel, QPoint at);
    void Label_MouseMove(QWidget* panel, QPoint at);
    void Label_MouseUp();
    void Label_DblClick(QWidget* panel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Title {
        QWidget* panel = nullptr;
        QWidget* label = nullptr;  // nullptr: the panel's own title
    };
    bool TitleEvent(const Title& title, QObject* watched, QEvent* event);

    TForm_Main& form_;
    PanelDragState state_;
    QHash<const QObject*, Title> titles_;    // by panel and by title label
    QHash<const QObject*, QWidget*> pages_;  // canvas by viewport
};

// The title label of a group panel: a bold label lying at the panel's top; nullptr
// when the panel shows its title in its frame.
QWidget* PanelTitleLabel(const QWidget* panel);
// The height of the strip across the panel's top that holds its title; 0 when it has none.
int PanelTitleBottom(const QWidget* panel);
