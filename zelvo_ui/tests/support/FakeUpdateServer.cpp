/*
 * Turns each accepted socket into a Connection that gathers the request up to its blank line,
 * fetches the scripted answer for the path and writes the head. The body follows in pieces, each
 * refill driven by the socket's bytesWritten signal, until it ends or reaches its stall point. The
 * answers and counts are shared between threads under one mutex. The connections have no lock and
 * are touched only in the server's thread, which is why resumeStalled() posts its work there.
 */
#include "FakeUpdateServer.h"

#include <QFile>
#include <QHostAddress>
#include <QMetaObject>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace {
constexpr qint64 kPiece = 256 * 1024;
// Bytes kept queued in the socket: enough to keep loopback busy.
constexpr qint64 kQueued = 2 * 1024 * 1024;

QByteArray reasonOf(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    // The reason is only text for the reader: 503 is sent as "503 Status".
    default:
        return "Status";
    }
}
} // namespace

// One request and its answer, on its own connection.
class FakeUpdateServer::Connection : public QObject {
public:
    Connection(FakeUpdateServer *server, QTcpSocket *socket)
        : QObject(server)
        , _server(server)
        , _socket(socket) {
        // Taken over from the QTcpServer, so the socket is deleted together with its Connection.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this] { _readRequest(); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this] { _pump(); });
        // Deferred, because the signal can arrive while one of this object's methods is still on
        // the stack.
        connect(socket, &QTcpSocket::disconnected, this, [this] { deleteLater(); });
    }

    void resume() {
        // A body that hasn't reached its stall point keeps its limit and will still stall there.
        if (!_stalled) return;
        _stalled = false;
        // Lifts the limit; otherwise _pump() would compute zero bytes to send and stall again.
        _answer.stallAfter = -1;
        _pump();
    }

private:
    void _readRequest() {
        // One request per connection: anything after the first is read and dropped.
        if (_answering) {
            _socket->readAll();
            return;
        }
        // A request may arrive in several reads, so the bytes are gathered until the blank line is
        // seen.
        _request += _socket->readAll();
        const qsizetype end = _request.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QList<QByteArray> line = _request.left(_request.indexOf("\r\n")).split(' ');
        // "GET /a.json?t=5 HTTP/1.1" gives "/a.json"; a line without a second word gives an empty
        // path.
        const QString path = line.size() >= 2 ? QString::fromLatin1(line.at(1)).section(u'?', 0, 0) : QString();
        _answering = true;
        // This connection's own copy: a later serve() doesn't change it, and resume() edits no
        // other answer.
        _answer = _server->_answerFor(path);
        if (!_answer.bodyFile.isEmpty()) {
            _file = std::make_unique<QFile>(_answer.bodyFile);
            if (!_file->open(QIODevice::ReadOnly)) _file.reset();
        }
        // The full length even when the body will stall, so the client knows that more is due.
        const qint64 length = _file ? _file->size() : _answer.body.size();
        QByteArray head = "HTTP/1.1 " + QByteArray::number(_answer.status) + ' ' + reasonOf(_answer.status) + "\r\n";
        if (!_answer.contentType.isEmpty()) head += "Content-Type: " + _answer.contentType + "\r\n";
        if (_answer.sendLength) head += "Content-Length: " + QByteArray::number(length) + "\r\n";
        head += "Connection: close\r\n\r\n";
        _socket->write(head);
        _pump();
    }

    void _pump() {
        if (!_answering || _done) return;
        // Fills the queue to about 2 MiB, then returns; bytesWritten calls again as it drains, so
        // a large file is never held whole in memory.
        while (_socket->bytesToWrite() < kQueued) {
            qint64 want = kPiece;
            if (_answer.stallAfter >= 0) {
                // With stallAfter at 300000 the pieces are 262144 and 37856 bytes; the next pass
                // wants 0 and stalls with the connection open.
                want = qMin(want, _answer.stallAfter - _sent);
                if (want <= 0) {
                    _stalled = true;
                    return;
                }
            }
            QByteArray piece;
            if (_file) {
                piece = _file->read(want);
            } else {
                piece = _answer.body.mid(_sent, want);
            }
            // Reading past the end gives an empty piece, for a file as for bytes, and that marks
            // the end of the body.
            if (piece.isEmpty()) {
                _done = true;
                // Closes only after the queued bytes have been written.
                _socket->disconnectFromHost();
                return;
            }
            _sent += piece.size();
            _socket->write(piece);
        }
    }

    FakeUpdateServer *_server;
    QTcpSocket *_socket;
    QByteArray _request;
    bool _answering = false;
    bool _done = false;
    bool _stalled = false;
    FakeUpdateServer::Answer _answer;
    std::unique_ptr<QFile> _file;
    // Body bytes only, without the head: both the offset of the next piece and the measure for
    // stallAfter.
    qint64 _sent = 0;
};

FakeUpdateServer::Answer FakeUpdateServer::Answer::json(QByteArray body) {
    return page(200, "application/json", std::move(body));
}

FakeUpdateServer::Answer FakeUpdateServer::Answer::bytes(QByteArray body) {
    return page(200, "application/octet-stream", std::move(body));
}

FakeUpdateServer::Answer FakeUpdateServer::Answer::file(const QString &path) {
    Answer answer;
    answer.bodyFile = path;
    return answer;
}

FakeUpdateServer::Answer FakeUpdateServer::Answer::page(int status, QByteArray contentType, QByteArray body) {
    Answer answer;
    answer.status = status;
    answer.contentType = std::move(contentType);
    answer.body = std::move(body);
    return answer;
}

FakeUpdateServer::FakeUpdateServer(QObject *parent)
    : QObject(parent) {
    _server = new QTcpServer(this);
    // If listening fails the port stays 0, which is what isListening() tests.
    if (_server->listen(QHostAddress::LocalHost, 0)) _port = _server->serverPort();
    connect(_server, &QTcpServer::newConnection, this, &FakeUpdateServer::_accept);
}

FakeUpdateServer::~FakeUpdateServer() = default;

bool FakeUpdateServer::isListening() const { return _port != 0; }

QUrl FakeUpdateServer::origin() const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // The numeric address, as "localhost" could resolve to IPv6, where nothing listens.
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(_port);
    return url;
}

QUrl FakeUpdateServer::url(const QString &path) const {
    QUrl url = origin();
    url.setPath(path);
    return url;
}

// Replaces any earlier answer for the path.
void FakeUpdateServer::serve(const QString &path, Answer answer) {
    const QMutexLocker locker(&_lock);
    _answers.insert(path, std::move(answer));
}

int FakeUpdateServer::requestCount(const QString &path) const {
    const QMutexLocker locker(&_lock);
    // Counts requests that got a 404 too; a path never asked for gives 0.
    return _counts.value(path);
}

void FakeUpdateServer::resumeStalled() {
    // Runs at once in the server's thread, but is queued from another one, so the call may return
    // before any body resumes.
    QMetaObject::invokeMethod(this, [this] {
        for (const QPointer<Connection> &connection : std::as_const(_connections)) {
            if (connection) connection->resume();
        }
    });
}

void FakeUpdateServer::_accept() {
    // One signal can stand for several waiting connections.
    while (QTcpSocket *socket = _server->nextPendingConnection()) {
        // Drops the entries of connections already deleted, whose pointers have become null.
        _connections.removeAll(nullptr);
        _connections << new Connection(this, socket);
    }
}

FakeUpdateServer::Answer FakeUpdateServer::_answerFor(const QString &path) {
    const QMutexLocker locker(&_lock);
    _counts[path] += 1;
    const auto found = _answers.constFind(path);
    if (found != _answers.cend()) return *found;
    return Answer::page(404, "text/plain", "not found");
}
