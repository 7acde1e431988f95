#pragma once

#include "RpcRequest.h"
#include "WriteInputs.h"

#include "models/floor/TableEnums.h"
#include "WaiterPaymentResult.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// Request and answer of the table payment. A payment is never queued: it
// reaches the master now or fails; its idempotency key is the checkout
// sheet's, the same on every retry from that sheet.
namespace PaymentRequests {

// Trimmed and lower-cased; "mixed" becomes "split". Any other word is kept
// (live mode sends it as it is).
QString normalizedMethod(const QString &method);

// The caller's key trimmed; a fresh random UUID (version 4) when it is blank.
QString paymentKey(const QString &idempotencyKey);

// POST /api/waiter/tables/pay with the key; the request path puts the key in
// the body and in X-Idempotency-Key.
RpcRequest payTable(const PayTableInput &in, const QString &deviceId);

struct PaymentOutcome {
    WaiterPaymentResult result{};
    // Settle locally: the table takes `settledStatus` with its active order
    // cleared, and its open tab (lines, header, version) is dropped.
    bool settle = false;
    TableStatus settledStatus = TableStatus::free;
    // The master's tab changed since the base version: start a refresh.
    bool startRefresh = false;
};
PaymentOutcome readPaymentAnswer(const QJsonObject &result);

} // namespace PaymentRequests
