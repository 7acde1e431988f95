// The request path: its headers, the idempotency key, every shape of its result, refused leases, the
// one-request rule when the master closes the connection unanswered, and what a replayed answer applies.
#include "RequestsTestRig.h"
#include "requests/RpcAnswer.h"

#include <QJsonDocument>
#include <QRegularExpression>

using namespace testkit;

namespace {

// The table id is "T 1", written percent-encoded as it must be in a request path. The fake
// master's routes below are registered under the decoded form.
const QString itemsPath = QStringLiteral("/api/waiter/tables/T%201/items");

// A literal that does not parse gives an empty object without complaint, so a mismatch against {}
// usually points at the literal.
QJsonObject obj(const char *json) { return QJsonDocument::fromJson(json).object(); }

// The expected map with "<key>" replaced by the key the request path chose.
QJsonObject withKey(QJsonObject expected, const QString &key) {
    // Only top-level values are looked at, which is enough because the key is expected at the top
    // of a result. The map is a copy, so the row's data stays as it was.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (it.value() == QJsonValue(QStringLiteral("<key>"))) it.value() = key;
    }
    return expected;
}

// Accepts lower case without braces only. The third group must start with 4, the version, and the
// fourth with 8, 9, a or b, the variant, so a UUID of another version or in another spelling
// fails.
bool isUuidV4(const QString &text) {
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    return pattern.match(text).hasMatch();
}

enum class Master { answers, none, down, drops };

} // namespace

// Needed for the enum to be used as a test column and fetched by QFETCH.
Q_DECLARE_METATYPE(Master)

class TestRequestPath : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each data row too, so events left by one row are handled before the
    // next one starts.
    void cleanup() { drainEvents(); }

    void authHeaders_data() {
        QTest::addColumn<std::optional<QString>>("lease");
        QTest::addColumn<bool>("json");
        QTest::addColumn<QStringList>("expected");
        const QString device = QStringLiteral("X-Zelvo-Device-Id: device-7");
        const QString app = QStringLiteral("X-Zelvo-App-Type: waiter");
        const QString type = QStringLiteral("Content-Type: application/json");
        QTest::newRow("lease, json") << std::optional<QString>(QStringLiteral("tok")) << true
                                     << QStringList{type, device, app,
                                                    QStringLiteral("Authorization: Bearer tok")};
        QTest::newRow("lease, no content type")
            << std::optional<QString>(QStringLiteral("tok")) << false
            << QStringList{device, app, QStringLiteral("Authorization: Bearer tok")};
        // An empty token is treated like no token: the Authorization header is left out, never
        // sent as a bare "Bearer ".
        QTest::newRow("empty lease") << std::optional<QString>(QString()) << true
                                     << QStringList{type, device, app};
        QTest::newRow("no lease") << std::optional<QString>() << true << QStringList{type, device, app};
    }
    void authHeaders() {
        QFETCH(std::optional<QString>, lease);
        QFETCH(bool, json);
        QFETCH(QStringList, expected);
        Stores stores;
        // The stores are declared before the rig and so are destroyed after it. Keep this order in
        // each test, as the rig is built on them.
        RequestsRig rig(stores);
        rig.context.leaseToken = lease;
        QStringList headers;
        // The pairs are joined in the order they come, and the list comparison minds order, so
        // moving a header in authHeaders fails this test.
        for (const auto &[name, value] : rig.path->authHeaders(json))
            headers << QString::fromUtf8(name + ": " + value);
        QCOMPARE(headers, expected);
    }

    // The key goes in the body and in X-Idempotency-Key; the caller's body is sent as it is otherwise.
    void idempotencyKey_data() {
        QTest::addColumn<std::optional<QString>>("ownKey");
        QTest::addColumn<bool>("queueable");
        QTest::addColumn<QString>("expected"); // "", a key, or "uuid"
        // A caller's key is sent even when the write may not be queued, and is trimmed first: "
        // pay-1 " goes out as "pay-1".
        QTest::newRow("own key, not queued")
            << std::optional<QString>(QStringLiteral(" pay-1 ")) << false << QStringLiteral("pay-1");
        QTest::newRow("own key, queueable")
            << std::optional<QString>(QStringLiteral("k-2")) << true << QStringLiteral("k-2");
        // A blank key counts as no key. A queueable write cannot go without one, since a later
        // replay must be recognised as the same write, so a UUID is made.
        QTest::newRow("blank own key, queueable")
            << std::optional<QString>(QStringLiteral("  ")) << true << QStringLiteral("uuid");
        QTest::newRow("no key, queueable") << std::optional<QString>() << true << QStringLiteral("uuid");
        // With no key given and no queueing asked for, none is invented: the header is absent and
        // the body is the caller's, unchanged.
        QTest::newRow("no key, not queued") << std::optional<QString>() << false << QString();
    }
    void idempotencyKey() {
        QFETCH(std::optional<QString>, ownKey);
        QFETCH(bool, queueable);
        QFETCH(QString, expected);
        FakeMaster master;
        QVERIFY(master.isListening());
        master.on("POST", "/api/waiter/tables/T 1/items").json(200, obj(R"({"success":true})"));
        Stores stores;
        RequestsRig rig(stores);
        rig.useMaster(master);
        const QJsonObject body = obj(R"({"table_id":"T 1","items":[{"qty":2}],"device_id":"device-7"})");
        const auto outcome =
            rig.post(itemsPath, body, {.idempotencyKey = ownKey, .queueOnNetworkFailure = queueable});
        QVERIFY(outcome);
        QCOMPARE(outcome->result.value("success"), QJsonValue(true));

        const FakeRequest request = master.lastRequest("POST", "/api/waiter/tables/T 1/items");
        // The target is the raw request line, so this catches a path encoded twice (%2520) as well
        // as one sent with a bare space.
        QCOMPARE(request.target, QByteArray("/api/waiter/tables/T%201/items"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer lease-token-abc"));
        QCOMPARE(request.header("X-Zelvo-Device-Id"), QByteArray("device-7"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        const QString headerKey = QString::fromUtf8(request.header("X-Idempotency-Key"));
        const QJsonObject sent = request.json();
        if (expected.isEmpty()) {
            QVERIFY(!request.hasHeader("X-Idempotency-Key"));
            QCOMPARE(sent, body);
        } else {
            // Both places must hold the same key. A UUID made separately for each would pass the
            // shape check below but fail here.
            QCOMPARE(sent.value("idempotency_key").toString(), headerKey);
            if (expected == QStringLiteral("uuid"))
                QVERIFY2(isUuidV4(headerKey), qPrintable(headerKey));
            else
                QCOMPARE(headerKey, expected);
            // Taking the key out again must leave exactly the caller's body, which shows that
            // nothing else was added, dropped or changed.
            QJsonObject rest = sent;
            rest.remove("idempotency_key");
            QCOMPARE(rest, body);
        }
    }

    // Each row fixes the result map, lastRpcError and the number of queued writes together, since
    // callers read all three. The "<key>" placeholder stands where the key is generated and cannot
    // be known beforehand.
    void resultShapes_data() {
        QTest::addColumn<Master>("master");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("queueable");
        QTest::addColumn<QJsonObject>("expected");
        QTest::addColumn<std::optional<QString>>("lastRpcError");
        QTest::addColumn<int>("queued");
        using E = std::optional<QString>;
        const E none;

        QTest::newRow("C: 204 without body")
            << Master::answers << 204 << QByteArray() << true << obj(R"({"success":true})") << none << 0;
        // A "success" in the answer wins over the HTTP status: 200 with false stays false. It is
        // still an answered request, so lastRpcError stays empty.
        QTest::newRow("C: 200 with success false")
            << Master::answers << 200 << QByteArray(R"({"success":false,"reason":"x"})") << false
            << obj(R"({"success":false,"reason":"x"})") << none << 0;
        // When the answer has no "success", a 2xx status supplies true and the answer's own keys
        // are kept beside it.
        QTest::newRow("C: 201 answer keys")
            << Master::answers << 201 << QByteArray(R"({"tab_version":4})") << false
            << obj(R"({"success":true,"tab_version":4})") << none << 0;
        // An array has no keys to merge, so it is dropped and the status alone makes the result.
        QTest::newRow("C: body not an object") << Master::answers << 200 << QByteArray("[1,2]") << false
                                               << obj(R"({"success":true})") << none << 0;
        // "error_code" is present even when the master sent no code, then as null, so the map
        // keeps one shape for refusals.
        QTest::newRow("E: 404 with only error")
            << Master::answers << 404 << QByteArray(R"({"error":"Table inconnue"})") << false
            << obj(R"({"success":false,"status_code":404,"error_code":null,"error":"Table inconnue"})")
            << E(QStringLiteral("Table inconnue")) << 0;
        // The master has decided, so this write is not queued although it may be: sending it again
        // could not help. "code" is copied to "error_code" and "message" to "error" with its
        // blanks, while lastRpcError gets the trimmed text.
        QTest::newRow("E: 409 code and message")
            << Master::answers << 409 << QByteArray(R"({"code":"STALE_TAB","message":" Version dépassée "})")
            << true
            << obj(R"({"success":false,"status_code":409,"error_code":"STALE_TAB","error":" Version dépassée ",
                       "code":"STALE_TAB","message":" Version dépassée "})")
            << E(QStringLiteral("Version dépassée")) << 0;
        // The two texts have opposite preferences when both are sent: the map's "error" keeps "E",
        // and lastRpcError takes the message "M".
        QTest::newRow("E: error for the map, message for lastRpcError")
            << Master::answers << 422 << QByteArray(R"({"error_code":"BAD","error":"E","message":"M"})")
            << false
            << obj(R"({"success":false,"status_code":422,"error_code":"BAD","error":"E","message":"M"})")
            << E(QStringLiteral("M")) << 0;
        // With no text from the master, one is built from the status. The raw string needs its own
        // delimiter because the text holds a closing bracket followed by a quote, which would end
        // a plain one.
        QTest::newRow("E: 503 not queued, no text")
            << Master::answers << 503 << QByteArray() << false
            << obj(R"x({"success":false,"status_code":503,"error_code":null,"error":"Erreur serveur (HTTP 503)"})x")
            << E(QStringLiteral("Erreur serveur (HTTP 503)")) << 0;
        const QString busy = QStringLiteral(
            "Caisse principale momentanément indisponible (HTTP 503) — opération mise en file d'attente.");
        QJsonObject d = obj(R"({"success":false,"queued":true,"status_code":503,"idempotency_key":"<key>",
                                "retry_after":5})");
        d.insert("error", busy);
        // The same 503 as above, but queueable: the write goes to the outbox, the text says so,
        // and "retry_after" from the answer is kept in the result.
        QTest::newRow("D: 503 queued")
            << Master::answers << 503 << QByteArray(R"({"retry_after":5})") << true << d << E(busy) << 1;
        const QString noMaster = QStringLiteral("Aucune caisse principale connectée.");
        QJsonObject a = obj(R"({"success":false})");
        a.insert("error", noMaster);
        QTest::newRow("A: no master") << Master::none << 0 << QByteArray() << false << a << E(noMaster) << 0;
        const QString offline =
            QStringLiteral("Hors ligne — opération enregistrée dans la file d'attente locale.");
        QJsonObject b = obj(R"({"success":false,"queued":true,"idempotency_key":"<key>"})");
        b.insert("error", offline);
        // With no master there was no request, so the result has no "status_code", but a queueable
        // write is still stored and its key reported.
        QTest::newRow("B: no master, queued")
            << Master::none << 0 << QByteArray() << true << b << E(offline) << 1;
        const QString network =
            QStringLiteral("Erreur réseau lors de la communication avec la caisse principale.");
        QJsonObject f = obj(R"({"success":false})");
        f.insert("error", network);
        QTest::newRow("F: master down") << Master::down << 0 << QByteArray() << false << f << E(network) << 0;
        const QString queuedNetwork =
            QStringLiteral("Erreur réseau — opération enregistrée en file d'attente pour envoi automatique.");
        QJsonObject g = obj(R"({"success":false,"queued":true,"idempotency_key":"<key>"})");
        g.insert("error", queuedNetwork);
        // From the caller's side this differs from the case without a master only in its text: the
        // flag, the key and the stored write are the same.
        QTest::newRow("G: master down, queued")
            << Master::down << 0 << QByteArray() << true << g << E(queuedNetwork) << 1;
    }
    void resultShapes() {
        QFETCH(Master, master);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(bool, queueable);
        QFETCH(QJsonObject, expected);
        QFETCH(std::optional<QString>, lastRpcError);
        QFETCH(int, queued);
        FakeMaster fake;
        QVERIFY(fake.isListening());
        // Rows without a reachable master have status 0 and no answer. They set up a route here
        // too, but it is never asked.
        if (answer.isEmpty())
            fake.on("POST", "/api/waiter/tables/T 1/items").empty(status);
        else
            fake.on("POST", "/api/waiter/tables/T 1/items").text(status, answer, "application/json");
        Stores stores;
        RequestsRig rig(stores);
        if (master != Master::none) rig.useMaster(fake);
        // Stopped only after the rig has taken its address, so the request goes to a port where
        // nobody listens any more and fails as a network error.
        if (master == Master::down) fake.stop();
        DebugCapture debug;

        const auto outcome =
            rig.post(itemsPath, obj(R"({"table_id":"T 1"})"), {.queueOnNetworkFailure = queueable});
        QVERIFY(outcome);
        // Read from the result itself, as the key may have been generated. If a queued result had
        // none, this would be empty and the comparison below would fail on the missing entry.
        const QString key = outcome->result.value("idempotency_key").toString();
        QCOMPARE(outcome->result, withKey(expected, key));
        QCOMPARE(outcome->lastRpcError, lastRpcError);
        // The flag must follow the outbox exactly: true in the rows that queue one write, false in
        // all others.
        QCOMPARE(outcome->outboxChanged, queued > 0);
        QCOMPARE(rig.outbox->size(), queued);
        // None of these statuses is a lease refusal, so nothing may be handed on, not even for the
        // 404 or 409.
        QVERIFY(rig.rejections.isEmpty());
        if (queued) {
            // Stored before the write was reported as queued.
            const auto stored = stores.secure->value(OfflineOutbox::storageKey());
            QVERIFY(stored);
            QVERIFY(stored->contains(key));
        }
        if (master == Master::down)
            QVERIFY(debug.anyLineStartsWith(QStringLiteral("[ZelvoSatelliteClient] RPC POST ") + itemsPath +
                                            QStringLiteral(" failed: ")));
    }

    // Whether a refusal is about the lease depends on status and code together. A 401 needs no
    // code, a 403 needs a fitting one, and a 404 does not count even with a pairing code.
    void refusedLeases_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("handedOn");
        QTest::newRow("401 without a code") << 401 << QByteArray("{}") << true;
        // Codes are compared without outer blanks and without regard to case, so " invalid_lease "
        // still counts.
        QTest::newRow("401 lease code, blanks and case")
            << 401 << QByteArray(R"({"error_code":" invalid_lease "})") << true;
        QTest::newRow("403 revoked, under code") << 403 << QByteArray(R"({"code":"DEVICE_REVOKED"})") << true;
        QTest::newRow("403 other code") << 403 << QByteArray(R"({"error_code":"TABLE_LOCKED"})") << false;
        QTest::newRow("404 pairing code")
            << 404 << QByteArray(R"({"error_code":"PAIRING_REQUIRED"})") << false;
    }
    void refusedLeases() {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(bool, handedOn);
        FakeMaster master;
        QVERIFY(master.isListening());
        master.on("POST", "/api/waiter/pin/verify").text(status, answer, "application/json");
        Stores stores;
        RequestsRig rig(stores);
        rig.useMaster(master);
        const auto outcome = rig.post(QStringLiteral("/api/waiter/pin/verify"), obj(R"({"pin":"1234"})"));
        QVERIFY(outcome);
        // The caller gets its ordinary failure result in every row. Handing the refusal on comes
        // in addition to that and does not replace it.
        QCOMPARE(outcome->result.value("success"), QJsonValue(false));
        QCOMPARE(outcome->result.value("status_code").toInt(), status);
        QCOMPARE(rig.rejections.size(), handedOn ? 1 : 0);
        if (handedOn) {
            // The whole parsed answer is handed on with the status, not just the code, and exactly
            // once.
            QCOMPARE(rig.rejections.first().first, QJsonDocument::fromJson(answer).object());
            QCOMPARE(rig.rejections.first().second, status);
        }
    }

    // A master that reads the request and closes without answering gets it once; the caller sees a network
    // failure (and a queueable write goes to the outbox), never a second copy's answer.
    void requestLeavesOnce_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("authentication") << QStringLiteral("auth");
        QTest::newRow("write") << QStringLiteral("write");
        QTest::newRow("queueable write") << QStringLiteral("queued");
    }
    void requestLeavesOnce() {
        QFETCH(QString, kind);
        FakeMaster master;
        QVERIFY(master.isListening());
        // The first copy is dropped; a second copy, if Qt sent one, would be answered with success.
        master.on("POST", "/api/mesh/auth").drop().json(200, fakemaster::authOk());
        master.on("POST", "/api/waiter/tables/T 1/items").drop().json(200, obj(R"({"success":true})"));
        Stores stores;
        RequestsRig rig(stores);
        rig.useMaster(master);

        // Authentication does not go through the request path, so this row calls sendMasterRequest
        // directly. The rule has to hold at that lower level for both kinds.
        if (kind == QStringLiteral("auth")) {
            MasterRequest request;
            request.verb = "POST";
            request.url = master.baseUrl().resolved(QUrl(QStringLiteral("/api/mesh/auth")));
            request.headers = {{"Content-Type", "application/json"}};
            request.body = R"({"device_id":"device-7"})";
            const auto reply = RequestsRig::run(sendMasterRequest(&rig.http, request));
            QVERIFY(reply);
            QCOMPARE(reply->outcome, MasterReply::Outcome::Failed);
            // The count is what matters here: a second copy would have been answered with success
            // by the next scripted reply.
            QCOMPARE(master.requestCount("POST", "/api/mesh/auth"), 1);
            return;
        }
        const bool queueable = kind == QStringLiteral("queued");
        const auto outcome =
            rig.post(itemsPath, obj(R"({"table_id":"T 1"})"), {.queueOnNetworkFailure = queueable});
        QVERIFY(outcome);
        QCOMPARE(master.requestCount("POST", "/api/waiter/tables/T 1/items"), 1);
        QCOMPARE(outcome->result.value("success"), QJsonValue(false));
        // toBool() gives false for a missing key, so this one line covers both the queued result
        // and the plain failure.
        QCOMPARE(outcome->result.value("queued").toBool(), queueable);
        // The plain text and the queued text both start with these words, so one check serves both
        // cases.
        QVERIFY(outcome->lastRpcError->startsWith(QStringLiteral("Erreur réseau")));
        QCOMPARE(rig.outbox->size(), queueable ? 1 : 0);
    }

    // A path that makes no address is a failure at once and is never queued: it could never be sent.
    void unusablePath_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("no leading slash") << QStringLiteral("api/waiter/tables/1/items");
        // A path must be a path only. A query or a fragment is refused, not cut off, so the caller
        // notices.
        QTest::newRow("query") << QStringLiteral("/api/waiter/tables/1/items?x=1");
        QTest::newRow("fragment") << QStringLiteral("/api/waiter/tables/1#items");
        QTest::newRow("blank") << QStringLiteral("/api/waiter/tables/1 2/items");
        // Two leading slashes make a network-path reference: resolved against the master's
        // address, it would replace the host and send the request, lease included, somewhere else.
        QTest::newRow("other host") << QStringLiteral("//10.0.0.9/api/x");
    }
    void unusablePath() {
        QFETCH(QString, path);
        FakeMaster master;
        QVERIFY(master.isListening());
        Stores stores;
        RequestsRig rig(stores);
        rig.useMaster(master);
        // Queueing is asked for on purpose and the master is up, so only the path itself can
        // explain that nothing is sent or stored.
        const auto outcome = rig.post(path, obj(R"({"table_id":"1"})"), {.queueOnNetworkFailure = true});
        QVERIFY(outcome);
        QCOMPARE(outcome->result.value("success"), QJsonValue(false));
        QVERIFY(!outcome->result.contains("queued"));
        QCOMPARE(rig.outbox->size(), 0);
        QCOMPARE(master.requestCount(), 0);
    }

    // What a replayed write changes locally is worked out from its path, its stored payload and
    // the answer. Each row also fixes what must be left out, because the kitchen payload is
    // compared whole.
    void replayApplication_data() {
        using Kind = OutboxReplayApplication::Kind;
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("payload");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QJsonObject>("kitchen");
        QTest::addColumn<QString>("tableId");
        QTest::addColumn<std::optional<qint64>>("version");
        QTest::addColumn<int>("items"); // -1: no list
        const std::optional<qint64> noVersion;
        // From the stored payload the ids and status are kept, while the null station and the
        // device id are dropped. From the answer only the order and its status are taken, not "x".
        QTest::newRow("bump")
            << "/api/kds/orders/o1/bump"
            << obj(R"({"order_id":"o1","status":"served","station":null,"device_id":"d"})")
            << obj(R"({"order_status":"served","order":{"id":"o1"},"x":1})") << Kind::kitchenOrderBumped
            << obj(R"({"order_id":"o1","status":"served","order_status":"served","order":{"id":"o1"}})")
            << QString() << noVersion << -1;
        // A null status and an order that is a list are left out, not passed on in a wrong type.
        // The station has a value this time, so it stays.
        QTest::newRow("bump, order not an object")
            << "/api/kds/orders/o1/bump" << obj(R"({"order_id":"o1","status":"served","station":"bar"})")
            << obj(R"({"order_status":null,"order":[1]})") << Kind::kitchenOrderBumped
            << obj(R"({"order_id":"o1","status":"served","station":"bar"})") << QString() << noVersion << -1;
        QTest::newRow("toggle")
            << "/api/kds/orders/o1/items/i1/toggle"
            << obj(R"({"order_id":"o1","item_id":"i1","status":"ready"})")
            << obj(R"({"order_status":"ready"})") << Kind::kitchenItemToggled
            << obj(R"({"order_id":"o1","item_id":"i1","status":"ready","order_status":"ready"})") << QString()
            << noVersion << -1;
        QTest::newRow("recall") << "/api/kds/orders/o1/recall" << obj(R"({"order_id":"o1"})")
                                << obj(R"({"order":{"id":"o1"}})") << Kind::kitchenOrderRecalled
                                << obj(R"({"order_id":"o1","order":{"id":"o1"}})") << QString() << noVersion
                                << -1;
        // The table id is trimmed to "7", and the version is cut to a whole number: 5.9 gives 5,
        // not 6.
        QTest::newRow("items") << "/api/waiter/tables/7/items" << obj(R"({"table_id":" 7 "})")
                               << obj(R"({"tab_version":5.9,"items":[{},{}]})") << Kind::tableItems
                               << QJsonObject() << "7" << std::optional<qint64>(5) << 2;
        // A numeric table id becomes the text "7". Version 0 counts as none, and the empty list is
        // still a list, so 0 items is expected here and not -1.
        QTest::newRow("items, version 0 keeps the version")
            << "/api/waiter/tables/7/items" << obj(R"({"table_id":7})")
            << obj(R"({"tab_version":0,"items":[]})") << Kind::tableItems << QJsonObject() << "7" << noVersion
            << 0;
        // The merge path is treated like the items path. An "items" that is an object is no list,
        // which must stay distinct from an empty one.
        QTest::newRow("merge, no list")
            << "/api/waiter/tables/7/items/merge" << obj(R"({"table_id":"7"})") << obj(R"({"items":{}})")
            << Kind::tableItems << QJsonObject() << "7" << noVersion << -1;
        // Without a table to apply it to, the answer is ignored altogether: even its valid version
        // 3 is not reported.
        QTest::newRow("items, blank table")
            << "/api/waiter/tables/7/items" << obj(R"({"table_id":"  "})") << obj(R"({"tab_version":3})")
            << Kind::none << QJsonObject() << QString() << noVersion << -1;
        QTest::newRow("fire") << "/api/waiter/tables/7/fire" << obj(R"({"table_id":"7"})")
                              << obj(R"({"dispatched_line_ids":["a"]})") << Kind::none << QJsonObject()
                              << QString() << noVersion << -1;
    }
    void replayApplication() {
        using Kind = OutboxReplayApplication::Kind;
        QFETCH(QString, path);
        QFETCH(QJsonObject, payload);
        QFETCH(QJsonObject, answer);
        QFETCH(Kind, kind);
        QFETCH(QJsonObject, kitchen);
        QFETCH(QString, tableId);
        QFETCH(std::optional<qint64>, version);
        QFETCH(int, items);
        // A static function of its three arguments, so these rows need no rig, stores or fake
        // master.
        const auto application = OutboxReplayApplication::forAnswer(path, payload, answer);
        QCOMPARE(application.kind, kind);
        QCOMPARE(application.kitchenPayload, kitchen);
        QCOMPARE(application.tableId, tableId);
        QCOMPARE(application.tabVersion, version);
        // A missing list is mapped to -1 so that it cannot be mistaken for a list of length 0.
        QCOMPARE(application.items ? int(application.items->size()) : -1, items);
    }
};

QTEST_GUILESS_MAIN(TestRequestPath)
#include "tst_requestpath.moc"
