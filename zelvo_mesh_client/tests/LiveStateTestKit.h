#pragma once

// Helpers shared by the tests of the live-state appliers (snapshot, open
// tabs, table, catalogue and kitchen events): a client with an in-memory
// secure store and a JSON literal reader.

#include "ClientTestAccess.h"
#include "SatelliteClientTestKit.h"
#include "storage/InMemorySecureStore.h"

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

namespace livestatetest {

// A client whose preferences and secrets stay in a temporary folder and memory.
struct ClientHarness {
    QTemporaryDir dir;
    std::unique_ptr<ZelvoSatelliteClient> client;

    ClientHarness() {
        ZelvoSatelliteClient::Options o;
        o.settingsFile = dir.filePath(QStringLiteral("prefs.ini"));
        o.secureStore = std::make_shared<InMemorySecureStore>();
        o.timings.heartbeatInterval = std::chrono::hours(1);
        o.timings.pongTimeout = std::chrono::hours(2);
        o.timings.authDeadline = std::chrono::milliseconds(3000);
        o.timings.wsConnectLimit = std::chrono::milliseconds(3000);
        client = std::make_unique<ZelvoSatelliteClient>(std::move(o));
    }
};

using testkit::DebugCapture;
using testkit::drainEvents;

inline QJsonObject parseObject(const char *json) {
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace livestatetest
