#pragma once

#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "platform/Controls.h"
#include "platform/GroupPanel.h"
#include "platform/Label.h"
#include "shell/Main.h"

#include <QString>

// The group panel of a reader and its labels, found by name under the panel;
// times in the last reply.
namespace panel_labels {

inline GroupPanel* Panel(const char* name)
{
    return FindControl<GroupPanel>(Form_Main, QString::fromLatin1(name));
}

// Writes the text of a label of the panel; the colour stays as it is.
inline void Write(const QWidget* panel, const QString& name, const QString& text)
{
    if (QLabel* label = FindControl<QLabel>(panel, name))
        label->setText(text);
}

inline void Paint(const QWidget* panel, const QString& name, ColourValue colour)
{
    if (QLabel* label = FindControl<QLabel>(panel, name))
        SetLabelColour(label, colour);
}

// The time text (date and time, empty for 0 and 0xFFFFFFFF) of the seconds in
// words `word` (low) and `word` + 1 (high) of the last reply.
inline QString ReplyTimeText(const Modbus& link, int word)
{
    const std::uint8_t* d = link.ReplyData() + 2 * word;
    return RegisterTimeToText(d[0], d[1], d[2], d[3], 0);
}

}  // namespace panel_labels
