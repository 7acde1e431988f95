/*
 * Builds a table value from a field map, makes changed copies of it and answers two questions
 * about it. Reading starts from the defaults in Args and hands each one over as the fallback for
 * its key. A change goes through copyWith, which edits a copy of the fields and wraps it in a new
 * table, so the table it is called on stays as it was.
 */
#include "models/floor/RestaurantTable.h"

#include "utils/MapReader.h"
#include "utils/ZelvoClock.h"

using namespace Qt::StringLiterals;

using namespace mapread;

RestaurantTable RestaurantTable::fromFields(const FieldMap &m) {
    Args a;
    a.id = textOr(get(m, "id"_L1), a.id);
    a.floorId = textOr(get(m, "floor_id"_L1), a.floorId);
    a.numberOrName = textOr(get(m, "number_or_name"_L1), a.numberOrName);
    a.seats = integerOr(get(m, "seats"_L1), a.seats, "seats"_L1);
    a.shape = enumFromField(get(m, "shape"_L1), &TableShapes::fromString);
    a.posX = numberOr(get(m, "pos_x"_L1), a.posX, "pos_x"_L1);
    a.posY = numberOr(get(m, "pos_y"_L1), a.posY, "pos_y"_L1);
    a.width = numberOr(get(m, "width"_L1), a.width, "width"_L1);
    a.height = numberOr(get(m, "height"_L1), a.height, "height"_L1);
    a.status = enumFromField(get(m, "status"_L1), &TableStatuses::fromString);
    a.activeOrderId = optText(get(m, "active_order_id"_L1));
    a.activeOrderNumber = optText(get(m, "active_order_number"_L1));
    a.waiterName = optText(get(m, "waiter_name"_L1));
    // The waiter ids get no fallback and may stay none. Later checks treat none, 0 and negative
    // ids alike, as no id.
    a.activeWaiterId = truncatedIntegerOrIntegerText(get(m, "active_waiter_id"_L1));
    a.assignedWaiterId = truncatedIntegerOrIntegerText(get(m, "assigned_waiter_id"_L1));
    a.assignedWaiterName = optText(get(m, "assigned_waiter_name"_L1));
    a.seatedAt = dateTime(get(m, "seated_at"_L1));
    a.totalAmount = numberOr(get(m, "total_amount"_L1), a.totalAmount, "total_amount"_L1);
    a.guestCount = integerOr(get(m, "guest_count"_L1), a.guestCount, "guest_count"_L1);
    a.notes = optText(get(m, "notes"_L1));
    a.tableKind = enumFromField(get(m, "table_kind"_L1), &TableKinds::fromString);
    a.billiardBillingMode =
        enumFromField(get(m, "billiard_billing_mode"_L1), &BilliardBillingModes::fromString);
    a.hourlyRate = numberOr(get(m, "hourly_rate"_L1), a.hourlyRate, "hourly_rate"_L1);
    a.nightHourlyRate = numberOr(get(m, "night_hourly_rate"_L1), a.nightHourlyRate, "night_hourly_rate"_L1);
    a.perGameRate = numberOr(get(m, "per_game_rate"_L1), a.perGameRate, "per_game_rate"_L1);
    a.relayType = enumFromField(get(m, "relay_type"_L1), &BilliardRelayTypes::fromString);
    a.relayHost = optText(get(m, "relay_host"_L1));
    a.relayChannel = integerOr(get(m, "relay_channel"_L1), a.relayChannel, "relay_channel"_L1);
    a.relayTriggerMode =
        enumFromField(get(m, "relay_trigger_mode"_L1), &BilliardRelayTriggerModes::fromString);
    return RestaurantTable(std::move(a));
}

RestaurantTable RestaurantTable::copyWith(const Changes &c) const {
    Args a = _fields;
    // Applied before the branch, so one call can clear the order and set the status. Clearing
    // alone leaves the old status in place.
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
        // Changes has no notes field, so a copy can only keep the notes or lose them here. The
        // assigned waiter is left alone: it belongs to the table, not to the order.
        a.notes.reset();
    } else {
        // None means keep, so a single field cannot be emptied this way. A given 0 is a value and
        // does replace the total or the guest count.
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
    // An id of 0 or below does not settle it and the name decides: id 0 with a blank name gives
    // false.
    if (_fields.assignedWaiterId && *_fields.assignedWaiterId > 0) return true;
    return _fields.assignedWaiterName && !_fields.assignedWaiterName->trimmed().isEmpty();
}

qint64 RestaurantTable::elapsedMinutes(const std::optional<QDateTime> &now) const {
    // With 119999 ms gone the result is 1. A seating time 90 s ahead of now gives -1, since
    // nothing clamps the result at 0.
    if (!_fields.seatedAt) return 0;
    // C++ integer division truncates toward zero, as the count must.
    return _fields.seatedAt->msecsTo(now ? *now : ZelvoClock::now()) / 60000;
}
