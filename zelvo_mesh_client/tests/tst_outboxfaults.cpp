// The fault suite of the request path and the offline outbox against a fake master that applies each write
// once per idempotency key: master down, server errors, a time-out after the master applied the write, a
// restart with a full outbox, more writes than the outbox holds, and two line lists of one table. Expected
// everywhere: nothing lost (beyond what the 200 limit evicts, and says), nothing applied twice.
#include "FakeMasterAnswers.h"
#include "RequestsTestRig.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QSet>

using namespace testkit;

namespace {

const QString itemsT1 = QStringLiteral("/api/waiter/tables/T1/items");
const QString fireT1 = QStringLiteral("/api/waiter/tables/T1/fire");

QString bumpPath(int order) { return QStringLiteral("/api/kds/orders/o%1/bump").arg(order); }

QJsonObject itemsBody(const QString &writeId, int lines) {
    QJsonArray items;
    for (int i = 0; i < lines; ++i) items.append(QJsonObject{{"product_id", i + 1}, {"qty", 1}});
    return QJsonObject{
        {"table_id", "T1"}, {"items", items}, {"device_id", "device-7"}, {"write_id", writeId}};
}
QJsonObject fireBody(const QString &writeId) {
    return QJsonObject{
        {"table_id", "T1"}, {"include_held", false}, {"device_id", "device-7"}, {"write_id", writeId}};
}
QJsonObject bumpBody(int order) {
    return QJsonObject{{"order_id", QStringLiteral("o%1").arg(order)},
                       {"status", "served"},
                       {"device_id", "device-7"},
                       {"write_id", QStringLiteral("bump-%1").arg(order)}};
}

QStringList writeIds(const QList<FakeRequest> &requests) {
    QStringList ids;
    for (const FakeRequest &request : requests) ids << request.json().value("write_id").toString();
    return ids;
}

// Every route of the suite applies once per key; a bump of any order id is served by one prefix route.
void serveWrites(FakeMaster &master) {
    master.on("POST", itemsT1).handle(master.applyOncePerKey());
    master.on("POST", fireT1).handle(master.applyOncePerKey());
    master.onPrefix("POST", "/api/kds/orders/").handle(master.applyOncePerKey());
}

const RpcOptions queueable{.queueOnNetworkFailure = true};

struct Totals {
    int queued = 0, replayed = 0, applied = 0, repeatedKeys = 0, evicted = 0, lost = 0, appliedTwice = 0;
};
Totals grand;

// Checks and prints one scenario's totals: `expected` are the write ids that must reach the master, once
// each.
bool account(const char *scenario, const FakeMaster &master, int queued, int replayed, int evicted,
             const QStringList &expected) {
    const QStringList applied = writeIds(master.appliedWrites());
    const int twice = int(applied.size() - QSet<QString>(applied.cbegin(), applied.cend()).size());
    int lost = 0;
    for (const QString &id : expected) lost += applied.contains(id) ? 0 : 1;
    qInfo().noquote() << QStringLiteral(
                             "%1: queued %2, replayed %3, applied %4, keys repeated %5, evicted %6, "
                             "lost %7, applied twice %8")
                             .arg(QString::fromLatin1(scenario))
                             .arg(queued)
                             .arg(replayed)
                             .arg(applied.size())
                             .arg(master.repeatedKeyCount())
                             .arg(evicted)
                             .arg(lost)
                             .arg(twice);
    grand.queued += queued;
    grand.replayed += replayed;
    grand.applied += int(applied.size());
    grand.repeatedKeys += master.repeatedKeyCount();
    grand.evicted += evicted;
    grand.lost += lost;
    grand.appliedTwice += twice;
    return lost == 0 && twice == 0 && applied.size() == expected.size();
}

bool isQueued(const std::optional<RpcOutcome> &outcome) {
    return outcome && outcome->result.value("queued").toBool() && outcome->result.value("success") == false;
}

} // namespace

class TestOutboxFaults : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { drainEvents(); }
    void cleanupTestCase() {
        qInfo().noquote() << QStringLiteral(
                                 "fault suite totals: queued %1, replayed %2, applied %3, keys repeated "
                                 "%4, evicted %5, lost %6, applied twice %7")
                                 .arg(grand.queued)
                                 .arg(grand.replayed)
                                 .arg(grand.applied)
                                 .arg(grand.repeatedKeys)
                                 .arg(grand.evicted)
                                 .arg(grand.lost)
                                 .arg(grand.appliedTwice);
    }

    // A line write, a kitchen send and a bump while the master is down: queued, then replayed once, in order.
    void masterDownDuringWrites() {
        FakeMaster master;
        QVERIFY(master.isListening());
        serveWrites(master);
        Stores stores;
        RequestsRig rig(stores);
        rig.useMaster(master);
        master.stop();

        QStringList keys;
        for (const auto &[path, body] : QList<std::pair<QString, QJsonObject>>{
                 {itemsT1, itemsBody("items", 2)}, {fireT1, fireBody("fire")}, {bumpPath(1), bumpBody(1)}}) {
            const auto outcome = rig.post(path, body, queueable);
            QVERIFY(isQueued(outcome));
            keys << outcome->result.value("idempotency_key").toString();
        }
        QCOMPARE(rig.outbox->size(), 3);

        QVERIFY(master.restart());
        const auto flushed = rig.flush();
        QVERIFY(flushed);
        QCOMPARE(flushed->accepted, 3);
        QCOMPARE(writeIds(master.appliedWrites()), (QStringList{"items", "fire", "bump-1"}));
        for (const QString &key : keys) QCOMPARE(master.timesApplied(key), 1);
        // Each replayed write carries its key in the body and in the header.
        for (const FakeRequest &request : master.requests())
            QCOMPARE(request.json().value("idempotency_key").toString(),
                     QString::fromUtf8(request.header("X-Idempotency-Key")));
        QVERIFY(rig.outbox->isEmpty());
        QVERIFY(!stores.secure->contains(OfflineOutbox::storageKey()));
        QCOMPARE(rig.applied.size(), 3);
        QCOMPARE(rig.applied.at(2).kind, OutboxReplayApplication::Kind::kitchenOrderBumped);
        QCOMPARE(rig.applied.at(2).kitchenPayload.value("order_id").toString(), QStringLiteral("o1"));
        QVERIFY(account("master down", master, 3, 3, 0, {"items", "fire", "bump-1"}));
    }

    // 500 answers: the write is queued, a replay that meets another 500 stops and keeps it, the next one
    // delivers it once.
    void serverErrors() {
        FakeMaster master;
        QVERIFY(master.isListening());
        master.on("POST", itemsT1).json(500, QJsonObject{}).times(2).handle(master.applyOncePerKey());
        Stores stores;
        RequestsRig rig(stores);
        rig.useMaster(master);

        const auto outcome = rig.post(itemsT1, itemsBody("items", 1), queueable);
        QVERIFY(isQueued(outcome));
        QCOMPARE(outcome->result.value("status_code").toInt(), 500);
        const QString key = outcome->result.value("idempotency_key").toString();

        const auto first = rig.flush();
        QVERIFY(first);
        QCOMPARE(first->accepted, 0);
        QCOMPARE(rig.outbox->size(), 1);
        const auto second = rig.flush();
        QVERIFY(second);
        QCOMPARE(second->accepted, 1);
        QCOMPARE(master.timesReceived(key), 1);
        QVERIFY(rig.outbox->isEmpty());
        QVERIFY(account("500 answers", master, 1, 2, 0, {"items"}));
    }

    // The master applies the write but answers after the deadline: the write is queued with its key, and the
    // replay with the same key is not applied again.
    void timeOutAfterApplied() {
        FakeMaster master;
        QVERIFY(master.isListening());
        master.on("POST", fireT1).handle(master.applyOncePerKey([](const FakeRequest &, bool applied) {
            FakeReply reply = FakeReply::json(200, QJsonObject{{"success", true}});
            if (applied) reply.after(2000);
            return reply;
        }));
        Stores stores;
        RequestsRig rig(stores, std::chrono::milliseconds(300));
        rig.useMaster(master);

        const auto outcome = rig.post(fireT1, fireBody("fire"), queueable);
        QVERIFY(isQueued(outcome));
        const QString key = outcome->result.value("idempotency_key").toString();
        QCOMPARE(master.timesApplied(key), 1);

        const auto flushed = rig.flush();
        QVERIFY(flushed);
        QCOMPARE(flushed->accepted, 1);
        QCOMPARE(master.timesReceived(key), 2);
        QCOMPARE(master.timesApplied(key), 1);
        QCOMPARE(master.repeatedKeyCount(), 1);
        QVERIFY(account("time-out after apply", master, 1, 1, 0, {"fire"}));
    }

    // A terminal restarted with a full outbox: a new outbox and request path over the same stores replay it.
    void restartWithFullOutbox() {
        FakeMaster master;
        QVERIFY(master.isListening());
        serveWrites(master);
        Stores stores;
        QStringList keys;
        QStringList expected;
        {
            RequestsRig before(stores); // no master set: every write waits
            for (int i = 0; i < OfflineOutbox::capacity; ++i) {
                const auto outcome = before.post(bumpPath(i), bumpBody(i), queueable);
                QVERIFY(isQueued(outcome));
                keys << outcome->result.value("idempotency_key").toString();
                expected << QStringLiteral("bump-%1").arg(i);
            }
        }
        RequestsRig after(stores);
        QVERIFY(RequestsRig::run(after.outbox->load()));
        QCOMPARE(after.outbox->size(), OfflineOutbox::capacity);
        after.useMaster(master);
        const auto flushed = after.flush();
        QVERIFY(flushed);
        QCOMPARE(flushed->accepted, OfflineOutbox::capacity);
        QCOMPARE(writeIds(master.appliedWrites()), expected);
        for (const QString &key : keys) QCOMPARE(master.timesApplied(key), 1);
        QVERIFY(!stores.secure->contains(OfflineOutbox::storageKey()));
        QVERIFY(account("restart with a full outbox", master, OfflineOutbox::capacity,
                        OfflineOutbox::capacity, 0, expected));
    }

    // 250 writes while the master is down: the oldest 50 are evicted (each with a debug line), the other 200
    // are replayed once, in order.
    void moreWritesThanTheOutboxHolds() {
        FakeMaster master;
        QVERIFY(master.isListening());
        serveWrites(master);
        Stores stores;
        RequestsRig rig(stores);
        rig.useMaster(master);
        master.stop();
        QStringList expected;
        qsizetype evictions = 0;
        {
            DebugCapture debug;
            for (int i = 0; i < 250; ++i) {
                QVERIFY(isQueued(rig.post(bumpPath(i), bumpBody(i), queueable)));
                if (i >= 50) expected << QStringLiteral("bump-%1").arg(i);
            }
            evictions = std::count_if(
                DebugCapture::lines().cbegin(), DebugCapture::lines().cend(),
                [](const QString &l) { return l.contains("Offline outbox full (200 entries)"); });
        }
        QCOMPARE(evictions, 50);
        QCOMPARE(rig.outbox->size(), 200);
        QVERIFY(master.restart());
        const auto flushed = rig.flush();
        QVERIFY(flushed);
        QCOMPARE(flushed->accepted, 200);
        QCOMPARE(writeIds(master.appliedWrites()), expected);
        QVERIFY(account("250 queued writes", master, 250, 200, int(evictions), expected));
    }

    // Line lists of one table queued offline: only the newest reaches the master, before a kitchen send that
    // was queued after the first of them.
    void lineListsOfOneTable_data() {
        QTest::addColumn<bool>("fireBetween");
        QTest::newRow("two line lists") << false;
        QTest::newRow("a kitchen send between them") << true;
    }
    void lineListsOfOneTable() {
        QFETCH(bool, fireBetween);
        FakeMaster master;
        QVERIFY(master.isListening());
        serveWrites(master);
        Stores stores;
        RequestsRig rig(stores);
        rig.useMaster(master);
        master.stop();
        const auto older = rig.post(itemsT1, itemsBody("items-1", 1), queueable);
        QVERIFY(isQueued(older));
        if (fireBetween) QVERIFY(isQueued(rig.post(fireT1, fireBody("fire"), queueable)));
        QVERIFY(isQueued(rig.post(itemsT1, itemsBody("items-2", 2), queueable)));
        QCOMPARE(rig.outbox->size(), fireBetween ? 2 : 1);

        QVERIFY(master.restart());
        const auto flushed = rig.flush();
        QVERIFY(flushed);
        const QStringList expected = fireBetween ? QStringList{"items-2", "fire"} : QStringList{"items-2"};
        QCOMPARE(writeIds(master.appliedWrites()), expected);
        QCOMPARE(master.timesReceived(older->result.value("idempotency_key").toString()), 0);
        QCOMPARE(master.lastRequest("POST", itemsT1).json().value("items").toArray().size(), 2);
        QVERIFY(account(fireBetween ? "line lists around a kitchen send" : "two line lists of one table",
                        master, fireBetween ? 3 : 2, int(expected.size()), 0, expected));
    }

    // A write the master refuses for good on replay is dropped with a trace; the next ones still go.
    void refusedOnReplay() {
        FakeMaster master;
        QVERIFY(master.isListening());
        serveWrites(master);
        master.on("POST", itemsT1)
            .json(409, QJsonObject{{"error_code", "STALE_TAB"}, {"message", "Version dépassée"}});
        Stores stores;
        RequestsRig rig(stores);
        QVERIFY(isQueued(rig.post(itemsT1, itemsBody("items", 1), queueable)));
        QVERIFY(isQueued(rig.post(bumpPath(1), bumpBody(1), queueable)));
        rig.useMaster(master);
        DebugCapture debug;
        const auto flushed = rig.flush();
        QVERIFY(flushed);
        QCOMPARE(flushed->accepted, 1);
        QCOMPARE(flushed->refused, 1);
        QCOMPARE(flushed->lastRpcError, std::optional<QString>(QStringLiteral("Version dépassée")));
        QVERIFY(debug.containsText(QStringLiteral("Outbox replay: the master refused ") + itemsT1 +
                                   QStringLiteral(" (HTTP 409")));
        QVERIFY(rig.outbox->isEmpty());
        QCOMPARE(writeIds(master.appliedWrites()), (QStringList{"bump-1"}));
    }

    // A refused lease stops the replay: the authentication rules get the answer, the entries stay.
    void refusedLeaseOnReplay() {
        FakeMaster master;
        QVERIFY(master.isListening());
        serveWrites(master);
        master.on("POST", itemsT1).json(401, fakemaster::refusal("INVALID_LEASE"));
        Stores stores;
        RequestsRig rig(stores);
        QVERIFY(isQueued(rig.post(itemsT1, itemsBody("items", 1), queueable)));
        QVERIFY(isQueued(rig.post(bumpPath(1), bumpBody(1), queueable)));
        rig.useMaster(master);
        const auto flushed = rig.flush();
        QVERIFY(flushed);
        QCOMPARE(flushed->accepted, 0);
        QCOMPARE(rig.rejections.size(), 1);
        QCOMPARE(rig.rejections.first().second, 401);
        QCOMPARE(rig.outbox->size(), 2);
        QCOMPARE(master.requestCount(), 1);
    }

    // An answer the applier cannot read pauses the replay; the entry it answered stays removed and counted.
    void unreadableAnswerPauses() {
        FakeMaster master;
        QVERIFY(master.isListening());
        serveWrites(master);
        master.on("POST", itemsT1).handle(master.applyOncePerKey([](const FakeRequest &, bool) {
            return FakeReply::json(200, QJsonObject{{"success", true}, {"tab_version", "neuf"}});
        }));
        Stores stores;
        RequestsRig rig(stores);
        QVERIFY(isQueued(rig.post(itemsT1, itemsBody("items", 1), queueable)));
        QVERIFY(isQueued(rig.post(bumpPath(1), bumpBody(1), queueable)));
        rig.useMaster(master);
        DebugCapture debug;
        const auto flushed = rig.flush();
        QVERIFY(flushed);
        QCOMPARE(flushed->accepted, 1);
        QCOMPARE(rig.outbox->size(), 1);
        QVERIFY(debug.anyLineStartsWith(QStringLiteral("[ZelvoSatelliteClient] Outbox replay paused on ") +
                                        itemsT1));
        const auto next = rig.flush();
        QVERIFY(next && next->accepted == 1);
        QCOMPARE(writeIds(master.appliedWrites()), (QStringList{"items", "bump-1"}));
    }

    // Nothing is sent in demo mode, without a master, or while another replay runs.
    void replayGuards_data() {
        QTest::addColumn<QString>("guard");
        QTest::newRow("demo mode") << QStringLiteral("demo");
        QTest::newRow("no master") << QStringLiteral("none");
        QTest::newRow("replay under way") << QStringLiteral("running");
    }
    void replayGuards() {
        QFETCH(QString, guard);
        FakeMaster master;
        QVERIFY(master.isListening());
        master.onPrefix("POST", "/api/kds/orders/").silence();
        Stores stores;
        RequestsRig rig(stores);
        QVERIFY(isQueued(rig.post(bumpPath(1), bumpBody(1), queueable)));
        if (guard != QStringLiteral("none")) rig.useMaster(master);
        rig.context.demoMode = guard == QStringLiteral("demo");
        std::optional<Started<FlushOutcome>> running;
        if (guard == QStringLiteral("running")) {
            running = start(rig.path->flushOfflineOutbox({}));
            QTRY_COMPARE(master.heldCount(), 1);
            QVERIFY(rig.path->isFlushing());
        }
        const auto flushed = rig.flush();
        QVERIFY(flushed);
        QCOMPARE(flushed->accepted, 0);
        QCOMPARE(master.requestCount(), running ? 1 : 0);
        QCOMPARE(rig.outbox->size(), 1);
        if (running) {
            QVERIFY(master.answerHeld(FakeReply::json(200, QJsonObject{{"success", true}})));
            QTRY_VERIFY(running->done());
            QCOMPARE(running->value().accepted, 1);
            QVERIFY(!rig.path->isFlushing());
        }
    }

    // ---- The client as a whole ----

    // The terminal restarted with a full outbox: a second client over the same preferences and secure store
    // loads it at start-up and replays it once it reaches the stored master.
    void clientRestartedWithFullOutbox() {
        FakeMaster master;
        QVERIFY(master.isListening());
        serveWrites(master);
        master.on("POST", "/api/mesh/auth").json(200, fakemaster::authOk());
        Stores stores;
        QStringList keys;
        QStringList expected;
        {
            ZelvoSatelliteClient before(stores.ownParts()); // no master: every write waits
            LinkTestAccess access(before);
            for (int i = 0; i < OfflineOutbox::capacity; ++i) {
                const auto result = RequestsRig::run(access.postRpc(bumpPath(i), bumpBody(i), queueable));
                QVERIFY(result && result->value("queued").toBool());
                keys << result->value("idempotency_key").toString();
                expected << QStringLiteral("bump-%1").arg(i);
            }
            QCOMPARE(access.offlineOutbox().size(), OfflineOutbox::capacity);
        }
        stores.setStoredMaster(master, fakemaster::validLease());

        ZelvoSatelliteClient after(stores.ownParts());
        LinkTestAccess access(after);
        const auto init = start(after.init());
        QTRY_VERIFY_WITH_TIMEOUT(init.done(), 30000);
        QCOMPARE(after.connectionState(), SatelliteConnectionState::connected);
        QVERIFY(access.offlineOutbox().isEmpty());
        QCOMPARE(writeIds(master.appliedWrites()), expected);
        for (const QString &key : keys) QCOMPARE(master.timesApplied(key), 1);
        QVERIFY(!stores.secure->contains(OfflineOutbox::storageKey()));
        QVERIFY(account("client restarted with a full outbox", master, OfflineOutbox::capacity,
                        OfflineOutbox::capacity, 0, expected));
    }

    // The master goes away for good: the writes made meanwhile wait, the reconnect loop fails over to the
    // standby the snapshot named (127.0.0.2), which becomes the stored master and gets every write once.
    void failoverToTheStandby() {
        FakeMaster standby;
        QVERIFY(standby.listenOn(QHostAddress(QStringLiteral("127.0.0.2")), 0));
        serveWrites(standby);
        standby.on("POST", "/api/mesh/auth").json(200, fakemaster::authOk());
        standby.on("GET", "/api/snapshot").json(200, QJsonObject{{"snapshot", QJsonObject{}}});
        FakeMaster primary;
        QVERIFY(primary.isListening());
        serveWrites(primary);
        const QString standbyUrl = QStringLiteral("http://127.0.0.2:%1").arg(standby.port());
        primary.on("POST", "/api/mesh/auth")
            .json(200,
                  fakemaster::authOk({.snapshot = QJsonObject{{"standby_secondary_host_url", standbyUrl}}}));

        Stores stores;
        ZelvoSatelliteClient::Timings timings = fastTimings();
        timings.reconnectStep = std::chrono::milliseconds(50);
        timings.failoverProbeDeadline = std::chrono::milliseconds(500);
        ZelvoSatelliteClient client(stores.ownParts(timings));
        LinkTestAccess access(client);
        const auto connected = start(client.connectToMaster(primary.host(), primary.port()));
        QTRY_VERIFY(connected.done());
        QVERIFY(connected.value());

        primary.stop();
        int queued = 0;
        for (const auto &[path, body] : QList<std::pair<QString, QJsonObject>>{
                 {itemsT1, itemsBody("items", 2)}, {bumpPath(1), bumpBody(1)}}) {
            const auto result = RequestsRig::run(access.postRpc(path, body, queueable));
            QVERIFY(result);
            queued += result->value("queued").toBool() ? 1 : 0;
        }

        QTRY_COMPARE_WITH_TIMEOUT(client.masterIp(), std::optional<QString>(QStringLiteral("127.0.0.2")),
                                  15000);
        QTRY_COMPARE_WITH_TIMEOUT(client.connectionState(), SatelliteConnectionState::connected, 15000);
        QTRY_VERIFY(access.offlineOutbox().isEmpty());
        QCOMPARE(client.masterPort(), int(standby.port()));
        QCOMPARE(stores.pref(ZelvoSatelliteClient::_kMasterIp()).toString(), QStringLiteral("127.0.0.2"));
        QCOMPARE(writeIds(standby.appliedWrites()), (QStringList{"items", "bump-1"}));
        QVERIFY(primary.appliedWrites().isEmpty());
        QVERIFY(account("failover to a standby on 127.0.0.2", standby, queued, queued, 0,
                        QStringList{"items", "bump-1"}));
    }
};

QTEST_GUILESS_MAIN(TestOutboxFaults)
#include "tst_outboxfaults.moc"
