/*
 * Builds a client on temporary storage, opens its private appliers and state to a test, and
 * records what is logged meanwhile. A test makes a ClientHarness, wraps its client in the access
 * class, seeds lists or ids, then calls an applier or sends an event through dispatch and reads
 * the state back. Work that is queued runs only when the event loop turns, so drainEvents belongs
 * before checks that depend on it. DebugCapture replaces the process-wide message handler and
 * keeps its lines in one static list, which all captures share.
 */
#pragma once

// Private-state access for the tests of the live-state appliers (snapshot,
// open tabs, table, catalogue and kitchen events), and the few helpers they
// share: a client with an in-memory secure store, debug-line capture and
// event draining.

#include "InMemorySecureStore.h"
#include "ZelvoSatelliteClient.h"

#include "utils/MapReader.h"

#include <QJsonDocument>
#include <QList>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

class ZelvoSatelliteClientTestAccess {
public:
    // Holds a reference only, so the client, and the harness that owns it, must live longer than
    // this object.
    explicit ZelvoSatelliteClientTestAccess(ZelvoSatelliteClient &client)
        : c(client) {}

    // Appliers, called directly.
    void applySnapshot(const QJsonObject &s) { c._applySnapshot(s); }
    void upsertOpenTab(const QJsonObject &tab) { c._upsertOpenTab(tab); }
    QList<CartItem> parseCartItemsList(const QJsonArray &lines) const { return c._parseCartItemsList(lines); }
    QList<ModifierGroup> parseModifierGroups(const QJsonArray &groups) const {
        return c._parseModifierGroups(groups);
    }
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
        // Leaving the key out and sending null are different messages; an undefined value gives
        // the first, so handlers can be tried with both.
        if (!payload.isUndefined()) message.insert(QStringLiteral("payload"), payload);
        // This works only while the client has no socket, since the null passed here has to equal
        // the current one.
        c._handleWsMessage(nullptr, QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    }

    // State.
    QString storeNameField() const { return c._storeName; }
    QList<PosCategory> categoryRecords() const { return c._categoryRecords; }
    QList<PricingRule> pricingRules() const { return c._pricingRules; }
    QStringList failoverCandidates() const { return c._failoverCandidates; }
    void setFailoverCandidates(const QStringList &list) { c._failoverCandidates = list; }
    std::optional<QString> standbyFailoverUrl() const { return c._standbyFailoverUrl; }
    // A QSet has no fixed order, so compare the result as a set and not by position.
    QSet<QString> readyAlertTableIds() const { return c._readyAlertTableIds; }
    void setReadyAlertTableIds(const QSet<QString> &ids) { c._readyAlertTableIds = ids; }
    QHash<QString, QJsonObject> openTabHeaders() const { return c._openTabHeaders; }
    void setProducts(const QList<Product> &p) { c._products = p; }
    void setTables(const QList<RestaurantTable> &t) { c._tables = t; }
    void setKitchenOrders(const QList<KitchenOrder> &k) { c._kitchenOrders = k; }
    void setCategories(const QStringList &names) { c._categories = names; }
    // value gives 0 for a hook that was not counted, so a test can also assert that one did not
    // run.
    int hookCalls(const QString &hook) const { return c._hookCalls.value(hook); }
    void setMaster(std::optional<QString> ip, int port) {
        c._masterIp = std::move(ip);
        c._masterPort = port;
    }

private:
    ZelvoSatelliteClient &c;
};

namespace livestatetest {

// A client whose preferences and secrets stay in a temporary folder and memory.
struct ClientHarness {
    // Declared before client, so it is destroyed after it: the folder with the settings file still
    // exists while the client shuts down.
    QTemporaryDir dir;
    std::unique_ptr<ZelvoSatelliteClient> client;

    ClientHarness() {
        ZelvoSatelliteClient::Options o;
        o.settingsFile = dir.filePath(QStringLiteral("prefs.ini"));
        o.secureStore = std::make_shared<InMemorySecureStore>();
        // With a first beat after an hour and a pong limit of two, neither comes due during a
        // test, so the heartbeat cannot change the state being checked.
        o.timings.heartbeatInterval = std::chrono::hours(1);
        o.timings.pongTimeout = std::chrono::hours(2);
        // Three seconds bound the waits for an authentication or a socket, so a test in which no
        // answer comes fails soon instead of hanging.
        o.timings.authDeadline = std::chrono::milliseconds(3000);
        o.timings.wsConnectLimit = std::chrono::milliseconds(3000);
        client = std::make_unique<ZelvoSatelliteClient>(std::move(o));
    }
};

// Collects every debug line written while it lives.
class DebugCapture {
public:
    DebugCapture() {
        // The list outlives each capture, so it is emptied first; otherwise lines from an earlier
        // test would satisfy a later check. A capture made inside another one also clears what the
        // outer one had collected.
        lines().clear();
        _previous = qInstallMessageHandler(&DebugCapture::handler);
    }
    // Puts back the handler found at construction, so nested captures must end in reverse order of
    // their start, as local variables do.
    ~DebugCapture() { qInstallMessageHandler(_previous); }
    // A copy would restore the handler a second time when destroyed, perhaps while another capture
    // is in use.
    DebugCapture(const DebugCapture &) = delete;
    DebugCapture &operator=(const DebugCapture &) = delete;

    // Static because the message handler is a plain function pointer with no object to store into.
    static QStringList &lines() {
        static QStringList all;
        return all;
    }
    bool contains(const QString &text) const {
        for (const QString &line : lines()) {
            if (line.contains(text)) return true;
        }
        return false;
    }

private:
    // The type is ignored, so warnings and other severities are recorded along with debug lines.
    // Nothing is passed to the previous handler, so these messages do not reach the test's output.
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message) {
        lines().append(message);
    }
    QtMessageHandler _previous = nullptr;
};

// Lets queued stream deliveries and deferred deletions run.
inline void drainEvents() {
    // Several rounds, because work run in one may queue more for the next; together they take at
    // least about 15 ms.
    for (int i = 0; i < 3; ++i)
        QTest::qWait(5);
}

inline QJsonObject parseObject(const char *json) {
    // Malformed text or a root that is not an object gives an empty object without an error: "[1]"
    // yields {}. A typing slip in a test's literal therefore shows up as missing fields.
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace livestatetest
