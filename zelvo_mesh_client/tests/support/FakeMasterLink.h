#pragma once

// A link client against the fake master, as every kit's tests make one: short
// deadlines, and the connect that links it. Header only: the fake master
// itself knows nothing of the client; the kits that link both include this.

#include "FakeMaster.h"
#include "FakeMasterAnswers.h"
#include "TaskStarter.h"
#include "ZelvoSatelliteClient.h"

#include <QJsonObject>
#include <QTest>

namespace fakemaster {

// Short deadlines so that failure paths finish quickly; a heartbeat that
// never ticks unless a test asks for one.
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

// Links the client with the master, whose authentication answers
// `authAnswer`, and waits for the connect to end; whether the client is
// connected (authenticated, its event stream open).
inline bool connectClient(FakeMaster &master, ZelvoSatelliteClient &client,
                          const QJsonObject &authAnswer = authOk()) {
    if (!master.isListening()) return false;
    master.on("POST", "/api/mesh/auth").json(200, authAnswer);
    const auto run = zelvotest::start(client.connectToMaster(master.host(), master.port()));
    return QTest::qWaitFor([&] { return run.done(); }, 5000) && run.value();
}

} // namespace fakemaster
