#pragma once

#include "shell/GroupEngine.h"

#include <QString>
#include <cstdint>
#include <optional>

class Binder;
class QListWidget;
class Wiring;

namespace market {

// Texts of the battery panels.
// The data bytes of a reply in order, high byte first, keeping only "0" to "Z".
QString FilteredSerialText(groups::Words words);
// The data bytes of a reply in order up to the first zero byte.
QString RawSerialText(groups::Words words);
// Seconds as hours:minutes:seconds without leading zeros (90061 -> "25:1:1").
QString RuntimeText(std::int64_t seconds);

// The time a charge or discharge window's two one-row lists give: the hour row
// at the top x 100 + the minute row at the top x 30; nullopt when a list is
// missing or shows no row of its items.
std::optional<int> WindowTime(const QListWidget* hours, const QListWidget* minutes);
// The row at the top of a one-row list (-1 when it has no rows).
int TopRow(const QListWidget* list);
// Scrolls a one-row list so that `row` is at its top, as the user does.
void ScrollToRow(QListWidget* list, int row);

// Battery control and subsidy with their charge windows, and the battery and
// EV information panels.
void RegisterBatteryGroups(Wiring& wiring, Binder& bind, groups::EditorTarget target);

}  // namespace market
