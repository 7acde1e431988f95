/*
 * Checks the functions that turn loosely typed JSON values into numbers, flags, dates,
 * enumerations and ports. The helper parses a single value, and each test passes it to readers of
 * different strictness: the strict ones throw an error naming the field, the lenient ones give a
 * fallback or none. Several tests set neighbouring readers side by side on the same input, because
 * choosing the wrong one changes a result without any error. The enumeration tests also read the
 * same field from two JSON representations and expect the same member.
 */
#include "models/kitchen/KitchenEnums.h"
#include "utils/MapReader.h"
#include "utils/ZelvoClock.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace mapread;

namespace {
// QJsonDocument may refuse a bare value at the top level, so the text is wrapped in a list and its
// first element taken. Malformed text leaves the list empty, and at(0) then gives Undefined, not
// Null.
QJsonValue parse(const char *json) {
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
}
} // namespace

class TestMapReader : public QObject {
    Q_OBJECT
private slots:
    void textForm_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << "\"abc\""
                              << "abc";
        QTest::newRow("integer") << "12"
                                 << "12";
        // Qt's reader keeps a whole real as an integer, so 12.0 reads as 12.
        QTest::newRow("whole real") << "12.0"
                                    << "12";
        QTest::newRow("real") << "1.5"
                              << "1.5";
        QTest::newRow("negative real") << "-0.25"
                                       << "-0.25";
        QTest::newRow("true") << "true"
                              << "true";
        QTest::newRow("false") << "false"
                               << "false";
        // QCOMPARE holds a null and an empty QString equal, so this row does not tell which of
        // them null gives.
        QTest::newRow("null") << "null" << QString();
    }
    void textForm() {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        QCOMPARE(mapread::textForm(parse(json.toUtf8().constData())), expected);
    }

    // A key holding null counts as absent, while 0 is a value. first() therefore passes over "a"
    // and takes "b", and gives Undefined when no key in the list has a value.
    void absentAndChains() {
        const QJsonObject m = QJsonDocument::fromJson(R"({"a":null,"b":"x","c":0})").object();
        QVERIFY(!has(m, "a"));
        QVERIFY(!has(m, "zz"));
        QVERIFY(has(m, "c"));
        QCOMPARE(first(m, {"a"_L1, "b"_L1}).toString(), QString("x"));
        QVERIFY(first(m, {"a"_L1, "zz"_L1}).isUndefined());
    }

    // Strict here concerns the type: text and booleans throw, even "7", while null takes the
    // default. A fraction is cut toward zero, so -7.9 gives -7 and not -8.
    void strictNumbers() {
        QCOMPARE(integerOr(parse("7.9"), 0, "f"), qint64(7));
        QCOMPARE(integerOr(parse("-7.9"), 0, "f"), qint64(-7));
        QCOMPARE(integerOr(parse("null"), 3, "f"), qint64(3));
        // Converting a double this large to qint64 is undefined in C++, so the reader has to clamp
        // before it converts.
        QCOMPARE(integerOr(parse("1e300"), 0, "f"), std::numeric_limits<qint64>::max());
        QCOMPARE(integerOr(parse("-1e300"), 0, "f"), std::numeric_limits<qint64>::min());
        // This is 2^53 + 1, which a double cannot hold. A detour through double would give
        // 9007199254740992.
        QCOMPARE(integerOr(parse("9007199254740993"), 0, "f"), qint64(9007199254740993LL));
        QVERIFY_THROWS_EXCEPTION(MapReadError, integerOr(parse("\"7\""), 0, "f"));
        QVERIFY_THROWS_EXCEPTION(MapReadError, numberOr(parse("true"), 0, "f"));
        // A required number has no default to fall back on, so null is an error here, unlike in
        // integerOr().
        QVERIFY_THROWS_EXCEPTION(MapReadError, requiredNumber(parse("null"), "f"));
        try {
            requiredNumber(parse("[]"), "quantity");
            // Reached only when nothing was thrown. The field name must come back from the error,
            // since it tells the caller which key was wrong.
            QFAIL("no error");
        } catch (const MapReadError &e) {
            QCOMPARE(e.field(), QString("quantity"));
        }
    }

    // The fallback is -1.0, a value no row gives as input, so a refusal cannot be mistaken for a
    // reading.
    void lenientNumbers_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<double>("expected");
        QTest::newRow("number") << "2.5" << 2.5;
        QTest::newRow("text") << "\" 2.5 \"" << 2.5;
        QTest::newRow("comma text is not a number") << "\"2,5\"" << -1.0;
        // Qt's own text conversion accepts "nan" and "inf", so the reader has to refuse them
        // itself. A NaN let through would spread into whatever is calculated with it.
        QTest::newRow("nan") << "\"nan\"" << -1.0;
        QTest::newRow("inf") << "\"inf\"" << -1.0;
        QTest::newRow("-infinity") << "\"-infinity\"" << -1.0;
        QTest::newRow("bool") << "true" << -1.0;
        QTest::newRow("blank") << "\"  \"" << -1.0;
    }
    void lenientNumbers() {
        QFETCH(QString, json);
        QFETCH(double, expected);
        QCOMPARE(lenientNumberOr(parse(json.toUtf8().constData()), -1.0), expected);
    }

    // integerOrIntegerText() refuses a fraction, so 12.5 gives none, whereas lenientIntegerOr()
    // cuts the text "4.8" to 4.
    void integerText() {
        QCOMPARE(integerOrIntegerText(parse("\" 12 \"")), std::optional<qint64>(12));
        QCOMPARE(integerOrIntegerText(parse("12")), std::optional<qint64>(12));
        QCOMPARE(integerOrIntegerText(parse("12.5")), std::nullopt);
        QCOMPARE(integerOrIntegerText(parse("\"x\"")), std::nullopt);
        QCOMPARE(lenientIntegerOr(parse("\"4.8\""), 0), qint64(4));
    }

    // Signed overflow is undefined in C++, so these helpers stop at the nearest limit. Half the
    // maximum times 3 would be about one and a half times the maximum and gives the maximum; the
    // sign of the true product decides which limit applies.
    void saturation() {
        const qint64 max = std::numeric_limits<qint64>::max();
        const qint64 min = std::numeric_limits<qint64>::min();
        QCOMPARE(saturatingAdd(max, 1), max);
        QCOMPARE(saturatingSub(min, 1), min);
        QCOMPARE(saturatingMul(max / 2, 3), max);
        QCOMPARE(saturatingMul(min / 2, 3), min);
        QCOMPARE(saturatingMul(-4, 5), qint64(-20));
    }

    // One row per input and one column per reader, so a line shows where the readers part. The
    // "absent" row passes null, for which the readers of the "unless" and "only for false" kind
    // answer true.
    void flags_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("oneOrTrue");
        QTest::addColumn<bool>("trueUnlessZero");
        QTest::addColumn<bool>("falseOnlyForFalse");
        QTest::addColumn<bool>("falseForFalseOrZero");
        QTest::addColumn<bool>("onlyTrue");
        QTest::addColumn<bool>("settingsDefFalse");
        QTest::newRow("absent") << "null" << false << true << true << true << false << false;
        QTest::newRow("1") << "1" << true << true << true << true << false << true;
        QTest::newRow("1.0") << "1.0" << true << true << true << true << false << true;
        // The number 2 is no yes for flagOneOrTrue(), which wants exactly 1 or true, but it is one
        // for the readers that look for zero or false.
        QTest::newRow("2") << "2" << false << true << true << true << false << true;
        // Zero separates the two uses of flagFalseOnlyForFalse(): it gives true when the second
        // argument is false and false when it is true.
        QTest::newRow("0") << "0" << false << false << true << false << false << false;
        QTest::newRow("true") << "true" << true << true << true << true << true << true;
        QTest::newRow("false") << "false" << false << false << false << false << false << false;
        // Text never counts as yes for flagOneOrTrue(), not even "1". settingsFlag() does read
        // text, trimmed and without regard to case.
        QTest::newRow("text 1") << "\" 1 \"" << false << true << true << true << false << true;
        QTest::newRow("text TRUE") << "\"TRUE\"" << false << true << true << true << false << true;
        // settingsFlag() does not know "yes", so its default of false is the answer.
        QTest::newRow("text yes") << "\"yes\"" << false << true << true << true << false << false;
    }
    void flags() {
        QFETCH(QString, json);
        const QJsonValue v = parse(json.toUtf8().constData());
        // QTEST fetches the expected value from the named column of the current row.
        QTEST(flagOneOrTrue(v), "oneOrTrue");
        QTEST(flagTrueUnlessZero(v), "trueUnlessZero");
        QTEST(flagFalseOnlyForFalse(v, false), "falseOnlyForFalse");
        QTEST(flagFalseOnlyForFalse(v, true), "falseForFalseOrZero");
        QTEST(flagTrueOnlyForTrue(v), "onlyTrue");
        QTEST(settingsFlag(v, false), "settingsDefFalse");
    }

    // This variant takes whole numbers or null and throws for the rest. Even true is refused,
    // although flagTrueUnlessZero() accepts it, so the two cannot be exchanged freely.
    void strictFlagTrueUnlessZero() {
        QVERIFY(flagTrueUnlessZeroStrict(parse("null"), "f"));
        QVERIFY(flagTrueUnlessZeroStrict(parse("2"), "f"));
        QVERIFY(flagTrueUnlessZeroStrict(parse("1.0"), "f"));
        QVERIFY(!flagTrueUnlessZeroStrict(parse("0"), "f"));
        // Cut to an integer, 0.5 would be 0 and would quietly read as false.
        QVERIFY_THROWS_EXCEPTION(MapReadError, flagTrueUnlessZeroStrict(parse("0.5"), "f"));
        QVERIFY_THROWS_EXCEPTION(MapReadError, flagTrueUnlessZeroStrict(parse("\"1\""), "f"));
        QVERIFY_THROWS_EXCEPTION(MapReadError, flagTrueUnlessZeroStrict(parse("true"), "f"));
    }

    // Text without a zone is local and is written back without a designator; UTC text keeps its Z.
    // Milliseconds are written even when they are zero.
    void dateTimes() {
        const auto local = parseIsoDateTime("2026-03-14T12:30:05.250");
        QVERIFY(local);
        QCOMPARE(local->timeSpec(), Qt::LocalTime);
        QCOMPARE(isoDateTime(*local), QString("2026-03-14T12:30:05.250"));

        const auto utc = parseIsoDateTime("2026-03-14T12:30:05Z");
        QVERIFY(utc);
        QCOMPARE(isoDateTime(*utc), QString("2026-03-14T12:30:05.000Z"));

        const auto offset = parseIsoDateTime("2026-03-14T14:30:05+02:00");
        QVERIFY(offset);
        // 14:30:05 at +02:00 is 12:30:05 in UTC, so the two texts name one instant.
        QCOMPARE(offset->toMSecsSinceEpoch(), utc->toMSecsSinceEpoch());

        const auto spaced = parseIsoDateTime("2026-03-14 12:30:05.123456");
        QVERIFY(spaced);
        // Digits beyond the milliseconds are accepted and dropped, so .123456 gives 123.
        QCOMPARE(spaced->time().msec(), 123);

        QVERIFY(!parseIsoDateTime("yesterday"));
        QVERIFY(!dateTime(parse("null")));
        // A number is not taken as a timestamp: a date has to be text.
        QVERIFY(!dateTime(parse("42")));
    }

    // The table's names are in lower case and the text is lowered to meet them. Trimming is the
    // caller's choice: " blue " matches only when asked for, and otherwise gives the fallback,
    // red.
    void enumeration() {
        enum class Colour { red, blue };
        auto read = [](std::optional<QString> t, bool trim) {
            return enumFromText<Colour>(t, trim, {{"blue", Colour::blue}, {"bleu", Colour::blue}},
                                        Colour::red);
        };
        QCOMPARE(read(QString("BLEU"), false), Colour::blue);
        QCOMPARE(read(QString(" blue "), false), Colour::red);
        QCOMPARE(read(QString(" blue "), true), Colour::blue);
        QCOMPARE(read(std::nullopt, true), Colour::red);
    }

    // The ASCII texts compared in place, the document's bytes handed over on
    // the stack, and the rest lower-cased as Unicode: one reading for all.
    void enumerationFromAField_data() {
        // The members are compared as int. Where the fallback is expected it is obtained from
        // fromString() itself, so the rows stay right if the fallback changes.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("member"); // KitchenStation
        QTest::newRow("plain") << QByteArray(R"({"v": "bar"})") << int(KitchenStation::bar);
        QTest::newRow("upper case, blanks")
            << QByteArray(R"({"v": " HOT_Kitchen\t"})") << int(KitchenStation::hotKitchen);
        QTest::newRow("alias with a space")
            << QByteArray(R"({"v": "Toutes Stations"})") << int(KitchenStation::all);
        QTest::newRow("Kelvin sign lowers to k")
            << QByteArray(R"({"v": "\u212Aitchen"})") << int(KitchenStation::hotKitchen);
        QTest::newRow("no-break space is trimmed")
            << QByteArray(R"({"v": "\u00A0bar"})") << int(KitchenStation::bar);
        QTest::newRow("accented, unknown")
            << QByteArray(R"({"v": "b\u00E0r"})") << int(KitchenStations::fromString(std::nullopt));
        // A number is read through its text form, so 1 must behave exactly like the text "1".
        QTest::newRow("a number") << QByteArray(R"({"v": 1})") << int(KitchenStations::fromString(u"1"_s));
        QTest::newRow("absent") << QByteArray(R"({})") << int(KitchenStations::fromString(std::nullopt));
        QTest::newRow("longer than the stack view")
            << ("{\"v\": \"" + QByteArray(80, 'a') + "\"}") << int(KitchenStations::fromString(std::nullopt));
    }
    void enumerationFromAField() {
        QFETCH(QByteArray, json);
        QFETCH(int, member);
        const ParsedJson parsed = ParsedJson::parse(json);
        const FieldMap fromBytes = parsed.root().toObject();
        const FieldMap fromQt = QJsonDocument::fromJson(json).object();
        // Three routes must agree: the field from the parsed bytes, the same field from a Qt
        // object, and the text taken out first and passed to fromString().
        QCOMPARE(int(enumFromField(get(fromBytes, "v"_L1), &KitchenStations::fromString)), member);
        QCOMPARE(int(enumFromField(get(fromQt, "v"_L1), &KitchenStations::fromString)), member);
        QCOMPARE(int(KitchenStations::fromString(optText(get(fromQt, "v"_L1)))), member);
    }

    // A bare value such as 5 is accepted at the top level, and malformed text gives Undefined
    // instead of an error.
    void decodeJsonText() {
        QVERIFY(decodeJson("[1,2]").isArray());
        QCOMPARE(decodeJson("5").toInt(), 5);
        QVERIFY(decodeJson("not json").isUndefined());
        // Set between brackets this becomes "[1] , [2]", where the first list closes early. It
        // must be refused, not read as 1.
        QVERIFY(decodeJson("1] , [2").isUndefined());
    }

    // The inner block ends the pin's life. Once it is destroyed, now() follows the real clock
    // again.
    void clockPin() {
        const QDateTime at(QDate(2026, 1, 2), QTime(3, 4, 5));
        {
            ZelvoClock::Pin pin(at);
            QCOMPARE(ZelvoClock::now(), at);
        }
        QVERIFY(ZelvoClock::now() != at);
    }

    // Two readers that differ on fractions: optWholeInteger() throws for 1.5 and accepts 2.0,
    // while truncatedIntegerOrIntegerText() cuts 7.8 to 7.
    void floorPlanIntegers() {
        QCOMPARE(optWholeInteger(parse("0"), "f"), std::optional<qint64>(0));
        QCOMPARE(optWholeInteger(parse("-1"), "f"), std::optional<qint64>(-1));
        QCOMPARE(optWholeInteger(parse("2.0"), "f"), std::optional<qint64>(2));
        QVERIFY(!optWholeInteger(parse("null"), "f"));
        QVERIFY_THROWS_EXCEPTION(MapReadError, optWholeInteger(parse("1.5"), "f"));
        QVERIFY_THROWS_EXCEPTION(MapReadError, optWholeInteger(parse("true"), "f"));
        QVERIFY_THROWS_EXCEPTION(MapReadError, optWholeInteger(parse("\"1\""), "f"));

        QCOMPARE(truncatedIntegerOrIntegerText(parse("7.8")), std::optional<qint64>(7));
        QCOMPARE(truncatedIntegerOrIntegerText(parse("-7.8")), std::optional<qint64>(-7));
        QCOMPARE(truncatedIntegerOrIntegerText(parse("\" 7 \"")), std::optional<qint64>(7));
        // Cutting applies to numbers alone. Text has to spell a whole integer, so "7.8" in quotes
        // gives none.
        QVERIFY(!truncatedIntegerOrIntegerText(parse("\"7.8\"")));
        QVERIFY(!truncatedIntegerOrIntegerText(parse("\"seven\"")));
        QVERIFY(!truncatedIntegerOrIntegerText(parse("true")));
        QVERIFY(!truncatedIntegerOrIntegerText(parse("null")));
    }

    // Valid ports run from 1 to 65535, both included. Anything outside gives none, which leaves
    // the choice of a default to the caller.
    void ports() {
        QCOMPARE(portInRange(qint64(1)), std::optional<int>(1));
        QCOMPARE(portInRange(qint64(65535)), std::optional<int>(65535));
        QVERIFY(!portInRange(qint64(0)));
        QVERIFY(!portInRange(qint64(-8089)));
        QVERIFY(!portInRange(qint64(65536)));
        // Would wrap to 8089 if narrowed to 16 bits before the check.
        QVERIFY(!portInRange(qint64(65536 + 8089)));
        // An empty optional passes straight through, so the result of an integer reader can be
        // handed over without a check.
        QVERIFY(!portInRange(std::nullopt));
    }

    void literalKeyLookups() {
        const QJsonObject m = QJsonDocument::fromJson(R"({"a":null,"b":"x","é":1})").object();
        // The literal, Latin-1 and QString forms of a key give the same value.
        QCOMPARE(get(m, "b"), get(m, QStringLiteral("b")));
        QCOMPARE(get(m, QLatin1StringView("b")).toString(), QString("x"));
        // A key holding null reads as Undefined, just like a key that is not there, so callers
        // have one case to handle.
        QVERIFY(get(m, "a").isUndefined());
        QVERIFY(get(m, QLatin1StringView("zz")).isUndefined());
        // In a UTF-8 source é takes two bytes in a plain literal, while the QString form holds it
        // as the one character the map's key has.
        QCOMPARE(get(m, QStringLiteral("é")).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestMapReader)
#include "tst_mapreader.moc"
