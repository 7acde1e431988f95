// The client's own recovery against the fake master: the reconnect after the event stream drops (short
// steps), a disconnect that cancels a pending retry, and the snapshot refresh with its event-stream fallback.
#include "FakeMasterAnswers.h"
#include "SatelliteClientTestKit.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using namespace testkit;
using Client = ZelvoSatelliteClient;

namespace {

Client::Timings shortSteps(std::chrono::milliseconds step) {
    Client::Timings timings = fastTimings();
    timings.reconnectStep = step;
    return timings;
}

} // namespace

class TestClientRecovery : public QObject {
    Q_OBJECT

    static std::unique_ptr<Client> connect(FakeMaster &master, const Stores &stores,
                                           Client::Timings timings) {
        return connectedClient(master, stores.ownParts(timings));
    }

private slots:
    void cleanup() { drainEvents(); }

    // The stream drops: the link comes back by itself, and again after a
    // second drop (the attempts start over once connected).
    void reconnectsAfterTheStreamDrops() {
        FakeMaster master;
        QVERIFY(master.isListening());
        Stores stores;
        auto client = connect(master, stores, shortSteps(50ms));
        QVERIFY(client);
        QCOMPARE(master.wsConnectionCount(), 1);

        for (int drop = 1; drop <= 2; ++drop) {
            master.abortWebSockets();
            QTRY_COMPARE(client->connectionState(), SatelliteConnectionState::disconnected);
            QTRY_COMPARE(master.wsConnectionCount(), drop + 1);
            QTRY_COMPARE(client->connectionState(), SatelliteConnectionState::connected);
            QCOMPARE(master.requestCount("POST", "/api/mesh/auth"), drop + 1);
        }
    }

    // A master that stays away is retried until it is back.
    void retriesUntilTheMasterIsBack() {
        FakeMaster master;
        QVERIFY(master.isListening());
        Stores stores;
        auto client = connect(master, stores, shortSteps(50ms));
        QVERIFY(client);
        master.stop();
        QTRY_COMPARE(client->connectionState(), SatelliteConnectionState::disconnected);
        QTRY_VERIFY(client->lastErrorCode() == QStringLiteral("NETWORK_ERROR"));
        QVERIFY(master.restart());
        QTRY_COMPARE_WITH_TIMEOUT(client->connectionState(), SatelliteConnectionState::connected, 10000);
    }

    // A disconnect, or a revocation, while a retry waits: it never runs.
    void disconnectCancelsThePendingRetry_data() {
        QTest::addColumn<bool>("revoked");
        QTest::newRow("disconnect") << false;
        QTest::newRow("revocation") << true;
    }
    void disconnectCancelsThePendingRetry() {
        QFETCH(bool, revoked);
        FakeMaster master;
        QVERIFY(master.isListening());
        Stores stores;
        auto client = connect(master, stores, shortSteps(300ms));
        QVERIFY(client);
        if (revoked) {
            master.push(QStringLiteral("SESSION_REVOKED"), QJsonObject{{"device_id", client->deviceId()}});
            QTRY_COMPARE(client->connectionState(), SatelliteConnectionState::revoked);
        } else {
            master.abortWebSockets();
            QTRY_COMPARE(client->connectionState(), SatelliteConnectionState::disconnected);
            const auto run = start(client->disconnect());
            QTRY_VERIFY(run.done());
        }
        // The first retry was due one step after the drop: its time has come
        // and gone, and no connect started (it would be under way at once).
        QVERIFY(zelvotest::letTimersFire(300ms));
        QCOMPARE(client->connectionState(),
                 revoked ? SatelliteConnectionState::revoked : SatelliteConnectionState::disconnected);
        QCOMPARE(fakemaster::requestsInFlight(*client), 0);
        QCOMPARE(master.requestCount("POST", "/api/mesh/auth"), 1);
    }

    // The refresh: the HTTP snapshot applied with one notification; a server
    // error falls back to the request over the event stream.
    void refreshSnapshotAndItsFallback() {
        FakeMaster master;
        QVERIFY(master.isListening());
        Stores stores;
        auto client = connect(master, stores, fastTimings());
        QVERIFY(client);
        master.on("GET", "/api/snapshot")
            .json(200, QJsonObject{{"snapshot", QJsonObject{{"store_name", "Frais"}}}});
        QSignalSpy changed(client.get(), &Client::changed);
        const auto refreshed = start(client->refreshSnapshot());
        QTRY_VERIFY(refreshed.done());
        QCOMPARE(client->storeName(), QStringLiteral("Frais"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(master.lastRequest("GET", "/api/snapshot").bearerToken(),
                 LinkTestAccess(*client).session().leaseToken().value_or(QString()));
        QCOMPARE(master.wsReceivedCount(QStringLiteral("SNAPSHOT_SYNC")), 0);

        master.on("GET", "/api/snapshot").json(500, QJsonObject{{"message", "boom"}});
        const auto fallback = start(client->refreshSnapshot());
        QTRY_VERIFY(fallback.done());
        QTRY_COMPARE(master.wsReceivedCount(QStringLiteral("SNAPSHOT_SYNC")), 1);
        const QJsonObject request = master.wsReceivedEvents(QStringLiteral("SNAPSHOT_SYNC")).first();
        QCOMPARE(request.value("device_id").toString(), client->deviceId());
    }
};

QTEST_GUILESS_MAIN(TestClientRecovery)
#include "tst_clientrecovery.moc"
