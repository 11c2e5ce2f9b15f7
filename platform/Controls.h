#pragma once

#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <type_traits>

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

// The descendant of root named `name` that is a `type`; nullptr when there is
// none: the object root->findChild gives, looked up in an index of the names
// under root's top-level object. One walk of the tree makes the index; a child
// added to the tree is added to it (with what it holds) at the next look-up, and
// a name it does not hold (a control renamed since) is looked for in the tree.
QObject* FindNamed(const QObject* root, const QString& name, const QMetaObject& type);

// Runs `build`, which adds controls under root only (and names them), and
// adds them to the name index at its end.
void BuildIndexed(const QObject* root, const std::function<void()>& build);

// The descendant of root named `name` of class T; nullptr when there is none.
template <class T = QWidget>
T* FindControl(const QObject* root, const QString& name)
{
    return static_cast<T*>(FindNamed(root, name, std::remove_cv_t<T>::staticMetaObject));
}

// Moves and sizes a control inside its parent, by pixels, as a form positions it.
void PlaceControl(QWidget* control, int left, int top, int width, int height);
