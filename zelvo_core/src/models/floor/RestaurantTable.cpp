#include "models/floor/RestaurantTable.h"

#include "utils/MapReader.h"
#include "utils/ZelvoClock.h"

using namespace mapread;

RestaurantTable RestaurantTable::fromMap(const QJsonObject &m) {
    Args a;
    a.id = textOr(get(m, "id"), a.id);
    a.floorId = textOr(get(m, "floor_id"), a.floorId);
    a.numberOrName = textOr(get(m, "number_or_name"), a.numberOrName);
    a.seats = integerOr(get(m, "seats"), a.seats, "seats");
    a.shape = TableShapes::fromString(optText(get(m, "shape")));
    a.posX = numberOr(get(m, "pos_x"), a.posX, "pos_x");
    a.posY = numberOr(get(m, "pos_y"), a.posY, "pos_y");
    a.width = numberOr(get(m, "width"), a.width, "width");
    a.height = numberOr(get(m, "height"), a.height, "height");
    a.status = TableStatuses::fromString(optText(get(m, "status")));
    a.activeOrderId = optText(get(m, "active_order_id"));
    a.activeOrderNumber = optText(get(m, "active_order_number"));
    a.waiterName = optText(get(m, "waiter_name"));
    a.activeWaiterId = truncatedIntegerOrIntegerText(get(m, "active_waiter_id"));
    a.assignedWaiterId = truncatedIntegerOrIntegerText(get(m, "assigned_waiter_id"));
    a.assignedWaiterName = optText(get(m, "assigned_waiter_name"));
    a.seatedAt = dateTime(get(m, "seated_at"));
    a.totalAmount = numberOr(get(m, "total_amount"), a.totalAmount, "total_amount");
    a.guestCount = integerOr(get(m, "guest_count"), a.guestCount, "guest_count");
    a.notes = optText(get(m, "notes"));
    a.tableKind = TableKinds::fromString(optText(get(m, "table_kind")));
    a.billiardBillingMode = BilliardBillingModes::fromString(optText(get(m, "billiard_billing_mode")));
    a.hourlyRate = numberOr(get(m, "hourly_rate"), a.hourlyRate, "hourly_rate");
    a.nightHourlyRate = numberOr(get(m, "night_hourly_rate"), a.nightHourlyRate, "night_hourly_rate");
    a.perGameRate = numberOr(get(m, "per_game_rate"), a.perGameRate, "per_game_rate");
    a.relayType = BilliardRelayTypes::fromString(optText(get(m, "relay_type")));
    a.relayHost = optText(get(m, "relay_host"));
    a.relayChannel = integerOr(get(m, "relay_channel"), a.relayChannel, "relay_channel");
    a.relayTriggerMode = BilliardRelayTriggerModes::fromString(optText(get(m, "relay_trigger_mode")));
    return RestaurantTable(std::move(a));
}

RestaurantTable RestaurantTable::copyWith(const Changes &c) const {
    Args a = _fields;
    if (c.status) a.status = *c.status;
    if (c.clearActiveOrder) {
        // The table is being freed: whatever the caller passed for the open
        // order belongs to the order that is going away.
        a.activeOrderId.reset();
        a.activeOrderNumber.reset();
        a.waiterName.reset();
        a.activeWaiterId.reset();
        a.seatedAt.reset();
        a.totalAmount = 0;
        a.guestCount = 0;
        a.notes.reset();
    } else {
        if (c.activeOrderId) a.activeOrderId = c.activeOrderId;
        if (c.activeOrderNumber) a.activeOrderNumber = c.activeOrderNumber;
        if (c.waiterName) a.waiterName = c.waiterName;
        if (c.activeWaiterId) a.activeWaiterId = c.activeWaiterId;
        if (c.seatedAt) a.seatedAt = c.seatedAt;
        if (c.totalAmount) a.totalAmount = *c.totalAmount;
        if (c.guestCount) a.guestCount = *c.guestCount;
    }
    return RestaurantTable(std::move(a));
}

bool RestaurantTable::hasAssignedWaiter() const {
    if (_fields.assignedWaiterId && *_fields.assignedWaiterId > 0) return true;
    return _fields.assignedWaiterName && !_fields.assignedWaiterName->trimmed().isEmpty();
}

qint64 RestaurantTable::elapsedMinutes(const std::optional<QDateTime> &now) const {
    if (!_fields.seatedAt) return 0;
    // C++ integer division truncates toward zero, as the count must.
    return _fields.seatedAt->msecsTo(now ? *now : ZelvoClock::now()) / 60000;
}
