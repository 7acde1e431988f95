#pragma once

// Sends master announcements as UDP datagrams from 127.0.0.1 to 127.0.0.1:<targetPort>, the port the
// client under test was told to listen on. It never addresses any other host.

#include <QByteArray>
#include <QJsonObject>
#include <QUdpSocket>

class FakeAnnouncer {
public:
    explicit FakeAnnouncer(quint16 targetPort);

    // One datagram holding the compact JSON of the object (see fakemaster::announcement).
    bool send(const QJsonObject &announcement);
    // One datagram with exactly these bytes (malformed announcements).
    bool sendRaw(const QByteArray &datagram);

    quint16 targetPort() const { return _targetPort; }
    // The port the datagrams come from (their source address is 127.0.0.1).
    quint16 sourcePort() const { return _socket.localPort(); }

private:
    QUdpSocket _socket;
    quint16 _targetPort;
};
