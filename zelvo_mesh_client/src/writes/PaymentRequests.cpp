/*
 * Turns a checkout into a keyed payment request, and the master's answer into what the client does
 * next. A success settles the table locally; a failure leaves it as it is, and only the code
 * TABLE_MODIFIED asks for a refresh.
 */
#include "PaymentRequests.h"

#include "BodyFields.h"

#include <QUuid>

namespace PaymentRequests {

QString normalizedMethod(const QString &method) {
    const QString word = method.trimmed().toLower();
    return word == QLatin1String("mixed") ? QStringLiteral("split") : word;
}

QString paymentKey(const QString &idempotencyKey) {
    const QString key = idempotencyKey.trimmed();
    // A blank key gives a different UUID on each call, so retries count as the same payment only
    // if the caller passes its own key.
    return key.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : key;
}

RpcRequest payTable(const PayTableInput &in, const QString &deviceId) {
    QJsonObject body{{QStringLiteral("table_id"), in.tableId},
                     {QStringLiteral("payment_method"), normalizedMethod(in.method)},
                     {QStringLiteral("waiter_name"), in.waiterName}};
    BodyFields::insertWaiterId(body, in.waiterId);
    if (in.amountPaid) body.insert(QStringLiteral("amount_paid"), *in.amountPaid);
    body.insert(QStringLiteral("cash_amount"), in.cashAmount);
    body.insert(QStringLiteral("card_amount"), in.cardAmount);
    if (in.tipAmount > 0) body.insert(QStringLiteral("tip_amount"), in.tipAmount);
    body.insert(QStringLiteral("print_receipt"), in.printReceipt);
    // A version of 0 or less is treated like a missing one and left out.
    if (in.baseVersion && *in.baseVersion > 0) body.insert(QStringLiteral("base_version"), *in.baseVersion);
    BodyFields::insertSupervisorPin(body, in.supervisorPin);
    body.insert(QStringLiteral("device_id"), deviceId);
    return RpcRequest{.path = QStringLiteral("/api/waiter/tables/pay"),
                      .body = std::move(body),
                      .queueOnNetworkFailure = false,
                      .idempotencyKey = paymentKey(in.idempotencyKey)};
}

PaymentOutcome readPaymentAnswer(const QJsonObject &result) {
    PaymentOutcome outcome{.result = WaiterPaymentResult::fromMap(result)};
    const WaiterPaymentResult &r = outcome.result;
    if (r.success()) {
        outcome.settle = true;
        // Only the exact text "paidCleaning" gives that status; a missing or unknown one frees the
        // table.
        outcome.settledStatus =
            r.tableStatus() == QLatin1String("paidCleaning") ? TableStatus::paidCleaning : TableStatus::free;
    } else {
        outcome.startRefresh = r.errorCode() == QLatin1String("TABLE_MODIFIED");
    }
    return outcome;
}

} // namespace PaymentRequests
