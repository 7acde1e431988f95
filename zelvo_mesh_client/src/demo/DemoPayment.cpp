/*
 * Settles a table in demo mode. It checks the pay settings, the method, the table, the amount due
 * and the money tendered, in that order, and only then frees the table, drops its tab and ends its
 * billiard session. The amount due joins the running billiard charge with the open lines. Since
 * each refusal comes before the first write, a failed payment leaves the state and the demo number
 * as they were.
 */
#include "demo/DemoPayment.h"

#include "writes/TabLines.h"

#include "state/MasterState.h"

#include <algorithm>
#include <cmath>

namespace {

// Half a cent of slack for rounding: against 50.00 due, 49.996 is accepted and 49.99 is refused.
constexpr double kMoneyEpsilon = 0.005;
constexpr double kMaxDue = 1000000;

double roundedToCents(double amount) { return std::round(amount * 100) / 100; }

WaiterPaymentResult refused(const char *code, const QString &message) {
    return WaiterPaymentResult::failure(QString::fromLatin1(code), message);
}

} // namespace

namespace DemoPayment {

WaiterPaymentResult payTable(MasterState &state, DemoSequence &sequence,
                             const PaymentRequests::PayTableInput &in, const QDateTime &now) {
    const WaiterPayConfig &config = state.waiterPayConfig();
    // Normalized first, because the allowed check and the "cash" and "split" comparisons below all
    // use this form.
    const QString method = PaymentRequests::normalizedMethod(in.method);
    if (!config.waiterPayEnabled()) {
        return refused(
            "WAITER_PAY_DISABLED",
            QStringLiteral("L'encaissement depuis Zelvo Waiter est désactivé sur la caisse principale."));
    }
    if (!config.isMethodAllowed(method))
        return refused("PAYMENT_METHOD_DISABLED", QStringLiteral("Ce moyen de paiement n'est pas autorisé."));
    const std::optional<RestaurantTable> table = TabLines::tableOf(state, in.tableId);
    if (!table) return refused("TABLE_NOT_FOUND", QStringLiteral("Table introuvable."));

    // Stays at -1 when the table has no running or paused session. That marker later decides
    // whether a session is removed and reported as settled.
    qsizetype sessionAt = -1;
    // A reference into the state, so it must not be used once the sessions have been replaced
    // below.
    const QList<BilliardSession> &sessions = state.billiardSessions();
    for (qsizetype i = 0; i < sessions.size(); ++i) {
        const BilliardSession &s = sessions.at(i);
        if (s.tableId() == in.tableId &&
            (s.status() == BilliardSessionStatus::active || s.status() == BilliardSessionStatus::paused)) {
            sessionAt = i;
            break;
        }
    }
    const double billiardAmount = sessionAt >= 0 ? sessions.at(sessionAt).calculateCurrentAmount(now) : 0;

    double due = billiardAmount;
    for (const CartItem &line : TabLines::linesOf(state, in.tableId)) due += line.totalTtc();
    // The stored total is only a fallback: it counts when lines and billiard together come to
    // nothing, as for a table reported with 198 but no known lines.
    if (!(due > 0)) due = table->totalAmount();
    due = std::clamp(due, 0.0, kMaxDue);
    if (!(due > kMoneyEpsilon))
        return refused("EMPTY_TABLE", QStringLiteral("Aucun article à encaisser sur cette table."));

    // Methods other than cash and split have no tendered amount to compare, so they give no
    // change.
    double change = 0;
    if (method == QLatin1String("cash")) {
        // An explicit paid amount takes precedence over the cash field. Paying 100 on 87.50 gives
        // 12.50 back.
        const double tendered = in.amountPaid.value_or(in.cashAmount);
        if (tendered + kMoneyEpsilon < due)
            return refused("INSUFFICIENT_AMOUNT", QStringLiteral("Montant espèces insuffisant."));
        change = roundedToCents(tendered - due);
    } else if (method == QLatin1String("split")) {
        // Both parts count together: 50 in cash and 60 by card on 100 due leave 10 in change.
        if (in.cashAmount + in.cardAmount + kMoneyEpsilon < due)
            return refused("INSUFFICIENT_AMOUNT", QStringLiteral("Montant mixte insuffisant."));
        change = roundedToCents(in.cashAmount + in.cardAmount - due);
    }
    // Tendered cash may fall short by up to the tolerance: the change is then
    // none, never a negative amount (nor -0).
    change = std::max(0.0, change);

    // The first write; nothing below this point refuses.
    state.upsertTable(
        table->copyWith(RestaurantTable::Changes{.status = TableStatus::free, .clearActiveOrder = true}));
    state.removeOpenTab(in.tableId);
    if (sessionAt >= 0) {
        // Copied before the removal, as the list in the state is const here.
        QList<BilliardSession> remaining = sessions;
        remaining.removeAt(sessionAt);
        state.setBilliardSessions(std::move(remaining));
    }

    // Padded to four digits, so number 7 reads TK-DEMO-0007.
    const QString ticketRef = QStringLiteral("TK-DEMO-") +
                              QStringLiteral("%1").arg(sequence.incrementThenTake(), 4, 10, QLatin1Char('0'));
    // The total leaves out the tip, which is reported separately and as 0 when tips are disabled.
    // The billiard amount is already part of the total.
    return WaiterPaymentResult(WaiterPaymentResult::Fields{
        .success = true,
        .ticketRef = ticketRef,
        .totalTtc = due,
        .tipAmount = config.waiterPayEnableTips() ? in.tipAmount : 0,
        .changeDue = change,
        .paymentMethod = method,
        .printed = in.printReceipt,
        .printMessage = std::nullopt,
        .billiardSettled = sessionAt >= 0,
        .billiardAmount = billiardAmount,
        .tableStatus = QStringLiteral("free"),
        .errorCode = std::nullopt,
        .message = QStringLiteral("Table %1 encaissée (%2).").arg(table->numberOrName(), ticketRef),
    });
}

} // namespace DemoPayment
