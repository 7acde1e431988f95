/*
 * Checks how modifier groups and their options are read from JSON maps, matched against a product
 * and put in order for it. JSON text is parsed into Qt values, passed to the static readers, and
 * the getters or the map written back are compared with expected results. A slot whose name ends
 * in _data runs first and fills the rows that the slot without that suffix then fetches one by
 * one. The slots share no state, so their order does not matter.
 */
#include "models/catalogue/ModifierGroup.h"
#include "models/catalogue/ProductModifier.h"
#include "utils/MapReader.h"

#include <QJsonDocument>
#include <QTest>

namespace {
// Text that does not parse, or whose top level is not an object, gives an empty object and no
// error, so a typo in a row would quietly test the defaults.
QJsonObject obj(const QString &json) { return QJsonDocument::fromJson(json.toUtf8()).object(); }
// QJsonDocument takes an object or a list at the top level, not a bare value, so the text is
// wrapped in a list and unwrapped again: 12.7 is parsed as [12.7].
QJsonValue val(const QString &json) {
    return QJsonDocument::fromJson(("[" + json + "]").toUtf8()).array().at(0);
}
// Goes through the constructor and not fromMap(), so the rows of categoryTokens() test matching
// without the map reading step.
ModifierGroup filtered(const QString &filter) { return ModifierGroup({.id = "g", .categoryFilter = filter}); }
QStringList ids(const QList<ModifierGroup> &groups) {
    QStringList out;
    for (const ModifierGroup &g : groups) out << g.id();
    return out;
}
} // namespace

class TestModifiers : public QObject {
    Q_OBJECT
private slots:
    void parseProductIds_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QList<qint64>>("expected");
        // The brackets are stripped, comma, semicolon and bar all split, and the second 12 is
        // dropped: 12, 15, 7.
        QTest::newRow("bracketed mixed separators") << R"("[12, 15;12 | 7]")" << QList<qint64>{12, 15, 7};
        QTest::newRow("unparsable pieces dropped") << R"("12,abc,,15")" << QList<qint64>{12, 15};
        QTest::newRow("leading separators") << R"("  ;|12 ")" << QList<qint64>{12};
        QTest::newRow("real number") << "12.7" << QList<qint64>{12};
        // The text "3" and the number 3 are the same id once read, so one 3 is left; null and "x"
        // are dropped.
        QTest::newRow("list of mixed kinds") << R"(["3", 3, null, "x"])" << QList<qint64>{3};
        // Numbers lose their fraction (2.9 gives 2) and texts are trimmed before reading. No range
        // is enforced, so 0 and -4 stay.
        QTest::newRow("list keeps zero and negatives")
            << R"([0, -4, 2.9, " 5 "])" << QList<qint64>{0, -4, 2, 5};
        QTest::newRow("empty brackets") << R"(" [ ] ")" << QList<qint64>{};
        QTest::newRow("empty text") << R"("")" << QList<qint64>{};
        QTest::newRow("absent") << "null" << QList<qint64>{};
        QTest::newRow("boolean") << "true" << QList<qint64>{};
        // A fraction is cut off when it comes as a JSON number, but the text piece "12.5" is not a
        // whole number and is dropped, leaving 3.
        QTest::newRow("real in text does not parse") << R"("12.5, 3")" << QList<qint64>{3};
    }
    void parseProductIds() {
        QFETCH(QString, json);
        QTEST(ModifierGroup::parseProductIds(val(json)), "expected");
    }

    // product_ids wins when both names hold a value, so [1] hides "4,5". A null counts as absent
    // and lets productIds through.
    void productIdsSecondName() {
        QCOMPARE(ModifierGroup::fromMap(obj(R"({"productIds":"4,5"})"), {}).productIds(),
                 (QList<qint64>{4, 5}));
        QCOMPARE(ModifierGroup::fromMap(obj(R"({"product_ids":[1],"productIds":"4,5"})"), {}).productIds(),
                 (QList<qint64>{1}));
        QCOMPARE(ModifierGroup::fromMap(obj(R"({"product_ids":null,"productIds":[9]})"), {}).productIds(),
                 (QList<qint64>{9}));
    }

    // A numeric id becomes text. With no filter and no product ids the group is global, and by
    // default it is required with 0 to 1 selections.
    void groupDefaultsAndFlags() {
        const ModifierGroup d = ModifierGroup::fromMap(obj(R"({"id":7,"name":"Cuisson"})"), {});
        QCOMPARE(d.id(), QString("7"));
        QVERIFY(d.isRequired());
        QCOMPARE(d.minSelections(), qint64(0));
        QCOMPARE(d.maxSelections(), qint64(1));
        QVERIFY(!d.categoryFilter());
        QVERIFY(d.isGlobal());

        QVERIFY(!ModifierGroup::fromMap(obj(R"({"is_required":0})"), {}).isRequired());
        QVERIFY(ModifierGroup::fromMap(obj(R"({"is_required":2})"), {}).isRequired());
        // Selection counts are cut down to whole numbers, 1.9 to 1, where text is refused (see
        // typeErrors_data).
        QCOMPARE(
            ModifierGroup::fromMap(obj(R"({"min_selections":1.9,"max_selections":3})"), {}).minSelections(),
            qint64(1));

        // Options come in beside the map and not from it, so even an empty map gives a group with
        // one modifier.
        const QList<ProductModifier> options{ProductModifier({.id = "m1", .name = "Saignant"})};
        QCOMPARE(ModifierGroup::fromMap(obj("{}"), options).modifiers().size(), 1);
    }

    // The client turns booleans into 1/0 before reading; anything else of the
    // wrong kind is a type error.
    void typeErrors_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("isGroup");
        QTest::newRow("is_required boolean") << R"({"is_required":true})" << true;
        QTest::newRow("is_required text") << R"({"is_required":"1"})" << true;
        // The flag must be a whole number: 0.5 is refused, though a fraction is accepted for
        // min_selections.
        QTest::newRow("is_required fraction") << R"({"is_required":0.5})" << true;
        QTest::newRow("max_selections text") << R"({"max_selections":"2"})" << true;
        QTest::newRow("is_default boolean") << R"({"is_default":false})" << false;
        QTest::newRow("price_delta text") << R"({"price_delta":"1.5"})" << false;
        QTest::newRow("max_qty text") << R"({"max_qty":"2"})" << false;
    }
    void typeErrors() {
        QFETCH(QString, json);
        QFETCH(bool, isGroup);
        if (isGroup) {
            // Passes when MapReadError is thrown; a normal return or an unrelated exception fails
            // the row.
            QVERIFY_THROWS_EXCEPTION(MapReadError, ModifierGroup::fromMap(obj(json), {}));
        } else {
            QVERIFY_THROWS_EXCEPTION(MapReadError, ProductModifier::fromMap(obj(json)));
        }
    }

    void optionReadAndWrite() {
        const ProductModifier d = ProductModifier::fromMap(obj(R"({"id":"m1","group_id":3,"name":"Sauce"})"));
        QCOMPARE(d.groupId(), QString("3"));
        QVERIFY(d.isDefault());
        QCOMPARE(d.priceDelta(), 0.0);
        QCOMPARE(d.maxQty(), qint64(1));

        // group_id is left out here on purpose of the check below, where it comes back as an empty
        // text.
        const ProductModifier o = ProductModifier::fromMap(
            obj(R"({"id":"m2","name":"Frites","price_delta":1.5,"is_default":0,"max_qty":2.8})"));
        QVERIFY(!o.isDefault());
        QCOMPARE(o.maxQty(), qint64(2));
        const QJsonObject m = o.toMap();
        // Six keys are written even when the source map had fewer. The flag goes out as the number
        // 0, since the reader refuses a JSON boolean.
        QCOMPARE(m.size(), 6);
        QCOMPARE(m.value("is_default"), QJsonValue(0));
        QCOMPARE(m.value("max_qty"), QJsonValue(2));
        QCOMPARE(m.value("price_delta"), QJsonValue(1.5));
        QCOMPARE(m.value("group_id"), QJsonValue(""));
        // Reading the written map and writing it again must give the same map, so the two
        // directions have to change together.
        QCOMPARE(ProductModifier::fromMap(m).toMap(), m);
    }

    void categoryTokens_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("matches");
        // After trimming and lower-casing, containment counts in either direction: "pizzas"
        // contains "pizza" here, and the next row has the token inside the category.
        QTest::newRow("category inside token") << "  Pizzas "
                                               << "pizza" << true;
        QTest::newRow("token inside category") << "Pizzas"
                                               << "Pizzas au feu de bois" << true;
        QTest::newRow("accent folded in category") << "entree"
                                                   << "Entrées" << true;
        // One matching token is enough: "Entrées" fails, "Desserts" matches.
        QTest::newRow("second token, upper case") << "Entrées;Desserts"
                                                  << "DESSERTS" << true;
        QTest::newRow("upper-case accent folded") << "entrees"
                                                  << "ENTRÉES" << true;
        QTest::newRow("cedilla and circumflex") << "Crêpes|Glaçons"
                                                << "glacons" << true;
        QTest::newRow("trema on i folded") << "maïs"
                                           << "Mais" << true;
        // Folding does not cover every accent: ï becomes i in the row above, but ë stays, so
        // "noël" and "noel" differ.
        QTest::newRow("trema on e kept") << "Noël"
                                         << "noel" << false;
        QTest::newRow("oe ligature kept") << "oeufs"
                                          << "Œufs" << false;
        QTest::newRow("no shared text") << "Burgers, Wraps"
                                        << "Salades" << false;
        // An empty text is contained in every text, so a blank category has to be refused before
        // the containment test. The same holds for blank tokens in the next two rows.
        QTest::newRow("blank category") << "Pizzas"
                                        << "   " << false;
        QTest::newRow("separators only") << ";;"
                                         << "Pizzas" << false;
        QTest::newRow("blank pieces skipped") << " , ;Salades"
                                              << "salades composees" << true;
    }
    void categoryTokens() {
        QFETCH(QString, filter);
        QFETCH(QString, category);
        QFETCH(bool, matches);
        const ModifierGroup g = filtered(filter);
        QVERIFY(g.hasCategoryFilter());
        // The group lists no product ids, so 99 cannot match and the category decides alone.
        QCOMPARE(g.matchesProduct(category, 99), matches);
    }

    // A filter of separators still counts as a filter although it holds no token. No category can
    // match it, so the group applies through its product ids: 5 matches, 6 does not.
    void separatorOnlyFilterIsNotGlobal() {
        const ModifierGroup g =
            ModifierGroup::fromMap(obj(R"({"category_filter":";;","product_ids":"5"})"), {});
        QVERIFY(g.hasCategoryFilter());
        QVERIFY(!g.isGlobal());
        QVERIFY(g.matchesProduct("Pizzas", 5));
        QVERIFY(!g.matchesProduct("Pizzas", 6));

        // A blank filter is no filter at all.
        const ModifierGroup blank = ModifierGroup::fromMap(obj(R"({"category_filter":"   "})"), {});
        QVERIFY(!blank.categoryFilter());
        QVERIFY(blank.isGlobal());
        QVERIFY(blank.matchesProduct("", 0));
    }

    // Groups naming the product id come first, then those matching by category, then the rest;
    // ties keep their input order. For "Burgers" and 42, C and D match by id, B by category, and A
    // is global. D matches both ways but gains nothing by it, so it stays behind C.
    void sortForProduct() {
        const ModifierGroup a({.id = "A"});
        const ModifierGroup b({.id = "B", .categoryFilter = "Burgers"});
        const ModifierGroup c({.id = "C", .productIds = {3, 42}});
        const ModifierGroup d({.id = "D", .categoryFilter = "burger", .productIds = {42}});
        const ModifierGroup e({.id = "E", .categoryFilter = "Pizzas"});
        const ModifierGroup f({.id = "F", .productIds = {1}});
        const QList<ModifierGroup> input{a, b, c, d, e, f};
        QCOMPARE(ids(ModifierGroup::sortForProduct({a, b, c, d}, "Burgers", 42)),
                 (QStringList{"C", "D", "B", "A"}));
        // Groups that do not match are not removed: they keep their order among the rest.
        QCOMPARE(ids(ModifierGroup::sortForProduct(input, "Burgers", 42)),
                 (QStringList{"C", "D", "B", "A", "E", "F"}));
        // The same input with another product: F lists id 1, E matches "Pizzas", and the other
        // four follow as given.
        QCOMPARE(ids(ModifierGroup::sortForProduct(input, "Pizzas", 1)),
                 (QStringList{"F", "E", "A", "B", "C", "D"}));
        QVERIFY(ModifierGroup::sortForProduct({}, "Burgers", 42).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestModifiers)
#include "tst_modifiers.moc"
