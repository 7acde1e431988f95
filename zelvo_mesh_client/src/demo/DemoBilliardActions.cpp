/*
 * Runs a leisure table's session through start, pause, resume, added game and stop, without a
 * master. The action works on a copy of the session list and stores it at the end, so a refusal
 * returns with the state as it was. Stop also prices the session and puts the amount on the
 * table's tab as a product line, found again by an id that depends on the table kind. The time
 * comes in as a parameter, so one action uses a single instant throughout.
 */
#include "demo/DemoBilliardActions.h"

#include "writes/TabLines.h"

#include "state/MasterState.h"

#include <algorithm>

namespace {

// Seven days, 604800 seconds: the most a single pause can add. The sum over several pauses is not
// capped.
constexpr qint64 kMaxPauseSeconds = 7LL * 24 * 3600;

using Status = BilliardSessionStatus;
using Changes = BilliardSession::Changes;

// The table's running session: the first active or paused one.
qsizetype runningSessionOf(const QList<BilliardSession> &sessions, const QString &tableId) {
    // Billed sessions stay in the list and are passed over, so a table can have old sessions
    // beside its running one.
    for (qsizetype i = 0; i < sessions.size(); ++i) {
        const BilliardSession &s = sessions.at(i);
        if (s.tableId() == tableId && (s.status() == Status::active || s.status() == Status::paused))
            return i;
    }
    return -1;
}

BilliardSession startedSession(const std::optional<RestaurantTable> &table, const QString &tableId,
                               const QString &operatorName, const QDateTime &now) {
    // An unknown table still gets a session: billed by the hour at 70, as a pool table, with its
    // id as its name.
    const BilliardBillingMode mode = table ? table->billiardBillingMode() : BilliardBillingMode::hourly;
    TableKind kind = table ? table->tableKind() : TableKind::billiardPool;
    // A dining table is played as pool, so its line gets the id -900001 and not -900000.
    if (kind == TableKind::dining) kind = TableKind::billiardPool;
    return BilliardSession(BilliardSession::Args{
        .id = QStringLiteral("demo_billiard_") + QString::number(now.toMSecsSinceEpoch()),
        .tableId = tableId,
        .tableName = table ? table->numberOrName() : tableId,
        .floorName = std::nullopt,
        .tableKind = kind,
        .billingMode = mode,
        .status = Status::active,
        .startedAt = now,
        .pausedTotalSeconds = 0,
        .prepaidMinutes = 0,
        .gamesCount = mode == BilliardBillingMode::perGame ? 1 : 0,
        .hourlyRate = table ? table->hourlyRate() : 70,
        .nightHourlyRate = 0,
        .nightStartHour = 18,
        .perGameRate = table ? table->perGameRate() : 10,
        .minChargeMinutes = 15,
        .roundingMinutes = 5,
        .manualAdjustment = 0,
        .computedAmount = 0,
        .operatorName = operatorName,
    });
}

// The amount is the price of one unit, tax included: 60 gives 50 before tax at 20 %. The sent
// quantity equals the line's quantity, so nothing of it is left to send to the kitchen.
CartItem billiardLine(const BilliardSession &session, double amount, const QDateTime &now) {
    Product::Fields p;
    p.id = DemoBilliardActions::billiardProductId(session.tableKind());
    p.ref = QStringLiteral("BILLARD-") + session.tableName();
    p.label = session.buildReceiptLineLabel(now);
    p.priceTtc = amount;
    p.priceHt = amount / 1.2;
    p.vatRate = 20;
    p.isService = 1;
    p.category = QStringLiteral("Billard & Loisirs");
    return CartItem(Product(std::move(p)), 1,
                    CartItem::Args{.customUnitPriceTtc = amount, .sentToKitchenQty = 1});
}

} // namespace

namespace DemoBilliardActions {

// Stop uses this id to find an earlier billiard line, so the values must stay distinct and clear
// of the ids of real products.
qint64 billiardProductId(TableKind kind) {
    switch (kind) {
    case TableKind::dining:
        return -900000;
    case TableKind::billiardPool:
        return -900001;
    case TableKind::snooker:
        return -900002;
    case TableKind::consoleVip:
        return -900003;
    }
    // Reached for a value outside the enumeration, which is treated like dining.
    return -900000;
}

bool billiardAction(MasterState &state, const QString &action, const QString &operatorName,
                    const QString &tableId, const QDateTime &now) {
    const std::optional<RestaurantTable> table = TabLines::tableOf(state, tableId);
    QList<BilliardSession> sessions = state.billiardSessions();
    const qsizetype at = runningSessionOf(sessions, tableId);

    if (action == QLatin1String("start")) {
        const BilliardSession started = startedSession(table, tableId, operatorName, now);
        // Starting over a running session replaces it: its time and games are gone and nothing is
        // billed for them.
        if (at >= 0) {
            sessions[at] = started;
        } else {
            sessions.append(started);
        }
        // A table that is already in use keeps its status, waiter and seating time.
        if (table && table->status() == TableStatus::free) {
            state.upsertTable(table->copyWith(RestaurantTable::Changes{
                .status = TableStatus::occupied, .waiterName = operatorName, .seatedAt = now}));
        }
    } else if (action == QLatin1String("pause")) {
        if (at < 0 || sessions.at(at).status() != Status::active) return false;
        const BilliardSession running = sessions.at(at);
        sessions[at] = running.copyWith(Changes{.status = Status::paused, .pausedAt = now});
    } else if (action == QLatin1String("resume")) {
        if (at < 0 || sessions.at(at).status() != Status::paused) return false;
        const BilliardSession paused = sessions.at(at);
        // A pause of 90 seconds adds 90. A clock set back or a missing pause time adds 0, and ten
        // days count as seven.
        const qint64 seconds =
            paused.pausedAt() ? std::clamp(paused.pausedAt()->secsTo(now), qint64(0), kMaxPauseSeconds) : 0;
        sessions[at] = paused.copyWith(Changes{.status = Status::active,
                                               .clearPausedAt = true,
                                               .pausedTotalSeconds = paused.pausedTotalSeconds() + seconds});
    } else if (action == QLatin1String("add_game")) {
        // A paused session may gain a game too and stays paused. An hourly one turns to billing by
        // the game, its count going from 0 to 1.
        if (at < 0) return false;
        const BilliardSession running = sessions.at(at);
        sessions[at] = running.copyWith(
            Changes{.billingMode = BilliardBillingMode::perGame, .gamesCount = running.gamesCount() + 1});
    } else if (action == QLatin1String("stop")) {
        if (at < 0) return false;
        const BilliardSession running = sessions.at(at);
        // Priced from the session before it is marked as billed; a paused session can be stopped
        // as well.
        const double amount = running.calculateCurrentAmount(now);
        sessions[at] =
            running.copyWith(Changes{.status = Status::billed, .endedAt = now, .computedAmount = amount});
        const qint64 productId = billiardProductId(running.tableKind());
        QList<CartItem> lines = TabLines::linesOf(state, tableId);
        // Earlier lines with this id go first, so the tab ends up with one billiard line for the
        // kind.
        lines.removeIf([productId](const CartItem &line) { return line.product().id() == productId; });
        lines.append(billiardLine(running, amount, now));
        state.setReadableTabLines(tableId, lines);
    } else {
        return false;
    }
    // The one place where the sessions are stored; every refusal has returned before it.
    state.setBilliardSessions(std::move(sessions));
    return true;
}

} // namespace DemoBilliardActions
