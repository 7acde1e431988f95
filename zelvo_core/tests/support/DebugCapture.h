#pragma once

// The one capture of debug lines every test uses: what the app's parts wrote
// while it lives, with the project's debug categories switched on (the
// machine's logging rules may turn debug lines off, and a check that a secret
// never reaches a debug line must not pass because no line was written).
// Warnings and worse are kept too, and still reach the test's own output.

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class DebugCapture {
public:
    DebugCapture() {
        lines().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("zelvo.*.debug=true"));
        previous() = qInstallMessageHandler(&DebugCapture::handler);
    }
    ~DebugCapture() {
        qInstallMessageHandler(previous());
        QLoggingCategory::setFilterRules(QString());
    }
    DebugCapture(const DebugCapture &) = delete;
    DebugCapture &operator=(const DebugCapture &) = delete;

    static QStringList &lines() {
        static QStringList all;
        return all;
    }
    bool containsText(const QString &text) const { return !lineContaining(text).isEmpty(); }
    // The first line holding `text`, empty when none does: compared with an
    // empty text, a failure shows the line (a secret that reached the log).
    QString lineContaining(const QString &text) const {
        for (const QString &line : lines()) {
            if (line.contains(text)) return line;
        }
        return QString();
    }
    int countContaining(const QString &text) const {
        int count = 0;
        for (const QString &line : lines()) count += line.contains(text) ? 1 : 0;
        return count;
    }
    bool anyLineStartsWith(const QString &prefix) const {
        for (const QString &line : lines()) {
            if (line.startsWith(prefix)) return true;
        }
        return false;
    }

private:
    static QtMessageHandler &previous() {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message) {
        lines().append(message);
        if (type != QtDebugMsg && type != QtInfoMsg && previous()) previous()(type, context, message);
    }
};
