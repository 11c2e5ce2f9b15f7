#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

// Controls are found by their name, carry a Tag, and have a Visible flag of
// their own: a control counts as visible when it is not hidden itself, whether
// or not its page or window is on the screen.

// The Tag of a control (0 when never set).
long long Tag(const QObject* control);
void SetTag(QObject* control, long long tag);

inline bool IsShown(const QWidget* control)
{
    return control && !control->isHidden();
}
void SetShown(QWidget* control, bool shown);

// The descendant of root named `name` of class T; nullptr when there is none.
template <class T = QWidget>
T* FindControl(const QObject* root, const QString& name)
{
    return root ? root->findChild<T*>(name) : nullptr;
}

// Moves and sizes a control inside its parent, by pixels, as a form positions it.
void PlaceControl(QWidget* control, int left, int top, int width, int height);
