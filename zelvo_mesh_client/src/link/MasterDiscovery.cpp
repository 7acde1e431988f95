#include "MasterDiscovery.h"

#include "DiscoveryLog.h"
#include "DiscoveryMessages.h"

#include "utils/ZelvoClock.h"

#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

namespace {

// IPv4 senders as dotted quads, also when the socket reports them IPv4-mapped.
QString senderText(const QHostAddress &sender) {
    bool isIpv4 = false;
    const quint32 ipv4 = sender.toIPv4Address(&isIpv4);
    return isIpv4 ? QHostAddress(ipv4).toString() : sender.toString();
}

} // namespace

MasterDiscovery::MasterDiscovery(DiscoveredMasters &masters, Options options, std::function<void()> changed,
                                 QObject *parent)
    : QObject(parent)
    , _masters(masters)
    , _options(std::move(options))
    , _changed(std::move(changed)) {}

MasterDiscovery::~MasterDiscovery() { stop(); }

quint16 MasterDiscovery::boundPort() const { return _udpSocket ? _udpSocket->localPort() : 0; }

QUdpSocket *MasterDiscovery::_bind() {
    auto *socket = new QUdpSocket(this);
    bool bound = socket->bind(_options.bindAddress, _options.port,
                              QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
    if (!bound) {
        // Another program holds the port without sharing it: try once more
        // without asking to share the port.
        socket->close();
        bound = socket->bind(_options.bindAddress, _options.port, QAbstractSocket::ReuseAddressHint);
    }
    if (!bound) {
        qCDebug(lcLinkDiscovery).noquote() << QStringLiteral("[ZelvoSatelliteClient] Unable to bind UDP :") +
                                                  QString::number(_options.port) + QStringLiteral(": ") +
                                                  socket->errorString();
        delete socket;
        return nullptr;
    }
    return socket;
}

bool MasterDiscovery::start() {
    if (isDisposed()) return false;
    stop();

    QUdpSocket *socket = _bind();
    if (!socket) return false;
    _udpSocket = socket;
    connect(socket, &QUdpSocket::readyRead, this, &MasterDiscovery::_readPendingDatagrams);
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError) {
        // Listening goes on: a failed read is no reason to go deaf.
        qCDebug(lcLinkDiscovery).noquote()
            << QStringLiteral("[ZelvoSatelliteClient] UDP discovery error: ") + socket->errorString();
    });

    _discoveryPruneTimer = new QTimer(this);
    _discoveryPruneTimer->setInterval(_options.prunePeriod);
    connect(_discoveryPruneTimer, &QTimer::timeout, this, &MasterDiscovery::_prune);
    _discoveryPruneTimer->start();
    return true;
}

void MasterDiscovery::stop() {
    if (_discoveryPruneTimer) {
        _discoveryPruneTimer->stop();
        // Later: stop() may run inside this very timer's tick (a listener reacting to the prune).
        _discoveryPruneTimer->deleteLater();
        _discoveryPruneTimer = nullptr;
    }
    if (_udpSocket) {
        QObject::disconnect(_udpSocket, nullptr, this, nullptr);
        _udpSocket->close();
        // Later: stop() may run inside this socket's readyRead.
        _udpSocket->deleteLater();
        _udpSocket = nullptr;
    }
}

void MasterDiscovery::dispose() {
    markDisposed();
    stop();
}

void MasterDiscovery::_readPendingDatagrams() {
    // Qt signals readyRead once for all that is waiting: every datagram must
    // be read now, or the rest would sit there until the next one arrives.
    const LifetimeGuard self(this);
    QPointer<QUdpSocket> socket(_udpSocket);
    while (socket && socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram();
        if (!datagram.isValid()) break;
        self->_handleUdpDatagram(datagram.data(), datagram.senderAddress());
        // A listener may have stopped discovery or ended the client meanwhile.
        if (self.gone() || socket != self->_udpSocket) return;
    }
}

void MasterDiscovery::_handleUdpDatagram(const QByteArray &datagram, const QHostAddress &sender) {
    if (isDisposed()) return;
    const auto master = discovery::readAnnouncement(datagram, senderText(sender));
    if (!master) return;
    _masters.put(*master);
    if (_changed) _changed();
}

void MasterDiscovery::_prune() {
    if (isDisposed()) return;
    const QDateTime cutoff = ZelvoClock::now().addMSecs(
        -std::chrono::duration_cast<std::chrono::milliseconds>(_options.silenceLimit).count());
    if (_masters.removeDiscoveredBefore(cutoff) > 0 && _changed) _changed();
}
