// The fake master itself, driven by a plain QNetworkAccessManager and QWebSocket.

#include "FakeMaster.h"
#include "models/link/LanLeaseToken.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <QWebSocket>

#include <algorithm>
#include <memory>

using namespace fakemaster;

// Runs the fake master over real loopback sockets and checks both ends of each exchange: what a
// plain client receives, and what the master wrote to its request log. Before each test a fresh
// master and a fresh network manager are made, so scripts, logs and ports never carry over. A test
// first scripts a route, then sends through the helpers, then waits with the QTRY macros, which
// keep the event loop turning so that network traffic can progress. Only after the wait are
// status, body and log compared.
class TestFakeMaster : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeMaster> master;
    std::unique_ptr<QNetworkAccessManager> http;

    // Sends one request with a free choice of method, target, body and raw headers, and returns at
    // once. The caller has to wait for the reply before reading it.
    QNetworkReply *send(const QByteArray &method, const QString &target, const QByteArray &body = {},
                        const QList<std::pair<QByteArray, QByteArray>> &headers = {}) {
        // The target is appended to the base URL as text and parsed in one go, so escapes and
        // queries such as "/media/a%20b.jpg" or "?station=bar" reach the wire as the test wrote
        // them.
        QNetworkRequest request(QUrl(master->baseUrl().toString() + target));
        // Qt 6 follows redirects by default. Manual handling lets the redirect row see the 302 and
        // its Location instead of an attempt to reach the target.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        for (const auto &[name, value] : headers) request.setRawHeader(name, value);
        QNetworkReply *reply = http->sendCustomRequest(request, method, body);
        // A reply normally belongs to its manager and dies with it. Owned by the test object
        // instead, it stays valid after cleanup() resets the manager.
        reply->setParent(this);
        return reply;
    }
    static int status(QNetworkReply *reply) {
        // A reply that never got a status line has no such attribute, and the invalid variant
        // converts to 0.
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }
    QWebSocket *openSocket(const QString &query) {
        auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        // Without this a proxy configured on the machine could be asked to carry the loopback
        // connection.
        socket->setProxy(QNetworkProxy::NoProxy);
        // The query has to be filled in last. It may hold text such as "abc%3D", and a later arg()
        // call would take the "%3" in it for a place marker.
        socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws?%2").arg(master->port()).arg(query)));
        return socket;
    }

private Q_SLOTS:
    void init() {
        master = std::make_unique<FakeMaster>();
        QVERIFY(master->isListening());
        // The URLs of all tests are built from this port, so a zero here would make later failures
        // hard to read.
        QVERIFY(master->port() != 0);
        http = std::make_unique<QNetworkAccessManager>();
        http->setProxy(QNetworkProxy::NoProxy);
    }
    // The client side goes first, so the manager is gone before the master it talks to.
    void cleanup() {
        http.reset();
        master.reset();
    }

    // Each row names the script to install through "kind" and the answer expected on the client.
    // An empty content type stands for a header that is absent, since rawHeader() gives an empty
    // array then.
    void scriptedAnswers_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("json object") << "object" << 200 << QByteArray(R"({"a":1})")
                                     << QByteArray("application/json");
        QTest::newRow("json list") << "list" << 201 << QByteArray("[1,2]") << QByteArray("application/json");
        QTest::newRow("not json") << "text" << 500 << QByteArray("<html>oops") << QByteArray("text/html");
        QTest::newRow("empty 401") << "empty" << 401 << QByteArray() << QByteArray();
        QTest::newRow("redirect") << "redirect" << 302 << QByteArray() << QByteArray();
        // The JSON text lacks its closing brace on purpose: the body is compared by its start
        // only, so further members in the master's 404 answer do not matter.
        QTest::newRow("no route") << "none" << 404 << QByteArray(R"({"error_code":"NOT_FOUND")")
                                  << QByteArray("application/json");
    }
    void scriptedAnswers() {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        // The route is scripted for this one path. The "none" row leaves it without an answer and
        // asks for /api/other instead, which no route covers.
        FakeRoute &route = master->on("GET", "/api/thing");
        if (kind == "object")
            route.json(status, QJsonObject{{"a", 1}});
        else if (kind == "list")
            route.json(status, QJsonArray{1, 2});
        else if (kind == "text")
            route.text(status, body, contentType);
        else if (kind == "empty")
            route.empty(status);
        else if (kind == "redirect")
            route.empty(status).header("Location", "http://127.0.0.1:1/elsewhere");

        QNetworkReply *reply = send("GET", kind == "none" ? "/api/other" : "/api/thing");
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(TestFakeMaster::status(reply), status);
        // The comparison is by prefix, which is what lets the "no route" row give only the
        // beginning of its body.
        QVERIFY(reply->readAll().startsWith(body));
        QCOMPARE(reply->rawHeader("Content-Type"), contentType);
        if (kind == "redirect")
            QCOMPARE(reply->rawHeader("Location"), QByteArray("http://127.0.0.1:1/elsewhere"));
    }

    // times(2) applies to the answer scripted just before it. The last answer has no count and
    // stands for every further request, so four requests give 500, 500, 200, 200.
    void sequenceThenStandingAnswerAndHandler() {
        master->on("POST", "/api/write")
            .json(500, QJsonObject{})
            .times(2)
            .json(200, QJsonObject{{"success", true}});
        QList<int> seen;
        for (int i = 0; i < 4; ++i) {
            QNetworkReply *reply = send("POST", "/api/write", "{}");
            // Each request is finished before the next is sent. Sent together, they could arrive
            // on several connections in any order, and the sequence would not be predictable.
            QTRY_VERIFY(reply->isFinished());
            seen << status(reply);
        }
        QCOMPARE(seen, (QList<int>{500, 500, 200, 200}));

        // A handler builds its reply from the request itself. The 7 that comes back shows that the
        // posted body was parsed before the handler read it.
        master->on("POST", "/api/echo").handle([](const FakeRequest &request) {
            return FakeReply::json(200, QJsonObject{{"got", request.json().value("n")}});
        });
        QNetworkReply *reply = send("POST", "/api/echo", R"({"n":7})");
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(QJsonDocument::fromJson(reply->readAll()).object().value("got").toInt(), 7);
        QCOMPARE(master->on("POST", "/api/echo").hits(), 0); // on() starts a fresh script
    }

    // When several routes match, the more specific one answers: /media/logos/x.png fits both
    // prefixes and gets "logo", while special.png also has an exact route and gets "special".
    void prefixRoutes() {
        master->onPrefix("GET", "/media/").bytes(200, "generic");
        master->onPrefix("GET", "/media/logos/").bytes(200, "logo");
        master->on("GET", "/media/logos/special.png").bytes(200, "special");
        const QList<std::pair<QString, QByteArray>> cases = {{"/media/a%20b.jpg", "generic"},
                                                             {"/media/logos/x.png", "logo"},
                                                             {"/media/logos/special.png", "special"}};
        for (const auto &[target, expected] : cases) {
            QNetworkReply *reply = send("GET", target);
            QTRY_VERIFY(reply->isFinished());
            QCOMPARE(reply->readAll(), expected);
        }
        // Targets are sent encoded, but the log holds the decoded path, so "%20" has become a
        // blank here.
        QCOMPARE(master->requests().first().path, QString("/media/a b.jpg"));
    }

    void logRecordsEveryPart() {
        master->on("POST", "/api/mesh/auth").json(200, authOk());
        QNetworkReply *reply =
            send("POST", "/api/mesh/auth?station=bar&device_name=Serveur+1",
                 R"({"device_id":"dev-1","pairing_code":null})",
                 {{"Content-Type", "application/json"}, {"Authorization", "Bearer tok-123"}});
        // Waiting on the log and waiting on the reply are separate steps: the request is recorded
        // on the master's side before the client has seen its answer.
        QVERIFY(master->waitForRequests("POST", "/api/mesh/auth", 1));
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(master->requestCount(), 1);
        const FakeRequest request = master->lastRequest("POST", "/api/mesh/auth");
        QCOMPARE(request.method, QString("POST"));
        QCOMPARE(request.path, QString("/api/mesh/auth"));
        QCOMPARE(request.query.queryItemValue("station"), QString("bar"));
        // QUrlQuery leaves a plus sign alone, while form encoding uses it for a blank. formValue()
        // applies the form rule, so "Serveur+1" reads as "Serveur 1".
        QCOMPARE(formValue(request.query, "device_name"), QString("Serveur 1"));
        // The odd spelling shows that header names are looked up without regard to case.
        QCOMPARE(request.header("content-TYPE"), QByteArray("application/json"));
        QVERIFY(!request.hasHeader("X-Zelvo-Device-Id"));
        QCOMPARE(request.bearerToken(), QString("tok-123"));
        QCOMPARE(request.json().value("device_id").toString(), QString("dev-1"));
        // Only an explicit null passes: a missing key would give an undefined value, for which
        // isNull() is false.
        QVERIFY(request.json().value("pairing_code").isNull());
        // A request without a body reads as an empty object, so handlers can look up keys without
        // testing for a body first.
        QVERIFY(FakeRequest{}.json().isEmpty());
        master->clearLog();
        QCOMPARE(master->requestCount("POST", "/api/mesh/auth"), 0);
    }

    void delayAnswersLaterAndSurvivesAClientDeadline() {
        master->on("GET", "/api/snapshot").delay(50).json(200, QJsonObject{{"tables", QJsonArray{}}});
        QNetworkReply *late = send("GET", "/api/snapshot");
        QTRY_VERIFY(late->isFinished());
        QCOMPARE(status(late), 200);
        QVERIFY(late->readAll().contains("tables"));

        // A client deadline far shorter than the delay: the client gives up, the fixture stays sound.
        master->on("GET", "/api/snapshot").delay(60000).json(200, QJsonObject{});
        QNetworkReply *aborted = send("GET", "/api/snapshot");
        // The count is 2 because the log still holds the first snapshot request. Waiting for
        // arrival matters too, as an abort before that could leave the master with nothing to
        // delay.
        QVERIFY(master->waitForRequests("GET", "/api/snapshot", 2));
        aborted->abort();
        // abort() finishes the reply at once, so no wait is needed before the error is read.
        QCOMPARE(aborted->error(), QNetworkReply::OperationCanceledError);
        // Scripting the route anew gives the next request a prompt answer, even though the reply
        // delayed by 60 seconds was never delivered.
        master->on("GET", "/api/snapshot").json(200, QJsonObject{});
        QNetworkReply *next = send("GET", "/api/snapshot");
        QTRY_VERIFY(next->isFinished());
        QCOMPARE(status(next), 200);
    }

    // A silent route keeps the connection open with no answer until the test supplies one through
    // answerHeld(). That allows checks of the client's state while a request is pending.
    void silenceHoldsUntilAnswered() {
        master->on("POST", "/api/slow").silence();
        QNetworkReply *reply = send("POST", "/api/slow", "{}");
        // The held count proves that the request has arrived, which makes the check for an
        // unfinished reply meaningful.
        QTRY_COMPARE(master->heldCount(), 1);
        QVERIFY(!reply->isFinished());
        QVERIFY(master->answerHeld(FakeReply::json(403, refusal("DEVICE_REVOKED"))));
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(status(reply), 403);
        QCOMPARE(master->heldCount(), 0);
        // With nothing held any more, the call reports false instead of keeping the answer for a
        // later request.
        QVERIFY(!master->answerHeld(FakeReply::empty(200)));
    }

    void dropAndCutOffFailWithoutStatus() {
        master->on("GET", "/api/drop").drop();
        QNetworkReply *dropped = send("GET", "/api/drop");
        QTRY_VERIFY(dropped->isFinished());
        QCOMPARE(dropped->error(), QNetworkReply::RemoteHostClosedError);
        // The attribute is missing altogether, which is how a dropped connection differs from an
        // answer with an error status.
        QVERIFY(!dropped->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
        // Qt resends a request whose connection closed before any answer byte.
        QVERIFY(master->requestCount("GET", "/api/drop") >= 1);

        master->on("GET", "/api/cut").cutOff();
        QNetworkReply *cut = send("GET", "/api/cut");
        QTRY_VERIFY(cut->isFinished());
        QVERIFY(cut->error() != QNetworkReply::NoError);
        // Here the count is exactly one, unlike for the dropped connection, where a resend is
        // possible.
        QCOMPARE(master->requestCount("GET", "/api/cut"), 1);
    }

    void stopAndRestartOnTheSamePort() {
        // Read before the stop, so that the restart can be compared with the port clients already
        // know.
        const quint16 port = master->port();
        master->stop();
        QNetworkReply *refused = send("GET", "/api/health");
        QTRY_VERIFY(refused->isFinished());
        // A refusal, not a timeout, shows that the listening socket is really closed while the
        // master is stopped.
        QCOMPARE(refused->error(), QNetworkReply::ConnectionRefusedError);
        QVERIFY(master->restart());
        QCOMPARE(master->port(), port);
        master->on("GET", "/api/health").json(200, healthAnswer(port));
        QNetworkReply *back = send("GET", "/api/health");
        QTRY_VERIFY(back->isFinished());
        QCOMPARE(status(back), 200);
    }

    void webSocketQueryPushAndPong() {
        // The query mixes both encodings the master must undo: "%3D" for an equals sign inside the
        // token, and "+" for a blank in the device name.
        QWebSocket *socket =
            openSocket("token=abc%3D&app_type=waiter&device_name=Serveur+1A2B&station_filter=bar");
        QStringList got;
        // Connected before the handshake is complete, so no message can arrive unseen.
        connect(socket, &QWebSocket::textMessageReceived, this, [&got](const QString &text) { got << text; });
        QTRY_COMPARE(master->wsOpenCount(), 1);
        QCOMPARE(master->wsUrl().path(), QString("/ws"));
        QCOMPARE(formValue(master->wsQuery(), "token"), QString("abc="));
        const FakeHeaders upgrade = master->wsHeaders();
        QVERIFY(std::any_of(upgrade.cbegin(), upgrade.cend(),
                            [](const auto &h) { return h.first == "Upgrade"; }));
        QCOMPARE(formValue(master->wsQuery(), "device_name"), QString("Serveur 1A2B"));
        QCOMPARE(master->wsQuery().queryItemValue("station_filter"), QString("bar"));
        QCOMPARE(master->requestCount(), 0); // the upgrade is not an HTTP request of the log

        // The master can count the socket as open before the client has processed the handshake
        // answer, so the client's own state is awaited as well.
        QTRY_VERIFY(socket->state() == QAbstractSocket::ConnectedState);
        // push() returns how many sockets it wrote to: 1 here, and 0 at the end of the test once
        // the socket is closed.
        QCOMPARE(master->push("TABLE_UPDATED", QJsonObject{{"id", 4}}), 1);
        master->push("SNAPSHOT_SYNC");
        master->pushRaw("not json {");
        QTRY_COMPARE(got.size(), 3);
        // The texts are compared byte for byte, in the order they were pushed. An event without a
        // payload leaves the key out instead of sending null or an empty object.
        QCOMPARE(got.at(0), QString(R"({"event":"TABLE_UPDATED","payload":{"id":4}})"));
        QCOMPARE(got.at(1), QString(R"({"event":"SNAPSHOT_SYNC"})"));
        QCOMPARE(got.at(2), QString("not json {"));

        socket->sendTextMessage(R"({"event":"PING","device_id":"d","app_type":"waiter"})");
        QTRY_COMPARE(got.size(), 4);
        QCOMPARE(got.at(3), QString(R"({"event":"PONG"})"));
        QCOMPARE(master->wsReceivedCount("PING"), 1);

        // With the automatic answer off, a marker pushed after the PING arrived comes with no PONG before it.
        master->setAutoPong(false);
        socket->sendTextMessage(R"({"event":"PING"})");
        // Called without an event name, the count covers all received messages, so both PINGs are
        // in it.
        QTRY_COMPARE(master->wsReceivedCount(), 2);
        master->push("MARK");
        QTRY_COMPARE(got.size(), 5);
        QCOMPARE(got.at(4), QString(R"({"event":"MARK"})"));

        // The spy has to exist before the close is requested, or the signal could be missed.
        QSignalSpy closed(socket, &QWebSocket::disconnected);
        master->closeWebSockets(QWebSocketProtocol::CloseCodeGoingAway, "bye");
        QTRY_COMPARE(closed.size(), 1);
        QCOMPARE(socket->closeCode(), QWebSocketProtocol::CloseCodeGoingAway);
        // The close is seen by each side in its own time, hence a second wait for the master's
        // view.
        QTRY_VERIFY(!master->wsIsOpen());
        QCOMPARE(master->push("X"), 0);
    }

    // With WebSockets off, the upgrade is treated as an ordinary GET for /ws. It appears in the
    // HTTP log, finds no scripted route, and the client's handshake fails.
    void webSocketDisabledGoesThroughRoutes() {
        master->setWebSocketEnabled(false);
        QWebSocket *socket = openSocket("token=");
        // error is both a getter and a signal of QWebSocket, so the overload has to be named.
        QSignalSpy failed(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error));
        QTRY_VERIFY(failed.size() >= 1);
        QCOMPARE(master->wsConnectionCount(), 0);
        QCOMPARE(master->requestCount("GET", "/ws"), 1);
    }

    void announcerSendsToTheInjectedLoopbackPort() {
        QUdpSocket listener;
        // Port 0 lets the system choose a free one, which keeps parallel test runs from colliding
        // on a fixed announcement port.
        QVERIFY(listener.bind(QHostAddress(QHostAddress::LocalHost), 0));
        FakeAnnouncer announcer(listener.localPort());
        QVERIFY(announcer.send(announcement(master->port(), "Chez Zelvo")));
        // The byte 0xff never occurs in valid UTF-8, so this datagram is broken as text and as
        // JSON. The blank after it also ends the hex escape.
        QVERIFY(announcer.sendRaw("\xff not json"));
        QList<QByteArray> datagrams;
        QHostAddress sender;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The condition is evaluated again and again until it holds. Each pass empties the
                // socket and adds to the same list, so the two datagrams may arrive in different
                // passes.
                while (listener.hasPendingDatagrams()) {
                    QByteArray data(int(listener.pendingDatagramSize()), '\0');
                    listener.readDatagram(data.data(), data.size(), &sender);
                    datagrams << data;
                }
                return datagrams.size() == 2;
            }(),
            5000);
        QCOMPARE(sender, QHostAddress(QHostAddress::LocalHost));
        const QJsonObject parsed = QJsonDocument::fromJson(datagrams.at(0)).object();
        QCOMPARE(parsed.value("service").toString(), QString("zelvo_pos_mesh"));
        QCOMPARE(parsed.value("port").toInt(), int(master->port()));
        QCOMPARE(parsed.value("store_name").toString(), QString("Chez Zelvo"));
        QCOMPARE(datagrams.at(1), QByteArray("\xff not json"));
    }

    void leaseTokenAndAuthAnswer() {
        FakeLease lease = validLease("dev-1");
        // The accented letter takes two bytes in UTF-8, which makes the token checks below cover
        // encoding by bytes and not by characters.
        lease.clientName = QString::fromUtf8("Café Zelvo");
        const QString token = lease.token();
        // The token is URL-safe Base64 with its padding kept: the length is a multiple of 4, and
        // "+" and "/" do not occur.
        QCOMPARE(token.size() % 4, 0);
        QVERIFY(!token.contains('+') && !token.contains('/'));
        // By default Qt skips characters outside the alphabet. This option turns them into a
        // failure, so the check covers the whole token.
        const auto result = QByteArray::fromBase64Encoding(
            token.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
        QVERIFY(result);
        const QByteArray *decoded = &result.decoded;
        // QJsonObject sorts its keys, which would put "app_type" first. Checking the raw bytes
        // pins the token's own key order, with the signature last; the comparison as objects
        // further down ignores order.
        QVERIFY(decoded->startsWith(R"({"device_id":"dev-1","device_name":"Terminal","app_type":"waiter",)"));
        QVERIFY(decoded->contains(QString::fromUtf8(R"("client_name":"Café Zelvo")").toUtf8()));
        QVERIFY(decoded->endsWith(R"("signature":"fake-signature"})"));
        QCOMPARE(QJsonDocument::fromJson(*decoded).object(), lease.toJson());
        QVERIFY(lease.validUntilMs > QDateTime::currentMSecsSinceEpoch());
        QVERIFY(expiredLease().validUntilMs < QDateTime::currentMSecsSinceEpoch());

        // The client's own reader takes the token as the master's, and writes it back unchanged.
        const std::optional<LanLeaseToken> read = LanLeaseToken::decodeToken(token);
        QVERIFY(read);
        QCOMPARE(read->clientName(), lease.clientName);
        QCOMPARE(read->validUntilMs(), lease.validUntilMs);
        QVERIFY(read->isValidNow());
        // Writing the token back must give identical text, so key order, escapes and padding all
        // have to survive the round trip.
        QCOMPARE(read->encodeToken(), token);
        QVERIFY(!LanLeaseToken::decodeToken(expiredLease().token())->isValidNow());

        // An unset store name leaves the key out of the answer, while the lease appears twice: as
        // the token text and as a readable object.
        const QJsonObject ok = authOk({.lease = lease, .withLeaseObject = true, .storeName = std::nullopt});
        QCOMPARE(ok.value("lease_token").toString(), token);
        // A time in milliseconds since 1970 does not fit in 32 bits, so toInt() could not return
        // it.
        QCOMPARE(ok.value("lease").toObject().value("valid_until_ms").toInteger(), lease.validUntilMs);
        QVERIFY(!ok.contains("store_name"));
        QCOMPARE(ok.value("currency_symbol").toString(), QString("DH"));
        QVERIFY(ok.value("snapshot").isObject());
        QCOMPARE(refusal("PAIRING_REQUIRED"), (QJsonObject{{"error_code", "PAIRING_REQUIRED"}}));
    }
};

// Creates a QCoreApplication, which gives sockets and timers their event loop without needing a
// display. The moc include after it is needed because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestFakeMaster)
#include "tst_fakemaster.moc"
