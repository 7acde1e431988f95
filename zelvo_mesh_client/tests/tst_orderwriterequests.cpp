/*
 * Checks the pure step on each side of an order write: turning input into a request, and turning
 * the master's JSON answer into a typed result. No network, event loop or storage takes part, so
 * every case is a plain call followed by a comparison. Builders return either an RpcRequest or a
 * RefusedRequest; the tests for path, body and queueing unwrap the first through one helper, while
 * the refusal test looks at the second. Data-driven cases pass optional values as ints, a negative
 * one meaning absent, and turn them into optionals just before the call. Bodies are compared as
 * whole objects, so an unexpected extra key fails as surely as a missing one.
 */
#include "writes/OrderWriteRequests.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace OrderWriteRequests;

namespace {

// Text that does not parse gives an empty object rather than an error, so a typo in a literal
// silently becomes {}. Take care with rows that expect few or no keys.
QJsonObject map(const char *json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

const QString kDevice = QStringLiteral("dev-1");

// Returns a copy because callers pass a temporary BuiltRequest; a reference into it would dangle
// after the full expression.
RpcRequest sent(const BuiltRequest &built) {
    const auto *request = std::get_if<RpcRequest>(&built);
    // This is no test function, so a QVERIFY here could not stop its caller. qFatal ends the whole
    // run instead, which is why refusals are not tested through this helper.
    if (!request) qFatal("the request was refused");
    return *request;
}

// Reference and label derive from the id: product 2 gets "P2" and "Plat 2". Expected bodies use
// toMap() of these same lines, so the tests check which lines are sent and in what order, not how
// a line is serialised.
CartItem line(qint64 productId, double quantity, const QString &lineId) {
    Product::Fields f;
    f.id = productId;
    f.ref = QStringLiteral("P") + QString::number(productId);
    f.label = QStringLiteral("Plat ") + QString::number(productId);
    f.priceTtc = 12.5;
    return CartItem(Product(std::move(f)), quantity, {.lineId = lineId});
}

// Zero stays a real value: version(0) holds 0 while version(-1) is empty. It serves waiter ids as
// well, which lets a row tell "id 0" from "no id".
std::optional<qint64> version(int v) { return v < 0 ? std::nullopt : std::optional<qint64>(v); }

} // namespace

// Test columns travel through QVariant, which needs the type registered. The macro must stand at
// global scope, ahead of the addColumn and QFETCH that use the type.
Q_DECLARE_METATYPE(std::optional<QStringList>)

class TestOrderWriteRequests : public QObject {
    Q_OBJECT
private slots:
    void syncBody() {
        // The table id holds a space, a slash and a non-ASCII letter so that the path and the body
        // can be seen to treat it differently.
        const SyncTableItemsInput in{
            .tableId = QStringLiteral("A 1/é"),
            .lines = {line(1, 2, QStringLiteral("l1")), line(2, 1, QStringLiteral("l2"))},
            .baseVersion = 4,
            .guestCount = 3,
            .supervisorPin = QStringLiteral(" 2468 "),
            .waiterId = 9,
            .waiterName = QStringLiteral("Ana")};
        const RpcRequest request = sent(syncTableItems(in, kDevice));
        // The slash becomes %2F, so the id stays one path segment; é is encoded as its two UTF-8
        // bytes, C3 A9. The body below carries the id unencoded.
        QCOMPARE(request.path, QStringLiteral("/api/waiter/tables/A%201%2F%C3%A9/items"));
        QVERIFY(request.queueOnNetworkFailure);
        QVERIFY(!request.idempotencyKey); // the request path gives a fresh one
        // The PIN goes in as " 2468 " and is expected trimmed. The base version appears under
        // base_version, and the lines keep the order they were given in.
        QJsonObject expected{
            {"table_id", "A 1/é"}, {"items", QJsonArray{in.lines.at(0).toMap(), in.lines.at(1).toMap()}},
            {"guest_count", 3},    {"waiter_name", "Ana"},
            {"waiter_id", 9},      {"supervisor_pin", "2468"},
            {"base_version", 4},   {"device_id", "dev-1"}};
        QCOMPARE(request.body, expected);
    }

    // The version given wins; without one the stored version is sent; with
    // neither the key is left out. Waiter id and PIN follow the common rules.
    void syncOptionalKeys_data() {
        QTest::addColumn<int>("base");   // -1: none
        QTest::addColumn<int>("stored"); // -1: none
        QTest::addColumn<int>("sentVersion");
        QTest::addColumn<int>("waiterId"); // -1: none
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QJsonObject>("optionalKeys");
        QTest::newRow("given wins") << 3 << 7 << 3 << 5 << "1234"
                                    << map(R"({"base_version":3,"waiter_id":5,"supervisor_pin":"1234"})");
        // Waiter id 0 reaches the builder as a present value, yet its key must be left out, as
        // must a PIN made only of blanks.
        QTest::newRow("stored when none given") << -1 << 7 << 7 << 0 << "  " << map(R"({"base_version":7})");
        // Here the waiter id of -2 becomes an empty optional, so this row covers an absent id
        // where the one above covers a zero id.
        QTest::newRow("none known") << -1 << -1 << -1 << -2 << "" << map(R"({})");
    }
    void syncOptionalKeys() {
        QFETCH(int, base);
        QFETCH(int, stored);
        QFETCH(int, waiterId);
        QFETCH(QString, pin);
        QFETCH(QJsonObject, optionalKeys);
        const QJsonObject body = sent(syncTableItems({.tableId = QStringLiteral("T1"),
                                                      .baseVersion = version(base),
                                                      .storedVersion = version(stored),
                                                      .supervisorPin = pin,
                                                      .waiterId = version(waiterId)},
                                                     kDevice))
                                     .body;
        QJsonObject rest = body;
        // These keys must be present even though the input sets no lines, guest count or waiter
        // name. Taking them out leaves just the optional keys, so the final comparison catches one
        // that is missing and one that should not be there.
        for (const char *fixed : {"table_id", "items", "guest_count", "waiter_name", "device_id"}) {
            QVERIFY(rest.contains(QLatin1String(fixed)));
            rest.remove(QLatin1String(fixed));
        }
        QCOMPARE(rest, optionalKeys);
    }

    // Lines this terminal could not read go back to the master exactly as it
    // sent them, after the lines the waiter sees: the write replaces the whole
    // tab there, and must not delete what nobody here could see.
    void syncCarriesUnreadableLinesBackUnchanged() {
        // The samples mix a quantity in words, a price that is an object, an unknown key and a
        // null. Any attempt to normalise or rebuild them would change the objects and fail the
        // comparison.
        const QList<QJsonObject> unreadable = {
            map(R"({"line_id":"x1","product_id":77,"quantity":"beaucoup","unit_price_ttc":{"a":1},"extra":[1,2]})"),
            map(R"({"line_id":"x2","quantity":null})"),
        };
        const CartItem readable = line(1, 1, QStringLiteral("l1"));
        const QJsonArray items =
            sent(syncTableItems(
                     {.tableId = QStringLiteral("T1"), .lines = {readable}, .unreadableLines = unreadable},
                     kDevice))
                .body.value(QStringLiteral("items"))
                .toArray();
        QCOMPARE(items, (QJsonArray{readable.toMap(), unreadable.at(0), unreadable.at(1)}));

        // A tab whose every line is unreadable still carries them all.
        const QJsonArray onlyRaw =
            sent(syncTableItems({.tableId = QStringLiteral("T1"), .unreadableLines = unreadable}, kDevice))
                .body.value(QStringLiteral("items"))
                .toArray();
        QCOMPARE(onlyRaw, (QJsonArray{unreadable.at(0), unreadable.at(1)}));
    }

    void fireBody_data() {
        QTest::addColumn<bool>("includeHeld");
        QTest::addColumn<int>("course"); // -1: all courses
        QTest::addColumn<int>("waiterId");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QJsonObject>("body");
        // include_held is sent even when false, while only_course is absent when no course is
        // chosen. Waiter id 0 and an empty PIN add no keys, the same as for a sync.
        QTest::newRow("all unsent")
            << false << -1 << 0 << ""
            << map(R"({"table_id":"T1","server_name":"Ana","include_held":false,"device_id":"dev-1"})");
        // The course travels as its name, "dessert", not as the enum's number, and " 9999 " is
        // trimmed.
        QTest::newRow("one course with held")
            << true << int(CourseType::dessert) << 4 << " 9999 "
            << map(R"({"table_id":"T1","server_name":"Ana","waiter_id":4,"supervisor_pin":"9999","only_course":"dessert","include_held":true,"device_id":"dev-1"})");
        QTest::newRow("drinks")
            << false << int(CourseType::drinks) << -1 << "  "
            << map(R"({"table_id":"T1","server_name":"Ana","only_course":"drinks","include_held":false,"device_id":"dev-1"})");
    }
    void fireBody() {
        QFETCH(bool, includeHeld);
        QFETCH(int, course);
        QFETCH(int, waiterId);
        QFETCH(QString, pin);
        QFETCH(QJsonObject, body);
        // The cast to CourseType happens only for values from 0 up, so the -1 of the "all courses"
        // row never becomes an enum value.
        const RpcRequest request = sent(fireTableToKitchen(
            {.tableId = QStringLiteral("T1"),
             .includeHeld = includeHeld,
             .serverName = QStringLiteral("Ana"),
             .supervisorPin = pin,
             .waiterId = version(waiterId),
             .onlyCourse = course < 0 ? std::nullopt : std::optional<CourseType>(CourseType(course))},
            kDevice));
        QCOMPARE(request.path, QStringLiteral("/api/waiter/tables/T1/fire"));
        QVERIFY(request.queueOnNetworkFailure);
        QCOMPARE(request.body, body);
    }

    void bumpRequest() {
        const RpcRequest request = sent(bumpKitchenOrder(QStringLiteral("k 7/é"), kDevice));
        QCOMPARE(request.path, QStringLiteral("/api/kds/orders/k%207%2F%C3%A9/bump"));
        // The status is always sent as "served"; the caller supplies only the order id, which is
        // encoded in the path and left as it is in the body.
        QCOMPARE(request.body, map(R"({"order_id":"k 7/é","status":"served","device_id":"dev-1"})"));
        QVERIFY(request.queueOnNetworkFailure);
        QVERIFY(!request.idempotencyKey);
    }

    // Percent-encoding leaves dots unchanged, and "." or ".." as a path segment is resolved away
    // when a URL is normalised, so the request would reach another path. An empty id would leave
    // an empty segment. Such ids have to be refused before a path is built.
    void unusablePathIdsAreRefused_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("dot dot") << QStringLiteral("..");
    }
    void unusablePathIdsAreRefused() {
        QFETCH(QString, id);
        // A request that was built after all yields "<sent>", which matches no expected message,
        // so the comparison fails and shows why instead of ending the run.
        const auto error = [](const BuiltRequest &built) {
            const auto *refused = std::get_if<RefusedRequest>(&built);
            return refused ? refused->error : std::optional<QString>(QStringLiteral("<sent>"));
        };
        QCOMPARE(error(syncTableItems({.tableId = id}, kDevice)), QStringLiteral("Table introuvable."));
        QCOMPARE(error(fireTableToKitchen({.tableId = id}, kDevice)), QStringLiteral("Table introuvable."));
        QCOMPARE(error(bumpKitchenOrder(id, kDevice)), QStringLiteral("Bon de cuisine introuvable."));
    }

    void syncAnswer_data() {
        QTest::addColumn<QJsonObject>("result");
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("tabVersion"); // -1: none
        QTest::addColumn<int>("items");      // -1: none (keep the lines sent)
        QTest::newRow("version and items")
            << map(R"({"success":true,"tab_version":8,"items":[{},{}]})") << true << 8 << 2;
        // The fraction is dropped, not rounded: 8.9 gives 8.
        QTest::newRow("version cut to an integer")
            << map(R"({"success":true,"tab_version":8.9})") << true << 8 << -1;
        QTest::newRow("version as text") << map(R"({"success":true,"tab_version":" 5 "})") << true << 5 << -1;
        // Version 0 counts as no version, but the empty list still counts as reported: items is 0
        // here, not -1.
        QTest::newRow("version 0") << map(R"({"success":true,"tab_version":0,"items":[]})") << true << -1
                                   << 0;
        QTest::newRow("version negative") << map(R"({"success":true,"tab_version":-3})") << true << -1 << -1;
        QTest::newRow("version not a number")
            << map(R"({"success":true,"tab_version":"v9"})") << true << -1 << -1;
        QTest::newRow("items not a list") << map(R"({"success":true,"items":{"a":1}})") << true << -1 << -1;
        // Without success the rest is ignored: version 9 and the list are both present, yet
        // neither reaches the result.
        QTest::newRow("queued")
            << map(R"({"success":false,"queued":true,"idempotency_key":"k","tab_version":9,"items":[]})")
            << false << -1 << -1;
        QTest::newRow("refused") << map(R"({"success":false,"status_code":409,"error":"Version"})") << false
                                 << -1 << -1;
    }
    void syncAnswer() {
        QFETCH(QJsonObject, result);
        QFETCH(bool, success);
        QFETCH(int, tabVersion);
        QFETCH(int, items);
        const SyncAnswer answer = readSyncAnswer(result);
        QCOMPARE(answer.success, success);
        QCOMPARE(answer.tabVersion, version(tabVersion));
        // Presence is checked apart from size, since a missing list (-1) and an empty one (0) mean
        // different things to the caller.
        QCOMPARE(answer.items.has_value(), items >= 0);
        if (answer.items) QCOMPARE(answer.items->size(), items);
    }

    // "Not reported" and "reported empty" stay apart: the order screen marks
    // lines as sent only from a report.
    void fireAnswer_data() {
        QTest::addColumn<QJsonObject>("result");
        QTest::addColumn<bool>("success");
        QTest::addColumn<std::optional<QStringList>>("dispatched");
        QTest::addColumn<QStringList>("skipped");
        QTest::addColumn<bool>("hasItems");
        QTest::newRow("no report") << map(R"({"success":true})") << true << std::optional<QStringList>()
                                   << QStringList() << false;
        QTest::newRow("empty report")
            << map(R"({"success":true,"dispatched_line_ids":[],"skipped_none_station_ids":[]})") << true
            << std::optional<QStringList>(QStringList()) << QStringList() << false;
        // Six entries become three: " a " is trimmed, the number 12 turns into text, and the
        // empty, blank and null ones are dropped. The empty items list still counts as present.
        QTest::newRow("ids trimmed, blanks dropped")
            << map(R"({"success":true,"dispatched_line_ids":[" a ","",12,"  ",null,"b"],"skipped_none_station_ids":["s1"," "],"items":[]})")
            << true << std::optional<QStringList>(QStringList{"a", "12", "b"}) << QStringList{"s1"} << true;
        // The text "a,b" is not split into ids; anything but a JSON list counts as not reported.
        QTest::newRow("not lists")
            << map(R"({"success":true,"dispatched_line_ids":"a,b","skipped_none_station_ids":{"x":1}})")
            << true << std::optional<QStringList>() << QStringList() << false;
        // On a refusal the ids in the answer are not read, so no line can be taken as sent from a
        // failed write.
        QTest::newRow("refused keeps the reset lists")
            << map(R"({"success":false,"status_code":423,"dispatched_line_ids":["a"],"skipped_none_station_ids":["b"],"items":[]})")
            << false << std::optional<QStringList>() << QStringList() << false;
        QTest::newRow("queued") << map(R"({"success":false,"queued":true,"idempotency_key":"k"})") << false
                                << std::optional<QStringList>() << QStringList() << false;
    }
    void fireAnswer() {
        QFETCH(QJsonObject, result);
        QFETCH(bool, success);
        QFETCH(std::optional<QStringList>, dispatched);
        QFETCH(QStringList, skipped);
        QFETCH(bool, hasItems);
        const FireAnswer answer = readFireAnswer(result);
        QCOMPARE(answer.success, success);
        QCOMPARE(answer.dispatchedLineIds, dispatched);
        QCOMPARE(answer.skippedNoneStationIds, skipped);
        QCOMPARE(answer.items.has_value(), hasItems);
    }

    void fireAnswerTabVersion() {
        QCOMPARE(readFireAnswer(map(R"({"success":true,"tab_version":12})")).tabVersion, version(12));
        // A fire answer follows the sync rule for versions: 0 reads as none, which version(-1)
        // stands for.
        QCOMPARE(readFireAnswer(map(R"({"success":true,"tab_version":0})")).tabVersion, version(-1));
    }

    void bumpAnswer_data() {
        QTest::addColumn<QJsonObject>("result");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QJsonObject>("bumpMap");
        // The answer names no order, so order_id comes from the id passed to readBumpAnswer and
        // "served" is filled in.
        QTest::newRow("bare success")
            << map(R"({"success":true})") << true << map(R"({"order_id":"k1","status":"served"})");
        QTest::newRow("status and order")
            << map(R"({"success":true,"order_status":"served","order":{"id":"k1","status":"served"}})")
            << true
            << map(R"({"order_id":"k1","status":"served","order_status":"served","order":{"id":"k1","status":"served"}})");
        // A null status and an order that is not an object are left out of the map rather than
        // copied.
        QTest::newRow("null status, order not a map")
            << map(R"({"success":true,"order_status":null,"order":"k1"})") << true
            << map(R"({"order_id":"k1","status":"served"})");
        QTest::newRow("numeric status kept as sent")
            << map(R"({"success":true,"order_status":3})") << true
            << map(R"({"order_id":"k1","status":"served","order_status":3})");
        QTest::newRow("queued") << map(R"({"success":false,"queued":true})") << false << QJsonObject();
    }
    void bumpAnswer() {
        QFETCH(QJsonObject, result);
        QFETCH(bool, success);
        QFETCH(QJsonObject, bumpMap);
        // The id given here must match the order_id in the expected maps, as it is their only
        // source in the rows without an order object.
        const BumpAnswer answer = readBumpAnswer(QStringLiteral("k1"), result);
        QCOMPARE(answer.success, success);
        QCOMPARE(answer.bumpMap, bumpMap);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestOrderWriteRequests)
#include "tst_orderwriterequests.moc"
