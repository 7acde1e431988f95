// The views' picture access against the fake master: the device headers and
// the lease go with a request to the master's own origin only (the client's
// mediaOrigin, read afresh for every request), and every way a picture does
// not come ends without a body.
#include "SatelliteClientTestKit.h"

#include "MediaPictureAccess.h"

using namespace testkit;

namespace {

using Picture = MediaPictureAccess::Picture;

// Only the path is replaced, so scheme, host and port stay those of the fake passed in. That
// choice alone decides whether a test request counts as going to the master's origin.
QUrl on(const FakeMaster &master, const QString &path) {
    QUrl url = master.baseUrl();
    url.setPath(path);
    return url;
}

} // namespace

class TestMediaPictureAccess : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after every test function and every data row, so events still queued from
    // one case are handled before the next begins.
    void cleanup() { drainEvents(); }

    void theMastersHeadersGoToItsOwnOriginOnly() {
        FakeMaster master;
        FakeMaster elsewhere;
        QVERIFY(master.isListening());
        QVERIFY(elsewhere.isListening());
        Stores stores;
        const FakeLease lease = fakemaster::validLease();
        auto client = connectedClient(master, stores, fastTimings(), lease);
        QVERIFY(client);
        master.on("GET", "/api/media/home.png").bytes(200, "home");
        elsewhere.on("GET", "/far.png").bytes(200, "far");
        MediaPictureAccess access;
        // Set once for the whole test. The fetch after dispose() goes through this same access
        // without a second call, so it shows that the origin is looked up per request.
        access.setMasterOrigin(client->mediaOrigin());

        // Both fetches start before either is awaited, so one access has to keep the headers of
        // two overlapping requests apart.
        const auto home = start(access.get(on(master, "/api/media/home.png"), std::chrono::seconds(5), 1024));
        const auto far = start(access.get(on(elsewhere, "/far.png"), std::chrono::seconds(5), 1024));
        QTRY_VERIFY(home.done() && far.done());
        QCOMPARE(home.value().body, std::optional<QByteArray>("home"));
        QCOMPARE(far.value().body, std::optional<QByteArray>("far"));
        const FakeRequest toMaster = master.lastRequest("GET", "/api/media/home.png");
        QCOMPARE(toMaster.bearerToken(), lease.token());
        QCOMPARE(QString::fromUtf8(toMaster.header("x-zelvo-device-id")), client->deviceId());
        // A GET carries no body, so the device headers must arrive without a content type.
        QVERIFY(!toMaster.hasHeader("content-type"));
        const FakeRequest toElsewhere = elsewhere.lastRequest("GET", "/far.png");
        for (const char *name : {"authorization", "x-zelvo-device-id", "x-zelvo-app-type"})
            QVERIFY2(!toElsewhere.hasHeader(name), name);

        // The client gone from the link: the same address is fetched bare.
        client->dispose();
        const auto after =
            start(access.get(on(master, "/api/media/home.png"), std::chrono::seconds(5), 1024));
        // Waiting first matters: lastRequest() must see this second fetch, not the earlier one to
        // the same path that did carry the headers.
        QTRY_VERIFY(after.done());
        QVERIFY(after.value().body);
        QVERIFY(!master.lastRequest("GET", "/api/media/home.png").hasHeader("authorization"));
        QVERIFY(!master.lastRequest("GET", "/api/media/home.png").hasHeader("x-zelvo-device-id"));
    }

    void withoutAMasterOriginNothingCarriesHeaders() {
        FakeMaster master;
        QVERIFY(master.isListening());
        master.on("GET", "/a.png").bytes(200, "a");
        MediaPictureAccess access;
        const auto run = start(access.get(on(master, "/a.png"), std::chrono::seconds(5), 1024));
        QTRY_VERIFY(run.done());
        QCOMPARE(run.value().body, std::optional<QByteArray>("a"));
        QVERIFY(!master.lastRequest("GET", "/a.png").hasHeader("x-zelvo-device-id"));
    }

    // A status of 0 stands for an attempt that ended without a usable answer, even where the
    // server sent 200. An empty failure means that the text is not compared for that row.
    void noPictureWithoutAWholeAnswer_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("failure");
        QTest::newRow("error page") << "404" << 404 << "";
        QTest::newRow("redirect not followed") << "302" << 302 << "";
        QTest::newRow("past the cap") << "large" << 0 << "too large";
        QTest::newRow("past the deadline") << "silent" << 0 << "past the deadline";
    }
    void noPictureWithoutAWholeAnswer() {
        QFETCH(QString, answer);
        QFETCH(int, status);
        QFETCH(QString, failure);
        FakeMaster master;
        QVERIFY(master.isListening());
        FakeRoute &route = master.on("GET", "/p.png");
        if (answer == "404") route.bytes(404, "not found");
        if (answer == "302") route.reply(FakeReply::empty(302).withHeader("Location", "/elsewhere.png"));
        if (answer == "large") route.bytes(200, QByteArray(64, 'x'));
        if (answer == "silent") route.silence();
        MediaPictureAccess access;
        // The cap is 16 bytes: the 64-byte answer exceeds it, while the 9 bytes of "not found"
        // fit, so the 404 row fails on its status and not on size. The 300 ms deadline ends the
        // silent row well within QTRY_VERIFY's default five seconds.
        const auto run = start(access.get(on(master, "/p.png"), std::chrono::milliseconds(300), 16));
        QTRY_VERIFY(run.done());
        QCOMPARE(run.value().body, std::nullopt);
        QCOMPARE(run.value().status, status);
        if (!failure.isEmpty()) QCOMPARE(run.value().failure, failure);
        // Meaningful for the 302 row, where following Location would have produced a request here.
        QCOMPARE(master.requestCount("GET", "/elsewhere.png"), 0);
    }

    // An access that goes with a request under way ends it without a body.
    void aRequestUnderWayEndsWithTheAccess() {
        FakeMaster master;
        QVERIFY(master.isListening());
        master.on("GET", "/p.png").silence();
        auto access = std::make_unique<MediaPictureAccess>();
        // The 30-second deadline outlasts the QTRY waits, so the run can't pass by timing out;
        // only the access's destruction can end it in time.
        const auto run = start(access->get(on(master, "/p.png"), std::chrono::seconds(30), 16));
        // The request must have reached the master before the reset, or the test would cover one
        // that was never sent.
        QTRY_COMPARE(master.heldCount(), 1);
        access.reset();
        QTRY_VERIFY(run.done());
        QCOMPARE(run.value().body, std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestMediaPictureAccess)
#include "tst_mediapictureaccess.moc"
