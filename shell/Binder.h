#pragma once

#include "platform/Colours.h"
#include "platform/Controls.h"
#include "platform/GroupPanel.h"

#include <QLabel>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>


// Finds the controls a module works on once, when the module is wired, so that
// nothing is looked up by name while polling. A name that does not resolve is
// recorded with its owner (the program's wiring test fails on any) and gives
// nullptr; the null-safe helpers below then change nothing.
class Binder {
public:
    Binder(const QObject* root, QString owner, QStringList* missing, QStringList* absent);

    template <class T = QWidget>
    T* Get(const QString& name)
    {
        T* control = FindControl<T>(root_, name);
        if (!control)
            Miss(name);
        return control;
    }
    template <class T = QWidget>
    T* Get(const char* name)
    {
        return Get<T>(QString::fromLatin1(name));
    }
    // A control of a group that another subsystem defines: nullptr while that
    // group is not in the window (recorded apart, not as a miss).
    template <class T = QWidget>
    T* Find(const char* name)
    {
        T* control = FindControl<T>(root_, QString::fromLatin1(name));
        if (!control && absent_)
            absent_->append(owner_ + QStringLiteral(": ") + QString::fromLatin1(name));
        return control;
    }

    // Runs `use` with the control named `name` once it is made: at once when
    // it is (or is missing: then with nullptr, the miss recorded), else when
    // its panel makes its controls.
    template <class T = QWidget, class F>
    void WhenThere(const char* name, F use)
    {
        if (DeferredControls* panel = DeferredFor(root_, QString::fromLatin1(name)))
            panel->WhenMade([bind = *this, name, use]() mutable { use(bind.Get<T>(name)); });
        else
            use(Get<T>(name));
    }
    // The same for a control that may be absent (as Find): `use` runs only
    // with a control.
    template <class T = QWidget, class F>
    void WhenFound(const char* name, F use)
    {
        if (DeferredControls* panel = DeferredFor(root_, QString::fromLatin1(name))) {
            panel->WhenMade([bind = *this, name, use]() mutable {
                if (T* control = bind.Find<T>(name))
                    use(control);
            });
        } else if (T* control = Find<T>(name)) {
            use(control);
        }
    }

    // Whether a control of that name is in the window or will be made there
    // with its panel's controls; makes nothing (an absent name is recorded).
    bool Has(const char* name)
    {
        return DeferredFor(root_, QString::fromLatin1(name)) || Find(name);
    }

    QLabel* Label(const char* name) { return Get<QLabel>(name); }
    QLabel* Label(const QString& name) { return Get<QLabel>(name); }
    GroupPanel* Group(const char* name);
    // Numbered controls: "%1" of the pattern replaced by first .. first + count - 1,
    // zero-padded to `digits` places.
    std::vector<QLabel*> Labels(const char* pattern, int count, int first = 0, int digits = 0);

    const QString& Owner() const { return owner_; }

private:
    void Miss(const QString& name);

    const QObject* root_;
    QString owner_;
    QStringList* missing_;
    QStringList* absent_;
};

// Runs `bind` once the controls of `panel` are made: at once when they are,
// or when `panel` defers none (or is none at all).
void WhenMade(const QWidget* panel, std::function<void()> bind);
// Runs `bind` once, when the first of `panels` has made its controls.
void WhenFirstMade(const std::vector<const QWidget*>& panels, std::function<void()> bind);

// A module's controls, bound by `bindAll(Binder&)` once `panel` has made its
// controls; until then every pointer in them is null.
template <class T, class F>
std::shared_ptr<T> BindWhenMade(const Binder& bind, const QWidget* panel, F bindAll)
{
    auto bound = std::make_shared<T>();
    WhenMade(panel, [bound, b = Binder(bind), bindAll]() mutable { *bound = bindAll(b); });
    return bound;
}

// Controls bound at their first use instead of at wiring: for steps that run
// on the user's action (a mode change), never for readers.
template <class T>
class Later {
public:
    template <class F>
    Later(const Binder& bind, F bindAll) : bind_(bind), bindAll_(std::move(bindAll))
    {
    }
    T& operator*()
    {
        if (!value_)
            value_.emplace(bindAll_(bind_));
        return *value_;
    }
    T* operator->() { return &**this; }

private:
    Binder bind_;
    std::function<T(Binder&)> bindAll_;
    std::optional<T> value_;
};

// Null-safe writes to a bound label: the text alone (the colour stays), the
// colour alone, or both.
void Show(QLabel* label, const QString& text);
void Paint(QLabel* label, ColourValue colour);
void Show(QLabel* label, const QString& text, ColourValue colour);
