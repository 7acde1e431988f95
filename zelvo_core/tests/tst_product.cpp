/*
 * Checks how catalogue products and categories are read from JSON maps, with fallback keys,
 * numbers sent as text and values that do not parse, and how a product is written back. Many cases
 * are tables: a function ending in _data fills rows, and the function of the same name without the
 * suffix runs once per row. Rows carry JSON text, which goes through obj() and fromMap() before
 * the getters are compared. The tests share no state, so they do not depend on their order.
 */
#include "models/catalogue/PosCategory.h"
#include "models/catalogue/Product.h"

#include <QJsonDocument>
#include <QTest>

namespace {
// Text that is not valid JSON, or not an object, comes back as an empty object. A typo in a row
// therefore looks like a map without keys and can pass where defaults are expected.
QJsonObject obj(const QString &json) { return QJsonDocument::fromJson(json.toUtf8()).object(); }
} // namespace

class TestProduct : public QObject {
    Q_OBJECT
private slots:
    void defaults() {
        const Product p = Product::fromMap(QJsonObject());
        QCOMPARE(p.id(), qint64(0));
        QCOMPARE(p.label(), QString());
        QCOMPARE(p.category(), QString("Général"));
        QCOMPARE(p.vatRate(), 20.0);
        QCOMPARE(p.priceTtc(), 0.0);
        QCOMPARE(p.priceHt(), 0.0);
        QCOMPARE(p.isService(), qint64(0));
        // The first three are optionals, so the check is for absence and not for an empty text or
        // a zero id.
        QVERIFY(!p.barcode());
        QVERIFY(!p.supplierId());
        QVERIFY(!p.kitchenStation());
        QVERIFY(!p.is86());
        QVERIFY(!p.hasVariants());

        // Null counts as absent everywhere.
        const Product n = Product::fromMap(obj(R"({"category":null,"vat_rate":null,"label":null})"));
        QCOMPARE(n.category(), QString("Général"));
        QCOMPARE(n.vatRate(), 20.0);
        QCOMPARE(n.label(), QString());
    }

    // The second names of the ERP and the number-before-text order of the chains.
    void keyChains_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<double>("priceHt");
        QTest::addColumn<double>("vatRate");
        QTest::addColumn<double>("costPriceHt");
        QTest::newRow("price only") << R"({"price":12})" << 12.0 << 20.0 << 0.0;
        // A chain is searched for a number under its keys before text is considered: price_ht
        // holds text, so 12 is taken and not 9.5.
        QTest::newRow("number under price beats text under price_ht")
            << R"({"price_ht":"9.5","price":12})" << 12.0 << 20.0 << 0.0;
        QTest::newRow("price_ht text alone") << R"({"price_ht":"9.5"})" << 9.5 << 20.0 << 0.0;
        // At 20 % a price of 12 with tax would give 10 without; the reader leaves 0 instead of
        // working it out.
        QTest::newRow("never derived from TTC") << R"({"price_ttc":12})" << 0.0 << 20.0 << 0.0;
        QTest::newRow("tva_tx text") << R"({"tva_tx":"5.5"})" << 0.0 << 5.5 << 0.0;
        QTest::newRow("decimal comma does not parse") << R"({"vat_rate":"7,5"})" << 0.0 << 20.0 << 0.0;
        // Zero is a real rate. The default of 20 stands in for a rate that is absent or
        // unreadable.
        QTest::newRow("zero rate") << R"({"vat_rate":0})" << 0.0 << 0.0 << 0.0;
        // Among texts the first key present settles the result: "x" does not parse, so the default
        // 20 applies although tva_tx holds a usable 10.
        QTest::newRow("unparsable text hides the second key")
            << R"({"vat_rate":"x","tva_tx":"10"})" << 0.0 << 20.0 << 0.0;
        QTest::newRow("pmp last") << R"({"pmp":3.2})" << 0.0 << 20.0 << 3.2;
        QTest::newRow("number under pmp beats text under cost_price_ht")
            << R"({"cost_price_ht":"4","pmp":3.2})" << 0.0 << 20.0 << 3.2;
        // cost_price stands before pmp, and its blanks are trimmed before parsing, which gives 4.5
        // and not 3.2.
        QTest::newRow("text of the first present cost key")
            << R"({"cost_price":" 4.5 ","pmp":"3.2"})" << 0.0 << 20.0 << 4.5;
    }
    void keyChains() {
        // The expected columns are not fetched, since QTEST looks them up by the name in its
        // second argument.
        QFETCH(QString, json);
        const Product p = Product::fromMap(obj(json));
        QTEST(p.priceHt(), "priceHt");
        QTEST(p.vatRate(), "vatRate");
        QTEST(p.costPriceHt(), "costPriceHt");
    }

    void pricesAsNumericText() {
        const Product p =
            Product::fromMap(obj(R"({"price_ttc":" 12.50 ","price_ht":"10.4166","stock_reel":"-3",
            "min_stock_alert":"2","price_wholesale":"8.1","pack_qty":"6","pack_price_ttc":"60"})"));
        QCOMPARE(p.priceTtc(), 12.5);
        QCOMPARE(p.priceHt(), 10.4166);
        QCOMPARE(p.stockReel(), -3.0);
        QCOMPARE(p.minStockAlert(), 2.0);
        QCOMPARE(p.priceWholesale(), 8.1);
        QCOMPARE(p.packQty(), 6.0);
        QCOMPARE(p.packPriceTtc(), 60.0);

        // These values fail in different ways and all read as 0. Qt's own text conversion accepts
        // "nan" as a number, so the reader has to turn it down itself, or the stock would spoil
        // the sums it enters.
        const Product bad =
            Product::fromMap(obj(R"({"price_ttc":"12,50","stock_reel":"nan","min_stock_alert":"x",)"
                                 R"("pack_qty":true,"pack_price_ttc":[]})"));
        QCOMPARE(bad.priceTtc(), 0.0);
        QCOMPARE(bad.stockReel(), 0.0);
        QCOMPARE(bad.minStockAlert(), 0.0);
        QCOMPARE(bad.packQty(), 0.0);
        QCOMPARE(bad.packPriceTtc(), 0.0);
    }

    void ids_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<qint64>("supplierId"); // -1 for none
        // A negative id is kept, so -7 is a real supplier. A supplier of -1 could not be told from
        // none in this table.
        QTest::newRow("text id") << R"({"id":"42","supplier_id":" -7 "})" << qint64(42) << qint64(-7);
        QTest::newRow("integer id") << R"({"id":42,"supplier_id":5})" << qint64(42) << qint64(5);
        // Qt's reader keeps 42.0 as the integer 42, so it reads as 42 (a true
        // real such as 42.5 does not parse).
        QTest::newRow("whole real") << R"({"id":42.0})" << qint64(42) << qint64(-1);
        // A fraction is refused and not cut down: 42.5 gives 0 and not 42. The id falls back to 0,
        // the optional supplier to none.
        QTest::newRow("fraction") << R"({"id":42.5,"supplier_id":1.5})" << qint64(0) << qint64(-1);
        QTest::newRow("unparsable") << R"({"id":"x","supplier_id":"x"})" << qint64(0) << qint64(-1);
        QTest::newRow("absent") << R"({})" << qint64(0) << qint64(-1);
    }
    void ids() {
        QFETCH(QString, json);
        QFETCH(qint64, supplierId);
        const Product p = Product::fromMap(obj(json));
        QTEST(p.id(), "id");
        QCOMPARE(p.supplierId().value_or(-1), supplierId);
    }

    void barcodes_data() {
        // The value is raw JSON: rows for text carry their own quotes, while the number row goes
        // in bare.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected"); // null for none
        QTest::newRow("trimmed") << R"(" 3017620422003 ")"
                                 << "3017620422003";
        QTest::newRow("NULL") << R"("NULL")" << QString();
        QTest::newRow("null text any case") << R"(" Null ")" << QString();
        QTest::newRow("blank") << R"("  ")" << QString();
        QTest::newRow("number") << "12345"
                                << "12345";
    }
    void barcodes() {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        // arg() replaces both %1 marks, so the two barcode keys receive the same value.
        const Product p = Product::fromMap(obj(QString(R"({"barcode":%1,"pack_barcode":%1})").arg(value)));
        QCOMPARE(p.barcode().value_or(QString()), expected);
        // The comparison through value_or cannot tell an empty text from none; this one does.
        QCOMPARE(p.barcode().has_value(), !expected.isNull());
        QCOMPARE(p.packBarcode(), p.barcode());
    }

    void isService_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("fk_product_type text") << R"({"fk_product_type":"1"})" << qint64(1);
        QTest::newRow("type number") << R"({"type":1})" << qint64(1);
        QTest::newRow("type text 0") << R"({"type":"0"})" << qint64(0);
        // A boolean is not taken as an answer and the search goes on to the other keys. With none
        // of them present the result is 0; with type "1", as in the next row, it is 1.
        QTest::newRow("boolean is_service falls through") << R"({"is_service":true})" << qint64(0);
        QTest::newRow("boolean then type") << R"({"is_service":true,"type":"1"})" << qint64(1);
        // The fraction is dropped here, unlike ids, where a fraction is refused.
        QTest::newRow("truncated") << R"({"is_service":1.7})" << qint64(1);
        QTest::newRow("number wins over type") << R"({"is_service":0,"fk_product_type":1})" << qint64(0);
        // Text is compared untrimmed, in contrast to prices and ids.
        QTest::newRow("padded text is not 1") << R"({"fk_product_type":" 1"})" << qint64(0);
    }
    void isService() {
        QFETCH(QString, json);
        QTEST(Product::fromMap(obj(json)).isService(), "expected");
    }

    void flags_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("expected");
        // Flags are true for the number 1 or a JSON true. Text "1" and the number 2 give false, so
        // this is stricter than a test for non-zero.
        QTest::newRow("1") << "1" << true;
        QTest::newRow("1.0") << "1.0" << true;
        QTest::newRow("true") << "true" << true;
        QTest::newRow("text 1") << R"("1")" << false;
        QTest::newRow("2") << "2" << false;
        QTest::newRow("0") << "0" << false;
    }
    void flags() {
        QFETCH(QString, value);
        QFETCH(bool, expected);
        const Product p = Product::fromMap(
            obj(QString(R"({"is_86":%1,"track_imei":%1,"track_lots":%1,"has_variants":%1})").arg(value)));
        QCOMPARE(p.is86(), expected);
        QCOMPARE(p.trackImei(), expected);
        QCOMPARE(p.trackLots(), expected);
        QCOMPARE(p.hasVariants(), expected);
    }

    void imagePaths_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected"); // null for none
        QTest::newRow("bundled picture") << R"("assets/images/products/burger.png")" << QString();
        QTest::newRow("trimmed") << R"("  media/burger.png ")"
                                 << "media/burger.png";
        // Blanks go first and the bundled folder is tested afterwards; in the other order this
        // path would slip through.
        QTest::newRow("bundled after trimming") << R"(" assets/images/products/x.png")" << QString();
        QTest::newRow("blank") << R"("   ")" << QString();
        QTest::newRow("absent") << "null" << QString();
    }
    void imagePaths() {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        const Product p = Product::fromMap(obj(QString(R"({"image_path":%1})").arg(value)));
        QCOMPARE(p.imagePath().value_or(QString()), expected);
        QCOMPARE(p.imagePath().has_value(), !expected.isNull());
        // Reading has already trimmed the path and dropped bundled ones, so nothing is left for
        // effectiveImagePath() to change.
        QCOMPARE(p.effectiveImagePath(), p.imagePath());
    }

    void effectiveImagePathOfBuiltProduct() {
        // Products built by the client (demo, set menus) may carry a bundled path.
        const Product p({.label = "Burger", .imagePath = " assets/images/products/burger.png"});
        // The constructor keeps a bundled path; the filter sits in effectiveImagePath(), which
        // trims and then rejects that folder.
        QVERIFY(p.imagePath());
        QVERIFY(!p.effectiveImagePath());
        QCOMPARE(Product({.imagePath = " a.png "}).effectiveImagePath(), std::optional<QString>("a.png"));
    }

    // Copies share their fields; a copy changed through copyWith leaves the
    // original alone, and a product moved from still reads as one.
    void copiesAreValues() {
        Product::Fields fields;
        fields.id = 7;
        fields.label = QStringLiteral("Tajine");
        fields.priceTtc = 20;
        const Product original(fields);
        Product copy = original;
        const Product changed = copy.copyWith({.label = QStringLiteral("Couscous")});
        QCOMPARE(original.label(), QStringLiteral("Tajine"));
        QCOMPARE(copy.label(), QStringLiteral("Tajine"));
        QCOMPARE(changed.label(), QStringLiteral("Couscous"));
        QCOMPARE(changed.id(), qint64(7));
        // The move must leave copy readable, so it has to act like a copy. Taking the shared
        // fields away would leave the later label() call with nothing to read.
        const Product taken = std::move(copy);
        QCOMPARE(taken.priceTtc(), 20.0);
        QCOMPARE(copy.label(), QStringLiteral("Tajine")); // NOLINT(bugprone-use-after-move): what this checks
        const Product blank;
        QCOMPARE(blank.category(), QStringLiteral("Général"));
        QCOMPARE(blank.vatRate(), 20.0);
    }

    void copyWithChangesOnlyWhatIsGiven() {
        const Product p(
            {.id = 7, .label = "Burger", .priceTtc = 12, .priceHt = 10, .vatRate = 20, .stockReel = 4});
        // Changing the price with tax does not recompute the one without: 14 at 20 % would be
        // about 11.67, yet 10 stays.
        const Product c = p.copyWith({.priceTtc = 14});
        QCOMPARE(c.priceTtc(), 14.0);
        QCOMPARE(c.priceHt(), 10.0);
        QCOMPARE(c.label(), QString("Burger"));
        // Comparing whole maps with one key replaced catches a change in any other written field.
        QJsonObject expected = p.toMap();
        expected["price_ttc"] = 14.0;
        QCOMPARE(c.toMap(), expected);

        // A stock of 0 is a given value, not a missing one, so it replaces 4. Designated
        // initializers follow declaration order; is86 before label shows that copyWith takes a
        // type of its own and not Product::Fields, where label comes first.
        const Product all =
            p.copyWith({.is86 = true, .label = "Smash", .priceHt = 11, .stockReel = 0, .vatRate = 10});
        QVERIFY(all.is86());
        QCOMPARE(all.label(), QString("Smash"));
        QCOMPARE(all.priceHt(), 11.0);
        QCOMPARE(all.priceTtc(), 12.0);
        QCOMPARE(all.stockReel(), 0.0);
        QCOMPARE(all.vatRate(), 10.0);
        QCOMPARE(all.id(), qint64(7));
        QCOMPARE(p.copyWith({}).toMap(), p.toMap());
    }

    void roundTrip() {
        const Product p({.id = 42,
                         .ref = "BRG-01",
                         .label = "Burger maison",
                         .barcode = "3017620422003",
                         .priceTtc = 12.5,
                         .priceHt = 11.3636,
                         .vatRate = 10,
                         .costPriceHt = 3.2,
                         .stockReel = -2.5,
                         .isService = 1,
                         .category = "Burgers",
                         .subcategory = "Boeuf",
                         .subsubcategory = "Classiques",
                         .colorHex = "#FF8800",
                         .imagePath = "media/burger.png",
                         .supplierId = 9,
                         .supplierName = "Boucherie",
                         .warehouseId = 2,
                         .kitchenStation = "grill",
                         .defaultCourse = "main",
                         .is86 = true,
                         .minStockAlert = 5,
                         .priceWholesale = 9.9,
                         .packBarcode = "PACK-6",
                         .packQty = 6,
                         .packPriceTtc = 70,
                         .trackImei = true,
                         .trackLots = false,
                         .hasVariants = true});
        const QJsonObject m = p.toMap();
        // One key per field set above. A new field that is written to the map changes this count
        // and the one for the empty product below.
        QCOMPARE(m.size(), 29);
        // Flags go out as the numbers 1 and 0; a JSON boolean would not compare equal to them.
        QCOMPARE(m.value("is_86"), QJsonValue(1));
        QCOMPARE(m.value("track_lots"), QJsonValue(0));
        QCOMPARE(m.value("is_service"), QJsonValue(1));
        // Second names are accepted on reading but not written back.
        QVERIFY(!m.contains("price"));
        QVERIFY(!m.contains("tva_tx"));
        // Through text too, as the map travels.
        const QJsonObject again =
            QJsonDocument::fromJson(QJsonDocument(m).toJson(QJsonDocument::Compact)).object();
        QCOMPARE(Product::fromMap(again).toMap(), m);

        // Every optional field none is written as null and read back as none.
        const QJsonObject empty = Product().toMap();
        QCOMPARE(empty.size(), 29);
        QVERIFY(empty.value("barcode").isNull());
        QVERIFY(empty.value("supplier_id").isNull());
        QCOMPARE(Product::fromMap(empty).toMap(), empty);
    }

    void categories_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("displayOrder");
        // Unlike prices, the text "3" is not parsed and the order stays 0.
        QTest::newRow("numeric text is no order") << R"({"name":"Pizzas","display_order":"3"})"
                                                  << "Pizzas" << qint64(0);
        QTest::newRow("truncated") << R"({"name":"Pizzas","display_order":2.9})"
                                   << "Pizzas" << qint64(2);
        QTest::newRow("no name") << R"({"display_order":4})"
                                 << "" << qint64(4);
        // A number as name becomes text, while a boolean is no number and leaves the order at 0.
        QTest::newRow("boolean order") << R"({"name":5,"display_order":true})"
                                       << "5" << qint64(0);
    }
    void categories() {
        QFETCH(QString, json);
        const PosCategory c = PosCategory::fromMap(obj(json));
        QTEST(c.name(), "name");
        QTEST(c.displayOrder(), "displayOrder");
    }
};

// Runs on a core application, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestProduct)
#include "tst_product.moc"
