/*
 * Builds the requests that void or comp an item already on a table, and turns the master's answers
 * into a message and follow-up data for the caller. Both requests share the way a line is
 * identified, and both answers share the choice of message. A comp without a reason is refused
 * here, before any request exists.
 */
#include "CorrectionRequests.h"

#include "RpcResultFields.h"

namespace CorrectionRequests {

namespace {

// Adds whichever of the line's id and signature is not blank. With neither, the body identifies
// the line only by the product and index its caller put in.
void insertLineReference(QJsonObject &body, const std::optional<QString> &lineId, const QString &signature) {
    const QString id = lineId.value_or(QString()).trimmed();
    if (!id.isEmpty()) body.insert(QStringLiteral("line_id"), id);
    const QString trimmedSignature = signature.trimmed();
    if (!trimmedSignature.isEmpty()) body.insert(QStringLiteral("item_signature"), trimmedSignature);
}

// The master's own text wins in both outcomes; the fixed texts serve only when the answer holds
// none.
CorrectionResult withText(bool success, const QJsonObject &result, const QString &onSuccess,
                          const QString &onFailure) {
    return CorrectionResult{.message =
                                RpcResultFields::messageElseError(result).value_or(success ? onSuccess : onFailure),
                            .success = success};
}

} // namespace

CorrectionResult missingCompReason() {
    return CorrectionResult{.message = QStringLiteral("Un motif est obligatoire pour offrir un article."),
                            .success = false};
}

// The product id goes out under two keys with the same value. A blank reason is replaced by a
// default text here, whereas a comp is refused for it.
RpcRequest voidSentTableItem(const VoidItemInput &in, const QString &deviceId) {
    QJsonObject body{{QStringLiteral("table_id"), in.tableId},
                     {QStringLiteral("product_id"), in.productId},
                     {QStringLiteral("item_index_or_product_id"), in.productId},
                     {QStringLiteral("item_index"), in.itemIndex}};
    insertLineReference(body, in.lineId, in.itemSignature);
    body.insert(QStringLiteral("qty_to_void"), in.qtyToVoid);
    const QString reason = in.reason.trimmed();
    body.insert(QStringLiteral("reason"), reason.isEmpty() ? QStringLiteral("Annulation serveur") : reason);
    // Sent even when blank, as an empty string, unlike the line references, which are left out.
    body.insert(QStringLiteral("supervisor_pin"), in.supervisorPin.trimmed());
    body.insert(QStringLiteral("operator_name"), in.operatorName);
    body.insert(QStringLiteral("device_id"), deviceId);
    return RpcRequest{.path = QStringLiteral("/api/tables/void-item"), .body = std::move(body)};
}

// The caller must check which alternative it got: a request to send, or a finished failure to show
// when the reason is blank, such as "  ".
std::variant<RpcRequest, CorrectionResult> compTableItem(const CompItemInput &in, const QString &deviceId) {
    const QString reason = in.reason.trimmed();
    if (reason.isEmpty()) return missingCompReason();
    QJsonObject body{{QStringLiteral("table_id"), in.tableId},
                     {QStringLiteral("product_id"), in.productId},
                     {QStringLiteral("item_index"), in.itemIndex}};
    insertLineReference(body, in.lineId, in.itemSignature);
    body.insert(QStringLiteral("reason"), reason);
    body.insert(QStringLiteral("supervisor_pin"), in.supervisorPin.trimmed());
    body.insert(QStringLiteral("operator_name"), in.operatorName);
    body.insert(QStringLiteral("is_comp"), in.isComp);
    body.insert(QStringLiteral("device_id"), deviceId);
    return RpcRequest{.path = QStringLiteral("/api/waiter/table/comp-item"), .body = std::move(body)};
}

VoidAnswer readVoidAnswer(const QJsonObject &result) {
    const bool success = RpcResultFields::succeeded(result);
    // This answer carries no items, so each successful void asks for a refresh.
    return VoidAnswer{.result = withText(success, result, QStringLiteral("Article annulé."),
                                         QStringLiteral("Échec de l'annulation.")),
                      .startRefresh = success};
}

CompAnswer readCompAnswer(const QJsonObject &result) {
    const bool success = RpcResultFields::succeeded(result);
    CompAnswer answer{.result = withText(success, result, QStringLiteral("Article offert confirmé."),
                                         QStringLiteral("Échec de l'opération offert."))};
    // After a failure only the message counts: version and items are not read, and no refresh is
    // set.
    if (!success) return answer;
    answer.tabVersion = RpcResultFields::positiveTabVersion(result);
    answer.items = RpcResultFields::itemsList(result);
    // A refresh is needed only when the answer brought no items list; with one, the caller already
    // has the table's new lines.
    answer.startRefresh = !answer.items;
    return answer;
}

} // namespace CorrectionRequests
