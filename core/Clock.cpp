/*
 * Supplies the current time from a replaceable source, falling back to std::time when none is set,
 * and builds the translated Sync Clock failure and stop messages, each listing IDs as "ID n"
 * joined by commas.
 */
#include "core/Clock.h"

#include "platform/Captions.h"

#include <QStringList>

namespace {
std::function<std::time_t()>& Source()
{
    static std::function<std::time_t()> source;
    return source;
}
}

std::time_t ClockNow()
{
    // An empty source, never set or set to an empty function, falls back to the system clock.
    return Source() ? Source()() : std::time(nullptr);
}

void SetClockSource(std::function<std::time_t()> source)
{
    Source() = std::move(source);
}

namespace {
QString Named(const std::vector<int>& ids)
{
    QStringList named;
    for (int id : ids)
        named << QStringLiteral("ID %1").arg(id);
    return named.join(QStringLiteral(", "));
}
}

QString SyncClockFailText(const std::vector<int>& ids)
{
    // With no IDs there is nothing to list, so the short text is used.
    if (ids.empty())
        return CaptionLanguage::Text(QStringLiteral("Sync Clock Fail"));
    return CaptionLanguage::Text(QStringLiteral("Sync Clock Fail: %1")).arg(Named(ids));
}

QString SyncClockStoppedText(const std::vector<int>& notSet)
{
    return CaptionLanguage::Text(QStringLiteral("Sync Clock stopped; not set: %1")).arg(Named(notSet));
}
