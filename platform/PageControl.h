#pragma once

#include <QString>
#include <QTabWidget>

// Pages with tabs that can be hidden one by one. Page indexes come in two
// kinds: the page's own index (its place among all pages, fixed), and the
// index among the tabs visible at the moment, which is how the tab row counts
// them and what the user's choice of tab gives.
class PageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);

    int AddPage(QWidget* page, const QString& caption);
    int PageCount() const { return count(); }
    QWidget* Page(int pageIndex) const { return widget(pageIndex); }
    int PageIndexOf(const QWidget* page) const;

    // The tab of a page: its Visible flag.
    bool IsPageShown(int pageIndex) const;
    void SetPageShown(int pageIndex, bool shown);
    void SetPageShown(QWidget* page, bool shown);
    void HideAllPages();

    int VisiblePageCount() const;
    // Index among the visible tabs; -1 for a hidden or unknown page.
    int VisibleIndexOf(int pageIndex) const;
    // The page at a visible index; -1 when there is none.
    int PageIndexOfVisible(int visibleIndex) const;

    // The visible index of the selected page; -1 when no visible page is selected.
    int ActiveVisibleIndex() const;
    // Selects the page at a visible index; false when there is none.
    bool SetActiveVisibleIndex(int visibleIndex);
    // The selected page by its own index; a hidden page is selected without its tab.
    void SetActivePage(int pageIndex);
    int ActivePage() const { return currentIndex(); }

    QString PageCaption(int pageIndex) const { return tabText(pageIndex); }
    void SetPageCaption(int pageIndex, const QString& caption) { setTabText(pageIndex, caption); }

signals:
    // The user chose another page (by its own index); changes made in code
    // through this class do not count.
    void PageChanged(int pageIndex);

private:
    void UpdateBody();
    int inCode_ = 0;
};
