/*
 * Fills the dispatcher with one entry per event name, each pairing a payload reader with a
 * handler. Link events go to the callbacks in LinkHandlers, and their handlers return false
 * because those callbacks do their own notifying. State events pass an applier and the payload to
 * applyState and return true, which asks the dispatcher for its notification. Entries that use the
 * object reader may treat the payload as an object straight away, while those that use the any
 * reader leave that check to the code behind them.
 */
#include "link/MasterEvents.h"

#include "state/BilliardEvents.h"
#include "state/KitchenEvents.h"
#include "state/SnapshotApplier.h"
#include "state/TableEvents.h"

using namespace Qt::StringLiterals;

namespace masterevents {

void addAll(EventDispatcher &dispatcher, const LinkHandlers &link, const StateSink &applyState) {
    const auto object = EventPayload::object;
    const auto any = EventPayload::any;
    // Builds the handler for a state event. Each handler holds its own copy of applyState, so it
    // stays callable after addAll has returned and the referenced argument is gone.
    const auto state = [applyState](StateApplier apply) {
        return [applyState, apply](const FieldValue &payload) {
            applyState(apply, payload);
            return true;
        };
    };

    // The link.
    dispatcher.add("PONG"_L1, any, [pong = link.pong](const FieldValue &) {
        pong();
        return false;
    });
    // A PING from the master is answered; it does not count as a PONG.
    dispatcher.add("PING"_L1, any, [ping = link.ping](const FieldValue &) {
        ping();
        return false;
    });
    dispatcher.add("LEASE_REFRESHED"_L1, object,
                   [refreshed = link.leaseRefreshed](const FieldValue &payload) {
                       refreshed(payload.toObject().toJsonObject());
                       return false;
                   });
    // Takes any payload, so a revocation that carries, say, a plain string still reaches the
    // callback, with an empty object in its place.
    dispatcher.add("SESSION_REVOKED"_L1, any, [revoked = link.sessionRevoked](const FieldValue &payload) {
        revoked(payload.isObject() ? payload.toObject().toJsonObject() : QJsonObject{});
        return false;
    });

    // The master's state.
    dispatcher.add("SNAPSHOT_SYNC"_L1, object, state(&masterstate::applySnapshotSync));
    dispatcher.add("VISUAL_IDENTITY_UPDATED"_L1, object, state(&masterstate::applyVisualIdentityUpdated));
    // TABLE_UPDATED is notified also when the payload was ignored.
    dispatcher.add("TABLE_UPDATED"_L1, any, state(&masterstate::applyTableUpdated));
    dispatcher.add("OPEN_TAB_UPDATED"_L1, object, state(&masterstate::applyOpenTabUpdated));
    dispatcher.add("OPEN_TAB_DELETED"_L1, object, state(&masterstate::applyOpenTabDeleted));
    dispatcher.add("MODIFIERS_UPDATED"_L1, any, state(&masterstate::applyModifiersUpdated));
    dispatcher.add("STOCK_UPDATED"_L1, object, state(&masterstate::applyStockUpdated));
    dispatcher.add("PRODUCT_86_UPDATED"_L1, object, state(&masterstate::applyProduct86Updated));
    dispatcher.add("KITCHEN_ORDER_NEW"_L1, object, state(&masterstate::applyKitchenOrderNew));
    dispatcher.add("KITCHEN_ORDER_BUMPED"_L1, object, state(&masterstate::applyKitchenOrderBumped));
    dispatcher.add("KITCHEN_ITEM_TOGGLED"_L1, object, state(&masterstate::applyKitchenItemToggled));
    dispatcher.add("KITCHEN_ORDER_RECALLED"_L1, object, state(&masterstate::applyKitchenOrderRecalled));
    // Registered with any, so the applier has to cope with a payload that is not an object.
    dispatcher.add("ORDER_CALLING_UPDATE"_L1, any, state(&masterstate::applyOrderCallingUpdate));
    dispatcher.add("WAITER_TABLE_READY_ALERT"_L1, object, state(&masterstate::applyWaiterTableReadyAlert));
    // BILLIARD_UPDATED is notified also when the payload was ignored.
    dispatcher.add("BILLIARD_UPDATED"_L1, any, state(&masterstate::applyBilliardUpdated));
}

} // namespace masterevents
