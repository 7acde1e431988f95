// The event stream: its address, the dispatcher, the link's own events and
// the closing of the socket.
#include "SatelliteClientTestKit.h"

#include "utils/MapReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

using namespace testkit;
using Client = ZelvoSatelliteClient;
using State = SatelliteConnectionState;

class TestClientEvents : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this after each test function and each data row, so what one client left in the
    // queue does not run into the next case.
    void cleanup() { drainEvents(); }

    void streamAddress() {
        // Locals are destroyed in reverse order, so declaring the master and the stores first
        // keeps them alive until the client is gone. The other tests follow the same order.
        FakeMaster master;
        QVERIFY(master.isListening());
        Stores stores;
        // The preferences are written before the client is built and init() runs, so the address
        // can be made from them. The blanks and the "+" are there to exercise the escaping.
        stores.setPref(Client::_kDeviceId(), "dev 1");
        stores.setPref(Client::_kDeviceName(), "Bar 1+2");
        stores.setPref(Client::_kStationFilter(), "grill");
        // A standard-alphabet token (the master may send one): "+" and "/" must survive the query.
        const QString token = QStringLiteral("ab+c/d==");
        master.on("POST", "/api/mesh/auth").json(200, QJsonObject{{"lease_token", token}});
        Client client(stores.options());
        // init() is asynchronous; the test waits for it to finish before it asks for a connection.
        const auto run = start(client.init());
        QTRY_VERIFY(run.done());
        const auto connect = start(client.connectToMaster(master.host(), master.port()));
        QTRY_VERIFY(connect.done());
        QVERIFY(connect.value());

        const QUrl url = master.wsUrl();
        QCOMPARE(url.path(), QStringLiteral("/ws"));
        // The query is form-encoded: a blank becomes "+", so a real "+" has to become %2B or it
        // would be read back as a blank. "Bar 1+2" gives Bar+1%2B2, and the token's "/" and "="
        // give %2F and %3D. The comparison is on the whole text, so the order of the parameters is
        // fixed too.
        QCOMPARE(url.query(QUrl::FullyEncoded),
                 QStringLiteral("token=ab%2Bc%2Fd%3D%3D&app_type=waiter&device_id=dev+1&device_name=Bar+1%2B2"
                                "&station_filter=grill"));
    }

    // The same split as in the dispatcher's own test, now through a real socket: unreadable text
    // is logged, while readable frames that fit no row pass in silence.
    void malformedAndIgnoredFrames_data() {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("logged");
        QTest::newRow("not JSON") << "{not json" << true;
        QTest::newRow("two values") << "{},{}" << true;
        QTest::newRow("list") << "[1,2]" << false;
        QTest::newRow("number") << "12" << false;
        QTest::newRow("no event") << R"({"payload":{}})" << false;
        QTest::newRow("blank event") << R"({"event":"  "})" << false;
        QTest::newRow("unknown event") << R"({"event":"NO_SUCH_EVENT","payload":{}})" << false;
        // The payload is a valid object, so the lower-case name is the one reason for this frame
        // to be ignored.
        QTest::newRow("lower-case name") << R"({"event":"snapshot_sync","payload":{}})" << false;
        QTest::newRow("object row with a list") << R"({"event":"SNAPSHOT_SYNC","payload":[]})" << false;
        QTest::newRow("object row without payload") << R"({"event":"SNAPSHOT_SYNC"})" << false;
        QTest::newRow("object row with null") << R"({"event":"SNAPSHOT_SYNC","payload":null})" << false;
        // A text payload is dropped without a log line and without touching the link, although the
        // event name itself is known.
        QTest::newRow("lease refresh with text") << R"({"event":"LEASE_REFRESHED","payload":"x"})" << false;
    }
    void malformedAndIgnoredFrames() {
        QFETCH(QString, frame);
        QFETCH(bool, logged);
        FakeMaster master;
        QVERIFY(master.isListening());
        Stores stores;
        auto client = connectedClient(master, stores);
        QVERIFY(client);
        // The spy and the capture start after the connection is up, so the notifications and log
        // lines of connecting are not counted.
        QSignalSpy changed(client.get(), &Client::changed);
        DebugCapture debug;
        master.pushRaw(frame);
        // That nothing happened can be checked only after the client has had the frame, so the
        // wait has to come before the comparisons.
        QVERIFY(settleFrames(master));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(
            debug.anyLineStartsWith(QStringLiteral("[ZelvoSatelliteClient] Failed parsing WS message: ")),
            logged);
        // A bad frame must not cost the link: the state stays connected and the socket stays open.
        QCOMPARE(client->connectionState(), State::connected);
        QCOMPARE(master.wsOpenCount(), 1);
    }

    void snapshotEventNotifiesOnce() {
        FakeMaster master;
        QVERIFY(master.isListening());
        Stores stores;
        auto client = connectedClient(master, stores);
        QVERIFY(client);
        QSignalSpy changed(client.get(), &Client::changed);
        master.push(QStringLiteral("SNAPSHOT_SYNC"), QJsonObject{});
        QTRY_COMPARE(changed.count(), 1);
        // QTRY_COMPARE returns as soon as the count is 1 and would miss a second notification;
        // settling the frames and comparing again catches it.
        QVERIFY(settleFrames(master));
        QCOMPARE(changed.count(), 1);
    }

    // Rows added by later code: "object" rows see only objects, "any" rows get
    // the payload as it came (undefined when absent); one notification after each.
    void handlerRowsAddedLater() {
        FakeMaster master;
        QVERIFY(master.isListening());
        Stores stores;
        auto client = connectedClient(master, stores);
        QVERIFY(client);
        LinkTestAccess access(*client);
        QList<QJsonValue> anyCalls;
        QList<QJsonValue> objectCalls;
        // The second argument picks the kind of row: false takes any payload, true takes only
        // objects.
        access.registerHandler(QStringLiteral("TEST_ANY"), false,
                               [&](const QJsonValue &v) { anyCalls << v; });
        access.registerHandler(QStringLiteral("TEST_OBJECT"), true,
                               [&](const QJsonValue &v) { objectCalls << v; });
        // The error is thrown inside the handler, so it has to be caught on the way back to the
        // socket for the link to survive.
        access.registerHandler(QStringLiteral("TEST_FAILING"), false, [&](const QJsonValue &) {
            throw MapReadError(QStringLiteral("price"), QStringLiteral("number"));
        });
        QSignalSpy changed(client.get(), &Client::changed);
        DebugCapture debug;

        master.push(QStringLiteral("TEST_ANY"));
        master.push(QStringLiteral(" TEST_ANY "), 5);
        master.push(QStringLiteral("TEST_OBJECT"), QJsonArray{1});
        master.push(QStringLiteral("TEST_OBJECT"), QJsonObject{{"id", "t1"}});
        // The failing frame is sent last, and the state check at the end shows that the exception
        // did not close the link.
        master.push(QStringLiteral("TEST_FAILING"), 1);
        QVERIFY(settleFrames(master));

        QCOMPARE(anyCalls.size(), 2);
        QVERIFY(anyCalls.at(0).isUndefined());
        QCOMPARE(anyCalls.at(1).toInt(), 5);
        QCOMPARE(objectCalls.size(), 1);
        QCOMPARE(objectCalls.at(0).toObject().value("id").toString(), QStringLiteral("t1"));
        // Five frames give three notifications: two from TEST_ANY and one from the TEST_OBJECT
        // frame with an object. The list is refused and the failing row throws before a
        // notification is due.
        QCOMPARE(changed.count(), 3);
        QVERIFY(
            debug.anyLineStartsWith(QStringLiteral("[ZelvoSatelliteClient] Failed parsing WS message: ")));
        QCOMPARE(client->connectionState(), State::connected);
    }

    // Frames the master sends right after accepting the socket are not lost.
    void framesRightAfterOpeningAreHandled() {
        FakeMaster master;
        QVERIFY(master.isListening());
        // Connected before the client exists, so the push is made as soon as the master has the
        // socket, when the client may still be finishing its connection.
        QObject::connect(&master, &FakeMaster::wsConnected, &master, [&master](int index) {
            master.pushTo(index, QStringLiteral("VISUAL_IDENTITY_UPDATED"),
                          QJsonObject{{"brand_name", "Tôt"}});
        });
        Stores stores;
        auto client = connectedClient(master, stores);
        QVERIFY(client);
        // The frame may be handled after connectedClient returns, so the name is waited for and
        // not read once.
        QTRY_COMPARE(client->visualIdentity().brandName(), QStringLiteral("Tôt"));
    }

    void framesOfAnotherSocketAreIgnored() {
        FakeMaster master;
        QVERIFY(master.isListening());
        Stores stores;
        auto client = connectedClient(master, stores);
        QVERIFY(client);
        LinkTestAccess access(*client);
        int calls = 0;
        access.registerHandler(QStringLiteral("TEST_ANY"), false, [&](const QJsonValue &) { ++calls; });
        // This socket is never opened. It stands for one that the client has already replaced, and
        // what matters is that its address differs from the current socket's.
        QWebSocket stale;
        access.handleWsMessage(&stale, QStringLiteral(R"({"event":"TEST_ANY"})"));
        // If the close handler did not compare sockets, a late close of an old one would take down
        // the live connection.
        access.handleWsClosed(&stale);
        QCOMPARE(calls, 0);
        QCOMPARE(client->connectionState(), State::connected);
        QVERIFY(access.webSocket());
        // The control case: the same text through the current socket does reach the row, so the
        // zero above came from the socket and not from the frame.
        access.handleWsMessage(access.webSocket(), QStringLiteral(R"({"event":"TEST_ANY"})"));
        QCOMPARE(calls, 1);
    }

    // The new lease can arrive as an encoded token or as a JSON object. The other two kinds hold
    // nothing usable and have to leave the session as it was.
    void leaseRefreshed_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("token only") << "token";
        QTest::newRow("lease only") << "lease";
        QTest::newRow("neither") << "neither";
        QTest::newRow("token that does not decode") << "bad";
    }
    void leaseRefreshed() {
        QFETCH(QString, kind);
        FakeMaster master;
        QVERIFY(master.isListening());
        Stores stores;
        const FakeLease first = fakemaster::validLease();
        auto client = connectedClient(master, stores, fastTimings(), first);
        QVERIFY(client);
        LinkTestAccess access(*client);
        // 48LL * 3600 * 1000 is 172,800,000, which is 48 hours in milliseconds.
        FakeLease renewed = fakemaster::validLease(QString(), 48LL * 3600 * 1000);
        // Set before token() and toJson() are called below, so both forms carry it and the renewed
        // lease can be told from the first one.
        renewed.signature = QStringLiteral("renewed-signature");
        QSignalSpy changed(client.get(), &Client::changed);

        QJsonObject payload;
        // The leading blanks have to be cut: the session is later compared with the bare token.
        if (kind == "token") payload.insert("lease_token", QStringLiteral("  ") + renewed.token());
        if (kind == "lease") payload.insert("lease", renewed.toJson());
        if (kind == "bad") payload.insert("lease_token", "%%%");
        // Added for each kind, so "neither" still sends a filled object and tests the missing
        // keys, not an empty payload.
        payload.insert("other", 1);
        master.push(QStringLiteral("LEASE_REFRESHED"), payload);
        QVERIFY(settleFrames(master));

        if (kind == "token" || kind == "lease") {
            QTRY_COMPARE(changed.count(), 1);
            // For "lease" no token was sent, yet the session must hold the same text, so the
            // client has to derive the token from the lease object.
            QCOMPARE(access.session().leaseToken(), renewed.token());
            QCOMPARE(access.session().lease()->signature(), QStringLiteral("renewed-signature"));
            // The write to the secure store may end after the notification, hence the wait.
            QTRY_COMPARE(stores.secure->value(Client::_kLeaseToken()), renewed.token());
        } else {
            drainEvents();
            QCOMPARE(changed.count(), 0);
            // A refresh that cannot be used must not wipe the working lease: the first token stays
            // both in memory and in the secure store.
            QCOMPARE(access.session().leaseToken(), first.token());
            QCOMPARE(stores.secure->value(Client::_kLeaseToken()), first.token());
        }
    }

    void sessionRevoked_data() {
        QTest::addColumn<QJsonValue>("payload");
        QTest::addColumn<QString>("message"); // empty: ignored
        const QString fallback = QStringLiteral("Session révoquée par la caisse principale Zelvo POS.");
        // A revocation that names another device is not for this client, and the link goes on.
        QTest::newRow("other device") << QJsonValue(QJsonObject{{"device_id", "someone-else"}}) << "";
        QTest::newRow("no device id")
            << QJsonValue(QJsonObject{{"reason", " Fin de service "}}) << "Fin de service";
        // A blank device id counts as none, so the event applies to this client. With no reason
        // given, the message is shown.
        QTest::newRow("blank device id, message")
            << QJsonValue(QJsonObject{{"device_id", "  "}, {"message", "Bye"}}) << "Bye";
        // The choice between the two keys goes by presence, not by content: the empty reason is
        // taken, and being blank it gives the fallback instead of "Bye".
        QTest::newRow("blank reason wins over message")
            << QJsonValue(QJsonObject{{"reason", ""}, {"message", "Bye"}}) << fallback;
        // Unlike the object rows, a revocation is carried out whatever its payload is. A list or
        // nothing at all still ends the session, with the fallback text.
        QTest::newRow("payload not an object") << QJsonValue(QJsonArray{1}) << fallback;
        QTest::newRow("no payload") << QJsonValue(QJsonValue::Undefined) << fallback;
    }
    void sessionRevoked() {
        QFETCH(QJsonValue, payload);
        QFETCH(QString, message);
        FakeMaster master;
        QVERIFY(master.isListening());
        Stores stores;
        auto client = connectedClient(master, stores);
        QVERIFY(client);
        LinkTestAccess access(*client);
        // Both signals write into one list because two separate spies would show the counts but
        // not which came first.
        QStringList order;
        QObject::connect(client.get(), &Client::changed, [&] { order << QStringLiteral("changed"); });
        QObject::connect(client.get(), &Client::onSessionRevoked,
                         [&](const QString &m) { order << QStringLiteral("revoked:") + m; });

        master.push(QStringLiteral("SESSION_REVOKED"), payload);
        // For the ignored case the test ends here, after checking that neither signal was sent.
        if (message.isEmpty()) {
            QVERIFY(settleFrames(master));
            QCOMPARE(client->connectionState(), State::connected);
            QVERIFY(order.isEmpty());
            return;
        }
        QTRY_COMPARE(order.size(), 2);
        // Listeners hear of the new state first and get the message after it, so a screen that
        // reads the client in onSessionRevoked finds it already revoked.
        QCOMPARE(order, (QStringList{QStringLiteral("changed"), QStringLiteral("revoked:") + message}));
        QCOMPARE(client->connectionState(), State::revoked);
        QCOMPARE(client->lastErrorCode(), QStringLiteral("DEVICE_REVOKED"));
        QCOMPARE(client->lastErrorMessage(), message);
        QVERIFY(!access.session().lease());
        QVERIFY(!access.session().leaseToken());
        QVERIFY(!stores.secure->contains(Client::_kLeaseToken()));
        // The lease is removed from memory and from the secure store, but the master's address is
        // kept in the preferences.
        QCOMPARE(stores.pref(Client::_kMasterIp()).toString(), QStringLiteral("127.0.0.1"));
        QTRY_COMPARE(master.wsOpenCount(), 0);
        // The socket's own close may still be on its way. Once it has been handled, the state must
        // still be revoked and no reconnect may be waiting.
        drainEvents();
        QCOMPARE(stores.parts.recovery->reconnectsScheduled, 0);
        QCOMPARE(client->connectionState(), State::revoked);
    }

    void visualIdentityUpdated() {
        FakeMaster master;
        QVERIFY(master.isListening());
        Stores stores;
        auto client = connectedClient(master, stores);
        QVERIFY(client);
        LinkTestAccess access(*client);
        QSignalSpy changed(client.get(), &Client::changed);

        master.push(QStringLiteral("VISUAL_IDENTITY_UPDATED"), QJsonObject{{"brand_name", "Brasserie Test"}});
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(client->visualIdentity().brandName(), QStringLiteral("Brasserie Test"));
        // Without a media_manifest key the cache is not called at all, rather than being called
        // with an empty list.
        QCOMPARE(int(stores.parts.mediaCache->manifests.size()), 0);

        const QJsonArray manifest{QJsonObject{{"filename", "logo.png"}, {"sha256", "ab"}}};
        master.push(QStringLiteral("VISUAL_IDENTITY_UPDATED"),
                    QJsonObject{{"brand_name", "B2"}, {"media_manifest", manifest}});
        QTRY_COMPARE(changed.count(), 2);
        // The cache gets the manifest's entries, read.
        QCOMPARE(stores.parts.mediaCache->manifests,
                 QList<QList<MediaAssetRef>>{{MediaAssetRef::fromJson(manifest.first().toObject())}});
    }

    // One loss of the socket is handled once, whichever way it ends (Qt
    // reports an error and then the end of the stream for a cut connection).
    void socketLostByTheMaster_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("close frame") << 0;
        QTest::newRow("connection cut") << 1;
        QTest::newRow("master gone") << 2;
    }
    void socketLostByTheMaster() {
        QFETCH(int, how);
        FakeMaster master;
        QVERIFY(master.isListening());
        Stores stores;
        auto client = connectedClient(master, stores);
        QVERIFY(client);
        LinkTestAccess access(*client);
        QSignalSpy changed(client.get(), &Client::changed);
        // Each data row takes one of these three ways to end the connection; the checks after them
        // are the same for all.
        if (how == 0) master.closeWebSockets();
        if (how == 1) master.abortWebSockets();
        if (how == 2) master.stop();
        QTRY_COMPARE(client->connectionState(), State::disconnected);
        // The state changes at the first report of the loss. Draining the queue gives a second
        // report the chance to arrive, and only then do the counts of 1 prove that it was ignored.
        drainEvents();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(stores.parts.recovery->reconnectsScheduled, 1);
        QVERIFY(!access.webSocket());
        QVERIFY(!access.stream().heartbeatRunning());
    }

    void socketLostWhilePairingRequired() {
        FakeMaster master;
        QVERIFY(master.isListening());
        Stores stores;
        auto client = connectedClient(master, stores);
        QVERIFY(client);
        LinkTestAccess access(*client);
        // The state is forced while the socket is still open, before the spy is made, so this
        // change is not counted.
        access.setConnectionState(State::pairingRequired);
        QSignalSpy changed(client.get(), &Client::changed);
        master.closeWebSockets();
        // The state is not expected to move, so the dropped socket is the sign that the loss was
        // handled. It is cleared, but pairing is left to the user: no notification and no
        // reconnect.
        QTRY_VERIFY(!access.webSocket());
        drainEvents();
        QCOMPARE(client->connectionState(), State::pairingRequired);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(stores.parts.recovery->reconnectsScheduled, 0);
    }

    void disposeClosesTheStream() {
        FakeMaster master;
        QVERIFY(master.isListening());
        Stores stores;
        auto client = connectedClient(master, stores);
        QVERIFY(client);
        // The spy is in place before dispose(), so dispose itself must not notify either.
        QSignalSpy changed(client.get(), &Client::changed);
        client->dispose();
        QTRY_COMPARE(master.wsOpenCount(), 0);
        master.push(QStringLiteral("SNAPSHOT_SYNC"), QJsonObject{});
        drainEvents();
        QCOMPARE(changed.count(), 0);
        // The close that dispose() causes must not be taken for a lost master, or a client on its
        // way out would schedule a reconnect.
        QCOMPARE(stores.parts.recovery->reconnectsScheduled, 0);
    }

    // A reconnect replaces the old stream: the old one closes without
    // reaching the close handler.
    void reconnectReplacesTheStream() {
        FakeMaster master;
        QVERIFY(master.isListening());
        Stores stores;
        auto client = connectedClient(master, stores);
        QVERIFY(client);
        LinkTestAccess access(*client);
        // The client is already connected here, and the second call goes to the same master.
        const auto again = start(client->connectToMaster(master.host(), master.port()));
        QTRY_VERIFY(again.done());
        QVERIFY(again.value());
        QTRY_COMPARE(master.wsOpenCount(), 1);
        // Two sockets were accepted in all and one is open; index 0, the first one, is the one
        // that was closed.
        QCOMPARE(master.wsConnectionCount(), 2);
        QVERIFY(!master.wsIsOpen(0));
        // Had the old socket's close reached the handler, a reconnect would have been scheduled,
        // as in socketLostByTheMaster.
        QCOMPARE(stores.parts.recovery->reconnectsScheduled, 0);
        QCOMPARE(client->connectionState(), State::connected);
    }
};

QTEST_GUILESS_MAIN(TestClientEvents)
#include "tst_eventstream.moc"
