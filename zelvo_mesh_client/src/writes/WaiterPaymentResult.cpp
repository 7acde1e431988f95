#include "WaiterPaymentResult.h"

#include "utils/MapReader.h"

WaiterPaymentResult WaiterPaymentResult::fromMap(const QJsonObject &map) {
    using namespace mapread;
    Fields f;
    f.success = flagTrueOnlyForTrue(get(map, "success"));
    f.ticketRef = optText(first(map, {"ticket_ref", "local_ref"}));
    f.totalTtc = lenientNumberOr(get(map, "total_ttc"), 0);
    f.tipAmount = lenientNumberOr(get(map, "tip_amount"), 0);
    f.changeDue = lenientNumberOr(get(map, "change_due"), 0);
    f.paymentMethod = textOr(get(map, "payment_method"), QStringLiteral("cash"));
    f.printed = flagTrueOnlyForTrue(get(map, "printed"));
    f.printMessage = optText(get(map, "print_message"));
    f.billiardSettled = flagTrueOnlyForTrue(get(map, "billiard_settled"));
    f.billiardAmount = lenientNumberOr(get(map, "billiard_amount"), 0);
    f.tableStatus = optText(get(map, "table_status"));
    f.errorCode = optText(first(map, {"error_code", "code"}));
    f.message = optText(get(map, "message"));
    return WaiterPaymentResult(std::move(f));
}

WaiterPaymentResult WaiterPaymentResult::failure(const std::optional<QString> &errorCode,
                                                 const std::optional<QString> &message) {
    Fields f;
    f.errorCode = errorCode;
    f.message = message;
    return WaiterPaymentResult(std::move(f));
}
