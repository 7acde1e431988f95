// The heartbeat of the event stream: PING, PONG and the loss of the master.
#include "SatelliteClientTestKit.h"

#include "utils/ZelvoClock.h"

#include <QJsonDocument>
#include <QSignalSpy>

using namespace testkit;
using Client = ZelvoSatelliteClient;
using State = SatelliteConnectionState;

class TestClientHeartbeat : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { drainEvents(); }

    void masterThatStopsAnsweringIsDropped() {
        FakeMaster master;
        QVERIFY(master.isListening());
        // Switched off before the client connects, so not one PING gets an answer.
        master.setAutoPong(false);
        Stores stores;
        auto timings = fastTimings();
        // The interval is well below the time-out: 150 / 60 leaves room for two PINGs before the
        // link is dropped, so the list of PINGs checked below cannot be empty.
        timings.heartbeatInterval = std::chrono::milliseconds(60);
        timings.pongTimeout = std::chrono::milliseconds(150);
        DebugCapture debug;
        auto client = connectedClient(master, stores, timings);
        QVERIFY(client);
        LinkTestAccess access(*client);
        // Made right after connecting, since the drop follows within a few ticks and has to be
        // counted.
        QSignalSpy changed(client.get(), &Client::changed);

        QTRY_COMPARE(client->connectionState(), State::disconnected);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(stores.parts.recovery->reconnectsScheduled, 1);
        QVERIFY(debug.containsText(
            QStringLiteral("[ZelvoSatelliteClient] Heartbeat timeout — scheduling reconnect")));
        QTRY_COMPARE(master.wsOpenCount(), 0);
        QVERIFY(!access.stream().heartbeatRunning());

        const QList<QJsonObject> pings = master.wsReceivedEvents(QStringLiteral("PING"));
        QVERIFY(!pings.isEmpty());
        const QJsonObject ping = pings.first();
        QCOMPARE(ping.value("device_id").toString(), client->deviceId());
        QCOMPARE(ping.value("app_type").toString(), QStringLiteral("waiter"));
        QVERIFY(QDateTime::fromString(ping.value("timestamp").toString(), Qt::ISODateWithMs).isValid());
        // The timestamp is local time with no zone mark, so a reader must not take it for UTC.
        QVERIFY(!ping.value("timestamp").toString().endsWith(u'Z'));
        // Keys in the order the master expects.
        const QString raw = master.wsReceived(0).first();
        // The order is checked on the raw text because QJsonObject sorts its keys and would hide
        // the order in which they were sent.
        QVERIFY(raw.startsWith(QStringLiteral(R"({"event":"PING","device_id":)")));
        QVERIFY(raw.indexOf(QStringLiteral("\"app_type\"")) < raw.indexOf(QStringLiteral("\"timestamp\"")));
    }

    void answeringMasterKeepsTheLink() {
        FakeMaster master;
        QVERIFY(master.isListening());
        Stores stores;
        auto timings = fastTimings();
        timings.heartbeatInterval = std::chrono::milliseconds(40);
        timings.pongTimeout = std::chrono::milliseconds(400);
        auto client = connectedClient(master, stores, timings);
        QVERIFY(client);
        // Fifteen PINGs at 40 ms take about 600 ms, longer than the 400 ms time-out, so the link
        // can last that long only if the PONGs are counted.
        QTRY_VERIFY(master.wsReceivedCount(QStringLiteral("PING")) >= 15);
        QCOMPARE(client->connectionState(), State::connected);
        QCOMPARE(stores.parts.recovery->reconnectsScheduled, 0);
    }

    // Exactly the time-out since the last PONG still counts as answered; one
    // millisecond more drops the link at that tick.
    void pongTimeoutBoundary() {
        FakeMaster master;
        QVERIFY(master.isListening());
        Stores stores;
        auto timings = fastTimings();
        timings.pongTimeout = std::chrono::seconds(75);
        auto client = connectedClient(master, stores, timings);
        QVERIFY(client);
        LinkTestAccess access(*client);
        // Switched off after connecting, so that no answer to a PING replaces the time set by hand
        // below.
        master.setAutoPong(false);

        const QDateTime lastPong = QDateTime(QDate(2024, 5, 17), QTime(20, 15, 3, 123));
        QDateTime now = lastPong.addSecs(75);
        // The pinned clock reads now by reference, so assigning to now later in the test moves the
        // client's time without waiting.
        ZelvoClock::Pin pin([&now] { return now; });
        access.setLastPongAt(lastPong);
        access.heartbeatTick();
        QTRY_COMPARE(master.wsReceivedCount(QStringLiteral("PING")), 1);
        // 20:15:03.123 plus 75 seconds is 20:16:18.123: the PING takes its time from the pinned
        // clock and keeps the milliseconds.
        QCOMPARE(master.wsReceivedEvents(QStringLiteral("PING")).first().value("timestamp").toString(),
                 QStringLiteral("2024-05-17T20:16:18.123"));
        QCOMPARE(client->connectionState(), State::connected);

        // 75,001 ms is past the limit of 75,000, so this tick drops the link.
        now = lastPong.addMSecs(75001);
        access.heartbeatTick();
        QCOMPARE(client->connectionState(), State::disconnected);
        QCOMPARE(stores.parts.recovery->reconnectsScheduled, 1);
        QTRY_COMPARE(master.wsOpenCount(), 0);
        // The tick that finds the time-out exceeded sends no PING of its own; the one counted is
        // from the first tick.
        QCOMPARE(master.wsReceivedCount(QStringLiteral("PING")), 1);
    }

    void heartbeatIsIdleWhileNotConnected() {
        FakeMaster master;
        QVERIFY(master.isListening());
        Stores stores;
        auto client = connectedClient(master, stores);
        QVERIFY(client);
        LinkTestAccess access(*client);
        access.setConnectionState(State::pairingRequired);
        // A PONG this old would be far past the time-out, so the tick must look at the state
        // before it looks at the time.
        access.setLastPongAt(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
        access.heartbeatTick();
        QVERIFY(settleFrames(master));
        QCOMPARE(master.wsReceivedCount(QStringLiteral("PING")), 0);
        QCOMPARE(client->connectionState(), State::pairingRequired);
        QVERIFY(access.webSocket());
    }

    void inboundPingIsAnsweredAndIsNoPong() {
        FakeMaster master;
        QVERIFY(master.isListening());
        Stores stores;
        auto client = connectedClient(master, stores);
        QVERIFY(client);
        LinkTestAccess access(*client);
        const QDateTime old(QDate(2020, 1, 1), QTime(12, 0));
        // A mark far in the past: if the master's PING were counted as a sign of life, lastPongAt
        // would jump to the present.
        access.setLastPongAt(old);
        QSignalSpy changed(client.get(), &Client::changed);

        master.push(QStringLiteral("PING"), QJsonObject{{"x", 1}});
        QTRY_COMPARE(master.wsReceivedCount(QStringLiteral("PONG")), 1);
        const QStringList frames = master.wsReceived();
        // The answer holds the event name alone; the payload of the PING is not sent back.
        QCOMPARE(frames.last(), QStringLiteral(R"({"event":"PONG"})"));
        QCOMPARE(access.stream().lastPongAt(), old);
        QCOMPARE(changed.count(), 0);
    }

    void pongNamesAreTrimmedAndMatchedExactly() {
        FakeMaster master;
        QVERIFY(master.isListening());
        Stores stores;
        auto client = connectedClient(master, stores);
        QVERIFY(client);
        LinkTestAccess access(*client);
        const QDateTime old(QDate(2020, 1, 1), QTime(12, 0));
        access.setLastPongAt(old);

        // Lower-case "pong" is another name and leaves the time untouched.
        master.pushRaw(QStringLiteral(R"({"event":"pong"})"));
        QVERIFY(settleFrames(master));
        QCOMPARE(access.stream().lastPongAt(), old);

        // In a raw string literal the \t stays as two characters, which the JSON reader turns into
        // a tab, so the trimming has to cover tabs as well as blanks.
        master.pushRaw(QStringLiteral(R"({"event":"  PONG \t"})"));
        QVERIFY(settleFrames(master));
        QVERIFY(access.stream().lastPongAt() != old);
    }
};

QTEST_GUILESS_MAIN(TestClientHeartbeat)
#include "tst_heartbeat.moc"
