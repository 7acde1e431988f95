#pragma once

// Pieces every test of the link client uses: a capture of the debug lines and
// a short turn of the event loop.

#include <QString>
#include <QStringList>
#include <QTest>
#include <QtGlobal>

// Collects every debug line written while it lives.
class DebugCapture {
public:
    DebugCapture() {
        lines().clear();
        _previous = qInstallMessageHandler(&DebugCapture::handler);
    }
    ~DebugCapture() { qInstallMessageHandler(_previous); }
    DebugCapture(const DebugCapture &) = delete;
    DebugCapture &operator=(const DebugCapture &) = delete;

    static QStringList &lines() {
        static QStringList all;
        return all;
    }
    bool containsText(const QString &text) const {
        for (const QString &line : lines()) {
            if (line.contains(text)) return true;
        }
        return false;
    }
    bool anyLineStartsWith(const QString &prefix) const {
        for (const QString &line : lines()) {
            if (line.startsWith(prefix)) return true;
        }
        return false;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message) {
        lines().append(message);
    }
    QtMessageHandler _previous = nullptr;
};

// Lets queued resumptions and deferred deletions run, so that no coroutine
// frame is left waiting when a test ends (the sanitizer build reports those).
inline void drainEvents() {
    for (int i = 0; i < 3; ++i) QTest::qWait(10);
}
