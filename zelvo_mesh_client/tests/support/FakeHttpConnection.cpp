/*
 * Drives one accepted socket through a small state machine: read the head, read a body of known
 * length, obtain a scripted reply, then carry it out on the wire. Socket signals push data into
 * `_onReadyRead`, which advances the state; `_dispatch` asks the master for the reply, and `act`
 * either parks the request, starts a timer or sends at once. The state must be `waiting` before
 * `act` is called, because `act` ignores a connection in any other state. Malformed requests are
 * answered here directly, so they reach neither the routes nor the request log. The object lives
 * until its socket disconnects, is handed to the WebSocket server or is cut.
 */
#include "FakeHttpConnection.h"

#include <QTcpSocket>
#include <QTimer>

#include <optional>

namespace {

// A head larger than this is an attack or a bug in the client; the connection is cut.
constexpr qsizetype maxHeadBytes = 64 * 1024;
constexpr qsizetype maxBodyBytes = 64 * 1024 * 1024;

// Codes without a case still give a usable status line: the 411 sent for chunked bodies goes out
// as "HTTP/1.1 411 Status".
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// An absent `contentLength` leaves the header out, so the client can find the end of the body only
// by the connection closing. The length is passed in rather than taken from the body because some
// replies announce a different size on purpose.
QByteArray responseHead(const FakeReply &reply, std::optional<qint64> contentLength) {
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty()) head += "Content-Type: " + reply.contentType + "\r\n";
    if (contentLength) head += "Content-Length: " + QByteArray::number(*contentLength) + "\r\n";
    head += "Connection: close\r\n";
    for (const auto &[name, value] : reply.headers) head += name + ": " + value + "\r\n";
    head += "\r\n";
    return head;
}

// Splits a request target into its decoded path and its query; accepts the absolute form too.
void splitTarget(const QByteArray &target, QString &path, QUrlQuery &query) {
    QByteArray pathPart = target;
    QByteArray queryPart;
    if (target.startsWith("http://") || target.startsWith("https://")) {
        const QUrl url = QUrl::fromEncoded(target);
        pathPart = url.path(QUrl::FullyEncoded).toUtf8();
        queryPart = url.query(QUrl::FullyEncoded).toUtf8();
    } else {
        // The fragment goes first, so a '?' behind a '#' is not taken for the start of a query.
        const qsizetype hash = pathPart.indexOf('#');
        if (hash >= 0) pathPart.truncate(hash);
        const qsizetype mark = pathPart.indexOf('?');
        if (mark >= 0) {
            queryPart = pathPart.mid(mark + 1);
            pathPart.truncate(mark);
        }
    }
    // Decoding comes after the split, so an encoded "%3F" in the path cannot start a query:
    // "/a%3Fb?c=1" gives path "/a?b" and query "c=1".
    path = QUrl::fromPercentEncoding(pathPart);
    query.setQuery(QString::fromUtf8(queryPart));
}

} // namespace

FakeHttpConnection::FakeHttpConnection(QTcpSocket *socket, int serial, FakeMaster *master)
    : QObject(master)
    , _socket(socket)
    , _master(master)
    , _serial(serial) {
    // Ownership moves to this object, so deleting the connection also deletes its socket.
    _socket->setParent(this);
    connect(_socket, &QTcpSocket::readyRead, this, &FakeHttpConnection::_onReadyRead);
    connect(_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // Bytes may have arrived before the connection was made.
    if (_socket->bytesAvailable() > 0) QTimer::singleShot(0, this, &FakeHttpConnection::_onReadyRead);
}

bool FakeHttpConnection::isWaiting() const {
    return _state == State::waiting && _socket && _socket->state() == QAbstractSocket::ConnectedState;
}

bool FakeHttpConnection::isAnswering() const {
    return _state == State::answering && _socket && _socket->state() == QAbstractSocket::ConnectedState;
}

// The second test is not an `else`: when the head completes, body bytes may already be buffered,
// and a request without a body needs no further signal to be dispatched.
void FakeHttpConnection::_onReadyRead() {
    if (_state == State::readingHead && !_readHead()) return;
    if (_state == State::readingBody) _readBody();
}

bool FakeHttpConnection::_readHead() {
    // Peek, not read: an upgrade to /ws must reach the WebSocket server with every byte still unread.
    const QByteArray peeked = _socket->peek(_socket->bytesAvailable());
    // Until the blank line arrives nothing is consumed, so each signal peeks at the whole head
    // again from its start.
    const qsizetype end = peeked.indexOf("\r\n\r\n");
    if (end < 0) {
        if (peeked.size() > maxHeadBytes) _socket->abort();
        return false;
    }
    const QList<QByteArray> lines = peeked.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1.")) {
        _socket->skip(end + 4);
        // The state leaves `readingHead` before the refusal is sent, so later bytes are not parsed
        // as another head. `_request` is still the default one, whose empty method lets the error
        // body through.
        _state = State::waiting;
        _actNow(FakeReply::text(400, "bad request line"));
        return false;
    }
    _request = FakeRequest{};
    _request.method = QString::fromLatin1(requestLine.at(0));
    _request.target = requestLine.at(1);
    _request.connection = _serial;
    splitTarget(_request.target, _request.path, _request.query);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // Lines without a colon, or with an empty name before it, are dropped without refusing the
        // request.
        if (colon <= 0) continue;
        _request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }

    if (_master->_isWsUpgrade(_request)) {
        QTcpSocket *socket = _socket;
        // The order matters: our slots are cut off first so that they do not react to WebSocket
        // traffic, and `_socket` is cleared so that `cut` cannot abort a socket now owned
        // elsewhere. The master reparents the socket before the deferred deletion of this object
        // runs.
        disconnect(socket, nullptr, this, nullptr);
        _socket = nullptr;
        _state = State::done;
        _master->_handOverToWs(socket);
        deleteLater();
        return false;
    }

    _socket->skip(end + 4);
    if (_request.header("transfer-encoding").toLower().contains("chunked")) {
        _state = State::waiting;
        _actNow(FakeReply::text(411, "chunked request bodies are not supported"));
        return false;
    }
    bool ok = true;
    const QByteArray lengthText = _request.header("content-length");
    // A missing header means an empty body. Text that is not wholly a number, such as "12x",
    // clears `ok` and is refused below.
    _bodyLength = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&ok);
    if (!ok || _bodyLength < 0 || _bodyLength > maxBodyBytes) {
        _state = State::waiting;
        _actNow(FakeReply::text(400, "bad Content-Length"));
        return false;
    }
    _state = State::readingBody;
    return true;
}

void FakeHttpConnection::_readBody() {
    // Reads no further than the announced length; surplus bytes stay unread in the socket. A
    // length of 0 skips the loop and dispatches immediately.
    while (_request.body.size() < _bodyLength && _socket->bytesAvailable() > 0)
        _request.body += _socket->read(_bodyLength - _request.body.size());
    if (_request.body.size() == _bodyLength) _dispatch();
}

void FakeHttpConnection::_dispatch() {
    // Set before routing, since `act` returns without doing anything unless the connection is
    // waiting.
    _state = State::waiting;
    act(_master->_route(_request));
}

// Also the entry point for `FakeMaster::answerHeld`, which calls it on a request parked earlier.
// During a delay the state stays `waiting`.
void FakeHttpConnection::act(const FakeReply &reply) {
    if (!isWaiting()) return;
    if (reply.kind == FakeReply::Kind::silence) {
        _master->_hold(this);
        return;
    }
    if (reply.delayMs > 0) {
        // The timer belongs to this connection: a client that gives up and closes cancels it.
        QTimer::singleShot(reply.delayMs, this, [this, reply] { _actNow(reply); });
        return;
    }
    _actNow(reply);
}

void FakeHttpConnection::_actNow(const FakeReply &reply) {
    // Checked again here because the peer may have left during the delay.
    if (!_socket || _socket->state() != QAbstractSocket::ConnectedState) return;
    // A HEAD answer still announces the length of the body it omits.
    const bool withBody = _request.method != QLatin1String("HEAD");
    switch (reply.kind) {
    case FakeReply::Kind::answer:
        _socket->write(responseHead(reply, reply.body.size()));
        if (withBody) _socket->write(reply.body);
        break;
    case FakeReply::Kind::cutOff:
        // Promise more than is sent, so the client sees the connection end in the middle of the body.
        _socket->write(responseHead(reply, reply.body.size() + 1024));
        _socket->write(reply.body);
        break;
    case FakeReply::Kind::unfinished:
        _socket->write(responseHead(reply, reply.declaredLength));
        if (withBody) _socket->write(reply.body);
        // Returns without `_finish`, so the socket stays open; the master keeps a note of it to
        // count the answers still under way.
        _state = State::answering;
        _master->_noteUnfinished(this);
        return;
    // Nothing is written, so `_finish` closes a connection that carried no answer.
    case FakeReply::Kind::drop:
        break;
    case FakeReply::Kind::silence:
        _master->_hold(this);
        return;
    }
    _finish();
}

// Unlike `_finish`, this discards unsent bytes. The deletion is deferred, so the caller may still
// be iterating over the connections.
void FakeHttpConnection::cut() {
    _state = State::done;
    if (_socket) _socket->abort();
    deleteLater();
}

// `disconnectFromHost` lets pending writes drain before closing; the `disconnected` signal then
// deletes this object.
void FakeHttpConnection::_finish() {
    _state = State::done;
    _socket->disconnectFromHost();
}
