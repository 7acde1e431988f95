/*
 * Builds the request of each table operation and compares its path and JSON body with fixed
 * values, without sending anything. Operations with the table id in their path return a
 * BuiltRequest, which holds either an RpcRequest or a RefusedRequest; the others return the
 * RpcRequest directly and carry their ids in the body only. A map of builders by operation name
 * lets the same rows run against each operation, while tests about a single rule call the
 * operations themselves. The last tests go the other way and read JSON results into typed answers.
 */
#include "writes/RpcRequest.h"
#include "writes/TableOperationRequests.h"

#include <QJsonDocument>
#include <QTest>
#include <QUrl>

#include <functional>

using namespace TableOperationRequests;

namespace {

// JSON that does not parse gives an empty object and no error, so a typo in a literal below shows
// up as a failed compare, not as a parse message.
QJsonObject map(const char *json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

const QString kDevice = QStringLiteral("dev-1");

// Takes the request out of the variant for tests that expect one. It returns a value, so the
// QVERIFY macros, which leave with a plain return, do not fit here; a refusal stops the whole test
// program through qFatal.
RpcRequest sent(const BuiltRequest &built) {
    const auto *request = std::get_if<RpcRequest>(&built);
    if (!request) qFatal("the request was refused");
    return *request;
}

// A builder of each operation from one set of inputs, so that the same rows of
// optional inputs run against every operation.
struct Options {
    // Unset, 0 and negative are separate inputs that must lead to the same body, one without a
    // waiter id.
    std::optional<qint64> waiterId{};
    std::optional<QString> supervisorPin{};
    // The two texts are plain strings, so an empty one stands for "not given".
    QString operatorName{};
    QString reason{};
};

using Builder = std::function<RpcRequest(const Options &)>;

// The keys must match the operation names in the data rows. QMap::value gives an empty
// std::function for an unknown name, and calling that throws. Each builder passes on only the
// options its operation has: `reason`, for example, reaches freeTable alone.
QMap<QString, Builder> builders() {
    // Captured by copy in each lambda, since the lambdas outlive this function.
    const QString t = QStringLiteral("T1");
    return {
        {QStringLiteral("open"),
         [=](const Options &o) {
             return sent(openTable({.tableId = t,
                                    .guestCount = 2,
                                    .supervisorPin = o.supervisorPin,
                                    .waiterId = o.waiterId,
                                    .waiterName = QStringLiteral("Ana")},
                                   kDevice));
         }},
        {QStringLiteral("free"),
         [=](const Options &o) {
             return sent(freeTable({.tableId = t,
                                    .operatorName = o.operatorName,
                                    .reason = o.reason,
                                    .supervisorPin = o.supervisorPin,
                                    .waiterId = o.waiterId},
                                   kDevice));
         }},
        {QStringLiteral("prebill"),
         [=](const Options &o) {
             // Designated initializers have to follow the order in which the struct declares its
             // fields, which is why the same options appear in a different order from one builder
             // to the next.
             return sent(requestTablePreBill({.tableId = t,
                                              .waiterId = o.waiterId,
                                              .waiterName = QStringLiteral("Ana"),
                                              .supervisorPin = o.supervisorPin},
                                             kDevice));
         }},
        {QStringLiteral("split"),
         [=](const Options &o) {
             // No sent() around this one: the id goes into the body only, so the operation returns
             // a plain RpcRequest and has no refusal to unwrap.
             return requestSplitPreBill({.tableId = t,
                                         .splitCount = 3,
                                         .supervisorPin = o.supervisorPin,
                                         .waiterId = o.waiterId,
                                         .waiterName = QStringLiteral("Ana")},
                                        kDevice);
         }},
        {QStringLiteral("covers"),
         [=](const Options &o) {
             return updateTableCovers({.tableId = t,
                                       .guestCount = 4,
                                       .operatorName = o.operatorName,
                                       .waiterId = o.waiterId,
                                       .supervisorPin = o.supervisorPin},
                                      kDevice);
         }},
        {QStringLiteral("merge"),
         [=](const Options &o) {
             // Merge and transfer name two tables, T1 as the source and T2 as the destination,
             // under different keys in the body.
             return mergeTables({.sourceTableId = t,
                                 .targetTableId = QStringLiteral("T2"),
                                 .operatorName = o.operatorName,
                                 .supervisorPin = o.supervisorPin,
                                 .waiterId = o.waiterId},
                                kDevice);
         }},
        {QStringLiteral("transfer"),
         [=](const Options &o) {
             return transferTable({.fromTableId = t,
                                   .toTableId = QStringLiteral("T2"),
                                   .operatorName = o.operatorName,
                                   .supervisorPin = o.supervisorPin,
                                   .waiterId = o.waiterId},
                                  kDevice);
         }},
    };
}

} // namespace

class TestTableOperationRequests : public QObject {
    Q_OBJECT
private slots:
    // Every operation with no optional input: its path and its fixed keys.
    void pathsAndPlainBodies_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("open")
            << "open"
            << "/api/waiter/tables/T1/open"
            << map(R"({"table_id":"T1","guest_count":2,"waiter_name":"Ana","device_id":"dev-1"})");
        // The empty operator name is part of the expected body here, whereas covers, merge and
        // transfer leave the key out when there is no operator.
        QTest::newRow("free") << "free"
                              << "/api/waiter/tables/T1/free"
                              << map(R"({"table_id":"T1","operator_name":"","device_id":"dev-1"})");
        QTest::newRow("prebill") << "prebill"
                                 << "/api/waiter/tables/T1/prebill"
                                 << map(R"({"table_id":"T1","waiter_name":"Ana","device_id":"dev-1"})");
        QTest::newRow("split")
            << "split"
            << "/api/tables/split-prebill"
            << map(R"({"table_id":"T1","split_count":3,"waiter_name":"Ana","device_id":"dev-1"})");
        // No waiter name is expected for this operation, nor for free, merge and transfer.
        QTest::newRow("covers") << "covers"
                                << "/api/tables/covers"
                                << map(R"({"table_id":"T1","guest_count":4,"device_id":"dev-1"})");
        QTest::newRow("merge")
            << "merge"
            << "/api/waiter/tables/merge"
            << map(R"({"source_table_id":"T1","target_table_id":"T2","device_id":"dev-1"})");
        QTest::newRow("transfer") << "transfer"
                                  << "/api/waiter/tables/transfer"
                                  << map(R"({"from_table_id":"T1","to_table_id":"T2","device_id":"dev-1"})");
    }
    void pathsAndPlainBodies() {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        // The empty braces stand for a default Options: no waiter id, no PIN, and empty operator
        // and reason.
        const RpcRequest request = builders().value(operation)({});
        QCOMPARE(request.path, path);
        // Compares the whole object, so an unexpected extra key fails just as a missing one does.
        QCOMPARE(request.body, body);
        // These operations are not marked for queueing when the network fails, and they carry no
        // idempotency key, neither in the request nor in its body.
        QVERIFY(!request.queueOnNetworkFailure);
        QVERIFY(!request.idempotencyKey);
        QVERIFY(!request.body.contains(QStringLiteral("idempotency_key")));
    }

    // The optional keys, for every operation: waiter id only above 0, PIN and
    // operator trimmed and only when not blank (freeTable sends its operator
    // untrimmed, always).
    void optionalKeys_data() {
        QTest::addColumn<QString>("operation");
        // False means the key must be absent even when the row supplies an operator name.
        QTest::addColumn<bool>("sendsOperator"); // the operation has an operator key
        QTest::newRow("open") << "open" << false;
        QTest::newRow("free") << "free" << true;
        QTest::newRow("prebill") << "prebill" << false;
        QTest::newRow("split") << "split" << false;
        QTest::newRow("covers") << "covers" << true;
        QTest::newRow("merge") << "merge" << true;
        QTest::newRow("transfer") << "transfer" << true;
    }
    void optionalKeys() {
        QFETCH(QString, operation);
        QFETCH(bool, sendsOperator);
        const Builder build = builders().value(operation);
        // For free the expected operator is the raw input, blanks included; for the others it is
        // the trimmed text or nothing.
        const bool operatorAlwaysSent = operation == QLatin1String("free");

        // The inputs of one call, then what the body must hold for each optional key; nullopt
        // means that the key must be absent, not empty or null.
        struct Row {
            Options options;
            std::optional<qint64> waiterId;
            std::optional<QString> pin;
            std::optional<QString> operatorName;
        };
        // Three cases: usable values with blanks around the texts, so " 1234 " is sent as "1234";
        // a waiter id of 0 with blank texts; and a negative id with no PIN and a null operator.
        // The last two leave out the waiter id and the PIN.
        const QList<Row> rows = {
            {{.waiterId = 7,
              .supervisorPin = QStringLiteral(" 1234 "),
              .operatorName = QStringLiteral(" Zoé ")},
             7,
             QStringLiteral("1234"),
             operatorAlwaysSent ? QStringLiteral(" Zoé ") : QStringLiteral("Zoé")},
            {{.waiterId = 0, .supervisorPin = QStringLiteral("   "), .operatorName = QStringLiteral("  ")},
             std::nullopt,
             std::nullopt,
             operatorAlwaysSent ? std::optional<QString>(QStringLiteral("  ")) : std::nullopt},
            {{.waiterId = -3, .supervisorPin = std::nullopt, .operatorName = QString()},
             std::nullopt,
             std::nullopt,
             operatorAlwaysSent ? std::optional<QString>(QString()) : std::nullopt},
        };
        for (const Row &row : rows) {
            const QJsonObject body = build(row.options).body;
            // Presence is compared in both directions before the value, so a key sent with a
            // default value is caught as well.
            QCOMPARE(body.contains(QStringLiteral("waiter_id")), row.waiterId.has_value());
            if (row.waiterId) QCOMPARE(body.value(QStringLiteral("waiter_id")).toInteger(), *row.waiterId);
            QCOMPARE(body.contains(QStringLiteral("supervisor_pin")), row.pin.has_value());
            if (row.pin) QCOMPARE(body.value(QStringLiteral("supervisor_pin")).toString(), *row.pin);
            // Both conditions are needed: open, prebill and split get the same " Zoé " as the
            // others but have no operator key to put it in.
            const bool operatorExpected = sendsOperator && row.operatorName.has_value();
            QCOMPARE(body.contains(QStringLiteral("operator_name")), operatorExpected);
            if (operatorExpected)
                QCOMPARE(body.value(QStringLiteral("operator_name")).toString(), *row.operatorName);
        }
    }

    void freeTableReasonIsTrimmedAndOnlySentWhenNotBlank_data() {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QJsonValue>("sent");
        // QJsonObject::value returns Undefined for a key that is not there, so this row expects no
        // `reason` key at all; an empty text or a null would fail.
        QTest::newRow("blank") << "   " << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("empty") << "" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("padded") << "  client parti " << QJsonValue(QStringLiteral("client parti"));
    }
    void freeTableReasonIsTrimmedAndOnlySentWhenNotBlank() {
        QFETCH(QString, reason);
        QFETCH(QJsonValue, sent);
        // The leading :: is needed because the fetched variable `sent` hides the helper function
        // of the same name.
        const QJsonObject body =
            ::sent(freeTable({.tableId = QStringLiteral("T1"), .reason = reason}, kDevice)).body;
        QCOMPARE(body.value(QStringLiteral("reason")), sent);
    }

    // Covers are held within 1 to 50 and splits within 2 to 20. The rows sit on and around these
    // bounds: 1 stays 1 for covers but becomes 2 for a split, and 75 becomes 50 and 20.
    void clamps_data() {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("covers");
        QTest::addColumn<int>("split");
        QTest::newRow("negative") << -4 << 1 << 2;
        QTest::newRow("0") << 0 << 1 << 2;
        QTest::newRow("1") << 1 << 1 << 2;
        QTest::newRow("2") << 2 << 2 << 2;
        QTest::newRow("20") << 20 << 20 << 20;
        QTest::newRow("30") << 30 << 30 << 20;
        QTest::newRow("50") << 50 << 50 << 20;
        QTest::newRow("75") << 75 << 50 << 20;
    }
    void clamps() {
        QFETCH(int, given);
        QFETCH(int, covers);
        QFETCH(int, split);
        QCOMPARE(clampedGuestCount(given), covers);
        QCOMPARE(clampedSplitCount(given), split);
        // The clamp is checked again through the body, so a builder that sends the number as given
        // fails even when the clamp function is right.
        const QJsonObject coversBody =
            updateTableCovers({.tableId = QStringLiteral("T1"), .guestCount = given}, kDevice).body;
        QCOMPARE(coversBody.value(QStringLiteral("guest_count")).toInt(), covers);
        const QJsonObject splitBody =
            requestSplitPreBill({.tableId = QStringLiteral("T1"), .splitCount = given}, kDevice).body;
        QCOMPARE(splitBody.value(QStringLiteral("split_count")).toInt(), split);
    }

    // The id is one URI component in the path, and stays itself in the body.
    void tableIdsArePercentEncodedInThePath_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("encoded");
        // The slash must become %2F, or the id would split into two path segments. The accented
        // letter is encoded as its two UTF-8 bytes, C3 and A9.
        QTest::newRow("blank, slash, accent") << QStringLiteral("A 1/é") << "A%201%2F%C3%A9";
        // These marks stay as they are, as in JavaScript's encodeURIComponent.
        // QUrl::toPercentEncoding keeps fewer by default and would encode the exclamation mark,
        // the star, the quote and the brackets.
        QTest::newRow("marks kept") << QStringLiteral("a-b_c.d!e~f*g'h(i)") << "a-b_c.d!e~f*g'h(i)";
        QTest::newRow("reserved") << QStringLiteral("x?y#z&w=v+u:t@s;r,q$p")
                                  << "x%3Fy%23z%26w%3Dv%2Bu%3At%40s%3Br%2Cq%24p";
        // The percent sign is encoded itself; left alone, it would read as the start of an escape.
        QTest::newRow("percent") << QStringLiteral("50%") << "50%25";
        QTest::newRow("back-slash and quote") << QStringLiteral("a\\b\"c") << "a%5Cb%22c";
        QTest::newRow("arabic") << QStringLiteral("طاولة") << "%D8%B7%D8%A7%D9%88%D9%84%D8%A9";
        // One character outside the basic plane, two UTF-16 units in a QString, has to come out as
        // a single four-byte UTF-8 sequence.
        QTest::newRow("emoji") << QStringLiteral("🍕") << "%F0%9F%8D%95";
        // Accepted, because only a segment that is exactly one or two dots has a special meaning
        // in a path.
        QTest::newRow("dot inside") << QStringLiteral("..a") << "..a";
    }
    void tableIdsArePercentEncodedInThePath() {
        QFETCH(QString, id);
        QFETCH(QString, encoded);
        QCOMPARE(PathSegment::encodedId(id), encoded);
        // The three operations that put the id into their path. std::pair turns the action names
        // into plain pointers, so the entries share one type, as a braced list in a range-for
        // requires.
        for (const auto &[built, action] :
             {std::pair{openTable({.tableId = id}, kDevice), "open"},
              std::pair{freeTable({.tableId = id}, kDevice), "free"},
              std::pair{requestTablePreBill({.tableId = id}, kDevice), "prebill"}}) {
            const RpcRequest request = sent(built);
            QCOMPARE(request.path, QStringLiteral("/api/waiter/tables/") + encoded + QLatin1Char('/') +
                                       QLatin1String(action));
            // For "A 1/é" the path holds A%201%2F%C3%A9 while the body still holds "A 1/é".
            QCOMPARE(request.body.value(QStringLiteral("table_id")).toString(), id);

            // The request path sets the path as it is encoded: the master sees
            // exactly these bytes, one segment for the id.
            QUrl url(QStringLiteral("http://127.0.0.1:8089"));
            // StrictMode takes the path as already encoded. The default mode would treat it as
            // decoded text and encode each percent sign again, turning %2F into %252F.
            url.setPath(request.path, QUrl::StrictMode);
            QVERIFY(url.isValid());
            // The encoded path is plain ASCII, so toLatin1 loses nothing.
            QCOMPARE(url.toEncoded(), QByteArray("http://127.0.0.1:8089") + request.path.toLatin1());
            // Decoding must give the id back unchanged. A slash inside the id looks like a
            // separator in this form, so it is the byte compare above that shows the id is one
            // segment.
            QCOMPARE(url.path(QUrl::FullyDecoded),
                     QStringLiteral("/api/waiter/tables/") + id + QLatin1Char('/') + QLatin1String(action));
        }
    }

    // An id that would stand for another segment once the path is resolved is
    // never put into a path; the ids sent in bodies only are left as they are.
    void unusableIdsAreRefused_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << QStringLiteral(".");
        // With this id, "/api/waiter/tables/../open" would resolve to "/api/waiter/open", a
        // different path.
        QTest::newRow("dot dot") << QStringLiteral("..");
    }
    void unusableIdsAreRefused() {
        QFETCH(QString, id);
        for (const BuiltRequest &built :
             {openTable({.tableId = id}, kDevice), freeTable({.tableId = id}, kDevice),
              requestTablePreBill({.tableId = id}, kDevice)}) {
            const auto *refused = std::get_if<RefusedRequest>(&built);
            // Has to come before the next line, which reads through the pointer: it is null when
            // the operation built a request instead of refusing.
            QVERIFY(refused);
            QCOMPARE(refused->error, std::optional<QString>(QStringLiteral("Table introuvable.")));
        }
        // The same ids pass through merge unchanged, since its path is fixed and the id is only a
        // body value.
        QCOMPARE(mergeTables({.sourceTableId = id, .targetTableId = QStringLiteral("T2")}, kDevice)
                     .body.value(QStringLiteral("source_table_id"))
                     .toString(),
                 id);
    }

    // Success needs a JSON true; 1 and "true" count as failure. A table is handed on only when the
    // answer is a success and `table` is an object, so the table of the 409 row is left out.
    void tableAnswer_data() {
        QTest::addColumn<QJsonObject>("result");
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("hasTable");
        QTest::newRow("success with table")
            << map(R"({"success":true,"table":{"id":"T1","status":"occupied"}})") << true << true;
        QTest::newRow("success without table") << map(R"({"success":true})") << true << false;
        QTest::newRow("table not a map") << map(R"({"success":true,"table":"T1"})") << true << false;
        QTest::newRow("refused with table")
            << map(R"({"success":false,"status_code":409,"table":{"id":"T1"}})") << false << false;
        QTest::newRow("success as number") << map(R"({"success":1,"table":{"id":"T1"}})") << false << false;
        QTest::newRow("success as text") << map(R"({"success":"true"})") << false << false;
    }
    void tableAnswer() {
        QFETCH(QJsonObject, result);
        QFETCH(bool, success);
        QFETCH(bool, hasTable);
        const TableAnswer answer = readTableAnswer(result);
        QCOMPARE(answer.success, success);
        QCOMPARE(answer.table.has_value(), hasTable);
        // Guarded, because the optional may only be read when a table is expected.
        if (hasTable) QCOMPARE(*answer.table, result.value(QStringLiteral("table")).toObject());
    }

    // A refusal text is expected only for a failed answer: the first row has the message "ok" but
    // expects none.
    void freeTableAnswer_data() {
        QTest::addColumn<QJsonObject>("result");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("refusalText"); // "" for none
        QTest::newRow("success") << map(R"({"success":true,"message":"ok"})") << true << "";
        QTest::newRow("2xx refusal without text") << map(R"({"success":false})") << false << "";
        // The message is trimmed and preferred to the error beside it, so "E" is not used.
        QTest::newRow("message wins")
            << map(R"({"success":false,"message":" Table verrouillée ","error":"E"})") << false
            << "Table verrouillée";
        QTest::newRow("error alone") << map(R"({"success":false,"status_code":403,"error":"Refus"})") << false
                                     << "Refus";
        // A number is accepted as a message and turned into its text.
        QTest::newRow("numeric message") << map(R"({"success":false,"message":42})") << false << "42";
        // A blank message counts as no text at all, the same result as a refusal that has no
        // message key.
        QTest::newRow("blank message") << map(R"({"success":false,"message":"  "})") << false << "";
    }
    void freeTableAnswer() {
        QFETCH(QJsonObject, result);
        QFETCH(bool, success);
        QFETCH(QString, refusalText);
        const FreeTableAnswer answer = readFreeTableAnswer(result);
        QCOMPARE(answer.success, success);
        // A data column cannot leave a QString out, so the empty text stands for nullopt here; an
        // answer holding an empty text instead of none would fail.
        QCOMPARE(answer.refusalText,
                 refusalText.isEmpty() ? std::nullopt : std::optional<QString>(refusalText));
    }
};

// Runs the tests with a core application and no GUI. The moc include after it is needed because
// the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestTableOperationRequests)
#include "tst_tableoperationrequests.moc"
