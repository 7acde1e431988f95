/*
 * Checks how a billiard session read from a JSON map turns into play time, billable minutes, an
 * amount and a receipt label. Most checks are tables: a _data slot fills the rows, then the slot
 * of the same name runs once per row. Rows give only the fields they are about and lean on the
 * defaults that emptySession() checks: 60 an hour, a 15-minute minimum, steps of 5 minutes and a
 * night that starts at 18:00. Instants are passed in or the clock is pinned, so results do not
 * depend on when the tests run.
 */
#include "models/floor/BilliardNightRule.h"
#include "models/floor/BilliardSession.h"
#include "utils/MapReader.h"
#include "utils/ZelvoClock.h"

#include <QJsonDocument>
#include <QTest>

#include <cmath>
#include <limits>

using std::chrono::seconds;

namespace {

constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
constexpr qint64 int64Min = std::numeric_limits<qint64>::min();

// The parsed value is dereferenced without a test, so the text must be a valid ISO date; the
// callers pass literals from the tables below.
QDateTime iso(const QString &text) { return *mapread::parseIsoDateTime(text); }

// Takes the map by value, so the row's own object stays as it is; a "started_at" already in it
// would be replaced.
QJsonObject withStart(QJsonObject fields, const QString &started) {
    fields.insert("started_at", started);
    return fields;
}

// Turns the null QString of a table column into "no value". An empty but non-null text would still
// be passed on as a text.
std::optional<QString> textOrNone(const QString &s) {
    if (s.isNull()) return std::nullopt;
    return s;
}

} // namespace

// Qt Test finds the private slots through the meta-object and pairs them by name, so renaming
// amounts() without amounts_data() would leave it without its rows.
class TestBilliard : public QObject {
    Q_OBJECT
private slots:
    void statuses_data() {
        QTest::addColumn<QString>("text"); // a null QString stands for none
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QString() << "active";
        QTest::newRow("active") << "active"
                                << "active";
        QTest::newRow("paused trimmed") << "  Paused "
                                        << "paused";
        // "paid" and "closed" are two spellings of one status: both are read as billed, whose own
        // name is "billed".
        QTest::newRow("paid") << "paid"
                              << "billed";
        QTest::newRow("closed") << "CLOSED"
                                << "billed";
        QTest::newRow("canceled") << "canceled"
                                  << "cancelled";
        QTest::newRow("cancelled") << "cancelled"
                                   << "cancelled";
        // A word that is not recognised counts as active, just like a missing one.
        QTest::newRow("unknown") << "running"
                                 << "active";
    }
    void statuses() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(BilliardSessionStatuses::name(BilliardSessionStatuses::fromString(textOrNone(text))),
                 expected);
        // Round trip: the name written for a status must be read back as that same status. It does
        // not depend on the row.
        for (BilliardSessionStatus s : BilliardSessionStatuses::all) {
            QCOMPARE(BilliardSessionStatuses::fromString(BilliardSessionStatuses::name(s)), s);
        }
    }

    // An empty map must give a usable session. The clock is pinned because a missing start is
    // filled with the current time, which could otherwise differ from the expected one by some
    // milliseconds.
    void emptySession() {
        const QDateTime now(QDate(2024, 1, 15), QTime(21, 0));
        ZelvoClock::Pin pin(now);
        const BilliardSession s = BilliardSession::fromMap({});
        QCOMPARE(s.tableName(), QString("B1"));
        QCOMPARE(s.tableKind(), TableKind::dining);
        QCOMPARE(s.billingMode(), BilliardBillingMode::hourly);
        QCOMPARE(s.status(), BilliardSessionStatus::active);
        QCOMPARE(s.startedAt(), now);
        QCOMPARE(s.hourlyRate(), 60.0);
        QCOMPARE(s.nightHourlyRate(), 0.0);
        QCOMPARE(s.perGameRate(), 10.0);
        QCOMPARE(s.nightStartHour(), qint64(18));
        QCOMPARE(s.minChargeMinutes(), qint64(15));
        QCOMPARE(s.roundingMinutes(), qint64(5));
        QCOMPARE(s.manualAdjustment(), 0.0);
        QCOMPARE(s.computedAmount(), 0.0);
        QVERIFY(!s.pausedAt() && !s.endedAt());
        QCOMPARE(s.elapsedDuration(), seconds(0));
        // Nothing has been played, but the 15-minute minimum applies: 15 minutes at 60 an hour
        // make 15.0.
        QCOMPARE(s.calculateCurrentAmount(), 15.0);
        // A start that cannot be parsed falls back on the clock instead of throwing, unlike the
        // wrongly typed numbers in readingErrors().
        QCOMPARE(BilliardSession::fromMap(QJsonObject{{"started_at", "bientôt"}}).startedAt(), now);
    }

    // A number field of the wrong JSON type makes the whole read throw. Even a text that looks
    // like a number, such as "60", is not converted.
    void readingErrors_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("paused_total_seconds text") << "paused_total_seconds" << QJsonValue("60");
        QTest::newRow("prepaid_minutes boolean") << "prepaid_minutes" << QJsonValue(true);
        QTest::newRow("hourly_rate text") << "hourly_rate" << QJsonValue("60");
        QTest::newRow("night_start_hour list") << "night_start_hour" << QJsonValue(QJsonArray{18});
        QTest::newRow("computed_amount text") << "computed_amount" << QJsonValue("4.5");
    }
    void readingErrors() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QVERIFY_THROWS_EXCEPTION(MapReadError, BilliardSession::fromMap(QJsonObject{{key, value}}));
    }

    // minutes -1: not checked (per-game and fixed amounts).
    void amounts_data() {
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<QString>("started");
        QTest::addColumn<qint64>("nowOffset");
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<double>("amount");
        const QString day = "2024-01-15T10:00:00";
        // Ten minutes before the default night start, so a 20-minute session from here has 10 day
        // minutes and 10 night minutes.
        const QString evening = "2024-01-15T17:50:00";
        const QJsonObject night90{{"night_hourly_rate", 90}};
        // The typed parameters convert literals before they are streamed. QTest checks each
        // streamed value against its column's type, so a plain 0 sent straight to a qint64 column
        // would fail as an int.
        auto row = [](const char *name, const QJsonObject &f, const QString &started, qint64 offset,
                      qint64 minutes,
                      double amount) { QTest::newRow(name) << f << started << offset << minutes << amount; };

        row("just started bills the minimum", {}, day, 0, 15, 15.0);
        // 16 minutes go up to the next multiple of 5, so 20 are billed; at 60 an hour a minute
        // costs 1.
        row("16 min bill 20", {}, day, 16 * 60, 20, 20.0);
        row("20 min exactly bill 20", {}, day, 20 * 60, 20, 20.0);
        // One second over is enough: 1201 s count as 21 started minutes, which the step of 5 takes
        // to 25.
        row("20 min 1 s bill 25", {}, day, 20 * 60 + 1, 25, 25.0);
        row("rounding 1, 61 s bill 2", {{"rounding_minutes", 1}, {"min_charge_minutes", 0}}, day, 61, 2, 2.0);
        // A step of 0 behaves like a step of 1: 61 s are 2 started minutes, and nothing is divided
        // by zero.
        row("rounding 0, 61 s bill 2", {{"rounding_minutes", 0}, {"min_charge_minutes", 0}}, day, 61, 2, 2.0);
        row("no minimum, nothing played", {{"min_charge_minutes", 0}}, day, 0, 0, 0.0);
        // The manual adjustment is added even when no minute is billed: 0 + 5.
        row("nothing billable plus adjustment", {{"min_charge_minutes", 0}, {"manual_adjustment", 5}}, day, 0,
            0, 5.0);
        // "Now" is 15:00, but the count stops at the pause, 20 minutes after the start.
        row("paused bills up to the pause", {{"status", "paused"}, {"paused_at", "2024-01-15T10:20:00"}}, day,
            5 * 3600, 20, 20.0);
        // Without a pause time there is nothing to stop at, so the status alone does not freeze
        // the count.
        row("paused without a pause time runs on", {{"status", "paused"}}, day, 30 * 60, 30, 30.0);
        row("ended bills up to the end", {{"ended_at", "2024-01-15T10:40:00"}}, day, 5 * 3600, 40, 40.0);
        row("billed without an amount is computed",
            {{"status", "billed"}, {"computed_amount", 0}, {"ended_at", "2024-01-15T10:40:00"}}, day,
            5 * 3600, 40, 40.0);
        // 1800 s on the clock less 600 s of pauses leave 1200 s, that is 20 minutes.
        row("finished pauses are deducted", {{"paused_total_seconds", 600}}, day, 30 * 60, 20, 20.0);
        // A negative play time counts as zero, and the 15-minute minimum is then billed.
        row("pauses longer than the play", {{"paused_total_seconds", 99999}}, day, 30 * 60, 15, 15.0);
        row("start after now", {}, day, -600, 15, 15.0);
        // Play time is capped at 30 days: 30 x 1440 = 43200 minutes.
        row("31 days count as 30", {}, day, 31LL * 86400, 43200, 43200.0);

        // 10 minutes at 60 an hour and 10 at 90 an hour: 10 + 15 = 25.
        row("night rule across 18:00", night90, evening, 20 * 60, 20, 25.0);
        row("night rate within half a cent is plain", {{"night_hourly_rate", 60.004}}, evening, 20 * 60, 20,
            20.0);
        row("night rate 0 is plain", {{"night_hourly_rate", 0}}, evening, 20 * 60, 20, 20.0);
        // A cheaper night is applied too: 10 day minutes cost 10 and 10 night minutes at 30 an
        // hour cost 5.
        row("night rate below the day rate", {{"night_hourly_rate", 30}}, evening, 20 * 60, 20, 15.0);
        // The hour is clamped to 23, so the session has 10 day minutes before 23:00 and 10 night
        // minutes after it.
        row("night start 30 is 23", {{"night_hourly_rate", 90}, {"night_start_hour", 30}},
            "2024-01-15T22:50:00", 20 * 60, 20, 25.0);
        // Clamped to 0, the night starts at midnight and covers 10:00 as well: 20 minutes at 90 an
        // hour make 30.
        row("night start -2 is 0", {{"night_hourly_rate", 90}, {"night_start_hour", -2}}, day, 20 * 60, 20,
            30.0);
        // The night lasts until 06:00, so one that starts at 6 fills all 24 hours.
        row("night start 6 leaves no day", {{"night_hourly_rate", 90}, {"night_start_hour", 6}}, day, 20 * 60,
            20, 30.0);
        // The other edge of the night: 10 minutes at 90 an hour up to 06:00, then 10 at 60, again
        // 25.
        row("night ends at 06:00", night90, "2024-01-15T05:50:00", 20 * 60, 20, 25.0);
        row("seconds of the start kept", night90, "2024-01-15T17:50:30", 20 * 60, 20, 25.0);
        // 40 minutes less 20 of pause leave 20 billable ones. They are laid out from the start,
        // 17:30 to 17:50, so none falls in the night although the session lasts until 18:10.
        row("pauses do not move the minutes", {{"night_hourly_rate", 90}, {"paused_total_seconds", 1200}},
            "2024-01-15T17:30:00", 40 * 60, 20, 20.0);
        // Times sent with a zone are read on the restaurant's clock (Europe/Paris in the tests).
        row("UTC start, winter", night90, "2024-01-15T16:50:00Z", 20 * 60, 20, 25.0);
        row("offset start", night90, "2024-01-15T17:50:00+01:00", 20 * 60, 20, 25.0);
        // 20:50 at +05:00 is 15:50 UTC, which is 17:50 in Paris in summer, so the 20 minutes
        // straddle 18:00 again.
        row("far offset start, summer", night90, "2024-07-15T20:50:00+05:00", 20 * 60, 20, 25.0);
        // 05:50 UTC is 07:50 in Paris in summer. Reading the UTC hour instead would put the first
        // 10 minutes in the night and give 25.
        row("UTC early morning is a local day", night90, "2024-07-15T05:50:00Z", 20 * 60, 20, 20.0);
        row("UTC evening is a local night", night90, "2024-07-15T16:00:00Z", 20 * 60, 20, 30.0);

        // A session is worth at least one game, at the default rate of 10.
        row("per game, 0 games count as 1", {{"billing_mode", "per_game"}, {"games_count", 0}}, day, 0, -1,
            10.0);
        // "partie" is read as per game too, and the two hours played do not change the price: 3 x
        // 10.
        row("per game, 3 games", {{"billing_mode", "partie"}, {"games_count", 3}}, day, 7200, -1, 30.0);
        // Once billed, a stored amount is final: neither the play time nor the adjustment of 5
        // changes 42.5.
        row("billed keeps its amount",
            {{"status", "billed"}, {"computed_amount", 42.5}, {"manual_adjustment", 5}}, day, 7200, -1, 42.5);
        row("cancelled is free", {{"status", "cancelled"}, {"manual_adjustment", 5}, {"computed_amount", 9}},
            day, 7200, -1, 0.0);
        // 20 - 100 would be -80; the total is held at 0.
        row("adjustment never goes below 0", {{"manual_adjustment", -100}}, day, 20 * 60, 20, 0.0);
        // 10.125 has an exact binary form, so this row tests the rounding rule itself and not a
        // representation error.
        row("half a cent goes up", {{"billing_mode", "game"}, {"manual_adjustment", 0.125}}, day, 0, -1,
            10.13);
        row("under half a cent goes down", {{"billing_mode", "game"}, {"manual_adjustment", 0.124}}, day, 0,
            -1, 10.12);
        // 10 - 0.375 = 9.625, also exact in binary, goes up to 9.63.
        row("exact half after a deduction", {{"billing_mode", "game"}, {"manual_adjustment", -0.375}}, day, 0,
            -1, 9.63);

        row("prepaid 90, nothing played", {{"billing_mode", "forfait"}, {"prepaid_minutes", 90}}, day, 0, 90,
            90.0);
        // Prepaid sessions bill the minutes bought, not those played: three hours of play still
        // cost 90.
        row("prepaid 90, played 3 h", {{"billing_mode", "prepaid"}, {"prepaid_minutes", 90}}, day, 3 * 3600,
            90, 90.0);
        // The minimum holds for prepaid minutes as well, so 7 are billed as 15.
        row("prepaid under the minimum", {{"billing_mode", "prepaid"}, {"prepaid_minutes", 7}}, day, 0, 15,
            15.0);
        // The rounding step applies too: 17 minutes bought become 20.
        row("prepaid rounded up", {{"billing_mode", "prepaid"}, {"prepaid_minutes", 17}}, day, 0, 20, 20.0);
        row("prepaid without minutes bills the minimum", {{"billing_mode", "prepaid"}}, day, 3600, 15, 15.0);
        // The bought hour is laid out from the start even though nothing has been played: 30
        // minutes until 18:00 cost 30 and 30 after it cost 45, together 75.
        row("prepaid across the night",
            {{"billing_mode", "prepaid"}, {"prepaid_minutes", 60}, {"night_hourly_rate", 90}},
            "2024-01-15T17:30:00", 0, 60, 75.0);
    }
    void amounts() {
        QFETCH(QJsonObject, fields);
        QFETCH(QString, started);
        QFETCH(qint64, nowOffset);
        QFETCH(qint64, minutes);
        QFETCH(double, amount);
        const BilliardSession s = BilliardSession::fromMap(withStart(fields, started));
        const QDateTime now = iso(started).addSecs(nowOffset);
        if (minutes >= 0) QCOMPARE(s.billableMinutes(now), minutes);
        // Amounts are doubles, so they are compared within half a cent; the amount obtained is
        // printed when the check fails.
        QVERIFY2(std::fabs(s.calculateCurrentAmount(now) - amount) < 0.005,
                 qPrintable(QString::number(s.calculateCurrentAmount(now), 'f', 4)));
        // Without an instant the clock is read.
        ZelvoClock::Pin pin(now);
        QCOMPARE(s.calculateCurrentAmount(), s.calculateCurrentAmount(now));
    }

    void playTime() {
        const QDateTime start(QDate(2024, 1, 15), QTime(10, 0));
        const BilliardSession s(BilliardSession::Args{.startedAt = start, .pausedTotalSeconds = 30});
        // 90.999 s lose their fraction and count as 90; less the 30 s of pauses, 60 remain.
        QCOMPARE(s.elapsedDuration(start.addMSecs(90999)), seconds(60));
        QCOMPARE(s.effectiveEndTime(start.addSecs(5)), start.addSecs(5));
        // The expected value is the full cap, not the cap less 30 s: pauses are deducted before
        // the limit is applied.
        QCOMPARE(s.elapsedDuration(start.addDays(40)), seconds(BilliardSession::maxPlaySeconds));
        const BilliardSession paused =
            s.copyWith({.status = BilliardSessionStatus::paused, .pausedAt = start.addSecs(600)});
        // While paused, the end stays at the pause whatever instant is asked for, so the play time
        // below is 600 - 30 = 570 s.
        QCOMPARE(paused.effectiveEndTime(start.addDays(1)), start.addSecs(600));
        QCOMPARE(paused.elapsedDuration(start.addDays(1)), seconds(570));
    }

    // Values from the master that would overflow 64-bit arithmetic saturate.
    void hugeValues_data() {
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<qint64>("nowOffset");
        QTest::addColumn<qint64>("playSeconds");
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<double>("amount"); // compared within a millionth, relatively
        // At the default 60 an hour a minute costs 1, so this serves as both the minute count and
        // the expected amount.
        const double maxMinutes = double(int64Max);
        QTest::newRow("prepaid beyond 64 bits")
            << QJsonObject{{"billing_mode", "prepaid"}, {"prepaid_minutes", 1e300}} << qint64(600)
            << qint64(600) << int64Max << maxMinutes;
        // Over so many days half of the minutes are day and half are night, so the mean rate is 75
        // an hour.
        QTest::newRow("prepaid beyond 64 bits, night rate")
            << QJsonObject{{"billing_mode", "prepaid"},
                           {"prepaid_minutes", int64Max},
                           {"night_hourly_rate", 90}}
            << qint64(0) << qint64(0) << int64Max << maxMinutes / 60 * (0.5 * 60 + 0.5 * 90);
        // The next multiple of 5 above this minimum lies beyond the largest qint64, so the
        // rounding stops at that largest value.
        QTest::newRow("minimum next to the top, rounding")
            << QJsonObject{{"min_charge_minutes", int64Max - 1}} << qint64(60) << qint64(60) << int64Max
            << maxMinutes;
        QTest::newRow("rounding step beyond 64 bits")
            << QJsonObject{{"rounding_minutes", 1e30}, {"min_charge_minutes", 0}} << qint64(960)
            << qint64(960) << int64Max << maxMinutes;
        // 960 s are 16 minutes, and one started step is billed whole, here 4e18 minutes. It still
        // fits in 64 bits, so nothing saturates.
        QTest::newRow("huge rounding step")
            << QJsonObject{{"rounding_minutes", qint64(4'000'000'000'000'000'000)}} << qint64(960)
            << qint64(960) << qint64(4'000'000'000'000'000'000) << 4e18;
        // Subtracting the most negative value would overflow upwards. The play time saturates and
        // then meets the 30-day cap.
        QTest::newRow("most negative paused total")
            << QJsonObject{{"paused_total_seconds", int64Min}} << qint64(60)
            << BilliardSession::maxPlaySeconds << qint64(43200) << 43200.0;
        // -60 less the largest qint64 falls below the 64-bit range; the play time must come out as
        // 0, not wrap round to a huge positive number.
        QTest::newRow("largest paused total, start ahead") << QJsonObject{{"paused_total_seconds", int64Max}}
                                                           << qint64(-60) << qint64(0) << qint64(15) << 15.0;
        // A huge negative count is treated like 0 games and billed as one.
        QTest::newRow("games beyond 64 bits")
            << QJsonObject{{"billing_mode", "per_game"}, {"games_count", -1e300}} << qint64(0) << qint64(0)
            << qint64(15) << 10.0;
        // The hour ends up clamped to 23, so a session at 10:00 stays on the day rate.
        QTest::newRow("night start beyond 64 bits")
            << QJsonObject{{"night_hourly_rate", 90}, {"night_start_hour", 1e300}} << qint64(1200)
            << qint64(1200) << qint64(20) << 20.0;
    }
    void hugeValues() {
        QFETCH(QJsonObject, fields);
        QFETCH(qint64, nowOffset);
        QFETCH(qint64, playSeconds);
        QFETCH(qint64, minutes);
        QFETCH(double, amount);
        const QString started = "2024-01-15T10:00:00";
        const BilliardSession s = BilliardSession::fromMap(withStart(fields, started));
        const QDateTime now = iso(started).addSecs(nowOffset);
        QCOMPARE(s.elapsedDuration(now), seconds(playSeconds));
        QCOMPARE(s.billableMinutes(now), minutes);
        const double got = s.calculateCurrentAmount(now);
        QVERIFY(std::isfinite(got));
        // Near 9e18 neighbouring doubles are about a thousand apart, so a tolerance in cents would
        // mean nothing there. The 0.005 floor keeps the small amounts, such as 15.0, strict.
        QVERIFY2(std::fabs(got - amount) <= std::max(0.005, amount * 1e-6),
                 qPrintable(QString::number(got, 'g', 17)));
        QVERIFY(!s.buildReceiptLineLabel(now).isEmpty());
        // The prepaid countdown saturates too: nothing wraps negative.
        QVERIFY(s.remainingPrepaidDuration(now) >= seconds(0));
        // Rows that are not prepaid have no countdown, and the prepaid ones have an immense time
        // left, so neither flag may be set.
        QVERIFY(!s.isPrepaidWarning(now));
        QVERIFY(!s.isPrepaidExpired(now));
    }

    // The minutes fit in 64 bits but their seconds, about twice the largest qint64, do not. The
    // total must saturate first and the 100 s played be taken off afterwards.
    void hugePrepaidCountdown() {
        const QDateTime start(QDate(2024, 1, 15), QTime(10, 0));
        const BilliardSession s(BilliardSession::Args{.billingMode = BilliardBillingMode::prepaid,
                                                      .startedAt = start,
                                                      .prepaidMinutes = int64Max / 30});
        QCOMPARE(s.remainingPrepaidDuration(start.addSecs(100)), seconds(int64Max - 100));
    }

    void nightSplit_data() {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<qint64>("dayMinutes");
        // From midnight each full day holds 720 day minutes, 06:00 to 18:00, and 720 night
        // minutes.
        const QDateTime winterMidnight(QDate(2023, 1, 1), QTime(0, 0));
        QTest::newRow("30 days") << winterMidnight << qint64(30 * 1440) << qint64(30 * 720);
        // Beyond the first year the days repeat; two whole years still split exactly.
        QTest::newRow("two years") << winterMidnight << qint64(730 * 1440) << qint64(730 * 720);
        // The night of the spring change is an hour short: 24 real hours from
        // 17:00 hold 60 + 720 day minutes.
        QTest::newRow("daylight-saving night")
            << QDateTime(QDate(2024, 3, 30), QTime(17, 0)) << qint64(1440) << qint64(780);
        QTest::newRow("nothing") << winterMidnight << qint64(0) << qint64(0);
    }
    void nightSplit() {
        QFETCH(QDateTime, start);
        QFETCH(qint64, minutes);
        QFETCH(qint64, dayMinutes);
        const BilliardNightRule::Split split = BilliardNightRule::split(start, minutes, 18);
        QCOMPARE(split.day, dayMinutes);
        // The two parts must add up to the input: no minute is lost or counted twice at 06:00 or
        // 18:00.
        QCOMPARE(split.day + split.night, minutes);
        // The same instant expressed in UTC must split the same way, since the rule goes by local
        // hours and not by the zone the value carries.
        const BilliardNightRule::Split inUtc = BilliardNightRule::split(start.toUTC(), minutes, 18);
        QCOMPARE(inUtc.day, dayMinutes);
    }

    void labels_data() {
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<qint64>("played");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pool hourly") << QJsonObject{{"table_kind", "billiardPool"}, {"table_name", "B1"}}
                                     << qint64(75 * 60) << QString("Billard B1 · 1h15");
        // Two defaults at once: no kind reads as "Table", and the label shows the 15 minutes
        // billed, not the 0 played.
        QTest::newRow("dining hourly, just started")
            << QJsonObject{{"table_name", "T3"}} << qint64(0) << QString("Table T3 · 15 min");
        QTest::newRow("snooker 1 game") << QJsonObject{{"table_kind", "snooker"},
                                                       {"table_name", "S2"},
                                                       {"billing_mode", "per_game"},
                                                       {"games_count", 1}}
                                        << qint64(0) << QString("Snooker S2 · 1 partie");
        // The count is missing here, and the label says one game because one is billed.
        QTest::newRow("snooker 0 games")
            << QJsonObject{{"table_kind", "snooker"}, {"table_name", "S2"}, {"billing_mode", "per_game"}}
            << qint64(0) << QString("Snooker S2 · 1 partie");
        QTest::newRow("snooker 2 games") << QJsonObject{{"table_kind", "snooker"},
                                                        {"table_name", "S2"},
                                                        {"billing_mode", "per_game"},
                                                        {"games_count", 2}}
                                         << qint64(0) << QString("Snooker S2 · 2 parties");
        // The label names the hour bought, although only 10 minutes have been played.
        QTest::newRow("console prepaid") << QJsonObject{{"table_kind", "ps5"},
                                                        {"table_name", "V1"},
                                                        {"billing_mode", "prepaid"},
                                                        {"prepaid_minutes", 60}}
                                         << qint64(600) << QString("PS5 / VIP V1 · Forfait 1h");
    }
    void labels() {
        QFETCH(QJsonObject, fields);
        QFETCH(qint64, played);
        QFETCH(QString, expected);
        const BilliardSession s = BilliardSession::fromMap(withStart(fields, "2024-01-15T10:00:00"));
        QCOMPARE(s.buildReceiptLineLabel(iso("2024-01-15T10:00:00").addSecs(played)), expected);
    }

    void minutesCompact_data() {
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << qint64(0) << "0 min";
        // Negative durations show as zero, without a minus sign.
        QTest::newRow("-5") << qint64(-5) << "0 min";
        QTest::newRow("45") << qint64(45) << "45 min";
        QTest::newRow("60") << qint64(60) << "1h";
        // 125 = 2 x 60 + 5. After an hour the minutes take two digits, so this cannot be misread
        // as 2h50; a full hour drops them.
        QTest::newRow("125") << qint64(125) << "2h05";
        QTest::newRow("610") << qint64(610) << "10h10";
    }
    void minutesCompact() {
        QFETCH(qint64, minutes);
        QFETCH(QString, expected);
        QCOMPARE(BilliardSession::formatMinutesCompact(minutes), expected);
    }

    void clock_data() {
        QTest::addColumn<qint64>("secs");
        QTest::addColumn<QString>("full");
        QTest::addColumn<QString>("compact");
        // 3725 = 3600 + 2 x 60 + 5. The compact form leaves out the hours only when they are zero,
        // so here both texts are equal.
        QTest::newRow("3725 s") << qint64(3725) << "01:02:05"
                                << "01:02:05";
        QTest::newRow("125 s") << qint64(125) << "00:02:05"
                               << "02:05";
        QTest::newRow("0 s") << qint64(0) << "00:00:00"
                             << "00:00";
        QTest::newRow("negative") << qint64(-30) << "00:00:00"
                                  << "00:00";
        // Hours keep counting past 24 and are not turned into days.
        QTest::newRow("720 h") << qint64(720 * 3600) << "720:00:00"
                               << "720:00:00";
    }
    void clock() {
        QFETCH(qint64, secs);
        QFETCH(QString, full);
        QFETCH(QString, compact);
        QCOMPARE(BilliardSession::formatClock(seconds(secs)), full);
        QCOMPARE(BilliardSession::formatClock(seconds(secs), true), compact);
    }

    void prepaidWindow_data() {
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<qint64>("played");
        QTest::addColumn<qint64>("remaining");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<bool>("expired");
        const QJsonObject hour{{"billing_mode", "prepaid"}, {"prepaid_minutes", 60}};
        // Works on a copy of the prepaid hour, so rows do not affect each other; a key that is
        // already there is replaced.
        auto with = [&hour](std::initializer_list<std::pair<const char *, QJsonValue>> changes) {
            QJsonObject o = hour;
            for (const auto &[key, value] : changes) o.insert(key, value);
            return o;
        };
        QTest::newRow("58 min 30 s") << hour << qint64(3510) << qint64(90) << true << false;
        // The warning includes exactly 120 s left; the next row, with 121 s, is just outside it.
        QTest::newRow("2 min left") << hour << qint64(3480) << qint64(120) << true << false;
        QTest::newRow("2 min 1 s left") << hour << qint64(3479) << qint64(121) << false << false;
        QTest::newRow("1 s left") << hour << qint64(3599) << qint64(1) << true << false;
        // With nothing left the warning gives way to the expired flag, so the two are not set
        // together.
        QTest::newRow("60 min") << hour << qint64(3600) << qint64(0) << false << true;
        QTest::newRow("2 h") << hour << qint64(7200) << qint64(0) << false << true;
        // The pause came after 58 min 30 s, so the countdown stands at 90 s although two hours
        // have gone by.
        QTest::newRow("paused near the end")
            << with({{"status", "paused"}, {"paused_at", "2024-01-15T10:58:30"}}) << qint64(7200)
            << qint64(90) << true << false;
        // A billed session still reports the time left but raises no warning, since there is
        // nobody to warn any more.
        QTest::newRow("billed") << with({{"status", "billed"}}) << qint64(3510) << qint64(90) << false
                                << false;
        QTest::newRow("billed after the end")
            << with({{"status", "billed"}}) << qint64(3600) << qint64(0) << false << false;
        QTest::newRow("cancelled") << with({{"status", "cancelled"}}) << qint64(3600) << qint64(0) << false
                                   << false;
        // With no minutes bought the time left is 0 from the start, which must not count as
        // expired.
        QTest::newRow("no minutes") << with({{"prepaid_minutes", 0}}) << qint64(0) << qint64(0) << false
                                    << false;
        QTest::newRow("negative minutes")
            << with({{"prepaid_minutes", -5}}) << qint64(0) << qint64(0) << false << false;
        QTest::newRow("hourly") << with({{"billing_mode", "hourly"}}) << qint64(3510) << qint64(0) << false
                                << false;
    }
    void prepaidWindow() {
        QFETCH(QJsonObject, fields);
        QFETCH(qint64, played);
        QFETCH(qint64, remaining);
        QFETCH(bool, warning);
        QFETCH(bool, expired);
        const BilliardSession s = BilliardSession::fromMap(withStart(fields, "2024-01-15T10:00:00"));
        const QDateTime now = iso("2024-01-15T10:00:00").addSecs(played);
        QCOMPARE(s.remainingPrepaidDuration(now), seconds(remaining));
        QCOMPARE(s.isPrepaidWarning(now), warning);
        QCOMPARE(s.isPrepaidExpired(now), expired);
    }

    void copyWith() {
        const QDateTime start(QDate(2024, 1, 15), QTime(10, 0));
        const BilliardSession s(BilliardSession::Args{.startedAt = start, .pausedAt = start.addSecs(60)});
        // The clear flag wins over the new pause time given with it. The flag is needed because an
        // absent field means "keep the old value", as the empty copy further down checks.
        const BilliardSession resumed = s.copyWith({.status = BilliardSessionStatus::active,
                                                    .pausedAt = start.addSecs(90),
                                                    .clearPausedAt = true,
                                                    .pausedTotalSeconds = 120});
        QVERIFY(!resumed.pausedAt());
        QCOMPARE(resumed.pausedTotalSeconds(), qint64(120));
        const BilliardSession ended =
            resumed.copyWith({.endedAt = start.addSecs(3600), .computedAmount = 60.0});
        QCOMPARE(ended.endedAt(), std::optional<QDateTime>(start.addSecs(3600)));
        QCOMPARE(ended.copyWith({}).endedAt(), ended.endedAt());
        QCOMPARE(ended.computedAmount(), 60.0);

        // Comparing the whole set of fields also catches a copy that changes something it was not
        // asked to, which checking the two new values alone would miss.
        BilliardSession::Args expected = s.fields();
        expected.gamesCount = 4;
        expected.billingMode = BilliardBillingMode::perGame;
        QCOMPARE(s.copyWith({.billingMode = BilliardBillingMode::perGame, .gamesCount = 4}).fields(),
                 expected);
    }
};

// Runs the class under a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestBilliard)
#include "tst_billiard.moc"
