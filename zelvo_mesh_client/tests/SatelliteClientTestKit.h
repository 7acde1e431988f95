#pragma once

// Shared pieces of the link client's tests: a fixture with a temporary preference file and an in-memory
// secure store, a way to start a coroutine and look at its result later (no nested event loop), and a capture
// of the client's debug lines.

#include "DebugCapture.h"
#include "FakeMaster.h"
#include "FakeMasterLink.h"
#include "LinkTestAccess.h"
#include "RecordingParts.h"
#include "TestLoop.h"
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

using fakemaster::fastTimings;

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

// A write's status alone, for a test that starts one of several writes in one place.
template <typename Answer> QCoro::Task<WriteStatus> statusOf(QCoro::Task<WriteResult<Answer>> write) {
    const WriteResult<Answer> result = co_await write;
    co_return result.status;
}
using ::DebugCapture;
using zelvotest::drainEvents;
using zelvotest::start;
using zelvotest::Started;

} // namespace testkit

namespace testkit {

// A client made with `options`, authenticated with the fake master (which
// answers `authAnswer`), its event stream open; none when the link did not
// come up.
inline std::unique_ptr<ZelvoSatelliteClient>
connectedClient(FakeMaster &master, ZelvoSatelliteClient::Options options,
                const QJsonObject &authAnswer = fakemaster::authOk()) {
    auto client = std::make_unique<ZelvoSatelliteClient>(std::move(options));
    if (!fakemaster::connectClient(master, *client, authAnswer)) return nullptr;
    return client;
}

// The same with the stores and the recording parts, and that lease.
inline std::unique_ptr<ZelvoSatelliteClient>
connectedClient(FakeMaster &master, const Stores &stores,
                ZelvoSatelliteClient::Timings timings = fastTimings(),
                const FakeLease &lease = fakemaster::validLease()) {
    return connectedClient(master, stores.options(timings), fakemaster::authOk({.lease = lease}));
}

using fakemaster::settleFrames;

} // namespace testkit
