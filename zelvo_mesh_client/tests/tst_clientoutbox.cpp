// The client's own offline outbox: loaded at start-up, replayed after the connect against the fake master
// that applies each write once per key, its answers applied to the client's state, a refusal reported.
#include "FakeMasterAnswers.h"
#include "RequestsTestRig.h"
#include "SatelliteClientTestKit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace testkit;
using Client = ZelvoSatelliteClient;

namespace {

const QString itemsT1 = QStringLiteral("/api/waiter/tables/T1/items");
const QString fireT1 = QStringLiteral("/api/waiter/tables/T1/fire");
const QString bumpO1 = QStringLiteral("/api/kds/orders/o1/bump");

QJsonObject entry(const QString &key, const QString &path, QJsonObject body) {
    body.insert(QStringLiteral("idempotency_key"), key);
    return QJsonObject{
        {"idempotency_key", key}, {"path", path}, {"body", body}, {"created_at", "2024-05-01T12:00:00"}};
}

void storeOutbox(const Stores &stores, const QJsonArray &entries) {
    stores.secure->setValue(OfflineOutbox::storageKey(),
                            QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact)));
}

QJsonObject line(const QString &lineId, double quantity) {
    return QJsonObject{{"line_id", lineId},
                       {"product_id", 9001},
                       {"name", "Café"},
                       {"quantity", quantity},
                       {"unit_price_ttc", 1.5}};
}

} // namespace

class TestClientOutbox : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { drainEvents(); }

    // A stored outbox is loaded by init and replayed once the stored master
    // takes the link: each key applied once, in order, the line list and the
    // version of the items answer in the state (an unreadable line kept aside),
    // then a snapshot refresh. A later connect sends nothing again.
    void storedOutboxIsReplayedAfterTheConnect() {
        FakeMaster master;
        QVERIFY(master.isListening());
        master.on("POST", "/api/mesh/auth").json(200, fakemaster::authOk());
        QJsonObject bad = line("L2", 1);
        bad.insert("discount_percent", "ten");
        master.on("POST", itemsT1).handle(master.applyOncePerKey([bad](const FakeRequest &, bool) {
            return FakeReply::json(200, QJsonObject{{"success", true},
                                                    {"tab_version", 7},
                                                    {"items", QJsonArray{line("L1", 2), bad}}});
        }));
        master.on("POST", fireT1).handle(master.applyOncePerKey());
        master.on("POST", bumpO1).handle(master.applyOncePerKey());
        master.on("GET", "/api/snapshot")
            .json(200, QJsonObject{{"snapshot", QJsonObject{{"store_name", "Rafraîchi"}}}});

        Stores stores;
        stores.setStoredMaster(master, fakemaster::validLease());
        storeOutbox(stores,
                    QJsonArray{
                        entry("k-items", itemsT1, QJsonObject{{"table_id", "T1"}, {"items", QJsonArray{}}}),
                        entry("k-fire", fireT1, QJsonObject{{"table_id", "T1"}}),
                        entry("k-bump", bumpO1, QJsonObject{{"order_id", "o1"}, {"status", "served"}}),
                    });
        Client client(stores.ownParts());
        LinkTestAccess access(client);
        const auto run = start(client.init());
        QTRY_VERIFY(run.done());
        QCOMPARE(client.connectionState(), SatelliteConnectionState::connected);

        QTRY_VERIFY(access.offlineOutbox().isEmpty());
        QVERIFY(!stores.secure->contains(OfflineOutbox::storageKey()));
        const QList<FakeRequest> writes = master.appliedWrites();
        QCOMPARE(writes.size(), 3);
        QCOMPARE(writes.at(0).path, itemsT1);
        QCOMPARE(writes.at(2).path, bumpO1);
        for (const char *key : {"k-items", "k-fire", "k-bump"})
            QCOMPARE(master.timesApplied(QString::fromLatin1(key)), 1);
        QCOMPARE(client.openTableVersionFor("T1"), std::optional<qint64>(7));
        QCOMPARE(client.openTableItems().value("T1").size(), 1);
        QCOMPARE(client.unreadableTabLinesFor("T1"), QList<QJsonObject>{bad});
        // The master took writes: the state is fetched afresh.
        QTRY_COMPARE(client.storeName(), QStringLiteral("Rafraîchi"));
        QVERIFY(!client.lastRpcError());

        const auto again = start(client.connectToMaster(master.host(), master.port()));
        QTRY_VERIFY(again.done());
        QVERIFY(again.value());
        QCOMPARE(master.appliedWrites().size(), 3);
        QCOMPARE(master.repeatedKeyCount(), 0);
    }

    // The master refuses a replayed write for good (a refusal status, or a
    // 2xx answer whose "success" is false): dropped, reported in
    // lastRpcError, one notification; no refresh when nothing was taken.
    void refusedEntryIsReported_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("409") << 409;
        QTest::newRow("200 with success false") << 200;
    }
    void refusedEntryIsReported() {
        QFETCH(int, status);
        FakeMaster master;
        QVERIFY(master.isListening());
        master.on("POST", itemsT1)
            .json(status, QJsonObject{{"success", false}, {"message", "Version périmée"}});
        Stores stores;
        storeOutbox(stores, QJsonArray{entry("k-old", itemsT1, QJsonObject{{"table_id", "T1"}})});
        Client client(stores.ownParts());
        LinkTestAccess access(client);
        const auto init = start(client.init());
        QTRY_VERIFY(init.done());
        QCOMPARE(client.connectionState(), SatelliteConnectionState::discovering);
        QCOMPARE(access.offlineOutbox().size(), 1);

        master.on("POST", "/api/mesh/auth").json(200, fakemaster::authOk());
        QSignalSpy changed(&client, &Client::changed);
        const auto run = start(client.connectToMaster(master.host(), master.port()));
        QTRY_VERIFY(run.done());
        QVERIFY(run.value());
        QVERIFY(access.offlineOutbox().isEmpty());
        QVERIFY(client.lastRpcError());
        QVERIFY2(client.lastRpcError()->contains(QStringLiteral("Version périmée")),
                 qPrintable(*client.lastRpcError()));
        // authenticating, connected, then the replay's one notification.
        QCOMPARE(changed.count(), 3);
        drainEvents();
        QCOMPARE(master.requestCount("GET", "/api/snapshot"), 0);
    }

    // A write of a table whose earlier writes are still queued never
    // overtakes them: the replay is tried first; while they stay stuck (the
    // master answers 503), a line list queues behind them and a payment is
    // refused without reaching the master (it would settle the table without
    // the queued lines).
    void writesOfATableWithStuckEntriesWaitBehindThem() {
        FakeMaster master;
        QVERIFY(master.isListening());
        master.on("POST", itemsT1).json(503, QJsonObject{});
        master.on("POST", "/api/waiter/tables/pay").json(200, QJsonObject{{"success", true}});
        master.on("POST", "/api/mesh/auth").json(200, fakemaster::authOk());
        Stores stores;
        storeOutbox(stores, QJsonArray{entry("k-old", itemsT1, QJsonObject{{"table_id", "T1"}})});
        Client client(stores.ownParts());
        LinkTestAccess access(client);
        QVERIFY(RequestsRig::run(client.init()));
        const auto run = start(client.connectToMaster(master.host(), master.port()));
        QTRY_VERIFY(run.done());
        QVERIFY(run.value());
        QCOMPARE(access.offlineOutbox().size(), 1);
        const int itemsBefore = master.requestCount("POST", itemsT1);

        const auto synced = start(client.syncTableItems("T1", {}));
        QTRY_VERIFY(synced.done());
        QCOMPARE(synced.value().status, WriteStatus::queuedOffline);
        QVERIFY(client.lastWriteQueuedOffline());
        // The replay was tried first; the new list itself was never sent, and
        // took the place of the older list it repeats.
        QCOMPARE(master.requestCount("POST", itemsT1), itemsBefore + 1);
        QCOMPARE(master.lastRequest("POST", itemsT1).header("x-idempotency-key"), QByteArray("k-old"));
        QCOMPARE(access.offlineOutbox().size(), 1);
        QVERIFY(access.offlineOutbox().entries().first().idempotencyKey != QStringLiteral("k-old"));

        const auto paid =
            start(client.payTable({.idempotencyKey = "k-pay", .method = "card", .tableId = "T1"}));
        QTRY_VERIFY(paid.done());
        QCOMPARE(paid.value().status, WriteStatus::failed);
        QVERIFY(!paid.value().answer.success());
        QCOMPARE(client.lastRpcError(), paid.value().message);
        QCOMPARE(master.requestCount("POST", "/api/waiter/tables/pay"), 0);
        QCOMPARE(client.lastRpcError(),
                 std::optional<QString>(QStringLiteral("Des envois de cette table attendent encore la caisse "
                                                       "principale. Réessayez dans un instant.")));
    }
};

QTEST_GUILESS_MAIN(TestClientOutbox)
#include "tst_clientoutbox.moc"
