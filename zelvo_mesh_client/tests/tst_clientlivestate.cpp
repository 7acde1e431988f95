// The client in front of the master's state: the snapshot of the
// authentication answer and pushed events through the real link, one
// notification per event, the streams after it (never after dispose), the
// app-wide currency symbol, and what it hands to the parts it was given.
#include "SatelliteClientTestKit.h"

#include "utils/ZelvoCurrency.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

using namespace testkit;
using Client = ZelvoSatelliteClient;

namespace {

QJsonObject parseObject(const char *json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

QString frame(const QString &event, const QJsonObject &payload) {
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"event", event}, {"payload", payload}}).toJson(QJsonDocument::Compact));
}

QJsonObject readyTicket(const QString &id) {
    return QJsonObject{{"id", id}, {"status", "ready"}, {"table_id", "T1"}, {"order_number", "#12"}};
}

} // namespace

class TestClientLiveState : public QObject {
    Q_OBJECT
private slots:
    void init() { _savedSymbol = ZelvoCurrency::defaultSymbol(); }
    void cleanup() {
        drainEvents();
        ZelvoCurrency::setDefaultSymbol(_savedSymbol);
    }

    void roundTripWithTheFakeMaster() {
        FakeMaster master;
        QVERIFY(master.isListening());
        const QJsonObject snapshot = parseObject(R"({"tables": [{"id": "T1"}, {"id": "T2"}],
            "open_order_tabs": [{"table_id": "T2", "tab_version": 3}]})");
        master.on("POST", "/api/mesh/auth").json(200, fakemaster::authOk({.snapshot = snapshot}));
        Stores stores;
        Client c(stores.options());
        QSignalSpy changed(&c, &Client::changed);
        [[maybe_unused]] auto connecting = c.connectToMaster(master.host(), master.port());
        QTRY_COMPARE(c.connectionState(), SatelliteConnectionState::connected);
        QCOMPARE(c.tables().size(), 2);
        QCOMPARE(c.openTableVersionFor("T2"), std::optional<qint64>(3));

        const int before = int(changed.count());
        master.push("TABLE_UPDATED", parseObject(R"({"table": {"id": "T1", "status": "occupied"}})"));
        QTRY_COMPARE(c.tables().at(0).status(), TableStatus::occupied);
        QCOMPARE(changed.count(), before + 1);
        master.push("OPEN_TAB_DELETED", parseObject(R"({"table_id": "T2"})"));
        QTRY_VERIFY(!c.openTableVersionFor("T2"));
        QCOMPARE(changed.count(), before + 2);
        master.push("OPEN_TAB_DELETED", QJsonValue("T2")); // dropped
        master.push("TABLE_UPDATED");                      // notified, nothing changes
        QTRY_COMPARE(changed.count(), before + 3);
        c.dispose();
    }

    // A ticket first seen already ready: the notification, then both streams
    // in that order, on later turns of the loop.
    void streamsComeAfterTheirNotification() {
        FakeMaster master;
        QVERIFY(master.isListening());
        Stores stores;
        auto client = connectedClient(master, stores);
        QVERIFY(client);
        LinkTestAccess access(*client);
        QStringList log;
        QObject::connect(client.get(), &Client::changed, client.get(), [&log] { log << "changed"; });
        QObject::connect(client.get(), &Client::onNewKitchenOrder, client.get(),
                         [&log](const KitchenOrder &o) { log << "new:" + o.id(); });
        QObject::connect(client.get(), &Client::onOrderReady, client.get(),
                         [&log](const KitchenOrder &o) { log << "ready:" + o.id(); });
        access.handleWsMessage(access.webSocket(), frame("KITCHEN_ORDER_NEW", readyTicket("K1")));
        QCOMPARE(log, QStringList{"changed"}); // queued: nothing delivered yet
        drainEvents();
        QCOMPARE(log, (QStringList{"changed", "new:K1", "ready:K1"}));
    }

    // The records a snapshot replaces are still held while the screens are
    // notified and freed on a later turn (a copy taken before is then the
    // only one left).
    void replacedRecordsGoAfterTheNotification() {
        FakeMaster master;
        QVERIFY(master.isListening());
        Stores stores;
        auto client = connectedClient(master, stores);
        QVERIFY(client);
        LinkTestAccess access(*client);
        access.handleWsMessage(
            access.webSocket(),
            frame("SNAPSHOT_SYNC", parseObject(R"({"tables": [{"id": "T1"}, {"id": "T2"}]})")));
        drainEvents();
        const QList<RestaurantTable> before = client->tables();
        QCOMPARE(before.size(), 2);
        QVERIFY(!before.isDetached());
        QList<bool> sharedWhileNotified;
        QObject::connect(client.get(), &Client::changed, client.get(),
                         [&] { sharedWhileNotified << !before.isDetached(); });
        access.handleWsMessage(
            access.webSocket(),
            frame("SNAPSHOT_SYNC", parseObject(R"({"tables": [{"id": "N1", "number_or_name": "N1"}]})")));
        QCOMPARE(sharedWhileNotified, QList<bool>{true});
        QCOMPARE(client->tables().size(), 1);
        drainEvents();
        QVERIFY(before.isDetached());
    }

    void nothingIsAnnouncedAfterDispose() {
        FakeMaster master;
        QVERIFY(master.isListening());
        Stores stores;
        auto client = connectedClient(master, stores);
        QVERIFY(client);
        LinkTestAccess access(*client);
        int announced = 0;
        QObject::connect(client.get(), &Client::onNewKitchenOrder, client.get(), [&] { ++announced; });
        QObject::connect(client.get(), &Client::onOrderReady, client.get(), [&] { ++announced; });
        access.handleWsMessage(access.webSocket(), frame("KITCHEN_ORDER_NEW", readyTicket("K1")));
        client->dispose();
        drainEvents();
        QCOMPARE(announced, 0);
        QCOMPARE(client->kitchenOrders().size(), 1); // the state still changed
    }

    // The app-wide symbol follows every symbol applied, also from a snapshot
    // that fails after its symbol.
    void currencySymbolFollowsTheSnapshots() {
        FakeMaster master;
        QVERIFY(master.isListening());
        Stores stores;
        auto client = connectedClient(master, stores);
        QVERIFY(client);
        QCOMPARE(ZelvoCurrency::defaultSymbol(), QStringLiteral("DH")); // the authentication answer's
        master.push("SNAPSHOT_SYNC", parseObject(R"({"currency_symbol": " € "})"));
        QTRY_COMPARE(client->currencySymbol(), QStringLiteral("€"));
        QCOMPARE(ZelvoCurrency::defaultSymbol(), QStringLiteral("€"));
        master.push("SNAPSHOT_SYNC", parseObject(R"({"currency_symbol": "   "})"));
        master.push("SNAPSHOT_SYNC", parseObject(R"({"currency_symbol": "$", "kds_warning_minutes": "x"})"));
        QTRY_COMPARE(client->currencySymbol(), QStringLiteral("$"));
        QCOMPARE(ZelvoCurrency::defaultSymbol(), QStringLiteral("$"));
    }

    // The parts handed in through the Options get what the state asks for.
    void partsGetWhatTheStateAsks() {
        FakeMaster master;
        QVERIFY(master.isListening());
        Stores stores;
        stores.parts.outbox->queued = 2;
        const QJsonArray manifest{QJsonObject{{"filename", "p1.jpg"}, {"sha256", "00"}}};
        master.on("POST", "/api/mesh/auth")
            .json(200, fakemaster::authOk({.snapshot = QJsonObject{{"media_manifest", manifest}}}));
        auto client = std::make_unique<Client>(stores.options());
        const auto run = start(client->connectToMaster(master.host(), master.port()));
        QTRY_VERIFY(run.done());
        QVERIFY(run.value());
        // Queued writes are replayed once the link is up.
        QCOMPARE(stores.parts.outbox->flushes, 1);
        // The cache gets the manifest's entries, read.
        QCOMPARE(stores.parts.mediaCache->manifests,
                 QList<QList<MediaAssetRef>>{{MediaAssetRef::fromJson(manifest.first().toObject())}});

        master.push("STOCK_UPDATED", parseObject(R"({"refreshCatalog": true})"));
        QTRY_COMPARE(stores.parts.recovery->refreshes, 1);
        client->dispose();
        QCOMPARE(stores.parts.mediaCache->disposals, 1);
    }

private:
    QString _savedSymbol;
};

QTEST_GUILESS_MAIN(TestClientLiveState)
#include "tst_clientlivestate.moc"
