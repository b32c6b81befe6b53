#pragma once

#include <QString>
#include <QTimeZone>

#include <string_view>

namespace mivo {

// A kept time ("2026-12-16 13:52:20.123", UTC, as snapshots are named) as the window's tables
// show it: in the user's time zone, with its offset, "2026-12-16 21:52:20 +08:00". A text that is
// no such time comes back as it is.
QString localTimeText(std::string_view utc, const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace mivo
