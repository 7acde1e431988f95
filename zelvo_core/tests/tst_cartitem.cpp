/*
 * Exercises the cart line model with Qt Test: building a line in code, reading it from a JSON map,
 * deriving prices, VAT and kitchen quantities, copying it, and writing it back to a map. Small
 * helpers supply a fixed catalogue product, options and minimal JSON, and the tests share no
 * mutable state, so they can run in any order. Slots ending in _data fill a table, and the slot
 * with the same name without that ending runs once per row. Expected figures rest on the helper
 * product: changing its prices or rate shifts results throughout.
 */
#include "models/orders/CartItem.h"
#include "utils/MapReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <cmath>

namespace {

// Text that does not parse, or whose root is not an object, comes out as an empty object without
// an error, so a typo in a test's JSON shows up as missing keys.
QJsonObject obj(const QString &json) { return QJsonDocument::fromJson(json.toUtf8()).object(); }

// A burger at 12 TTC, 10 HT, 20 % VAT.
Product burger() {
    // Tests that need another VAT rate take a copy with that rate, and the HT price then stays at
    // 10 unless it is replaced too. Several expectations use this to tell a recomputed HT price
    // from the stored one.
    return Product({.id = 12,
                    .ref = "BRG",
                    .label = "Burger",
                    .priceTtc = 12,
                    .priceHt = 10,
                    .vatRate = 20,
                    .category = "Burgers"});
}

// The fields not set here, such as the default flag and the maximum quantity, keep the modifier's
// own defaults.
ProductModifier option(const QString &id, const QString &name, double delta) {
    return ProductModifier({.id = id, .groupId = "g1", .name = name, .priceDelta = delta});
}

// The smallest map a line can be read from.
QJsonObject lineMap(const QString &extra = QString()) {
    // The extra text holds bare key and value pairs without outer braces. The comma is added only
    // when there is extra text, since a trailing comma would make the JSON invalid and obj() would
    // return an empty object.
    return obj(QStringLiteral(R"({"product_id":12,"quantity":1,"unit_price_ttc":12%1})")
                   .arg(extra.isEmpty() ? QString() : QStringLiteral(",") + extra));
}

// The tolerance is absolute, so it also works around zero, where a relative comparison is of
// little use. It is fine enough to tell 0.0000005 from 0, which the kitchen quantity rows need.
// NaN on either side gives false.
bool near(double a, double b) { return std::fabs(a - b) < 1e-9; }

} // namespace

class TestCartItem : public QObject {
    Q_OBJECT
private slots:
    // With no options given, the unit price comes from the product's TTC price, and the
    // identifiers and note are absent, not empty.
    void constructorDefaults() {
        const CartItem line(burger(), 2);
        QCOMPARE(line.unitPriceTtc(), 12.0);
        QCOMPARE(line.course(), CourseType::main);
        QCOMPARE(line.discountType(), DiscountType::percentage);
        QCOMPARE(line.sentToKitchenQty(), 0.0);
        QVERIFY(!line.lineId());
        QVERIFY(!line.note());
        QVERIFY(line.selectedModifiers().isEmpty());
        // A custom price wins over the catalogue price of 12.
        QCOMPARE(CartItem(burger(), 1, {.customUnitPriceTtc = 9.5}).unitPriceTtc(), 9.5);
        // Stored as given, not trimmed.
        const CartItem kept(burger(), 1,
                            {.variantLabel = " XL ", .note = "  sans oignon ", .lineId = " L1 "});
        QCOMPARE(kept.note(), std::optional<QString>("  sans oignon "));
        QCOMPARE(kept.lineId(), std::optional<QString>(" L1 "));
        QCOMPARE(kept.variantLabel(), std::optional<QString>(" XL "));
    }

    void serials_data() {
        // serials: the JSON of the value; asText: it travels as a text holding that JSON.
        QTest::addColumn<QString>("serials");
        QTest::addColumn<bool>("asText");
        QTest::addColumn<QString>("single");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("first");
        const QString four = R"([" A ","B","A",""])";
        // The list is trimmed, blanks are dropped and later duplicates removed, so [" A
        // ","B","A",""] becomes A, B. C is not in it and is put in front.
        QTest::newRow("single goes in front") << four << true << "C" << QStringList{"C", "A", "B"} << "C";
        // A single serial already in the list does not move: the order stays A, B, and the line's
        // first serial is then A although the map's single value was B.
        QTest::newRow("single already listed") << four << true << "B" << QStringList{"A", "B"} << "A";
        // The number 7 is kept as the text "7", and the last x is a duplicate of " x " once that
        // is trimmed.
        QTest::newRow("list value, null dropped")
            << R"([" x ", null, 7, "x"])" << false << "" << QStringList{"x", "7"} << "x";
        // A list that cannot be decoded counts as empty and does not fail the read, so the single
        // serial still gets through, trimmed.
        QTest::newRow("undecodable text") << "[oops" << true << " C " << QStringList{"C"} << "C";
        QTest::newRow("text not a list") << R"("A")" << true << "" << QStringList{} << "";
        QTest::newRow("blank text") << "  " << true << "" << QStringList{} << "";
        QTest::newRow("number") << "5" << false << "" << QStringList{} << "";
        // Duplicates are matched by exact case, so a and A are two serials.
        QTest::newRow("case counts") << R"(["a","A"])" << false << "" << QStringList{"a", "A"} << "a";
    }
    void serials() {
        QFETCH(QString, serials);
        QFETCH(bool, asText);
        QFETCH(QString, single);
        QFETCH(QStringList, expected);
        QFETCH(QString, first);
        QJsonObject m = lineMap();
        // As text, the raw string goes into the map and the reader has to decode it. Otherwise the
        // test decodes it first and the map holds the JSON value itself.
        m["serial_numbers"] = asText ? QJsonValue(serials) : mapread::decodeJson(serials);
        // An empty column leaves the key out of the map, which is not the same input as a blank
        // value.
        if (!single.isEmpty()) m["serial_number"] = single;
        const CartItem line = CartItem::fromMap(m, burger());
        QCOMPARE(line.serialNumbers(), expected);
        QCOMPARE(line.effectiveSerialNumbers(), expected);
        // A line without any serial is compared as an empty string, which is how the rows write
        // "none".
        QCOMPARE(line.serialNumber().value_or(QString()), first);
    }

    // The camel-case keys are accepted as well as the snake-case ones, and both values still merge
    // under the same rules. The second half covers lines built in code with just a single serial.
    void serialSecondNamesAndSingle() {
        const CartItem line =
            CartItem::fromMap(lineMap(R"("serialNumbers":["S2"],"serialNumber":" S1 ")"), burger());
        // The extra parentheses are required: without them the preprocessor would split the macro
        // argument at the comma inside the braces.
        QCOMPARE(line.serialNumbers(), (QStringList{"S1", "S2"}));
        const CartItem single = CartItem(burger(), 1, {.serialNumber = " IMEI-1 "});
        QCOMPARE(single.singleSerialNumber(), std::optional<QString>("IMEI-1"));
        QCOMPARE(single.effectiveSerialNumbers(), QStringList{"IMEI-1"});
        // A serial made of blanks reads as none, unlike the note, which keeps its spaces.
        QVERIFY(!CartItem(burger(), 1, {.serialNumber = "   "}).serialNumber());
        QVERIFY(CartItem(burger(), 1).effectiveSerialNumbers().isEmpty());
    }

    // The identifier is looked up under line_id first, then lineId. A null first key falls through
    // to the second, a blank one does not, and the value is trimmed on reading.
    void lineIdChain() {
        QCOMPARE(CartItem::fromMap(lineMap(R"("lineId":"  L7 ")"), burger()).lineId(),
                 std::optional<QString>("L7"));
        QCOMPARE(CartItem::fromMap(lineMap(R"("line_id":"L1","lineId":"L2")"), burger()).lineId(),
                 std::optional<QString>("L1"));
        QCOMPARE(CartItem::fromMap(lineMap(R"("line_id":null,"lineId":"L2")"), burger()).lineId(),
                 std::optional<QString>("L2"));
        // A blank first key is present: the second is not read.
        const CartItem blank = CartItem::fromMap(lineMap(R"("line_id":"  ","lineId":"L2")"), burger());
        QVERIFY(!blank.lineId());
        // A line without an identifier leaves the key out of its map altogether; it is not written
        // as null.
        QVERIFY(!blank.toMap().contains("line_id"));
        // A numeric identifier is accepted and turned into text.
        QCOMPARE(CartItem::fromMap(lineMap(R"("line_id":58)"), burger()).lineId(),
                 std::optional<QString>("58"));
    }

    void variantAndLotIds_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<qint64>("expected"); // -1 for none
        // The master writes 12.0; Qt's reader keeps it as the integer 12, so it
        // gives 12 (a reader that keeps reals would see the text 12.0 and none).
        QTest::newRow("whole real") << "12.0" << qint64(12);
        QTest::newRow("padded text") << R"(" 12 ")" << qint64(12);
        // A fraction gives no identifier at all. It is not cut to 12, which would point at some
        // other variant or lot.
        QTest::newRow("fraction") << "12.5" << qint64(-1);
        QTest::newRow("fraction text") << R"("12.5")" << qint64(-1);
        QTest::newRow("unparsable") << R"("v12")" << qint64(-1);
        // Negative identifiers pass through unchanged. As -1 stands for none in this table, a row
        // expecting a real -1 could not be told apart from an absent value.
        QTest::newRow("negative") << "-3" << qint64(-3);
    }
    void variantAndLotIds() {
        QFETCH(QString, value);
        QFETCH(qint64, expected);
        // One arg() call replaces both %1 markers, so the same raw JSON value reaches the variant
        // under its snake-case key and the lot under its camel-case key. Quotes in the row decide
        // whether it arrives as text or as a number.
        const CartItem line =
            CartItem::fromMap(lineMap(QStringLiteral(R"("variant_id":%1,"lotId":%1)").arg(value)), burger());
        QCOMPARE(line.variantId().value_or(-1), expected);
        QCOMPARE(line.lotId().value_or(-1), expected);
    }

    // The first option spells out its fields, while the second gives just an id and a name, to
    // show what the reader fills in.
    void optionsArriveAsJsonText() {
        const QString options =
            R"([{"id":"m1","group_id":"g1","name":"Sauce","price_delta":1.5,"is_default":0,"max_qty":2},)"
            R"({"id":"m2","name":"Frites"}])";
        QJsonObject m = lineMap();
        m["modifiers_json"] = options;
        const CartItem line = CartItem::fromMap(m, burger());
        QCOMPARE(line.selectedModifiers().size(), 2);
        QCOMPARE(line.selectedModifiers().at(0).name(), QString("Sauce"));
        QCOMPARE(line.selectedModifiers().at(0).priceDelta(), 1.5);
        QVERIFY(!line.selectedModifiers().at(0).isDefault());
        // A missing is_default means true. The other gaps become an empty group, a price delta of
        // 0 and a maximum quantity of 1, as the written text below shows.
        QVERIFY(line.selectedModifiers().at(1).isDefault());
        // Written back as text, the options' maps in the line's order.
        QCOMPARE(
            line.toMap().value("modifiers_json").toString(),
            QString(
                R"([{"group_id":"g1","id":"m1","is_default":0,"max_qty":2,"name":"Sauce","price_delta":1.5},)"
                R"({"group_id":"","id":"m2","is_default":1,"max_qty":1,"name":"Frites","price_delta":0}])"));

        // A list value instead of text reads the same.
        m["modifiers_json"] = QJsonDocument::fromJson(options.toUtf8()).array();
        QCOMPARE(CartItem::fromMap(m, burger()).selectedModifiers().size(), 2);
    }

    // One entry that is not a map discards the whole list, including the valid options beside it.
    // A line thus carries the complete set of options or none, and reading does not throw.
    void optionsAllOrNothing_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("one map and a number") << R"([{"id":"m1","name":"Sauce"},5])";
        QTest::newRow("undecodable") << R"([{"id":"m1")";
        QTest::newRow("a map, not a list") << R"({"id":"m1"})";
        QTest::newRow("empty text") << "";
    }
    void optionsAllOrNothing() {
        QFETCH(QString, text);
        QJsonObject m = lineMap();
        m["modifiers_json"] = text;
        const CartItem line = CartItem::fromMap(m, burger());
        QVERIFY(line.selectedModifiers().isEmpty());
        // No options are written as the text "[]", not as null and not as a missing key.
        QCOMPARE(line.toMap().value("modifiers_json").toString(), QString("[]"));
    }

    // Numeric fields are strict: text, booleans or lists in them make the read fail, even when the
    // text looks like a number. The variant and lot identifiers are more lenient and do accept
    // padded numeric text.
    void readingFailures_data() {
        QTest::addColumn<QString>("json");
        QTest::newRow("no quantity") << R"({"unit_price_ttc":12})";
        QTest::newRow("quantity text") << R"({"quantity":"1","unit_price_ttc":12})";
        QTest::newRow("no unit price") << R"({"quantity":1})";
        QTest::newRow("unit price text") << R"({"quantity":1,"unit_price_ttc":"12"})";
        QTest::newRow("vat_rate text") << R"({"quantity":1,"unit_price_ttc":12,"vat_rate":"20"})";
        QTest::newRow("override boolean") << R"({"quantity":1,"unit_price_ttc":12,"vat_rate_override":true})";
        QTest::newRow("discount text") << R"({"quantity":1,"unit_price_ttc":12,"discount_percent":"10"})";
        QTest::newRow("amount list") << R"({"quantity":1,"unit_price_ttc":12,"discount_amount":[]})";
        QTest::newRow("sent text") << R"({"quantity":1,"unit_price_ttc":12,"sent_to_kitchen_qty":"1"})";
        QTest::newRow("seat text") << R"({"quantity":1,"unit_price_ttc":12,"seat_number":"2"})";
    }
    void readingFailures() {
        QFETCH(QString, json);
        // The exception type is part of the check: the test fails if nothing is thrown and also if
        // something of an unrelated type is.
        QVERIFY_THROWS_EXCEPTION(MapReadError, CartItem::fromMap(obj(json), burger()));
    }

    void readingFlagsCourseAndSeat() {
        // Flags are set by true or by a number equal to 1, so 1.0 counts. The French label
        // Boissons is understood as the drinks course, a seat of 2.9 is cut to 2, and a numeric
        // reason becomes text.
        const CartItem line = CartItem::fromMap(
            lineMap(R"("is_held":1.0,"is_comp":true,"course":"Boissons","seat_number":2.9,"comp_reason":7)"),
            burger());
        QVERIFY(line.isHeld());
        QVERIFY(line.isComp());
        QCOMPARE(line.course(), CourseType::drinks);
        QCOMPARE(line.seatNumber(), std::optional<qint64>(2));
        QCOMPARE(line.compReason(), std::optional<QString>("7"));
        // The text "1" and the number 2 do not set a flag. An unrecognised course falls back to
        // main, and the discount type is matched by exact case, so "Amount" falls back to
        // percentage without an error.
        const CartItem other = CartItem::fromMap(
            lineMap(R"("is_held":"1","is_comp":2,"course":"entrée","discount_type":"Amount")"), burger());
        QVERIFY(!other.isHeld());
        QVERIFY(!other.isComp());
        QCOMPARE(other.course(), CourseType::main);
        QCOMPARE(other.discountType(), DiscountType::percentage);
        QCOMPARE(CartItem::fromMap(lineMap(R"("discount_type":"amount")"), burger()).discountType(),
                 DiscountType::amount);
    }

    // The line's own VAT rate replaces the catalogue's when it really differs.
    void vatDifference_data() {
        QTest::addColumn<double>("productRate");
        QTest::addColumn<double>("lineRate");
        QTest::addColumn<double>("vatRate");
        QTest::addColumn<double>("priceHt");
        // The rates differ by 0.0005, which counts as equal, so the product keeps its rate of 10
        // and its stored HT price of 10. Recomputing would have given 12 / 1.1, about 10.91.
        QTest::newRow("within tolerance") << 10.0 << 10.0005 << 10.0 << 10.0;
        // Zero is a real rate, not a missing one: the HT price becomes 12 / 1, the same as the TTC
        // price.
        QTest::newRow("zero rate") << 20.0 << 0.0 << 0.0 << 12.0;
        QTest::newRow("higher rate") << 10.0 << 20.0 << 20.0 << 10.0;
        // The TTC price stays fixed and the HT price is derived from it: 12 / 1.055 is about
        // 11.37.
        QTest::newRow("lower rate") << 20.0 << 5.5 << 5.5 << 12 / 1.055;
        // No HT price exists at -100 %: the TTC price stands in, never infinity.
        QTest::newRow("minus one hundred") << 20.0 << -100.0 << -100.0 << 12.0;
    }
    void vatDifference() {
        QFETCH(double, productRate);
        QFETCH(double, lineRate);
        QFETCH(double, vatRate);
        QFETCH(double, priceHt);
        // The HT price stays at 10 whatever the rate, even where that does not match the TTC price
        // of 12, so that an unwanted recomputation would show.
        const Product p = burger().copyWith({.priceHt = 10, .vatRate = productRate});
        QJsonObject m = lineMap();
        m["vat_rate"] = lineRate;
        const CartItem line = CartItem::fromMap(m, p);
        QCOMPARE(line.product().vatRate(), vatRate);
        QVERIFY2(near(line.product().priceHt(), priceHt),
                 qPrintable(QString::number(line.product().priceHt())));
        QCOMPARE(line.product().label(), QString("Burger"));
        // At -100 % the divisor 1 + rate / 100 is zero, so this guards the line total as well as
        // the product price.
        QVERIFY(std::isfinite(line.totalHt()));
    }

    void totals_data() {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("productRate");
        QTest::addColumn<double>("overrideRate"); // negative for none
        QTest::addColumn<double>("ttc");
        QTest::addColumn<double>("ht");
        QTest::addColumn<double>("vat");
        // Two burgers make 24 TTC; 24 / 1.2 gives 20 HT, and the remaining 4 is VAT.
        QTest::newRow("20 %") << 2.0 << 20.0 << -1.0 << 24.0 << 20.0 << 4.0;
        // The product still has its HT price of 10, yet 24 is expected, not 20: the HT total is
        // derived from the TTC total and the rate, not from the catalogue HT price.
        QTest::newRow("0 %") << 2.0 << 0.0 << -1.0 << 24.0 << 24.0 << 0.0;
        // An override of 0 must replace the product's 20 %. Treating zero as "not set" would give
        // 20 HT here.
        QTest::newRow("override 0 %") << 2.0 << 20.0 << 0.0 << 24.0 << 24.0 << 0.0;
        QTest::newRow("override 10 %") << 1.0 << 20.0 << 10.0 << 12.0 << 12 / 1.1 << 12 - 12 / 1.1;
        QTest::newRow("fractional quantity") << 0.5 << 20.0 << -1.0 << 6.0 << 5.0 << 1.0;
    }
    void totals() {
        QFETCH(double, quantity);
        QFETCH(double, productRate);
        QFETCH(double, overrideRate);
        const std::optional<double> override =
            overrideRate < 0 ? std::nullopt : std::optional<double>(overrideRate);
        const CartItem line(burger().copyWith({.vatRate = productRate}), quantity,
                            {.vatRateOverride = override});
        QFETCH(double, ttc);
        QFETCH(double, ht);
        QFETCH(double, vat);
        QVERIFY(near(line.totalTtc(), ttc));
        QVERIFY(near(line.totalHt(), ht));
        QVERIFY(near(line.totalVat(), vat));
        // Totals are not rounded.
        QCOMPARE(line.toMap().value("total_ht").toDouble(), line.totalHt());
        // The map's rate is the one actually applied: the override when there is one, else the
        // product's.
        QCOMPARE(line.toMap().value("vat_rate").toDouble(), override.value_or(productRate));
    }

    void discounts_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("unitPrice");
        QTest::addColumn<double>("percentIn");
        QTest::addColumn<double>("amountIn");
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("discounted");
        // The enum travels through the table as an int and is cast back in the test.
        const int pct = int(DiscountType::percentage);
        const int amt = int(DiscountType::amount);
        // Whichever of percent and amount is missing is derived from the other: 2 off a price of
        // 10 is 20 %.
        QTest::newRow("amount fills percent") << amt << 10.0 << 0.0 << 2.0 << 20.0 << 2.0 << 8.0;
        QTest::newRow("percent fills amount") << pct << 10.0 << 10.0 << 0.0 << 10.0 << 1.0 << 9.0;
        // The derived percentage stops at 100 although 15 / 10 would be 150 %. The amount stays 15
        // as given, and the price stops at 0.
        QTest::newRow("amount above price") << amt << 10.0 << 0.0 << 15.0 << 100.0 << 15.0 << 0.0;
        // A discount above 100 % gives the dish away; it never credits the bill.
        QTest::newRow("percent above 100") << pct << 10.0 << 150.0 << 0.0 << 150.0 << 15.0 << 0.0;
        // When both are given neither is recalculated, and the type picks the one that counts: 10
        // % off 10 gives 9, and the amount of 3 has no effect on the price.
        QTest::newRow("both given, kept") << pct << 10.0 << 10.0 << 3.0 << 10.0 << 3.0 << 9.0;
        // A percentage cannot be derived from a price of 0, so it stays 0 and no division by zero
        // takes place.
        QTest::newRow("amount on a free item") << amt << 0.0 << 0.0 << 2.0 << 0.0 << 2.0 << 0.0;
        // The amount is still derived, -5 x 50 % = -2.5, but a negative price is not reduced.
        QTest::newRow("negative price untouched") << pct << -5.0 << 50.0 << 0.0 << 50.0 << -2.5 << -5.0;
        QTest::newRow("negative amount price untouched") << amt << -5.0 << 0.0 << 1.0 << 0.0 << 1.0 << -5.0;
    }
    void discounts() {
        QFETCH(int, type);
        QFETCH(double, unitPrice);
        QFETCH(double, percentIn);
        QFETCH(double, amountIn);
        // A custom price of 0 counts as given: falling back to the burger's 12 would turn the free
        // item row into a discount of about 16.7 %.
        const CartItem line(burger(), 2,
                            {.customUnitPriceTtc = unitPrice,
                             .discountPercent = percentIn,
                             .discountAmount = amountIn,
                             .discountType = DiscountType(type)});
        QTEST(line.discountPercent(), "percent");
        QTEST(line.discountAmount(), "amount");
        QFETCH(double, discounted);
        QVERIFY(near(line.unitPriceDiscountedTtc(), discounted));
        QVERIFY(near(line.totalTtc(), discounted * 2));
    }

    // A comped line costs nothing in all its totals, but its unit price stays at 12, so the value
    // given away can still be read.
    void compLineIsFree() {
        const CartItem line(burger(), 3, {.isComp = true, .compReason = "Anniversaire"});
        QCOMPARE(line.unitPriceDiscountedTtc(), 0.0);
        QCOMPARE(line.totalTtc(), 0.0);
        QCOMPARE(line.totalHt(), 0.0);
        QCOMPARE(line.totalVat(), 0.0);
        QCOMPARE(line.unitPriceTtc(), 12.0);
    }

    void kitchenQuantities_data() {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("sent");
        QTest::addColumn<double>("unsent");
        QTest::addColumn<bool>("fullySent");
        QTest::newRow("nothing sent") << 3.0 << 0.0 << 3.0 << false;
        QTest::newRow("part sent") << 3.0 << 1.0 << 2.0 << false;
        // The unsent quantity stops at 0, so an order reduced after sending does not produce a
        // negative remainder.
        QTest::newRow("more sent than ordered") << 3.0 << 5.0 << 0.0 << true;
        // A negative sent quantity counts as 0: 3 remain, not 4.
        QTest::newRow("negative sent") << 3.0 << -1.0 << 3.0 << false;
        // A line with nothing ordered is not fully sent, although nothing remains to send either.
        QTest::newRow("quantity 0") << 0.0 << 0.0 << 0.0 << false;
        // Sent equals ordered here, yet the result is false: a quantity this small is treated like
        // zero.
        QTest::newRow("tiny quantity") << 0.000001 << 0.000001 << 0.0 << false;
        // The remainder of 0.0000005 is reported as it is, while the fully sent check tolerates
        // it.
        QTest::newRow("within tolerance") << 1.0 << 0.9999995 << 0.0000005 << true;
        QTest::newRow("negative quantity") << -2.0 << 0.0 << 0.0 << false;
    }
    void kitchenQuantities() {
        QFETCH(double, quantity);
        QFETCH(double, sent);
        QFETCH(double, unsent);
        const CartItem line(burger(), quantity, {.sentToKitchenQty = sent});
        QVERIFY(near(line.unsentKitchenQty(), unsent));
        QTEST(line.isFullySentToKitchen(), "fullySent");
    }

    void copyWith() {
        const Product p = burger();
        // Designated initialisers must follow the order in which the fields are declared, so the
        // ones in these calls cannot be freely rearranged. The price of 10 with 10 % off also
        // gives the line a derived amount of 1, checked on the copy below.
        const CartItem line(p, 1,
                            {.customUnitPriceTtc = 10,
                             .discountPercent = 10,
                             .serialNumbers = {"S1"},
                             .variantId = 3,
                             .note = "sans sel",
                             .selectedModifiers = {option("m1", "Sauce", 1)},
                             .seatNumber = 2,
                             .vatRateOverride = 10,
                             .isComp = true,
                             .compReason = "Geste",
                             .lineId = "L9"});
        // An empty set of changes must reproduce the line. Comparing maps and signatures covers
        // many fields at once.
        const CartItem same = line.copyWith({});
        QCOMPARE(same.toMap(), line.toMap());
        QCOMPARE(same.hospitalitySignature(), line.hospitalitySignature());

        // An absent optional means "keep", so passing nullopt does not remove the note. Removing
        // it takes the separate clearNote flag.
        const CartItem more = line.copyWith({.note = std::nullopt, .quantity = 4});
        QCOMPARE(more.quantity(), 4.0);
        QCOMPARE(more.note(), std::optional<QString>("sans sel"));
        QCOMPARE(more.lineId(), std::optional<QString>("L9"));
        QCOMPARE(more.unitPriceTtc(), 10.0);
        QCOMPARE(more.discountPercent(), 10.0);
        QCOMPARE(more.discountAmount(), 1.0);
        QCOMPARE(more.serialNumbers(), QStringList{"S1"});
        QCOMPARE(more.seatNumber(), std::optional<qint64>(2));
        QVERIFY(more.isComp());
        QCOMPARE(more.selectedModifiers().size(), 1);

        // An empty note and an empty option list are real values and replace the old ones, unlike
        // absent ones. One sent out of a quantity of 1 makes the copy fully sent.
        const CartItem changed = line.copyWith({.course = CourseType::dessert,
                                                .customUnitPriceTtc = 14,
                                                .isHeld = true,
                                                .lineId = "L10",
                                                .note = "",
                                                .selectedModifiers = QList<ProductModifier>{},
                                                .sentToKitchenQty = 1});
        QCOMPARE(changed.course(), CourseType::dessert);
        QCOMPARE(changed.unitPriceTtc(), 14.0);
        QVERIFY(changed.isHeld());
        QCOMPARE(changed.lineId(), std::optional<QString>("L10"));
        QCOMPARE(changed.note(), std::optional<QString>(""));
        QVERIFY(changed.selectedModifiers().isEmpty());
        QVERIFY(changed.isFullySentToKitchen());
        // clearNote wins over a note passed in the same call.
        const CartItem noNote = line.copyWith({.clearNote = true, .note = "ignored", .quantity = 2});
        QCOMPARE(noNote.note(), std::nullopt);
        QCOMPARE(noNote.lineId(), std::optional<QString>("L9"));
        QCOMPARE(noNote.quantity(), 2.0);
        // The original is untouched.
        QCOMPARE(line.course(), CourseType::main);
        QCOMPARE(line.selectedModifiers().size(), 1);
    }

    // The signature joins product id, course, options, note, held flag, seat and comp flag with
    // double colons. An absent seat reads 0, and empty options or notes leave their place empty.
    // The variant and lot part is added when at least one is set, with 0 for the other, so plain
    // lines keep the short form.
    void signature_data() {
        QTest::addColumn<int>("variant"); // -1 for none
        QTest::addColumn<int>("lot");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << -1 << -1 << "12::main::::::0::0::0";
        QTest::newRow("variant") << 3 << -1 << "12::main::::::0::0::0::v3::l0";
        QTest::newRow("lot") << -1 << 8 << "12::main::::::0::0::0::v0::l8";
        QTest::newRow("both") << 3 << 8 << "12::main::::::0::0::0::v3::l8";
    }
    void signature() {
        QFETCH(int, variant);
        QFETCH(int, lot);
        const CartItem line(burger(), 1,
                            {.variantId = variant < 0 ? std::nullopt : std::optional<qint64>(variant),
                             .lotId = lot < 0 ? std::nullopt : std::optional<qint64>(lot)});
        QTEST(line.hospitalitySignature(), "expected");
    }

    // The two lines hold the same options in opposite order and have different quantities, yet
    // their signatures match. Options are sorted for the signature and quantity is not part of it,
    // so neither tells two lines apart.
    void signatureIgnoresOptionOrder() {
        const ProductModifier frites = option("m2", "Frites", 0);
        const ProductModifier sauce = option("m1", "Sauce", 1.5);
        const CartItem a(burger(), 1, {.selectedModifiers = {frites, sauce}});
        const CartItem b(burger(), 2, {.selectedModifiers = {sauce, frites}});
        QCOMPARE(a.hospitalitySignature(), QString("12::main::m1:Sauce:1.50|m2:Frites:0.00::::0::0::0"));
        QCOMPARE(b.hospitalitySignature(), a.hospitalitySignature());
        // The option order itself is kept on the line and in its map.
        QCOMPARE(a.selectedModifiers().first().id(), QString("m2"));
        QVERIFY(a.toMap().value("modifiers_json") != b.toMap().value("modifiers_json"));
    }

    void signatureFields() {
        // The custom price, discount, serial, sent quantity, comp reason and line id are set to
        // show that they leave no trace in the signature. The note appears trimmed. 0.125 is exact
        // in binary, so it is a true tie, and it must become 0.13 where rounding half to even
        // would give 0.12.
        const CartItem line(burger(), 1,
                            {.customUnitPriceTtc = 99,
                             .discountPercent = 5,
                             .serialNumber = "S",
                             .note = "  bien cuit ",
                             .course = CourseType::starter,
                             .selectedModifiers = {option("b", "Bacon", -1.5), option("a", "Extra", 0.125),
                                                   option("a", "Extra", 0.125), option("Z", "Ail", 2)},
                             .sentToKitchenQty = 1,
                             .isHeld = true,
                             .seatNumber = 4,
                             .isComp = true,
                             .compReason = "x",
                             .lineId = "L"});
        // Sorted by code unit (upper case first), duplicates kept, halves away
        // from zero, minus sign kept.
        QCOMPARE(
            line.hospitalitySignature(),
            QString("12::starter::Z:Ail:2.00|a:Extra:0.13|a:Extra:0.13|b:Bacon:-1.50::bien cuit::1::4::1"));
    }

    // Values the constructor keeps as given are cleaned when written: identifiers and the lot
    // number are trimmed, and a blank variant label is left out.
    void writtenMap() {
        const CartItem line(burger(), 2,
                            {.serialNumbers = {" A ", "B"},
                             .variantId = 3,
                             .variantLabel = "  ",
                             .lotId = 5,
                             .lotNumber = " LOT-5 ",
                             .course = CourseType::drinks,
                             .isHeld = true,
                             .isComp = true,
                             .lineId = " L1 "});
        const QJsonObject m = line.toMap();
        QCOMPARE(m.value("line_id"), QJsonValue("L1"));
        QCOMPARE(m.value("product_id"), QJsonValue(12));
        QCOMPARE(m.value("product_category"), QJsonValue("Burgers"));
        // Flags are written as the numbers 1 and 0; a JSON true would not compare equal here.
        QCOMPARE(m.value("is_held"), QJsonValue(1));
        QCOMPARE(m.value("is_comp"), QJsonValue(1));
        QCOMPARE(m.value("modifiers_json"), QJsonValue("[]"));
        QCOMPARE(m.value("course"), QJsonValue("drinks"));
        QCOMPARE(m.value("discount_type"), QJsonValue("percentage"));
        // The single serial is the first entry of the cleaned list, so both keys agree.
        QCOMPARE(m.value("serial_number"), QJsonValue("A"));
        QCOMPARE(m.value("serial_numbers"), QJsonValue(QJsonArray{"A", "B"}));
        QCOMPARE(m.value("variant_id"), QJsonValue(3));
        QVERIFY(!m.contains("variant_label"));
        QCOMPARE(m.value("lot_number"), QJsonValue("LOT-5"));
        QCOMPARE(m.value("is_service"), QJsonValue(0));
        // A missing key would read as undefined, and isNull() is false for that. These checks
        // therefore prove that the keys are present with a null value.
        QVERIFY(m.value("note").isNull());
        QVERIFY(m.value("seat_number").isNull());
        QVERIFY(m.value("vat_rate_override").isNull());
        QVERIFY(m.value("comp_reason").isNull());
        // The line is comped, so its total is 0 despite two burgers at 12.
        QCOMPARE(m.value("total_ttc"), QJsonValue(0.0));

        const QJsonObject plain = CartItem(burger(), 1).toMap();
        // The count catches a key added or dropped by accident. Keys such as note are written even
        // when empty, while those listed below appear only when they have a value.
        QCOMPARE(plain.size(), 24);
        QVERIFY(plain.value("serial_number").isNull());
        for (const char *key :
             {"line_id", "serial_numbers", "variant_id", "variant_label", "lot_id", "lot_number"}) {
            QVERIFY2(!plain.contains(key), key);
        }
        // These are the 24 fixed keys plus line_id, serial_numbers, variant_id, lot_id and
        // lot_number. The blank variant label adds none.
        QCOMPARE(m.size(), 29);
        QCOMPARE(line.toJson(), m);
    }

    void roundTrip() {
        // The single serial S0 is not in the list, so it ends up in front of S1 and S2. The amount
        // of 2 off 11 also fills in a percentage; both are then in the map, so reading it back
        // keeps them without recalculating.
        const CartItem line(burger(), 1.5,
                            {.customUnitPriceTtc = 11,
                             .discountAmount = 2,
                             .discountType = DiscountType::amount,
                             .serialNumber = "S0",
                             .serialNumbers = {"S1", "S2"},
                             .variantId = 3,
                             .variantLabel = "XL",
                             .lotId = 4,
                             .lotNumber = "L-4",
                             .note = " sans sel ",
                             .course = CourseType::dessert,
                             .selectedModifiers = {option("m1", "Chantilly", 0.5), option("m0", "Coulis", 0)},
                             .sentToKitchenQty = 1,
                             .isHeld = true,
                             .seatNumber = 3,
                             .vatRateOverride = 10,
                             .compReason = "Client fidèle",
                             .lineId = "L77"});
        const QJsonObject m = line.toMap();
        // Through text, as the master sends it.
        const QJsonObject wire =
            QJsonDocument::fromJson(QJsonDocument(m).toJson(QJsonDocument::Compact)).object();
        // The product passed in still has the catalogue rate of 20 %, so the 10 % has to come from
        // the map.
        const CartItem back = CartItem::fromMap(wire, burger());
        QCOMPARE(back.toMap(), m);
        QCOMPARE(back.hospitalitySignature(), line.hospitalitySignature());
        QCOMPARE(back.selectedModifiers().first().id(), QString("m1"));
        QCOMPARE(back.note(), std::optional<QString>(" sans sel "));
        QCOMPARE(back.serialNumbers(), (QStringList{"S0", "S1", "S2"}));
        // The line's written rate (its override) differs from the catalogue's:
        // the read line's product follows it, the totals stay the same.
        QCOMPARE(back.product().vatRate(), 10.0);
        // Both lines work out the same way: (11 - 2) x 1.5 = 13.5 TTC, and 13.5 / 1.1 is about
        // 12.27 HT. The changed product rate must not apply VAT a second time.
        QVERIFY(near(back.totalHt(), line.totalHt()));
    }
};

// Generates a main() that runs the tests without a GUI application, so no display is needed. The
// .moc include below has to stay, because the Q_OBJECT class is defined in a source file and not
// in a header.
QTEST_GUILESS_MAIN(TestCartItem)
#include "tst_cartitem.moc"
