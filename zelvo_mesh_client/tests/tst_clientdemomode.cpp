// Entering and leaving demo mode: the link stopped and kept, the built-in
// restaurant rebuilt on every entry, and the demo's data gone with the demo.
#include "SatelliteClientTestKit.h"

#include "utils/ZelvoCurrency.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

using namespace testkit;
using Client = ZelvoSatelliteClient;

namespace {

QJsonObject parseObject(const char *json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

} // namespace

class TestClientDemoMode : public QObject {
    Q_OBJECT
private slots:
    // The default symbol is shared by the whole process and entering the demo can change it, so
    // each test saves it first and cleanup() puts it back.
    void init() { _savedSymbol = ZelvoCurrency::defaultSymbol(); }
    void cleanup() {
        // Queued events run before the symbol is restored, so that work left over from the test
        // cannot change it afterwards.
        drainEvents();
        ZelvoCurrency::setDefaultSymbol(_savedSymbol);
    }

    void enteringFromALiveLinkStopsItAndKeepsTheLease() {
        FakeMaster master;
        QVERIFY(master.isListening());
        Stores stores;
        auto c = connectedClient(master, stores);
        QVERIFY(c);
        // The socket must be seen open first; otherwise the later wait for a count of 0 could pass
        // without anything having been closed.
        QTRY_COMPARE(master.wsOpenCount(), 1);
        const auto lease = c->masterIp();
        // Connecting may already have stopped discovery, so the test compares against this count
        // and not against zero.
        const int stopsBefore = stores.parts.discovery->stops;
        QSignalSpy changed(c.get(), &Client::changed);

        c->enterDemoMode();
        // Checked straight after the call, with no event loop turn between: the switch happens at
        // once and is announced by a single signal. The socket and discovery are given time to
        // stop.
        QCOMPARE(changed.count(), 1);
        QVERIFY(c->isDemoMode());
        QCOMPARE(c->connectionState(), SatelliteConnectionState::connected);
        // Names under .invalid are reserved and never resolve, so the placeholder cannot lead to a
        // real host.
        QCOMPARE(c->masterIp(), std::optional<QString>("demo-master.invalid"));
        QCOMPARE(c->masterPort(), 8089);
        QTRY_COMPARE(master.wsOpenCount(), 0);
        QTRY_COMPARE(stores.parts.discovery->stops, stopsBefore + 1);
        drainEvents();
        // The closing socket must not pass for a lost link: once the queued events have run, no
        // reconnect is scheduled and the state is still connected.
        QCOMPARE(stores.parts.recovery->reconnectsScheduled, 0);
        QCOMPARE(c->connectionState(), SatelliteConnectionState::connected);
        // The lease and the stored master stay for the next connection.
        QVERIFY(LinkTestAccess(*c).session().lease());
        // The stored address is still the real master's, while masterIp() reports the placeholder.
        QCOMPARE(stores.pref(Client::_kMasterIp()).toString(), master.host());
    }

    void theBuiltInRestaurant() {
        // Declared before the client so that it is destroyed after it, since the client is built
        // on its options.
        Stores stores;
        Client c(stores.options());
        c.enterDemoMode();
        QCOMPARE(c.storeName(), QStringLiteral("Bistro Zelvo Démo"));
        QCOMPARE(c.currencySymbol(), QStringLiteral("DH"));
        QCOMPARE(ZelvoCurrency::defaultSymbol(), QStringLiteral("DH"));
        QCOMPARE(c.floors().size(), 2);
        QCOMPARE(c.tables().size(), 8);
        QCOMPARE(c.products().size(), 10);
        QCOMPARE(c.kitchenOrders().size(), 4);
        QCOMPARE(c.billiardSessions().size(), 1);
        QCOMPARE(c.openTableItems().size(), 5);
        QVERIFY(c.openTableVersions().isEmpty());
        QVERIFY(c.readyTableIds().isEmpty());
        QCOMPARE(c.kdsWarningMinutes(), 8);
        QVERIFY(!c.waiterPayConfig().waiterPayEnabled());
    }

    void warningMinutesAreClamped_data() {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("stored");
        // The accepted range is 1 to 120 minutes: 0 is raised to 1, 500 is lowered to 120, and 30
        // passes unchanged.
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("500") << 500 << 120;
        QTest::newRow("30") << 30 << 30;
    }
    void warningMinutesAreClamped() {
        QFETCH(int, given);
        QFETCH(int, stored);
        Stores stores;
        Client c(stores.options());
        c.enterDemoMode({.kdsWarningMinutes = given});
        QCOMPARE(c.kdsWarningMinutes(), stored);
    }

    void enteringAgainRebuildsFromScratch() {
        Stores stores;
        Client c(stores.options());
        c.enterDemoMode();
        // The tab is removed behind the demo's back, so its two items can only return if the
        // second entry rebuilds the data instead of keeping what is there.
        LinkTestAccess(c).state().removeOpenTab(QStringLiteral("demo_t1"));
        QVERIFY(!c.openTableItems().contains("demo_t1"));
        c.enterDemoMode();
        QCOMPARE(c.openTableItems().value("demo_t1").size(), 2);
        QCOMPARE(c.tables().at(0).status(), TableStatus::occupied);
    }

    void disconnectEndsTheDemoAndClearsItsData() {
        Stores stores;
        Client c(stores.options());
        c.enterDemoMode();
        const auto leaving = start(c.disconnect());
        QTRY_VERIFY(leaving.done());
        QVERIFY(!c.isDemoMode());
        QCOMPARE(c.connectionState(), SatelliteConnectionState::disconnected);
        QVERIFY(c.tables().isEmpty());
        QVERIFY(c.products().isEmpty());
        QVERIFY(c.kitchenOrders().isEmpty());
        QVERIFY(c.openTableItems().isEmpty());
        QVERIFY(c.billiardSessions().isEmpty());
        // The name falls back to a fixed default and does not become empty.
        QCOMPARE(c.storeName(), QStringLiteral("Zelvo POS"));
        QCOMPARE(c.masterIp(), std::nullopt);
        // The placeholder master was never stored.
        QVERIFY(!stores.hasPref(Client::_kMasterIp()));
    }

    void connectingEndsTheDemoWithTheMastersDataOnly() {
        FakeMaster master;
        QVERIFY(master.isListening());
        // The snapshot holds a single table and nothing else, so any product, ticket or open tab
        // found after connecting must be left over from the demo.
        master.on("POST", "/api/mesh/auth")
            .json(200, fakemaster::authOk({.snapshot = parseObject(R"({"tables": [{"id": "M1"}]})")}));
        Stores stores;
        Client c(stores.options());
        c.enterDemoMode();
        // No disconnect comes first: connecting has to end the demo by itself, taking the tables
        // from the demo's 8 to the master's 1.
        const auto connecting = start(c.connectToMaster(master.host(), master.port()));
        QTRY_VERIFY(connecting.done());
        QVERIFY(connecting.value());
        QVERIFY(!c.isDemoMode());
        QCOMPARE(c.tables().size(), 1);
        QCOMPARE(c.tables().at(0).id(), QStringLiteral("M1"));
        // The demo's catalogue and tickets are not mixed into the master's.
        QVERIFY(c.products().isEmpty());
        QVERIFY(c.kitchenOrders().isEmpty());
        QVERIFY(c.openTableItems().isEmpty());
        QVERIFY(c.storeName() != QStringLiteral("Bistro Zelvo Démo"));
    }

    // Lines kept aside for the live master are that master's: the demo drops
    // them, and so does a disconnect.
    void unreadableLinesGoWithTheLink() {
        FakeMaster master;
        QVERIFY(master.isListening());
        // The discount "ten" is text where a number belongs, which makes this line unreadable; the
        // client keeps it aside under table T1.
        const QJsonObject snapshot = parseObject(R"({"tables": [{"id": "T1"}],
            "open_order_tabs": [{"table_id": "T1", "items": [{"product_id": 1, "quantity": 1, "unit_price_ttc": 5, "discount_percent": "ten"}]}]})");
        master.on("POST", "/api/mesh/auth").json(200, fakemaster::authOk({.snapshot = snapshot}));
        Stores stores;
        Client c(stores.options());
        const auto connecting = start(c.connectToMaster(master.host(), master.port()));
        QTRY_VERIFY(connecting.done());
        QVERIFY(c.hasUnreadableTabLines("T1"));
        c.enterDemoMode();
        QVERIFY(!c.hasUnreadableTabLines("T1"));

        // The first client is now in demo mode, so a second one links to the same master and
        // receives the same bad line, this time to lose it through a disconnect.
        Client live(stores.options());
        const auto again = start(live.connectToMaster(master.host(), master.port()));
        QTRY_VERIFY(again.done());
        QVERIFY(live.hasUnreadableTabLines("T1"));
        const auto leaving = start(live.disconnect());
        QTRY_VERIFY(leaving.done());
        QVERIFY(!live.hasUnreadableTabLines("T1"));
    }

    void aDisposedClientIgnoresTheCall() {
        Stores stores;
        Client c(stores.options());
        c.dispose();
        // After dispose() the call must do nothing: no demo flag and no tables, while the getters
        // can still be read.
        c.enterDemoMode();
        QVERIFY(!c.isDemoMode());
        QVERIFY(c.tables().isEmpty());
    }

private:
    QString _savedSymbol;
};

// Runs with a core application and no display; its event loop is what the QTRY checks wait on.
QTEST_GUILESS_MAIN(TestClientDemoMode)
#include "tst_clientdemomode.moc"
