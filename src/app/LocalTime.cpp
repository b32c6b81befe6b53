/*
 * Reads a UTC time with or without milliseconds, moves it to the given zone and appends that
 * zone's offset at that moment.
 */
#include "app/LocalTime.h"

#include <QDateTime>

#include <cstdlib>

namespace mivo {

QString localTimeText(std::string_view utc, const QTimeZone& zone) {
    const QString text = QString::fromUtf8(utc.data(), static_cast<qsizetype>(utc.size()));
    QDateTime when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!when.isValid()) {
        when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    if (!when.isValid()) {
        return text;
    }
    // Relabels the parsed digits as UTC without shifting them; the conversion comes next.
    when.setTimeZone(QTimeZone::utc());
    const QDateTime local = when.toTimeZone(zone);
    // In minutes: -210 gives the sign "-" and, from the absolute value, "03:30".
    const int offset = local.offsetFromUtc() / 60;
    const QChar sign = offset < 0 ? QLatin1Char('-') : QLatin1Char('+');
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + sign +
           QStringLiteral("%1:%2")
               .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
               .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
}

} // namespace mivo
