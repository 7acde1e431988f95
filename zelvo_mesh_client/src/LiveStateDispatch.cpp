// The dispatcher rows of the events that change the master's data: tables,
// open tabs, the catalogue and the kitchen. The dispatcher notifies once after
// each handler returns; a handler that fails sends no notification.
#include "ZelvoSatelliteClient.h"

// Ties each event name to the member function that applies it. Several kitchen events end in the
// same code, so a change to the bump handler also affects ORDER_CALLING_UPDATE.
void ZelvoSatelliteClient::_registerLiveStateHandlers() {
    const auto object = EventPayload::object;
    const auto any = EventPayload::any;
    // Wraps a member function that takes an object. The returned lambda copies apply but holds
    // this as a plain pointer, so the handlers must not run after the client is gone. toObject()
    // turns any other kind of value into an empty object.
    const auto asObject = [this](void (ZelvoSatelliteClient::*apply)(const QJsonObject &)) {
        return [this, apply](const QJsonValue &payload) { (this->*apply)(payload.toObject()); };
    };
    // Hands the value over unconverted, for handlers that must tell payload kinds apart
    // themselves.
    const auto asValue = [this](void (ZelvoSatelliteClient::*apply)(const QJsonValue &)) {
        return [this, apply](const QJsonValue &payload) { (this->*apply)(payload); };
    };

    // A snapshot may be partial: the keys it lacks mostly leave the client's data as it is.
    _registerEventHandler(QStringLiteral("SNAPSHOT_SYNC"), object,
                          asObject(&ZelvoSatelliteClient::_applySnapshot));
    // Also notified when the payload was ignored.
    _registerEventHandler(QStringLiteral("TABLE_UPDATED"), any,
                          asValue(&ZelvoSatelliteClient::_applyTableUpdated));
    _registerEventHandler(QStringLiteral("OPEN_TAB_UPDATED"), object,
                          asObject(&ZelvoSatelliteClient::_upsertOpenTab));
    _registerEventHandler(QStringLiteral("OPEN_TAB_DELETED"), object,
                          asObject(&ZelvoSatelliteClient::_deleteOpenTab));
    _registerEventHandler(QStringLiteral("MODIFIERS_UPDATED"), any,
                          asValue(&ZelvoSatelliteClient::_applyModifiersUpdated));
    _registerEventHandler(QStringLiteral("KITCHEN_ORDER_NEW"), object,
                          asObject(&ZelvoSatelliteClient::_applyKitchenOrderNew));
    // Also carries deletions, through deleted_order_id.
    _registerEventHandler(QStringLiteral("KITCHEN_ORDER_BUMPED"), object,
                          asObject(&ZelvoSatelliteClient::_applyKitchenOrderBumped));
    _registerEventHandler(QStringLiteral("KITCHEN_ITEM_TOGGLED"), object,
                          asObject(&ZelvoSatelliteClient::_applyKitchenItemToggled));
    _registerEventHandler(QStringLiteral("KITCHEN_ORDER_RECALLED"), object,
                          asObject(&ZelvoSatelliteClient::_applyKitchenOrderRecalled));
    // Registered with any, as its handler returns by itself when the payload is no object.
    _registerEventHandler(QStringLiteral("ORDER_CALLING_UPDATE"), any,
                          asValue(&ZelvoSatelliteClient::_applyOrderCallingUpdate));
    _registerEventHandler(QStringLiteral("STOCK_UPDATED"), object,
                          asObject(&ZelvoSatelliteClient::_applyStockUpdated));
    _registerEventHandler(QStringLiteral("PRODUCT_86_UPDATED"), object,
                          asObject(&ZelvoSatelliteClient::_applyProduct86Updated));
    // Unlike the other kitchen events, this one can announce a ticket that was already ready.
    _registerEventHandler(QStringLiteral("WAITER_TABLE_READY_ALERT"), object,
                          asObject(&ZelvoSatelliteClient::_applyWaiterTableReadyAlert));
}
