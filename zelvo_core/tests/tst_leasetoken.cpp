/*
 * Checks the lease record along its two routes: a JSON map read with defaults and written back,
 * and a Base64 token encoded and then strictly decoded. The helpers build and open tokens with
 * Qt's own codec, so the class is also measured against something other than itself. Reading a map
 * is forgiving and replaces an unusable port with the default, while decoding a token gives none
 * when the text is malformed. The later slots check the end time against a given instant and
 * against the pinned application clock, and that the printable summary holds no secret.
 */
#include "models/link/LanLeaseToken.h"
#include "utils/ZelvoClock.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// Malformed JSON gives an empty object here without any error, so a typing mistake in a test's
// text would quietly test the defaults instead.
QJsonObject parseObject(const char *json) { return QJsonDocument::fromJson(json).object(); }

// A token made of arbitrary bytes, as a forged or damaged one would be.
QString tokenOf(const QByteArray &bytes) {
    // Qt keeps the trailing "=" with these options, so the result has a length divisible by four
    // and any refusal comes from the bytes, not from the wrapping.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

QString jsonTextOf(const QString &token) {
    // This decoding skips characters outside the alphabet. It shows what a token says, but cannot
    // prove that the token is well formed.
    return QString::fromUtf8(QByteArray::fromBase64(token.toLatin1(), QByteArray::Base64UrlEncoding));
}

// Each of the twelve fields differs from its default, so a field lost on the way shows up in a
// comparison. The texts hold what an encoder may get wrong: quotes, a backslash, a tab, a
// character outside the 16-bit range, Arabic letters, and a signature with "+", "/" and "=". The
// end lies 86,400,000 ms, one day, after the issue.
LanLeaseToken sampleLease() {
    return LanLeaseToken{}.copyWith({
        .deviceId = QStringLiteral("dev-42"),
        .deviceName = QStringLiteral("Tablette \"Salle\" \\ n°2\t🍽"),
        .appType = SatelliteAppType::waiter,
        .clientName = QStringLiteral("Café Zelvo"),
        .tenantSlug = QStringLiteral("zelvo-rabat"),
        .masterHwid = QStringLiteral("HW-1"),
        .masterIp = QStringLiteral("192.168.1.20"),
        .masterPort = 8090,
        .currencySymbol = QStringLiteral("د.م."),
        .issuedAtMs = 1767225600000,
        .validUntilMs = 1767312000000,
        .signature = QStringLiteral("c2lnbmF0dXJl+/="),
    });
}

// A lease must never be printable through qDebug: that is where secrets leak.
template <typename T>
concept DebugPrintable = requires(QDebug d, const T &t) {
    d << t;
};
// The check is made at compile time: adding a stream operator for the lease stops this test from
// building.
static_assert(!DebugPrintable<LanLeaseToken>);

} // namespace

class TestLeaseToken : public QObject {
    Q_OBJECT
private slots:
    // The last comparison ties the two sources of defaults together: reading an empty map must
    // equal a default-constructed lease.
    void defaultsFromEmptyMap() {
        const LanLeaseToken t = LanLeaseToken::fromJson({});
        QCOMPARE(t.deviceId(), QString());
        QCOMPARE(t.deviceName(), QString("Terminal"));
        QCOMPARE(t.appType(), SatelliteAppType::kds);
        QCOMPARE(t.tenantSlug(), QString("default"));
        QCOMPARE(t.masterPort(), 8089);
        QCOMPARE(t.currencySymbol(), QString("DH"));
        QCOMPARE(t.validUntilMs(), qint64(0));
        QCOMPARE(t, LanLeaseToken());
    }

    // Thirteen keys go in and twelve come out, because "extra" is dropped. The values are also
    // brought to one form: " Serveur " is trimmed, matched without regard to case and written back
    // as "waiter", and numbers given as text are written as numbers.
    void readsEveryKeyAndWritesItBack() {
        const QJsonObject map = parseObject(R"({"device_id":"d1","device_name":"T1","app_type":" Serveur ",
            "client_name":"Chez Nous","tenant_slug":"t","master_hwid":"hw","master_ip":"10.0.0.2",
            "master_port":"9000","currency_symbol":"EUR","issued_at_ms":5,"valid_until_ms":"77",
            "signature":"sig","extra":1})");
        const LanLeaseToken t = LanLeaseToken::fromJson(map);
        QCOMPARE(t.appType(), SatelliteAppType::waiter);
        QCOMPARE(t.masterPort(), 9000);
        QCOMPARE(t.validUntilMs(), qint64(77));
        const QJsonObject out = t.toJson();
        QCOMPARE(out.size(), 12);
        QCOMPARE(out.value("app_type").toString(), QString("waiter"));
        QVERIFY(out.value("master_port").isDouble());
        QCOMPARE(out.value("valid_until_ms").toInteger(), qint64(77));
        // Reading the normalised map again must change nothing, which would fail if a written code
        // were not itself a readable one.
        QCOMPARE(LanLeaseToken::fromJson(out), t);
    }

    // The value column holds raw JSON, so the quotes inside it decide whether the port arrives as
    // a number or as text. An unusable port gives 8089 rather than an error.
    void masterPort_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("integer") << "9001" << 9001;
        QTest::newRow("numeric text") << "\"9001\"" << 9001;
        QTest::newRow("other text") << "\"port\"" << 8089;
        QTest::newRow("fraction") << "9001.5" << 8089;
        // Text must spell an integer, so "9001.0" in quotes is refused although the bare number
        // 9001.0 is accepted.
        QTest::newRow("text with fraction") << "\"9001.0\"" << 8089;
        // Qt's reader keeps 9001.0 as the integer 9001, so it reads as one.
        QTest::newRow("whole real") << "9001.0" << 9001;
        QTest::newRow("boolean") << "true" << 8089;
        QTest::newRow("null") << "null" << 8089;
        QTest::newRow("zero") << "0" << 8089;
        QTest::newRow("negative") << "-1" << 8089;
        QTest::newRow("highest") << "65535" << 65535;
        QTest::newRow("too high") << "65536" << 8089;
        QTest::newRow("wraps to a port") << "\"73625\"" << 8089;
    }
    void masterPort() {
        QFETCH(QString, value);
        QFETCH(int, expected);
        const QByteArray json = "{\"master_port\":" + value.toUtf8() + "}";
        QCOMPARE(LanLeaseToken::fromJson(parseObject(json.constData())).masterPort(), expected);
    }

    void tokenRoundTrip() {
        const LanLeaseToken lease = sampleLease();
        const QString token = lease.encodeToken();
        const std::optional<LanLeaseToken> back = LanLeaseToken::decodeToken(token);
        QVERIFY(back);
        QCOMPARE(*back, lease);
        QCOMPARE(back->signature(), lease.signature());
        // Encoding the decoded lease must give the identical text, so neither key order nor
        // escaping may vary between two runs.
        QCOMPARE(back->encodeToken(), token);
    }

    void tokenTextIsOrderedCompactJson() {
        const LanLeaseToken lease = LanLeaseToken{}.copyWith({.deviceId = QStringLiteral("é\"\\\n\x01"),
                                                              .appType = SatelliteAppType::tvBrowser,
                                                              .masterPort = 1,
                                                              .validUntilMs = -3});
        const QString expected = QStringLiteral(
            "{\"device_id\":\"é\\\"\\\\\\n\\u0001\",\"device_name\":\"Terminal\",\"app_type\":\"tv_browser\","
            "\"client_name\":\"\",\"tenant_slug\":\"default\",\"master_hwid\":\"\",\"master_ip\":\"\","
            "\"master_port\":1,\"currency_symbol\":\"DH\",\"issued_at_ms\":0,\"valid_until_ms\":-3,"
            "\"signature\":\"\"}");
        QCOMPARE(jsonTextOf(lease.encodeToken()), expected);
    }

    void tokenPadding_data() {
        QTest::addColumn<QString>("deviceId");
        // The rest of the JSON text has a fixed length; three ids of
        // consecutive lengths cover the three remainders modulo 3.
        QTest::newRow("a") << "a";
        QTest::newRow("ab") << "ab";
        QTest::newRow("abc") << "abc";
    }
    // Padding is compulsory in a token. The slot first checks that the encoder writes the right
    // amount, then that the decoder refuses a token with some or all of it cut off.
    void tokenPadding() {
        QFETCH(QString, deviceId);
        const LanLeaseToken lease = LanLeaseToken{}.copyWith({.deviceId = deviceId});
        const QString token = lease.encodeToken();
        QCOMPARE(token.size() % 4, 0);
        const qsizetype utf8Length = jsonTextOf(token).toUtf8().size();
        const int padding = token.endsWith("==") ? 2 : token.endsWith('=') ? 1 : 0;
        // A remainder of 1 needs (3 - 1) % 3 = 2 signs and a remainder of 2 needs 1. The outer
        // modulo turns the 3 found for remainder 0 into 0.
        QCOMPARE(padding, int((3 - utf8Length % 3) % 3));
        // Nothing can be cut from an unpadded token: chopping 0 characters would leave it valid
        // and make the next check fail.
        if (padding == 0) return;
        QVERIFY(!LanLeaseToken::decodeToken(token.chopped(padding)));
        QVERIFY(!LanLeaseToken::decodeToken(token.chopped(1)));
    }

    // Blanks are dropped at the two ends, as when a token is pasted. A blank between the
    // characters is refused, which the "blank inside" row checks.
    void blanksAroundTokenAreIgnored() {
        const LanLeaseToken lease = sampleLease();
        const auto back = LanLeaseToken::decodeToken(" \n\t" + lease.encodeToken() + "  \r\n");
        QVERIFY(back);
        QCOMPARE(*back, lease);
    }

    void standardAlphabetIsAccepted() {
        // "???" and ">>>" encode to the two characters where the alphabets differ.
        const LanLeaseToken lease = LanLeaseToken{}.copyWith({.deviceName = QStringLiteral("??"
                                                                                           "?>>>")});
        const QString urlSafe = lease.encodeToken();
        // Without both characters in the token the replacement below would change nothing, and the
        // test would pass without testing the other alphabet.
        QVERIFY(urlSafe.contains('-') && urlSafe.contains('_'));
        QString standard = urlSafe;
        standard.replace('-', '+').replace('_', '/');
        const auto back = LanLeaseToken::decodeToken(standard);
        QVERIFY(back);
        QCOMPARE(*back, lease);
    }

    void badTokensGiveNone_data() {
        QTest::addColumn<QString>("token");
        QTest::newRow("empty") << QString();
        QTest::newRow("blank") << "    ";
        QTest::newRow("json list") << tokenOf(R"([{"device_id":"d"}])");
        QTest::newRow("json text") << tokenOf(R"("lease")");
        QTest::newRow("json number") << tokenOf("1234");
        QTest::newRow("not json") << tokenOf("device_id=d");
        // This text becomes valid JSON once set between brackets, so a parser that wraps its input
        // in a list must still refuse it.
        QTest::newRow("object and more") << tokenOf(R"({"device_id":"d"},{})");
        QTest::newRow("invalid utf-8 byte") << tokenOf("{\"device_id\":\"\xff\"}");
        // C0 AF is a two-byte spelling of "/", which UTF-8 allows only as the single byte 2F. The
        // next row spells U+D800, a surrogate that UTF-8 may not carry.
        QTest::newRow("overlong utf-8") << tokenOf("{\"device_id\":\"\xc0\xaf\"}");
        QTest::newRow("utf-8 surrogate") << tokenOf("{\"device_id\":\"\xed\xa0\x80\"}");
        // The object is complete before the fault: E2 82 starts a three-byte sequence whose last
        // byte is absent.
        QTest::newRow("cut utf-8 sequence") << tokenOf("{\"a\":1}\xe2\x82");
        // The length is still divisible by four, so the "*" itself has to be noticed. A decoder
        // that skips unknown characters would not see it.
        QTest::newRow("character outside alphabet") << "eyJh*jox" + tokenOf("{}");
        QTest::newRow("non-ascii character") << QString::fromUtf8("eyJhé=ox");
        // "e30=" alone is the object {}: a decoder that stopped at the first
        // padding would accept these as an empty lease.
        QTest::newRow("padding inside") << "e30=" + sampleLease().encodeToken();
        QTest::newRow("extra padding group") << sampleLease().encodeToken() + "====";
        // One character carries six bits, too few for a byte, so three padding signs can never be
        // right.
        QTest::newRow("too much padding") << "e===";
        QTest::newRow("blank inside") << "e3 0e30=";
    }
    void badTokensGiveNone() {
        QFETCH(QString, token);
        QVERIFY(!LanLeaseToken::decodeToken(token));
    }

    // The fixed order binds the encoder alone. The decoder takes other layouts and does not insist
    // on the remaining keys.
    void objectTokenMadeElsewhereDecodes() {
        // A master may write its keys in any order and with blanks.
        const auto t =
            LanLeaseToken::decodeToken(tokenOf(R"( { "valid_until_ms" : 10 , "device_id" : "x" } )"));
        QVERIFY(t);
        QCOMPARE(t->deviceId(), QString("x"));
        QCOMPARE(t->validUntilMs(), qint64(10));
    }

    // The end is exclusive: with an end of 1000 the lease holds at 999 and no longer at 1000. An
    // end of 0 is therefore long past for a present-day clock.
    void validity_data() {
        QTest::addColumn<qint64>("validUntilMs");
        QTest::addColumn<qint64>("atMs");
        QTest::addColumn<bool>("valid");
        QTest::newRow("one millisecond before the end") << qint64(1000) << qint64(999) << true;
        QTest::newRow("at the end") << qint64(1000) << qint64(1000) << false;
        QTest::newRow("after the end") << qint64(1000) << qint64(1001) << false;
        QTest::newRow("no end given") << qint64(0) << qint64(1700000000000) << false;
    }
    void validity() {
        QFETCH(qint64, validUntilMs);
        QFETCH(qint64, atMs);
        QFETCH(bool, valid);
        const LanLeaseToken lease = LanLeaseToken{}.copyWith({.validUntilMs = validUntilMs});
        QCOMPARE(lease.isValidAt(QDateTime::fromMSecsSinceEpoch(atMs)), valid);
        // The pin makes the application clock give the same instant, so both questions must have
        // the same answer.
        ZelvoClock::Pin pin(QDateTime::fromMSecsSinceEpoch(atMs));
        QCOMPARE(lease.isValidNow(), valid);
    }

    void leaseWithoutEndIsNeverValidNow() {
        const auto lease = LanLeaseToken::fromJson(parseObject(R"({"issued_at_ms":1})"));
        QVERIFY(!lease.isValidNow());
        // An invalid time must not pass for an early one: read as 0, it would lie before the end
        // at 5 and the lease would count as valid.
        QVERIFY(!lease.copyWith({.validUntilMs = 5}).isValidAt(QDateTime()));
    }

    void summaryKeepsTheSecretOut() {
        const LanLeaseToken lease = sampleLease();
        const QString summary = lease.redactedSummary();
        QVERIFY(summary.contains(lease.deviceId()));
        QVERIFY(!summary.contains(lease.signature()));
        // The token carries the signature in Base64, so printing it would give the secret away
        // even though the signature's own text would not be found.
        QVERIFY(!summary.contains(lease.encodeToken()));
    }
};

QTEST_GUILESS_MAIN(TestLeaseToken)
#include "tst_leasetoken.moc"
