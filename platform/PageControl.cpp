/*
 * Wraps QTabWidget so that pages can be hidden tab by tab, and translates between a page's own
 * index and its place among the visible tabs by counting the visible tabs before it. Every change
 * made through the class raises inCode_ for its duration. This way the currentChanged that
 * QTabWidget sends during it does not reach PageChanged, which then reports only the user's
 * choices. After each change, UpdateBody hides the page body when no tab is left visible.
 */
#include "platform/PageControl.h"

#include <QStackedWidget>

namespace {
// Marks a change made in code for its duration.
struct InCode {
    // Counts rather than flags, so nested changes (one method calling another) stay quiet until
    // the outermost one ends.
    explicit InCode(int& depth) : depth_(depth) { ++depth_; }
    ~InCode() { --depth_; }
    int& depth_;
};
}

PageControl::PageControl(QWidget* parent) : QTabWidget(parent)
{
    setUsesScrollButtons(true);
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        // An index of -1 (no current page) is never reported.
        if (inCode_ == 0 && index >= 0)
            emit PageChanged(index);
    });
}

int PageControl::AddPage(QWidget* page, const QString& caption)
{
    const InCode quiet(inCode_);
    const int index = addTab(page, caption);
    UpdateBody();
    return index;
}

int PageControl::PageIndexOf(const QWidget* page) const
{
    for (int i = 0; i < count(); ++i)
        if (widget(i) == page)
            return i;
    return -1;
}

bool PageControl::IsPageShown(int pageIndex) const
{
    return pageIndex >= 0 && pageIndex < count() && isTabVisible(pageIndex);
}

void PageControl::SetPageShown(int pageIndex, bool shown)
{
    if (pageIndex < 0 || pageIndex >= count())
        return;
    const InCode quiet(inCode_);
    setTabVisible(pageIndex, shown);
    UpdateBody();
}

void PageControl::SetPageShown(QWidget* page, bool shown)
{
    SetPageShown(PageIndexOf(page), shown);
}

void PageControl::HideAllPages()
{
    const InCode quiet(inCode_);
    // The current page last: hiding it first would make each page after it
    // current (and shown) in turn.
    const int current = currentIndex();
    // From the last page down, skipping the current one, which is hidden at the end.
    for (int i = count() - 1; i >= 0; --i)
        if (i != current)
            setTabVisible(i, false);
    if (current >= 0)
        setTabVisible(current, false);
    UpdateBody();
}

int PageControl::VisiblePageCount() const
{
    int visible = 0;
    for (int i = 0; i < count(); ++i)
        if (isTabVisible(i))
            ++visible;
    return visible;
}

int PageControl::VisibleIndexOf(int pageIndex) const
{
    if (!IsPageShown(pageIndex))
        return -1;
    int visible = 0;
    // Counts the visible tabs before the page. With tabs 0 and 2 visible and 1 hidden, page 2 has
    // visible index 1.
    for (int i = 0; i < pageIndex; ++i)
        if (isTabVisible(i))
            ++visible;
    return visible;
}

int PageControl::PageIndexOfVisible(int visibleIndex) const
{
    if (visibleIndex < 0)
        return -1;
    int visible = 0;
    // Inverse of VisibleIndexOf: with tabs 0 and 2 visible, visible index 1 gives page 2, and 2
    // gives -1.
    for (int i = 0; i < count(); ++i) {
        if (!isTabVisible(i))
            continue;
        if (visible == visibleIndex)
            return i;
        ++visible;
    }
    return -1;
}

int PageControl::ActiveVisibleIndex() const
{
    return VisibleIndexOf(currentIndex());
}

bool PageControl::SetActiveVisibleIndex(int visibleIndex)
{
    const InCode quiet(inCode_);
    const int page = PageIndexOfVisible(visibleIndex);
    if (page < 0)
        return false;
    setCurrentIndex(page);
    UpdateBody();
    return true;
}

void PageControl::SetActivePage(int pageIndex)
{
    const InCode quiet(inCode_);
    if (pageIndex < 0 || pageIndex >= count())
        return;
    setCurrentIndex(pageIndex);
    UpdateBody();
}

// With no visible tab the page control shows no page at all.
void PageControl::UpdateBody()
{
    // The first direct QStackedWidget child is taken as the tab widget's page stack.
    if (auto* stack = findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly))
        stack->setVisible(VisiblePageCount() > 0);
}
