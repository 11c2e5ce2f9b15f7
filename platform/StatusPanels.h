#pragma once

#include <QFrame>
#include <QString>
#include <array>

class QLabel;

// The status bar: eleven panels of fixed width, numbered from 0, each showing
// one plain text. It has no message line of its own, so nothing (status tips
// included) ever covers the panels.
class StatusPanels : public QFrame {
    Q_OBJECT
public:
    static constexpr int PanelCount = 11;
    static constexpr std::array<int, PanelCount> PanelWidths = {45, 75, 85, 90, 100, 160,
                                                               250, 100, 120, 200, 50};

    explicit StatusPanels(QWidget* parent = nullptr);

    // Out-of-range indexes are ignored.
    void SetPanel(int index, const QString& text);
    QString Panel(int index) const;
    int PanelWidth(int index) const;
    QLabel* PanelLabel(int index) const;

private:
    std::array<QLabel*, PanelCount> panels_{};
};
