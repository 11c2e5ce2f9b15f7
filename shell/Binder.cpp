#include "shell/Binder.h"

#include "platform/GroupPanel.h"
#include "platform/Label.h"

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
    for (int i = first; i < first + count; ++i)
        labels.push_back(Label(QString::fromLatin1(pattern).arg(i, digits, 10, QLatin1Char('0'))));
    return labels;
}

void Binder::Miss(const QString& name)
{
    if (missing_)
        missing_->append(owner_ + QStringLiteral(": ") + name);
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
