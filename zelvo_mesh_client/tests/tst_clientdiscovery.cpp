// The client's own discovery: the state it moves the link to, the announcements it hears on a loopback port,
// and the subnet scan through the injected prefixes, against the fake master on 127.0.0.1.
#include "FakeAnnouncer.h"
#include "FakeMasterAnswers.h"
#include "SatelliteClientTestKit.h"

#include <QSignalSpy>
#include <QTest>

using namespace testkit;
using Client = ZelvoSatelliteClient;

namespace {

QStringList storeNamesOf(const QList<DiscoveredMasterPos> &masters) {
    QStringList names;
    for (const DiscoveredMasterPos &master : masters) names << master.storeName();
    return names;
}

} // namespace

class TestClientDiscovery : public QObject {
    Q_OBJECT

    // The client's own listener on a loopback port the system picks, and its own scanner.
    static Client::Options ownDiscovery(const Stores &stores) {
        Client::Options options = stores.options();
        options.discovery.reset();
        options.udpPort = 0;
        options.udpBindAddress = QHostAddress(QHostAddress::LocalHost);
        return options;
    }

private slots:
    void cleanup() { drainEvents(); }

    // Starting moves disconnected (and discovering) to discovering and
    // notifies; any other state is left as it is. Stopping keeps the state.
    void startMovesTheLinkToDiscovering_data() {
        QTest::addColumn<SatelliteConnectionState>("before");
        QTest::addColumn<SatelliteConnectionState>("after");
        QTest::newRow("disconnected")
            << SatelliteConnectionState::disconnected << SatelliteConnectionState::discovering;
        QTest::newRow("discovering") << SatelliteConnectionState::discovering
                                     << SatelliteConnectionState::discovering;
        QTest::newRow("pairing required")
            << SatelliteConnectionState::pairingRequired << SatelliteConnectionState::pairingRequired;
        QTest::newRow("revoked") << SatelliteConnectionState::revoked << SatelliteConnectionState::revoked;
    }
    void startMovesTheLinkToDiscovering() {
        QFETCH(SatelliteConnectionState, before);
        QFETCH(SatelliteConnectionState, after);
        Stores stores;
        Client client(ownDiscovery(stores));
        LinkTestAccess access(client);
        access.setConnectionState(before);
        QSignalSpy changed(&client, &Client::changed);

        QVERIFY(start(client.startDiscovery()).done());
        QCOMPARE(client.connectionState(), after);
        QCOMPARE(changed.count(), after == SatelliteConnectionState::discovering ? 1 : 0);
        QVERIFY(client.discoveryListenPort() != 0);

        QVERIFY(start(client.stopDiscovery()).done());
        QCOMPARE(client.discoveryListenPort(), quint16(0));
        QCOMPARE(client.connectionState(), after);
    }

    // Announcements heard are listed sorted, each one notifies; a connect
    // stops the listener, a second start replaces the running one.
    void announcementsAreListedUntilTheLinkIsUp() {
        FakeMaster master;
        QVERIFY(master.isListening());
        master.on("POST", "/api/mesh/auth").json(200, fakemaster::authOk());
        Stores stores;
        Client client(ownDiscovery(stores));
        QVERIFY(start(client.startDiscovery()).done());
        QVERIFY(start(client.startDiscovery()).done());
        QVERIFY(client.discoveryListenPort() != 0);
        QSignalSpy changed(&client, &Client::changed);

        FakeAnnouncer announcer(client.discoveryListenPort());
        QVERIFY(announcer.send(fakemaster::announcement(8089, QStringLiteral("zinc"))));
        QVERIFY(announcer.send(fakemaster::announcement(8090, QStringLiteral("Bistro"))));
        QTRY_COMPARE(client.discoveredMasters().size(), 2);
        QCOMPARE(storeNamesOf(client.discoveredMasters()), (QStringList{"Bistro", "zinc"}));
        QCOMPARE(changed.count(), 2);

        const auto run = start(client.connectToMaster(master.host(), master.port()));
        QTRY_VERIFY(run.done());
        QVERIFY(run.value());
        QCOMPARE(client.discoveryListenPort(), quint16(0));
        // Masters stay listed: only pruning removes them.
        QCOMPARE(client.discoveredMasters().size(), 2);
    }

    // The scan walks the injected prefix only; the fake master's health
    // route answers on 127.0.0.1, every other host refuses.
    void scanThroughTheInjectedPrefixes() {
        FakeMaster master;
        QVERIFY(master.isListening());
        QJsonObject health = fakemaster::healthAnswer(master.port(), QStringLiteral("Chez Scan"));
        health.insert(QStringLiteral("ip"), QStringLiteral("0.0.0.0"));
        master.on("GET", "/api/health").json(200, health);
        Stores stores;
        Client::Options options = ownDiscovery(stores);
        QStringList asked;
        options.subnetPrefixes = [&asked] {
            asked << QStringLiteral("127.0.0");
            return QStringList{QStringLiteral("127.0.0")};
        };
        options.healthProbePort = master.port();
        Client client(options);
        bool seenScanning = false;
        QObject::connect(&client, &Client::changed, &client,
                         [&] { seenScanning = seenScanning || client.isScanningSubnet(); });

        const auto scan = start(client.scanLocalSubnet());
        QVERIFY(client.isScanningSubnet());
        // A second scan while one runs gives the listed masters at once.
        const auto second = start(client.scanLocalSubnet());
        QVERIFY(second.done());
        QVERIFY(second.value().isEmpty());

        QTRY_VERIFY_WITH_TIMEOUT(scan.done(), 20000);
        QCOMPARE(storeNamesOf(scan.value()), QStringList{"Chez Scan"});
        QCOMPARE(scan.value().first().ip(), QStringLiteral("127.0.0.1"));
        QCOMPARE(scan.value().first().port(), int(master.port()));
        QCOMPARE(storeNamesOf(client.discoveredMasters()), QStringList{"Chez Scan"});
        QCOMPARE(asked.size(), 1);
        QVERIFY(seenScanning);
        QVERIFY(!client.isScanningSubnet());
    }

    // Dispose ends the listener and a running scan; nothing notifies after it.
    void disposeEndsDiscoveryAndTheScan() {
        Stores stores;
        Client::Options options = ownDiscovery(stores);
        options.subnetPrefixes = [] { return QStringList{QStringLiteral("127.0.0")}; };
        options.healthProbePort = 9; // nothing answers there
        Client client(options);
        QVERIFY(start(client.startDiscovery()).done());
        const auto scan = start(client.scanLocalSubnet());
        QSignalSpy changed(&client, &Client::changed);
        client.dispose();
        QCOMPARE(client.discoveryListenPort(), quint16(0));
        QTRY_VERIFY(scan.done());
        QCOMPARE(changed.count(), 0);
        QVERIFY(start(client.startDiscovery()).done());
        QCOMPARE(client.discoveryListenPort(), quint16(0));
        const auto later = start(client.scanLocalSubnet());
        QVERIFY(later.done());
        QVERIFY(later.value().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestClientDiscovery)
#include "tst_clientdiscovery.moc"
