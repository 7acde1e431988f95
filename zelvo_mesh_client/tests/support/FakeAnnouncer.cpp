#include "FakeAnnouncer.h"

#include <QHostAddress>
#include <QJsonDocument>

FakeAnnouncer::FakeAnnouncer(quint16 targetPort)
    : _targetPort(targetPort) {
    // Bound to the loopback so the datagrams' source address is 127.0.0.1 as well.
    _socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
}

bool FakeAnnouncer::send(const QJsonObject &announcement) {
    return sendRaw(QJsonDocument(announcement).toJson(QJsonDocument::Compact));
}

bool FakeAnnouncer::sendRaw(const QByteArray &datagram) {
    return _socket.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), _targetPort) ==
           datagram.size();
}
