/*
 * Builds the status bar as a row of eleven sunken plain-text labels of fixed width, followed by a
 * stretch. Each panel's width is the larger of its PanelWidths entry and the width its WidestTexts
 * entry needs at the bar's font. The bar takes its fixed height from the finished row, and every
 * access goes through PanelLabel, which turns an out-of-range index into null.
 */
#include "platform/StatusPanels.h"

#include "platform/Label.h"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

StatusPanels::StatusPanels(QWidget* parent) : QFrame(parent)
{
    auto* row = new QHBoxLayout(this);
    // The panels never make the window wider: on a narrow window the last,
    // empty one is cut at the edge.
    row->setSizeConstraint(QLayout::SetNoConstraint);
    // Ignored width lets the window be narrower than the sum of the panels.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->setContentsMargins(1, 2, 1, 1);
    row->setSpacing(2);
    for (int i = 0; i < PanelCount; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setTextFormat(Qt::PlainText);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        const auto at = static_cast<std::size_t>(i);
        // Measured with the panel's own frame and font. The last panel's empty widest text leaves
        // it at 50.
        panel->setFixedWidth(std::max(PanelWidths[at],
                                      LabelWidthFor(panel, QString::fromLatin1(WidestTexts[at]))));
        row->addWidget(panel, 0);
        panels_[static_cast<std::size_t>(i)] = panel;
    }
    row->addStretch(1);
    // Taken after the panels are added, so that the height fits their frames and font.
    setFixedHeight(sizeHint().height());
}

void StatusPanels::SetPanel(int index, const QString& text)
{
    if (QLabel* panel = PanelLabel(index))
        panel->setText(text);
}

QString StatusPanels::Panel(int index) const
{
    const QLabel* panel = PanelLabel(index);
    return panel ? panel->text() : QString();
}

int StatusPanels::PanelWidth(int index) const
{
    const QLabel* panel = PanelLabel(index);
    return panel ? panel->width() : 0;
}

QLabel* StatusPanels::PanelLabel(int index) const
{
    if (index < 0 || index >= PanelCount)
        return nullptr;
    return panels_[static_cast<std::size_t>(index)];
}
