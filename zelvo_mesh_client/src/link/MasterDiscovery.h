#pragma once

#include "DiscoveredMasters.h"

#include "utils/Lifetime.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>

class QTimer;
class QUdpSocket;

// Listens for the masters' UDP announcements and keeps the discovered masters
// fresh: each announcement of a master is stored in the shared map, and a
// periodic prune drops those that fell silent. It only listens: it never sends
// a datagram.
//
// The owner keeps the map and is told of every change through the callback
// (one call per stored announcement, one per prune that removed masters); the
// listener never notifies anyone itself. Everything runs on the thread that
// created it.
class MasterDiscovery : public QObject, public Disposable {
    Q_OBJECT
public:
    struct Options {
        // Port of the announcements; 0 lets the system pick one (tests read boundPort()).
        quint16 port = 8090;
        // Every IPv4 address of the machine unless told otherwise.
        QHostAddress bindAddress = QHostAddress(QHostAddress::AnyIPv4);
        std::chrono::milliseconds prunePeriod{5000};
        std::chrono::milliseconds silenceLimit{25000};
    };

    // masters must outlive this object (the owner declares it first).
    MasterDiscovery(DiscoveredMasters &masters, Options options, std::function<void()> changed,
                    QObject *parent = nullptr);
    ~MasterDiscovery() override;

    // Binds the socket (address and port shared with other listeners, else
    // address only) and starts the prune timer, replacing a running listener.
    // False when neither bind worked: discovery then stays off.
    bool start();
    // Closes the socket and stops the timer; the map stays as it is. Idempotent.
    void stop();
    // stop(), and start() refuses from now on.
    void dispose();

    bool isListening() const { return _udpSocket != nullptr; }
    // The port the socket is bound to; 0 while off.
    quint16 boundPort() const;

    // One received datagram; stores the master it announces (and reports the
    // change) or ignores it silently.
    void _handleUdpDatagram(const QByteArray &datagram, const QHostAddress &sender);
    // One prune tick: drops the masters silent for longer than the limit,
    // measured on the client's clock.
    void _prune();

private:
    void _readPendingDatagrams();
    QUdpSocket *_bind();

    DiscoveredMasters &_masters;
    Options _options;
    std::function<void()> _changed;
    QUdpSocket *_udpSocket = nullptr;
    QTimer *_discoveryPruneTimer = nullptr;
};
