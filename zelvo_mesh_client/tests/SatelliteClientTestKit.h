#pragma once

// Shared pieces of the link client's tests: the private-state accessor, a
// fixture with a temporary preference file and an in-memory secure store, a
// way to start a coroutine and look at its result later (no nested event
// loop), and a capture of the client's debug lines.

#include "ClientPreferences.h"
#include "FakeMaster.h"
#include "InMemorySecureStore.h"
#include "ZelvoSatelliteClient.h"

#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

#include <memory>
#include <optional>

class ZelvoSatelliteClientTestAccess {
public:
    explicit ZelvoSatelliteClientTestAccess(ZelvoSatelliteClient &client)
        : c(client) {}

    int hookCalls(const QString &hook) const { return c._hookCalls.value(hook); }
    bool initStartedDiscovery() const { return c._initStartedDiscovery; }
    std::optional<LanLeaseToken> lease() const { return c._lease; }
    std::optional<QString> leaseToken() const { return c._leaseToken; }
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
        c._openTableVersions.insert(tableId, version);
        c._openTableItems.insert(tableId, std::move(items));
    }
    void setConnectionState(SatelliteConnectionState state) { c._connectionState = state; }

    std::optional<QDateTime> lastPongAt() const { return c._lastPongAt; }
    void setLastPongAt(std::optional<QDateTime> at) { c._lastPongAt = std::move(at); }
    void heartbeatTick() { c._heartbeatTick(); }
    bool heartbeatRunning() const { return c._heartbeatTimer != nullptr; }
    QWebSocket *webSocket() const { return c._webSocket; }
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

    QCoro::Task<> persistConnectionState() { return c._persistConnectionState(); }
    quint64 linkGeneration() const { return c._linkGeneration; }

private:
    ZelvoSatelliteClient &c;
};

namespace testkit {

// Short waits so that failure paths finish quickly; a heartbeat that never
// ticks unless a test asks for one.
inline ZelvoSatelliteClient::Timings fastTimings() {
    ZelvoSatelliteClient::Timings t;
    t.authDeadline = std::chrono::milliseconds(1500);
    t.requestDeadline = std::chrono::milliseconds(1500);
    t.wsConnectLimit = std::chrono::milliseconds(1500);
    t.heartbeatInterval = std::chrono::hours(1);
    t.pongTimeout = std::chrono::hours(2);
    t.wsCloseGrace = std::chrono::milliseconds(300);
    return t;
}

// A temporary preference file and an in-memory secure store for one client.
struct Stores {
    QTemporaryDir dir;
    std::shared_ptr<InMemorySecureStore> secure = std::make_shared<InMemorySecureStore>();

    QString settingsFile() const { return dir.filePath(QStringLiteral("prefs.ini")); }
    ZelvoSatelliteClient::Options options(ZelvoSatelliteClient::Timings timings = fastTimings()) const {
        ZelvoSatelliteClient::Options o;
        o.settingsFile = settingsFile();
        o.secureStore = secure;
        o.timings = timings;
        return o;
    }
    std::unique_ptr<QSettings> settings() const {
        return std::make_unique<QSettings>(settingsFile(), QSettings::IniFormat);
    }
    void setPref(const QString &key, const QVariant &value) const {
        auto s = settings();
        s->setValue(key, value);
        s->sync();
    }
    QVariant pref(const QString &key) const { return settings()->value(key); }
    bool hasPref(const QString &key) const { return settings()->contains(key); }
};

// The result of a coroutine started without a nested event loop; QTRY_* on done().
template <typename T> struct Started {
    std::shared_ptr<std::optional<T>> result = std::make_shared<std::optional<T>>();
    bool done() const { return result->has_value(); }
    const T &value() const { return **result; }
};

template <typename T> QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out) {
    *out = co_await task;
}

template <typename T> Started<T> start(QCoro::Task<T> &&task) {
    Started<T> started;
    [[maybe_unused]] auto runner = collect(std::move(task), started.result);
    return started;
}

inline QCoro::Task<> collectVoid(QCoro::Task<> task, std::shared_ptr<std::optional<bool>> out) {
    co_await task;
    *out = true;
}

inline Started<bool> start(QCoro::Task<> &&task) {
    Started<bool> started;
    [[maybe_unused]] auto runner = collectVoid(std::move(task), started.result);
    return started;
}

// Collects every debug line written while it lives.
class DebugCapture {
public:
    DebugCapture() {
        lines().clear();
        _previous = qInstallMessageHandler(&DebugCapture::handler);
    }
    ~DebugCapture() { qInstallMessageHandler(_previous); }
    DebugCapture(const DebugCapture &) = delete;
    DebugCapture &operator=(const DebugCapture &) = delete;

    static QStringList &lines() {
        static QStringList all;
        return all;
    }
    bool containsText(const QString &text) const {
        for (const QString &line : lines()) {
            if (line.contains(text)) return true;
        }
        return false;
    }
    bool anyLineStartsWith(const QString &prefix) const {
        for (const QString &line : lines()) {
            if (line.startsWith(prefix)) return true;
        }
        return false;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message) {
        lines().append(message);
    }
    QtMessageHandler _previous = nullptr;
};

// Lets queued resumptions and deferred deletions run, so that no coroutine
// frame is left waiting when a test ends (the sanitizer build reports those).
inline void drainEvents() {
    for (int i = 0; i < 3; ++i)
        QTest::qWait(10);
}

} // namespace testkit

namespace testkit {

// A client authenticated with the fake master, its event stream open.
inline std::unique_ptr<ZelvoSatelliteClient>
connectedClient(FakeMaster &master, const Stores &stores,
                ZelvoSatelliteClient::Timings timings = fastTimings(),
                const FakeLease &lease = fakemaster::validLease()) {
    master.on("POST", "/api/mesh/auth").json(200, fakemaster::authOk({.lease = lease}));
    auto client = std::make_unique<ZelvoSatelliteClient>(stores.options(timings));
    const auto run = start(client->connectToMaster(master.host(), master.port()));
    for (int i = 0; i < 250 && !run.done(); ++i)
        QTest::qWait(20);
    if (!run.done() || !run.value()) return nullptr;
    return client;
}

// Waits until the client has handled every frame pushed so far: frames are
// handled in order, so once the answer to a PING comes back, the frames before
// it are done.
inline bool settleFrames(FakeMaster &master) {
    const int before = master.wsReceivedCount(QStringLiteral("PONG"));
    master.pushRaw(QStringLiteral(R"({"event":"PING"})"));
    for (int i = 0; i < 250; ++i) {
        if (master.wsReceivedCount(QStringLiteral("PONG")) > before) return true;
        QTest::qWait(10);
    }
    return false;
}

} // namespace testkit
