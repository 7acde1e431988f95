#pragma once

#include "utils/FieldValue.h"

#include "models/floor/TableEnums.h"
#include "utils/ZelvoClock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

namespace BilliardSessionStatuses {
Q_NAMESPACE
// State of a timed session on a leisure table.
enum class BilliardSessionStatus { active, paused, billed, cancelled };
Q_ENUM_NS(BilliardSessionStatus)
// Trimmed and lower-cased; none and unknown words give active.
BilliardSessionStatus fromString(const std::optional<QString> &text);
QString name(BilliardSessionStatus s);
// "BilliardSessionStatus.paused", for logs.
QString logText(BilliardSessionStatus s);
inline constexpr BilliardSessionStatus all[] = {BilliardSessionStatus::active, BilliardSessionStatus::paused,
                                                BilliardSessionStatus::billed,
                                                BilliardSessionStatus::cancelled};
} // namespace BilliardSessionStatuses
using BilliardSessionStatuses::BilliardSessionStatus;

// One timed use of a leisure table, with what is needed to bill it: the
// clock, the pauses, the billing mode, its rates and constants. The master
// runs the sessions; the terminal reads them and computes the live clock and
// amount. Every computation takes the instant to compute at; without one the
// clock is read once for the whole computation.
class BilliardSession {
public:
    struct Args {
        QString id{};
        QString tableId{};
        QString tableName = QStringLiteral("B1");
        std::optional<QString> floorName{};
        TableKind tableKind = TableKind::dining;
        BilliardBillingMode billingMode = BilliardBillingMode::hourly;
        BilliardSessionStatus status = BilliardSessionStatus::active;
        QDateTime startedAt = ZelvoClock::now();
        std::optional<QDateTime> pausedAt{};
        std::optional<QDateTime> endedAt{};
        // Seconds of finished pauses, deducted from play time.
        qint64 pausedTotalSeconds = 0;
        qint64 prepaidMinutes = 0;
        qint64 gamesCount = 0;
        double hourlyRate = 60;
        // 0: no night rate.
        double nightHourlyRate = 0;
        qint64 nightStartHour = 18;
        double perGameRate = 10;
        qint64 minChargeMinutes = 15;
        // Billed minutes are rounded up to a multiple of this (0 or 1: none).
        qint64 roundingMinutes = 5;
        double manualAdjustment = 0;
        // The amount fixed when the session was billed.
        double computedAmount = 0;
        std::optional<QString> operatorName{};
        std::optional<QString> supervisorName{};
        std::optional<QString> cancelReason{};
        std::optional<QString> saleRef{};
        std::optional<QString> notes{};

        bool operator==(const Args &) const = default;
    };

    // What a session action changes; clearPausedAt wins over pausedAt.
    // endedAt cannot be cleared.
    struct Changes {
        std::optional<BilliardBillingMode> billingMode{};
        std::optional<BilliardSessionStatus> status{};
        std::optional<QDateTime> pausedAt{};
        bool clearPausedAt = false;
        std::optional<QDateTime> endedAt{};
        std::optional<qint64> pausedTotalSeconds{};
        std::optional<qint64> gamesCount{};
        std::optional<double> computedAmount{};
    };

    using Now = std::optional<QDateTime>;

    // Play time never counts beyond 30 days.
    static constexpr qint64 maxPlaySeconds = 30LL * 24 * 3600;

    BilliardSession() = default;
    explicit BilliardSession(Args args)
        : _fields(std::move(args)) {}

    // Throws MapReadError when a number field holds another kind.
    static BilliardSession fromMap(const QJsonObject &m) { return fromFields(m); }
    // The one reader, over either reader's view of the map.
    static BilliardSession fromFields(const FieldMap &m);
    BilliardSession copyWith(const Changes &c) const;

    const QString &id() const { return _fields.id; }
    const QString &tableId() const { return _fields.tableId; }
    const QString &tableName() const { return _fields.tableName; }
    const std::optional<QString> &floorName() const { return _fields.floorName; }
    TableKind tableKind() const { return _fields.tableKind; }
    BilliardBillingMode billingMode() const { return _fields.billingMode; }
    BilliardSessionStatus status() const { return _fields.status; }
    const QDateTime &startedAt() const { return _fields.startedAt; }
    const std::optional<QDateTime> &pausedAt() const { return _fields.pausedAt; }
    const std::optional<QDateTime> &endedAt() const { return _fields.endedAt; }
    qint64 pausedTotalSeconds() const { return _fields.pausedTotalSeconds; }
    qint64 prepaidMinutes() const { return _fields.prepaidMinutes; }
    qint64 gamesCount() const { return _fields.gamesCount; }
    double hourlyRate() const { return _fields.hourlyRate; }
    double nightHourlyRate() const { return _fields.nightHourlyRate; }
    qint64 nightStartHour() const { return _fields.nightStartHour; }
    double perGameRate() const { return _fields.perGameRate; }
    qint64 minChargeMinutes() const { return _fields.minChargeMinutes; }
    qint64 roundingMinutes() const { return _fields.roundingMinutes; }
    double manualAdjustment() const { return _fields.manualAdjustment; }
    double computedAmount() const { return _fields.computedAmount; }
    const std::optional<QString> &operatorName() const { return _fields.operatorName; }
    const std::optional<QString> &supervisorName() const { return _fields.supervisorName; }
    const std::optional<QString> &cancelReason() const { return _fields.cancelReason; }
    const std::optional<QString> &saleRef() const { return _fields.saleRef; }
    const std::optional<QString> &notes() const { return _fields.notes; }

    // endedAt; else pausedAt while paused; else now.
    QDateTime effectiveEndTime(const Now &now = std::nullopt) const;
    // Play time: start to effective end, minus finished pauses, within 0 .. 30 days.
    std::chrono::seconds elapsedDuration(const Now &now = std::nullopt) const;
    // Minutes billed: the prepaid package or the play time rounded up, raised
    // to the minimum charge, rounded up to the rounding step.
    qint64 billableMinutes(const Now &now = std::nullopt) const;
    // The amount due in cents (halves away from zero), never below 0.
    double calculateCurrentAmount(const Now &now = std::nullopt) const;
    // The session's line on the table's check, e.g. "Billard B1 · 1h15".
    QString buildReceiptLineLabel(const Now &now = std::nullopt) const;
    std::chrono::seconds remainingPrepaidDuration(const Now &now = std::nullopt) const;
    // A running prepaid session with 1 to 120 seconds left.
    bool isPrepaidWarning(const Now &now = std::nullopt) const;
    bool isPrepaidExpired(const Now &now = std::nullopt) const;

    // "0 min", "45 min", "1h", "2h05".
    static QString formatMinutesCompact(qint64 minutes);
    // "01:02:05"; compact drops the hours when there are none ("02:05").
    static QString formatClock(std::chrono::seconds duration, bool compact = false);

    const Args &fields() const { return _fields; }
    friend bool operator==(const BilliardSession &, const BilliardSession &) = default;

private:
    bool isRunning() const;
    qint64 playSeconds(const QDateTime &now) const;
    qint64 billableMinutesAt(const QDateTime &now) const;
    qint64 remainingPrepaidSeconds(const QDateTime &now) const;

    Args _fields;
};
