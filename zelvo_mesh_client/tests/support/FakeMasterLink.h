#pragma once

// A link client against the fake master, as every kit's tests make one: short
// deadlines, and the connect that links it. Header only: the fake master
// itself knows nothing of the client; the kits that link both include this.

#include "FakeMaster.h"
#include "FakeMasterAnswers.h"
#include "TestLoop.h"
#include "ZelvoSatelliteClient.h"

#include <QJsonObject>
#include <QNetworkReply>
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

// Waits until the client has handled every frame pushed so far: frames are
// handled in order, so once the answer to a PING comes back, the frames before
// it are done.
inline bool settleFrames(FakeMaster &master) {
    const int before = master.wsReceivedCount(QStringLiteral("PONG"));
    master.pushRaw(QStringLiteral(R"({"event":"PING"})"));
    return QTest::qWaitFor([&] { return master.wsReceivedCount(QStringLiteral("PONG")) > before; }, 2500);
}

// The requests sent through the network access of `owner` (a client, a
// part's manager) that have not ended. A request is a reply of its manager
// from the moment it is sent: none in flight after the queued calls have run
// means nothing more reaches the master from what happened before, however
// slow the machine.
inline int requestsInFlight(const QObject &owner) {
    int running = 0;
    for (const QNetworkReply *reply : owner.findChildren<QNetworkReply *>())
        running += reply->isFinished() ? 0 : 1;
    return running;
}

} // namespace fakemaster
