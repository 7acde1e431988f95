#pragma once

#include "LinkTimings.h"

#include "utils/Lifetime.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QTimer;
class QWebSocket;

// The event stream: the WebSocket to the master and its heartbeat. It hands
// every text frame of the open stream on, sends frames, PINGs while the link
// is up, and reports a stream that was lost. It knows nothing of the events.
//
// The socket's signals connected to this object are its subscription:
// disconnecting them cancels it. No signals of its own: it reports through
// the callbacks its owner gives.
class EventStream : public QObject, public Disposable {
public:
    struct Callbacks {
        // Every text frame of the open stream, in order.
        std::function<void(const QString &frame)> frame;
        // The heartbeat sends PINGs only while this is true.
        std::function<bool()> linkUp;
        // The PING frame to send.
        std::function<QByteArray()> ping;
        // The open stream closed or failed (not after close()).
        std::function<void()> lost;
        // No PONG within the time-out: the stream is being closed.
        std::function<void()> heartbeatTimedOut;
    };

    EventStream(const LinkTimings &timings, Callbacks callbacks, QObject *parent = nullptr);
    ~EventStream() override;

    // Opens the stream at the URL. `current` is asked once the handshake is
    // done: when it says no, the attempt is over and the socket is closed.
    // Failures are logged with every trace of `secret` masked. True when this
    // stream is open; never throws.
    QCoro::Task<bool> open(QUrl url, std::optional<QString> secret, std::function<bool()> current);
    // Closes the open stream (the close handshake, bounded by wsCloseGrace);
    // not reported as lost.
    QCoro::Task<> close();
    // Sends one text frame; false when it could not go.
    bool send(const QByteArray &json);
    bool isOpen() const { return _socket != nullptr; }

    // A PONG came.
    void notePong();
    std::optional<QDateTime> lastPongAt() const { return _lastPongAt; }
    bool heartbeatRunning() const { return _heartbeatTimer != nullptr; }

    // Ends the stream for good: the heartbeat, the open socket and any still
    // opening or closing. Their waiting coroutines wake and see it.
    void dispose();

private:
    friend class LinkTestAccess;

    void _startHeartbeat();
    void _stopHeartbeat();
    void _heartbeatTick();
    void _handleFrame(QWebSocket *socket, const QString &frame);
    void _handleClosed(QWebSocket *socket);

    LinkTimings _timings;
    Callbacks _callbacks;
    QWebSocket *_socket = nullptr;
    QTimer *_heartbeatTimer = nullptr;
    std::optional<QDateTime> _lastPongAt;
};
