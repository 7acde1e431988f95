#include "FakeMaster.h"

#include <QHostAddress>
#include <QTcpServer>

bool FakeMaster::listenOn(const QHostAddress &address, quint16 port) {
    _tcp->close();
    _port = 0;
    // The suite never listens (nor sends) outside the loopback network.
    if (!address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol) return false;
    if (!_tcp->listen(address, port)) return false;
    _port = _tcp->serverPort();
    return true;
}
