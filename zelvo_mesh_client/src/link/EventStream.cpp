#include "link/EventStream.h"

#include "link/LinkLog.h"
#include "link/LinkRedaction.h"

#include "OneShotResult.h"
#include "StartDetached.h"
#include "utils/ZelvoClock.h"

#include <QNetworkProxy>
#include <QTimer>
#include <QWebSocket>

namespace {

void logLine(const QString &text) {
    qCDebug(lcLink).noquote() << QStringLiteral("[ZelvoSatelliteClient] ") + text;
}

} // namespace

EventStream::EventStream(const LinkTimings &timings, Callbacks callbacks, QObject *parent)
    : QObject(parent)
    , _timings(timings)
    , _callbacks(std::move(callbacks)) {}

EventStream::~EventStream() { dispose(); }

// ---- Opening -------------------------------------------------------------------

QCoro::Task<bool> EventStream::open(QUrl url, std::optional<QString> secret, std::function<bool()> current) {
    const LifetimeGuard self(this);
    if (self.gone()) co_return false;

    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // The lease travels in the query: never through a proxy.
    socket->setProxy(QNetworkProxy::NoProxy);
    QPointer<QWebSocket> guard(socket);

    // Until the coroutine takes the socket over, its signals go to a watcher:
    // the outcome of the opening, and the frames the master may send at once.
    OneShotResult<QString> outcome; // empty text: opened
    auto early = std::make_shared<QStringList>();
    auto *watcher = new QObject(socket);
    QObject::connect(socket, &QWebSocket::connected, watcher, [outcome] { outcome.settle(QString()); });
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), watcher,
                     [outcome, socket](QAbstractSocket::SocketError) {
                         const QString error = socket->errorString();
                         outcome.settle(error.isEmpty() ? QStringLiteral("socket error") : error);
                     });
    QObject::connect(socket, &QWebSocket::disconnected, watcher,
                     [outcome] { outcome.settle(QStringLiteral("closed during the handshake")); });
    QObject::connect(socket, &QWebSocket::textMessageReceived, watcher,
                     [early](const QString &message) { early->append(message); });
    QObject::connect(socket, &QObject::destroyed,
                     [outcome] { outcome.settle(QStringLiteral("socket released")); });
    QTimer::singleShot(_timings.wsConnectLimit, watcher,
                       [outcome] { outcome.settle(QStringLiteral("no answer within the time limit")); });
    socket->open(url);

    QString failure = co_await outcome;
    if (!guard) co_return false; // released with the stream
    delete watcher;
    if (failure.isEmpty() && socket->state() != QAbstractSocket::ConnectedState) {
        failure = QStringLiteral("closed right after opening");
    }
    const bool gone = self.gone();
    if (!failure.isEmpty()) {
        if (!gone) logLine(QStringLiteral("WebSocket connect failed: ") + redactedSecret(failure, secret));
        socket->abort();
        socket->deleteLater();
        co_return false;
    }
    if (gone || !current()) {
        // Opened for an attempt that is over: it is not this link's stream.
        socket->close();
        socket->deleteLater();
        co_return false;
    }

    // The stream is there (checked above). Its connections end with it, their
    // context, so their handlers may hold it.
    EventStream *const stream = &*self;
    stream->_socket = socket;
    stream->_startHeartbeat();
    QObject::connect(socket, &QWebSocket::textMessageReceived, stream,
                     [stream, socket](const QString &message) { stream->_handleFrame(socket, message); });
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), stream,
                     [stream, socket, secret](QAbstractSocket::SocketError) {
                         if (stream->isDisposed() || socket != stream->_socket) return;
                         logLine(QStringLiteral("WebSocket error: ") +
                                 redactedSecret(socket->errorString(), secret));
                         stream->_handleClosed(socket);
                     });
    QObject::connect(socket, &QWebSocket::disconnected, stream,
                     [stream, socket] { stream->_handleClosed(socket); });
    // A frame handler may end the stream (a revocation): checked before each.
    for (const QString &message : std::as_const(*early)) {
        if (self.gone() || self->_socket != socket) break;
        self->_handleFrame(socket, message);
    }
    co_return !self.gone() && self->_socket == socket;
}

// ---- Frames ------------------------------------------------------------------------

void EventStream::_handleFrame(QWebSocket *socket, const QString &frame) {
    if (isDisposed() || socket != _socket) return;
    _callbacks.frame(frame);
}

bool EventStream::send(const QByteArray &json) {
    if (!_socket || _socket->state() != QAbstractSocket::ConnectedState) return false;
    return _socket->sendTextMessage(QString::fromUtf8(json)) > 0;
}

// ---- Heartbeat -------------------------------------------------------------------

void EventStream::notePong() { _lastPongAt = ZelvoClock::now(); }

void EventStream::_startHeartbeat() {
    _stopHeartbeat();
    _lastPongAt = ZelvoClock::now();
    _heartbeatTimer = new QTimer(this);
    _heartbeatTimer->setInterval(_timings.heartbeatInterval);
    QObject::connect(_heartbeatTimer, &QTimer::timeout, this, [this] { _heartbeatTick(); });
    _heartbeatTimer->start();
}

void EventStream::_stopHeartbeat() {
    if (!_heartbeatTimer) return;
    _heartbeatTimer->stop();
    // Later: the tick that ends the link runs inside this timer's timeout.
    _heartbeatTimer->deleteLater();
    _heartbeatTimer = nullptr;
}

void EventStream::_heartbeatTick() {
    if (isDisposed() || !_socket || !_callbacks.linkUp()) return;
    const QDateTime now = ZelvoClock::now();
    // Exactly the time-out since the last PONG still counts as answered.
    if (!_lastPongAt || _lastPongAt->msecsTo(now) <= _timings.pongTimeout.count()) {
        if (!send(_callbacks.ping())) _handleClosed(_socket);
        return;
    }
    logLine(QStringLiteral("Heartbeat timeout — scheduling reconnect"));
    startDetached(close());
    _callbacks.heartbeatTimedOut();
}

// ---- Closing ------------------------------------------------------------------------

void EventStream::_handleClosed(QWebSocket *socket) {
    if (isDisposed() || !socket || socket != _socket) return;
    // One close is handled once: Qt reports an error and then the end of the
    // stream for the same loss.
    QObject::disconnect(socket, nullptr, this, nullptr);
    _stopHeartbeat();
    _socket = nullptr;
    socket->deleteLater();
    _callbacks.lost();
}

QCoro::Task<> EventStream::close() {
    _stopHeartbeat();
    QPointer<QWebSocket> socket = _socket;
    _socket = nullptr;
    if (!socket) co_return;
    // Cancelling the subscription first keeps this closing away from _handleClosed.
    QObject::disconnect(socket, nullptr, this, nullptr);

    if (socket->state() != QAbstractSocket::UnconnectedState) {
        OneShotResult<bool> closed;
        auto *watcher = new QObject(socket);
        QObject::connect(socket, &QWebSocket::disconnected, watcher, [closed] { closed.settle(true); });
        QObject::connect(socket, &QObject::destroyed, [closed] { closed.settle(false); });
        QTimer::singleShot(_timings.wsCloseGrace, watcher, [closed] { closed.settle(false); });
        socket->close();
        co_await closed;
        // Only the socket is touched from here on; it may have gone with the stream.
    }
    if (socket) socket->deleteLater();
}

void EventStream::dispose() {
    if (!markDisposed()) return;
    if (_heartbeatTimer) {
        _heartbeatTimer->stop();
        // Later: dispose may run inside this very timer's timeout.
        _heartbeatTimer->deleteLater();
        _heartbeatTimer = nullptr;
    }
    if (_socket) {
        QObject::disconnect(_socket, nullptr, this, nullptr);
        _socket = nullptr;
    }
    // The open socket and any still opening or closing: their waiting
    // coroutines are woken by the abort and see the flag.
    const auto sockets = findChildren<QWebSocket *>(Qt::FindDirectChildrenOnly);
    for (QWebSocket *socket : sockets) {
        socket->abort();
        socket->deleteLater();
    }
}
