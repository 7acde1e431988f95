/*
 * Applies the kitchen's events to the stored tickets and collects the ones to announce. Each
 * applier picks the form of its payload, finds the ticket through the state's id lookups, builds a
 * changed copy and writes it back with replaceTicket or appendTicket, which keep those lookups
 * right. replaceTicket, toggleItem and bump are shared by several events, so a change in one of
 * them reaches more than one kind of message. Whether a ticket was ready must be read before the
 * write, because "just ready" is the difference between the old status and the new one.
 */
#include "state/KitchenEvents.h"

#include "utils/MapReader.h"
#include "utils/ZelvoClock.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using mapread::trimmedTextOf;

bool isServedOrCancelled(KitchenStatus s) {
    return s == KitchenStatus::served || s == KitchenStatus::cancelled;
}

// The station of a bump, when it names one other than all.
std::optional<KitchenStation> bumpStation(const FieldMap &payload) {
    const QString text = trimmedTextOf(payload, "station"_L1);
    if (text.isEmpty() || text.toLower() == "all"_L1) return std::nullopt;
    const KitchenStation station = KitchenStations::fromString(text);
    // A word of all ("toutes") still means every station.
    if (station == KitchenStation::all) return std::nullopt;
    return station;
}

// A whole ticket from the master replaces the one with its id (or is added);
// it is announced when it just became ready, or always when the pass named it.
void replaceTicket(MasterState &state, StateChange &change, const KitchenOrder &order,
                   bool forceReady = false) {
    // A ticket without an id could not be found again by later events, so it is dropped.
    if (order.id().isEmpty()) return;
    const qsizetype at = state.ticketIndexOf(order.id());
    // Taken before the list is changed. A ticket going from preparing to ready is announced, one
    // going from ready to ready is not, and an unknown ticket counts as not ready, so it is
    // announced if it arrives ready.
    const bool wasReady = at >= 0 && state.kitchenOrders().at(at).status() == KitchenStatus::ready;
    if (at >= 0) {
        state.replaceTicket(at, order);
    } else {
        state.appendTicket(order);
    }
    // Alerts are held by table, not by ticket: finishing one ticket clears the alert of its table.
    // The table can still show in readyTableIds while another of its tickets is ready.
    if (isServedOrCancelled(order.status()) && order.tableId())
        state.removeReadyAlert(order.tableId()->trimmed());
    if (forceReady || (order.status() == KitchenStatus::ready && !wasReady))
        change.readyTickets.append(order);
}

// Changes one line and then settles the ticket's status from the result. It serves both the toggle
// event and a bump that carries an item_id, and changes nothing when the line id or the status is
// missing.
StateChange toggleItem(MasterState &state, const FieldMap &payload) {
    StateChange change;
    const QString lineId = trimmedTextOf(payload, "item_id"_L1);
    const QString statusText = trimmedTextOf(payload, "status"_L1);
    if (lineId.isEmpty() || statusText.isEmpty()) return change;
    const KitchenStatus status = KitchenStatuses::fromString(statusText);
    const QString orderId = trimmedTextOf(payload, "order_id"_L1);
    const QString ticketStatusText = trimmedTextOf(payload, "order_status"_L1);

    // A line is found by its id, within the named ticket when there is one.
    const QList<KitchenOrder> &orders = state.kitchenOrders();
    qsizetype at = -1;
    qsizetype lineAt = -1;
    // The test on at ends the outer loop once the inner one has found the line. Without an
    // order_id, the first ticket in list order that holds the line id is the one changed.
    for (qsizetype i = 0; i < orders.size() && at < 0; ++i) {
        const KitchenOrder &o = orders.at(i);
        if (!orderId.isEmpty() && o.id() != orderId) continue;
        for (qsizetype j = 0; j < o.items().size(); ++j) {
            if (o.items().at(j).id() == lineId) {
                at = i;
                lineAt = j;
                break;
            }
        }
    }
    if (at < 0) return change;

    const KitchenOrder &old = orders.at(at);
    QList<KitchenOrderItem> lines = old.items();
    lines[lineAt] = lines.at(lineAt).copyWith(
        status, status == KitchenStatus::ready ? std::optional<QDateTime>(ZelvoClock::now()) : std::nullopt);
    // An order_status from the master wins over the derived one. Without it, lines that are ready
    // and preparing give ready once the second is toggled to ready, and the ticket is then
    // announced.
    const KitchenStatus ticketStatus = ticketStatusText.isEmpty()
                                           ? masterstate::deriveOrderStatusFromItems(lines, old.status())
                                           : KitchenStatuses::fromString(ticketStatusText);
    // old refers to the ticket inside the state's list, which replaceTicket overwrites, so its
    // status is saved first.
    const bool wasReady = old.status() == KitchenStatus::ready;
    const KitchenOrder ticket = old.copyWith({.items = std::move(lines), .status = ticketStatus});
    state.replaceTicket(at, ticket);
    // The ready set is left alone here, even for a ticket that ends served.
    if (!wasReady && ticketStatus == KitchenStatus::ready) change.readyTickets.append(ticket);
    return change;
}

// The forms are tried in a fixed order and the first that fits ends the call: deletion, whole
// ticket, one line, then a status for the ticket or a station.
StateChange bump(MasterState &state, const FieldMap &payload) {
    StateChange change;
    // A deletion wins over every other form, and removes every ticket with that id.
    if (const QString deleted = trimmedTextOf(payload, "deleted_order_id"_L1); !deleted.isEmpty()) {
        state.removeTicketsIf([&](const KitchenOrder &o) { return o.id() == deleted; });
        return change;
    }
    if (const FieldValue nested = payload.value("order"_L1); nested.isObject()) {
        replaceTicket(state, change, KitchenOrder::fromFields(nested.toObject()));
        return change;
    }
    // With item_id: one line, not the whole ticket.
    if (!trimmedTextOf(payload, "item_id"_L1).isEmpty() && !trimmedTextOf(payload, "status"_L1).isEmpty())
        return toggleItem(state, payload);

    // A status for the whole ticket, or for one station's lines.
    const QString orderId = trimmedTextOf(payload, "order_id"_L1);
    const QString statusText = trimmedTextOf(payload, "status"_L1);
    if (orderId.isEmpty() || statusText.isEmpty()) return change;
    const KitchenStatus status = KitchenStatuses::fromString(statusText);
    const std::optional<KitchenStation> station = bumpStation(payload);
    const QString ticketStatusText = trimmedTextOf(payload, "order_status"_L1);

    const qsizetype at = state.ticketIndexOf(orderId);
    if (at < 0) return change;
    const KitchenOrder &old = state.kitchenOrders().at(at);
    // A station with no part in the ticket must not change it. Without this return the lines would
    // stay as they are, but an order_status in the payload would still be written to the ticket. A
    // ticket without lines passes, since there is nothing to compare.
    if (station && !old.items().isEmpty() && old.resolvedStation() != *station) {
        const bool anyLineThere =
            std::any_of(old.items().cbegin(), old.items().cend(),
                        [&](const KitchenOrderItem &l) { return l.station() == *station; });
        if (!anyLineThere) return change;
    }

    const std::optional<QDateTime> preparedAt =
        status == KitchenStatus::ready ? std::optional<QDateTime>(ZelvoClock::now()) : std::nullopt;
    QList<KitchenOrderItem> lines = old.items();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Lines of other stations keep their status. Without a station, every line takes the new
        // one.
        if (station && lines.at(i).station() != *station) continue;
        lines[i] = lines.at(i).copyWith(status, preparedAt);
    }
    // The ticket takes order_status if sent, else the status derived from the lines for a station
    // bump, else the bumped status itself. With one line at each of two stations, both preparing,
    // a ready bump from the first gives ready and preparing, so the ticket stays preparing and is
    // not announced. The second station's bump makes it ready.
    KitchenStatus ticketStatus = status;
    if (!ticketStatusText.isEmpty()) {
        ticketStatus = KitchenStatuses::fromString(ticketStatusText);
    } else if (station) {
        ticketStatus = masterstate::deriveOrderStatusFromItems(lines, old.status());
    }
    const bool wasReady = old.status() == KitchenStatus::ready;
    const KitchenOrder ticket = old.copyWith({.items = std::move(lines), .status = ticketStatus});
    state.replaceTicket(at, ticket);

    // The test uses the ticket's resulting status, not the bumped one, so a station that has
    // served its lines does not clear the alert while the ticket as a whole is still open.
    if (isServedOrCancelled(ticketStatus) && ticket.tableId())
        state.removeReadyAlert(ticket.tableId()->trimmed());
    if (!wasReady && ticketStatus == KitchenStatus::ready) change.readyTickets.append(ticket);
    return change;
}

} // namespace

namespace masterstate {

// Matching is by trimmed id here, where the other events look for the exact one, so "12 " updates
// the ticket stored as "12" instead of adding a second.
StateChange applyKitchenOrderNew(MasterState &state, const FieldValue &payload) {
    StateChange change;
    const FieldMap map = payload.toObject();
    const FieldValue nested = map.value("order"_L1);
    KitchenOrder ticket = KitchenOrder::fromFields(nested.isObject() ? nested.toObject() : map);
    const QString id = ticket.id().trimmed();
    if (id.isEmpty()) return change;

    const qsizetype at = state.ticketIndexOfTrimmed(id);
    const bool found = at >= 0;
    // Points into the state's list, so everything needed from the known ticket is taken before
    // replaceTicket overwrites it.
    const KitchenOrder *known = found ? &state.kitchenOrders().at(at) : nullptr;
    const bool wasReady = known && known->status() == KitchenStatus::ready;
    // A ticket sent without its lines keeps the lines already known.
    if (known && ticket.items().isEmpty() && !known->items().isEmpty())
        ticket = ticket.copyWith({.items = known->items()});
    if (found) {
        state.replaceTicket(at, ticket);
        // The lookup gave the first position with this trimmed id, so removing only later ones
        // leaves at valid and one ticket for the id.
        state.removeLaterTicketsWithTrimmedIdOf(at);
    } else {
        state.appendTicket(ticket);
    }
    // First seen goes out before just ready, so a ticket that arrives ready
    // reaches both streams in that order.
    if (!found) change.newTickets.append(ticket);
    if (ticket.status() == KitchenStatus::ready && !wasReady) change.readyTickets.append(ticket);
    return change;
}

StateChange applyKitchenOrderBumped(MasterState &state, const FieldValue &payload) {
    return bump(state, payload.toObject());
}

StateChange applyKitchenItemToggled(MasterState &state, const FieldValue &payload) {
    return toggleItem(state, payload.toObject());
}

StateChange applyKitchenOrderRecalled(MasterState &state, const FieldValue &payload) {
    StateChange change;
    const FieldMap map = payload.toObject();
    if (const FieldValue nested = map.value("order"_L1); nested.isObject()) {
        replaceTicket(state, change, KitchenOrder::fromFields(nested.toObject()));
        return change;
    }
    const QString orderId = trimmedTextOf(map, "order_id"_L1);
    if (orderId.isEmpty()) return change;
    const qsizetype at = state.ticketIndexOf(orderId);
    if (at < 0) return change;
    // The status word is read as it stands (not trimmed).
    const FieldValue statusValue = map.value("status"_L1);
    // Only an absent status means preparing. One that is present goes through fromString, whatever
    // its text.
    const KitchenStatus status = mapread::isAbsent(statusValue)
                                     ? KitchenStatus::preparing
                                     : KitchenStatuses::fromString(mapread::textForm(statusValue));
    const KitchenOrder &old = state.kitchenOrders().at(at);
    QList<KitchenOrderItem> lines = old.items();
    // Lines follow the ticket whatever status they had. If they stayed ready, the next single-line
    // toggle would derive the ticket's status from them and could undo the recall.
    for (qsizetype i = 0; i < lines.size(); ++i) lines[i] = lines.at(i).copyWith(status);
    // A recall announces nothing, whatever the status it sets.
    state.replaceTicket(at, old.copyWith({.items = std::move(lines), .status = status}));
    return change;
}

StateChange applyOrderCallingUpdate(MasterState &state, const FieldValue &payload) {
    StateChange change;
    if (!payload.isObject()) return change;
    const FieldMap map = payload.toObject();
    // This list is tested first and replaces the stored tickets, so a ticket missing from it is
    // gone afterwards. Elements that are not objects are skipped.
    if (const FieldValue list = map.value("kitchen_orders"_L1); list.isArray()) {
        const FieldList elements = list.toArray();
        QList<KitchenOrder> orders;
        orders.reserve(elements.size());
        for (const FieldValue &v : elements) {
            if (v.isObject()) orders.append(KitchenOrder::fromFields(v.toObject()));
        }
        // The whole list, silently: no stream, the ready set unchanged.
        state.setKitchenOrders(std::move(orders));
        return change;
    }
    if (const FieldValue nested = map.value("order"_L1); nested.isObject()) {
        replaceTicket(state, change, KitchenOrder::fromFields(nested.toObject()));
        return change;
    }
    return bump(state, map);
}

StateChange applyWaiterTableReadyAlert(MasterState &state, const FieldValue &payload) {
    StateChange change;
    const FieldMap map = payload.toObject();
    // An empty text when table_id is blank, none when it is absent.
    std::optional<QString> tableId = mapread::optText(map.value("table_id"_L1));
    if (tableId) tableId = tableId->trimmed();
    // Added before the ticket is handled, because replaceTicket may take it away again when the
    // ticket sent along is already served or cancelled.
    if (tableId && !tableId->isEmpty()) state.addReadyAlert(*tableId);

    if (const FieldValue nested = map.value("order"_L1); nested.isObject()) {
        // The last argument forces the announcement even if the ticket's own status is not ready;
        // the ticket is stored with the status it was sent with.
        replaceTicket(state, change, KitchenOrder::fromFields(nested.toObject()), true);
        return change;
    }
    const FieldValue orderIdValue = map.value("order_id"_L1);
    const bool hasOrderId = !mapread::isAbsent(orderIdValue);
    const QString orderId = mapread::textForm(orderIdValue).trimmed();
    if (!orderId.isEmpty()) {
        const qsizetype at = state.ticketIndexOf(orderId);
        if (at >= 0) {
            // Named by the pass: announced again even when already ready.
            const KitchenOrder ticket =
                state.kitchenOrders().at(at).copyWith({.status = KitchenStatus::ready});
            // Only the ticket's status becomes ready; its lines keep theirs. A later toggle
            // therefore derives from the lines and may move the ticket back to preparing.
            state.replaceTicket(at, ticket);
            change.readyTickets.append(ticket);
            return change;
        }
    }

    // No ticket known: one is made for the alert, announced and not stored.
    const QDateTime now = ZelvoClock::now();
    KitchenOrder::Args alert;
    // Without an order_id, the id is made from the current time in milliseconds.
    alert.id = hasOrderId ? orderId : QStringLiteral("alert_") + QString::number(now.toMSecsSinceEpoch());
    alert.orderNumber = mapread::textOr(map.value("order_number"_L1), QStringLiteral("#PRETS"));
    alert.orderType = QStringLiteral("dineIn");
    alert.tableId = tableId;
    alert.tableName = mapread::optText(map.value("table_name"_L1));
    alert.serverName = mapread::textOr(map.value("waiter_name"_L1), QStringLiteral("Cuisine"));
    alert.createdAt = now;
    alert.status = KitchenStatus::ready;
    change.readyTickets.append(KitchenOrder(std::move(alert)));
    return change;
}

// One pass gathers the flags and the tests below run from the furthest stage back. Served, ready
// and cancelled give ready, served and preparing give preparing, and lines of which none has
// started give the fallback.
KitchenStatus deriveOrderStatusFromItems(const QList<KitchenOrderItem> &items, KitchenStatus fallback) {
    bool any = false;
    bool allServed = true;
    bool allReadyOrServed = true;
    bool anyStarted = false;
    for (const KitchenOrderItem &line : items) {
        const KitchenStatus s = line.status();
        if (s == KitchenStatus::cancelled) continue;
        any = true;
        allServed = allServed && s == KitchenStatus::served;
        allReadyOrServed = allReadyOrServed && (s == KitchenStatus::ready || s == KitchenStatus::served);
        anyStarted = anyStarted || s == KitchenStatus::preparing || s == KitchenStatus::ready ||
                     s == KitchenStatus::served;
    }
    // With no line counted, both "all" flags are still true, so without this test an empty or
    // fully cancelled ticket would read as served.
    if (!any) return fallback;
    // Must come before the ready test, which a fully served ticket also passes.
    if (allServed) return KitchenStatus::served;
    if (allReadyOrServed) return KitchenStatus::ready;
    if (anyStarted) return KitchenStatus::preparing;
    return fallback;
}

} // namespace masterstate
