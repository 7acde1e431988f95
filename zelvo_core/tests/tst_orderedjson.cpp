// The ordered JSON writer: keys in the order written, texts escaped exactly
// as Qt's own writer does, integers and null.
#include "utils/OrderedJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

// Each call on the builder adds one key and returns the builder, so calls chain until toString()
// or toUtf8() ends them. QJsonObject sorts its keys, which is why key order needs a writer and a
// test of its own.
class TestOrderedJson : public QObject {
    Q_OBJECT
private slots:
    void keysKeepTheirOrder() {
        const QString text = OrderedJsonObject()
                                 .text("zeta"_L1, QStringLiteral("z"))
                                 .integer("alpha"_L1, -42)
                                 .null("mid"_L1)
                                 .textOrNull("none"_L1, std::nullopt)
                                 .textOrNull("some"_L1, QStringLiteral("s"))
                                 .toString();
        QCOMPARE(text, QStringLiteral(R"({"zeta":"z","alpha":-42,"mid":null,"none":null,"some":"s"})"));
        QCOMPARE(OrderedJsonObject().toString(), QStringLiteral("{}"));
    }

    // The same bytes as QJsonDocument writes for a one-key object.
    void textsAreEscapedAsQtDoes_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << QStringLiteral("Bar 1");
        QTest::newRow("quote and backslash") << QStringLiteral("a\"b\\c");
        QTest::newRow("short escapes") << QStringLiteral("\b\f\n\r\t");
        // Neither character has a short escape like the ones in the row above, so both need the
        // long hexadecimal form.
        QTest::newRow("other controls") << QString(QChar(0x01)) + QChar(0x1f);
        QTest::newRow("slash and DEL") << QStringLiteral("a/b") + QChar(0x7f);
        QTest::newRow("accents") << QStringLiteral("Café Tôt");
        // One character outside the 16-bit range, held by QString as two units. The next two rows
        // take those halves one at a time, which is not valid UTF-16.
        QTest::newRow("surrogate pair") << QString::fromUtf8("\xF0\x9F\x8D\x95");
        QTest::newRow("lone high surrogate") << QString(QChar(0xd83c)) + u'x';
        QTest::newRow("lone low surrogate") << QString(QChar(0xdf55));
    }
    // The expected bytes come from Qt at run time, so the rows need no hand-written escapes. One
    // key avoids Qt's sorting, and the compact format avoids its white space.
    void textsAreEscapedAsQtDoes() {
        QFETCH(QString, value);
        const QByteArray ours = OrderedJsonObject().text("k"_L1, value).toUtf8();
        const QByteArray qts =
            QJsonDocument(QJsonObject{{QStringLiteral("k"), value}}).toJson(QJsonDocument::Compact);
        QCOMPARE(ours, qts);
    }
};

QTEST_GUILESS_MAIN(TestOrderedJson)
#include "tst_orderedjson.moc"
