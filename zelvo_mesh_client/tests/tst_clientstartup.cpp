// Start-up, shutdown and the state store of the link client.
#include "SatelliteClientTestKit.h"

#include "utils/ZelvoCurrency.h"

#include <QRegularExpression>
#include <QSignalSpy>

using namespace testkit;
using Client = ZelvoSatelliteClient;

// Checks how the link client starts from what its stores hold, how it shuts down, and a few of its
// getters and helpers. The start tests seed preferences and the secure store, sometimes script a
// fake master, then start init() and wait for the task before they compare the client, the stores
// and the discovery counter. Seeding and scripting come before init(), because init() itself reads
// the stores and may connect. The tests share the process-wide default currency symbol, which a
// start can change, so it is saved before and put back after every test function.
class TestClientStartup : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before every test function and every data row, so each starts from a known
    // symbol even though a lease read during a start can replace it.
    void init() { _savedSymbol = ZelvoCurrency::defaultSymbol(); }
    // The order matters: work still queued by the test is drained first, so a late task cannot
    // change the symbol again after it has been restored.
    void cleanup() {
        drainEvents();
        ZelvoCurrency::setDefaultSymbol(_savedSymbol);
    }

    // Nothing is stored here, so the id and the name must both be generated and written back, and
    // with no master known the start has to end in discovery.
    void firstRunCreatesIdentityAndStartsDiscovery() {
        Stores stores;
        Client client(stores.options());
        LinkTestAccess access(client);
        QSignalSpy changed(&client, &Client::changed);

        const auto run = start(client.init());
        QTRY_VERIFY(run.done());

        // The pattern accepts a random UUID in lower case: the third group must begin with 4 (the
        // version) and the fourth with 8, 9, a or b (the variant).
        static const QRegularExpression uuid4(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        QVERIFY2(uuid4.match(client.deviceId()).hasMatch(), qPrintable(client.deviceId()));
        // The name is derived from the first four characters of the id: an id beginning 3fa9c2d1
        // gives Serveur-3FA9.
        QCOMPARE(client.deviceName(), QStringLiteral("Serveur-") + client.deviceId().left(4).toUpper());
        QCOMPARE(stores.pref(Client::_kDeviceId()).toString(), client.deviceId());
        QCOMPARE(stores.pref(Client::_kDeviceName()).toString(), client.deviceName());
        // The address stays unset until a master is known, while the port already has its default,
        // so a set port is no sign that a master was found.
        QVERIFY(!client.masterIp());
        QCOMPARE(client.masterPort(), 8089);
        QVERIFY(!access.session().lease());
        QCOMPARE(stores.parts.discovery->starts, 1);
        QCOMPARE(stores.parts.outbox->loads, 1);
        QCOMPARE(stores.parts.mediaCache->directoriesEnsured, 1);
        QCOMPARE(client.storeName(), QStringLiteral("Zelvo POS"));
        // Just a lower bound: the test wants the start to be announced but does not fix how many
        // notifications it takes.
        QVERIFY(changed.count() >= 1);

        // A second client on the same preferences keeps the identity.
        Client again(stores.options());
        // The first client is still alive, but the two share nothing except the stores, so equal
        // ids show that the identity was read back and not generated again.
        const auto rerun = start(again.init());
        QTRY_VERIFY(rerun.done());
        QCOMPARE(again.deviceId(), client.deviceId());
        QCOMPARE(again.deviceName(), client.deviceName());
    }

    // The columns are QVariant so that a row can tell "not stored" (an invalid variant) from
    // "stored but blank" (a valid variant holding blanks).
    void storedIdentityAndBlankValues_data() {
        QTest::addColumn<QVariant>("storedId");
        QTest::addColumn<QVariant>("storedName");
        QTest::addColumn<bool>("idKept");
        QTest::addColumn<bool>("nameKept");
        // The padding is deliberate: a stored value counts as usable once trimmed, and the client
        // must hand it out without the blanks.
        QTest::newRow("both stored") << QVariant("  abcd-1234  ") << QVariant(" Bar 1 ") << true << true;
        QTest::newRow("blank id, name stored") << QVariant("   ") << QVariant("Bar 1") << false << true;
        QTest::newRow("id stored, blank name") << QVariant("abcd-1234") << QVariant("") << true << false;
        QTest::newRow("nothing stored") << QVariant() << QVariant() << false << false;
    }
    // Id and name are judged separately: a blank id must not discard a good name, and a blank name
    // must not discard a good id.
    void storedIdentityAndBlankValues() {
        QFETCH(QVariant, storedId);
        QFETCH(QVariant, storedName);
        QFETCH(bool, idKept);
        QFETCH(bool, nameKept);
        Stores stores;
        // An empty string is still a valid QVariant, so the blank rows do write a preference; the
        // rows with a default QVariant leave the key absent.
        if (storedId.isValid()) stores.setPref(Client::_kDeviceId(), storedId);
        if (storedName.isValid()) stores.setPref(Client::_kDeviceName(), storedName);

        Client client(stores.options());
        // Read before init(): the client has an id from construction on, and the start must keep
        // that one when storage offers none, rather than generate another.
        const QString generatedId = client.deviceId();
        const auto run = start(client.init());
        QTRY_VERIFY(run.done());

        QCOMPARE(client.deviceId(), idKept ? storedId.toString().trimmed() : generatedId);
        // A blank name is made again from the id in use, stored or generated.
        QCOMPARE(client.deviceName(), nameKept
                                          ? storedName.toString().trimmed()
                                          : QStringLiteral("Serveur-") + client.deviceId().left(4).toUpper());
        // Both sides are compared trimmed, so the stored text may keep its padding; what counts is
        // that a later start would arrive at the same identity.
        QCOMPARE(stores.pref(Client::_kDeviceId()).toString().trimmed(), client.deviceId());
        QCOMPARE(stores.pref(Client::_kDeviceName()).toString().trimmed(), client.deviceName());
    }

    // With an address and an unexpired lease in storage, the start must go straight to the known
    // master and leave discovery alone.
    void restartWithValidLeaseConnectsWithoutDiscovery() {
        FakeMaster master;
        QVERIFY(master.isListening());
        // Scripted before init(), which sends the authentication itself. The store name in this
        // answer is the one expected at the end.
        master.on("POST", "/api/mesh/auth")
            .json(200, fakemaster::authOk({.storeName = QStringLiteral("Le Zinc")}));
        // The lease is issued for dev-1, the same id that is stored below, so lease and device
        // agree.
        const FakeLease lease = fakemaster::validLease(QStringLiteral("dev-1"));

        Stores stores;
        stores.setPref(Client::_kDeviceId(), "dev-1");
        // The blanks around the address and the station filter check that both are trimmed on
        // loading; the padded address must still be usable for connecting.
        stores.setPref(Client::_kMasterIp(), " 127.0.0.1 ");
        stores.setPref(Client::_kMasterPort(), master.port());
        stores.setPref(Client::_kStationFilter(), " grill ");
        stores.secure->setValue(Client::_kLeaseToken(), lease.token());

        Client client(stores.options());
        LinkTestAccess access(client);
        const auto run = start(client.init());
        QTRY_VERIFY(run.done());

        // A plain comparison, not a waiting one: init() must not finish before the connection
        // attempt has been settled.
        QCOMPARE(client.connectionState(), SatelliteConnectionState::connected);
        QCOMPARE(stores.parts.discovery->starts, 0);
        QCOMPARE(client.masterIp(), QStringLiteral("127.0.0.1"));
        // The stored lease is offered to the master as the existing one, with the trimmed filter
        // and the stored id, which lets the master recognise the device.
        const QJsonObject body = master.lastRequest("POST", "/api/mesh/auth").json();
        QCOMPARE(body.value("existing_lease_token").toString(), lease.token());
        QCOMPARE(body.value("station_filter").toString(), QStringLiteral("grill"));
        QCOMPARE(body.value("device_id").toString(), QStringLiteral("dev-1"));
        QCOMPARE(client.storeName(), QStringLiteral("Le Zinc"));
        QCOMPARE(master.wsOpenCount(), 1);
    }

    // An expired lease is not good enough to connect with, yet it and the master's address are
    // kept. The scripted answer would accept a connection, so staying away is the client's own
    // choice.
    void restartWithExpiredLeaseKeepsMasterAndStartsDiscovery() {
        FakeMaster master;
        QVERIFY(master.isListening());
        master.on("POST", "/api/mesh/auth").json(200, fakemaster::authOk());
        FakeLease lease = fakemaster::expiredLease(QStringLiteral("dev-1"));
        // The names are padded and set before the token is taken below, so the stored token
        // carries them with their blanks.
        lease.clientName = QStringLiteral("  Chez Test ");
        lease.currencySymbol = QStringLiteral(" € ");

        Stores stores;
        stores.setPref(Client::_kMasterIp(), "127.0.0.1");
        stores.setPref(Client::_kMasterPort(), master.port());
        // Blanks and a line break surround the stored token; the session must hold it without
        // them, which the comparison with lease.token() checks.
        stores.secure->setValue(Client::_kLeaseToken(),
                                QStringLiteral("  ") + lease.token() + QStringLiteral("\n"));

        Client client(stores.options());
        LinkTestAccess access(client);
        const auto run = start(client.init());
        QTRY_VERIFY(run.done());

        // No request of any kind reached the master, so the expiry was noticed locally and not
        // learnt from a refusal.
        QCOMPARE(master.requestCount(), 0);
        QCOMPARE(stores.parts.discovery->starts, 1);
        QCOMPARE(client.masterIp(), QStringLiteral("127.0.0.1"));
        QCOMPARE(client.masterPort(), int(master.port()));
        // Expired does not mean dropped: the decoded lease is still held and supplies the names
        // checked below.
        QVERIFY(access.session().lease());
        QCOMPARE(access.session().leaseToken(), lease.token());
        // The lease names the store and its currency until the master says otherwise.
        QCOMPARE(client.storeName(), QStringLiteral("Chez Test"));
        QCOMPARE(client.currencySymbol(), QStringLiteral("€"));
        // The symbol also becomes the process-wide default. This is the side effect that makes the
        // saving in init() and the restoring in cleanup() necessary.
        QCOMPARE(ZelvoCurrency::defaultSymbol(), QStringLiteral("€"));
        // Discovery took over the link's state.
        QCOMPARE(client.connectionState(), SatelliteConnectionState::discovering);
    }

    // The stored master refuses: a pairing request or a revocation keeps its
    // state and starts no discovery; an unreachable master falls back to it.
    void restartWithValidLeaseAndFailingMaster_data() {
        // Each row gives the refusal code, the state the start ends in and whether discovery runs.
        // An empty code stands for a master that does not listen.
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<SatelliteConnectionState>("state");
        QTest::addColumn<bool>("discovery");
        QTest::newRow("pairing required")
            << "PAIRING_REQUIRED" << SatelliteConnectionState::pairingRequired << false;
        QTest::newRow("revoked") << "DEVICE_REVOKED" << SatelliteConnectionState::revoked << false;
        // A code without a special meaning is treated like an unreachable master: the start goes
        // on to discovery.
        QTest::newRow("other refusal") << "NOPE" << SatelliteConnectionState::discovering << true;
        QTest::newRow("unreachable") << "" << SatelliteConnectionState::discovering << true;
    }
    // The lease is valid in every row, so the start does try the stored master and the outcome
    // depends on how that attempt fails.
    void restartWithValidLeaseAndFailingMaster() {
        QFETCH(QString, refusal);
        QFETCH(SatelliteConnectionState, state);
        QFETCH(bool, discovery);
        FakeMaster master;
        QVERIFY(master.isListening());
        master.on("POST", "/api/mesh/auth").json(401, fakemaster::refusal(refusal));
        // Taken while the master still listens, so the stored port is the real one in the
        // unreachable row too.
        const quint16 port = master.port();
        if (refusal.isEmpty()) master.stop();

        Stores stores;
        stores.setPref(Client::_kMasterIp(), "127.0.0.1");
        stores.setPref(Client::_kMasterPort(), port);
        stores.secure->setValue(Client::_kLeaseToken(), fakemaster::validLease().token());
        Client client(stores.options());
        LinkTestAccess access(client);
        const auto run = start(client.init());
        QTRY_VERIFY(run.done());

        QCOMPARE(client.connectionState(), state);
        QCOMPARE(stores.parts.discovery->starts, discovery ? 1 : 0);
    }

    // A token found in the plain preferences must be used, written to the secure store and removed
    // from where it was. The expired lease keeps a connection out of the test.
    void plainLeaseIsMovedToTheSecureStore() {
        const FakeLease lease = fakemaster::expiredLease();
        Stores stores;
        stores.setPref(Client::_kLeaseToken(), lease.token());
        Client client(stores.options());
        LinkTestAccess access(client);
        const auto run = start(client.init());
        QTRY_VERIFY(run.done());

        QCOMPARE(access.session().leaseToken(), lease.token());
        QCOMPARE(stores.secure->value(Client::_kLeaseToken()), lease.token());
        // Without the removal, a readable copy of the token would stay behind in the preferences.
        QVERIFY(!stores.hasPref(Client::_kLeaseToken()));
    }

    // The plain copy may go only once the secure one exists; with writes failing, removing it
    // would lose the lease at the next start.
    void plainLeaseStaysWhenTheSecureWriteFails() {
        const FakeLease lease = fakemaster::expiredLease();
        Stores stores;
        stores.setPref(Client::_kLeaseToken(), lease.token());
        stores.secure->setFailWrites(true);
        // Capturing starts before the client exists, so lines logged during the start are included
        // in the check for the token.
        DebugCapture debug;
        Client client(stores.options());
        LinkTestAccess access(client);
        const auto run = start(client.init());
        QTRY_VERIFY(run.done());

        // Still used, still only where it was: never lost, never copied elsewhere.
        QCOMPARE(access.session().leaseToken(), lease.token());
        QCOMPARE(stores.pref(Client::_kLeaseToken()).toString(), lease.token());
        QVERIFY(!stores.secure->contains(Client::_kLeaseToken()));
        QVERIFY(!debug.containsText(lease.token()));
    }

    // Saves the link's state directly through the session, without a start or a master, while the
    // secure store refuses writes. A failed secure write must not lead to a plain one.
    void persistingNeverWritesTheLeaseToPlainPreferences() {
        Stores stores;
        Client client(stores.options());
        LinkTestAccess access(client);
        access.setMaster(QStringLiteral("10.0.0.5"), 9000);
        // A token without a decoded lease is enough here, because the saving deals with the
        // token's text.
        access.setLease(std::nullopt, QStringLiteral("secret-token"));
        access.setStationFilter(QStringLiteral("bar"));
        stores.secure->setFailWrites(true);
        DebugCapture debug;
        const auto run = start(access.session().persistConnectionState());
        QTRY_VERIFY(run.done());

        // The failure has to be reported, but the next check makes sure that the report does not
        // contain the token itself.
        QVERIFY(debug.anyLineStartsWith(QStringLiteral("[ZelvoSatelliteClient] Failed persisting lease: ")));
        QVERIFY(!debug.containsText(QStringLiteral("secret-token")));
        QVERIFY(!stores.hasPref(Client::_kLeaseToken()));
        // Address and port are present and the station filter below is not, which pins the order
        // of saving: master first, then the lease, then the filter.
        QCOMPARE(stores.pref(Client::_kMasterIp()).toString(), QStringLiteral("10.0.0.5"));
        QCOMPARE(stores.pref(Client::_kMasterPort()).toInt(), 9000);
        // A failure skips the writes after it.
        QVERIFY(!stores.hasPref(Client::_kStationFilter()));
    }

    // Text that does not decode as a lease leaves neither a lease nor a token, so the client would
    // not offer it to a master, and the default store name stays.
    void unreadableStoredLeaseIsIgnored() {
        Stores stores;
        stores.secure->setValue(Client::_kLeaseToken(), QStringLiteral("not-a-lease"));
        Client client(stores.options());
        LinkTestAccess access(client);
        const auto run = start(client.init());
        QTRY_VERIFY(run.done());
        QVERIFY(!access.session().lease());
        QVERIFY(!access.session().leaseToken());
        QCOMPARE(client.storeName(), QStringLiteral("Zelvo POS"));
    }

    // A storage error must not stop the start: it is logged, what was read before it is kept, and
    // discovery still begins.
    void failingSecureStoreIsLoggedAndStartGoesOn() {
        Stores stores;
        stores.setPref(Client::_kMasterIp(), "10.0.0.5");
        stores.secure->setFailReads(true);
        DebugCapture debug;
        Client client(stores.options());
        LinkTestAccess access(client);
        const auto run = start(client.init());
        QTRY_VERIFY(run.done());
        QVERIFY(
            debug.anyLineStartsWith(QStringLiteral("[ZelvoSatelliteClient] Failed loading preferences: ")));
        // The address comes from the preferences and survives, so a failing secure read does not
        // undo values that were already loaded.
        QCOMPARE(client.masterIp(), QStringLiteral("10.0.0.5"));
        QVERIFY(stores.parts.discovery->starts > 0);
    }

    // Everything is prepared for a successful connection, so without the dispose the start would
    // reach the master. That makes the zeros at the end meaningful.
    void disposeDuringInitEndsAtTheNextWait() {
        FakeMaster master;
        QVERIFY(master.isListening());
        master.on("POST", "/api/mesh/auth").json(200, fakemaster::authOk());
        Stores stores;
        stores.setPref(Client::_kMasterIp(), "127.0.0.1");
        stores.setPref(Client::_kMasterPort(), master.port());
        stores.secure->setValue(Client::_kLeaseToken(), fakemaster::validLease().token());
        // The delay keeps init() suspended in the secure store long enough for dispose() to come
        // in the middle of it.
        stores.secure->setDelay(std::chrono::milliseconds(30));

        Client client(stores.options());
        LinkTestAccess access(client);
        QSignalSpy changed(&client, &Client::changed);
        const auto run = start(client.init());
        // Proves that the start is still waiting; had it finished already, the test would say
        // nothing about disposing during it.
        QVERIFY(!run.done());
        client.dispose();
        QTRY_VERIFY(run.done());
        // Drained before counting, so a notification or request that was merely late would still
        // be seen.
        drainEvents();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(master.requestCount(), 0);
        QCOMPARE(stores.parts.discovery->starts, 0);
        QVERIFY(!access.session().lease());
    }

    // Tasks dropped at once run to their end, also when the client goes away
    // under them (the sanitizer build checks that no frame is left behind).
    void droppedTasksSurviveTheClient() {
        FakeMaster master;
        QVERIFY(master.isListening());
        // The master takes the request and does not answer, which leaves the connecting task
        // suspended when the client goes away.
        master.on("POST", "/api/mesh/auth").silence();
        Stores stores;
        stores.secure->setDelay(std::chrono::milliseconds(10));
        // A raw pointer, because the test has to destroy the client at one exact moment, between
        // the request's arrival and the draining.
        auto *client = new Client(stores.options());
        { [[maybe_unused]] auto dropped = client->init(); }
        { [[maybe_unused]] auto dropped = client->connectToMaster(master.host(), master.port()); }
        // Waiting for the request makes sure that the task is in the middle of its network call
        // when the client is deleted.
        QTRY_COMPARE(master.requestCount("POST", "/api/mesh/auth"), 1);
        delete client;
        drainEvents();

        // The same with dispose first and the client kept.
        Client kept(stores.options());
        { [[maybe_unused]] auto dropped = kept.connectToMaster(master.host(), master.port()); }
        // The count is 2 because the master's counter still includes the request of the deleted
        // client.
        QTRY_COMPARE(master.requestCount("POST", "/api/mesh/auth"), 2);
        // Attached after the connect has started, so just the notifications from dispose() onwards
        // are counted, and there must be none.
        QSignalSpy changed(&kept, &Client::changed);
        kept.dispose();
        drainEvents();
        QCOMPARE(changed.count(), 0);
    }

    // A second dispose() has to be harmless, and later calls must still complete: a task that
    // never finished would leave its caller waiting.
    void disposeTwiceAndCallsAfterDispose() {
        Stores stores;
        Client client(stores.options());
        QSignalSpy changed(&client, &Client::changed);
        client.dispose();
        client.dispose();
        QVERIFY(client.isDisposed());
        const auto connect = start(client.connectToMaster(QStringLiteral("127.0.0.1"), 1));
        const auto payload = start(client.connectFromPairingPayload(QStringLiteral("???")));
        const auto run = start(client.init());
        QTRY_VERIFY(connect.done() && payload.done() && run.done());
        // The calls report false but set no error code and notify nobody, so a disposed client
        // stays silent towards its listeners.
        QCOMPARE(connect.value(), false);
        QCOMPARE(payload.value(), false);
        QCOMPARE(changed.count(), 0);
        QVERIFY(!client.lastErrorCode());
    }

    // Anything that is not a JSON object at the top level gives an empty object: blanks, lists,
    // numbers and text such as an HTML error page.
    void tryDecodeMap_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QJsonObject>("expected");
        QTest::newRow("empty") << "" << QJsonObject{};
        QTest::newRow("blanks") << "  \n " << QJsonObject{};
        QTest::newRow("list") << "[1,2]" << QJsonObject{};
        QTest::newRow("not json") << "<html>502</html>" << QJsonObject{};
        QTest::newRow("number") << "12" << QJsonObject{};
        // Blanks around an object are accepted, so the result is the object and not the empty
        // fallback.
        QTest::newRow("object") << R"( {"a":1,"b":"x"} )" << QJsonObject{{"a", 1}, {"b", "x"}};
    }
    void tryDecodeMap() {
        QFETCH(QString, text);
        QFETCH(QJsonObject, expected);
        QCOMPARE(Client::_tryDecodeMap(text), expected);
    }

    void masterBaseUrl_data() {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("expected"); // empty: none
        QTest::newRow("ip") << "192.168.1.20" << 8089 << "http://192.168.1.20:8089";
        QTest::newRow("trimmed") << "  10.0.0.5 " << 9000 << "http://10.0.0.5:9000";
        QTest::newRow("host name") << "caisse.local" << 8089 << "http://caisse.local:8089";
        QTest::newRow("blank") << "   " << 8089 << "";
        // This row and the next two hold characters that would change how the URL is read: the
        // slash starts a path, the hash a fragment, and the at sign ends a user name. Such a host
        // gives no URL.
        QTest::newRow("path in host") << "10.0.0.5/evil" << 8089 << "";
        QTest::newRow("fragment in host") << "10.0.0.5#x" << 8089 << "";
        QTest::newRow("user in host") << "me@10.0.0.5" << 8089 << "";
        // Port 0 is outside the usable range, so a good host alone is not enough.
        QTest::newRow("port out of range") << "10.0.0.5" << 0 << "";
    }
    void masterBaseUrl() {
        QFETCH(QString, ip);
        QFETCH(int, port);
        QFETCH(QString, expected);
        Stores stores;
        Client client(stores.options());
        LinkTestAccess(client).setMaster(ip, port);
        // An absent URL is compared as an empty string, which is how the rows express "none".
        QCOMPARE(client.masterBaseUrl().value_or(QString()), expected);
    }

    // A client that was never given a master has a port but no address, and must give no URL.
    void noMasterGivesNoBaseUrl() {
        Stores stores;
        Client client(stores.options());
        QVERIFY(!client.masterBaseUrl());
    }

    // Walks up the order of precedence: the fixed default, then the lease's client name, then the
    // brand name of the visual identity.
    void storeNameFallbacks() {
        Stores stores;
        Client client(stores.options());
        LinkTestAccess access(client);
        QCOMPARE(client.storeName(), QStringLiteral("Zelvo POS"));
        // A held lease gives its client name, even an empty one.
        access.setLease(LanLeaseToken(), QStringLiteral("t"));
        QCOMPARE(client.storeName(), QString());
        // The lease is still held at this point, so the brand name is shown to win over it.
        access.state().setVisualIdentity(
            RestaurantVisualIdentity().copyWith({.brandName = QStringLiteral("Brasserie")}));
        QCOMPARE(client.storeName(), QStringLiteral("Brasserie"));
    }

    // The two maps are taken at version 3 and the tab is changed afterwards; they must still show
    // the old lines and version, while the direct getter shows the new one.
    void gettersHandOutCopies() {
        Stores stores;
        Client client(stores.options());
        LinkTestAccess access(client);
        access.state().putOpenTab(
            {.tableId = QStringLiteral("t1"), .lines = {CartItem(Product(), 1.0)}, .version = 3});
        const auto items = client.openTableItems();
        const auto versions = client.openTableVersions();
        access.state().putOpenTab({.tableId = QStringLiteral("t1"), .lines = {}, .version = 4});
        access.state().putOpenTab({.tableId = QStringLiteral("t2"), .lines = {}, .version = 1});
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.value(QStringLiteral("t1")).size(), 1);
        QCOMPARE(versions.value(QStringLiteral("t1")), 3);
        QCOMPARE(client.openTableVersionFor(QStringLiteral("t1")), 4);
        // Table ids are matched with their case, so T1 does not find t1, and an unknown table
        // gives no version rather than 0.
        QVERIFY(!client.openTableVersionFor(QStringLiteral("T1")));
        QVERIFY(!client.openTableVersionFor(QStringLiteral("t9")));
    }

    void connectionStateText() {
        QCOMPARE(SatelliteConnectionStates::text(SatelliteConnectionState::pairingRequired),
                 QStringLiteral("SatelliteConnectionState.pairingRequired"));
    }

private:
    QString _savedSymbol;
};

// Runs the tests on a core application without a GUI, which still provides the event loop that the
// tasks and the waiting checks need.
QTEST_GUILESS_MAIN(TestClientStartup)
#include "tst_clientstartup.moc"
