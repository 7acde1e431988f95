/*
 * Carries out the demo's void and comp on the local MasterState. Both check the shape of the
 * supervisor PIN, place the line with findLine, then write the edited lines, bump the tab version
 * and refresh the table total, in that order. Refusals return before the first write. The void
 * goes one step further: it builds a cancelled notice as a kitchen ticket, applies it to the same
 * state and hands the resulting change back for the caller to announce.
 */
#include "demo/DemoCorrections.h"

#include "demo/DemoPinAnswers.h"
#include "writes/PinShape.h"
#include "writes/TabLines.h"

#include "state/KitchenEvents.h"
#include "state/MasterState.h"

#include <algorithm>
#include <cmath>

namespace {

// Quantities are doubles, so a difference up to a millionth counts as nothing: a remainder of
// 0.0000001 removes the line instead of leaving a sliver on the tab.
constexpr double kQuantityEpsilon = 1e-6;

using CorrectionResult = CorrectionRequests::CorrectionResult;

CorrectionResult refusal(const QString &message) {
    return CorrectionResult{.message = message, .success = false};
}

CorrectionResult notFound() { return refusal(QStringLiteral("Article introuvable sur la table.")); }

QStringList modifierNames(const CartItem &line) {
    QStringList names;
    for (const ProductModifier &m : line.selectedModifiers()) names.append(m.name());
    return names;
}

// The table's total follows its lines, when the table is known.
void updateTableTotal(MasterState &state, const QString &tableId, const QList<CartItem> &lines) {
    // The sum is taken from the argument, not read back from the state, so callers must pass the
    // list after their edit.
    if (const std::optional<RestaurantTable> table = TabLines::tableOf(state, tableId))
        state.upsertTable(table->copyWith(RestaurantTable::Changes{.totalAmount = TabLines::total(lines)}));
}

} // namespace

namespace DemoCorrections {

std::optional<qsizetype> findLine(const QList<CartItem> &lines, const std::optional<QString> &lineId,
                                  const QString &itemSignature, qint64 itemIndex, qint64 productId) {
    // A missing id and a blank one both end up empty here, and an empty id skips straight to the
    // signature.
    const QString id = lineId.value_or(QString()).trimmed();
    const QString signature = itemSignature.trimmed();
    if (!id.isEmpty()) {
        // Stored ids are trimmed as well, so " a1 " matches "a1". An id that matches no line does
        // not end the search: the signature is tried next.
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines.at(i).lineId().value_or(QString()).trimmed() == id) return i;
    }
    if (!signature.isEmpty()) {
        // When several lines share a signature, the first one on the tab is taken.
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines.at(i).hospitalitySignature() == signature) return i;
    }
    // The bounds are tested before at(), which requires a valid index. A position alone could hit
    // another line once the list has shifted, so a product id of 1 or more must agree: index 1
    // with product 1003 finds nothing if that line holds 1008.
    if (itemIndex >= 0 && itemIndex < lines.size()) {
        if (productId < 1 || lines.at(itemIndex).product().id() == productId) return itemIndex;
    }
    return std::nullopt;
}

Outcome voidSentTableItem(MasterState &state, DemoSequence &sequence,
                          const CorrectionRequests::VoidItemInput &in, const QDateTime &now) {
    // Tested before the line is looked up, so a badly shaped PIN gets the PIN message even when
    // the line does not exist either.
    if (!PinShape::isFourToEightAsciiDigits(in.supervisorPin.trimmed()))
        return {.result = refusal(DemoPinAnswers::invalidSupervisorPinText())};
    QList<CartItem> lines = TabLines::linesOf(state, in.tableId);
    const std::optional<qsizetype> at =
        findLine(lines, in.lineId, in.itemSignature, in.itemIndex, in.productId);
    if (!at) return {.result = notFound()};

    // A copy, not a reference: the list entry is replaced or removed below, while the kitchen
    // notice still needs the product, course, modifiers and note of the line as it was.
    const CartItem line = lines.at(*at);
    const double sent = line.sentToKitchenQty();
    // Only what the kitchen has received can be voided here. With 2 sent, a request for 3 is
    // refused, and so is a request on a line with nothing sent.
    if (!(sent > kQuantityEpsilon) || in.qtyToVoid > sent + kQuantityEpsilon) {
        return {.result = refusal(
                    QStringLiteral("Quantité à annuler supérieure à la quantité envoyée en cuisine (%1).")
                        .arg(QString::number(std::round(sent), 'f', 0)))};
    }
    // The check above lets a request exceed the sent quantity by the tolerance; the clamp takes
    // that excess off again, so 2.0000005 asked against 2 sent voids exactly 2.
    const double voided = std::clamp(in.qtyToVoid, 0.0, sent);
    // With 5 ordered, 3 sent and 2 voided, 3 remain on the line and 1 of them still counts as
    // sent.
    const double remaining = line.quantity() - voided;
    if (remaining > kQuantityEpsilon) {
        // The upper bound keeps the sent quantity from exceeding what is left. std::clamp needs
        // its low bound not above its high one, which holds because this branch has a positive
        // remainder.
        lines[*at] = line.copyWith(CartItem::Changes{
            .quantity = remaining, .sentToKitchenQty = std::clamp(sent - voided, 0.0, remaining)});
    } else {
        lines.removeAt(*at);
    }
    state.setReadableTabLines(in.tableId, lines);
    TabLines::bumpVersion(state, in.tableId);
    updateTableTotal(state, in.tableId, lines);

    // Taken after the last refusal, so a rejected void uses up no demo number.
    const int n = sequence.takeThenIncrement();
    const QString ticketId = QStringLiteral("demo_void_") + QString::number(n);
    // An unknown table still gets its notice: the table id then stands in for the name.
    const std::optional<RestaurantTable> table = TabLines::tableOf(state, in.tableId);
    const QString tableName = table ? table->numberOrName() : in.tableId;
    // The notice carries the voided quantity, not the remainder. The line is cancelled while its
    // ticket is pending, and the ticket's isVoidNotice flag and reason tell it apart from an
    // order.
    const KitchenOrderItem notice(KitchenOrderItem::Args{
        .id = ticketId + QStringLiteral("_0"),
        .kitchenOrderId = ticketId,
        .productId = line.product().id(),
        .productRef = line.product().ref(),
        .productLabel = line.product().label(),
        .quantity = voided,
        .course = line.course(),
        .status = KitchenStatus::cancelled,
        .modifiers = modifierNames(line),
        .notes = line.note(),
        .station = KitchenStations::fromString(line.product().kitchenStation()),
    });
    // The order number shows the table's name here; the demo number appears only in the ticket id.
    const KitchenOrder ticket(KitchenOrder::Args{
        .id = ticketId,
        .orderNumber = tableName,
        .orderType = QStringLiteral("dineIn"),
        .tableId = in.tableId,
        .tableName = tableName,
        .serverName = in.operatorName,
        .createdAt = now,
        .status = KitchenStatus::pending,
        .items = {notice},
        .guestCount = 0,
        .isVoidNotice = true,
        .voidReason = in.reason,
    });
    Outcome out{.result = CorrectionResult{
                    .message = QStringLiteral("Annulation confirmée et bon envoyé en cuisine (Démo)."),
                    .success = true}};
    // The ticket goes in as a network map, the form the kitchen event handler takes, and the
    // change it reports travels back in the outcome.
    out.change = masterstate::applyKitchenOrderNew(state, ticket.toNetworkMap());
    return out;
}

CorrectionResult compTableItem(MasterState &state, const CorrectionRequests::CompItemInput &in) {
    if (!PinShape::isFourToEightAsciiDigits(in.supervisorPin.trimmed()))
        return refusal(DemoPinAnswers::invalidSupervisorPinText());
    QList<CartItem> lines = TabLines::linesOf(state, in.tableId);
    const std::optional<qsizetype> at =
        findLine(lines, in.lineId, in.itemSignature, in.itemIndex, in.productId);
    if (!at) return notFound();

    // Refers into the list, so the replacement has to be complete before the entry is overwritten
    // below.
    const CartItem &old = lines.at(*at);
    const QString reason = in.reason.trimmed();
    // The line is rebuilt field by field, so a field left out of this list falls back to its
    // default instead of following the old line. The price in effect is handed on as the custom
    // price. Taking the comp back also drops its reason.
    CartItem offered(old.product(), old.quantity(),
                     CartItem::Args{
                         .customUnitPriceTtc = old.unitPriceTtc(),
                         .discountPercent = old.discountPercent(),
                         .discountAmount = old.discountAmount(),
                         .discountType = old.discountType(),
                         .serialNumbers = old.effectiveSerialNumbers(),
                         .variantId = old.variantId(),
                         .variantLabel = old.variantLabel(),
                         .lotId = old.lotId(),
                         .lotNumber = old.lotNumber(),
                         .note = old.note(),
                         .course = old.course(),
                         .selectedModifiers = old.selectedModifiers(),
                         .sentToKitchenQty = old.sentToKitchenQty(),
                         .isHeld = old.isHeld(),
                         .seatNumber = old.seatNumber(),
                         .vatRateOverride = old.vatRateOverride(),
                         .isComp = in.isComp,
                         .compReason = in.isComp ? std::optional<QString>(reason) : std::nullopt,
                         .lineId = old.lineId(),
                     });
    // The new line keeps its position and line id, so a later correction can find it by either.
    lines[*at] = std::move(offered);
    state.setReadableTabLines(in.tableId, lines);
    TabLines::bumpVersion(state, in.tableId);
    // Summed once the list holds the changed line, so the total reflects the comp flag just set or
    // removed.
    updateTableTotal(state, in.tableId, lines);
    return CorrectionResult{.message = in.isComp ? QStringLiteral("Article offert (Comp) confirmé (Démo).")
                                                 : QStringLiteral("Statut offert retiré (Démo)."),
                            .success = true};
}

} // namespace DemoCorrections
