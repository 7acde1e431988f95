/*
 * Plays the master's part for order writes in demo mode: saves a table's lines, fires them to the
 * kitchen and marks tickets served. Saving and firing both look the table up first and give up
 * before any write when it is unknown. They then store the lines and bump the tab version, and
 * firing also turns the unsent quantities into a ticket. Tickets and bumps enter the state through
 * the kitchen event handlers, whose change is returned to the caller.
 */
#include "demo/DemoOrderWrites.h"

#include "writes/TabLines.h"

#include "state/KitchenEvents.h"
#include "state/MasterState.h"

namespace {

constexpr double kQuantityEpsilon = 1e-6;

QStringList modifierNames(const CartItem &line) {
    QStringList names;
    for (const ProductModifier &m : line.selectedModifiers()) names.append(m.name());
    return names;
}

// An id without a matching floor gives none, and the ticket then goes out without a floor name.
std::optional<QString> floorNameOf(const MasterState &state, const QString &floorId) {
    for (const Floor &floor : state.floors())
        if (floor.id() == floorId) return floor.name();
    return std::nullopt;
}

} // namespace

namespace DemoOrderWrites {

QString lineIdOf(const CartItem &line) {
    // A blank id counts as missing. The two possible results are the keys that
    // DemoCorrections::findLine tries first, in the same order.
    const QString id = line.lineId().value_or(QString()).trimmed();
    return id.isEmpty() ? line.hospitalitySignature() : id;
}

bool syncTableItems(MasterState &state, const OrderWriteRequests::SyncTableItemsInput &in,
                    const QDateTime &now) {
    const std::optional<RestaurantTable> table = TabLines::tableOf(state, in.tableId);
    if (!table) return false;
    state.setReadableTabLines(in.tableId, in.lines);
    // The version is kept because the tab header written below must carry the same one.
    const qint64 version = TabLines::bumpVersion(state, in.tableId);
    // Only a free table changes status; one that has its bill requested keeps that status when
    // lines are saved. The seating time is set by the first save and kept by later ones, so a
    // table seated at 12:00 and saved again at 12:30 still shows 12:00.
    const RestaurantTable updated = table->copyWith(RestaurantTable::Changes{
        .status = table->status() == TableStatus::free ? TableStatus::occupied : table->status(),
        .waiterName = in.waiterName,
        .guestCount = in.guestCount,
        .seatedAt = table->seatedAt().value_or(now),
        .totalAmount = TabLines::total(in.lines),
    });
    state.upsertTable(updated);
    // Built from the updated copy, so the header agrees with the table just stored.
    state.setTabHeader(in.tableId, TabLines::demoHeader(updated, in.guestCount, in.waiterName, version));
    return true;
}

FireOutcome fireTableToKitchen(MasterState &state, DemoSequence &sequence,
                               const OrderWriteRequests::FireTableInput &in, const QDateTime &now) {
    FireOutcome out;
    const std::optional<RestaurantTable> table = TabLines::tableOf(state, in.tableId);
    if (!table) return out;
    // Set before any line is looked at: a fire that finds nothing to send still counts as taken.
    out.taken = true;

    const std::optional<QString> floorName = floorNameOf(state, table->floorId());
    QList<CartItem> lines = TabLines::linesOf(state, in.tableId);
    const int n = sequence.takeThenIncrement();
    const QString orderNumber = QStringLiteral("#") + QString::number(n);
    const QString ticketId = QStringLiteral("demo_dinein_") + QString::number(n);

    QList<KitchenOrderItem> kitchenLines;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const CartItem &line = lines.at(i);
        if (in.onlyCourse && line.course() != *in.onlyCourse) continue;
        // A held line stays back unless the request includes held ones; once sent, its hold is
        // lifted below.
        if (line.isHeld() && !in.includeHeld) continue;
        const double unsent = line.unsentKitchenQty();
        // Leaves out lines with nothing new for the kitchen, so firing again does not repeat what
        // was already sent.
        if (!(unsent > kQuantityEpsilon)) continue;
        const std::optional<QString> &stationText = line.product().kitchenStation();
        // Case and outer blanks are ignored, so " None " counts too. Such a line is reported but
        // its sent quantity stays untouched, and it therefore turns up again at the next fire.
        if (stationText.value_or(QString()).trimmed().toLower() == QLatin1String("none")) {
            out.skippedNoneStationIds.append(lineIdOf(line));
            continue;
        }
        kitchenLines.append(KitchenOrderItem(KitchenOrderItem::Args{
            .id = ticketId + QStringLiteral("_it_") + QString::number(i),
            .kitchenOrderId = ticketId,
            .productId = line.product().id(),
            .productRef = line.product().ref(),
            .productLabel = line.product().label(),
            .quantity = unsent,
            .course = line.course(),
            .status = KitchenStatus::pending,
            .modifiers = modifierNames(line),
            .notes = line.note(),
            .station = KitchenStations::fromString(stationText),
        }));
        // The id must be read before the next statement, which replaces the very entry that the
        // reference points to.
        out.dispatchedLineIds.append(lineIdOf(line));
        // The ticket took the unsent part; the sent mark now rises to the whole quantity.
        lines[i] = line.copyWith(CartItem::Changes{.isHeld = false, .sentToKitchenQty = line.quantity()});
    }

    state.setReadableTabLines(in.tableId, lines);
    TabLines::bumpVersion(state, in.tableId);

    // Without kitchen lines there is no ticket, the table keeps its status and active order, and
    // the returned change stays empty.
    if (!kitchenLines.isEmpty()) {
        const KitchenOrder ticket(KitchenOrder::Args{
            .id = ticketId,
            .orderNumber = orderNumber,
            .orderType = QStringLiteral("dineIn"),
            .tableId = in.tableId,
            .tableName = table->numberOrName(),
            .floorName = floorName,
            .serverName = in.serverName,
            .createdAt = now,
            .status = KitchenStatus::pending,
            .items = kitchenLines,
            .guestCount = table->guestCount(),
        });
        out.change = masterstate::applyKitchenOrderNew(state, ticket.toNetworkMap());
        // Follows the ticket, so the table's active order names one already passed to the state.
        state.upsertTable(table->copyWith(RestaurantTable::Changes{.status = TableStatus::kitchenSent,
                                                                   .activeOrderId = ticketId,
                                                                   .activeOrderNumber = orderNumber,
                                                                   .waiterName = in.serverName}));
    }
    return out;
}

// Phrased as the event a bump would bring, with the status fixed to served.
StateChange bumpKitchenOrder(MasterState &state, const QString &ticketId) {
    return masterstate::applyKitchenOrderBumped(
        state, QJsonObject{{QStringLiteral("order_id"), ticketId},
                           {QStringLiteral("status"), QStringLiteral("served")}});
}

} // namespace DemoOrderWrites
