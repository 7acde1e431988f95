// Set menus' rules: the made-up product id of a set menu, the products each
// slot offers, the line's product and note, and the picker's choices.
#include "rules/WaiterComboRules.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {

// Builds a dish with only the fields the set menu rules look at here. The price is 10 for every
// dish, so it can't be mistaken for the 22 of the set menu.
Product product(qint64 id, const QString &label, const QString &category, bool is86 = false) {
    return Product(
        Product::Fields{.id = id, .label = label, .priceTtc = 10, .category = category, .is86 = is86});
}

// Six dishes, with traps: the category of dish 2 has blanks and capitals while dish 6 has the
// plain spelling, and dish 4 is 86, which leaves the tajine as the one main on offer. The expected
// ids in the tests below depend on this order and on these ids.
QList<Product> menu() {
    return {product(1, "Tajine", "Plats"),           product(2, "Thé à la menthe", " BOISSONS "),
            product(3, "Salade niçoise", "Entrées"), product(4, "Couscous", "Plats", true),
            product(5, "Crème brûlée", "Desserts"),  product(6, "Jus d'orange", "Boissons")};
}

ComboSlot slot(const QJsonObject &map) { return ComboSlot::fromMap(map); }

// Keeps the order of the products, so comparing its result checks the order as well as the
// content.
QList<qint64> ids(const QList<Product> &products) {
    QList<qint64> out;
    for (const Product &p : products) out << p.id();
    return out;
}

// Id, name and price stay the same whatever the slots, so each set menu built here has the made-up
// product id -813236. VAT is a parameter because the price before tax is derived from it.
ComboMenu combo(const QJsonArray &slotList, double vat = 10) {
    return ComboMenu::fromMap(QJsonObject{{"id", "menu-midi"},
                                          {"name", "Menu midi"},
                                          {"category", "Formules"},
                                          {"price_ttc", 22},
                                          {"vat_rate", vat},
                                          {"image_path", "media/menu.png"},
                                          {"slots", slotList}});
}

} // namespace

class TestComboRules : public QObject {
    Q_OBJECT
private slots:
    // The expected ids are written out as literals, not computed, so any change to the derivation
    // shows up here. The id goes to the master as the line's product_id, so it has to stay the
    // same for a given set menu.
    void productId_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("expected");
        // An empty id is no special case: it too gets an id within the range.
        QTest::newRow("empty") << QString() << qint64(-556261);
        QTest::newRow("abc") << QStringLiteral("abc") << qint64(-140331);
        // Case, blanks and accents are the id's own: no trimming, no folding.
        QTest::newRow("upper case") << QStringLiteral("ABC") << qint64(-186763);
        // Unlike a category, which is trimmed before it is compared, an id with blanks around it
        // is a different id from "abc".
        QTest::newRow("blanks kept") << QStringLiteral(" abc ") << qint64(-696355);
        QTest::newRow("Latin-1, one byte") << QStringLiteral("\u00ff") << qint64(-394606);
        QTest::newRow("Latin-1 accent") << QStringLiteral("é") << qint64(-707940);
        // U+015D goes in as 0x5D, then 0x01. Swapping the two bytes would give another id.
        QTest::newRow("above 255: low byte then high byte") << QStringLiteral("ŝ") << qint64(-605707);
        QTest::newRow("CJK") << QStringLiteral("日本") << qint64(-684234);
        QTest::newRow("accents in a name") << QStringLiteral("Formule été") << qint64(-483381);
        // A character outside the BMP is a surrogate pair: two code units.
        QTest::newRow("non-BMP") << QString::fromUtf8("\xF0\x9F\x8D\xBD") << qint64(-730857);
        // The literal is cut before the b because b is a hex digit: written in one piece, it would
        // be read as part of the \xBD escape.
        QTest::newRow("non-BMP inside") << QString::fromUtf8("a\xF0\x9F\x8D\xBD"
                                                             "b")
                                        << qint64(-248358);
        QTest::newRow("plain id") << QStringLiteral("menu-midi") << qint64(-813236);
    }
    void productId() {
        QFETCH(QString, id);
        QFETCH(qint64, expected);
        const qint64 got = WaiterComboRules::deterministicComboProductId(id);
        QCOMPARE(got, expected);
        // The range holds 800,000 values, all negative, so a made-up id never equals a positive
        // product id. Two different set menu ids may still land on the same value.
        QVERIFY(got >= -819999 && got <= -20000);
    }

    void offered_data() {
        QTest::addColumn<QJsonObject>("slotMap");
        QTest::addColumn<QList<qint64>>("expected");
        // Listed ids win over the category: "Desserts" alone would give only 5, yet 1 is offered
        // too. The list says 5, 4, 1, but the result follows the menu, and 4 drops out as 86.
        QTest::newRow("listed ids, whatever the category, in menu order, 86 left out")
            << QJsonObject{{"name", "Plat"},
                           {"allowed_category", "Desserts"},
                           {"allowed_product_ids", QJsonArray{5, 4, 1}}}
            << QList<qint64>{1, 5};
        // "  boissons" matches both " BOISSONS " (2) and "Boissons" (6).
        QTest::newRow("a category, trimmed and lower-cased on both sides")
            << QJsonObject{{"name", "Boisson"}, {"allowed_category", "  boissons"}} << QList<qint64>{2, 6};
        QTest::newRow("neither: every product not 86")
            << QJsonObject{{"name", "Au choix"}} << QList<qint64>{1, 2, 3, 5, 6};
        QTest::newRow("a blank category counts as none")
            << QJsonObject{{"name", "Au choix"}, {"allowed_category", "   "}} << QList<qint64>{1, 2, 3, 5, 6};
        QTest::newRow("nothing matches")
            << QJsonObject{{"name", "Vin"}, {"allowed_category", "Vins"}} << QList<qint64>{};
        QTest::newRow("only 86 products listed")
            << QJsonObject{{"name", "Plat"}, {"allowed_product_ids", QJsonArray{4}}} << QList<qint64>{};
    }
    void offered() {
        QFETCH(QJsonObject, slotMap);
        QFETCH(QList<qint64>, expected);
        QCOMPARE(ids(WaiterComboRules::productsForComboSlot(menu(), slot(slotMap))), expected);
    }

    void comboProduct_data() {
        QTest::addColumn<double>("vat");
        QTest::addColumn<double>("priceHt");
        QTest::newRow("VAT 10") << 10.0 << 20.0;
        QTest::newRow("VAT 0: HT is TTC") << 0.0 << 22.0;
    }
    // With VAT at 10 the price before tax is 22 / 1.10 = 20. The division is done in floating
    // point, hence the tolerance instead of an exact comparison.
    void comboProduct() {
        QFETCH(double, vat);
        QFETCH(double, priceHt);
        const Product p = WaiterComboRules::comboProduct(combo({}, vat));
        QCOMPARE(p.id(), qint64(-813236));
        QCOMPARE(p.ref(), QStringLiteral("FORMULE-MENU-MIDI"));
        QCOMPARE(p.label(), QStringLiteral("Menu midi"));
        QCOMPARE(p.priceTtc(), 22.0);
        QVERIFY(qAbs(p.priceHt() - priceHt) < 1e-9);
        QCOMPARE(p.vatRate(), vat);
        QCOMPARE(p.costPriceHt(), 0.0);
        QCOMPARE(p.stockReel(), 999.0);
        QCOMPARE(p.isService(), qint64(1));
        QCOMPARE(p.category(), QStringLiteral("Formules"));
        QCOMPARE(p.imagePath(), std::optional<QString>(QStringLiteral("media/menu.png")));
        QVERIFY(!p.is86());
        QVERIFY(!p.kitchenStation());
        QVERIFY(!p.defaultCourse());
        QVERIFY(!p.barcode());
    }

    void note_data() {
        QTest::addColumn<QList<Product>>("chosen");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("names then ids")
            << QList<Product>{menu().at(2), menu().at(0), menu().at(1)}
            << std::optional<QString>(
                   QStringLiteral("Salade niçoise + Tajine + Thé à la menthe [COMBO_IDS:3,1,2]"));
        // No choice gives an absent note, not an empty string; the optional type of the column
        // keeps the two apart.
        QTest::newRow("no choice: no note") << QList<Product>{} << std::optional<QString>();
        // With no names to join, the note starts at the bracket, with no blank before it.
        QTest::newRow("products without a label: the ids alone")
            << QList<Product>{product(9, QString(), "Plats")}
            << std::optional<QString>(QStringLiteral("[COMBO_IDS:9]"));
    }
    void note() {
        QFETCH(QList<Product>, chosen);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(WaiterComboRules::comboNote(chosen), expected);
    }

    // The line is priced at the set menu's 22, not at the tajine's 10. The set menu has no slots
    // here, so comboLine takes the chosen products as given without matching them to slots.
    void line() {
        const CartItem l = WaiterComboRules::comboLine(combo({}), {menu().at(0)});
        QCOMPARE(l.quantity(), 1.0);
        QCOMPARE(l.unitPriceTtc(), 22.0);
        QCOMPARE(l.course(), CourseType::main);
        QCOMPARE(l.note(), std::optional<QString>(QStringLiteral("Tajine [COMBO_IDS:1]")));
        QVERIFY(l.selectedModifiers().isEmpty());
        QVERIFY(!l.isHeld());
        QCOMPARE(l.product().id(), qint64(-813236));
    }

    void selection() {
        const ComboMenu menuOfThree = combo(QJsonArray{
            QJsonObject{{"name", "Entrée"}, {"allowed_category", "Entrées"}},
            QJsonObject{{"name", "Plat"}, {"allowed_category", "Plats"}},
            QJsonObject{{"name", "Boisson"}, {"allowed_category", "Boissons"}},
            QJsonObject{{"name", "Dessert"}, {"allowed_category", "Desserts"}, {"is_required", false}}});
        QList<QList<Product>> offered;
        // One list of offers per slot, in slot order: the selection finds a slot's offers by its
        // index. Here they are [3], [1], [2, 6] and [5].
        for (const ComboSlot &s : menuOfThree.comboSlots())
            offered << WaiterComboRules::productsForComboSlot(menu(), s);
        WaiterComboSelection selection(menuOfThree, offered);
        // One salad and one tajine on offer: chosen from the start; two drinks: not.
        QVERIFY(selection.isPicked(0, 3));
        QVERIFY(selection.isPicked(1, 1));
        QVERIFY(!selection.pickFor(2));
        // A single offer is chosen from the start in an optional slot too.
        QVERIFY(selection.isPicked(3, 5));
        QVERIFY(!selection.canConfirm());
        // pick takes a position in the slot's offers, while isPicked takes a product id: position
        // 1 of [2, 6] is product 6. It returns true only when the choice changes.
        QVERIFY(selection.pick(2, 1));
        QVERIFY(!selection.pick(2, 1)); // the chosen one stays chosen
        QVERIFY(!selection.pick(2, 5)); // out of the offer
        QVERIFY(selection.canConfirm());
        QVERIFY(selection.pick(2, 0));
        // The drink is now 2, since position 0 replaced 6. The products come out in slot order,
        // not in the order they were picked.
        QCOMPARE(ids(selection.chosen()), (QList<qint64>{3, 1, 2, 5}));
    }

    // Two drinks are on offer, so none is chosen in advance, and the empty slot doesn't hold back
    // the confirmation.
    void optionalSlotsMayStayEmpty() {
        const ComboMenu optional = combo(QJsonArray{
            QJsonObject{{"name", "Boisson"}, {"allowed_category", "Boissons"}, {"is_required", false}}});
        WaiterComboSelection selection(
            optional, {WaiterComboRules::productsForComboSlot(menu(), optional.comboSlots().at(0))});
        QVERIFY(selection.canConfirm());
        QVERIFY(selection.chosen().isEmpty());
    }

    void requiredSlotWithNothingOfferedNeverConfirms() {
        const ComboMenu empty =
            combo(QJsonArray{QJsonObject{{"name", "Plat"}, {"allowed_product_ids", QJsonArray{4}}}});
        // One slot whose list of offers is empty, which is what the rules give for a slot listing
        // only the 86 couscous. Position 0 is then already out of range.
        WaiterComboSelection selection(empty, {{}});
        QVERIFY(!selection.canConfirm());
        QVERIFY(!selection.pick(0, 0));
        QVERIFY(!selection.canConfirm());
    }
};

QTEST_GUILESS_MAIN(TestComboRules)
#include "tst_comborules.moc"
