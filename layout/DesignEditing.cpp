/*
 * Lets panels be moved and hidden by mouse in design mode and placed where the mouse last was.
 * DesignMouse filters mouse events on watched panels, their title labels and page viewports. A
 * move over a bare canvas records the last mouse point; a press on a title stores a drag anchor,
 * moves shift the panel, a release clears the anchor, and a double-click hides the panel. The
 * shared PanelDragState treats an anchor of (0,0) as "no drag", so every step that ends a drag
 * resets it to zero.
 */
#include "layout/DesignEditing.h"

#include "forms/MainFrame.h"
#include "layout/Designmode.h"
#include "platform/GroupPanel.h"
#include "platform/PageControl.h"
#include "platform/ScrollBox.h"
#include "shell/Main.h"

#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionGroupBox>

namespace {

// A title label lies at the panel's top, above the first row of values.
constexpr int TitleLabelMaxTop = 12;
// A dragged panel's left edge must stay between 1 and the box width minus 50; for a 600-wide box
// that is 1..549.
constexpr int DragRightMargin = 50;
// The top edge must stay between 1 and the box height minus 80.
constexpr int DragBottomMargin = 80;

// How far the scroll box whose canvas is `canvas` is scrolled; nothing for a
// parent that is no scrolled canvas.
QPoint ScrollOffset(const QWidget* canvas)
{
    // It walks from the canvas to the viewport to the QScrollArea and counts only if that area's
    // widget is this canvas.
    const QWidget* viewport = canvas ? canvas->parentWidget() : nullptr;
    const auto* area = qobject_cast<const QScrollArea*>(viewport ? viewport->parentWidget() : nullptr);
    if (!area || area->widget() != canvas)
        return {};
    return {area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()};
}

bool PageTabShown(const TForm_Main& form, const QWidget* page)
{
    return page && form.PageControl->IsPageShown(form.PageControl->PageIndexOf(page));
}

}  // namespace

// Returns the first direct child, in child order, that is a bold QLabel whose top is above 12;
// otherwise null.
QWidget* PanelTitleLabel(const QWidget* panel)
{
    if (!panel)
        return nullptr;
    MakePanelControls(panel);
    for (QObject* child : panel->children()) {
        auto* label = qobject_cast<QLabel*>(child);
        if (label && label->font().bold() && label->y() < TitleLabelMaxTop)
            return label;
    }
    return nullptr;
}

int PanelTitleBottom(const QWidget* panel)
{
    // The result is the first row below the lower of the bold title label and the group box's own
    // title, or 0 with neither. QRect::bottom() is the last row, so +1 follows: a label at y=2
    // with height 15 gives 17.
    int bottom = 0;
    if (const QWidget* label = PanelTitleLabel(panel))
        bottom = label->geometry().bottom() + 1;
    const auto* box = qobject_cast<const QGroupBox*>(panel);
    if (box && !box->title().isEmpty()) {
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        bottom = std::max(bottom, title.bottom() + 1);
    }
    return bottom;
}

int BeginPanelDrag(PanelDragState& state, int x, int y)
{
    // A press exactly at (0,0) stores the "no drag" value, so moves after it are ignored.
    state.AnchorX = x;
    state.AnchorY = y;
    return 0;
}

int DragPanel(const TForm_Main& form, const PanelDragState& state, QWidget* panel, int x, int y)
{
    const int page = form.PageControl->ActivePage();
    // Pages 1..6 use their own scroll box; any other page falls back to Scroll_Page1.
    const ScrollBox* box = page >= 1 && page < 7 ? form.PageScrollBox(page) : form.Scroll_Page1;
    if (!panel || !box || (state.AnchorX == 0 && state.AnchorY == 0))
        return 0;
    // Left and Top count from the visible corner of the box the panel lies in.
    const QPoint scrolled = ScrollOffset(panel->parentWidget());
    // The mouse points are in the panel's own coordinates, so the anchor stays the grabbed spot
    // and needs no update. For example, x=120, scroll 40, anchor 10 and mouse 30 give left 100, so
    // the new x is 140.
    const int left = panel->x() - scrolled.x() + x - state.AnchorX;
    const int top = panel->y() - scrolled.y() + y - state.AnchorY;
    QPoint to = panel->pos();
    // Each axis is checked alone; an axis out of range keeps its old position.
    if (left > 0 && left < box->width() - DragRightMargin)
        to.setX(left + scrolled.x());
    if (top > 0 && top < box->height() - DragBottomMargin)
        to.setY(top + scrolled.y());
    panel->move(to);
    return 0;
}

int HideGroupPanel(PanelDragState& state, QWidget* panel)
{
    if (panel) {
        panel->resize(panel->width(), ClosedPanelHeight);
        panel->setVisible(false);
    }
    state.AnchorX = 0;
    state.AnchorY = 0;
    return 0;
}

// The target is Scroll_AutoID on the AutoID tab. On the firmware tab it is Scroll_UpgradeFW, but
// only for Group_Debug. Otherwise it is the active page 0..6. Without a target, the panel moves
// within its parent.
int ShowGroupAtMouse(TForm_Main& form, PanelDragState& state, QWidget* panel, int height)
{
    state.AnchorX = 0;
    state.AnchorY = 0;
    if (!panel)
        return 0;
    ScrollBox* target = nullptr;
    if (PageTabShown(form, form.Tab_AutoID)) {
        target = form.Scroll_AutoID;
    } else if (PageTabShown(form, form.Tab_Firmware)) {
        if (panel == static_cast<const QWidget*>(form.Group_Debug))
            target = form.Scroll_UpgradeFW;
    } else {
        const int page = form.PageControl->ActivePage();
        if (page >= 0 && page < 7)
            target = form.PageScrollBox(page);
    }
    panel->resize(panel->width(), std::max(height, 0));
    // These points come from viewport moves; adding the scroll offset turns them into canvas
    // positions.
    const QPoint at(state.LastMouseX, state.LastMouseY);
    if (target)
        target->PlaceAt(panel, at.x() + ScrollOffset(target->Canvas()).x(),
                        at.y() + ScrollOffset(target->Canvas()).y());
    else
        panel->move(at + ScrollOffset(panel->parentWidget()));
    panel->setVisible(true);
    // This runs after the panel is shown, so the scroll range takes in the new panel.
    if (target)
        target->UpdateRange();
    return 0;
}

DesignMouse::DesignMouse(TForm_Main& form) : form_(form)
{}

void DesignMouse::WatchTitle(QWidget* panel, QWidget* title)
{
    if (!panel)
        return;
    // The panel and its title both map to the same pair, so events from either reach the same
    // panel.
    titles_.insert(panel, {panel, title});
    panel->installEventFilter(this);
    if (title) {
        titles_.insert(title, {panel, title});
        title->installEventFilter(this);
    }
}

void DesignMouse::WatchPage(QWidget* viewport, QWidget* canvas)
{
    if (!viewport || !canvas)
        return;
    // Moves over the canvas go on to the viewport, which records them; moves
    // over the panels on it stop at the panel.
    viewport->setMouseTracking(true);
    canvas->setMouseTracking(true);
    // Only the viewport is filtered; it alone records mouse points.
    viewport->installEventFilter(this);
    pages_.insert(viewport, canvas);
}

void DesignMouse::Scroll_PageMouseMove(QPoint visible)
{
    state_.LastMouseX = visible.x();
    state_.LastMouseY = visible.y();
}

void DesignMouse::Label_MouseDown(QWidget* panel, QPoint at)
{
    if (form_.DesignMode != 1)
        return;
    // The panel is drawn above its siblings while it is dragged.
    panel->raise();
    BeginPanelDrag(state_, at.x(), at.y());
}

void DesignMouse::Label_MouseMove(QWidget* panel, QPoint at)
{
    if (form_.DesignMode == 1)
        DragPanel(form_, state_, panel, at.x(), at.y());
}

void DesignMouse::Label_MouseUp()
{
    state_.AnchorX = 0;
    state_.AnchorY = 0;
}

void DesignMouse::Label_DblClick(QWidget* panel)
{
    if (form_.DesignMode == 1)
        HideGroupPanel(state_, panel);
}

bool DesignMouse::TitleEvent(const Title& title, QObject* watched, QEvent* event)
{
    // Positions in the panel's coordinates: the title strip starts at its corner.
    QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (watched == title.label)
        at += title.label->pos();
    // Events on the label always count as the title; on the panel, only points above
    // PanelTitleBottom count.
    const bool onTitle = watched == title.label || at.y() < PanelTitleBottom(title.panel);
    const bool design = form_.DesignMode == 1;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (!onTitle || !design)
            return false;
        Label_MouseDown(title.panel, at);
        return true;
    case QEvent::MouseMove:
        // A drag goes on where the press began, also below the title.
        if (!design || (state_.AnchorX == 0 && state_.AnchorY == 0))
            return false;
        Label_MouseMove(title.panel, at);
        return true;
    // The anchor is cleared in any mode, and false lets the widget see the release too.
    case QEvent::MouseButtonRelease: Label_MouseUp(); return false;
    // eventFilter lets only four types through, so only MouseButtonDblClick gets here.
    default:
        if (!onTitle || !design)
            return false;
        Label_DblClick(title.panel);
        return true;
    }
}

bool DesignMouse::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    if (type == QEvent::MouseMove) {
        const auto page = pages_.constFind(watched);
        if (page != pages_.constEnd()) {
            const auto* viewport = static_cast<const QWidget*>(watched);
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            // The point is recorded only over the bare viewport or canvas, not over a panel; false
            // lets the move go on.
            const QWidget* under = viewport->childAt(at);
            if (!under || under == page.value())
                Scroll_PageMouseMove(at);
            return false;
        }
    }
    const auto title = titles_.constFind(watched);
    return title != titles_.constEnd() && TitleEvent(title.value(), watched, event);
}
