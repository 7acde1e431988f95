#include "models/floor/BilliardNightRule.h"

#include "utils/MapReader.h"

#include <algorithm>

namespace BilliardNightRule {

namespace {

constexpr qint64 minutesPerDay = 24 * 60;
// Past a year of billed minutes only absurd master values remain; walking
// them on the calendar would never end.
constexpr qint64 calendarWalkMinutes = 366 * minutesPerDay;

bool isDayHour(int hour, int nightStart) { return hour >= dayStartHour && hour < nightStart; }

// The next local instant after t at which a minute can change between day
// and night.
QDateTime nextBoundary(const QDateTime &t, int nightStart) {
    const QTime tod = t.time();
    if (tod < QTime(dayStartHour, 0)) return QDateTime(t.date(), QTime(dayStartHour, 0), Qt::LocalTime);
    if (tod < QTime(nightStart, 0)) return QDateTime(t.date(), QTime(nightStart, 0), Qt::LocalTime);
    return QDateTime(t.date().addDays(1), QTime(dayStartHour, 0), Qt::LocalTime);
}

} // namespace

Split split(const QDateTime &startedAt, qint64 minutes, qint64 nightStartHour) {
    Split out;
    if (minutes <= 0) return out;
    const int nightStart = static_cast<int>(std::clamp<qint64>(nightStartHour, 0, 23));
    if (nightStart <= dayStartHour || !startedAt.isValid()) {
        // No day hours at all (or no clock to lay the minutes on).
        out.night = minutes;
        return out;
    }

    QDateTime t = startedAt.toLocalTime();
    qint64 remaining = minutes;
    qint64 walked = 0;
    while (remaining > 0 && walked < calendarWalkMinutes) {
        const bool day = isDayHour(t.time().hour(), nightStart);
        const QDateTime boundary = nextBoundary(t, nightStart);
        // Minutes i with t + i*60 s before the boundary; at least one so that
        // an odd daylight-saving boundary can never stall the walk.
        const qint64 secs = boundary.isValid() ? t.secsTo(boundary) : 0;
        qint64 k = secs > 0 ? (secs + 59) / 60 : 1;
        k = std::min({k, remaining, calendarWalkMinutes - walked});
        (day ? out.day : out.night) += k;
        t = t.addSecs(k * 60);
        remaining -= k;
        walked += k;
    }

    if (remaining > 0) {
        const qint64 fullDays = remaining / minutesPerDay;
        const qint64 dayMinutesPerDay = qint64(nightStart - dayStartHour) * 60;
        out.day = mapread::saturatingAdd(out.day, mapread::saturatingMul(fullDays, dayMinutesPerDay));
        const qint64 startSecond = t.time().msecsSinceStartOfDay() / 1000;
        for (qint64 i = 0; i < remaining % minutesPerDay; ++i) {
            const int hour = static_cast<int>(((startSecond + i * 60) % 86400) / 3600);
            if (isDayHour(hour, nightStart)) ++out.day;
        }
        out.night = minutes - out.day;
    }
    return out;
}

} // namespace BilliardNightRule
