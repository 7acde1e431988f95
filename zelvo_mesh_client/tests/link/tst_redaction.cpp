// The masking of the lease token in debug lines, in every form it can take in
// a text: as it is, and percent-encoded as it travels in the stream's query.
#include "link/LinkRedaction.h"

#include <QTest>
#include <QUrl>

class TestRedaction : public QObject {
    Q_OBJECT
private slots:
    void tokenForms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("expected");
        const QString token = QStringLiteral("ab+c/d==");
        // The token has +, / and = so that its two forms differ: encoded, it is ab%2Bc%2Fd%3D%3D,
        // which a search for the raw token would miss.
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(token));
        QTest::newRow("as it is") << "failed: " + token << token << "failed: ***";
        QTest::newRow("percent-encoded") << "GET /ws?token=" + encoded + "&app_type=waiter" << token
                                         << "GET /ws?token=***&app_type=waiter";
        // The last two forms touch, so six stars show that each occurrence gets its own mask.
        QTest::newRow("both, twice each")
            << token + " " + encoded + " " + token + encoded << token << "*** *** ******";
        // Percent-encoding leaves - and _ alone, so here both forms are the same text and must be
        // masked once.
        QTest::newRow("URL-safe token") << "ws://10.0.0.5:8089/ws?token=eyJk-_Q"
                                        << "eyJk-_Q"
                                        << "ws://10.0.0.5:8089/ws?token=***";
        QTest::newRow("no trace of it") << "connection refused" << token << "connection refused";
        QTest::newRow("empty secret") << "token="
                                      << ""
                                      << "token=";
    }
    void tokenForms() {
        QFETCH(QString, text);
        QFETCH(QString, secret);
        QFETCH(QString, expected);
        QCOMPARE(redactedSecret(text, secret), expected);
    }

    // The secret column holds a plain QString, so std::nullopt cannot be a row and needs its own
    // slot.
    void noSecretLeavesTheText() {
        QCOMPARE(redactedSecret(QStringLiteral("abc"), std::nullopt), QStringLiteral("abc"));
    }
};

QTEST_GUILESS_MAIN(TestRedaction)
#include "tst_redaction.moc"
