#pragma once

// One TCP connection accepted by FakeMaster (internal to the fixture). It reads one HTTP/1.1 request
// (request line, headers, Content-Length body), asks the master for the scripted answer, acts on it and
// closes. An upgrade to the event stream is handed to the master before a byte of it is consumed.

#include "FakeMaster.h"

#include <QObject>

class QTcpSocket;

class FakeHttpConnection : public QObject {
    Q_OBJECT
public:
    FakeHttpConnection(QTcpSocket *socket, int serial, FakeMaster *master);

    int serial() const { return _serial; }
    // True while the peer is connected and no answer has been sent.
    bool isWaiting() const;
    // True while the peer is connected and an unfinished answer is under way.
    bool isAnswering() const;
    // Sends (or drops, or cuts off) after the reply's delay. A silence reply parks the request again.
    void act(const FakeReply &reply);
    // Cuts the connection at once (the master going away); the object deletes itself later.
    void cut();

private:
    enum class State { readingHead, readingBody, waiting, answering, done };

    void _onReadyRead();
    bool _readHead();
    void _readBody();
    void _dispatch();
    void _actNow(const FakeReply &reply);
    void _finish();

    QTcpSocket *_socket;
    FakeMaster *_master;
    int _serial;
    State _state = State::readingHead;
    FakeRequest _request;
    qsizetype _bodyLength = 0;
};
