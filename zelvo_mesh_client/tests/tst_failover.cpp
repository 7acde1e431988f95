// The failover to a standby master against fake masters: the primary on 127.0.0.1, the standby on
// 127.0.0.2. The link's connect authenticates for real with the fake master it is sent to.
#include "FakeMaster.h"
#include "LinkRecoveryTestKit.h"
#include "link/ReconnectScheduler.h"
#include "link/StandbyFailover.h"

#include <QHostAddress>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;
using testkit::FakeLink;
using State = SatelliteConnectionState;

Q_DECLARE_METATYPE(FakeReply)

namespace {

QJsonObject refusal(const QString &code) { return fakemaster::refusal(code); }

} // namespace

// A run probes the snapshot of a candidate and, when that does not give a 200, its board. A
// candidate that passes becomes the master and is connected to, and the outcome of that connect
// decides whether it stays. The fake link records what the run does to it, so the tests compare
// its lists of connects, stored addresses and applied snapshots as well as the result.
class TestFailover : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeMaster> primary;
    std::unique_ptr<FakeMaster> standby;
    std::unique_ptr<FakeLink> link;
    std::unique_ptr<StandbyFailover> failover;

    QString standbyUrl() const { return QStringLiteral("http://127.0.0.2:%1").arg(standby->port()); }

    // An empty optional differs from false as well as from true, so a run that yields no value
    // fails the comparison in the tests.
    std::optional<bool> runFailover() { return testkit::runToEnd(failover->tryFailoverToStandby()); }

private slots:
    void init() {
        primary = std::make_unique<FakeMaster>();
        QVERIFY(primary->isListening());
        standby = std::make_unique<FakeMaster>();
        QVERIFY(standby->listenOn(QHostAddress("127.0.0.2"), 0));
        link = std::make_unique<FakeLink>();
        link->masterIp = primary->host();
        link->masterPort = primary->port();
        // The standby is the sole candidate unless a test replaces the list. Its port is chosen by
        // the system, so the URL can be built once listenOn() has succeeded, not before.
        link->candidates = {standbyUrl()};
        LinkRecoveryTimings timings;
        timings.probeDeadline = 300ms;
        failover = std::make_unique<StandbyFailover>(link->dependencies(timings));
    }

    void cleanup() {
        failover.reset();
        link.reset();
        standby.reset();
        primary.reset();
        testkit::drainEvents();
    }

    // Reachable but refused for want of a lease: tried; its connect finds no network, so the old master
    // comes back (also in the stored preferences) and the run gives false.
    void missingTokenStandbyTriedThenNetworkErrorGoesBack() {
        standby->on("GET", "/api/snapshot").json(401, refusal("MISSING_TOKEN"));
        standby->on("POST", "/api/mesh/auth").drop();

        QCOMPARE(runFailover(), std::optional<bool>(false));
        // The single connect is to the standby. Going back restores the old address without
        // connecting to it, which the request count of 0 on the primary confirms.
        QCOMPARE(link->connects, (QList<QPair<QString, int>>{{"127.0.0.2", standby->port()}}));
        QCOMPARE(link->lastErrorCode, std::optional<QString>("NETWORK_ERROR"));
        QCOMPARE(link->masterIp, std::optional<QString>(primary->host()));
        QCOMPARE(link->masterPort, int(primary->port()));
        // The switch was stored first, then undone by a second write.
        QCOMPARE(link->persistedIps,
                 (QList<std::optional<QString>>{QString("127.0.0.2"), QString("127.0.0.1")}));
        QVERIFY(link->applied.isEmpty());
        QVERIFY(!failover->isFailoverInProgress());
        // Both probes went with the client's headers.
        QCOMPARE(standby->requestCount("GET", "/api/tv/board"), 1);
        const FakeRequest probe = standby->lastRequest("GET", "/api/snapshot");
        QCOMPARE(probe.bearerToken(), link->leaseToken);
        QCOMPARE(probe.header("x-zelvo-device-id"), link->deviceId.toUtf8());
        QCOMPARE(primary->requestCount(), 0);
    }

    // An answering standby whose authentication then asks for a pairing code stays the master.
    void answeringStandbyAskingForPairingStays() {
        const QJsonObject snapshot{{"store_name", "Secours"}};
        standby->on("GET", "/api/snapshot").json(200, QJsonObject{{"snapshot", snapshot}});
        standby->on("POST", "/api/mesh/auth").json(401, refusal("PAIRING_REQUIRED"));

        QCOMPARE(runFailover(), std::optional<bool>(true));
        QCOMPARE(link->state, State::pairingRequired);
        QCOMPARE(link->masterIp, std::optional<QString>("127.0.0.2"));
        QCOMPARE(link->masterPort, int(standby->port()));
        QCOMPARE(link->applied, QList<QJsonObject>{snapshot});
        QCOMPARE(link->persistedIps.size(), 2);
        QCOMPARE(link->persistedIps.last(), std::optional<QString>("127.0.0.2"));
        // The applied snapshot is announced once; connectedStandbyGivesTrue(), where nothing is
        // applied, expects 0.
        QCOMPARE(link->notifies, 1);
        // A 200 for the snapshot settles it, so the board is not asked.
        QCOMPARE(standby->requestCount("GET", "/api/tv/board"), 0);
    }

    void connectedStandbyGivesTrue() {
        standby->on("GET", "/api/snapshot").json(200, QJsonObject{});
        standby->on("POST", "/api/mesh/auth").json(200, fakemaster::authOk());
        QCOMPARE(runFailover(), std::optional<bool>(true));
        QCOMPARE(link->state, State::connected);
        QCOMPARE(link->masterIp, std::optional<QString>("127.0.0.2"));
        QVERIFY(link->applied.isEmpty()); // 200 without a snapshot object: nothing held
        QCOMPARE(link->notifies, 0);
    }

    // The two probes decide whether the standby is tried; whether it answered (a 200) decides what a failed
    // connect gives: the standby stays unless that connect found no network or timed out.
    void probesDecide_data() {
        QTest::addColumn<FakeReply>("snapshotReply");
        QTest::addColumn<FakeReply>("boardReply");
        QTest::addColumn<FakeReply>("authReply");
        QTest::addColumn<bool>("tried");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("boardProbes");

        const auto json = [](int status, const QJsonObject &body) { return FakeReply::json(status, body); };
        const FakeReply notFound = json(404, refusal("NOT_FOUND"));
        const FakeReply serverError = json(500, QJsonObject{});
        // The connect fails with a 500 after the standby has answered, so the standby is kept and
        // the run gives true. The INVALID_LEASE row has the same 500 but no 200 from a probe, and
        // there the run goes back.
        QTest::newRow("snapshot 200")
            << json(200, QJsonObject{}) << notFound << serverError << true << true << 0;
        QTest::newRow("snapshot 200, connect finds no network")
            << json(200, QJsonObject{}) << notFound << FakeReply::drop() << true << false << 0;
        QTest::newRow("snapshot 200, connect times out")
            << json(200, QJsonObject{}) << notFound << FakeReply::silence() << true << false << 0;
        QTest::newRow("snapshot 401 INVALID_LEASE")
            << json(401, refusal("INVALID_LEASE")) << notFound << serverError << true << false << 1;
        QTest::newRow("snapshot 401 missing_token, any case")
            << json(401, refusal("missing_token")) << notFound << serverError << true << false << 1;
        // The snapshot's code does not qualify, so the board's answer alone makes this standby
        // worth trying. Being a 401 and not a 200, it does not keep the standby after the failed
        // connect.
        QTest::newRow("board 401 TV_TOKEN_REQUIRED")
            << json(401, refusal("OTHER")) << json(401, refusal("TV_TOKEN_REQUIRED")) << serverError << true
            << false << 1;
        // A 200 from the second probe counts as an answer just like one from the first, hence true
        // despite the failed connect.
        QTest::newRow("board 200 after snapshot 500")
            << serverError << json(200, QJsonObject{}) << serverError << true << true << 1;
        // The codes are accepted ones but the status is not 401; the two are needed together.
        QTest::newRow("403 with a lease code is not reachable")
            << json(403, refusal("MISSING_TOKEN")) << json(403, refusal("INVALID_LEASE")) << serverError
            << false << false << 1;
        QTest::newRow("401 with another code")
            << json(401, refusal("PAIRING_REQUIRED")) << json(401, QJsonObject{}) << serverError << false
            << false << 1;
        QTest::newRow("no answer in time")
            << FakeReply::silence() << FakeReply::silence() << serverError << false << false << 1;
        QTest::newRow("connection dropped")
            << FakeReply::drop() << FakeReply::drop() << serverError << false << false << 1;
    }

    void probesDecide() {
        QFETCH(FakeReply, snapshotReply);
        QFETCH(FakeReply, boardReply);
        QFETCH(FakeReply, authReply);
        QFETCH(bool, tried);
        QFETCH(bool, result);
        QFETCH(int, boardProbes);
        standby->on("GET", "/api/snapshot").reply(snapshotReply);
        standby->on("GET", "/api/tv/board").reply(boardReply);
        standby->on("POST", "/api/mesh/auth").reply(authReply);

        QCOMPARE(runFailover(), std::optional<bool>(result));
        QCOMPARE(link->connects.size(), tried ? 1 : 0);
        QCOMPARE(standby->requestCount("GET", "/api/tv/board") > 0, boardProbes > 0);
        // A false result covers two paths, not tried at all and tried but given up; in both the
        // primary must be the master at the end.
        QCOMPARE(link->masterIp, std::optional<QString>(result ? "127.0.0.2" : "127.0.0.1"));
        QVERIFY(!failover->isFailoverInProgress());
    }

    // The current master is skipped (letter case aside), an unusable or unreachable standby is passed over,
    // and the next one is taken.
    void candidatesInOrder() {
        FakeMaster unavailable;
        QVERIFY(unavailable.listenOn(QHostAddress("127.0.0.3"), 0));
        unavailable.otherwise().json(503, QJsonObject{});
        // The link's own URL and the first candidate differ in the case of the scheme alone, Http
        // against HTTP, so a plain text comparison would probe the primary.
        link->baseUrlText = QStringLiteral("Http://127.0.0.1:%1").arg(primary->port());
        // The second entry has no host and cannot be probed, the third answers 503 to both probes,
        // and the fourth is the one that works.
        link->candidates = {QStringLiteral("HTTP://127.0.0.1:%1").arg(primary->port()),
                            QStringLiteral("http://:8089"),
                            QStringLiteral("http://127.0.0.3:%1").arg(unavailable.port()), standbyUrl()};
        standby->on("GET", "/api/snapshot").json(200, QJsonObject{});
        standby->on("POST", "/api/mesh/auth").json(200, fakemaster::authOk());

        QCOMPARE(runFailover(), std::optional<bool>(true));
        QCOMPARE(primary->requestCount(), 0);
        QCOMPARE(unavailable.requestCount("GET", "/api/snapshot"), 1);
        QCOMPARE(unavailable.requestCount("GET", "/api/tv/board"), 1);
        QCOMPARE(link->connects, (QList<QPair<QString, int>>{{"127.0.0.2", standby->port()}}));
    }

    void givesFalseAtOnce_data() {
        QTest::addColumn<QString>("why");
        QTest::newRow("disposed") << "disposed";
        QTest::newRow("no candidates") << "none";
        QTest::newRow("only the current master") << "current";
    }

    void givesFalseAtOnce() {
        QFETCH(QString, why);
        // Each case leaves nothing to probe: the link is disposed, the list is empty, or its one
        // entry is the current master. The request count of 0 below shows that no probe went out.
        if (why == "disposed") link->disposed = true;
        if (why == "none") link->candidates.clear();
        if (why == "current") link->candidates = {*link->baseUrl()};
        QCOMPARE(runFailover(), std::optional<bool>(false));
        QCOMPARE(standby->requestCount() + primary->requestCount(), 0);
        QVERIFY(!failover->isFailoverInProgress());
    }

    void oneRunAtATime() {
        standby->on("GET", "/api/snapshot").silence();
        // start() does not wait for the end, so the test can act while the first probe is held
        // unanswered by the standby.
        const auto first = testkit::start(failover->tryFailoverToStandby());
        QTRY_COMPARE(standby->heldCount(), 1);
        QVERIFY(failover->isFailoverInProgress());

        QCOMPARE(runFailover(), std::optional<bool>(false));
        QCOMPARE(standby->requestCount(), 1);
        // The refused second run must leave the flag alone, since it belongs to the run still
        // waiting.
        QVERIFY(failover->isFailoverInProgress());

        QVERIFY(standby->answerHeld(FakeReply::json(500, QJsonObject{})));
        QTRY_VERIFY(first.done());
        QCOMPARE(first.value(), false);
        QVERIFY(!failover->isFailoverInProgress());
    }

    // A probe answer that comes back after the link was taken over (a connect elsewhere, a disconnect, demo
    // mode) is dropped: nothing applied, no switch, no connect.
    void staleProbeAnswerDropped() {
        // 150 ms leaves time to change the epoch while the probe is waiting and is below the 300
        // ms deadline from init(), so the 200 does arrive and is dropped for being stale, not for
        // being late.
        standby->on("GET", "/api/snapshot").delay(150).json(200, QJsonObject{{"snapshot", QJsonObject{}}});
        const auto run = testkit::start(failover->tryFailoverToStandby());
        QTRY_COMPARE(standby->requestCount(), 1);
        ++link->epoch;
        QTRY_VERIFY(run.done());
        QCOMPARE(run.value(), false);
        QVERIFY(link->applied.isEmpty());
        QVERIFY(link->setMasters.isEmpty());
        QVERIFY(link->persistedIps.isEmpty());
        QVERIFY(link->connects.isEmpty());
        QVERIFY(!failover->isFailoverInProgress());
    }

    // A standby's snapshot that cannot be applied ends the run (flag cleared, still the old master, nothing
    // connected); the retry loop goes on and tries again.
    void applyFailureEndsTheRunAndTheLoopGoesOn() {
        testkit::DebugCapture debug;
        standby->on("GET", "/api/snapshot")
            .json(200, QJsonObject{{"snapshot", QJsonObject{{"tables", "not a list"}}}});
        int applies = 0;
        // The exception must be caught inside the run: it is logged, the run gives false and the
        // scheduler carries on with the next retry.
        link->applyHook = [&applies](const QJsonObject &) {
            ++applies;
            throw std::runtime_error("tables: not a list");
        };
        LinkRecoveryTimings timings;
        timings.reconnectStep = 5ms;
        ReconnectScheduler scheduler(link->dependencies(timings),
                                     [this] { return failover->tryFailoverToStandby(); });
        // The primary stays down: every retry fails at once.
        primary->stop();
        int attemptsAtFourth = 0;
        // Ends the loop at the fourth connect and notes the attempt count at that moment. With no
        // further retry after it, the counts of connects and applies compared below are final.
        link->onConnect = [&] {
            if (link->connects.size() < 4) return;
            attemptsAtFourth = scheduler.attempts();
            link->stopReconnect = true;
        };

        scheduler.scheduleReconnect();
        QTRY_COMPARE(link->connects.size(), 4);
        QTRY_VERIFY(!failover->isFailoverInProgress());
        QCOMPARE(attemptsAtFourth, 4);
        QCOMPARE(applies, 2); // the second and third retries
        for (const auto &connect : std::as_const(link->connects)) QCOMPARE(connect.first, primary->host());
        // Applying comes before the switch, so a snapshot that cannot be applied leaves the link
        // on its old address with nothing to undo.
        QVERIFY(link->setMasters.isEmpty());
        QCOMPARE(link->masterIp, std::optional<QString>(primary->host()));
        QVERIFY(debug.containsText("[ZelvoSatelliteClient] Standby failover failed: tables: not a list"));
        // The log tells the reason but must not carry the lease token.
        QVERIFY(!debug.containsText(link->leaseToken));
    }
};

QTEST_GUILESS_MAIN(TestFailover)
#include "tst_failover.moc"
