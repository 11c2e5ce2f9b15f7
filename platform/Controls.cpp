#include "platform/Controls.h"

#include <QVariant>

namespace {
constexpr const char* TagProperty = "tag";
}

long long Tag(const QObject* control)
{
    if (!control)
        return 0;
    return control->property(TagProperty).toLongLong();
}

void SetTag(QObject* control, long long tag)
{
    if (control)
        control->setProperty(TagProperty, QVariant::fromValue(tag));
}

void SetShown(QWidget* control, bool shown)
{
    if (control)
        control->setVisible(shown);
}

void PlaceControl(QWidget* control, int left, int top, int width, int height)
{
    if (control)
        control->setGeometry(left, top, width, height);
}
