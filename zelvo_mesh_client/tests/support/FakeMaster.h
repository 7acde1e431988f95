#pragma once

// FakeMaster: a scripted master till for the link client's tests.
//
// It listens on 127.0.0.1 only, on an ephemeral port, and serves HTTP and the event stream (WebSocket at
// /ws) on that ONE port, as the real master does. Every answer is scripted per route; every request is
// logged; every frame the client sends is recorded. Nothing in it sleeps: delays are timers, waits spin
// the event loop (QTRY_* style), so it works with QCoro coroutines under test.
//
//     FakeMaster master;                                   // listening at once
//     master.on("POST", "/api/mesh/auth").json(200, fakemaster::authOk());
//     master.on("GET", "/api/snapshot").delay(9000).json(200, snapshot);
//     master.on("POST", "/api/orders").json(500, QJsonObject{}).json(200, ok); // 500 once, then 200
//     client.connectToMaster("127.0.0.1", master.port());
//     QTRY_COMPARE(master.wsOpenCount(), 1);
//     QCOMPARE(fakemaster::formValue(master.wsQuery(), "token"), lease.token());
//     master.push("TABLE_UPDATED", table);
//     QTRY_COMPARE(master.requestCount("POST", "/api/orders"), 1);
//     QCOMPARE(master.lastRequest("POST", "/api/orders").header("x-idempotency-key"), key);
//
// HTTP answers carry "Connection: close"; each request therefore arrives on its own connection.
// Note on dropped connections: QNetworkAccessManager sends a request again when its connection closes
// before any byte of an answer (Qt 6.4 resends once; its limit is twice), so one `drop()` of the client
// may be logged more than once and consume more than one step of a script. Use `drop()` as the standing
// answer, or `cutOff()` (the headers promise a body that never comes), which Qt does not resend.
// `json(status, {})` is ambiguous (object or list): write `QJsonObject{}`.

#include "FakeAnnouncer.h"
#include "FakeMasterAnswers.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <QWebSocketProtocol>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QHostAddress;
class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;
class FakeHttpConnection;

using FakeHeaders = QList<std::pair<QByteArray, QByteArray>>;

// One HTTP request as the fake master received it.
struct FakeRequest {
    QString method;      // "GET", "POST", as sent
    QString path;        // percent-decoded path without the query: "/api/mesh/auth"
    QByteArray target;   // the request target exactly as sent: "/api/x?a=1"
    QUrlQuery query;     // the target's query
    FakeHeaders headers; // names as sent, in order
    QByteArray body;
    int connection = 0; // serial number of the TCP connection that carried it

    // Header lookups ignore the case of the name; the first header of that name wins.
    bool hasHeader(const QByteArray &name) const;
    QByteArray header(const QByteArray &name) const; // empty when absent
    // The text after "Bearer " of the Authorization header; empty when there is none.
    QString bearerToken() const;
    // The body as a JSON object; an empty object when the body is not one.
    QJsonObject json() const;
    // The body as any JSON value; undefined when it does not parse.
    QJsonValue jsonValue() const;
};

// One scripted answer. Build it with the static makers; `after` and `withHeader` refine it.
struct FakeReply {
    enum class Kind {
        answer,     // status line, headers and body
        silence,    // never answer; the connection stays open (see FakeMaster::answerHeld)
        drop,       // close the connection without sending a byte
        cutOff,     // send the status line and headers promising a body, then close
        unfinished, // send the status line, headers and part of the body, then keep the connection open
    };
    Kind kind = Kind::answer;
    int status = 200;
    QByteArray body;
    QByteArray contentType; // empty: no Content-Type header
    FakeHeaders headers;    // extra headers, e.g. Location for a 302
    int delayMs = 0;        // wait this long (a timer) before acting
    // unfinished: the Content-Length announced; none: no length, the body ends when the connection does.
    std::optional<qint64> declaredLength;

    static FakeReply json(int status, const QJsonObject &body);
    static FakeReply json(int status, const QJsonArray &body);
    static FakeReply text(int status, const QByteArray &body,
                          const QByteArray &contentType = "text/plain; charset=utf-8");
    static FakeReply bytes(int status, const QByteArray &body,
                           const QByteArray &contentType = "application/octet-stream");
    static FakeReply empty(int status); // no body, no Content-Type
    static FakeReply silence();
    static FakeReply drop();
    static FakeReply cutOff(int status = 200);
    // An answer that never ends: `bodyPart` follows the headers, then nothing more comes until the client
    // closes the connection (see FakeMaster::unfinishedOpenCount). `declaredLength` goes into
    // Content-Length when given.
    static FakeReply unfinished(int status, const QByteArray &bodyPart,
                                std::optional<qint64> declaredLength = std::nullopt);

    FakeReply &after(int ms);
    FakeReply &withHeader(const QByteArray &name, const QByteArray &value);
};

namespace fakemaster {
// A query value read the way a form encoder wrote it: "+" is a space, then percent-decoding.
// (QUrlQuery keeps "+" as it is.) Empty when the key is absent.
QString formValue(const QUrlQuery &query, const QString &key);
} // namespace fakemaster

using FakeHandler = std::function<FakeReply(const FakeRequest &)>;

// The script of one route: a list of steps, each answering one call (or `times(n)` calls) in order.
// The last step stays and answers every later call. Every maker appends a step and returns the route, so
// `route.json(500, err).json(200, ok)` answers 500 once and 200 afterwards.
class FakeRoute {
public:
    FakeRoute &json(int status, const QJsonObject &body);
    FakeRoute &json(int status, const QJsonArray &body);
    FakeRoute &text(int status, const QByteArray &body,
                    const QByteArray &contentType = "text/plain; charset=utf-8");
    FakeRoute &bytes(int status, const QByteArray &body,
                     const QByteArray &contentType = "application/octet-stream");
    FakeRoute &empty(int status);
    FakeRoute &silence();
    FakeRoute &drop();
    FakeRoute &cutOff(int status = 200);
    FakeRoute &unfinished(int status, const QByteArray &bodyPart,
                          std::optional<qint64> declaredLength = std::nullopt);
    FakeRoute &reply(const FakeReply &reply);
    // Custom logic: the handler sees the request and gives the answer (its own delay counts; when it has
    // none, a pending `delay` applies).
    FakeRoute &handle(FakeHandler handler);

    // The NEXT step appended waits this long before answering: `.delay(9000).json(200, x)`.
    FakeRoute &delay(int ms);
    // Adds a header to the LAST step appended: `.empty(302).header("Location", "http://127.0.0.1:1/")`.
    FakeRoute &header(const QByteArray &name, const QByteArray &value);
    // The LAST step appended answers `count` calls in a row before the next step takes over.
    FakeRoute &times(int count);

    // How many requests this route has answered (or dropped, or held) since `on()` set it.
    int hits() const { return _hits; }

private:
    friend class FakeMaster;
    struct Step {
        FakeReply reply;
        FakeHandler handler;
        int remaining = 1;
    };
    FakeRoute &append(Step step);
    FakeReply take(const FakeRequest &request);

    std::vector<Step> _steps;
    int _pendingDelayMs = -1;
    int _hits = 0;
};

class FakeMaster : public QObject {
    Q_OBJECT
public:
    // Starts listening on 127.0.0.1 at an ephemeral port. QVERIFY(master.isListening()) in init().
    explicit FakeMaster(QObject *parent = nullptr);
    ~FakeMaster() override;

    bool isListening() const;
    quint16 port() const;
    QString host() const { return QStringLiteral("127.0.0.1"); }
    QUrl baseUrl() const; // http://127.0.0.1:<port>

    // The master goes away: stops listening, cuts every HTTP connection and every WebSocket (no close
    // frame). The script and the logs stay.
    void stop();
    // Listens again on the same port as before (a master coming back). False when that port is taken.
    bool restart();
    // Listens on another loopback address at the given port instead (subnet scan tests: the scan probes
    // one port on several hosts, so a second master needs 127.0.0.2 at the first one's port). host(),
    // baseUrl() and restart() keep naming 127.0.0.1. False for an address outside 127.0.0.0/8 or a
    // port that is taken; the master is then not listening.
    bool listenOn(const QHostAddress &address, quint16 port);

    // ---- Scripted HTTP answers ----

    // The route for exactly this method and path (path without query). Replaces its earlier script.
    FakeRoute &on(const QString &method, const QString &path);
    // A route for every path beginning with `prefix` (media files). Exact routes win; then the longest
    // prefix. Replaces its earlier script.
    FakeRoute &onPrefix(const QString &method, const QString &prefix);
    // The route used when no other matches. Initially 404 with {"error_code":"NOT_FOUND", ...}.
    FakeRoute &otherwise();
    // Forgets every route (the fallback goes back to 404).
    void clearRoutes();

    // Requests answered with `silence()` that are still waiting, oldest first.
    int heldCount() const;
    // Answers the oldest waiting request with `reply` (any kind but silence). False when none waits.
    bool answerHeld(const FakeReply &reply);
    // Unfinished answers whose connection the client has not closed yet; the count falls when a client
    // stops reading an answer it does not want.
    int unfinishedOpenCount() const;

    // ---- Request log (HTTP; the /ws upgrade is not in it unless WebSockets are disabled) ----

    const QList<FakeRequest> &requests() const { return _requests; }
    int requestCount() const { return int(_requests.size()); }
    int requestCount(const QString &method, const QString &path) const;
    QList<FakeRequest> requestsTo(const QString &method, const QString &path) const;
    // The latest request to that route; a default FakeRequest (empty method) when none came.
    FakeRequest lastRequest(const QString &method, const QString &path) const;
    void clearLog();
    // Spins the event loop until that many requests to the route have arrived. False on time-out.
    bool waitForRequests(const QString &method, const QString &path, int count, int timeoutMs = 5000);

    // ---- Writes applied once per idempotency key ----

    // A handler for `FakeRoute::handle` that plays a master applying each write once per idempotency key
    // (the X-Idempotency-Key header, else the body's "idempotency_key"): the first request of a key is
    // applied (counted, and kept in `appliedWrites()`); a later one with the same key is only answered.
    // `answer(request, applied)` gives the reply (by default 200 {"success": true} either way), so a test can
    // apply a write and then answer too late. A request without a key is applied every time.
    //     master.on("POST", path).handle(master.applyOncePerKey());
    using LedgerAnswer = std::function<FakeReply(const FakeRequest &request, bool applied)>;
    FakeHandler applyOncePerKey(LedgerAnswer answer = {});
    int timesApplied(const QString &key) const { return _appliedByKey.value(key); }
    int timesReceived(const QString &key) const { return _receivedByKey.value(key); }
    // The requests that were applied, in order, on every ledger route.
    const QList<FakeRequest> &appliedWrites() const { return _appliedWrites; }
    QList<FakeRequest> appliedWritesTo(const QString &path) const;
    // Requests that came again with a key already applied (the client resent or replayed it).
    int repeatedKeyCount() const { return _repeatedKeys; }

    // ---- Event stream (/ws) ----

    // When off, an upgrade to /ws is an ordinary HTTP request: logged and answered from the routes
    // (404 unless scripted: `on("GET", "/ws").silence()` makes the client's open time out).
    void setWebSocketEnabled(bool enabled);
    // Answers every inbound {"event":"PING",...} frame with {"event":"PONG"} (on by default).
    void setAutoPong(bool enabled);

    int wsConnectionCount() const { return int(_ws.size()); } // accepted since construction
    int wsOpenCount() const;
    bool waitForWsConnections(int count, int timeoutMs = 5000);
    // About one accepted connection; index -1 means the latest. Out of range: empty values.
    QUrl wsUrl(int index = -1) const;
    QUrlQuery wsQuery(int index = -1) const;     // read values with fakemaster::formValue
    FakeHeaders wsHeaders(int index = -1) const; // the upgrade request's headers
    bool wsIsOpen(int index = -1) const;
    QWebSocket *webSocket(int index = -1) const; // null once closed
    // Text frames the client sent on one connection, in order.
    QStringList wsReceived(int index = -1) const;
    // Text frames received on all connections; those whose "event" is exactly `event`.
    int wsReceivedCount() const;
    int wsReceivedCount(const QString &event) const;
    // The received frames (all connections, in order) that are JSON objects with that "event".
    QList<QJsonObject> wsReceivedEvents(const QString &event) const;

    // Sends {"event": event, "payload": payload} to every open socket; an undefined payload leaves the
    // key out (QJsonValue::Null sends null). Returns the number of sockets it went to.
    int push(const QString &event, const QJsonValue &payload = QJsonValue(QJsonValue::Undefined));
    // Sends exactly this text frame (malformed frames, lists, bare "PONG"...).
    int pushRaw(const QString &text);
    // Same, to one connection only.
    bool pushTo(int index, const QString &event,
                const QJsonValue &payload = QJsonValue(QJsonValue::Undefined));
    bool pushRawTo(int index, const QString &text);
    // Closes every open socket from the master's side with a close frame.
    void closeWebSockets(QWebSocketProtocol::CloseCode code = QWebSocketProtocol::CloseCodeNormal,
                         const QString &reason = {});
    // Cuts every open socket's TCP connection without a close frame.
    void abortWebSockets();
    // Custom logic for inbound frames (after logging and the automatic PONG): index and text.
    void onWsMessage(std::function<void(int index, const QString &text)> handler);

Q_SIGNALS:
    void requestReceived(const QString &method, const QString &path);
    void wsConnected(int index);
    void wsMessageReceived(int index, const QString &text);
    void wsDisconnected(int index);

private:
    friend class FakeHttpConnection;
    struct WsConnection {
        QPointer<QWebSocket> socket;
        QUrl url;
        FakeHeaders headers;
        QStringList received;
        bool open = true;
    };

    void _onNewConnection();
    void _onWsConnection();
    void _onWsText(int index, const QString &text);
    // Called by a connection with a complete request; gives the answer to send.
    FakeReply _route(FakeRequest &request);
    bool _isWsUpgrade(const FakeRequest &request) const;
    void _handOverToWs(QTcpSocket *socket);
    void _hold(FakeHttpConnection *connection);
    void _noteUnfinished(FakeHttpConnection *connection);
    const WsConnection *_wsAt(int index) const;

    QTcpServer *_tcp = nullptr;
    QWebSocketServer *_wsServer = nullptr;
    quint16 _port = 0;
    int _connectionSerial = 0;

    QHash<QString, std::shared_ptr<FakeRoute>> _exact;  // "METHOD path"
    QHash<QString, std::shared_ptr<FakeRoute>> _prefix; // "METHOD prefix"
    std::shared_ptr<FakeRoute> _fallback;

    QList<FakeRequest> _requests;
    QList<QPointer<FakeHttpConnection>> _held;
    QList<QPointer<FakeHttpConnection>> _unfinished;
    std::vector<WsConnection> _ws;
    QHash<QString, int> _appliedByKey;
    QHash<QString, int> _receivedByKey;
    QList<FakeRequest> _appliedWrites;
    int _repeatedKeys = 0;
    bool _wsEnabled = true;
    bool _autoPong = true;
    std::function<void(int, const QString &)> _wsHandler;
};
