#pragma once

#include "platform/Colours.h"

#include <QLabel>

class QWidget;

// A caption or value label: plain text only (texts from inverters and files are
// never read as markup), and a font colour kept as the exact platform value so
// that labels can be found again by their colour. The colour goes into the
// label's palette once the label is on the screen: thousands of labels in
// pages not shown yet keep no palette of their own.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    Label(const QString& text, QWidget* parent = nullptr);

    ColourValue Colour() const { return colour_; }
    void SetColour(ColourValue colour);

protected:
    bool event(QEvent* event) override;

private:
    void PaintInColour();

    ColourValue colour_ = ColourBlack;
};

// The font colour of any label: the value last set, black when none was.
ColourValue LabelColour(const QLabel* label);
void SetLabelColour(QLabel* label, ColourValue colour);
// Text and colour in one step.
void SetLabelText(QLabel* label, const QString& text, ColourValue colour);
void SetLabelBold(QLabel* label, bool bold);

// The widest text a value label is made to hold, kept with the label; empty
// when none was given.
void SetWidestText(QLabel* label, const QString& text);
QString WidestText(const QLabel* label);
// The width a label needs to show `text` in one line at its font.
int LabelWidthFor(const QLabel* label, const QString& text);
// Grows a label (one-line, not wrapping) to hold its text and its widest text,
// and a radio button or check box to hold its caption; a centred label grows
// about its centre. Nothing shrinks.
void GrowToHoldText(QWidget* control);

// The value labels: a label that shows what an inverter reported has an empty
// mark, what it shows before its first value ("??", "???", "V xx.xx"), kept
// with it. A caption has none, and no walk over the window's labels ever
// touches it, whatever colour it is painted (a toolbar caption red while its
// command waits, a row title painted by a reader).
void SetEmptyMark(QLabel* label, const QString& text);
// The label's empty mark; "??" for a label that has none.
QString EmptyMark(const QLabel* label);
bool IsValueLabel(const QLabel* label);

// Every value label under root whose font colour is exactly `from` gets `text`
// and the colour `to`; returns how many changed.
int RecolourLabelsUnder(QWidget* root, ColourValue from, ColourValue to, const QString& text);
// Every value label under root that shows a value (blue) or a pending write
// (red) shows its own empty mark in blue; returns how many changed.
int ShowEmptyMarksUnder(QWidget* root);
