// The field view over simdjson against the same view over Qt's reader: every
// reading rule gives the same answer whichever reader parsed the value, the
// key table resolves duplicates and escapes as Qt does, and what simdjson
// refuses is read by Qt.
#include "utils/FieldValue.h"
#include "utils/MapReader.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString opt(const std::optional<QString> &v) { return v ? QStringLiteral("<%1>").arg(*v) : u"none"_s; }
// Seventeen significant digits are enough to tell any two doubles apart, so readers that differ
// only in the last bit still give different strings.
QString opt(const std::optional<double> &v) { return v ? QString::number(*v, 'g', 17) : u"none"_s; }
QString opt(const std::optional<qint64> &v) { return v ? QString::number(*v) : u"none"_s; }

// Turns a MapReadError into the word error, so a refusal can be compared like any other answer:
// both readers must refuse the same value. Other exceptions pass through and fail the test.
template <typename F> QString orError(F f) {
    try {
        return f();
    } catch (const MapReadError &) {
        return u"error"_s;
    }
}

// Every rule of the reading helpers applied to one value, in one line.
QString rules(const FieldValue &v) {
    using namespace mapread;
    // Every entry carries its label, so when two of these lines differ the printed mismatch shows
    // which rule gave another answer.
    QStringList out;
    out << u"absent="_s + (isAbsent(v) ? u"1"_s : u"0"_s);
    out << u"text="_s + opt(optText(v));
    out << u"trimmed="_s + opt(trimmedText(v));
    // The strict readers may throw and go through orError. The lenient ones below are called bare,
    // so a throw from one of them would escape and fail the test.
    out << u"number="_s + orError([&] { return opt(optNumber(v, "f"_L1)); });
    out << u"integer="_s + orError([&] { return opt(optInteger(v, "f"_L1)); });
    out << u"lenientNumber="_s + opt(lenientOptNumber(v));
    out << u"lenientInteger="_s + opt(lenientOptInteger(v));
    out << u"integerOrText="_s + opt(integerOrIntegerText(v));
    out << u"whole="_s + orError([&] { return opt(optWholeInteger(v, "f"_L1)); });
    out << u"truncatedOrText="_s + opt(truncatedIntegerOrIntegerText(v));
    // Five flag rules printed as one run of digits, 1 for true and 0 for false, in the order of
    // the calls. The two rules with a second argument are asked with true.
    out << u"flags="_s + QString::number(flagOneOrTrue(v)) + QString::number(flagTrueUnlessZero(v)) +
               QString::number(flagFalseOnlyForFalse(v, true)) + QString::number(flagTrueOnlyForTrue(v)) +
               QString::number(settingsFlag(v, true));
    out << u"strictFlag="_s + orError([&] { return QString::number(flagTrueUnlessZeroStrict(v, "f"_L1)); });
    // The date is printed to the millisecond, so 12:30:00.123456 is compared as 12:30:00.123 and
    // finer digits play no part.
    const std::optional<QDateTime> dt = dateTime(v);
    out << u"date="_s + (dt ? dt->toString(Qt::ISODateWithMs) : u"none"_s);
    return out.join(u' ');
}

// Pastes the value into the object as it stands, so it must already be JSON text: 5 gives {"v":5},
// and a string has to bring its own quotes.
QByteArray wrapped(const QByteArray &value) { return "{\"v\":" + value + "}"; }

} // namespace

// Qt's own parse of the same bytes serves as the reference in most slots, so an expectation is
// seldom written by hand. A slot with a _data twin runs once for each row of it.
class TestFieldValue : public QObject {
    Q_OBJECT
private slots:
    void rulesMatchQt_data() {
        QTest::addColumn<QByteArray>("json");
        // What isWholeReal must say for the view over the bytes: true for a number written with a
        // fraction or an exponent whose value is whole, such as 12.0 or 1e2.
        QTest::addColumn<bool>("wholeReal");
        const auto row = [](const char *name, const char *json, bool whole = false) {
            QTest::newRow(name) << QByteArray(json) << whole;
        };
        // An empty text stands for a key that is not there; rulesMatchQt then parses {} instead of
        // wrapping the value.
        row("missing", "");
        row("null", "null");
        row("true", "true");
        row("false", "false");
        row("zero", "0");
        row("one", "1");
        row("negative zero", "-0");
        row("negative zero real", "-0.0", true);
        row("whole real", "12.0", true);
        row("one as real", "1.0", true);
        row("exponent", "1e2", true);
        row("real", "2.5");
        row("small real", "-0.25");
        // This is 2^53 + 1, which a double cannot hold. A reader that passed through double would
        // give 9007199254740992 and differ in the integer rules.
        row("beyond 2^53", "9007199254740993");
        row("max int64", "9223372036854775807");
        row("min int64", "-9223372036854775808");
        // One past the largest qint64. It still fits an unsigned 64-bit integer, so simdjson
        // accepts it and the view has to agree with what Qt makes of it.
        row("2^63", "9223372036854775808");
        row("max uint64", "18446744073709551615");
        // Whole in value but below the smallest qint64, and 1e300 is far above the largest.
        // Neither is expected to count as a whole real.
        row("below min int64 as real", "-9.3e18");
        row("huge real", "1e300");
        row("text", "\"abc\"");
        row("numeric text", "\" 12.5 \"");
        row("integer text", "\" 42 \"");
        row("blank text", "\"   \"");
        row("text true", "\"true\"");
        row("escaped text", "\"a\\\"b\\\\c\\u00e9\\n\"");
        row("emoji", "\"\xF0\x9F\x8D\x93\"");
        row("date text", "\"2024-05-01 12:30:00.123456\"");
        row("list", R"([1, "x", {"b": 2, "a": 1.5}])");
        // The keys are written z before a, while QJsonObject keeps its keys sorted. The textForm
        // comparison therefore also checks that both views write a map in the same order.
        row("map", R"({"z": [true, null], "a": "t"})");
        row("empty list", "[]");
        row("empty map", "{}");
    }
    void rulesMatchQt() {
        QFETCH(QByteArray, json);
        QFETCH(bool, wholeReal);
        const QByteArray doc = json.isEmpty() ? QByteArray("{}") : wrapped(json);
        const ParsedJson parsed = ParsedJson::parse(doc);
        // Checked first, because if simdjson had refused the text both sides would come from Qt's
        // reader and the comparisons below would prove nothing.
        QCOMPARE(parsed.reader(), ParsedJson::Reader::simdjson);
        const FieldValue fromBytes = parsed.root().toObject().value("v"_L1);
        const FieldValue fromQt = FieldMap(QJsonDocument::fromJson(doc).object()).value("v"_L1);
        // A missing key yields a value that is no view into the document, hence the exception for
        // the empty row.
        QCOMPARE(fromBytes.isDocumentView(), !json.isEmpty());
        QVERIFY(!fromQt.isDocumentView());
        QCOMPARE(rules(fromBytes), rules(fromQt));
        QCOMPARE(fromBytes.toJsonValue(), QJsonDocument::fromJson(doc).object().value("v"_L1));
        QCOMPARE(mapread::textForm(fromBytes), mapread::textForm(fromQt));
        // The bytes still tell 12.0 from 12; Qt's reader cannot.
        QCOMPARE(fromBytes.isWholeReal(), wholeReal);
        QVERIFY(!fromQt.isWholeReal());
    }

    // The value is 2^63. It reports itself as unsigned and as a double at once, and integerOr
    // gives 9223372036854775807, neither wrapping to a negative number nor falling back to 0.
    void unsignedBeyondTheSignedRange() {
        const ParsedJson parsed = ParsedJson::parse(R"({"v": 9223372036854775808})");
        const FieldValue v = parsed.root().toObject().value("v"_L1);
        QVERIFY(v.isUnsigned());
        QVERIFY(v.isDouble());
        // A real, saturated when read as an integer.
        QCOMPARE(mapread::integerOr(v, 0, "v"_L1), std::numeric_limits<qint64>::max());
    }

    // An expected QString() covers both a null value and a missing key. The contains comparison in
    // keyTable is what tells these two apart.
    void keyTable_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        // The other key sits between the two duplicates, so finding the last one cannot rest on
        // their being neighbours.
        QTest::newRow("last duplicate wins") << QByteArray(R"({"a": 1, "b": 0, "a": 2})") << u"2"_s;
        // In a raw string the escape reaches the parser untouched. Comparing the key's raw bytes
        // with "a" would miss it; it has to be decoded first.
        QTest::newRow("escaped key") << QByteArray(R"({"\u0061": "x"})") << u"x"_s;
        QTest::newRow("escaped key, then plain") << QByteArray(R"({"\u0061": "x", "a": "y"})") << u"y"_s;
        QTest::newRow("null stays null") << QByteArray(R"({"a": null})") << QString();
        QTest::newRow("prefix is not the key") << QByteArray(R"({"ab": 1})") << QString();
    }
    void keyTable() {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        const ParsedJson parsed = ParsedJson::parse(json);
        QCOMPARE(parsed.reader(), ParsedJson::Reader::simdjson);
        const FieldMap fromBytes = parsed.root().toObject();
        const FieldMap fromQt = QJsonDocument::fromJson(json).object();
        QCOMPARE(mapread::textForm(fromBytes.value("a"_L1)), expected);
        QCOMPARE(mapread::textForm(fromQt.value("a"_L1)), expected);
        QCOMPARE(fromBytes.contains("a"_L1), fromQt.contains("a"_L1));
        QCOMPARE(fromBytes.toJsonObject(), QJsonDocument::fromJson(json).object());
        // Duplicates must count once: {"a": 1, "b": 0, "a": 2} has three members in the text but
        // two fields in Qt's object.
        QCOMPARE(fromBytes.fields().size(), fromQt.fields().size());
    }

    // The hashed index finds what Qt's reader finds, present or absent, in
    // small and large maps, with keys that share their length and their first,
    // middle and last letters, duplicates and the empty key.
    void keyIndexMatchesQt_data() {
        QTest::addColumn<int>("keys");
        QTest::addColumn<int>("duplicates");
        QTest::newRow("empty map") << 0 << 0;
        QTest::newRow("one key") << 1 << 0;
        QTest::newRow("a record") << 30 << 3;
        QTest::newRow("past the inline slots") << 200 << 20;
        QTest::newRow("past the index: scanned") << 70000 << 5;
    }
    void keyIndexMatchesQt() {
        QFETCH(int, keys);
        QFETCH(int, duplicates);
        // "k_0_z", "k_1_z", ...: one length per digit count, same first and last letter.
        const auto keyAt = [](int i) { return QStringLiteral("k_%1_z").arg(i).toLatin1(); };
        // The text is put together by hand because a QJsonObject would merge the duplicates before
        // the parser ever saw them.
        QByteArray json = "{";
        for (int i = 0; i < keys; ++i)
            json += (i ? "," : "") + QByteArray("\"") + keyAt(i) + "\":" + QByteArray::number(i);
        // Later duplicates of the first keys win; the empty key too.
        for (int d = 0; d < duplicates; ++d) json += ",\"" + keyAt(d) + "\":" + QByteArray::number(-d - 1);
        // The comma is left out when no key came before, so the empty map row becomes {"":"empty"}
        // and still holds one key.
        json += QByteArray(keys ? "," : "") + "\"\":\"empty\"}";
        const ParsedJson parsed = ParsedJson::parse(json);
        QCOMPARE(parsed.reader(), ParsedJson::Reader::simdjson);
        const FieldMap fromBytes = parsed.root().toObject();
        const QJsonObject qt = QJsonDocument::fromJson(json).object();
        // Duplicates merge and the empty key adds one. With 30 keys and 3 duplicates the text has
        // 34 members and the object 31. This also guards the generated JSON itself, since a failed
        // parse would give size 0.
        QCOMPARE(qt.size(), keys + 1);
        // In the small maps i runs to keys + 2, so the last three lookups ask for absent keys. At
        // 70000 keys the step of 997 samples 71 keys, from 0 to 69790, which keeps the slot quick.
        for (int i = 0; i < keys + 3; i += (keys > 1000 ? 997 : 1)) {
            const QByteArray key = keyAt(i);
            // The view does not own its letters, so the QByteArray needs a name and must outlive
            // both lookups.
            const QLatin1StringView k(key);
            QCOMPARE(fromBytes.contains(k), qt.contains(k));
            QCOMPARE(fromBytes.value(k).toJsonValue(), qt.value(k));
        }
        // Near misses of real keys: cut short, a single letter, or one letter too long. A lookup
        // that compared only part of a key could take one of them for a match.
        for (const QByteArray &absent :
             {QByteArray("k_"), QByteArray("k_0_"), QByteArray("z"), QByteArray("k_0_zz")})
            QVERIFY(!fromBytes.contains(QLatin1StringView(absent)));
        QCOMPARE(mapread::textForm(fromBytes.value(""_L1)), u"empty"_s);
    }

    // A parser that read a big document is kept aside for another big one
    // and let go by the first small document once it has waited its while;
    // one that read small documents stays for the next.
    void bigDocumentsLeaveNoParserBehind() {
        // Every element takes 35 bytes, so passing 6 MiB needs about 180000 of them, well over the
        // 100000 checked below. The closing 0 gives the last comma an element to precede.
        QByteArray big = "[";
        while (big.size() < 6 * 1024 * 1024) big += "\"0123456789abcdef0123456789abcdef\",";
        big += "0]";
        // The document dies when the lambda returns, so the capacity is read with no big document
        // alive here. A failing check inside returns from the lambda only, yet still marks the
        // test as failed.
        const auto parseBig = [&big] {
            const ParsedJson doc = ParsedJson::parse(big);
            QCOMPARE(doc.reader(), ParsedJson::Reader::simdjson);
            QVERIFY(doc.root().toArray().size() > 100000);
        };
        const auto parseSmall = [] { QVERIFY(ParsedJson::parse(R"({"a": 1})").isValid()); };
        const std::size_t bigSize = std::size_t(big.size());
        // Within its while: a small document leaves it, a big one reuses it.
        parseBig();
        QVERIFY(ParsedJson::keptParserCapacity() >= bigSize);
        parseSmall();
        QVERIFY(ParsedJson::keptParserCapacity() >= bigSize);
        parseBig();
        // Staying under twice the size shows that the second big document did not leave a second
        // parser's worth of room behind.
        QVERIFY(ParsedJson::keptParserCapacity() < 2 * bigSize);

        // Past it: the next small document lets it go.
        ParsedJson::setBigParserLinger(std::chrono::milliseconds(0));
        // With a linger of zero the wait is already over, so one small document is enough to
        // release the big parser and the test need not sleep.
        parseSmall();
        // The linger is set by a static call and outlasts this slot. It is raised before the check
        // below, because a failing QVERIFY returns at once and would leave zero in place for later
        // slots.
        ParsedJson::setBigParserLinger(std::chrono::milliseconds(10000));
        QVERIFY(ParsedJson::keptParserCapacity() < bigSize);
    }

    void overrideWinsOverTheMessage() {
        const ParsedJson parsed = ParsedJson::parse(R"({"a": true, "b": 1})");
        FieldMap m = parsed.root().toObject();
        // The message says true for this key. Both the single lookup and the whole object must
        // show 1 instead, while b still comes from the parsed bytes.
        m.setValue("a"_L1, QJsonValue(1));
        QCOMPARE(mapread::integerOr(mapread::get(m, "a"_L1), 0, "a"_L1), 1);
        QCOMPARE(m.toJsonObject(), (QJsonObject{{"a", 1}, {"b", 1}}));
    }

    // What simdjson refuses and Qt takes is read by Qt, whole; what neither
    // takes is invalid.
    void fallback_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("reader");
        const int qt = int(ParsedJson::Reader::qt);
        const int none = int(ParsedJson::Reader::none);
        const int simd = int(ParsedJson::Reader::simdjson);
        // A high surrogate without its low partner is no complete character. simdjson refuses the
        // whole document, and Qt then reads all of it, not just this field.
        QTest::newRow("lone surrogate escape") << QByteArray(R"({"v": "\ud800"})") << qt;
        QTest::newRow("raw control character") << QByteArray("{\"v\": \"a\tb\"}") << qt;
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"v\": 1}") << qt;
        QTest::newRow("1.") << QByteArray(R"({"v": 1.})") << qt;
        QTest::newRow(".5") << QByteArray(R"({"v": .5})") << qt;
        // One more than the largest unsigned 64-bit integer, 18446744073709551615, which
        // rulesMatchQt expects simdjson to read itself.
        QTest::newRow("2^64") << QByteArray(R"({"v": 18446744073709551616})") << qt;
        QTest::newRow("plain") << QByteArray(R"({"v": 1})") << simd;
        QTest::newRow("a list") << QByteArray(R"([1])") << simd;
        QTest::newRow("bare number") << QByteArray("5") << none;
        QTest::newRow("broken") << QByteArray(R"({"v": )") << none;
        QTest::newRow("leading zero") << QByteArray(R"({"v": 01})") << none;
        QTest::newRow("garbage after") << QByteArray(R"({"v": 1} x)") << none;
        QTest::newRow("empty") << QByteArray() << none;
    }
    void fallback() {
        QFETCH(QByteArray, json);
        QFETCH(int, reader);
        const ParsedJson parsed = ParsedJson::parse(json);
        QCOMPARE(int(parsed.reader()), reader);
        QJsonParseError error{};
        const QJsonDocument qt = QJsonDocument::fromJson(json, &error);
        // Validity is measured against Qt's own parse, so a row expecting none also asserts that
        // Qt reports an error for the same bytes.
        QCOMPARE(parsed.isValid(), error.error == QJsonParseError::NoError);
        if (parsed.isValid()) {
            const QJsonValue expected = qt.isArray() ? QJsonValue(qt.array()) : QJsonValue(qt.object());
            QCOMPARE(parsed.root().toJsonValue(), expected);
        }
    }

    // JSON texts inside fields decode as mapread::decodeJson does, any value.
    void nestedText_data() {
        // The fields are escaped twice, once for C++ and once for the outer JSON. The first row
        // reaches the parser as a string whose content is a list holding one map.
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("list") << QByteArray("\"[{\\\"id\\\":\\\"m1\\\",\\\"price_delta\\\":1.0}]\"");
        QTest::newRow("bare number") << QByteArray("\"5\"");
        QTest::newRow("blank around") << QByteArray("\" [1] \"");
        QTest::newRow("broken") << QByteArray("\"[1,\"");
        QTest::newRow("two values") << QByteArray("\"1,2\"");
        // The outer text holds an escaped backslash, so the outer string is well formed. The lone
        // surrogate appears only once that string has been decoded and its content is parsed as
        // JSON.
        QTest::newRow("lone surrogate inside") << QByteArray("\"[\\\"\\\\ud800\\\"]\"");
        QTest::newRow("number field") << QByteArray("7");
        QTest::newRow("list field") << QByteArray("[1, 2]");
        QTest::newRow("null") << QByteArray("null");
    }
    void nestedText() {
        QFETCH(QByteArray, field);
        const QByteArray doc = wrapped(field);
        const ParsedJson parsed = ParsedJson::parse(doc);
        const FieldValue v = parsed.root().toObject().value("v"_L1);
        const NestedJson fromBytes(v);
        // Wraps the value Qt parsed, so NestedJson gets the same field from either reader and must
        // decode it, or fail on it, in the same way.
        const NestedJson fromQt(FieldValue(QJsonDocument::fromJson(doc).object().value("v"_L1)));
        QCOMPARE(fromBytes.value().toJsonValue(), fromQt.value().toJsonValue());
        QCOMPARE(rules(fromBytes.value()), rules(fromQt.value()));
    }

    // Walks a number, a text, a list, a map and a null through both views. The kinds are gathered
    // into lists first, so a walk that stops early or runs on also shows as a difference.
    void listWalk() {
        const ParsedJson parsed = ParsedJson::parse(R"([1, "a", [2], {"k": 3}, null])");
        const FieldList list = parsed.root().toArray();
        QCOMPARE(list.size(), 5);
        QStringList kinds;
        for (const FieldValue &v : list) kinds << QString::number(int(v.kind()));
        const FieldList qtList =
            FieldList(QJsonDocument::fromJson(R"([1, "a", [2], {"k": 3}, null])").array());
        QStringList qtKinds;
        for (const FieldValue &v : qtList) qtKinds << QString::number(int(v.kind()));
        QCOMPARE(kinds, qtKinds);
        QCOMPARE(list.toJsonArray(), qtList.toJsonArray());
    }
};

QTEST_GUILESS_MAIN(TestFieldValue)
#include "tst_fieldvalue.moc"
