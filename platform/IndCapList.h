#pragma once

#include <QWidget>

class QScrollBar;

// The one-row Ind/Cap list: two items, "Ind" (index 0) and "Cap" (index 1), in
// bold maroon; one shows at a time, and the item at the top is the choice. Only
// the user scrolls it (wheel, arrow keys or its arrows); readers never set it.
class IndCapList : public QWidget {
    Q_OBJECT
public:
    static constexpr int Height = 20;
    static constexpr int ItemHeight = 13;

    explicit IndCapList(QWidget* parent = nullptr);

    // The index of the item at the top.
    int TopIndex() const;
    QString TopItem() const;
    // Scrolls to the item, as the user does.
    void SetTopIndex(int index);
    static QStringList Items();

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QScrollBar* bar_;
};
