/*
 * Reads a table session from the master's map and works out its playing time, billable minutes,
 * amount and display texts. An end instant is chosen first, play seconds follow from it, then
 * billable minutes, and finally the price, with day and night minutes split when a separate night
 * rate applies. The public methods take an optional instant and resolve it once, so one
 * calculation never mixes two clock readings. Nothing here changes a session: copyWith returns a
 * new one, and amounts are computed on request.
 */
#include "models/floor/BilliardSession.h"

#include "models/floor/BilliardNightRule.h"
#include "utils/EnumText.h"
#include "utils/MapReader.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

using namespace mapread;

namespace BilliardSessionStatuses {

// Paid and closed both become billed, so the distinction is lost once read. Active is the
// fallback, which means that a session with an unknown status counts as running.
BilliardSessionStatus fromString(const std::optional<QString> &text) {
    return mapread::enumFromText<BilliardSessionStatus>(text, true,
                                                        {{"paused", BilliardSessionStatus::paused},
                                                         {"billed", BilliardSessionStatus::billed},
                                                         {"paid", BilliardSessionStatus::billed},
                                                         {"closed", BilliardSessionStatus::billed},
                                                         {"cancelled", BilliardSessionStatus::cancelled},
                                                         {"canceled", BilliardSessionStatus::cancelled}},
                                                        BilliardSessionStatus::active);
}

QString name(BilliardSessionStatus s) { return enumtext::name(s); }

QString logText(BilliardSessionStatus s) { return enumtext::logText(s); }

} // namespace BilliardSessionStatuses

namespace {

// An instant given by the caller wins; the application clock is read only when there is none.
QDateTime resolve(const BilliardSession::Now &now) { return now ? *now : ZelvoClock::now(); }

QString twoDigits(qint64 n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); }

} // namespace

// The Args defaults serve as fallbacks: each reader is handed the field's current value for a
// missing key. Numeric fields are read strictly, so a value that is not a number throws
// MapReadError instead of falling back.
BilliardSession BilliardSession::fromFields(const FieldMap &m) {
    Args a;
    a.id = textOr(get(m, "id"_L1), a.id);
    a.tableId = textOr(get(m, "table_id"_L1), a.tableId);
    a.tableName = textOr(get(m, "table_name"_L1), a.tableName);
    a.floorName = optText(get(m, "floor_name"_L1));
    a.tableKind = enumFromField(get(m, "table_kind"_L1), &TableKinds::fromString);
    a.billingMode = enumFromField(get(m, "billing_mode"_L1), &BilliardBillingModes::fromString);
    a.status = enumFromField(get(m, "status"_L1), &BilliardSessionStatuses::fromString);
    // A session without a readable start is taken as started now (the Args default).
    if (auto started = dateTime(get(m, "started_at"_L1))) a.startedAt = *started;
    a.pausedAt = dateTime(get(m, "paused_at"_L1));
    a.endedAt = dateTime(get(m, "ended_at"_L1));
    a.pausedTotalSeconds =
        integerOr(get(m, "paused_total_seconds"_L1), a.pausedTotalSeconds, "paused_total_seconds"_L1);
    a.prepaidMinutes = integerOr(get(m, "prepaid_minutes"_L1), a.prepaidMinutes, "prepaid_minutes"_L1);
    a.gamesCount = integerOr(get(m, "games_count"_L1), a.gamesCount, "games_count"_L1);
    a.hourlyRate = numberOr(get(m, "hourly_rate"_L1), a.hourlyRate, "hourly_rate"_L1);
    a.nightHourlyRate = numberOr(get(m, "night_hourly_rate"_L1), a.nightHourlyRate, "night_hourly_rate"_L1);
    a.nightStartHour = integerOr(get(m, "night_start_hour"_L1), a.nightStartHour, "night_start_hour"_L1);
    a.perGameRate = numberOr(get(m, "per_game_rate"_L1), a.perGameRate, "per_game_rate"_L1);
    a.minChargeMinutes =
        integerOr(get(m, "min_charge_minutes"_L1), a.minChargeMinutes, "min_charge_minutes"_L1);
    a.roundingMinutes = integerOr(get(m, "rounding_minutes"_L1), a.roundingMinutes, "rounding_minutes"_L1);
    a.manualAdjustment = numberOr(get(m, "manual_adjustment"_L1), a.manualAdjustment, "manual_adjustment"_L1);
    a.computedAmount = numberOr(get(m, "computed_amount"_L1), a.computedAmount, "computed_amount"_L1);
    a.operatorName = optText(get(m, "operator_name"_L1));
    a.supervisorName = optText(get(m, "supervisor_name"_L1));
    a.cancelReason = optText(get(m, "cancel_reason"_L1));
    a.saleRef = optText(get(m, "sale_ref"_L1));
    a.notes = optText(get(m, "notes"_L1));
    return BilliardSession(std::move(a));
}

BilliardSession BilliardSession::copyWith(const Changes &c) const {
    Args a = _fields;
    if (c.billingMode) a.billingMode = *c.billingMode;
    if (c.status) a.status = *c.status;
    // None means "keep", so emptying pausedAt needs its own flag, and that flag wins when a new
    // pausedAt is given as well. endedAt has no such flag: it can be set or replaced here, but not
    // removed.
    if (c.clearPausedAt) {
        a.pausedAt.reset();
    } else if (c.pausedAt) {
        a.pausedAt = c.pausedAt;
    }
    if (c.endedAt) a.endedAt = c.endedAt;
    if (c.pausedTotalSeconds) a.pausedTotalSeconds = *c.pausedTotalSeconds;
    if (c.gamesCount) a.gamesCount = *c.gamesCount;
    if (c.computedAmount) a.computedAmount = *c.computedAmount;
    return BilliardSession(std::move(a));
}

bool BilliardSession::isRunning() const {
    return _fields.status == BilliardSessionStatus::active || _fields.status == BilliardSessionStatus::paused;
}

// The order matters. A recorded end fixes the time for good, and a paused session stands still at
// the moment of its pause. A paused session without pausedAt keeps running up to now.
QDateTime BilliardSession::effectiveEndTime(const Now &now) const {
    if (_fields.endedAt) return *_fields.endedAt;
    if (_fields.status == BilliardSessionStatus::paused && _fields.pausedAt) return *_fields.pausedAt;
    return resolve(now);
}

// Start 18:00, now 19:30 and 600 paused seconds give 5400 - 600 = 4800. During a pause the end
// instant is frozen, so the current pause is not counted. Once the session is active again the end
// jumps back to now, so by then that pause must be included in pausedTotalSeconds or it counts as
// play.
qint64 BilliardSession::playSeconds(const QDateTime &now) const {
    // Whole seconds, truncated toward zero; the paused total comes from the
    // master and may be anything, so the subtraction saturates.
    const qint64 elapsed = _fields.startedAt.msecsTo(effectiveEndTime(now)) / 1000;
    // A start after the end, or pauses longer than the elapsed time, give 0 rather than a negative
    // time.
    return std::clamp<qint64>(saturatingSub(elapsed, _fields.pausedTotalSeconds), 0, maxPlaySeconds);
}

std::chrono::seconds BilliardSession::elapsedDuration(const Now &now) const {
    return std::chrono::seconds(playSeconds(resolve(now)));
}

qint64 BilliardSession::billableMinutesAt(const QDateTime &now) const {
    qint64 n = 0;
    // A prepaid session bills its package whatever was played, so overtime adds nothing here.
    // Otherwise a started minute counts in full: 61 seconds give (61 + 59) / 60 = 2.
    if (_fields.billingMode == BilliardBillingMode::prepaid) {
        n = std::max<qint64>(_fields.prepaidMinutes, 0);
    } else {
        n = (playSeconds(now) + 59) / 60;
    }
    // The minimum comes before the rounding, so it is rounded up as well: 10 minutes played with a
    // minimum of 20 and steps of 15 give 20, then 30. It also applies when nothing was played.
    n = std::max(n, _fields.minChargeMinutes);
    const qint64 step = _fields.roundingMinutes;
    // A step of 0, 1 or less means no rounding, and the test also keeps the remainder below from
    // dividing by zero.
    if (step > 1) {
        const qint64 over = n % step;
        // n is never negative here, so the remainder is too.
        if (over != 0) n = saturatingAdd(n, step - over);
    }
    return n;
}

qint64 BilliardSession::billableMinutes(const Now &now) const { return billableMinutesAt(resolve(now)); }

double BilliardSession::calculateCurrentAmount(const Now &now) const {
    if (_fields.status == BilliardSessionStatus::cancelled) return 0;
    // A billed session keeps its stored amount whatever the clock or the rates say, and
    // manualAdjustment is not added to it again. A stored amount of 0 does not count as an amount
    // and is calculated afresh.
    if (_fields.status == BilliardSessionStatus::billed && _fields.computedAmount > 0)
        return _fields.computedAmount;

    double base = 0;
    if (_fields.billingMode == BilliardBillingMode::perGame) {
        // At least one game is charged, even when none has been counted.
        base = double(std::max<qint64>(_fields.gamesCount, 1)) * _fields.perGameRate;
    } else {
        const qint64 n = billableMinutesAt(resolve(now));
        if (n > 0) {
            // The night rate must be above half a cent and differ from the day rate by at least
            // half a cent. Otherwise all minutes go at hourlyRate, so a night rate of 0 means
            // "none", not free nights.
            const bool nightRate = _fields.nightHourlyRate > 0.005 &&
                                   std::fabs(_fields.nightHourlyRate - _fields.hourlyRate) >= 0.005;
            if (nightRate) {
                // The billed minutes, including those added by the minimum and the rounding, are
                // laid end to end from the start. A start at 21:30 with 60 minutes and night from
                // 22 gives 30 day and 30 night minutes; at rates of 10 and 14 that is 5 + 7 = 12.
                const BilliardNightRule::Split s =
                    BilliardNightRule::split(_fields.startedAt, n, _fields.nightStartHour);
                base = double(s.day) / 60.0 * _fields.hourlyRate +
                       double(s.night) / 60.0 * _fields.nightHourlyRate;
            } else {
                base = double(n) / 60.0 * _fields.hourlyRate;
            }
        }
    }
    // The adjustment applies to every billing mode and may be negative, but the total stops at 0.
    // Rounding to cents comes last, so the day and night parts are not rounded separately.
    double amount = base + _fields.manualAdjustment;
    if (amount < 0) amount = 0;
    return std::round(amount * 100) / 100;
}

QString BilliardSession::buildReceiptLineLabel(const Now &now) const {
    const QString label = TableKinds::label(_fields.tableKind) + QLatin1Char(' ') + _fields.tableName;
    switch (_fields.billingMode) {
    case BilliardBillingMode::prepaid:
        // Shows the package as sold, without the minimum or rounding; the hourly label shows the
        // billable minutes instead.
        return label + QStringLiteral(" · Forfait ") + formatMinutesCompact(_fields.prepaidMinutes);
    case BilliardBillingMode::hourly:
        return label + QStringLiteral(" · ") + formatMinutesCompact(billableMinutes(now));
    case BilliardBillingMode::perGame: {
        // Uses the same floor of one game as calculateCurrentAmount, so the label matches the
        // price.
        const qint64 games = std::max<qint64>(_fields.gamesCount, 1);
        return label + QStringLiteral(" · ") + QString::number(games) +
               (games == 1 ? QStringLiteral(" partie") : QStringLiteral(" parties"));
    }
    }
    return label;
}

// A 60-minute package with 3000 seconds played leaves 3600 - 3000 = 600. Time played beyond the
// package gives 0, never a negative rest.
qint64 BilliardSession::remainingPrepaidSeconds(const QDateTime &now) const {
    if (_fields.billingMode != BilliardBillingMode::prepaid || _fields.prepaidMinutes <= 0) return 0;
    // The package size comes from the master: saturate instead of overflowing.
    const qint64 left = saturatingSub(saturatingMul(_fields.prepaidMinutes, 60), playSeconds(now));
    return left < 1 ? 0 : left;
}

std::chrono::seconds BilliardSession::remainingPrepaidDuration(const Now &now) const {
    return std::chrono::seconds(remainingPrepaidSeconds(resolve(now)));
}

bool BilliardSession::isPrepaidWarning(const Now &now) const {
    if (!isRunning() || _fields.billingMode != BilliardBillingMode::prepaid || _fields.prepaidMinutes < 1) {
        return false;
    }
    const qint64 left = remainingPrepaidSeconds(resolve(now));
    // Covers the last two minutes only. At 0 the warning goes off and isPrepaidExpired takes over,
    // so the two are never true together.
    return left >= 1 && left <= 120;
}

bool BilliardSession::isPrepaidExpired(const Now &now) const {
    if (!isRunning() || _fields.billingMode != BilliardBillingMode::prepaid || _fields.prepaidMinutes <= 0) {
        return false;
    }
    // Expires exactly when the package is used up: 60 minutes at 3600 played seconds. A paused
    // session can be expired too, but a billed or cancelled one cannot.
    return playSeconds(resolve(now)) >= saturatingMul(_fields.prepaidMinutes, 60);
}

QString BilliardSession::formatMinutesCompact(qint64 minutes) {
    if (minutes <= 0) return QStringLiteral("0 min");
    if (minutes < 60) return QString::number(minutes) + QStringLiteral(" min");
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest == 0) return QString::number(hours) + QLatin1Char('h');
    // The minutes are padded after the h, so 65 gives "1h05" and 60 just "1h".
    return QString::number(hours) + QLatin1Char('h') + twoDigits(rest);
}

QString BilliardSession::formatClock(std::chrono::seconds duration, bool compact) {
    // Negative durations show as zero. Hours do not wrap at a day: 90000 seconds give "25:00:00".
    // Compact form drops the hours only while they are 0, so 125 seconds give "02:05" instead of
    // "00:02:05".
    const qint64 s = std::max<qint64>(duration.count(), 0);
    const qint64 hours = s / 3600;
    const QString minSec = twoDigits((s % 3600) / 60) + QLatin1Char(':') + twoDigits(s % 60);
    if (compact && hours == 0) return minSec;
    return twoDigits(hours) + QLatin1Char(':') + minSec;
}
