/*
 * Lets a test put the client into a chosen state, run one of its private steps and read the
 * outcome, without a master or a timer. Setters write the fields directly, and the applier calls
 * go straight to the client's own methods. dispatch instead builds a message as text and passes it
 * to the client's message handler, so the way from an event's name to its handler is exercised
 * too. Tests seed products, tables or orders first, since an applier works on whatever the client
 * holds at that moment.
 */
#pragma once

// Reaches the link client's private state for tests and benchmarks: the
// client declares this class its friend, and only tests define it.

#include "ZelvoSatelliteClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWebSocket>

#include <functional>
#include <optional>

class ZelvoSatelliteClientTestAccess {
public:
    // The client must outlive this object, which keeps no copy of it.
    explicit ZelvoSatelliteClientTestAccess(ZelvoSatelliteClient &client)
        : c(client) {}

    // --- link: lease, master, heartbeat, event stream

    int hookCalls(const QString &hook) const { return c._hookCalls.value(hook); }
    bool initStartedDiscovery() const { return c._initStartedDiscovery; }
    std::optional<LanLeaseToken> lease() const { return c._lease; }
    std::optional<QString> leaseToken() const { return c._leaseToken; }
    // Replaces the lease and its token together, so a test does not leave one from an earlier step
    // beside the other. An empty optional clears its half.
    void setLease(std::optional<LanLeaseToken> lease, std::optional<QString> token) {
        c._lease = std::move(lease);
        c._leaseToken = std::move(token);
    }
    QString storeNameField() const { return c._storeName; }
    void setStationFilter(std::optional<QString> filter) { c._stationFilter = std::move(filter); }
    void setMaster(std::optional<QString> ip, int port) {
        c._masterIp = std::move(ip);
        c._masterPort = port;
    }
    void setVisualIdentity(const RestaurantVisualIdentity &identity) { c._visualIdentity = identity; }
    void setOpenTable(const QString &tableId, qint64 version, QList<CartItem> items) {
        // Version and lines go in under the same table id, each replacing what that id had, so the
        // two maps stay in step.
        c._openTableVersions.insert(tableId, version);
        c._openTableItems.insert(tableId, std::move(items));
    }
    // Only the field changes; no connect or close runs with it.
    void setConnectionState(SatelliteConnectionState state) { c._connectionState = state; }

    std::optional<QDateTime> lastPongAt() const { return c._lastPongAt; }
    // Together with heartbeatTick, this lets a test choose how old the last pong is when the
    // heartbeat runs, with no real wait.
    void setLastPongAt(std::optional<QDateTime> at) { c._lastPongAt = std::move(at); }
    void heartbeatTick() { c._heartbeatTick(); }
    // Only the pointer is checked, not whether the timer is active: a stopped timer that is still
    // held counts as running.
    bool heartbeatRunning() const { return c._heartbeatTimer != nullptr; }
    QWebSocket *webSocket() const { return c._webSocket; }
    // The socket is a parameter so that a test can play a message or a close from a socket other
    // than the current one.
    void handleWsMessage(QWebSocket *socket, const QString &text) { c._handleWsMessage(socket, text); }
    void handleWsClosed(QWebSocket *socket) { c._handleWsClosed(socket); }

    // Adds a dispatcher row, as the live-state code does.
    void registerHandler(const QString &event, bool objectPayload,
                         std::function<void(const QJsonValue &)> apply) {
        c._registerEventHandler(event,
                                objectPayload ? ZelvoSatelliteClient::EventPayload::object
                                              : ZelvoSatelliteClient::EventPayload::any,
                                std::move(apply));
    }

    // A QCoro task starts when it is called and runs to its first wait, so await it before
    // checking what was stored.
    QCoro::Task<> persistConnectionState() { return c._persistConnectionState(); }
    quint64 linkGeneration() const { return c._linkGeneration; }

    // --- live state: appliers called directly, and the state they write

    // Appliers, called directly.
    void applySnapshot(const QJsonObject &s) { c._applySnapshot(s); }
    void upsertOpenTab(const QJsonObject &tab) { c._upsertOpenTab(tab); }
    QList<CartItem> parseCartItemsList(const QJsonArray &lines) const { return c._parseCartItemsList(lines); }
    QList<ModifierGroup> parseModifierGroups(const QJsonArray &groups) const {
        return c._parseModifierGroups(groups);
    }
    // Static like the client's own helper, so it can be checked on plain values without building a
    // client.
    static QJsonObject normalizeBoolInts(const QJsonObject &m, std::initializer_list<const char *> keys) {
        return ZelvoSatelliteClient::_normalizeBoolInts(m, keys);
    }
    static std::optional<QString> normalizeFailoverUrl(const std::optional<QString> &raw) {
        return ZelvoSatelliteClient::_normalizeFailoverUrl(raw);
    }
    void applyTableUpdated(const QJsonValue &p) { c._applyTableUpdated(p); }
    void deleteOpenTab(const QJsonObject &p) { c._deleteOpenTab(p); }
    void applyModifiersUpdated(const QJsonValue &p) { c._applyModifiersUpdated(p); }
    void applyStockUpdated(const QJsonObject &p) { c._applyStockUpdated(p); }
    void applyProduct86Updated(const QJsonObject &p) { c._applyProduct86Updated(p); }
    void applyKitchenOrderNew(const QJsonObject &p) { c._applyKitchenOrderNew(p); }
    void applyKitchenOrderBumped(const QJsonObject &p) { c._applyKitchenOrderBumped(p); }
    void applyKitchenItemToggled(const QJsonObject &p) { c._applyKitchenItemToggled(p); }
    void applyKitchenOrderRecalled(const QJsonObject &p) { c._applyKitchenOrderRecalled(p); }
    void applyOrderCallingUpdate(const QJsonValue &p) { c._applyOrderCallingUpdate(p); }
    void applyWaiterTableReadyAlert(const QJsonObject &p) { c._applyWaiterTableReadyAlert(p); }
    static KitchenStatus deriveOrderStatusFromItems(const QList<KitchenOrderItem> &items,
                                                    KitchenStatus fallback) {
        return ZelvoSatelliteClient::_deriveOrderStatusFromItems(items, fallback);
    }

    // The real dispatcher, with no socket open (a message "from" no socket is
    // taken as from the current one, which is none).
    void dispatch(const QString &event, const QJsonValue &payload) {
        QJsonObject message{{QStringLiteral("event"), event}};
        // An undefined payload leaves the key out, while a null one is sent: for an event "x" the
        // texts are {"event":"x"} and {"event":"x","payload":null}.
        if (!payload.isUndefined()) message.insert(QStringLiteral("payload"), payload);
        c._handleWsMessage(nullptr, QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    }

    // State.
    QList<PosCategory> categoryRecords() const { return c._categoryRecords; }
    QList<PricingRule> pricingRules() const { return c._pricingRules; }
    QStringList failoverCandidates() const { return c._failoverCandidates; }
    void setFailoverCandidates(const QStringList &list) { c._failoverCandidates = list; }
    std::optional<QString> standbyFailoverUrl() const { return c._standbyFailoverUrl; }
    QStringList readyAlertTableIds() const { return c._readyAlertTableIds.values(); }
    void setReadyAlertTableIds(const OrderedIdSet &ids) { c._readyAlertTableIds = ids; }
    QHash<QString, QJsonObject> openTabHeaders() const { return c._openTabHeaders; }
    // This setter and those after it replace the whole list and notify nobody, so a change signal
    // seen later comes from the step under test and not from the preparation.
    void setProducts(const QList<Product> &p) { c._products = p; }
    void setTables(const QList<RestaurantTable> &t) { c._tables = t; }
    void setKitchenOrders(const QList<KitchenOrder> &k) { c._kitchenOrders = k; }
    void setCategories(const QStringList &names) { c._categories = names; }

private:
    // Because this is a reference, const methods here still reach a client they can change, and
    // the object cannot be assigned another client later.
    ZelvoSatelliteClient &c;
};
