/*
 * Accepts TCP connections on one port and gives each to a `FakeHttpConnection`, which comes back
 * with a parsed request to be logged and matched to a route script. An upgrade to /ws takes
 * another path: its socket passes to a WebSocket server that does not listen itself, and the
 * accepted connection is recorded in `_ws`. Entries of `_ws` are not removed, so an index stays
 * valid for the life of the master, even after the socket closes. Held and unfinished connections
 * are tracked through weak pointers and filtered when counted, because they delete themselves.
 * Everything depends on a running event loop.
 */
#include "FakeMaster.h"

#include "FakeHttpConnection.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {

// The method is upper-cased, so scripts may write it in any case; the path is matched exactly.
QString routeKey(const QString &method, const QString &path) {
    return method.toUpper() + QLatin1Char(' ') + path;
}

// Undefined and null differ: the first omits "payload", the second sends `"payload":null`.
QString eventFrame(const QString &event, const QJsonValue &payload) {
    QJsonObject frame{{QStringLiteral("event"), event}};
    if (!payload.isUndefined()) frame.insert(QStringLiteral("payload"), payload);
    return QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

QString eventOf(const QString &text) {
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    return doc.isObject() ? doc.object().value(QStringLiteral("event")).toString() : QString();
}

} // namespace

FakeMaster::FakeMaster(QObject *parent)
    : QObject(parent)
    , _tcp(new QTcpServer(this))
    , _wsServer(new QWebSocketServer(QStringLiteral("FakeMaster"), QWebSocketServer::NonSecureMode, this))
    , _fallback(std::make_shared<FakeRoute>()) {
    // Needs `_fallback` to exist already, since it writes the 404 answer into it.
    clearRoutes();
    connect(_tcp, &QTcpServer::newConnection, this, &FakeMaster::_onNewConnection);
    connect(_wsServer, &QWebSocketServer::newConnection, this, &FakeMaster::_onWsConnection);
    // Port 0 lets the system choose a free one. If listening fails, `_port` stays 0 and `restart`
    // refuses.
    if (_tcp->listen(QHostAddress(QHostAddress::LocalHost), 0)) _port = _tcp->serverPort();
}

FakeMaster::~FakeMaster() {
    // The sockets go first, while the TCP sockets under them still exist, and without reaching our slots.
    for (WsConnection &connection : _ws) {
        if (connection.socket) {
            connection.socket->disconnect(this);
            delete connection.socket;
        }
    }
    _tcp->close();
}

bool FakeMaster::isListening() const { return _tcp->isListening(); }

quint16 FakeMaster::port() const { return _port; }

QUrl FakeMaster::baseUrl() const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host());
    url.setPort(_port);
    return url;
}

void FakeMaster::stop() {
    // Closing the server only ends listening; connections already accepted must be cut one by one
    // below.
    _tcp->close();
    for (FakeHttpConnection *connection : findChildren<FakeHttpConnection *>(Qt::FindDirectChildrenOnly))
        connection->cut();
    // Sockets handed to the WebSocket server (open or still in their handshake) are our direct children.
    for (QTcpSocket *socket : findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly)) socket->abort();
    // Cut requests can no longer be answered. The `_ws` records stay, so the received frames
    // remain readable.
    _held.clear();
}

bool FakeMaster::restart() {
    if (_tcp->isListening()) return true;
    return _port != 0 && _tcp->listen(QHostAddress(QHostAddress::LocalHost), _port);
}

// ---- Routes ----

FakeRoute &FakeMaster::on(const QString &method, const QString &path) {
    // An existing route is reset in place, so references returned by earlier calls keep pointing
    // at the live script. Its hit count starts again from 0. The map stores shared pointers, so
    // adding further routes does not move this one.
    std::shared_ptr<FakeRoute> &route = _exact[routeKey(method, path)];
    if (route)
        *route = FakeRoute{};
    else
        route = std::make_shared<FakeRoute>();
    return *route;
}

// An empty prefix matches every path for that method, but any longer match beats it.
FakeRoute &FakeMaster::onPrefix(const QString &method, const QString &prefix) {
    std::shared_ptr<FakeRoute> &route = _prefix[routeKey(method, prefix)];
    if (route)
        *route = FakeRoute{};
    else
        route = std::make_shared<FakeRoute>();
    return *route;
}

FakeRoute &FakeMaster::otherwise() {
    *_fallback = FakeRoute{};
    return *_fallback;
}

// Destroys the route objects unless a running `_route` call still holds one, so references from
// `on` and `onPrefix` must not be used afterwards. The fallback object is reset in place instead.
void FakeMaster::clearRoutes() {
    _exact.clear();
    _prefix.clear();
    otherwise().json(404, fakemaster::refusal(QStringLiteral("NOT_FOUND"), QStringLiteral("No such route")));
}

FakeReply FakeMaster::_route(FakeRequest &request) {
    // Logged before the answer is chosen, so held, dropped and delayed requests count as received,
    // and a handler already finds its own request in the log.
    _requests.append(request);
    Q_EMIT requestReceived(request.method, request.path);

    const QString method = request.method.toUpper();
    std::shared_ptr<FakeRoute> route = _exact.value(routeKey(method, request.path));
    if (!route) {
        // Starting at -1 lets a prefix of length 0 win when nothing longer matches. For
        // "/media/img/a.png" the prefixes "/media/" (7) and "/media/img/" (11) both match, and the
        // second is taken whatever the order of the hash.
        qsizetype best = -1;
        for (auto it = _prefix.cbegin(); it != _prefix.cend(); ++it) {
            const QString prefix = it.key().mid(method.size() + 1);
            if (it.key().startsWith(method + QLatin1Char(' ')) && request.path.startsWith(prefix) &&
                prefix.size() > best) {
                best = prefix.size();
                route = it.value();
            }
        }
    }
    if (!route) route = _fallback;
    // Held by a local copy: a handler may replace or clear the routes while it runs.
    return route->take(request);
}

// Clients that gave up leave stale entries in the list, so its size alone would count too many.
int FakeMaster::heldCount() const {
    int count = 0;
    for (const QPointer<FakeHttpConnection> &connection : _held) {
        if (connection && connection->isWaiting()) ++count;
    }
    return count;
}

// Entries whose client has gone are discarded on the way to the first live one. The request leaves
// the list before `act` runs, so a delayed reply is not picked up twice. True means that the reply
// was accepted, not that it has been sent: with a delay it is still to come.
bool FakeMaster::answerHeld(const FakeReply &reply) {
    while (!_held.isEmpty()) {
        const QPointer<FakeHttpConnection> connection = _held.takeFirst();
        if (connection && connection->isWaiting()) {
            connection->act(reply);
            return true;
        }
    }
    return false;
}

void FakeMaster::_hold(FakeHttpConnection *connection) { _held.append(connection); }

// Entries are kept after their connection closes; the check on each one makes the count fall.
int FakeMaster::unfinishedOpenCount() const {
    int count = 0;
    for (const QPointer<FakeHttpConnection> &connection : _unfinished) {
        if (connection && connection->isAnswering()) ++count;
    }
    return count;
}

void FakeMaster::_noteUnfinished(FakeHttpConnection *connection) { _unfinished.append(connection); }

// ---- Log ----

int FakeMaster::requestCount(const QString &method, const QString &path) const {
    return int(requestsTo(method, path).size());
}

// Returns copies in order of arrival, so they outlive a later `clearLog`. The method is compared
// without regard to case, the path exactly.
QList<FakeRequest> FakeMaster::requestsTo(const QString &method, const QString &path) const {
    QList<FakeRequest> found;
    for (const FakeRequest &request : _requests) {
        if (request.method.compare(method, Qt::CaseInsensitive) == 0 && request.path == path)
            found.append(request);
    }
    return found;
}

FakeRequest FakeMaster::lastRequest(const QString &method, const QString &path) const {
    const QList<FakeRequest> found = requestsTo(method, path);
    return found.isEmpty() ? FakeRequest{} : found.constLast();
}

// Only the recorded frames are emptied; the connections stay, or the indexes held by tests and
// slots would shift. Route hit counts are not reset either.
void FakeMaster::clearLog() {
    _requests.clear();
    for (WsConnection &connection : _ws) connection.received.clear();
}

// Counts from the last `clearLog`, not from this call, so requests already logged may satisfy it
// at once. More requests than asked for also count as success.
bool FakeMaster::waitForRequests(const QString &method, const QString &path, int count, int timeoutMs) {
    return QTest::qWaitFor([&] { return requestCount(method, path) >= count; }, timeoutMs);
}

// ---- Event stream ----

void FakeMaster::_onNewConnection() {
    // One signal may stand for several pending connections, hence the loop. Serial numbers start
    // at 1, so 0 in a `FakeRequest` means that no connection carried it.
    while (_tcp->hasPendingConnections()) {
        QTcpSocket *socket = _tcp->nextPendingConnection();
        new FakeHttpConnection(socket, ++_connectionSerial, this);
    }
}

// The path has been separated from its query, so "/ws?token=x" qualifies as well. The method must
// be upper case here, unlike in route matching.
bool FakeMaster::_isWsUpgrade(const FakeRequest &request) const {
    return _wsEnabled && request.method == QLatin1String("GET") && request.path == QLatin1String("/ws") &&
           request.header("upgrade").toLower().contains("websocket");
}

void FakeMaster::_handOverToWs(QTcpSocket *socket) {
    // Taken from the connection first: that object is about to be deleted and would destroy a
    // child socket. As a direct child, the socket is also found by `stop`.
    socket->setParent(this);
    _wsServer->handleConnection(socket);
}

void FakeMaster::_onWsConnection() {
    while (_wsServer->hasPendingConnections()) {
        QWebSocket *socket = _wsServer->nextPendingConnection();
        socket->setParent(this);
        // The index is taken before the push and captured by the slots below. They look the entry
        // up again each time, because growth of the vector moves its elements.
        const int index = int(_ws.size());
        FakeHeaders headers;
        const QNetworkRequest request = socket->request();
        for (const QByteArray &name : request.rawHeaderList())
            headers.append({name, request.rawHeader(name)});
        _ws.push_back(WsConnection{socket, socket->requestUrl(), headers, {}, true});
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, index](const QString &text) { _onWsText(index, text); });
        connect(socket, &QWebSocket::disconnected, this, [this, index, socket] {
            // Lowered before the signal, so a slot that asks for `wsOpenCount` no longer counts
            // this socket. Deletion is deferred because the socket is still emitting.
            _ws[size_t(index)].open = false;
            socket->deleteLater();
            Q_EMIT wsDisconnected(index);
        });
        Q_EMIT wsConnected(index);
    }
}

// Order: record, automatic PONG, signal, custom handler. The reference into `_ws` is not used
// after the signal, since a slot that runs the event loop could let a new connection in and move
// the entries.
void FakeMaster::_onWsText(int index, const QString &text) {
    WsConnection &connection = _ws[size_t(index)];
    connection.received.append(text);
    // Surrounding spaces are tolerated, so " PING " gets an answer too, while `wsReceivedEvents`
    // would not count it as "PING".
    if (_autoPong && connection.socket && eventOf(text).trimmed() == QLatin1String("PING"))
        connection.socket->sendTextMessage(QStringLiteral("{\"event\":\"PONG\"}"));
    Q_EMIT wsMessageReceived(index, text);
    if (_wsHandler) _wsHandler(index, text);
}

void FakeMaster::setWebSocketEnabled(bool enabled) { _wsEnabled = enabled; }

void FakeMaster::setAutoPong(bool enabled) { _autoPong = enabled; }

void FakeMaster::onWsMessage(std::function<void(int index, const QString &text)> handler) {
    _wsHandler = std::move(handler);
}

// Any negative index means the latest connection, which may already be closed. The pointer is good
// only until another connection is accepted.
const FakeMaster::WsConnection *FakeMaster::_wsAt(int index) const {
    if (index < 0) index = int(_ws.size()) - 1;
    if (index < 0 || index >= int(_ws.size())) return nullptr;
    return &_ws[size_t(index)];
}

int FakeMaster::wsOpenCount() const {
    int count = 0;
    for (const WsConnection &connection : _ws) {
        if (connection.open && connection.socket) ++count;
    }
    return count;
}

// Counts every connection accepted so far, closed ones included: after one reconnect the target is
// 2, not 1.
bool FakeMaster::waitForWsConnections(int count, int timeoutMs) {
    return QTest::qWaitFor([&] { return wsConnectionCount() >= count; }, timeoutMs);
}

QUrl FakeMaster::wsUrl(int index) const {
    const WsConnection *connection = _wsAt(index);
    return connection ? connection->url : QUrl();
}

QUrlQuery FakeMaster::wsQuery(int index) const { return QUrlQuery(wsUrl(index)); }

FakeHeaders FakeMaster::wsHeaders(int index) const {
    const WsConnection *connection = _wsAt(index);
    return connection ? connection->headers : FakeHeaders();
}

bool FakeMaster::wsIsOpen(int index) const {
    const WsConnection *connection = _wsAt(index);
    return connection && connection->open && connection->socket;
}

// Null as soon as the disconnect is noted, although the socket object may exist a little longer.
QWebSocket *FakeMaster::webSocket(int index) const {
    const WsConnection *connection = _wsAt(index);
    return connection && connection->open ? connection->socket.data() : nullptr;
}

QStringList FakeMaster::wsReceived(int index) const {
    const WsConnection *connection = _wsAt(index);
    return connection ? connection->received : QStringList();
}

int FakeMaster::wsReceivedCount() const {
    int count = 0;
    for (const WsConnection &connection : _ws) count += int(connection.received.size());
    return count;
}

int FakeMaster::wsReceivedCount(const QString &event) const { return int(wsReceivedEvents(event).size()); }

// Frames are grouped by connection and ordered within each one, so a late frame on connection 0
// comes before an earlier one on connection 1. Frames that are not JSON objects are passed over.
QList<QJsonObject> FakeMaster::wsReceivedEvents(const QString &event) const {
    QList<QJsonObject> found;
    for (const WsConnection &connection : _ws) {
        for (const QString &text : connection.received) {
            const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
            if (doc.isObject() && doc.object().value(QStringLiteral("event")).toString() == event)
                found.append(doc.object());
        }
    }
    return found;
}

int FakeMaster::push(const QString &event, const QJsonValue &payload) {
    return pushRaw(eventFrame(event, payload));
}

// Closed connections are skipped and not counted; 0 means that no client was there to receive the
// frame.
int FakeMaster::pushRaw(const QString &text) {
    int sent = 0;
    for (int i = 0; i < int(_ws.size()); ++i) {
        if (pushRawTo(i, text)) ++sent;
    }
    return sent;
}

bool FakeMaster::pushTo(int index, const QString &event, const QJsonValue &payload) {
    return pushRawTo(index, eventFrame(event, payload));
}

// True means that the frame was handed to an open socket, not that the client has read it.
bool FakeMaster::pushRawTo(int index, const QString &text) {
    QWebSocket *socket = webSocket(index);
    if (!socket) return false;
    socket->sendTextMessage(text);
    return true;
}

// The entries stay marked open until each socket reports its disconnection, so `wsOpenCount` may
// not fall at once.
void FakeMaster::closeWebSockets(QWebSocketProtocol::CloseCode code, const QString &reason) {
    for (WsConnection &connection : _ws) {
        if (connection.open && connection.socket) connection.socket->close(code, reason);
    }
}

// The disconnect slot only clears a flag and schedules deletion, so it may run inside this loop
// without changing the vector.
void FakeMaster::abortWebSockets() {
    for (WsConnection &connection : _ws) {
        if (connection.open && connection.socket) connection.socket->abort();
    }
}
