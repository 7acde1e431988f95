#pragma once

// Shared pieces of the link client's tests: a fixture with a temporary preference file and an in-memory
// secure store, a way to start a coroutine and look at its result later (no nested event loop), and a capture
// of the client's debug lines.

#include "DebugCapture.h"
#include "FakeMaster.h"
#include "LinkTestAccess.h"
#include "RecordingParts.h"
#include "ZelvoSatelliteClient.h"
#include "ClientPreferences.h"
#include "InMemorySecureStore.h"
#include "storage/PreferenceKeys.h"

#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

#include <memory>
#include <optional>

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

// A temporary preference file and an in-memory secure store for one client,
// and the recording fakes of the parts it is handed.
struct Stores {
    QTemporaryDir dir;
    std::shared_ptr<InMemorySecureStore> secure = std::make_shared<InMemorySecureStore>();
    RecordingParts parts;

    QString settingsFile() const { return dir.filePath(QStringLiteral("prefs.ini")); }
    ZelvoSatelliteClient::Options options(ZelvoSatelliteClient::Timings timings = fastTimings()) const {
        ZelvoSatelliteClient::Options o;
        o.settingsFile = settingsFile();
        o.secureStore = secure;
        o.discovery = parts.discovery;
        o.recovery = parts.recovery;
        o.outbox = parts.outbox;
        o.mediaCache = parts.mediaCache;
        o.timings = timings;
        return o;
    }
    // The client's own parts instead of the recording fakes: the announcement
    // listener on a loopback port the system picks, the reconnect loop, the
    // outbox and the media cache in this folder.
    ZelvoSatelliteClient::Options ownParts(ZelvoSatelliteClient::Timings timings = fastTimings()) const {
        ZelvoSatelliteClient::Options o = options(timings);
        o.discovery.reset();
        o.recovery.reset();
        o.outbox.reset();
        o.mediaCache.reset();
        o.udpPort = 0;
        o.udpBindAddress = QHostAddress(QHostAddress::LocalHost);
        o.mediaCacheFolder = dir.filePath(QStringLiteral("media"));
        return o;
    }
    void setStoredMaster(const FakeMaster &master, const FakeLease &lease) const {
        setPref(prefkeys::masterIp(), master.host());
        setPref(prefkeys::masterPort(), master.port());
        secure->setValue(prefkeys::leaseToken(), lease.token());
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

// A write's status alone, for a test that starts one of several writes in one place.
template <typename Answer> QCoro::Task<WriteStatus> statusOf(QCoro::Task<WriteResult<Answer>> write) {
    const WriteResult<Answer> result = co_await write;
    co_return result.status;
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

using ::DebugCapture;
using ::drainEvents;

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
    for (int i = 0; i < 250 && !run.done(); ++i) QTest::qWait(20);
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
