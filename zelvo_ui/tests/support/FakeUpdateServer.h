#pragma once

// FakeUpdateServer: the web server an update comes from, for the updater's
// tests and its benchmark. It listens on 127.0.0.1 only, at an ephemeral
// port, and answers each path with its scripted answer: a status, a content
// type and a body (bytes, or a file streamed piece by piece as the socket
// drains), with or without its length, optionally stalling after some bytes
// with the connection held open. Unknown paths get a 404. Every answer
// closes its connection.
//
// serve() and requestCount() may be called from any thread; the server's
// sockets live in the thread that created it (the benchmark runs it in a
// thread of its own, so serving never counts against the UI thread).

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QTcpServer;

class FakeUpdateServer : public QObject {
    Q_OBJECT
public:
    struct Answer {
        int status = 200;
        QByteArray contentType = "application/octet-stream";
        QByteArray body;
        // Streamed in place of `body` when set.
        QString bodyFile;
        bool sendLength = true;
        // Sends this many bytes of the body, then nothing more (until
        // resumeStalled); negative: the whole body.
        qint64 stallAfter = -1;

        static Answer json(QByteArray body);
        static Answer bytes(QByteArray body);
        static Answer file(const QString &path);
        static Answer page(int status, QByteArray contentType, QByteArray body);
    };

    explicit FakeUpdateServer(QObject *parent = nullptr);
    ~FakeUpdateServer() override;

    bool isListening() const;
    quint16 port() const { return _port; }
    // http://127.0.0.1:<port>
    QUrl origin() const;
    QUrl url(const QString &path) const;

    void serve(const QString &path, Answer answer);
    int requestCount(const QString &path) const;
    // Every body stalled so far sends the rest of its bytes.
    void resumeStalled();

private:
    class Connection;
    friend class Connection;

    void _accept();
    Answer _answerFor(const QString &path);

    QTcpServer *_server = nullptr;
    quint16 _port = 0;
    mutable QMutex _lock;
    QHash<QString, Answer> _answers;
    QHash<QString, int> _counts;
    QList<QPointer<Connection>> _connections;
};
