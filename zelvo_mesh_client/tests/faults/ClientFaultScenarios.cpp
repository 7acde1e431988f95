// The fault suite's scenarios of the client as a whole: a restart with a full outbox, the failover to a
// standby, answers that come back after a reconnect to the same master, a server error while the link
// stays up, a live write made while the replay runs, a retry overtaken by the user's own connect, an
// answer older than the tab it would replace, and a supervisor check whose answer was dropped.
#include "FakeMasterAnswers.h"
#include "FaultTally.h"
#include "FaultWrites.h"
#include "OutboxFaultsSuite.h"
#include "RequestsTestRig.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>

using namespace testkit;
using namespace faults;

namespace {

const QString itemsT2 = QStringLiteral("/api/waiter/tables/T2/items");

QJsonObject line(const char *lineId, double quantity) {
    return QJsonObject{
        {"line_id", lineId}, {"product_id", 12}, {"quantity", quantity}, {"unit_price_ttc", 5}};
}

// T1 occupied with one line at version 4; T2 free.
QJsonObject snapshot() {
    return QJsonObject{
        {"products", QJsonArray{QJsonObject{{"id", 12}, {"label", "Soupe"}, {"price_ttc", 5}}}},
        {"tables", QJsonArray{QJsonObject{{"id", "T1"}, {"status", "occupied"}},
                              QJsonObject{{"id", "T2"}, {"status", "free"}}}},
        {"open_order_tabs",
         QJsonArray{
             QJsonObject{{"table_id", "T1"}, {"tab_version", 4}, {"items", QJsonArray{line("L1", 1)}}}}},
    };
}

// An outbox a terminal stored before it stopped: line lists named by their waiter.
void storeLineLists(const Stores &stores, const QList<std::pair<QString, QString>> &tablesAndLabels) {
    QJsonArray entries;
    for (const auto &[table, label] : tablesAndLabels) {
        const QString key = QStringLiteral("k-") + label;
        entries.append(QJsonObject{{"idempotency_key", key},
                                   {"path", QStringLiteral("/api/waiter/tables/%1/items").arg(table)},
                                   {"body", QJsonObject{{"table_id", table},
                                                        {"items", QJsonArray{}},
                                                        {"waiter_name", label},
                                                        {"idempotency_key", key}}},
                                   {"created_at", "2024-05-01T12:00:00"}});
    }
    stores.secure->setValue(OfflineOutbox::storageKey(),
                            QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact)));
}

// A ledger route whose answers wait until the test gives them (FakeMaster::answerHeld).
FakeMaster::LedgerAnswer heldAnswers() {
    return [](const FakeRequest &, bool) { return FakeReply::silence(); };
}

} // namespace

// The terminal restarted with a full outbox: a second client over the same preferences and secure store
// loads it at start-up and replays it once it reaches the stored master.
void TestOutboxFaults::clientRestartedWithFullOutbox() {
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
            QVERIFY(faults::isQueued(result));
            keys << result->result.value("idempotency_key").toString();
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
    QCOMPARE(faults::labelsOf(master.appliedWrites()), expected);
    for (const QString &key : keys) QCOMPARE(master.timesApplied(key), 1);
    QVERIFY(!stores.secure->contains(OfflineOutbox::storageKey()));
    QVERIFY(
        account("client restarted with a full outbox", master,
                Figures{.queued = OfflineOutbox::capacity, .replayed = OfflineOutbox::capacity, .evicted = 0},
                expected));
}

// The master goes away for good: the writes made meanwhile wait, the reconnect loop fails over to the
// standby the snapshot named (127.0.0.2), which becomes the stored master and gets every write once.
void TestOutboxFaults::failoverToTheStandby() {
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
        .json(200, fakemaster::authOk({.snapshot = QJsonObject{{"standby_secondary_host_url", standbyUrl}}}));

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
    for (const auto &[path, body] : QList<std::pair<QString, QJsonObject>>{{itemsT1, itemsBody("items", 2)},
                                                                           {bumpPath(1), bumpBody(1)}}) {
        const auto result = RequestsRig::run(access.postRpc(path, body, queueable));
        QVERIFY(result);
        queued += faults::isQueued(result) ? 1 : 0;
    }

    QTRY_COMPARE_WITH_TIMEOUT(client.masterIp(), std::optional<QString>(QStringLiteral("127.0.0.2")), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(client.connectionState(), SatelliteConnectionState::connected, 15000);
    QTRY_VERIFY(access.offlineOutbox().isEmpty());
    QCOMPARE(client.masterPort(), int(standby.port()));
    QCOMPARE(stores.pref(ZelvoSatelliteClient::_kMasterIp()).toString(), QStringLiteral("127.0.0.2"));
    QCOMPARE(faults::labelsOf(standby.appliedWrites()), (QStringList{"items", "bump-1"}));
    QVERIFY(primary.appliedWrites().isEmpty());
    QVERIFY(account("failover to a standby on 127.0.0.2", standby,
                    Figures{.queued = queued, .replayed = queued, .evicted = 0},
                    QStringList{"items", "bump-1"}));
}

// A line list and a payment sent before a reconnect to the same master (the stream dropped and came back)
// and answered after it: the master took both, so the client reports both taken and applies them.
void TestOutboxFaults::answersAfterAReconnectToTheSameMaster() {
    FakeMaster master;
    QVERIFY(master.isListening());
    master.on("POST", "/api/waiter/tables/T1/items").handle(master.applyOncePerKey(heldAnswers()));
    master.on("POST", "/api/waiter/tables/pay").handle(master.applyOncePerKey(heldAnswers()));
    master.on("POST", "/api/mesh/auth").json(200, fakemaster::authOk({.snapshot = snapshot()}));
    Stores stores;
    ZelvoSatelliteClient client(stores.options());
    const auto connected = start(client.connectToMaster(master.host(), master.port()));
    QTRY_VERIFY(connected.done());
    QVERIFY(connected.value());

    const QList<CartItem> lines = client.openTableItems().value("T1");
    const auto synced = start(client.syncTableItems("T1", lines, {.waiterName = "list-1"}));
    QTRY_COMPARE(master.heldCount(), 1);
    const auto paid = start(client.payTable(
        {.idempotencyKey = "pay-key", .method = "card", .tableId = "T1", .waiterName = "pay-1"}));
    QTRY_COMPARE(master.heldCount(), 2);

    const auto again = start(client.connectToMaster(master.host(), master.port()));
    QTRY_VERIFY(again.done());
    QVERIFY(again.value());
    QVERIFY(master.answerHeld(FakeReply::json(200, QJsonObject{{"success", true}, {"tab_version", 5}})));
    QVERIFY(master.answerHeld(FakeReply::json(
        200, QJsonObject{{"success", true}, {"ticket_ref", "TK-9"}, {"table_status", "free"}})));
    QTRY_VERIFY(synced.done() && paid.done());
    const int misreported = (synced.value().ok() ? 0 : 1) + (paid.value().ok() ? 0 : 1);
    QCOMPARE(client.tables().at(0).status(), TableStatus::free);
    QVERIFY(!client.openTableItems().contains("T1"));
    QVERIFY(account("answers after a reconnect to the same master", master,
                    Figures{.misreported = misreported}, {"list-1", "pay-1"}));
}

// A line list that meets a 503 while the link stays up waits in the outbox, and leaves it on the replay's
// own timer as soon as the master takes writes again, with no reconnect.
void TestOutboxFaults::serverErrorWhileTheLinkStaysUp() {
    FakeMaster master;
    QVERIFY(master.isListening());
    master.on("POST", itemsT1).json(503, QJsonObject{}).handle(master.applyOncePerKey());
    master.on("POST", "/api/mesh/auth").json(200, fakemaster::authOk({.snapshot = snapshot()}));
    Stores stores;
    ZelvoSatelliteClient::Timings timings = fastTimings();
    timings.outboxReplayRetry = std::chrono::milliseconds(50);
    ZelvoSatelliteClient client(stores.ownParts(timings));
    LinkTestAccess access(client);
    const auto connected = start(client.connectToMaster(master.host(), master.port()));
    QTRY_VERIFY(connected.done());
    QVERIFY(connected.value());

    const QList<CartItem> lines = client.openTableItems().value("T1");
    const auto synced = start(client.syncTableItems("T1", lines, {.waiterName = "list-503"}));
    QTRY_VERIFY(synced.done());
    QCOMPARE(synced.value().status, WriteStatus::queuedOffline);
    QVERIFY(client.lastWriteQueuedOffline());
    QTRY_VERIFY(access.offlineOutbox().isEmpty());
    QCOMPARE(master.requestCount("POST", "/api/mesh/auth"), 1);
    QCOMPARE(client.connectionState(), SatelliteConnectionState::connected);
    QVERIFY(account("a server error while the link stays up", master, Figures{.queued = 1, .replayed = 1},
                    {"list-503"}));
}

// Writes of one table reach the master in the order they were made: a line list made while the replay
// still sends another table's entry waits behind the table's own queued list.
void TestOutboxFaults::liveWriteBehindTheReplay() {
    FakeMaster master;
    QVERIFY(master.isListening());
    master.on("POST", itemsT2).handle(master.applyOncePerKey(heldAnswers()));
    master.on("POST", itemsT1).handle(master.applyOncePerKey());
    master.on("POST", "/api/mesh/auth").json(200, fakemaster::authOk({.snapshot = snapshot()}));
    Stores stores;
    stores.setStoredMaster(master, fakemaster::validLease());
    storeLineLists(stores, {{"T2", "old-T2"}, {"T1", "old-T1"}});
    ZelvoSatelliteClient client(stores.ownParts());
    LinkTestAccess access(client);
    const auto init = start(client.init());
    QTRY_COMPARE(master.heldCount(), 1);

    const auto live = start(client.syncTableItems("T1", {}, {.waiterName = "live-T1"}));
    QVERIFY(master.answerHeld(FakeReply::json(200, QJsonObject{{"success", true}})));
    QTRY_VERIFY(live.done() && init.done());
    QVERIFY(access.offlineOutbox().isEmpty());
    QCOMPARE(labelsOf(master.requestsTo("POST", itemsT1)), (QStringList{"old-T1", "live-T1"}));
    QVERIFY(account("a live write made while the replay runs", master,
                    Figures{.queued = 2, .replayed = 2, .misreported = live.value().ok() ? 0 : 1},
                    {"old-T2", "old-T1", "live-T1"}));
}

// The reconnect loop's second retry waits for the old master when the user chooses another one. The
// retry, overtaken, ends there: no failover takes the link to the standby, and the user's master gets the
// next write.
void TestOutboxFaults::supersededRetryLeavesTheChosenMaster() {
    FakeMaster standby;
    QVERIFY(standby.listenOn(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    standby.on("POST", "/api/mesh/auth").json(200, fakemaster::authOk());
    standby.on("GET", "/api/snapshot").json(200, QJsonObject{{"snapshot", QJsonObject{}}});
    serveWrites(standby);
    FakeMaster primary;
    QVERIFY(primary.isListening());
    const QString standbyUrl = QStringLiteral("http://127.0.0.2:%1").arg(standby.port());
    primary.on("POST", "/api/mesh/auth")
        .json(200, fakemaster::authOk({.snapshot = QJsonObject{{"standby_secondary_host_url", standbyUrl}}}))
        .json(500, QJsonObject{})
        .silence();
    FakeMaster chosen;
    QVERIFY(chosen.isListening());
    chosen.on("POST", "/api/mesh/auth").silence();
    serveWrites(chosen);

    Stores stores;
    ZelvoSatelliteClient::Timings timings = fastTimings();
    timings.reconnectStep = std::chrono::milliseconds(50);
    timings.failoverProbeDeadline = std::chrono::milliseconds(500);
    ZelvoSatelliteClient client(stores.ownParts(timings));
    const auto connected = start(client.connectToMaster(primary.host(), primary.port()));
    QTRY_VERIFY(connected.done());
    QVERIFY(connected.value());

    // The stream drops; the first retry is refused, the second waits for its answer.
    primary.abortWebSockets();
    QTRY_COMPARE_WITH_TIMEOUT(primary.heldCount(), 1, 10000);
    const auto chosing = start(client.connectToMaster(chosen.host(), chosen.port()));
    QTRY_COMPARE(chosen.heldCount(), 1);
    {
        DebugCapture debug;
        QVERIFY(primary.answerHeld(FakeReply::json(500, QJsonObject{})));
        QTRY_VERIFY(debug.containsText(QStringLiteral("Reconnect attempt overtaken by another connect")) ||
                    standby.requestCount() > 0);
    }
    QCOMPARE(standby.requestCount(), 0);

    QVERIFY(chosen.answerHeld(FakeReply::json(200, fakemaster::authOk())));
    QTRY_VERIFY(chosing.done());
    QVERIFY(chosing.value());
    QCOMPARE(client.masterPort(), int(chosen.port()));
    const auto bumped = start(client.bumpKitchenOrder("o1"));
    QTRY_VERIFY(bumped.done());
    QVERIFY(account("a retry overtaken by the user's own connect", chosen,
                    Figures{.misreported = bumped.value().ok() ? 0 : 1}, {"o1"}));
    QVERIFY(standby.appliedWrites().isEmpty());
}

// A line list's answer comes back after another terminal's change of the same tab reached this one (a
// higher version): the newer tab stays, nothing of the other terminal's lines is lost here.
void TestOutboxFaults::lateAnswerWithAnOlderTabVersion() {
    FakeMaster master;
    QVERIFY(master.isListening());
    master.on("POST", itemsT1).handle(master.applyOncePerKey(heldAnswers()));
    Stores stores;
    master.on("POST", "/api/mesh/auth").json(200, fakemaster::authOk({.snapshot = snapshot()}));
    ZelvoSatelliteClient client(stores.options());
    const auto connected = start(client.connectToMaster(master.host(), master.port()));
    QTRY_VERIFY(connected.done());
    QVERIFY(connected.value());

    const QList<CartItem> lines = client.openTableItems().value("T1");
    const auto synced = start(client.syncTableItems("T1", lines, {.waiterName = "list-late"}));
    QTRY_COMPARE(master.heldCount(), 1);
    master.push("OPEN_TAB_UPDATED", QJsonObject{{"table_id", "T1"},
                                                {"tab_version", 6},
                                                {"items", QJsonArray{line("L1", 1), line("L-other", 2)}}});
    QVERIFY(settleFrames(master));
    QVERIFY(master.answerHeld(FakeReply::json(
        200, QJsonObject{{"success", true}, {"tab_version", 5}, {"items", QJsonArray{line("L1", 1)}}})));
    QTRY_VERIFY(synced.done());
    QCOMPARE(client.openTableVersionFor("T1"), std::optional<qint64>(6));
    const int linesHere = int(client.openTableItems().value("T1").size());
    QVERIFY(account("an answer older than the tab it would replace", master,
                    Figures{.misreported = synced.value().ok() ? 0 : 1, .lostHere = 2 - linesHere},
                    {"list-late"}));
}

// A supervisor check the master authorised, whose answer came after the terminal left for the demo: the
// client cannot speak for it, and must not call the PIN wrong.
void TestOutboxFaults::supervisorCheckWhoseAnswerWasDropped() {
    FakeMaster master;
    Stores stores;
    auto client = connectedClient(master, stores);
    QVERIFY(client);
    master.on("POST", "/api/kiosk/verify-supervisor-pin").silence();
    const auto check = start(client->verifySupervisorPin(QStringLiteral("2468")));
    QTRY_COMPARE(master.heldCount(), 1);
    client->enterDemoMode();
    QVERIFY(master.answerHeld(FakeReply::json(200, QJsonObject{{"success", true}, {"authorized", true}})));
    QTRY_VERIFY(check.done());
    QVERIFY(!check.value().answer.success);
    const bool calledWrong = check.value().answer.message == QStringLiteral("Code PIN superviseur invalide.");
    QVERIFY(account("a supervisor check whose answer was dropped", master,
                    Figures{.misreported = calledWrong ? 1 : 0}, {}));
}
