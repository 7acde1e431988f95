// The fault suite's scenarios of the request path and the offline outbox: master down, server errors, a
// time-out after the master applied the write, a restart with a full outbox, more writes than the outbox
// holds, line lists of one table, a secure store that refuses the grown outbox, refusals on replay, and a
// media body past its cap beside a write. The scenarios of the client as a whole are in
// faults/ClientFaultScenarios.cpp.
#include "FakeMasterAnswers.h"
#include "FaultTally.h"
#include "FaultWrites.h"
#include "OutboxFaultsSuite.h"
#include "RequestsTestRig.h"
#include "media/ZelvoMediaCacheService.h"

#include <QDir>
#include <QHostAddress>
#include <QJsonArray>
#include <QSet>
#include <QTemporaryDir>

using namespace testkit;
using namespace faults;

void TestOutboxFaults::cleanup() { drainEvents(); }

void TestOutboxFaults::cleanupTestCase() {
    qInfo().noquote() << QStringLiteral("fault suite totals: ") + faults::totalsLine(faults::grand());
}

// A line write, a kitchen send and a bump while the master is down: queued, then replayed once, in order.
void TestOutboxFaults::masterDownDuringWrites() {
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
    QCOMPARE(faults::labelsOf(master.appliedWrites()), (QStringList{"items", "fire", "bump-1"}));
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
    QVERIFY(account("master down", master, Figures{.queued = 3, .replayed = 3, .evicted = 0},
                    {"items", "fire", "bump-1"}));
}

// 500 answers: the write is queued, a replay that meets another 500 stops and keeps it, the next one
// delivers it once.
void TestOutboxFaults::serverErrors() {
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
    QVERIFY(account("500 answers", master, Figures{.queued = 1, .replayed = 2, .evicted = 0}, {"items"}));
}

// The master applies the write but answers after the deadline: the write is queued with its key, and the
// replay with the same key is not applied again.
void TestOutboxFaults::timeOutAfterApplied() {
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
    QVERIFY(
        account("time-out after apply", master, Figures{.queued = 1, .replayed = 1, .evicted = 0}, {"fire"}));
}

// A terminal restarted with a full outbox: a new outbox and request path over the same stores replay it.
void TestOutboxFaults::restartWithFullOutbox() {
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
    QCOMPARE(faults::labelsOf(master.appliedWrites()), expected);
    for (const QString &key : keys) QCOMPARE(master.timesApplied(key), 1);
    QVERIFY(!stores.secure->contains(OfflineOutbox::storageKey()));
    QVERIFY(
        account("restart with a full outbox", master,
                Figures{.queued = OfflineOutbox::capacity, .replayed = OfflineOutbox::capacity, .evicted = 0},
                expected));
}

// 250 writes while the master is down: the oldest 50 are evicted (each with a debug line), the other 200
// are replayed once, in order.
void TestOutboxFaults::moreWritesThanTheOutboxHolds() {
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
        evictions = debug.countContaining(QStringLiteral("Offline outbox full (200 entries)"));
    }
    QCOMPARE(evictions, 50);
    QCOMPARE(rig.outbox->size(), 200);
    QVERIFY(master.restart());
    const auto flushed = rig.flush();
    QVERIFY(flushed);
    QCOMPARE(flushed->accepted, 200);
    QCOMPARE(faults::labelsOf(master.appliedWrites()), expected);
    QVERIFY(account("250 queued writes", master,
                    Figures{.queued = 250, .replayed = 200, .evicted = int(evictions)}, expected));
}

// Line lists of one table queued offline: a newer one replaces the older one only when nothing of that
// table stands between them. A kitchen send between them stays between: it fires what the first list
// holds, never the lines added after it.
void TestOutboxFaults::lineListsOfOneTable_data() {
    QTest::addColumn<bool>("fireBetween");
    QTest::newRow("two line lists") << false;
    QTest::newRow("a kitchen send between them") << true;
}
void TestOutboxFaults::lineListsOfOneTable() {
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
    QCOMPARE(rig.outbox->size(), fireBetween ? 3 : 1);

    QVERIFY(master.restart());
    const auto flushed = rig.flush();
    QVERIFY(flushed);
    const QStringList expected =
        fireBetween ? QStringList{"items-1", "fire", "items-2"} : QStringList{"items-2"};
    QCOMPARE(faults::labelsOf(master.appliedWrites()), expected);
    QCOMPARE(master.timesReceived(older->result.value("idempotency_key").toString()), fireBetween ? 1 : 0);
    QCOMPARE(master.lastRequest("POST", itemsT1).json().value("items").toArray().size(), 2);
    QVERIFY(account(fireBetween ? "line lists around a kitchen send" : "two line lists of one table", master,
                    Figures{.queued = fireBetween ? 3 : 2, .replayed = int(expected.size())}, expected));
}

// A secure store that refuses the outbox once it grew past its size limit (as a keychain does): the stored
// copy is cleared at the switch to memory, the store is tried again at every change, and a terminal
// restarted after the replay sends nothing again.
void TestOutboxFaults::storeRefusingTheGrownOutboxThenARestart() {
    FakeMaster master;
    QVERIFY(master.isListening());
    serveWrites(master);
    Stores stores;
    QStringList keys;
    {
        RequestsRig before(stores); // no master: every write waits
        for (int i = 1; i <= 2; ++i) {
            const auto outcome = before.post(bumpPath(i), bumpBody(i), queueable);
            QVERIFY(isQueued(outcome));
            keys << outcome->result.value("idempotency_key").toString();
        }
    }
    // Two entries fit the store, three do not.
    stores.secure->setMaxValueLength(stores.secure->value(OfflineOutbox::storageKey())->size() * 5 / 4);
    RequestsRig rig(stores);
    QVERIFY(RequestsRig::run(rig.outbox->load()));
    QCOMPARE(rig.outbox->size(), 2);
    QVERIFY(isQueued(rig.post(bumpPath(3), bumpBody(3), queueable)));
    QVERIFY(rig.outbox->isMemoryOnly());

    rig.useMaster(master);
    const auto flushed = rig.flush();
    QVERIFY(flushed);
    QCOMPARE(flushed->accepted, 3);
    QVERIFY(!stores.secure->contains(OfflineOutbox::storageKey()));

    RequestsRig restarted(stores);
    QVERIFY(RequestsRig::run(restarted.outbox->load()));
    restarted.useMaster(master);
    const auto again = restarted.flush();
    QVERIFY(again);
    QCOMPARE(again->accepted, 0);
    for (const QString &key : keys) QCOMPARE(master.timesReceived(key), 1);
    QCOMPARE(master.repeatedKeyCount(), 0);
    QVERIFY(account("secure store refusing the grown outbox, then a restart", master,
                    Figures{.queued = 3, .replayed = 3}, {"bump-1", "bump-2", "bump-3"}));
}

// A write the master refuses for good on replay is dropped with a trace and the master's text for
// lastRpcError, not counted as taken; the next ones still go. A 2xx answer whose "success" is false is such
// a refusal too.
void TestOutboxFaults::refusedOnReplay_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<QString>("error");
    QTest::newRow("409") << 409 << QJsonObject{{"error_code", "STALE_TAB"}, {"message", "Version dépassée"}}
                         << QStringLiteral("Version dépassée");
    QTest::newRow("200 with success false")
        << 200 << QJsonObject{{"success", false}, {"message", "Table déjà encaissée"}}
        << QStringLiteral("Table déjà encaissée");
}
void TestOutboxFaults::refusedOnReplay() {
    QFETCH(int, status);
    QFETCH(QJsonObject, answer);
    QFETCH(QString, error);
    FakeMaster master;
    QVERIFY(master.isListening());
    serveWrites(master);
    master.on("POST", itemsT1).json(status, answer);
    Stores stores;
    RequestsRig rig(stores);
    QVERIFY(isQueued(rig.post(itemsT1, itemsBody("items", 1), queueable)));
    QVERIFY(isQueued(rig.post(bumpPath(1), bumpBody(1), queueable)));
    rig.useMaster(master);
    std::optional<FlushOutcome> flushed;
    {
        DebugCapture debug;
        flushed = rig.flush();
        QVERIFY(debug.containsText(
            QStringLiteral("Outbox replay: the master refused %1 (HTTP %2").arg(itemsT1).arg(status)));
    }
    QVERIFY(flushed);
    QCOMPARE(flushed->refused, 1);
    QCOMPARE(flushed->lastRpcError, std::optional<QString>(error));
    QVERIFY(rig.outbox->isEmpty());
    // Applied: only what the master took.
    QCOMPARE(rig.applied.size(), 1);
    QCOMPARE(rig.applied.first().kind, OutboxReplayApplication::Kind::kitchenOrderBumped);
    QVERIFY(account(status == 200 ? "a refusal in a 2xx answer on replay" : "a refusal on replay", master,
                    Figures{.queued = 2, .replayed = 2, .misreported = flushed->accepted - 1}, {"bump-1"}));
}

// A refused lease stops the replay: the authentication rules get the answer, the entries stay.
void TestOutboxFaults::refusedLeaseOnReplay() {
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
void TestOutboxFaults::unreadableAnswerPauses() {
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
    QVERIFY(
        debug.anyLineStartsWith(QStringLiteral("[ZelvoSatelliteClient] Outbox replay paused on ") + itemsT1));
    const auto next = rig.flush();
    QVERIFY(next && next->accepted == 1);
    QCOMPARE(faults::labelsOf(master.appliedWrites()), (QStringList{"items", "bump-1"}));
}

// Nothing is sent in demo mode, without a master, or while another replay runs.
void TestOutboxFaults::replayGuards_data() {
    QTest::addColumn<QString>("guard");
    QTest::newRow("demo mode") << QStringLiteral("demo");
    QTest::newRow("no master") << QStringLiteral("none");
    QTest::newRow("replay under way") << QStringLiteral("running");
}
void TestOutboxFaults::replayGuards() {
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

// A media download whose body never ends, past the cache's cap, beside a kitchen bump: the download stops
// reading at the cap and stores nothing, the bump reaches the master once.
void TestOutboxFaults::mediaBodyPastTheCapBesideAWrite() {
    FakeMaster master;
    QVERIFY(master.isListening());
    serveWrites(master);
    constexpr qint64 cap = 64 * 1024;
    master.on("GET", "/api/media/huge.png").unfinished(200, QByteArray(cap + 1, 'x'));
    QTemporaryDir folder;
    ZelvoMediaCacheService media({
        .cacheFolder = folder.path(),
        .masterBaseUrl = [&master] { return std::optional<QString>(master.baseUrl().toString()); },
        .requestHeaders = [] { return MediaRequestHeaders{}; },
        .downloadDeadline = std::chrono::minutes(5),
        .maxFileBytes = cap,
    });
    Stores stores;
    RequestsRig rig(stores);
    rig.useMaster(master);

    const auto synced = start(media.syncManifest({MediaAssetRef().copyWith({.filename = "huge.png"})}));
    QTRY_COMPARE(master.requestCount("GET", "/api/media/huge.png"), 1);
    const auto bumped = rig.post(bumpPath(1), bumpBody(1), queueable);
    QVERIFY(bumped && bumped->result.value("success").toBool());
    QTRY_COMPARE(master.unfinishedOpenCount(), 0);
    QTRY_VERIFY(synced.done());
    QCOMPARE(synced.value(), 0);
    QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    QVERIFY(account("a media body past its cap beside a write", master, Figures{}, {"bump-1"}));
}

QTEST_GUILESS_MAIN(TestOutboxFaults)
