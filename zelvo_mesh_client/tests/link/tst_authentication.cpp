// Authentication with the master: the request, the lease, refusals, failures,
// overlapping attempts and disconnect.
#include "SatelliteClientTestKit.h"

#include "utils/ZelvoCurrency.h"

#include <QJsonDocument>
#include <QSignalSpy>

using namespace testkit;
using Client = ZelvoSatelliteClient;
using State = SatelliteConnectionState;

namespace {

// Positions of the keys in the raw body, to check their order.
QList<qsizetype> keyPositions(const QByteArray &body, const QStringList &keys) {
    // Works on the raw bytes because a parsed QJsonObject sorts its keys and would lose the order
    // they were sent in. The search text has a colon right after the closing quote, so it matches
    // compact JSON and not a string value with the same text. A missing key gives -1, which the
    // caller has to check.
    QList<qsizetype> positions;
    for (const QString &key : keys) positions << body.indexOf("\"" + key.toUtf8() + "\":");
    return positions;
}

// A client already connected to its own master, for tests that begin after the pairing. The member
// order matters: members are destroyed in reverse, so the client goes before the stores and the
// master it uses.
struct Connected {
    FakeMaster master;
    Stores stores;
    std::unique_ptr<Client> client;
    FakeLease lease = fakemaster::validLease();

    // Must be called, and its result checked, before the client pointer is used, since a failed
    // connection leaves that pointer null.
    bool connect() {
        client = connectedClient(master, stores, fastTimings(), lease);
        return client != nullptr;
    }
};

} // namespace

// Each test builds its own master, stores and client, starts an operation without blocking and
// lets QTRY_VERIFY run the event loop until it is done. What the tests share is the default
// currency symbol, which is global to the process and is therefore saved and restored around each
// one.
class TestClientAuth : public QObject {
    Q_OBJECT
private slots:
    // A successful authentication can change the global symbol, so the value from before the test
    // is kept for cleanup.
    void init() { _savedSymbol = ZelvoCurrency::defaultSymbol(); }
    void cleanup() {
        // Pending events run first, so that a late one cannot change the symbol again after it has
        // been restored.
        drainEvents();
        ZelvoCurrency::setDefaultSymbol(_savedSymbol);
    }

    // The plain successful path, from the request body through the lease and the stores to the
    // event stream. The host, store name and symbol carry blanks on purpose, to show that they are
    // trimmed.
    void firstPairingWithoutCode() {
        FakeMaster master;
        QVERIFY(master.isListening());
        FakeLease lease = fakemaster::validLease();
        // Differs from the symbol at the top level of the answer, so the check for € further down
        // also proves that the answer wins over the lease.
        lease.currencySymbol = QStringLiteral("MAD");
        // A 201 is accepted as well as the 200 used by the other tests.
        master.on("POST", "/api/mesh/auth")
            .json(201, fakemaster::authOk({.lease = lease,
                                           .storeName = QStringLiteral(" Le Zinc "),
                                           .currencySymbol = QStringLiteral(" € ")}));
        Stores stores;
        Client client(stores.options());
        LinkTestAccess access(client);
        QList<State> states;
        // Records the state at the moment of each notification, so a repeated or intermediate
        // state would show up in the list.
        QObject::connect(&client, &Client::changed, [&] { states << client.connectionState(); });

        const auto run = start(client.connectToMaster(QStringLiteral("  127.0.0.1 "), master.port()));
        QTRY_VERIFY(run.done());
        QVERIFY(run.value());
        // Exactly two notifications: nothing is announced between the start of the request and the
        // opened event stream.
        QCOMPARE(states, (QList<State>{State::authenticating, State::connected}));
        QCOMPARE(client.connectionState(), State::connected);
        QVERIFY(!client.lastErrorCode());
        QVERIFY(!client.lastErrorMessage());
        QCOMPARE(client.masterIp(), QStringLiteral("127.0.0.1"));
        QCOMPARE(client.masterPort(), int(master.port()));

        const FakeRequest auth = master.lastRequest("POST", "/api/mesh/auth");
        const QList<qsizetype> order = keyPositions(
            auth.body, {"device_id", "device_name", "app_type", "pairing_code", "station_filter"});
        // Has to come before the sort check: a missing first key gives -1, and a list such as -1,
        // 0, 20 still counts as sorted.
        QVERIFY(!order.contains(-1));
        QVERIFY(std::is_sorted(order.begin(), order.end()));
        const QJsonObject body = auth.json();
        QCOMPARE(body.value("device_id").toString(), client.deviceId());
        QCOMPARE(body.value("device_name").toString(), client.deviceName());
        QCOMPARE(body.value("app_type").toString(), QStringLiteral("waiter"));
        // isNull is false for an absent key, which reads as undefined. This therefore proves that
        // the key is sent with an explicit null.
        QVERIFY(body.value("pairing_code").isNull());
        QVERIFY(body.value("station_filter").isNull());
        // Unlike the pairing code, this key is left out altogether when there is no earlier lease
        // to present.
        QVERIFY(!body.contains("existing_lease_token"));
        QCOMPARE(auth.header("content-type"), QByteArray("application/json"));
        // The authentication request itself carries no credentials or device header; the device is
        // identified in the body.
        QVERIFY(!auth.hasHeader("authorization"));
        QVERIFY(!auth.hasHeader("x-zelvo-device-id"));

        // The lease is held, kept in the secure store only, and sent on the event stream.
        QCOMPARE(access.session().leaseToken(), lease.token());
        QVERIFY(access.session().lease());
        QCOMPARE(stores.secure->value(Client::_kLeaseToken()), lease.token());
        QVERIFY(!stores.hasPref(Client::_kLeaseToken()));
        QCOMPARE(stores.pref(Client::_kMasterIp()).toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(stores.pref(Client::_kMasterPort()).toInt(), int(master.port()));
        QCOMPARE(master.wsOpenCount(), 1);
        // Compared in decoded form, because the token may be percent-encoded in the URL.
        QCOMPARE(master.wsQuery().queryItemValue("token", QUrl::FullyDecoded), lease.token());

        QCOMPARE(client.storeName(), QStringLiteral("Le Zinc"));
        QCOMPARE(client.currencySymbol(), QStringLiteral("€"));
        QCOMPARE(ZelvoCurrency::defaultSymbol(), QStringLiteral("€"));
        // A successful connection stops discovery once. It neither flushes the outbox nor
        // schedules a reconnect.
        QCOMPARE(stores.parts.discovery->stops, 1);
        QCOMPARE(stores.parts.outbox->flushes, 0);
        QCOMPARE(stores.parts.recovery->reconnectsScheduled, 0);
    }

    // A blank code and no code at all must look the same to the master: both become a JSON null,
    // not an empty string.
    void pairingCodeInTheBody_data() {
        QTest::addColumn<std::optional<QString>>("code");
        // A QJsonValue rather than a string, so that a row can expect null.
        QTest::addColumn<QJsonValue>("sent");
        QTest::newRow("code trimmed") << std::optional<QString>(" 123456 ") << QJsonValue("123456");
        QTest::newRow("blank code") << std::optional<QString>("   ") << QJsonValue(QJsonValue::Null);
        QTest::newRow("no code") << std::optional<QString>() << QJsonValue(QJsonValue::Null);
    }
    void pairingCodeInTheBody() {
        QFETCH(std::optional<QString>, code);
        QFETCH(QJsonValue, sent);
        FakeMaster master;
        QVERIFY(master.isListening());
        master.on("POST", "/api/mesh/auth").json(200, fakemaster::authOk());
        Stores stores;
        Client client(stores.options());
        // Set before connecting, because the filter goes out twice during the attempt: in the body
        // of the request and in the query of the event stream.
        LinkTestAccess(client).setStationFilter(QStringLiteral("grill"));
        const auto run = start(client.connectToMaster(master.host(), master.port(), code));
        QTRY_VERIFY(run.done());
        QVERIFY(run.value());
        const QJsonObject body = master.lastRequest("POST", "/api/mesh/auth").json();
        // The key must be present even in the rows whose value is null.
        QVERIFY(body.contains("pairing_code"));
        QCOMPARE(body.value("pairing_code"), sent);
        QCOMPARE(body.value("station_filter").toString(), QStringLiteral("grill"));
        QCOMPARE(master.wsQuery().queryItemValue("station_filter"), QStringLiteral("grill"));
    }

    // Successful answers with parts missing or unusable. Each row gives the token, store name and
    // symbol the client has to end up with, and whether a decoded lease is held.
    void answerVariants_data() {
        FakeLease lease = fakemaster::validLease();
        lease.clientName = QStringLiteral("  Chez Lease ");
        lease.currencySymbol = QStringLiteral(" CHF ");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("leaseHeld");
        QTest::addColumn<QString>("token"); // expected held token; empty: none
        QTest::addColumn<QString>("storeName");
        QTest::addColumn<QString>("currency");

        const auto json = [](const QJsonObject &o) {
            return QJsonDocument(o).toJson(QJsonDocument::Compact);
        };
        // Without a token at the top level the client takes it from the lease object, and the name
        // and symbol come from the lease too, trimmed: "  Chez Lease " becomes "Chez Lease".
        QTest::newRow("lease object, no token") << json(fakemaster::authOk({.lease = lease,
                                                                            .withToken = false,
                                                                            .withLeaseObject = true,
                                                                            .storeName = std::nullopt,
                                                                            .currencySymbol = std::nullopt}))
                                                << true << lease.token() << "Chez Lease"
                                                << "CHF";
        // A token that cannot be decoded does not fail the connection. It is trimmed, held and
        // sent as it is, while the lease itself stays empty.
        QTest::newRow("token that does not decode")
            << json({{"lease_token", "  not-base64!  "}, {"store_name", "S"}}) << false << "not-base64!"
            << "S"
            << "DH";
        // A store name made of blanks counts as missing, so the client name of the lease takes its
        // place.
        QTest::newRow("blank store name, lease client name")
            << json(fakemaster::authOk({.lease = lease, .storeName = QStringLiteral("   ")})) << true
            << lease.token() << "Chez Lease"
            << "DH";
        // The 200 status alone is enough for the attempt to succeed. There is then no token and no
        // lease, and the store gets the default name.
        QTest::newRow("answer that is not JSON") << QByteArray("OK") << false << ""
                                                 << "Zelvo POS"
                                                 << "DH";
    }
    void answerVariants() {
        QFETCH(QByteArray, body);
        QFETCH(bool, leaseHeld);
        QFETCH(QString, token);
        QFETCH(QString, storeName);
        QFETCH(QString, currency);
        // Set before the client is built, so that the expected symbol does not depend on what the
        // process had before.
        ZelvoCurrency::setDefaultSymbol(QStringLiteral("DH"));
        FakeMaster master;
        QVERIFY(master.isListening());
        master.on("POST", "/api/mesh/auth").text(200, body, "application/json");
        Stores stores;
        Client client(stores.options());
        LinkTestAccess access(client);
        const auto run = start(client.connectToMaster(master.host(), master.port()));
        QTRY_VERIFY(run.done());
        QVERIFY(run.value());
        QCOMPARE(bool(access.session().lease()), leaseHeld);
        // An absent token and an empty one are treated alike here, which lets the rows use an
        // empty string for none.
        QCOMPARE(access.session().leaseToken().value_or(QString()), token);
        QCOMPARE(client.storeName(), storeName);
        QCOMPARE(client.currencySymbol(), currency);
        // In the row without a token the event stream is opened all the same, and the value read
        // from its query is empty.
        QCOMPARE(master.wsQuery().queryItemValue("token", QUrl::FullyDecoded), token);
        // Only a non-empty token is ever stored.
        QCOMPARE(stores.secure->value(Client::_kLeaseToken()).value_or(QString()), token);
    }

    // Refusals with 401 or 403. The error code, not the status, decides the state: the two pairing
    // codes ask for a code again, the other codes in these rows lead to disconnected.
    void refusals_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<State>("state");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        const QString pairingText =
            QStringLiteral("Code d'appairage requis par la caisse principale. Saisissez le "
                           "code à 6 chiffres affiché dans Zelvo POS.");
        // The code is trimmed and upper-cased before it is compared, and the client supplies its
        // own text because the master sent none.
        QTest::newRow("pairing required, lower case with blanks")
            << 401 << QByteArray(R"({"error_code":"  pairing_required "})") << State::pairingRequired
            << "PAIRING_REQUIRED" << pairingText;
        // A text from the master takes precedence over the built-in one, after trimming.
        QTest::newRow("pairing required with the master's text")
            << 403 << QByteArray(R"({"code":"PAIRING_REQUIRED","message":"  Entrez le code  "})")
            << State::pairingRequired << "PAIRING_REQUIRED"
            << "Entrez le code";
        // A null error_code does not end the search for a code; the next key is read instead.
        QTest::newRow("invalid code, null error_code falls to code")
            << 401 << QByteArray(R"({"error_code":null,"code":"INVALID_PAIRING_CODE"})")
            << State::pairingRequired << "INVALID_PAIRING_CODE"
            << QStringLiteral("Code d'appairage incorrect ou expiré. Vérifiez le code affiché sur la caisse "
                              "principale.");
        // The code may also stand under error and the text under error_message. Both are read as
        // in the rows above.
        QTest::newRow("error key and error_message")
            << 401 << QByteArray(R"({"error":"invalid_pairing_code","error_message":"Faux"})")
            << State::pairingRequired << "INVALID_PAIRING_CODE"
            << "Faux";
        // An unrelated code is reported unchanged, while the text falls back to a general one that
        // names the status.
        QTest::newRow("other code on 401") << 401 << QByteArray(R"({"error_code":"LEASE_EXPIRED"})")
                                           << State::disconnected << "LEASE_EXPIRED"
                                           << "Accès refusé par la caisse principale (HTTP 401).";
        QTest::newRow("unknown code on 403") << 403 << QByteArray(R"({"error_code":"FORBIDDEN_ZONE"})")
                                             << State::disconnected << "FORBIDDEN_ZONE"
                                             << "Accès refusé par la caisse principale (HTTP 403).";
        // With no code in the answer one is made from the status: 401 gives HTTP_401.
        QTest::newRow("empty 401") << 401 << QByteArray() << State::disconnected << "HTTP_401"
                                   << "Accès refusé par la caisse principale (HTTP 401).";
        // A body that cannot be parsed is handled like an empty one, and none of its content
        // reaches the user.
        QTest::newRow("403 not JSON")
            << 403 << QByteArray("<html>no</html>") << State::disconnected << "HTTP_403"
            << "Accès refusé par la caisse principale (HTTP 403).";
    }
    void refusals() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(State, state);
        QFETCH(QString, code);
        QFETCH(QString, message);
        FakeMaster master;
        QVERIFY(master.isListening());
        master.on("POST", "/api/mesh/auth").text(status, body, "application/json");
        Stores stores;
        // Put there before the client is built, so the last check can tell whether the refusal
        // erased or replaced it.
        stores.secure->setValue(Client::_kLeaseToken(), QStringLiteral("kept"));
        Client client(stores.options());
        LinkTestAccess access(client);
        QSignalSpy changed(&client, &Client::changed);
        const auto run = start(client.connectToMaster(master.host(), master.port()));
        QTRY_VERIFY(run.done());
        QVERIFY(!run.value());
        QCOMPARE(client.connectionState(), state);
        QCOMPARE(client.lastErrorCode(), code);
        QCOMPARE(client.lastErrorMessage(), message);
        QCOMPARE(changed.count(), 2); // authenticating, then the refusal
        // The event stream is not tried after a refusal.
        QCOMPARE(master.wsConnectionCount(), 0);
        // No retry is scheduled: a refusal needs the user to act, unlike the event stream failure
        // tested further down.
        QCOMPARE(stores.parts.recovery->reconnectsScheduled, 0);
        // Only a revocation touches the stored lease.
        QCOMPARE(stores.secure->value(Client::_kLeaseToken()), QStringLiteral("kept"));
    }

    // Pairs once, is revoked on the second attempt and tries a third time, to follow the lease in
    // the secure store and in memory separately.
    void revocationRefusal() {
        FakeMaster master;
        QVERIFY(master.isListening());
        const FakeLease lease = fakemaster::validLease();
        // The two answers are served in turn: the first attempt succeeds, the second is refused.
        master.on("POST", "/api/mesh/auth")
            .json(200, fakemaster::authOk({.lease = lease}))
            .json(403, fakemaster::refusal(QStringLiteral("DEVICE_REVOKED")));
        Stores stores;
        Client client(stores.options());
        LinkTestAccess access(client);
        auto first = start(client.connectToMaster(master.host(), master.port()));
        QTRY_VERIFY(first.done());
        QVERIFY(first.value());
        // Without this the later check that the token is gone would also pass if it had never been
        // stored.
        QVERIFY(stores.secure->contains(Client::_kLeaseToken()));

        // The handlers are attached after the first attempt, so the list holds the events of the
        // second one alone: authenticating, the refusal, then the revocation.
        QStringList order;
        QObject::connect(&client, &Client::changed, [&] { order << QStringLiteral("changed"); });
        QObject::connect(&client, &Client::onSessionRevoked,
                         [&](const QString &m) { order << QStringLiteral("revoked:") + m; });
        const auto second = start(client.connectToMaster(master.host(), master.port()));
        QTRY_VERIFY(second.done());
        QVERIFY(!second.value());
        const QString text =
            QStringLiteral("Cet appareil a été révoqué par la caisse principale. Demandez une "
                           "réautorisation dans Zelvo POS.");
        QCOMPARE(client.connectionState(), State::revoked);
        QCOMPARE(client.lastErrorCode(), QStringLiteral("DEVICE_REVOKED"));
        QCOMPARE(client.lastErrorMessage(), text);
        // Waits, because the revocation signal may arrive after the attempt itself has finished.
        QTRY_COMPARE(order.size(), 3);
        // The stream fires after the notification that showed the revocation.
        QCOMPARE(order, (QStringList{"changed", "changed", QStringLiteral("revoked:") + text}));
        QVERIFY(!stores.secure->contains(Client::_kLeaseToken()));
        // The lease stays in memory and goes back to the master at the next pairing.
        QCOMPARE(access.session().leaseToken(), lease.token());
        // Another refusal is enough here, as the check concerns what the third request contains
        // and not how it ends.
        master.on("POST", "/api/mesh/auth")
            .json(401, fakemaster::refusal(QStringLiteral("PAIRING_REQUIRED")));
        const auto third =
            start(client.connectToMaster(master.host(), master.port(), QStringLiteral("1234")));
        QTRY_VERIFY(third.done());
        QCOMPARE(master.lastRequest("POST", "/api/mesh/auth").json().value("existing_lease_token").toString(),
                 lease.token());
    }

    // Statuses that are neither a success nor a refusal. 204 is among them although it is a 2xx,
    // because it brings no answer to authenticate with.
    void otherStatuses_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // The master's own message is shown when there is one, even for a server error.
        QTest::newRow("500 with message")
            << 500 << QByteArray(R"({"message":"  Base verrouillée "})") << "Base verrouillée";
        QTest::newRow("500 not JSON") << 500 << QByteArray("Internal Server Error")
                                      << "Réponse inattendue de la caisse principale (HTTP 500).";
        // Valid JSON without a message gets the same general text as a body that is not JSON.
        QTest::newRow("404") << 404 << QByteArray("{}")
                             << "Réponse inattendue de la caisse principale (HTTP 404).";
        QTest::newRow("204") << 204 << QByteArray()
                             << "Réponse inattendue de la caisse principale (HTTP 204).";
    }
    void otherStatuses() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        FakeMaster master;
        QVERIFY(master.isListening());
        // A 204 must not have a body under HTTP, so that row uses a reply without one.
        if (body.isEmpty()) {
            master.on("POST", "/api/mesh/auth").empty(status);
        } else {
            master.on("POST", "/api/mesh/auth").text(status, body, "application/json");
        }
        Stores stores;
        Client client(stores.options());
        LinkTestAccess access(client);
        const auto run = start(client.connectToMaster(master.host(), master.port()));
        QTRY_VERIFY(run.done());
        QVERIFY(!run.value());
        QCOMPARE(client.connectionState(), State::disconnected);
        // The code comes from the status in each row, whether or not the master sent a message.
        QCOMPARE(client.lastErrorCode(), QStringLiteral("HTTP_%1").arg(status));
        QCOMPARE(client.lastErrorMessage(), message);
        QCOMPARE(stores.parts.recovery->reconnectsScheduled, 0);
    }

    // A followed 307 would repeat the POST with its body at the new address, and so hand the
    // device's details and pairing code to another host.
    void redirectIsNotFollowed() {
        FakeMaster elsewhere;
        FakeMaster master;
        QVERIFY(master.isListening() && elsewhere.isListening());
        // This master would accept the device, so a client that followed the redirect would
        // connect and the test would fail.
        elsewhere.on("POST", "/api/mesh/auth").json(200, fakemaster::authOk());
        master.on("POST", "/api/mesh/auth")
            .empty(307)
            .header("Location", elsewhere.baseUrl().toString().toUtf8() + "/api/mesh/auth");
        Stores stores;
        Client client(stores.options());
        const auto run = start(client.connectToMaster(master.host(), master.port()));
        QTRY_VERIFY(run.done());
        QVERIFY(!run.value());
        // The redirect is reported like any other unexpected status.
        QCOMPARE(client.lastErrorCode(), QStringLiteral("HTTP_307"));
        QCOMPARE(elsewhere.requestCount(), 0);
    }

    void timeOut() {
        FakeMaster master;
        QVERIFY(master.isListening());
        // The request is accepted but gets no answer, so the client's own deadline is what ends
        // the attempt.
        master.on("POST", "/api/mesh/auth").silence();
        Stores stores;
        auto timings = fastTimings();
        // Short enough to keep the test quick. The code must be TIMEOUT, distinct from the
        // NETWORK_ERROR of a master that cannot be reached.
        timings.authDeadline = std::chrono::milliseconds(300);
        Client client(stores.options(timings));
        const auto run = start(client.connectToMaster(master.host(), master.port()));
        QTRY_VERIFY(run.done());
        QVERIFY(!run.value());
        QCOMPARE(client.connectionState(), State::disconnected);
        QCOMPARE(client.lastErrorCode(), QStringLiteral("TIMEOUT"));
        QCOMPARE(
            client.lastErrorMessage(),
            QStringLiteral("Délai dépassé en contactant la caisse principale (127.0.0.1:%1). Vérifiez que "
                           "Zelvo POS est ouvert.")
                .arg(master.port()));
    }

    // Headers that promise a body that never comes: the status line alone is
    // no answer (it would otherwise pass for an authentication without lease).
    void answerCutOffIsNoAnswer() {
        FakeMaster master;
        QVERIFY(master.isListening());
        master.on("POST", "/api/mesh/auth").cutOff(200);
        Stores stores;
        Client client(stores.options());
        const auto run = start(client.connectToMaster(master.host(), master.port()));
        QTRY_VERIFY(run.done());
        QVERIFY(!run.value());
        // The broken transfer decides the code, not the 200 that had already arrived, so this is
        // not reported as HTTP_200.
        QCOMPARE(client.lastErrorCode(), QStringLiteral("NETWORK_ERROR"));
        QCOMPARE(client.connectionState(), State::disconnected);
        QCOMPARE(master.wsConnectionCount(), 0);
    }

    void unreachableMaster() {
        FakeMaster master;
        QVERIFY(master.isListening());
        // Read before stopping the master. A port that was just in use and then closed is very
        // likely to refuse the connection at once.
        const quint16 port = master.port();
        master.stop();
        Stores stores;
        Client client(stores.options());
        // Has to exist before the attempt starts, or the line it looks for would be missed.
        DebugCapture debug;
        const auto run = start(client.connectToMaster(QStringLiteral("127.0.0.1"), port));
        QTRY_VERIFY(run.done());
        QVERIFY(!run.value());
        QCOMPARE(client.lastErrorCode(), QStringLiteral("NETWORK_ERROR"));
        QCOMPARE(
            client.lastErrorMessage(),
            QStringLiteral("Impossible de joindre la caisse principale (127.0.0.1:%1). Vérifiez le réseau "
                           "local Wi-Fi / Ethernet.")
                .arg(port));
        // The match ends at the colon, because the rest is the error text of the network layer,
        // which differs between platforms.
        QVERIFY(debug.anyLineStartsWith(
            QStringLiteral("[ZelvoSatelliteClient] Auth connection error (127.0.0.1:%1): ").arg(port)));
    }

    // Two ways for the second step to fail after a successful authentication: a refused upgrade,
    // and one left open until the client's own limit ends it.
    void eventStreamFailures_data() {
        QTest::addColumn<bool>("silentUpgrade");
        QTest::newRow("upgrade refused") << false;
        QTest::newRow("upgrade never answered") << true;
    }
    void eventStreamFailures() {
        QFETCH(bool, silentUpgrade);
        FakeMaster master;
        QVERIFY(master.isListening());
        const FakeLease lease = fakemaster::validLease();
        master.on("POST", "/api/mesh/auth").json(200, fakemaster::authOk({.lease = lease}));
        master.setWebSocketEnabled(false);
        // With the WebSocket support turned off, the upgrade is handled as an ordinary GET, so
        // this route can hold it without an answer.
        if (silentUpgrade) master.on("GET", "/ws").silence();
        Stores stores;
        auto timings = fastTimings();
        // Bounds the silent row, which would otherwise wait for the normal limit.
        timings.wsConnectLimit = std::chrono::milliseconds(300);
        Client client(stores.options(timings));
        LinkTestAccess access(client);
        DebugCapture debug;
        const auto run = start(client.connectToMaster(master.host(), master.port()));
        QTRY_VERIFY(run.done());
        QVERIFY(!run.value());
        QCOMPARE(client.connectionState(), State::disconnected);
        QCOMPARE(client.lastErrorCode(), QStringLiteral("WS_CONNECT_FAILED"));
        QCOMPARE(client.lastErrorMessage(),
                 QStringLiteral(
                     "Authentification réussie mais impossible d'ouvrir la liaison temps réel WebSocket "
                     "(127.0.0.1:%1).")
                     .arg(master.port()));
        // Unlike a refusal, this failure does schedule a reconnect: the device has been accepted
        // and just the live link is missing.
        QCOMPARE(stores.parts.recovery->reconnectsScheduled, 1);
        QVERIFY(!access.webSocket());
        // Authenticated all the same: the lease is held and stored.
        QCOMPARE(stores.secure->value(Client::_kLeaseToken()), lease.token());
        QVERIFY(debug.anyLineStartsWith(QStringLiteral("[ZelvoSatelliteClient] WebSocket connect failed: ")));
        // The upgrade request carried the lease in its query; no line shows it.
        QVERIFY(!debug.containsText(lease.token()));
        // The encoded form is searched for too, since a logged URL would show the token that way.
        QVERIFY(!debug.containsText(QString::fromLatin1(QUrl::toPercentEncoding(lease.token()))));
    }

    void hostsThatAreRefused_data() {
        QTest::addColumn<QString>("host");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
        QTest::newRow("path") << "127.0.0.1/api/evil";
        QTest::newRow("fragment") << "127.0.0.1#frag";
        QTest::newRow("query") << "127.0.0.1?x=1";
        QTest::newRow("user info") << "user@127.0.0.1";
        QTest::newRow("inner blank") << "127.0.0.1 9000";
        QTest::newRow("backslash") << "127.0.0.1\\x";
        QTest::newRow("port in host") << "127.0.0.1:8089";
        QTest::newRow("not a host") << "[nope";
    }
    void hostsThatAreRefused() {
        QFETCH(QString, host);
        FakeMaster master;
        QVERIFY(master.isListening());
        // Answers any path with a success, so a host that slipped through would show up as a
        // connection and a counted request.
        master.otherwise().json(200, fakemaster::authOk());
        Stores stores;
        Client client(stores.options());
        // An earlier master, to prove that a refused host does not replace it.
        LinkTestAccess(client).setMaster(QStringLiteral("10.9.9.9"), 8089);
        QSignalSpy changed(&client, &Client::changed);
        const auto run = start(client.connectToMaster(host, master.port()));
        QTRY_VERIFY(run.done());
        QVERIFY(!run.value());
        QCOMPARE(client.lastErrorCode(), QStringLiteral("INVALID_IP"));
        QCOMPARE(client.lastErrorMessage(),
                 QStringLiteral("Veuillez saisir une adresse IP valide pour la caisse principale."));
        QCOMPARE(client.connectionState(), State::disconnected);
        QCOMPARE(client.masterIp(), QStringLiteral("10.9.9.9"));
        // A single notification, for the error: the client does not pass through authenticating.
        QCOMPARE(changed.count(), 1);
        // Gives a request that was wrongly started the time to arrive before the count is read.
        drainEvents();
        QCOMPARE(master.requestCount(), 0);
    }

    // Values just outside or far from the range 1 to 65535. Cut to 16 bits they would look like
    // ports or like zero: 65536 becomes 0 and -80 becomes 65456, so the check has to be made on
    // the int.
    void portsThatAreRefused_data() {
        QTest::addColumn<int>("port");
        QTest::newRow("0") << 0;
        QTest::newRow("65536") << 65536;
        QTest::newRow("negative") << -80;
    }
    void portsThatAreRefused() {
        QFETCH(int, port);
        Stores stores;
        Client client(stores.options());
        const auto run = start(client.connectToMaster(QStringLiteral("127.0.0.1"), port));
        QTRY_VERIFY(run.done());
        QVERIFY(!run.value());
        QCOMPARE(client.lastErrorCode(), QStringLiteral("NETWORK_ERROR"));
        QCOMPARE(client.connectionState(), State::disconnected);
        // The host was valid, yet it is not taken over when the port is refused.
        QVERIFY(!client.masterIp());
    }

    // The first attempt gets its answer after a second one has already connected elsewhere.
    // Whatever that answer says, it must not touch the state, the stored lease or the user.
    void laterAttemptSupersedesAnEarlierOne_data() {
        QTest::addColumn<int>("lateStatus");
        QTest::newRow("late success") << 200;
        QTest::newRow("late unknown 403") << 403;
        QTest::newRow("late revocation") << 401;
    }
    void laterAttemptSupersedesAnEarlierOne() {
        QFETCH(int, lateStatus);
        FakeMaster slow;
        FakeMaster fast;
        QVERIFY(slow.isListening() && fast.isListening());
        slow.on("POST", "/api/mesh/auth").silence();
        fast.on("POST", "/api/mesh/auth")
            .json(200, fakemaster::authOk({.storeName = QStringLiteral("Fast")}));
        Stores stores;
        auto timings = fastTimings();
        // Long enough that the first attempt is still waiting when its answer is released; a
        // time-out would end it too early.
        timings.authDeadline = std::chrono::seconds(10);
        Client client(stores.options(timings));
        QSignalSpy revoked(&client, &Client::onSessionRevoked);

        const auto first = start(client.connectToMaster(slow.host(), slow.port()));
        // The second attempt starts once the first request has reached the slow master, so that
        // the two really overlap.
        QTRY_COMPARE(slow.heldCount(), 1);
        const auto second = start(client.connectToMaster(fast.host(), fast.port()));
        QTRY_VERIFY(second.done());
        QVERIFY(second.value());
        // The first attempt is still open here: the second one neither waited for it nor completed
        // it.
        QVERIFY(!first.done());

        QJsonObject late = lateStatus == 200   ? fakemaster::authOk({.storeName = QStringLiteral("Slow")})
                           : lateStatus == 403 ? fakemaster::refusal(QStringLiteral("WHATEVER"))
                                               : fakemaster::refusal(QStringLiteral("DEVICE_REVOKED"));
        QVERIFY(slow.answerHeld(FakeReply::json(lateStatus, late)));
        QTRY_VERIFY(first.done());
        // Even a late 200 ends as false, because the connection now belongs to the other attempt.
        QVERIFY(!first.value());
        drainEvents();
        QCOMPARE(client.connectionState(), State::connected);
        QCOMPARE(client.masterPort(), int(fast.port()));
        QCOMPARE(client.storeName(), QStringLiteral("Fast"));
        QVERIFY(!client.lastErrorCode());
        // A late success must not open a second event stream.
        QCOMPARE(slow.wsConnectionCount(), 0);
        QCOMPARE(revoked.count(), 0);
        // Matters most in the revocation row, where the outdated answer would otherwise erase the
        // lease the fast master had just issued.
        QVERIFY(stores.secure->contains(Client::_kLeaseToken()));
    }

    // Leaving must win over an authentication under way, even when the master accepts the device
    // afterwards.
    void disconnectWhileAuthenticating() {
        FakeMaster master;
        QVERIFY(master.isListening());
        master.on("POST", "/api/mesh/auth").silence();
        Stores stores;
        auto timings = fastTimings();
        timings.authDeadline = std::chrono::seconds(10);
        Client client(stores.options(timings));
        LinkTestAccess access(client);
        const auto connect = start(client.connectToMaster(master.host(), master.port()));
        // Makes sure the request is waiting at the master, so that the disconnect falls in the
        // middle of the attempt.
        QTRY_COMPARE(master.heldCount(), 1);
        QCOMPARE(client.connectionState(), State::authenticating);
        const auto leave = start(client.disconnect());
        // Finishes while the request is still unanswered: disconnect does not wait for the master.
        QTRY_VERIFY(leave.done());
        QCOMPARE(client.connectionState(), State::disconnected);
        QVERIFY(!client.masterIp());

        // The success arrives after the user has left. The checks below prove that it brings back
        // no connection, no lease and no stored token.
        QVERIFY(master.answerHeld(FakeReply::json(200, fakemaster::authOk())));
        QTRY_VERIFY(connect.done());
        QVERIFY(!connect.value());
        drainEvents();
        QCOMPARE(client.connectionState(), State::disconnected);
        QVERIFY(!access.session().lease());
        QVERIFY(!stores.secure->contains(Client::_kLeaseToken()));
        QCOMPARE(master.wsConnectionCount(), 0);
    }

    void disconnectWhileConnected() {
        Connected setup;
        QVERIFY(setup.connect());
        Client &client = *setup.client;
        LinkTestAccess access(client);
        // Gives the client an open table, so that the check for an empty list of versions after
        // leaving has something to prove.
        access.state().putOpenTab({.tableId = QStringLiteral("t1"), .lines = {}, .version = 5});
        const QString deviceId = client.deviceId();
        QVERIFY(setup.stores.hasPref(Client::_kMasterIp()));

        const auto leave = start(client.disconnect());
        QTRY_VERIFY(leave.done());
        // Waits, because the master sees the closed stream a moment after the client has finished.
        QTRY_COMPARE(setup.master.wsOpenCount(), 0);
        QCOMPARE(client.connectionState(), State::disconnected);
        QVERIFY(!client.masterIp());
        // The port returns to its default of 8089, although the test's master listened on another
        // one.
        QCOMPARE(client.masterPort(), 8089);
        QVERIFY(!access.session().lease());
        QVERIFY(!access.session().leaseToken());
        QVERIFY(client.openTableVersions().isEmpty());
        QVERIFY(!client.lastErrorCode());
        QVERIFY(!setup.stores.hasPref(Client::_kMasterIp()));
        QVERIFY(!setup.stores.hasPref(Client::_kMasterPort()));
        QVERIFY(!setup.stores.secure->contains(Client::_kLeaseToken()));
        // The device id outlives the disconnect, so the master meets the same device at the next
        // pairing.
        QCOMPARE(setup.stores.pref(Client::_kDeviceId()).toString(), deviceId);
        // One stop comes from connecting, as in the first test, and the second from leaving.
        QCOMPARE(setup.stores.parts.discovery->stops, 2);
        // A disconnect asked for by the user is final: neither a search for masters nor a
        // reconnect follows.
        QCOMPARE(setup.stores.parts.discovery->starts, 0);
        QCOMPARE(setup.stores.parts.recovery->reconnectsScheduled, 0);
    }

    // A payload that cannot be read is refused locally; a readable one goes through the normal
    // authentication with the code it contains.
    void pairingPayloads() {
        FakeMaster master;
        QVERIFY(master.isListening());
        master.on("POST", "/api/mesh/auth")
            .json(401, fakemaster::refusal(QStringLiteral("INVALID_PAIRING_CODE")));
        Stores stores;
        Client client(stores.options());
        LinkTestAccess access(client);
        // A state other than disconnected, so the test can see that a bad payload reports its
        // error without changing the state.
        access.setConnectionState(State::pairingRequired);
        QSignalSpy changed(&client, &Client::changed);

        const auto bad = start(client.connectFromPairingPayload(QStringLiteral("not a payload")));
        QTRY_VERIFY(bad.done());
        QVERIFY(!bad.value());
        QCOMPARE(client.lastErrorCode(), QStringLiteral("INVALID_PAIRING_PAYLOAD"));
        QCOMPARE(client.lastErrorMessage(),
                 QStringLiteral("Code de jumelage invalide. Collez le code JSON Zelvo, un "
                                "lien zelvo://pair ou une adresse IP:Port."));
        QCOMPARE(client.connectionState(), State::pairingRequired);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(master.requestCount(), 0);

        // The port is filled in at run time because the fake master picks its own. The pin in the
        // payload has to arrive as the pairing_code of the request.
        const QString payload = QStringLiteral(R"({"zelvo_pair":1,"ip":"127.0.0.1","port":%1,"pin":"654321",)"
                                               R"("store":"Chez Ali"})")
                                    .arg(master.port());
        const auto good = start(client.connectFromPairingPayload(payload));
        QTRY_VERIFY(good.done());
        // The master refuses the code by design; what counts is that the request carried it and
        // that its refusal replaced the earlier payload error.
        QVERIFY(!good.value());
        QCOMPARE(master.lastRequest("POST", "/api/mesh/auth").json().value("pairing_code").toString(),
                 QStringLiteral("654321"));
        QCOMPARE(client.lastErrorCode(), QStringLiteral("INVALID_PAIRING_CODE"));
    }

    // Disposing of the client in the middle of a request has to finish the pending attempt without
    // any further notification.
    void disposeDuringConnect() {
        FakeMaster master;
        QVERIFY(master.isListening());
        master.on("POST", "/api/mesh/auth").silence();
        Stores stores;
        auto timings = fastTimings();
        // Well above the two seconds allowed below, so an attempt that ended through its deadline
        // would fail the test.
        timings.authDeadline = std::chrono::seconds(10);
        Client client(stores.options(timings));
        const auto run = start(client.connectToMaster(master.host(), master.port()));
        QTRY_COMPARE(master.heldCount(), 1);
        // Created after the authenticating notification, so the expected count is zero.
        QSignalSpy changed(&client, &Client::changed);
        client.dispose();
        // The aborted request wakes the attempt at once, without waiting for the deadline.
        QTRY_VERIFY_WITH_TIMEOUT(run.done(), 2000);
        QVERIFY(!run.value());
        QCOMPARE(changed.count(), 0);
        // The state is left as it was: dispose does not announce or record a disconnect.
        QCOMPARE(client.connectionState(), State::authenticating);
    }

    // The same in the second step, and with the client destroyed outright instead of disposed of.
    // The attempt's result must still be readable afterwards.
    void disposeWhileTheEventStreamOpens() {
        FakeMaster master;
        QVERIFY(master.isListening());
        master.on("POST", "/api/mesh/auth").json(200, fakemaster::authOk());
        master.setWebSocketEnabled(false);
        master.on("GET", "/ws").silence();
        Stores stores;
        auto timings = fastTimings();
        timings.wsConnectLimit = std::chrono::seconds(10);
        // Allocated by hand so that it can be deleted at a chosen moment while the run object
        // lives on.
        auto *client = new Client(stores.options(timings));
        const auto run = start(client->connectToMaster(master.host(), master.port()));
        // The authentication is answered at once, so the one held request is the upgrade of the
        // event stream.
        QTRY_COMPARE(master.heldCount(), 1);
        delete client;
        QTRY_VERIFY_WITH_TIMEOUT(run.done(), 2000);
        QVERIFY(!run.value());
    }

private:
    // The global symbol from before the current test, written by init and put back by cleanup.
    QString _savedSymbol;
};

// Runs the tests with an event loop but without a GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestClientAuth)
#include "tst_authentication.moc"
