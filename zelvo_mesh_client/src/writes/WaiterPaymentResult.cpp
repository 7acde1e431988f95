/*
 * Turns the master's answer to a payment, or a given error code and message, into one result
 * value. Both factories fill a Fields and move it into the result, so a field left unset keeps the
 * default that Fields gives it.
 */
#include "WaiterPaymentResult.h"

#include "utils/MapReader.h"

using namespace Qt::Literals::StringLiterals;

WaiterPaymentResult WaiterPaymentResult::fromMap(const QJsonObject &map) {
    using namespace mapread;
    Fields f;
    f.success = flagTrueOnlyForTrue(get(map, "success"_L1));
    f.ticketRef = optText(first(map, {"ticket_ref"_L1, "local_ref"_L1}));
    // A missing amount falls back to 0: {"success":true,"total_ttc":12.5} gives a total of 12.5, a
    // tip and change of 0, and the method cash.
    f.totalTtc = lenientNumberOr(get(map, "total_ttc"_L1), 0);
    f.tipAmount = lenientNumberOr(get(map, "tip_amount"_L1), 0);
    f.changeDue = lenientNumberOr(get(map, "change_due"_L1), 0);
    f.paymentMethod = textOr(get(map, "payment_method"_L1), QStringLiteral("cash"));
    f.printed = flagTrueOnlyForTrue(get(map, "printed"_L1));
    f.printMessage = optText(get(map, "print_message"_L1));
    f.billiardSettled = flagTrueOnlyForTrue(get(map, "billiard_settled"_L1));
    f.billiardAmount = lenientNumberOr(get(map, "billiard_amount"_L1), 0);
    f.tableStatus = optText(get(map, "table_status"_L1));
    f.errorCode = optText(first(map, {"error_code"_L1, "code"_L1}));
    f.message = optText(get(map, "message"_L1));
    return WaiterPaymentResult(std::move(f));
}

WaiterPaymentResult WaiterPaymentResult::failure(const std::optional<QString> &errorCode,
                                                 const std::optional<QString> &message) {
    Fields f;
    // success is not set here, so a failure relies on its default in Fields.
    f.errorCode = errorCode;
    f.message = message;
    return WaiterPaymentResult(std::move(f));
}
