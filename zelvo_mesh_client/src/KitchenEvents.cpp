// The client's copy of the kitchen tickets, following the kitchen's progress,
// and the ready-at-the-pass alerts for the waiter. The handlers change state
// only; the streams they feed are delivered queued, after the notification.
#include "ZelvoSatelliteClient.h"

#include "utils/MapReader.h"
#include "utils/ZelvoClock.h"

#include <algorithm>

namespace {

const QString kOrder = QStringLiteral("order");
const QString kDeletedOrderId = QStringLiteral("deleted_order_id");
const QString kOrderId = QStringLiteral("order_id");
const QString kItemId = QStringLiteral("item_id");
const QString kStatus = QStringLiteral("status");
const QString kStation = QStringLiteral("station");
const QString kOrderStatus = QStringLiteral("order_status");
const QString kKitchenOrders = QStringLiteral("kitchen_orders");
const QString kTableId = QStringLiteral("table_id");
const QString kOrderNumber = QStringLiteral("order_number");
const QString kTableName = QStringLiteral("table_name");
const QString kWaiterName = QStringLiteral("waiter_name");

// The value's text form, trimmed; empty when absent.
QString trimmedTextOf(const QJsonObject &m, const QString &key) {
    return mapread::textForm(m.value(key)).trimmed();
}

// Finds a ticket by exact id and gives the first match, or -1. Callers test the result before they
// index the list with it.
qsizetype indexOfTicket(const QList<KitchenOrder> &orders, const QString &id) {
    for (qsizetype i = 0; i < orders.size(); ++i) {
        if (orders.at(i).id() == id) return i;
    }
    return -1;
}

// The two statuses that end a ticket's claim on the ready set: once a ticket reaches one, its
// table is taken out of _readyAlertTableIds.
bool isServedOrCancelled(KitchenStatus s) {
    return s == KitchenStatus::served || s == KitchenStatus::cancelled;
}

// The station of a bump, when it names one other than all.
std::optional<KitchenStation> bumpStation(const QJsonObject &payload) {
    const QString text = trimmedTextOf(payload, kStation);
    // None means that no station filter applies, so the bump covers every line. The literal is
    // matched in any letter case: "ALL" and "all" both end here.
    if (text.isEmpty() || text.toLower() == QLatin1String("all")) return std::nullopt;
    const KitchenStation station = KitchenStations::fromString(text);
    // A word of all ("toutes") still means every station.
    if (station == KitchenStation::all) return std::nullopt;
    return station;
}

} // namespace

// Shared by the handlers that receive a whole ticket: it overwrites the ticket with the same id in
// its place, or appends it when the id is new. The ticket is announced only when it turns ready,
// so a repeat of an already ready ticket stays quiet unless forceEmitReady is set. A ticket
// without an id is dropped, since it could not be found again.
void ZelvoSatelliteClient::_replaceOrderAndNotifyReady(const KitchenOrder &order, bool forceEmitReady) {
    if (order.id().isEmpty()) return;
    const qsizetype at = indexOfTicket(_kitchenOrders, order.id());
    // Read before the slot is overwritten below; afterwards the previous status is gone and a
    // change to ready could not be told from a repeat.
    const bool wasReady = at >= 0 && _kitchenOrders.at(at).status() == KitchenStatus::ready;
    if (at >= 0) {
        _kitchenOrders[at] = order;
    } else {
        _kitchenOrders.append(order);
    }
    // The id is trimmed because the alert handler stores it trimmed; an untrimmed one would miss
    // its entry in the set.
    if (isServedOrCancelled(order.status()) && order.tableId())
        _readyAlertTableIds.remove(order.tableId()->trimmed());
    if (forceEmitReady || (order.status() == KitchenStatus::ready && !wasReady))
        _addToOrderReadyStream(order);
}

// Takes the ticket from a nested order object, or from the payload itself when there is none. The
// event may repeat for a known ticket: the new data then replaces the old in place, and only a
// ticket not seen before reaches the new-ticket stream.
void ZelvoSatelliteClient::_applyKitchenOrderNew(const QJsonObject &payload) {
    const QJsonValue nested = payload.value(kOrder);
    KitchenOrder ticket = KitchenOrder::fromMap(nested.isObject() ? nested.toObject() : payload);
    const QString id = ticket.id().trimmed();
    if (id.isEmpty()) return;

    qsizetype at = -1;
    for (qsizetype i = 0; i < _kitchenOrders.size(); ++i) {
        // Both sides are trimmed here, unlike in indexOfTicket, so ids that differ only by outer
        // spaces count as the same ticket.
        if (_kitchenOrders.at(i).id().trimmed() == id) {
            at = i;
            break;
        }
    }
    const bool found = at >= 0;
    const bool wasReady = found && _kitchenOrders.at(at).status() == KitchenStatus::ready;
    // A ticket sent without its lines keeps the lines already known.
    if (found && ticket.items().isEmpty() && !_kitchenOrders.at(at).items().isEmpty()) {
        ticket = ticket.copyWith({.items = _kitchenOrders.at(at).items()});
    }
    if (found) {
        _kitchenOrders[at] = ticket;
        // Drops later duplicates of the id. Walking from the end keeps the indexes still to be
        // visited valid: with the ticket at 1 and copies at 3 and 4, 4 goes first, then 3, and
        // position 1 never moves.
        for (qsizetype i = _kitchenOrders.size() - 1; i > at; --i) {
            if (_kitchenOrders.at(i).id().trimmed() == id) _kitchenOrders.removeAt(i);
        }
    } else {
        _kitchenOrders.append(ticket);
    }
    // First seen goes out before just ready, so a ticket that arrives ready
    // reaches both streams in that order.
    if (!found) _addToNewKitchenOrderStream(ticket);
    if (ticket.status() == KitchenStatus::ready && !wasReady) _addToOrderReadyStream(ticket);
}

// Accepts four payload forms, tried in a fixed order; the first that fits handles the event and
// the rest are not looked at. The order matters because the forms share keys: a line change also
// carries a status, and would be taken for a whole-ticket bump if step 4 came first.
void ZelvoSatelliteClient::_applyKitchenOrderBumped(const QJsonObject &payload) {
    // 1. Deletion wins over every other form.
    if (const QString deleted = trimmedTextOf(payload, kDeletedOrderId); !deleted.isEmpty()) {
        // Removes every ticket with this id. Nothing is announced and the table's entry in the
        // ready set stays.
        _kitchenOrders.removeIf([&](const KitchenOrder &o) { return o.id() == deleted; });
        return;
    }
    // 2. A whole ticket.
    if (const QJsonValue nested = payload.value(kOrder); nested.isObject()) {
        _replaceOrderAndNotifyReady(KitchenOrder::fromMap(nested.toObject()));
        return;
    }
    // 3. One line.
    if (!trimmedTextOf(payload, kItemId).isEmpty() && !trimmedTextOf(payload, kStatus).isEmpty()) {
        _applyKitchenItemToggled(payload);
        return;
    }
    // 4. A status for the whole ticket, or for one station's lines.
    const QString orderId = trimmedTextOf(payload, kOrderId);
    const QString statusText = trimmedTextOf(payload, kStatus);
    if (orderId.isEmpty() || statusText.isEmpty()) return;
    const KitchenStatus status = KitchenStatuses::fromString(statusText);
    const std::optional<KitchenStation> station = bumpStation(payload);
    const QString ticketStatusText = trimmedTextOf(payload, kOrderStatus);

    const qsizetype at = indexOfTicket(_kitchenOrders, orderId);
    if (at < 0) return;
    const KitchenOrder &old = _kitchenOrders.at(at);
    // A bump for a station this ticket has nothing to do with is ignored: it has lines, its own
    // resolved station is another, and no line belongs to the named one. A ticket without lines
    // passes, as there is nothing to check against.
    if (station && !old.items().isEmpty() && old.resolvedStation() != *station) {
        const bool anyLineThere =
            std::any_of(old.items().cbegin(), old.items().cend(),
                        [&](const KitchenOrderItem &l) { return l.station() == *station; });
        if (!anyLineThere) return;
    }

    // The time is taken once, so all lines made ready by one bump carry the same moment.
    const std::optional<QDateTime> preparedAt =
        status == KitchenStatus::ready ? std::optional<QDateTime>(ZelvoClock::now()) : std::nullopt;
    // A copy, so the stored ticket stays unchanged until the finished one is written back.
    QList<KitchenOrderItem> lines = old.items();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (station && lines.at(i).station() != *station) continue;
        lines[i] = lines.at(i).copyWith(status, preparedAt);
    }
    // An explicit order_status wins. Otherwise a bump without a station sets its status on the
    // ticket, and a station bump derives it from the lines. Example: two preparing lines at
    // stations A and B; a ready bump for A leaves ready and preparing, so the ticket is preparing;
    // the bump for B then makes it ready and it is announced.
    KitchenStatus ticketStatus = status;
    if (!ticketStatusText.isEmpty()) {
        ticketStatus = KitchenStatuses::fromString(ticketStatusText);
    } else if (station) {
        ticketStatus = _deriveOrderStatusFromItems(lines, old.status());
    }
    // old refers into the list, so its status has to be read before the slot is assigned.
    const bool wasReady = old.status() == KitchenStatus::ready;
    const KitchenOrder ticket = old.copyWith({.items = std::move(lines), .status = ticketStatus});
    _kitchenOrders[at] = ticket;

    if (isServedOrCancelled(ticketStatus) && ticket.tableId())
        _readyAlertTableIds.remove(ticket.tableId()->trimmed());
    if (!wasReady && ticketStatus == KitchenStatus::ready) _addToOrderReadyStream(ticket);
}

// Changes one line of one ticket, then works out the ticket's status again. Reached from its own
// event and from a bump that names an item. An unknown line changes nothing.
void ZelvoSatelliteClient::_applyKitchenItemToggled(const QJsonObject &payload) {
    const QString lineId = trimmedTextOf(payload, kItemId);
    const QString statusText = trimmedTextOf(payload, kStatus);
    if (lineId.isEmpty() || statusText.isEmpty()) return;
    const KitchenStatus status = KitchenStatuses::fromString(statusText);
    const QString orderId = trimmedTextOf(payload, kOrderId);
    const QString ticketStatusText = trimmedTextOf(payload, kOrderStatus);

    qsizetype at = -1;
    qsizetype lineAt = -1;
    // With an order_id only that ticket is searched; without one, the first ticket holding the
    // line is taken. The at < 0 test stops the outer loop, since the break leaves only the inner
    // one.
    for (qsizetype i = 0; i < _kitchenOrders.size() && at < 0; ++i) {
        const KitchenOrder &o = _kitchenOrders.at(i);
        if (!orderId.isEmpty() && o.id() != orderId) continue;
        for (qsizetype j = 0; j < o.items().size(); ++j) {
            if (o.items().at(j).id() == lineId) {
                at = i;
                lineAt = j;
                break;
            }
        }
    }
    if (at < 0) return;

    const KitchenOrder &old = _kitchenOrders.at(at);
    QList<KitchenOrderItem> lines = old.items();
    lines[lineAt] = lines.at(lineAt).copyWith(
        status, status == KitchenStatus::ready ? std::optional<QDateTime>(ZelvoClock::now()) : std::nullopt);
    const KitchenStatus ticketStatus = ticketStatusText.isEmpty()
                                           ? _deriveOrderStatusFromItems(lines, old.status())
                                           : KitchenStatuses::fromString(ticketStatusText);
    const bool wasReady = old.status() == KitchenStatus::ready;
    const KitchenOrder ticket = old.copyWith({.items = std::move(lines), .status = ticketStatus});
    _kitchenOrders[at] = ticket;
    // The ready set is left alone here, even for a ticket that ends served.
    if (!wasReady && ticketStatus == KitchenStatus::ready) _addToOrderReadyStream(ticket);
}

// Sums up the lines in one ticket status, leaving cancelled lines out. Ready, served and cancelled
// give ready; served beside a line not yet started gives preparing; lines that have not started at
// all give the fallback, which callers set to the ticket's old status.
KitchenStatus ZelvoSatelliteClient::_deriveOrderStatusFromItems(const QList<KitchenOrderItem> &items,
                                                                KitchenStatus fallback) {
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
    // Needed before the tests below: both all-flags start true, so a ticket with no lines, or only
    // cancelled ones, would otherwise come out as served.
    if (!any) return fallback;
    // Tested before ready, because lines that are all served also satisfy allReadyOrServed.
    if (allServed) return KitchenStatus::served;
    if (allReadyOrServed) return KitchenStatus::ready;
    if (anyStarted) return KitchenStatus::preparing;
    return fallback;
}

// Puts a ticket back to an earlier stage. A nested whole ticket takes the shared replacement path,
// with its usual ready rule; an order_id alone resets the stored ticket and all its lines to one
// status, preparing when none is sent.
void ZelvoSatelliteClient::_applyKitchenOrderRecalled(const QJsonObject &payload) {
    if (const QJsonValue nested = payload.value(kOrder); nested.isObject()) {
        _replaceOrderAndNotifyReady(KitchenOrder::fromMap(nested.toObject()));
        return;
    }
    const QString orderId = trimmedTextOf(payload, kOrderId);
    if (orderId.isEmpty()) return;
    const qsizetype at = indexOfTicket(_kitchenOrders, orderId);
    if (at < 0) return;
    // The status word is read as it stands (not trimmed).
    const QJsonValue statusValue = payload.value(kStatus);
    const KitchenStatus status = mapread::isAbsent(statusValue)
                                     ? KitchenStatus::preparing
                                     : KitchenStatuses::fromString(mapread::textForm(statusValue));
    const KitchenOrder &old = _kitchenOrders.at(at);
    QList<KitchenOrderItem> lines = old.items();
    for (qsizetype i = 0; i < lines.size(); ++i) lines[i] = lines.at(i).copyWith(status);
    // A recall announces nothing, whatever the status it sets.
    _kitchenOrders[at] = old.copyWith({.items = std::move(lines), .status = status});
}

// Takes a full list, one whole ticket or any bump form, in that order. The payload kind is checked
// here because the event is registered for any payload.
void ZelvoSatelliteClient::_applyOrderCallingUpdate(const QJsonValue &payload) {
    if (!payload.isObject()) return;
    const QJsonObject map = payload.toObject();
    if (const QJsonValue list = map.value(kKitchenOrders); list.isArray()) {
        const QJsonArray elements = list.toArray();
        QList<KitchenOrder> orders;
        orders.reserve(elements.size());
        for (const QJsonValue &v : elements) {
            // Elements that are not objects are skipped. An empty array is still a valid list and
            // empties the client's tickets.
            if (v.isObject()) orders.append(KitchenOrder::fromMap(v.toObject()));
        }
        // The whole list, silently: no stream, the ready set unchanged.
        _kitchenOrders = std::move(orders);
        return;
    }
    if (const QJsonValue nested = map.value(kOrder); nested.isObject()) {
        _replaceOrderAndNotifyReady(KitchenOrder::fromMap(nested.toObject()));
        return;
    }
    _applyKitchenOrderBumped(map);
}

void ZelvoSatelliteClient::_applyWaiterTableReadyAlert(const QJsonObject &payload) {
    // An empty text when table_id is blank, none when it is absent.
    std::optional<QString> tableId = mapread::optText(payload.value(kTableId));
    if (tableId) tableId = tableId->trimmed();
    // Recorded before any ticket is looked up, so the table shows as ready even when no stored
    // ticket matches the alert.
    if (tableId && !tableId->isEmpty()) _readyAlertTableIds.insert(*tableId);

    if (const QJsonValue nested = payload.value(kOrder); nested.isObject()) {
        // The true forces the announcement, so the waiter is alerted again for a ticket already
        // known to be ready.
        _replaceOrderAndNotifyReady(KitchenOrder::fromMap(nested.toObject()), true);
        return;
    }
    const QJsonValue orderIdValue = payload.value(kOrderId);
    const bool hasOrderId = !mapread::isAbsent(orderIdValue);
    const QString orderId = mapread::textForm(orderIdValue).trimmed();
    if (!orderId.isEmpty()) {
        const qsizetype at = indexOfTicket(_kitchenOrders, orderId);
        if (at >= 0) {
            // Named by the pass: announced again even when already ready.
            const KitchenOrder ticket = _kitchenOrders.at(at).copyWith({.status = KitchenStatus::ready});
            _kitchenOrders[at] = ticket;
            _addToOrderReadyStream(ticket);
            return;
        }
    }
    // Guards only the made-up ticket; the paths above have already returned.
    if (_disposed) return;

    // No ticket known: one is made for the alert, announced and not stored.
    const QDateTime now = ZelvoClock::now();
    KitchenOrder::Args alert;
    // A sent order_id stays the id even though no stored ticket has it. Without one the clock
    // supplies it: 1700000000000 ms gives "alert_1700000000000".
    alert.id = hasOrderId ? orderId : QStringLiteral("alert_") + QString::number(now.toMSecsSinceEpoch());
    alert.orderNumber = mapread::textOr(payload.value(kOrderNumber), QStringLiteral("#PRETS"));
    alert.orderType = QStringLiteral("dineIn");
    alert.tableId = tableId;
    alert.tableName = mapread::optText(payload.value(kTableName));
    alert.serverName = mapread::textOr(payload.value(kWaiterName), QStringLiteral("Cuisine"));
    alert.createdAt = now;
    alert.status = KitchenStatus::ready;
    _addToOrderReadyStream(KitchenOrder(std::move(alert)));
}

// Joins the tables named by alerts with those of stored ready tickets, each id once. Alert ids
// come first, in the set's unspecified order, then the others in ticket order. With an alert for
// T1 and ready tickets for T1 and T2, the result is T1, T2.
QStringList ZelvoSatelliteClient::readyTableIds() const {
    QStringList ids = _readyAlertTableIds.values();
    QSet<QString> seen(ids.cbegin(), ids.cend());
    for (const KitchenOrder &o : _kitchenOrders) {
        // Only these two order types are served at a table; a ready ticket of another type adds no
        // table.
        if (o.orderType() != QLatin1String("dineIn") && o.orderType() != QLatin1String("table")) continue;
        if (o.isVoidNotice() || o.status() != KitchenStatus::ready || !o.tableId()) continue;
        const QString id = o.tableId()->trimmed();
        if (id.isEmpty() || seen.contains(id)) continue;
        seen.insert(id);
        ids.append(id);
    }
    return ids;
}
