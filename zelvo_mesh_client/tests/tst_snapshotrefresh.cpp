// The snapshot refresh against a fake master: the HTTP snapshot, refusals, the fall-back request over the
// event stream, demo mode and answers that come back after the link changed.
#include "FakeMaster.h"
#include "LinkRecoveryTestKit.h"
#include "link/SnapshotRefresh.h"

#include "utils/ZelvoClock.h"

#include <QJsonDocument>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;
using testkit::FakeLink;

// Test data columns hold their values in a QVariant, so FakeReply must be a known metatype before
// addColumn and QFETCH use it.
Q_DECLARE_METATYPE(FakeReply)

class TestSnapshotRefresh : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeMaster> master;
    // The refresh works on this link through its dependencies, so the link has to outlive it.
    std::unique_ptr<FakeLink> link;
    std::unique_ptr<SnapshotRefresh> refresh;

    // True means that the refresh ran to its end, not that it got a snapshot: the refused and
    // failed answers below also give true.
    bool runRefresh() { return testkit::runToEnd(refresh->refreshSnapshot()); }

    // The frame is compared byte for byte, so the order of the keys counts too. The timestamp is
    // the pinned clock time with milliseconds and no zone, which is why every test that expects
    // this frame pins ZelvoClock first.
    QByteArray expectedSync() const {
        return R"({"event":"SNAPSHOT_SYNC","device_id":"device-7","timestamp":"2024-03-09T21:05:07.250"})";
    }

private slots:
    void init() {
        master = std::make_unique<FakeMaster>();
        QVERIFY(master->isListening());
        link = std::make_unique<FakeLink>();
        link->masterIp = master->host();
        link->masterPort = master->port();
        // The stream is open by default, so an empty streamFrames in a test means that nothing was
        // asked for, not that nothing could be sent.
        link->streamOpen = true;
        LinkRecoveryTimings timings;
        // Short enough for the row with a silent master to end quickly, yet above the 150 ms delay
        // of the stale answers, which have to arrive before the deadline.
        timings.refreshDeadline = 300ms;
        // The tests change demo, disposed, masterIp and streamOpen after this point and expect an
        // effect, so the dependencies must read the link at the time of the call.
        refresh = std::make_unique<SnapshotRefresh>(link->dependencies(timings));
    }

    // The refresh goes first because it uses the link, and the master last. The events left over
    // are drained when nothing is there to receive them.
    void cleanup() {
        refresh.reset();
        link.reset();
        master.reset();
        testkit::drainEvents();
    }

    // The one notification is the whole effect in demo mode. The master is listening and the
    // stream is open, so both zero checks mean that the refresh chose not to use them.
    void demoModeOnlyNotifies() {
        link->demo = true;
        QVERIFY(runRefresh());
        QCOMPARE(link->notifies, 1);
        QCOMPARE(master->requestCount(), 0);
        QVERIFY(link->streamFrames.isEmpty());
        QVERIFY(link->applied.isEmpty());
    }

    // Differs from demo mode in the notification: after disposal even that is left out.
    void disposedDoesNothing() {
        link->disposed = true;
        QVERIFY(runRefresh());
        QCOMPARE(master->requestCount(), 0);
        QCOMPARE(link->notifies, 0);
        QVERIFY(link->streamFrames.isEmpty());
    }

    // What the master's answer leads to: the snapshot applied and one notification, the refusal handed to
    // the authentication rules, or a debug line and the request over the event stream.
    void answers_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("throwOnApply");
        QTest::addColumn<QJsonObject>("applied"); // empty: nothing applied
        QTest::addColumn<int>("rejectedStatus");  // 0: no refusal
        QTest::addColumn<bool>("syncSent");
        QTest::addColumn<QString>("debugText"); // empty: no failure line

        const QJsonObject inner{{"store_name", "Chez Zelvo"}};
        // Here "snapshot" is text, so it cannot be the inner object. The whole body is then taken
        // as the snapshot, with that odd key still in it.
        const QJsonObject whole{{"tables", QJsonArray{}}, {"snapshot", "not an object"}};
        QTest::newRow("200 with a snapshot object")
            << FakeReply::json(200, QJsonObject{{"snapshot", inner}, {"x", 1}}) << false << inner << 0
            << false << "";
        QTest::newRow("200 without one: the whole body")
            << FakeReply::json(200, whole) << false << whole << 0 << false << "";
        // A refusal ends the refresh: no request over the stream and no failure line, unlike the
        // 500 below, which gives both.
        QTest::newRow("401") << FakeReply::json(401, fakemaster::refusal("INVALID_LEASE")) << false
                             << QJsonObject{} << 401 << false << "";
        QTest::newRow("403") << FakeReply::json(403, fakemaster::refusal("DEVICE_REVOKED")) << false
                             << QJsonObject{} << 403 << false << "";
        QTest::newRow("500") << FakeReply::json(500, QJsonObject{}) << false << QJsonObject{} << 0 << true
                             << "HTTP snapshot refresh failed: HTTP 500";
        QTest::newRow("no answer in time") << FakeReply::silence() << false << QJsonObject{} << 0 << true
                                           << "HTTP snapshot refresh failed: deadline passed";
        // The expected text stops after the colon because the rest is the network layer's own
        // wording.
        QTest::newRow("connection cut off") << FakeReply::cutOff(200) << false << QJsonObject{} << 0 << true
                                            << "HTTP snapshot refresh failed: ";
        // The HTTP part succeeds and the error comes from applying. It takes the same path as a
        // failed request: a debug line, then the request over the stream, and no notification.
        QTest::newRow("snapshot that cannot be applied")
            << FakeReply::json(200, QJsonObject{{"snapshot", inner}}) << true << QJsonObject{} << 0 << true
            << "HTTP snapshot refresh failed: store_name: bad value";
    }

    void answers() {
        QFETCH(FakeReply, reply);
        QFETCH(bool, throwOnApply);
        QFETCH(QJsonObject, applied);
        QFETCH(int, rejectedStatus);
        QFETCH(bool, syncSent);
        QFETCH(QString, debugText);
        testkit::DebugCapture debug;
        // The pin has to be in place before the refresh starts and live until the frame is
        // written, otherwise the timestamp would be the real time.
        const ZelvoClock::Pin pin(QDateTime(QDate(2024, 3, 9), QTime(21, 5, 7, 250)));
        master->on("GET", "/api/snapshot").reply(reply);
        if (throwOnApply) {
            link->applyHook = [](const QJsonObject &) { throw std::runtime_error("store_name: bad value"); };
        }

        QVERIFY(runRefresh());
        // An empty object stands for nothing applied, so a row cannot use these columns to expect
        // that an empty snapshot was applied.
        QCOMPARE(link->applied, applied.isEmpty() ? QList<QJsonObject>{} : QList<QJsonObject>{applied});
        QCOMPARE(link->notifies, applied.isEmpty() ? 0 : 1);
        QCOMPARE(link->rejections.size(), rejectedStatus ? 1 : 0);
        if (rejectedStatus) {
            // Each rejection is a pair of the answer's body and its status. The body must be
            // passed on, since it carries the error_code.
            QCOMPARE(link->rejections.first().second, rejectedStatus);
            QVERIFY(link->rejections.first().first.contains("error_code"));
        }
        QCOMPARE(link->streamFrames, syncSent ? QList<QByteArray>{expectedSync()} : QList<QByteArray>{});
        // Checks both directions: a row without a debug text must not produce a failure line
        // either.
        QCOMPARE(debug.containsText("HTTP snapshot refresh failed"), !debugText.isEmpty());
        if (!debugText.isEmpty()) QVERIFY(debug.containsText("[ZelvoSatelliteClient] " + debugText));
        // The lease token is sent as the bearer token, and it must not turn up in the debug
        // output, whatever the answer was.
        QVERIFY(!debug.containsText(link->leaseToken));

        const FakeRequest request = master->lastRequest("GET", "/api/snapshot");
        QCOMPARE(request.bearerToken(), link->leaseToken);
        QCOMPARE(request.header("x-zelvo-device-id"), link->deviceId.toUtf8());
    }

    void withoutMasterOnlyTheStreamIsAsked() {
        const ZelvoClock::Pin pin(QDateTime(QDate(2024, 3, 9), QTime(21, 5, 7, 250)));
        // Without an address there is nothing to ask over HTTP, so the refresh goes straight to
        // the stream.
        link->masterIp.reset();
        QVERIFY(runRefresh());
        QCOMPARE(master->requestCount(), 0);
        QCOMPARE(link->streamFrames, QList<QByteArray>{expectedSync()});
    }

    void closedStreamIsNoError() {
        // The 500 leads to the request over the stream, which is closed. The refresh still ends
        // normally, with nothing sent and no notification.
        link->streamOpen = false;
        master->on("GET", "/api/snapshot").json(500, QJsonObject{});
        QVERIFY(runRefresh());
        QVERIFY(link->streamFrames.isEmpty());
        QCOMPARE(link->notifies, 0);
    }

    // An answer that comes back after a connect elsewhere, a disconnect or demo mode changes nothing.
    void staleAnswerDropped_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("snapshot") << FakeReply::json(200, QJsonObject{{"snapshot", QJsonObject{{"a", 1}}}});
        QTest::newRow("refusal") << FakeReply::json(401, fakemaster::refusal("INVALID_LEASE"));
        QTest::newRow("server error") << FakeReply::json(500, QJsonObject{});
    }

    void staleAnswerDropped() {
        QFETCH(FakeReply, reply);
        master->on("GET", "/api/snapshot").delay(150).reply(reply);
        const auto run = testkit::start(refresh->refreshSnapshot());
        // The request has to reach the master before the epoch changes. Changed earlier, the
        // refresh could start under the new epoch and its answer would be valid.
        QTRY_COMPARE(master->requestCount(), 1);
        ++link->epoch;
        QTRY_VERIFY(run.done());
        QVERIFY(link->applied.isEmpty());
        QCOMPARE(link->notifies, 0);
        QVERIFY(link->rejections.isEmpty());
        // The server error row depends on this check: with the stream open, a 500 in the same
        // epoch would have sent the sync request.
        QVERIFY(link->streamFrames.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSnapshotRefresh)
#include "tst_snapshotrefresh.moc"
