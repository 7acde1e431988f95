/*
 * Turns one table's input into the texts, colours and flags its card draws, with every
 * time-dependent value computed for the `now` passed in. from() first settles whether the table is
 * free, locked or has a running leisure session, then fills the owner line, the bottom line and
 * the corner text by fixed priority, with the other static methods supplying some of the texts.
 * Only a cache of converted local times outlives a call. Views are compared to decide on a
 * repaint, so whatever alters a card's look must end up in a field of the view.
 */
#include "WaiterTableCardView.h"

#include "widgets/WaiterTableLooks.h"

#include "utils/ZelvoCurrency.h"

#include <QHash>

namespace {

// Callers dereference the optional once this is true, so it must stay false for an empty one. A
// session in another status counts as none: no pill, nothing added to the total.
bool isRunning(const std::optional<BilliardSession> &session) {
    return session && (session->status() == BilliardSessionStatus::active ||
                       session->status() == BilliardSessionStatus::paused);
}

QString trimmedOrEmpty(const std::optional<QString> &text) { return text.value_or(QString()).trimmed(); }

// A local date-time costs a time-zone lookup at each conversion, and a floor
// of seated tables asks for hundreds per refresh: their epoch is kept (the
// seated times rarely change; the cache is bounded).
qint64 epochMs(const QDateTime &at) {
    // Only local times use the cache: its key holds no zone, so a time of another spec must not
    // share it.
    if (at.timeSpec() != Qt::LocalTime) return at.toMSecsSinceEpoch();
    static QHash<std::pair<qint64, int>, qint64> cache;
    const std::pair<qint64, int> key{at.date().toJulianDay(), at.time().msecsSinceStartOfDay()};
    if (const auto it = cache.constFind(key); it != cache.cend()) return *it;
    // A local `now` adds an entry too, so the cache grows with each refresh; dropping it whole
    // costs one new conversion per time still shown.
    if (cache.size() > 4096) cache.clear();
    const qint64 ms = at.toMSecsSinceEpoch();
    cache.insert(key, ms);
    return ms;
}

// Whole minutes from the seating to now, cut toward zero (as the table's own count).
qint64 minutesSince(const QDateTime &seatedAt, const QDateTime &now) {
    // 119 999 ms give 1 minute, and a seating 30 s ahead of now gives 0, not -1.
    return (epochMs(now) - epochMs(seatedAt)) / 60000;
}

} // namespace

double WaiterTableCardView::effectiveTotal(const WaiterTableCardInput &input, const QDateTime &now) {
    const double leisure =
        isRunning(input.billiardSession) ? input.billiardSession->calculateCurrentAmount(now) : 0;
    // The optional is tested, not its value: local lines that sum to 0 still win over the table's
    // total.
    if (input.localItemsTotal) return *input.localItemsTotal + leisure;
    // The session is not added here: a table total of 30 with a session at 5 shows 30, a total of
    // 0 shows 5.
    if (input.table.totalAmount() > 0) return input.table.totalAmount();
    return leisure;
}

QString WaiterTableCardView::pillText(const BilliardSession &session, const QDateTime &now) {
    const QString kind = WaiterTableLooks::kindLabel(session.tableKind());
    switch (session.billingMode()) {
    case BilliardBillingMode::perGame: {
        // Counts of 0 and 1 both read "1 partie"; 2 reads "2 parties".
        const qint64 games = qMax<qint64>(1, session.gamesCount());
        return kind + QStringLiteral(" · %1 ").arg(games) +
               (games < 2 ? QStringLiteral("partie") : QStringLiteral("parties"));
    }
    case BilliardBillingMode::prepaid:
        if (session.isPrepaidExpired(now)) return kind + QStringLiteral(" · Terminé");
        return kind + QStringLiteral(" · ") +
               BilliardSession::formatClock(session.remainingPrepaidDuration(now), true);
    // Hourly alone leaves the switch, so the elapsed clock and the "Pause" text below belong to
    // this mode.
    case BilliardBillingMode::hourly:
        break;
    }
    const QString clock = BilliardSession::formatClock(session.elapsedDuration(now));
    if (session.status() == BilliardSessionStatus::paused) return QStringLiteral("Pause · ") + clock;
    return kind + QStringLiteral(" · ") + clock;
}

QColor WaiterTableCardView::pillBackground(const BilliardSession &session, const QDateTime &now) {
    // Expired is tested before the warning, so it wins should both hold.
    if (session.isPrepaidExpired(now)) return QColor(0xFFDC2626);
    if (session.isPrepaidWarning(now)) return QColor(0xFFD97706);
    return WaiterTableLooks::kindColor(session.tableKind());
}

// Takes the first name that is not blank; the fixed word at the end keeps the owner line of a
// locked card from being empty.
QString WaiterTableCardView::lockedOwnerLabel(const WaiterTableCardInput &input) {
    const QString fromAccess = trimmedOrEmpty(input.access.ownerLabel());
    if (!fromAccess.isEmpty()) return fromAccess;
    const QString waiter = trimmedOrEmpty(input.table.waiterName());
    if (!waiter.isEmpty()) return waiter;
    const QString assigned = trimmedOrEmpty(input.table.assignedWaiterName());
    if (!assigned.isEmpty()) return assigned;
    return QStringLiteral("Verrouillée");
}

WaiterTableCardView WaiterTableCardView::from(const WaiterTableCardInput &input, const QDateTime &now) {
    const RestaurantTable &t = input.table;
    const bool free = t.status() == TableStatus::free;
    const bool running = isRunning(input.billiardSession);
    WaiterTableCardView v;
    v.id = t.id();
    v.name = t.numberOrName();
    v.kind = t.tableKind();
    v.status = t.status();
    v.locked = input.access.isLocked();
    // The lock outranks the ready look, which keeps a locked card out of the grid's pulse.
    v.readyLook = input.isReady && !v.locked;
    v.mineBorder = input.isMine && !free;
    v.hasLongPress = input.hasLongPress && !v.locked;
    v.clockRunning = running;

    if (free) {
        v.seatsText = QStringLiteral("%1 pl.").arg(t.seats());
    } else {
        // An occupied table without a guest count still shows one guest: 0 guests at 4 seats read
        // "1/4".
        v.seatsText = QStringLiteral("%1/%2").arg(qMax<qint64>(1, t.guestCount())).arg(t.seats());
        if (t.seatedAt()) v.minutesText = QStringLiteral("%1 min").arg(minutesSince(*t.seatedAt(), now));
    }

    const QString waiter = trimmedOrEmpty(t.waiterName());
    const QString assigned = trimmedOrEmpty(t.assignedWaiterName());
    // First match wins: the lock hides the pill, and a running session takes the place of the
    // waiter's name.
    if (v.locked) {
        v.owner = Owner::locked;
        v.ownerText = lockedOwnerLabel(input);
    } else if (running) {
        v.owner = Owner::billiard;
        v.ownerText = pillText(*input.billiardSession, now);
        v.pillColor = pillBackground(*input.billiardSession, now);
        v.pillPaused = input.billiardSession->status() == BilliardSessionStatus::paused;
    } else if (!waiter.isEmpty() && !free) {
        v.owner = Owner::waiter;
        v.ownerText = waiter;
        v.ownerHighlighted = input.isMine;
    } else if (!assigned.isEmpty()) {
        // A free table can get here, so an assignment shows before anyone is seated.
        v.owner = Owner::waiter;
        v.ownerText = assigned;
        v.ownerHighlighted = input.access.assignedToMe() || input.isMine;
    }

    // A free table whose session runs has an amount to show, so it must not fall through to the
    // opening label.
    if (!free || running) {
        if (input.access.showAmounts()) {
            v.bottom = Bottom::amount;
            v.bottomText = ZelvoCurrency::format(effectiveTotal(input, now), input.currencySymbol);
        } else {
            v.bottom = Bottom::hiddenAmount;
            v.bottomText = QStringLiteral("•••");
        }
    } else if (v.locked) {
        v.bottom = Bottom::lockedLabel;
        v.bottomText = QStringLiteral("Verrouillée");
    } else {
        v.bottom = Bottom::openLabel;
        v.bottomText = QStringLiteral("Ouvrir la table");
    }

    // At most one of the two texts is set. The second needs a session to exist, not to run.
    if (!v.locked && input.unsentCount > 0) {
        v.unsentText = QStringLiteral("+%1").arg(input.unsentCount);
    } else if (input.billiardSession && !waiter.isEmpty()) {
        v.waiterFirstWord = waiter.section(QLatin1Char(' '), 0, 0);
    }
    return v;
}
