// The menu catalogue's rules: the pills' categories, the filter (and its
// index), the note's counts, the line a tap makes and how it merges, the
// modifier groups of a dish and the grid's geometry.
#include "rules/WaiterCatalogueIndex.h"
#include "rules/WaiterCatalogueRules.h"

#include <QTest>

namespace rules = WaiterCatalogueRules;

namespace {

// The ref defaults to empty, so a product made without one can only be found by its label or
// category.
Product product(qint64 id, const QString &label, const QString &category, double price = 10,
                const QString &ref = QString()) {
    return Product(
        Product::Fields{.id = id, .ref = ref, .label = label, .priceTtc = price, .category = category});
}

// Tests pick products by position, which is the id minus 1: at(4) is the tea with id 5. Dish 3 has
// a padded, lower-case category on purpose, to show where blanks and letter case count.
QList<Product> menu() {
    return {product(1, "Salade niçoise", "Entrées", 45, "ENT-01"),
            product(2, "Crème brûlée", "Desserts", 30, "DES-02"),
            product(3, "Coca-Cola", " boissons ", 15, "BX-12"),
            product(4, "Tajine poulet", "Plats", 70, "PL-04"),
            product(5, "Thé à la menthe", "Boissons", 12, "BX-20"),
            product(6, "Salade César", "Entrées", 50)};
}

QList<qint64> idsOf(const QList<Product> &products) {
    QList<qint64> ids;
    for (const Product &p : products) ids << p.id();
    return ids;
}

// With neither product ids nor a category filter the group applies to every dish. Passing 0 for
// options makes a group with nothing to choose from, which matching has to drop.
ModifierGroup group(const QString &id, bool required, qint64 minSelections, QList<qint64> productIds = {},
                    std::optional<QString> categoryFilter = std::nullopt, int options = 1) {
    QList<ProductModifier> modifiers;
    for (int i = 0; i < options; ++i)
        modifiers << ProductModifier(ProductModifier::Fields{.id = id + QString::number(i), .groupId = id});
    return ModifierGroup(ModifierGroup::Fields{.id = id,
                                               .name = id,
                                               .categoryFilter = std::move(categoryFilter),
                                               .productIds = std::move(productIds),
                                               .isRequired = required,
                                               .minSelections = minSelections,
                                               .modifiers = modifiers});
}

QStringList groupIds(const QList<ModifierGroup> &groups) {
    QStringList ids;
    for (const ModifierGroup &g : groups) ids << g.id();
    return ids;
}

// Args is filled with designated initialisers, which C++ accepts only in the order the fields are
// declared; keep that order when adding a row.
CartItem line(const Product &p, double quantity, CartItem::Args args = {}) {
    return CartItem(p, quantity, std::move(args));
}

} // namespace

class TestCatalogueRules : public QObject {
    Q_OBJECT
private slots:
    void availableCategories_data() {
        QTest::addColumn<QStringList>("master");
        QTest::addColumn<QList<Product>>("products");
        QTest::addColumn<QStringList>("expected");
        // A master list is taken as it is: "Vide" stays although no product belongs to it, and
        // categories found only in products are not added.
        QTest::newRow("the master's list, in its order")
            << QStringList{"Plats", "Boissons", "Vide"} << menu() << QStringList{"Plats", "Boissons", "Vide"};
        // Names are trimmed but their letter case is kept, so "boissons" and "Boissons" come out
        // as two entries here. The filter is laxer and treats them as one category.
        QTest::newRow("from the products, trimmed, first seen first")
            << QStringList{} << menu() << QStringList{"Entrées", "Desserts", "boissons", "Plats", "Boissons"};
        QTest::newRow("blank categories skipped")
            << QStringList{}
            << QList<Product>{product(1, "A", "  "), product(2, "B", ""), product(3, "C", "Vins")}
            << QStringList{"Vins"};
    }
    void availableCategories() {
        QFETCH(QStringList, master);
        QFETCH(QList<Product>, products);
        QFETCH(QStringList, expected);
        QCOMPARE(rules::availableCategories(master, products), expected);
    }

    void filter_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("expected");
        const QString all = rules::allCategoriesValue();
        QTest::newRow("nothing typed: everything in order") << all << "" << QList<qint64>{1, 2, 3, 4, 5, 6};
        // The query is trimmed before it is tested for emptiness; otherwise three blanks would be
        // searched for as text.
        QTest::newRow("blanks only count as nothing") << all << "   " << QList<qint64>{1, 2, 3, 4, 5, 6};
        QTest::newRow("key trimmed and lower-cased") << all << "  SALADE  " << QList<qint64>{1, 6};
        QTest::newRow("no accent folding") << all << "creme" << QList<qint64>{};
        QTest::newRow("accents typed match") << all << "Crème" << QList<qint64>{2};
        QTest::newRow("ref alone matches") << all << "bx-12" << QList<qint64>{3};
        // Part of a category's name is enough in the search, whereas a pill has to equal the whole
        // name.
        QTest::newRow("category text matches") << all << "dessert" << QList<qint64>{2};
        QTest::newRow("inner spaces of the key kept") << all << "la menthe" << QList<qint64>{5};
        // Both sides are trimmed and compared without case, so the pill finds the cola filed under
        // " boissons " as well as the tea.
        QTest::newRow("pill matches a padded lower-case category") << "Boissons"
                                                                   << "" << QList<qint64>{3, 5};
        QTest::newRow("pill itself trimmed") << " boissons"
                                             << "" << QList<qint64>{3, 5};
        QTest::newRow("pill and search together") << "Entrées"
                                                  << "césar" << QList<qint64>{6};
        QTest::newRow("a pill no product has") << "Pizzas"
                                               << "" << QList<qint64>{};
        QTest::newRow("86 dishes are listed") << all << "tajine" << QList<qint64>{4};
    }
    void filter() {
        QFETCH(QString, category);
        QFETCH(QString, query);
        QFETCH(QList<qint64>, expected);
        QList<Product> products = menu();
        // Dish 4 is sold out in every row, not just the last one, so the full lists above also
        // prove that being 86 does not hide a dish.
        products[3] = products[3].copyWith({.is86 = true});
        QCOMPARE(idsOf(rules::filteredProducts(products, category, query)), expected);
        // The pane's index answers the same.
        QList<qint64> indexed;
        // The index returns positions in the product list, not ids, so they are mapped back before
        // the comparison. Both filters must agree on each row; a change to one of them needs the
        // same change in the other.
        for (int position : WaiterCatalogueIndex(products).filter(category, query))
            indexed << products.at(position).id();
        QCOMPARE(indexed, expected);
    }

    void indexKeepsTheFirstOfARepeatedId() {
        const QList<Product> products{product(7, "Pizza", "Plats"), product(8, "Pâtes", "Plats"),
                                      product(7, "Pizza bis", "Plats")};
        const WaiterCatalogueIndex index(products);
        QCOMPARE(index.size(), 2);
        // Positions 0 and 2 both read "pizza", but they share id 7, so only the first is kept and
        // the size is 2.
        QCOMPARE(index.filter(rules::allCategoriesValue(), "pizza"), QList<int>{0});
    }

    void quantityInCart_data() {
        QTest::addColumn<QList<CartItem>>("items");
        QTest::addColumn<int>("expected");
        const Product tea = menu().at(4);
        const Product other = menu().at(0);
        QTest::newRow("no line") << QList<CartItem>{} << 0;
        QTest::newRow("half a unit counts one") << QList<CartItem>{line(tea, 0.5)} << 1;
        // In doubles 0.1 + 0.2 comes out slightly above 0.3. Parts of units round up, yet such a
        // tiny excess over 2 must not turn the count into 3.
        QTest::newRow("a sum of fractions stays whole") << QList<CartItem>{line(tea, 0.1 + 0.2 + 1.7)} << 2;
        // The tea adds up to 2 + 1 + 1.5 = 4.5, which counts as 5. Being sent, held or offered
        // takes nothing off, and the 4 of the other product stay out.
        QTest::newRow("sent, held and offered lines count")
            << QList<CartItem>{line(tea, 2, {.sentToKitchenQty = 2}), line(tea, 1, {.isHeld = true}),
                               line(tea, 1.5, {.isComp = true}), line(other, 4)}
            << 5;
        // The negative line is skipped rather than subtracted: -2 + 1 would leave nothing, but the
        // expected count is 1.
        QTest::newRow("a negative quantity counts nothing")
            << QList<CartItem>{line(tea, -2), line(tea, 1)} << 1;
    }
    void quantityInCart() {
        QFETCH(QList<CartItem>, items);
        QFETCH(int, expected);
        // 5 is the tea's id. One function counts a single product and the other builds counts for
        // the whole cart; they have to agree. When the cart is empty, value(5) yields 0 because
        // the key is absent.
        QCOMPARE(rules::productQuantityInCart(items, 5), expected);
        QCOMPARE(rules::quantitiesInCart(items).value(5), expected);
    }

    void newLine_data() {
        QTest::addColumn<double>("listPrice");
        QTest::addColumn<double>("effective");
        QTest::addColumn<double>("unitPrice");
        QTest::newRow("list price") << 30.0 << 30.0 << 30.0;
        // 30 - 29.996 = 0.004 is under half a cent, so it counts as rounding noise and the line
        // takes the list price of 30.
        QTest::newRow("within half a cent: the list price") << 30.0 << 29.996 << 30.0;
        QTest::newRow("happy hour price") << 30.0 << 24.0 << 24.0;
        QTest::newRow("a raise is promotional too") << 30.0 << 33.0 << 33.0;
        QTest::newRow("free dish") << 0.0 << 0.0 << 0.0;
        // Negative prices are raised to 0 whichever side they come from, so a new line cannot
        // lower the bill.
        QTest::newRow("negative list price added at 0") << -5.0 << -5.0 << 0.0;
        QTest::newRow("negative effective price added at 0") << 30.0 << -2.0 << 0.0;
    }
    void newLine() {
        QFETCH(double, listPrice);
        QFETCH(double, effective);
        QFETCH(double, unitPrice);
        const CartItem item = rules::newLineFor(product(2, "Crème brûlée", "Desserts", listPrice), effective);
        QCOMPARE(item.quantity(), 1.0);
        QCOMPARE(item.unitPriceTtc(), unitPrice);
        // The course comes from the product's category, here "Desserts"; the caller passes none.
        QCOMPARE(item.course(), CourseType::dessert);
        QCOMPARE(item.sentToKitchenQty(), 0.0);
        // A new line has no id yet and nothing sent, which sets it apart from the existing lines
        // in the merge tests below.
        QVERIFY(!item.lineId());
        QVERIFY(item.totalTtc() >= 0);
    }

    void twoTapsMakeOneLineThenASentLineStartsAnother() {
        const Product tea = menu().at(4);
        QList<CartItem> items = rules::mergeOrAddItem({}, rules::newLineFor(tea, 12));
        items = rules::mergeOrAddItem(items, rules::newLineFor(tea, 12));
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.at(0).quantity(), 2.0);

        // Marks both units as sent. A further unit on that line would mix sent and unsent
        // quantities, so the next tap opens a second line of 1 and leaves the first at 2.
        items[0] = items.at(0).copyWith({.sentToKitchenQty = 2});
        items = rules::mergeOrAddItem(items, rules::newLineFor(tea, 12));
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).quantity(), 2.0);
        QCOMPARE(items.at(1).quantity(), 1.0);
        QCOMPARE(items.at(1).sentToKitchenQty(), 0.0);
    }

    void mergeKeepsTheExistingLine() {
        // A unit added at the happy hour price, then one after it ended: one
        // line, at the promotional price, with its own note and id.
        const Product tea = menu().at(4);
        const CartItem first = rules::newLineFor(tea, 8).copyWith({.lineId = QString("l1")});
        const QList<CartItem> items =
            rules::mergeOrAddItem({line(menu().at(0), 1), first}, rules::newLineFor(tea, 12));
        // The merged line keeps its place after the other product, and the new tap's price of 12
        // gives way to the 8 already on the line.
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(1).quantity(), 2.0);
        QCOMPARE(items.at(1).unitPriceTtc(), 8.0);
        QCOMPARE(items.at(1).lineId(), std::optional<QString>("l1"));
    }

    void linesThatDiffer_data() {
        QTest::addColumn<CartItem>("existing");
        const Product tea = menu().at(4);
        // Set on the held, noted and partly sent rows so that the course is not a second
        // difference; each row should be kept apart for one reason only.
        const CourseType drinks = CourseType::drinks;
        QTest::newRow("held") << line(tea, 1, {.course = drinks, .isHeld = true});
        QTest::newRow("with a note") << line(tea, 1, {.note = QString("sans sucre"), .course = drinks});
        QTest::newRow("another course") << line(tea, 1, {.course = CourseType::dessert});
        // Half a unit sent out of 2 is enough to close the line to merging; it need not be sent in
        // full.
        QTest::newRow("partly sent") << line(tea, 2, {.course = drinks, .sentToKitchenQty = 0.5});
    }
    void linesThatDiffer() {
        QFETCH(CartItem, existing);
        const QList<CartItem> items = rules::mergeOrAddItem({existing}, rules::newLineFor(menu().at(4), 12));
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).quantity(), existing.quantity());
        QCOMPARE(items.at(1).quantity(), 1.0);
    }

    // The sheet was opened on a line of 1; the line moved on while it was open.
    void editedLineApplies_data() {
        QTest::addColumn<double>("currentQuantity");
        QTest::addColumn<double>("currentSent");
        QTest::addColumn<double>("editedQuantity");
        QTest::addColumn<double>("quantity");
        // The sheet's change is applied to the current line: 1 + (3 - 1) = 3 here, and 2 + (3 - 1)
        // = 4 in the next row. In the last row 2 + (1 - 1) = 2, which is also the quantity already
        // sent.
        QTest::newRow("nothing moved: the sheet's quantity") << 1.0 << 0.0 << 3.0 << 3.0;
        QTest::newRow("a unit merged in meanwhile stays") << 2.0 << 0.0 << 3.0 << 4.0;
        QTest::newRow("never below what the kitchen has") << 2.0 << 2.0 << 1.0 << 2.0;
    }
    void editedLineApplies() {
        QFETCH(double, currentQuantity);
        QFETCH(double, currentSent);
        QFETCH(double, editedQuantity);
        QFETCH(double, quantity);
        const Product tea = menu().at(4);
        const CartItem opened = line(tea, 1);
        // These fields belong to the line as it is now. Its id and sent quantity must survive the
        // edit, while its note must not.
        CartItem::Args now;
        now.lineId = QStringLiteral("m7");
        now.sentToKitchenQty = currentSent;
        now.note = QStringLiteral("Bien chaud");
        CartItem::Args sheet;
        sheet.customUnitPriceTtc = 13.5;
        sheet.course = CourseType::dessert;
        sheet.isHeld = true;
        const CartItem result =
            rules::applyEditedLine(opened, line(tea, currentQuantity, now), line(tea, editedQuantity, sheet));
        QCOMPARE(result.quantity(), quantity);
        QCOMPARE(result.sentToKitchenQty(), currentSent);
        QCOMPARE(result.lineId(), std::optional<QString>(QStringLiteral("m7")));
        // The sheet's values: its empty note field clears the note.
        QCOMPARE(result.note(), std::optional<QString>());
        QCOMPARE(result.unitPriceTtc(), 13.5);
        QCOMPARE(result.course(), CourseType::dessert);
        QVERIFY(result.isHeld());
    }

    void matchingGroups() {
        const Product salad = menu().at(0);
        // The list is deliberately out of order. A match by product id comes first, then by
        // category, then the groups for every dish. "no-options" names dish 1 but offers nothing,
        // and "other-product" names another id, so both drop out.
        const QList<ModifierGroup> groups{
            group("global", false, 0),
            group("no-options", true, 1, {1}, std::nullopt, 0),
            group("by-category", false, 0, {}, QString("Entrées")),
            group("other-product", true, 1, {9}),
            group("by-id", false, 0, {1}),
        };
        QCOMPARE(groupIds(rules::matchingModifierGroups(groups, salad)),
                 (QStringList{"by-id", "by-category", "global"}));
        QVERIFY(rules::matchingModifierGroups({}, salad).isEmpty());
    }

    void demandsChoice_data() {
        QTest::addColumn<bool>("required");
        QTest::addColumn<int>("minSelections");
        QTest::addColumn<bool>("expected");
        // Either sign is enough: the required flag with a minimum of 0, or a minimum of 1 on a
        // group not flagged as required.
        QTest::newRow("optional") << false << 0 << false;
        QTest::newRow("required") << true << 0 << true;
        QTest::newRow("one to pick") << false << 1 << true;
    }
    void demandsChoice() {
        QFETCH(bool, required);
        QFETCH(int, minSelections);
        QFETCH(bool, expected);
        const ModifierGroup g = group("g", required, minSelections);
        QCOMPARE(rules::demandsChoice(g), expected);
        // The optional group comes first, so a check that looked only at the first group would
        // fail on the last two rows.
        QCOMPARE(rules::anyDemandsChoice({group("optional", false, 0), g}), expected);
    }

    void priceFlags_data() {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("listPrice");
        QTest::addColumn<bool>("promotional");
        QTest::addColumn<bool>("happyHour");
        QTest::newRow("same") << 20.0 << 20.0 << false << false;
        // A difference of 0.005 still counts as the same price, and one of 0.01 does not.
        QTest::newRow("half a cent below") << 19.995 << 20.0 << false << false;
        QTest::newRow("a cent below") << 19.99 << 20.0 << true << true;
        // Promotional means different in either direction, happy hour only cheaper, so a raise
        // sets the first flag and not the second.
        QTest::newRow("above") << 22.0 << 20.0 << true << false;
    }
    void priceFlags() {
        QFETCH(double, price);
        QFETCH(double, listPrice);
        QFETCH(bool, promotional);
        QFETCH(bool, happyHour);
        QCOMPARE(rules::isPromotional(price, listPrice), promotional);
        QCOMPARE(rules::isHappyHour(price, listPrice), happyHour);
    }

    void gridColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // The rows stand on both sides of the limits at 780 and 520, where an off-by-one would
        // show.
        QTest::newRow("780") << 780 << 4;
        QTest::newRow("779") << 779 << 3;
        QTest::newRow("600") << 600 << 3;
        QTest::newRow("520") << 520 << 3;
        QTest::newRow("519") << 519 << 2;
        // A widget can have no width before its first layout; two columns remain even then, so the
        // grid has no zero to divide by.
        QTest::newRow("0") << 0 << 2;
    }
    void gridColumns() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(rules::gridColumnsFor(width), columns);
    }

    void cellHeight_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("height");
        QTest::newRow("1") << 1.0 << 184.0;
        // The cell grows by 44 for each whole step of scale above 1: 184 + 0.2 * 44 = 192.8. At
        // the cap of 1.4 that is 184 + 17.6 = 201.6.
        QTest::newRow("1.2") << 1.2 << 192.8;
        QTest::newRow("2 is held at 1.4") << 2.0 << 201.6;
        QTest::newRow("0.8 is held at 1") << 0.8 << 184.0;
        // NaN compares false with everything, so a plain clamp would let it through into the
        // height; it has to be treated as a scale of 1.
        QTest::newRow("not a number") << qQNaN() << 184.0;
    }
    void cellHeight() {
        QFETCH(double, scale);
        QFETCH(double, height);
        // QCOMPARE compares doubles with a small relative tolerance, so 192.8 and 201.6 need not
        // be hit to the last bit.
        QCOMPARE(rules::gridCellHeightFor(scale), height);
    }
};

// The rules are plain functions on values, so no application object is created. A test that needs
// widgets or an event loop would not work under this macro.
QTEST_APPLESS_MAIN(TestCatalogueRules)
#include "tst_cataloguerules.moc"
