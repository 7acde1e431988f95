#pragma once

#include <QDateTime>

// Splits billed minutes into day and night minutes for the night rate.
namespace BilliardNightRule {

// The day runs from this hour to the night start hour.
inline constexpr int dayStartHour = 6;

struct Split {
    qint64 day = 0;
    qint64 night = 0;
};

// Minute i (0 .. minutes-1) stands at startedAt + i minutes on the
// restaurant's local clock, whatever zone startedAt was sent in; it is a day
// minute when its local hour is in [6, nightStartHour). nightStartHour is
// clamped to 0..23. Never fails and stays fast for any count: the first year
// of minutes is walked on the real calendar (daylight-saving days included),
// anything beyond repeats 24-hour days.
Split split(const QDateTime &startedAt, qint64 minutes, qint64 nightStartHour);

} // namespace BilliardNightRule
