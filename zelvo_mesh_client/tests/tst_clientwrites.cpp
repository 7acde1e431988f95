// The client's live writes against the fake master: the state changes only
// when a write was taken, with one notification; refusals send nothing; the
// whole-list write carries back the lines this terminal could not read; the
// payment is keyed and never queued; late answers of a link left are dropped.
#include "SatelliteClientTestKit.h"

#include "requests/OfflineOutbox.h"
#include "writes/CorrectionRequests.h"
#include "writes/TableOperationRequests.h"
#include "utils/ZelvoCurrency.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

using namespace testkit;
using Client = ZelvoSatelliteClient;

namespace {

// Drives the client's write calls against a fake master and compares four things: the result
// handed to the caller, the client's own state, the requests that were sent and the number of
// change notifications. Live connects a client whose state comes from one small snapshot; a test
// then scripts the master's answer, starts the call, waits for it and checks. For late answers the
// master holds the request with silence() while the test changes the link or the tab, and
// answerHeld() releases it afterwards. The default currency symbol is shared by the process and
// restored after each test.
QJsonObject parseObject(const char *json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// Builds a tab line as the master sends it. Snapshots, answers and events use the same builder, so
// the lines differ just in what a test varies.
QJsonObject line(qint64 productId, double quantity, double price, const char *lineId) {
    return QJsonObject{
        {"product_id", productId}, {"quantity", quantity}, {"unit_price_ttc", price}, {"line_id", lineId}};
}

// The discount is text where a number is expected, which makes this line unreadable for the
// client. The rest is well formed, so it has to be kept aside whole and sent back unchanged.
QJsonObject unreadableLine() {
    QJsonObject bad = line(12, 1, 5, "L-bad");
    bad.insert("discount_percent", "ten");
    return bad;
}

// T1 occupied with one readable line, one line this terminal cannot read and version 4.
QJsonObject snapshot() {
    // The order of the tables matters: the tests reach T1 as tables().at(0) and T2 as
    // tables().at(1). T2 has no open tab, so no version is known for it.
    return QJsonObject{
        {"products", QJsonArray{QJsonObject{{"id", 12}, {"label", "Soupe"}, {"price_ttc", 5}}}},
        {"tables", QJsonArray{QJsonObject{{"id", "T1"}, {"status", "occupied"}},
                              QJsonObject{{"id", "T2"}, {"status", "free"}}}},
        {"open_order_tabs",
         QJsonArray{QJsonObject{{"table_id", "T1"},
                                {"tab_version", 4},
                                {"items", QJsonArray{line(12, 2, 5, "L1"), unreadableLine()}}}}},
    };
}

// One connected client with its master and stores. Members are destroyed in reverse order, so the
// spy goes first, then the client, and the stores and the master it was built on outlive it.
struct Live {
    FakeMaster master;
    Stores stores;
    std::unique_ptr<Client> client;
    std::unique_ptr<QSignalSpy> changed;

    bool connect() {
        // The snapshot travels in the authentication answer, so the tables and the tab are in
        // place once the client is connected.
        client = connectedClient(master, stores.options(), fakemaster::authOk({.snapshot = snapshot()}));
        if (!client) return false;
        // The spy is attached after connecting, so its count starts at zero and the notifications
        // of the connection itself do not disturb the tests.
        changed = std::make_unique<QSignalSpy>(client.get(), &Client::changed);
        return true;
    }
    // Valid only after connect() has returned true; before that there is no spy to ask.
    int notifications() const { return int(changed->count()); }
};

} // namespace

class TestClientWrites : public QObject {
    Q_OBJECT
private slots:
    // Saved before every test function and data row, because connecting a client may change the
    // process-wide symbol.
    void init() { _savedSymbol = ZelvoCurrency::defaultSymbol(); }
    // Draining comes first, so that work left over from the test cannot change the symbol after it
    // was restored.
    void cleanup() {
        drainEvents();
        ZelvoCurrency::setDefaultSymbol(_savedSymbol);
    }

    // ---- Table operations ----

    void openTableAppliesTheAnswersTableOnce() {
        // The answer carries the table as the master now sees it, and the client takes status and
        // guest count from there, with a single notification for both.
        Live t;
        QVERIFY(t.connect());
        t.master.on("POST", "/api/waiter/tables/T2/open")
            .json(200, parseObject(R"({"table": {"id": "T2", "status": "occupied", "guest_count": 3}})"));
        // Waiter 0 stands for "none given": the field must be missing from the request, as checked
        // below, and not be sent as 0.
        const auto run = start(t.client->openTable({.tableId = "T2", .guestCount = 3, .waiterId = 0}));
        QTRY_VERIFY(run.done());
        QCOMPARE(run.value().status, WriteStatus::done);
        QCOMPARE(t.client->tables().at(1).status(), TableStatus::occupied);
        QCOMPARE(t.client->tables().at(1).guestCount(), 3);
        QCOMPARE(t.notifications(), 1);
        const QJsonObject body = t.master.lastRequest("POST", "/api/waiter/tables/T2/open").json();
        QVERIFY(!body.contains("waiter_id"));
        // Opening a table is sent without an idempotency key, neither in the body nor as a header,
        // unlike the line list and the payment further down.
        QVERIFY(!body.contains("idempotency_key"));
        QVERIFY(!t.master.lastRequest("POST", "/api/waiter/tables/T2/open").hasHeader("x-idempotency-key"));

        // A success without a table notifies nobody.
        t.master.on("POST", "/api/waiter/tables/T2/open").json(200, QJsonObject{});
        const auto again = start(t.client->openTable({.tableId = "T2"}));
        QTRY_VERIFY(again.done());
        QVERIFY(again.value().ok());
        // Still 1 from the first call: the second one succeeded, but its answer had nothing to
        // apply.
        QCOMPARE(t.notifications(), 1);
    }

    // The id becomes a segment of the request path. An empty one leaves a gap there, and URL rules
    // resolve . and .. away, so the request would reach another path.
    void unusableTableIdIsRefusedWithoutARequest_data() {
        QTest::addColumn<QString>("tableId");
        QTest::newRow("empty") << "";
        QTest::newRow("dot") << ".";
        QTest::newRow("dot dot") << "..";
    }
    void unusableTableIdIsRefusedWithoutARequest() {
        QFETCH(QString, tableId);
        Live t;
        QVERIFY(t.connect());
        // Connecting has already sent requests, so the test compares with this count and not with
        // zero.
        const int before = t.master.requestCount();
        const auto opened = start(t.client->openTable({.tableId = tableId}));
        const auto synced = start(t.client->syncTableItems(tableId, {}));
        const auto fired = start(t.client->fireTableToKitchen({.tableId = tableId}));
        QTRY_VERIFY(opened.done() && synced.done() && fired.done());
        // Three different kinds of write must refuse the id in the same way, so the check cannot
        // belong to opening a table alone.
        for (const WriteStatus status : {opened.value().status, synced.value().status, fired.value().status})
            QCOMPARE(status, WriteStatus::refused);
        QCOMPARE(opened.value().message,
                 std::optional<QString>(TableOperationRequests::unusableTableIdError()));
        // The refusal is made locally, but it is reported like one from the master: in the result
        // and also as the last error.
        QCOMPARE(t.client->lastRpcError(),
                 std::optional<QString>(TableOperationRequests::unusableTableIdError()));
        QCOMPARE(t.master.requestCount(), before);
        QCOMPARE(t.notifications(), 0);
    }

    // Each row gives an HTTP status, an answer and the text the caller should see. The text comes
    // from message or error, trimmed.
    void freeTableRefusalText_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<std::optional<QString>>("error");
        using E = std::optional<QString>;
        QTest::newRow("own message") << 409 << QJsonObject{{"message", " Table verrouillée "}}
                                     << E("Table verrouillée");
        // A 200 is not enough for success: success set to false in the body makes it a refusal.
        QTest::newRow("own error") << 200 << QJsonObject{{"success", false}, {"error", "Non"}} << E("Non");
        // Without a text from the master and with a 2xx status there is no message at all; the
        // client does not make one up from the status.
        QTest::newRow("2xx without text") << 200 << QJsonObject{{"success", false}} << E();
    }
    // Besides the text, the test checks that a refused free leaves the tab where it was, both its
    // readable line and the one kept aside.
    void freeTableRefusalText() {
        QFETCH(int, status);
        QFETCH(QJsonObject, answer);
        QFETCH(std::optional<QString>, error);
        Live t;
        QVERIFY(t.connect());
        t.master.on("POST", "/api/waiter/tables/T1/free").json(status, answer);
        const auto run = start(t.client->freeTable({.tableId = "T1"}));
        QTRY_VERIFY(run.done());
        QCOMPARE(run.value().status, WriteStatus::refused);
        QCOMPARE(run.value().message, error);
        QCOMPARE(t.client->lastRpcError(), error);
        QVERIFY(t.client->openTableItems().contains("T1"));
        QVERIFY(t.client->hasUnreadableTabLines("T1"));
        QCOMPARE(t.notifications(), 0);
    }

    // Freeing a table removes the tab completely. Unreadable lines left behind would be attached
    // to the next order written for the same table.
    void freeTableDropsTheTabWithItsUnreadableLines() {
        Live t;
        QVERIFY(t.connect());
        t.master.on("POST", "/api/waiter/tables/T1/free").json(200, QJsonObject{});
        // Reason and PIN are padded with blanks; the request must carry them trimmed.
        const auto run =
            start(t.client->freeTable({.tableId = "T1", .reason = " fin ", .supervisorPin = " 1234 "}));
        QTRY_VERIFY(run.done());
        QVERIFY(run.value().ok());
        QVERIFY(!t.client->openTableItems().contains("T1"));
        QVERIFY(!t.client->hasUnreadableTabLines("T1"));
        QCOMPARE(t.notifications(), 1);
        const QJsonObject body = t.master.lastRequest("POST", "/api/waiter/tables/T1/free").json();
        QCOMPARE(body.value("reason").toString(), QStringLiteral("fin"));
        QCOMPARE(body.value("supervisor_pin").toString(), QStringLiteral("1234"));
    }

    // One given number is used for both calls, which have different limits: guests stay within 1
    // to 50 and splits within 2 to 20. So 0 becomes 1 guest and 2 parts, and 75 becomes 50 and 20.
    void clampsApplyBeforeSending_data() {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("guests");
        QTest::addColumn<int>("split");
        QTest::newRow("low") << 0 << 1 << 2;
        QTest::newRow("high") << 75 << 50 << 20;
        QTest::newRow("within") << 5 << 5 << 5;
    }
    // The limits are checked in the requests the master received, since the client must correct
    // the number before sending rather than refuse the call.
    void clampsApplyBeforeSending() {
        QFETCH(int, given);
        QFETCH(int, guests);
        QFETCH(int, split);
        Live t;
        QVERIFY(t.connect());
        t.master.on("POST", "/api/tables/covers").json(200, QJsonObject{});
        t.master.on("POST", "/api/tables/split-prebill").json(200, QJsonObject{});
        const auto covers = start(t.client->updateTableCovers({.tableId = "T1", .guestCount = given}));
        const auto splitRun = start(t.client->requestSplitPreBill({.tableId = "T1", .splitCount = given}));
        QTRY_VERIFY(covers.done() && splitRun.done());
        QVERIFY(covers.value().ok() && splitRun.value().ok());
        QCOMPARE(t.master.lastRequest("POST", "/api/tables/covers").json().value("guest_count").toInt(),
                 guests);
        QCOMPARE(
            t.master.lastRequest("POST", "/api/tables/split-prebill").json().value("split_count").toInt(),
            split);
    }

    // An accepted merge leaves the source tab on T1 and notifies nobody: the empty answer says
    // nothing about the merged tabs, and the client does not work out the result itself.
    void liveMergeChangesNothingLocally() {
        Live t;
        QVERIFY(t.connect());
        t.master.on("POST", "/api/waiter/tables/merge").json(200, QJsonObject{});
        const auto run = start(t.client->mergeTables({.sourceTableId = "T1", .targetTableId = "T2"}));
        QTRY_VERIFY(run.done());
        QVERIFY(run.value().ok());
        QVERIFY(t.client->openTableItems().contains("T1"));
        QCOMPARE(t.notifications(), 0);
    }

    // ---- Order writes ----

    void syncCarriesBackUnreadableLinesAndTheStoredVersion() {
        // A line list replaces the whole tab at the master, so a line this terminal could not read
        // would be lost if it were not added to the request.
        Live t;
        QVERIFY(t.connect());
        const QString path = "/api/waiter/tables/T1/items";
        t.master.on("POST", path).json(200, parseObject(R"({"tab_version": 5})"));
        // Holds just the readable line L1. The caller does not know about the other one, so
        // putting it back is the client's task.
        const QList<CartItem> lines = t.client->openTableItems().value("T1");
        const auto run = start(t.client->syncTableItems("T1", lines, {.guestCount = 2}));
        QTRY_VERIFY(run.done());
        QVERIFY(run.value().ok());
        QCOMPARE(run.value().answer.tabVersion, std::optional<qint64>(5));
        const QJsonObject body = t.master.lastRequest("POST", path).json();
        const QJsonArray items = body.value("items").toArray();
        // One line was given and two are sent: L1, then the unreadable line exactly as it arrived,
        // its odd discount included.
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(1).toObject(), unreadableLine());
        // The caller named no version, so the one stored from the snapshot is sent as the state
        // this change is based on.
        QCOMPARE(body.value("base_version").toInt(), 4);
        QVERIFY(!body.value("idempotency_key").toString().isEmpty());
        // The key is made by the client and sent twice; body and header must agree, because
        // otherwise the same write could be known under two keys.
        QCOMPARE(QString::fromUtf8(t.master.lastRequest("POST", path).header("x-idempotency-key")),
                 body.value("idempotency_key").toString());
        QCOMPARE(t.client->openTableVersionFor("T1"), std::optional<qint64>(5));
        // Without items in the answer, the lines sent stay and so do the unreadable ones.
        QCOMPARE(t.client->openTableItems().value("T1").size(), 1);
        // The stored version moved from 4 to 5, and the line kept aside must survive that, so that
        // the next write can carry it back as well.
        QVERIFY(t.client->hasUnreadableTabLines("T1"));
        QCOMPARE(t.notifications(), 1);
    }

    // The version sent is the caller's if given, else the stored one, else none. For T1 with 4
    // stored, a given 9 is sent as 9.
    void syncBaseVersion_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<std::optional<qint64>>("given");
        QTest::addColumn<std::optional<qint64>>("sent");
        using V = std::optional<qint64>;
        QTest::newRow("stored") << "T1" << V() << V(4);
        QTest::newRow("given wins") << "T1" << V(9) << V(9);
        // T2 has no tab, so the field is left out; sending 0 would claim a version that nobody
        // knows.
        QTest::newRow("none known") << "T2" << V() << V();
    }
    void syncBaseVersion() {
        QFETCH(QString, table);
        QFETCH(std::optional<qint64>, given);
        QFETCH(std::optional<qint64>, sent);
        Live t;
        QVERIFY(t.connect());
        const QString path = "/api/waiter/tables/" + table + "/items";
        // The master answers with version 0, which must not overwrite what the client knows, as
        // the last check shows.
        t.master.on("POST", path).json(200, parseObject(R"({"tab_version": 0})"));
        const auto run = start(t.client->syncTableItems(table, {}, {.baseVersion = given}));
        QTRY_VERIFY(run.done());
        const QJsonObject body = t.master.lastRequest("POST", path).json();
        QCOMPARE(body.contains("base_version"), sent.has_value());
        // The expected value is read only when there is one; in the row without a version, the
        // check above has already covered the missing field.
        if (sent) QCOMPARE(body.value("base_version").toInteger(), *sent);
        // Version 0 in the answer leaves the stored one.
        QCOMPARE(t.client->openTableVersionFor(table),
                 table == "T1" ? std::optional<qint64>(4) : std::nullopt);
    }

    // When the answer contains lines, they become the tab, and the unreadable ones among them
    // replace those kept before.
    void syncAnswerLinesReplaceTheTabAndKeepTheUnreadableAside() {
        Live t;
        QVERIFY(t.connect());
        // The same unreadable line under another id, so that the final check can tell a replaced
        // line from one that simply stayed.
        QJsonObject other = unreadableLine();
        other.insert("line_id", "L-other");
        t.master.on("POST", "/api/waiter/tables/T1/items")
            .json(200, QJsonObject{{"items", QJsonArray{line(12, 3, 5, "L1"), other}}});
        // The caller sends an empty list, so the line found afterwards can only come from the
        // answer: quantity 3 instead of the snapshot's 2.
        const auto run = start(t.client->syncTableItems("T1", {}));
        QTRY_VERIFY(run.done());
        QVERIFY(run.value().ok());
        QCOMPARE(t.client->openTableItems().value("T1").size(), 1);
        QCOMPARE(t.client->openTableItems().value("T1").at(0).quantity(), 3.0);
        // Exactly one line is kept aside, the new one; L-bad from the snapshot is gone, because
        // the answer describes the whole tab.
        QCOMPARE(t.client->unreadableTabLinesFor("T1"), QList<QJsonObject>{other});
    }

    // The master decided against the write, so it must not be queued for later either. Lines,
    // version and notification count stay as they were, although an empty list had been sent.
    void refusedSyncChangesNothing() {
        Live t;
        QVERIFY(t.connect());
        t.master.on("POST", "/api/waiter/tables/T1/items").json(409, QJsonObject{{"error", "Version"}});
        const auto run = start(t.client->syncTableItems("T1", {}));
        QTRY_VERIFY(run.done());
        QCOMPARE(run.value().status, WriteStatus::refused);
        QCOMPARE(run.value().message, std::optional<QString>("Version"));
        QCOMPARE(t.client->openTableItems().value("T1").size(), 1);
        QCOMPARE(t.client->openTableVersionFor("T1"), std::optional<qint64>(4));
        QCOMPARE(t.client->lastRpcError(), std::optional<QString>("Version"));
        QCOMPARE(t.notifications(), 0);
        QVERIFY(!t.client->lastWriteQueuedOffline());
    }

    // A dropped connection is no decision by the master, so the write is kept for later. Callers
    // can tell this from a refusal by the status and by lastWriteQueuedOffline().
    void queuedSyncIsToldApartFromARefusal() {
        Live t;
        QVERIFY(t.connect());
        t.master.on("POST", "/api/waiter/tables/T1/items").drop();
        const auto queued = start(t.client->syncTableItems("T1", {}));
        // Read right after starting, before the event loop runs again: the request counts as in
        // flight from the moment it is made.
        QCOMPARE(t.client->requestsInFlight(), 1);
        QTRY_VERIFY(queued.done());
        QCOMPARE(queued.value().status, WriteStatus::queuedOffline);
        QVERIFY(t.client->lastWriteQueuedOffline());
        QCOMPARE(t.client->requestsInFlight(), 0);
        t.master.on("POST", "/api/waiter/tables/T1/items").json(200, QJsonObject{{"success", true}});
        const auto taken = start(t.client->syncTableItems("T1", {}));
        QTRY_VERIFY(taken.done());
        QVERIFY(taken.value().ok());
        // The flag describes the last write alone, so a write that was taken clears it.
        QVERIFY(!t.client->lastWriteQueuedOffline());
    }

    // The rows separate "the master did not say" (no value) from "the master said none" (an empty
    // list). A caller could not tell them apart if both were an empty list.
    void fireReportsNoneApartFromEmpty_data() {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<std::optional<QStringList>>("dispatched");
        QTest::addColumn<QStringList>("skipped");
        QTest::addColumn<int>("notifications");
        using D = std::optional<QStringList>;
        QTest::newRow("not reported") << QJsonObject{} << D() << QStringList{} << 0;
        QTest::newRow("empty") << QJsonObject{{"dispatched_line_ids", QJsonArray{}}} << D(QStringList{})
                               << QStringList{} << 0;
        // Ids are trimmed and blank ones dropped, so three entries give just L1. This is also the
        // row that brings lines, hence its one notification.
        QTest::newRow("ids and lines") << QJsonObject{{"dispatched_line_ids", QJsonArray{" L1 ", "", "  "}},
                                                      {"skipped_none_station_ids", QJsonArray{"L9"}},
                                                      {"items", QJsonArray{line(12, 2, 5, "L1")}}}
                                       << D(QStringList{"L1"}) << QStringList{"L9"} << 1;
    }
    // Dispatched and skipped ids are reported in the result and also remembered by the client, and
    // both must agree.
    void fireReportsNoneApartFromEmpty() {
        QFETCH(QJsonObject, answer);
        QFETCH(std::optional<QStringList>, dispatched);
        QFETCH(QStringList, skipped);
        QFETCH(int, notifications);
        Live t;
        QVERIFY(t.connect());
        t.master.on("POST", "/api/waiter/tables/T1/fire").json(200, answer);
        const auto run = start(t.client->fireTableToKitchen(
            {.tableId = "T1", .serverName = "Ana", .onlyCourse = CourseType::starter}));
        QTRY_VERIFY(run.done());
        QVERIFY(run.value().ok());
        QCOMPARE(run.value().answer.dispatchedLineIds, dispatched);
        QCOMPARE(run.value().answer.skippedNoneStationIds, skipped);
        QCOMPARE(t.client->lastDispatchedLineIds(), dispatched);
        QCOMPARE(t.client->lastSkippedNoneStationIds(), skipped);
        QCOMPARE(t.notifications(), notifications);
        const QJsonObject body = t.master.lastRequest("POST", "/api/waiter/tables/T1/fire").json();
        QCOMPARE(body.value("only_course").toString(), QStringLiteral("starter"));
        // The default passed to toBool is true, so the check also fails when the field is missing:
        // the request has to say false explicitly.
        QCOMPARE(body.value("include_held").toBool(true), false);
        // Lines that come back with the fire drop those kept aside.
        QCOMPARE(t.client->hasUnreadableTabLines("T1"), notifications == 0);

        // The next fire resets them, also when it fails.
        t.master.on("POST", "/api/waiter/tables/T1/fire").json(400, QJsonObject{});
        const auto failed = start(t.client->fireTableToKitchen({.tableId = "T1"}));
        QTRY_VERIFY(failed.done());
        QCOMPARE(failed.value().status, WriteStatus::refused);
        // A refused fire returns a default answer, so ids of the earlier fire cannot be mistaken
        // for its result.
        QCOMPARE(failed.value().answer, KitchenFireAnswer{});
        QCOMPARE(t.client->lastDispatchedLineIds(), std::nullopt);
        QVERIFY(t.client->lastSkippedNoneStationIds().isEmpty());
    }

    // A 503 says that the master cannot take the write now, so it is queued like a lost connection
    // and not reported as refused.
    void bumpWhileTheMasterIsDownIsQueued() {
        Live t;
        QVERIFY(t.connect());
        t.master.on("POST", "/api/kds/orders/K 1/bump").json(503, QJsonObject{});
        const auto run = start(t.client->bumpKitchenOrder("K 1"));
        QTRY_VERIFY(run.done());
        QCOMPARE(run.value().status, WriteStatus::queuedOffline);
        // One attempt and no more: the write goes to the outbox instead of being repeated at once.
        // The order id contains a blank, so the path is checked with it too.
        QCOMPARE(t.master.requestCount("POST", "/api/kds/orders/K 1/bump"), 1);
        // A waiting check, because the outbox may reach the secure store after the call has
        // already returned its result.
        QTRY_VERIFY(t.stores.secure->contains(OfflineOutbox::storageKey()));
    }

    // ---- Payment ----

    void paymentRetriedWithTheSameKeyIsAppliedOnce() {
        Live t;
        QVERIFY(t.connect());
        const QString path = "/api/waiter/tables/pay";
        // The first attempt is applied but its answer is lost; the retry gets the answer.
        int calls = 0;
        // The wrapper counts how often a key is really applied, while the inner handler runs on
        // both calls: the first drops the connection after the payment was applied, the second
        // answers.
        t.master.on("POST", path).handle(t.master.applyOncePerKey([&calls](const FakeRequest &, bool) {
            return ++calls == 1 ? FakeReply::drop()
                                : FakeReply::json(200, parseObject(R"({"success": true, "ticket_ref": 77,
                                                   "total_ttc": 10, "table_status": "paidCleaning"})"));
        }));
        // Padded and in capitals on purpose. The key must arrive as key-1, and the method is sent
        // as split, with 4 by card and 6 in cash making up the total of 10.
        const PaymentRequests::PayTableInput in{.idempotencyKey = " key-1 ",
                                                .method = " MIXED ",
                                                .tableId = "T1",
                                                .cardAmount = 4,
                                                .cashAmount = 6};
        const auto first = start(t.client->payTable(in));
        QTRY_VERIFY_WITH_TIMEOUT(first.done(), 10000);
        // Failed, not queued: the client cannot know whether the money was taken, so it leaves the
        // decision to repeat to the caller, who still has the key.
        QCOMPARE(first.value().status, WriteStatus::failed);
        QVERIFY(!first.value().answer.success());
        QCOMPARE(first.value().answer.errorCode(), std::nullopt);
        // With the outcome unknown nothing is settled here; the tab stays open and can be paid
        // with the same input.
        QVERIFY(t.client->openTableItems().contains("T1"));
        QCOMPARE(t.notifications(), 0);

        // The same input and so the same key, which is what lets the master recognise the payment.
        // A new key would charge the table a second time.
        const auto retry = start(t.client->payTable(in));
        QTRY_VERIFY_WITH_TIMEOUT(retry.done(), 10000);
        QVERIFY(retry.value().ok() && retry.value().answer.success());
        // The master sent the reference as a number; the client gives it out as text.
        QCOMPARE(retry.value().answer.ticketRef(), std::optional<QString>("77"));
        // Two requests were made but the payment was applied once, which is the purpose of the
        // key.
        QCOMPARE(t.master.timesApplied("key-1"), 1);
        const FakeRequest last = t.master.lastRequest("POST", path);
        QCOMPARE(last.header("x-idempotency-key"), QByteArray("key-1"));
        QCOMPARE(last.json().value("idempotency_key").toString(), QStringLiteral("key-1"));
        QCOMPARE(last.json().value("payment_method").toString(), QStringLiteral("split"));
        // Settled here: the table cleaning, its tab gone with the lines kept aside.
        QCOMPARE(t.client->tables().at(0).status(), TableStatus::paidCleaning);
        QVERIFY(!t.client->openTableItems().contains("T1"));
        QVERIFY(!t.client->openTableVersionFor("T1"));
        QVERIFY(!t.client->hasUnreadableTabLines("T1"));
        QCOMPARE(t.notifications(), 1);
        // Neither the lost attempt nor the retry left anything in the outbox, so no payment can be
        // sent later without somebody asking for it.
        QVERIFY(!t.stores.secure->contains(OfflineOutbox::storageKey()));
    }

    // A master that accepts the connection and stays silent ends in a time-out, which must leave
    // the table occupied and its tab open.
    void paymentTimeOutSettlesNothingAndQueuesNothing() {
        Live t;
        QVERIFY(t.connect());
        t.master.on("POST", "/api/waiter/tables/pay").silence();
        const auto run =
            start(t.client->payTable({.idempotencyKey = "k", .method = "card", .tableId = "T1"}));
        // The wait is longer than the default of QTRY_VERIFY, because the call ends only when its
        // own time-out has passed.
        QTRY_VERIFY_WITH_TIMEOUT(run.done(), 10000);
        QCOMPARE(run.value().status, WriteStatus::failed);
        QVERIFY(!run.value().answer.success());
        QCOMPARE(run.value().answer.errorCode(), std::nullopt);
        QCOMPARE(run.value().answer.message(), std::nullopt);
        // The answer's own message is empty since no answer came, but the result still explains
        // the failure, and the same text is kept as the last error.
        QVERIFY(run.value().message);
        QCOMPARE(t.client->lastRpcError(), run.value().message);
        QVERIFY(t.client->openTableItems().contains("T1"));
        QCOMPARE(t.client->tables().at(0).status(), TableStatus::occupied);
        QCOMPARE(t.notifications(), 0);
        // Gives a queued write time to appear before the outbox is checked; otherwise the check
        // could pass too early.
        drainEvents();
        QVERIFY(!t.stores.secure->contains(OfflineOutbox::storageKey()));
    }

    // The code is compared with its case: the lower-case form is passed on to the caller but
    // starts no refresh.
    void tableModifiedStartsARefresh_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("refreshes");
        QTest::newRow("exact") << "TABLE_MODIFIED" << 1;
        QTest::newRow("lower case") << "table_modified" << 0;
    }
    void tableModifiedStartsARefresh() {
        QFETCH(QString, code);
        QFETCH(int, refreshes);
        Live t;
        QVERIFY(t.connect());
        // Connecting may already have asked for a refresh, so the difference is checked and not
        // the total.
        const int before = t.stores.parts.recovery->refreshes;
        t.master.on("POST", "/api/waiter/tables/pay").json(409, QJsonObject{{"error_code", code}});
        const auto run = start(t.client->payTable({.method = "cash", .tableId = "T1", .cashAmount = 20}));
        QTRY_VERIFY(run.done());
        QCOMPARE(run.value().status, WriteStatus::refused);
        QVERIFY(!run.value().answer.success());
        // The master's code reaches the caller unchanged in both rows, through the payment answer
        // and through the result.
        QCOMPARE(run.value().answer.errorCode(), std::optional<QString>(code));
        QCOMPARE(run.value().errorCode, std::optional<QString>(code));
        QCOMPARE(t.stores.parts.recovery->refreshes - before, refreshes);
        // The refusal means the tab is out of date, not that it is gone; it stays until fresh data
        // replaces it.
        QVERIFY(t.client->openTableItems().contains("T1"));
    }

    // ---- Corrections and billiards ----

    void liveCorrectionsRefreshOrApplyTheLines() {
        // Two ways to the same end: an answer without lines makes the client ask for a refresh,
        // one with lines is applied directly and needs none.
        Live t;
        QVERIFY(t.connect());
        const int before = t.stores.parts.recovery->refreshes;
        t.master.on("POST", "/api/tables/void-item").json(200, QJsonObject{});
        const auto voided = start(t.client->voidSentTableItem({.tableId = "T1", .qtyToVoid = 1}));
        QTRY_VERIFY(voided.done());
        // The empty answer has no text, so the message is the client's own.
        QCOMPARE(voided.value().answer,
                 (CorrectionRequests::CorrectionResult{.message = "Article annulé.", .success = true}));
        QCOMPARE(t.stores.parts.recovery->refreshes, before + 1);
        // The default x would show up if the field were missing or not text, so this proves that
        // the field is sent even when no PIN was given.
        QCOMPARE(t.master.lastRequest("POST", "/api/tables/void-item")
                     .json()
                     .value("supervisor_pin")
                     .toString("x"),
                 QString());

        t.master.on("POST", "/api/waiter/table/comp-item")
            .json(200, QJsonObject{{"tab_version", 8}, {"items", QJsonArray{line(12, 1, 5, "L1")}}});
        // Taken after the void, so that the comparison below counts just what the second
        // correction causes.
        const int notified = t.notifications();
        const auto comped =
            start(t.client->compTableItem({.tableId = "T1", .isComp = false, .reason = "Geste"}));
        QTRY_VERIFY(comped.done());
        QCOMPARE(comped.value().answer.message, QStringLiteral("Article offert confirmé."));
        QCOMPARE(t.client->openTableVersionFor("T1"), std::optional<qint64>(8));
        QCOMPARE(t.client->openTableItems().value("T1").at(0).quantity(), 1.0);
        QCOMPARE(t.notifications(), notified + 1);
        // The same count as after the void: version 8 and the line with quantity 1 came with the
        // answer, so no second refresh was needed.
        QCOMPARE(t.stores.parts.recovery->refreshes, before + 1);

        // A blank reason is refused before anything is sent.
        const int sent = t.master.requestCount("POST", "/api/waiter/table/comp-item");
        const auto blank = start(t.client->compTableItem({.tableId = "T1", .reason = "  "}));
        QTRY_VERIFY(blank.done());
        QCOMPARE(blank.value().status, WriteStatus::refused);
        // The local refusal returns the prepared result for a missing reason, so the caller gets a
        // text although the master was not asked.
        QCOMPARE(blank.value().answer, CorrectionRequests::missingCompReason());
        QCOMPARE(t.master.requestCount("POST", "/api/waiter/table/comp-item"), sent);
    }

    // The session in the answer is added to the client's list, which was empty, with one
    // notification.
    void billiardActionAppliesTheAnswersSession() {
        Live t;
        QVERIFY(t.connect());
        t.master.on("POST", "/api/billiard/action")
            .json(200, parseObject(R"({"session": {"id": "S1", "table_id": "T1", "status": "paused"}})"));
        // The action is trimmed and put in lower case, and a blank operator name is replaced by
        // the name of the device, as the request shows.
        const auto run = start(t.client->billiardAction(" PAUSE ", "  ", "T1"));
        QTRY_VERIFY(run.done());
        QVERIFY(run.value().ok());
        QCOMPARE(t.client->billiardSessions().size(), 1);
        QCOMPARE(t.client->billiardSessions().at(0).status(), BilliardSessionStatus::paused);
        QCOMPARE(t.notifications(), 1);
        const QJsonObject body = t.master.lastRequest("POST", "/api/billiard/action").json();
        QCOMPARE(body.value("action").toString(), QStringLiteral("pause"));
        QCOMPARE(body.value("operator_name").toString(), t.client->deviceName());

        t.master.on("POST", "/api/billiard/action").json(400, QJsonObject{});
        const auto refused = start(t.client->billiardAction("stop", "Ana", "T1"));
        QTRY_VERIFY(refused.done());
        QCOMPARE(refused.value().status, WriteStatus::refused);
        // The answer has no text, so the message is built from the HTTP status; the session and
        // the notification count stay untouched.
        QCOMPARE(refused.value().message, std::optional<QString>("Erreur serveur (HTTP 400)"));
        QCOMPARE(t.notifications(), 1);
    }

    // The event comes in several shapes: a list of sessions, one session wrapped in an object, one
    // session directly, and a full list under billiard_sessions. The first and last carry lists,
    // the others change a single entry.
    void billiardUpdatedEvents() {
        Live t;
        QVERIFY(t.connect());
        // The 7 in the middle is not an object and is skipped, while the sessions on both sides of
        // it are taken.
        t.master.push("BILLIARD_UPDATED", QJsonArray{QJsonObject{{"id", "S1"}, {"table_id", "B1"}}, 7,
                                                     QJsonObject{{"id", "S2"}, {"table_id", "B2"}}});
        QTRY_COMPARE(t.client->billiardSessions().size(), 2);
        // S2 is already known, so it is updated in its place at index 1 and the list does not
        // grow.
        t.master.push("BILLIARD_UPDATED", parseObject(R"({"session": {"id": "S2", "status": "paused"}})"));
        QTRY_COMPARE(t.client->billiardSessions().at(1).status(), BilliardSessionStatus::paused);
        t.master.push("BILLIARD_UPDATED", parseObject(R"({"id": "S3", "table_id": "B3"})"));
        QTRY_COMPARE(t.client->billiardSessions().size(), 3);
        // Taken once S3 has arrived, so that the next event can be counted alone.
        const int before = t.notifications();
        t.master.push("BILLIARD_UPDATED", parseObject(R"({"id": "  "})"));
        // The event must change nothing that could be waited for, so the test waits until the
        // frames sent so far have been handled.
        QVERIFY(settleFrames(t.master));
        QCOMPARE(t.client->billiardSessions().size(), 3);
        // A blank id adds no session, but the event still causes one notification.
        QCOMPARE(t.notifications(), before + 1);
        // An empty list is a statement of its own: there are no sessions, so the three known ones
        // are removed.
        t.master.push("BILLIARD_UPDATED", parseObject(R"({"billiard_sessions": []})"));
        QTRY_VERIFY(t.client->billiardSessions().isEmpty());
    }

    // ---- The link's epoch ----

    void aLateAnswerAfterEnteringDemoModeIsNotApplied() {
        // An answer belongs to the link it was asked on. Once the client has moved to demo mode,
        // an answer from the live master must not touch the demo's tables.
        Live t;
        QVERIFY(t.connect());
        t.master.on("POST", "/api/waiter/tables/T2/open").silence();
        const auto live = start(t.client->openTable({.tableId = "T2"}));
        // The request has to be at the master before the link changes; otherwise the write would
        // not be under way at that moment.
        QTRY_COMPARE(t.master.heldCount(), 1);
        t.client->enterDemoMode();
        // The answer names a table that exists in the demo, with another status and guest count,
        // so applying it by mistake would be visible.
        QVERIFY(t.master.answerHeld(FakeReply::json(
            200,
            parseObject(R"({"table": {"id": "demo_t4", "status": "billRequested", "guest_count": 9}})"))));
        QTRY_VERIFY(live.done());
        // The caller gets a failure even though the master answered 200, but no error text is left
        // on the client, which by now is in another mode.
        QCOMPARE(live.value().status, WriteStatus::failed);
        const QList<RestaurantTable> tables = t.client->tables();
        QCOMPARE(tables.size(), 8);
        QCOMPARE(tables.at(3).id(), QStringLiteral("demo_t4"));
        // The demo's own status, not the billRequested of the late answer.
        QCOMPARE(tables.at(3).status(), TableStatus::free);
        QCOMPARE(t.client->lastRpcError(), std::nullopt);
    }

    // A write sent before a reconnect to the same master and answered after it speaks for the link of
    // that master: the master took it, so the client reports it taken and applies it.
    void anAnswerAfterAReconnectToTheSameMasterIsApplied_data() {
        QTest::addColumn<QString>("write");
        QTest::newRow("open table") << QStringLiteral("open");
        QTest::newRow("payment") << QStringLiteral("pay");
    }
    // Reconnecting to the same address is not a move to another master, so in contrast to the demo
    // case the held answer still counts.
    void anAnswerAfterAReconnectToTheSameMasterIsApplied() {
        QFETCH(QString, write);
        Live t;
        QVERIFY(t.connect());
        const bool pay = write == QLatin1String("pay");
        const QString path =
            pay ? QStringLiteral("/api/waiter/tables/pay") : QStringLiteral("/api/waiter/tables/T2/open");
        t.master.on("POST", path).silence();
        // The two writes return different result types, so each has its own optional and just one
        // of them is filled.
        std::optional<Started<WriteResult<>>> opened;
        std::optional<Started<WriteResult<WaiterPaymentResult>>> paid;
        if (pay)
            paid = start(t.client->payTable({.idempotencyKey = "k-pay", .method = "card", .tableId = "T1"}));
        else
            opened = start(t.client->openTable({.tableId = "T2", .guestCount = 3}));
        QTRY_COMPARE(t.master.heldCount(), 1);

        // The client connects again while the write is still held, and the test waits for success
        // before it lets the answer go.
        const auto again = start(t.client->connectToMaster(t.master.host(), t.master.port()));
        QTRY_VERIFY(again.done());
        QVERIFY(again.value());
        QVERIFY(t.master.answerHeld(FakeReply::json(
            200,
            pay ? parseObject(R"({"success": true, "ticket_ref": "TK-9", "table_status": "free"})")
                : parseObject(
                      R"({"success": true, "table": {"id": "T2", "status": "occupied", "guest_count": 3}})"))));
        if (pay) {
            QTRY_VERIFY(paid->done());
            QVERIFY(paid->value().ok() && paid->value().answer.success());
            QCOMPARE(paid->value().answer.ticketRef(), std::optional<QString>("TK-9"));
            // The table takes the status from the payment's answer, free here, and its tab is
            // removed as after any settled payment.
            QCOMPARE(t.client->tables().at(0).status(), TableStatus::free);
            QVERIFY(!t.client->openTableItems().contains("T1"));
        } else {
            QTRY_VERIFY(opened->done());
            QVERIFY(opened->value().ok());
            QCOMPARE(t.client->tables().at(1).status(), TableStatus::occupied);
            // Occupied with three guests, both read from the late answer: without it T2 would
            // still be free as in the snapshot.
            QCOMPARE(t.client->tables().at(1).guestCount(), 3);
        }
        QCOMPARE(t.client->lastRpcError(), std::nullopt);
    }

    // A payment the master took while the client left for another link is not thrown away: the caller
    // gets the master's result, a fresh snapshot is asked for, and a debug line says why nothing was
    // settled here.
    void aPaymentAnsweredAfterTheLinkMovedOnIsNotThrownAway() {
        // Money makes the difference to the late table opening above: that one is reported as
        // failed, while a payment the master confirmed must be reported as done, or the caller
        // might charge again.
        Live t;
        QVERIFY(t.connect());
        t.master.on("POST", "/api/waiter/tables/pay").silence();
        const auto paid =
            start(t.client->payTable({.idempotencyKey = "k-pay", .method = "card", .tableId = "T1"}));
        QTRY_COMPARE(t.master.heldCount(), 1);
        t.client->enterDemoMode();
        // Counted after entering demo mode, so a refresh caused by the change of link is not
        // mistaken for the one the payment asks for.
        const int refreshesBefore = t.stores.parts.recovery->refreshes;
        DebugCapture debug;
        QVERIFY(t.master.answerHeld(FakeReply::json(
            200, parseObject(R"({"success": true, "ticket_ref": "TK-9", "total_ttc": 12.5})"))));
        QTRY_VERIFY(paid.done());
        // The caller sees success with the ticket's reference, although the client's own tables
        // were not settled.
        QVERIFY(paid.value().ok() && paid.value().answer.success());
        QCOMPARE(paid.value().answer.ticketRef(), std::optional<QString>("TK-9"));
        QCOMPARE(t.stores.parts.recovery->refreshes - refreshesBefore, 1);
        // The debug line names the ticket and the table, so the payment can be traced when the
        // local state does not show it.
        QVERIFY(
            debug.containsText(QStringLiteral("Payment TK-9 of table T1 taken by a master this link left")));
        // The demo's tables are the demo's: nothing of the live master lands there.
        QVERIFY(t.client->isDemoMode());
        QCOMPARE(t.client->tables().at(0).id(), QStringLiteral("demo_t1"));
    }

    // ---- Tab versions ----

    // An answer that comes back after a newer event of the tab (a higher version) does not roll the tab
    // back: the newer lines and version stay, and a fresh snapshot is asked for, the answer having lines.
    void aLateAnswerWithAnOlderVersionKeepsTheNewerTab_data() {
        // The value is also the last segment of the request path, so it selects both the call and
        // the address the master holds.
        QTest::addColumn<QString>("write");
        QTest::newRow("line list") << QStringLiteral("items");
        QTest::newRow("kitchen send") << QStringLiteral("fire");
    }
    // Three versions are in play: 4 from the snapshot, 6 from the event and 5 in the held answer.
    // The answer is older than what the client shows by then, so 6 must win.
    void aLateAnswerWithAnOlderVersionKeepsTheNewerTab() {
        QFETCH(QString, write);
        Live t;
        QVERIFY(t.connect());
        const QString path = QStringLiteral("/api/waiter/tables/T1/") + write;
        t.master.on("POST", path).silence();
        // Either write's status, started without waiting.
        std::optional<Started<WriteStatus>> run;
        if (write == QLatin1String("items")) {
            const QList<CartItem> lines = t.client->openTableItems().value("T1");
            // statusOf reduces the call to its status, which lets both kinds of write share one
            // variable despite their different answers.
            run = start(statusOf(t.client->syncTableItems("T1", lines)));
        } else {
            run = start(statusOf(t.client->fireTableToKitchen({.tableId = "T1"})));
        }
        // The write must have left before the event arrives; in the other order it would simply be
        // based on version 6.
        QTRY_COMPARE(t.master.heldCount(), 1);
        // Another terminal's change reaches this one first, at version 6.
        t.master.push("OPEN_TAB_UPDATED",
                      QJsonObject{{"table_id", "T1"},
                                  {"tab_version", 6},
                                  {"items", QJsonArray{line(12, 2, 5, "L1"), line(12, 1, 5, "L-other")}}});
        // Makes sure that the event has been handled before the answer is released, since the test
        // depends on that order.
        QVERIFY(settleFrames(t.master));
        QCOMPARE(t.client->openTableVersionFor("T1"), std::optional<qint64>(6));
        const int refreshesBefore = t.stores.parts.recovery->refreshes;

        QVERIFY(t.master.answerHeld(FakeReply::json(
            200, QJsonObject{
                     {"success", true}, {"tab_version", 5}, {"items", QJsonArray{line(12, 2, 5, "L1")}}})));
        QTRY_VERIFY(run->done());
        // The write itself was taken by the master, so the caller hears done; just the lines and
        // the version of the answer are not applied.
        QCOMPARE(run->value(), WriteStatus::done);
        QCOMPARE(t.client->openTableVersionFor("T1"), std::optional<qint64>(6));
        // Two lines, as the event brought them; the single line of the answer would have removed
        // the other terminal's addition.
        QCOMPARE(t.client->openTableItems().value("T1").size(), 2);
        // The answer and the event each know something the other may not, so one fresh snapshot is
        // asked for to settle the tab.
        QCOMPARE(t.stores.parts.recovery->refreshes - refreshesBefore, 1);
    }

private:
    QString _savedSymbol;
};

// Runs without a GUI; the core application's event loop is what the network requests, the tasks
// and the waiting checks run on.
QTEST_GUILESS_MAIN(TestClientWrites)
#include "tst_clientwrites.moc"
