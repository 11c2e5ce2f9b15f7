/*
 * Out-of-line members of the binder and the free helpers that go with it. Lookups by name go
 * through Get, which records each miss with the owner. WhenMade and WhenFirstMade put a binding
 * off until a panel's deferred controls exist. Show and Paint change a label only when it is
 * non-null.
 */
#include "shell/Binder.h"

#include "platform/GroupPanel.h"
#include "platform/Label.h"

#include <memory>

Binder::Binder(const QObject* root, QString owner, QStringList* missing, QStringList* absent)
    : root_(root), owner_(std::move(owner)), missing_(missing), absent_(absent)
{
}

GroupPanel* Binder::Group(const char* name)
{
    return Get<GroupPanel>(name);
}

std::vector<QLabel*> Binder::Labels(const char* pattern, int count, int first, int digits)
{
    std::vector<QLabel*> labels;
    labels.reserve(static_cast<std::size_t>(std::max(count, 0)));
    // Each number is formatted into the pattern: "Label_%1" with count 3, first 1 and digits 2
    // gives Label_01 to Label_03. A miss leaves nullptr in its place, and a count of 0 or less
    // gives no labels.
    for (int i = first; i < first + count; ++i)
        labels.push_back(Label(QString::fromLatin1(pattern).arg(i, digits, 10, QLatin1Char('0'))));
    return labels;
}

void Binder::Miss(const QString& name)
{
    if (missing_)
        missing_->append(owner_ + QStringLiteral(": ") + name);
}

void WhenMade(const QWidget* panel, std::function<void()> bind)
{
    if (DeferredControls* deferred = DeferredOf(panel))
        deferred->WhenMade(std::move(bind));
    else
        bind();
}

void WhenFirstMade(const std::vector<const QWidget*>& panels, std::function<void()> bind)
{
    // Every panel's callback shares this one function. The first callback to run moves it out and
    // empties it, so later panels run nothing.
    auto once = std::make_shared<std::function<void()>>(std::move(bind));
    const auto run = [once] {
        if (*once) {
            const auto bindNow = std::move(*once);
            *once = nullptr;
            bindNow();
        }
    };
    bool any = false;
    for (const QWidget* panel : panels) {
        if (panel) {
            any = true;
            WhenMade(panel, run);
        }
    }
    if (!any)
        run();  // none of them there: bound now (the misses are recorded)
}

void Show(QLabel* label, const QString& text)
{
    if (label)
        label->setText(text);
}

void Paint(QLabel* label, ColourValue colour)
{
    if (label)
        SetLabelColour(label, colour);
}

void Show(QLabel* label, const QString& text, ColourValue colour)
{
    if (label)
        SetLabelText(label, text, colour);
}
