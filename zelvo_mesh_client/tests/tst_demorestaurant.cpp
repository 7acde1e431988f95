// The demo restaurant's built-in data set: its figures, its times counted back
// from the moment of entry, a rebuild that gives the same data, every record
// surviving its own map form, and the demo's running number.
#include "demo/DemoRestaurant.h"
#include "demo/DemoSequence.h"

#include "models/orders/CourseType.h"
#include "models/kitchen/KitchenEnums.h"
#include "models/floor/TableEnums.h"
#include "utils/ZelvoClock.h"
#include "utils/ZelvoCurrency.h"

#include <QJsonDocument>
#include <QTest>
#include <QUrl>

#include <chrono>

namespace {

// Milliseconds on purpose: the map forms must carry them.
const QDateTime kNow(QDate(2025, 3, 14), QTime(19, 42, 7, 318));

// Adds the lines up with totalTtc(), so quantity counts. The T2 tab gives 145 + 2 x 65 + 48 = 323.
// An empty list gives 0.0.
double sumOfLines(const QList<CartItem> &lines) {
    double total = 0.0;
    for (const CartItem &line : lines) total += line.totalTtc();
    return total;
}

// Looks a product up by id and returns a pointer into d.products, which stays usable only while d
// lives and its list is left alone. An unknown id gives nullptr, so the data-driven tests check
// the result with QVERIFY before reading through it. With duplicate ids the first one wins.
const Product *findProduct(const DemoRestaurantData &d, qint64 id) {
    for (const Product &p : d.products) {
        if (p.id() == id) return &p;
    }
    return nullptr;
}

// Works as findProduct does, on the table's text id: the pointer refers to the element inside
// d.tables, and nullptr means that no table has this id.
const RestaurantTable *findTable(const DemoRestaurantData &d, const QString &id) {
    for (const RestaurantTable &t : d.tables) {
        if (t.id() == id) return &t;
    }
    return nullptr;
}

// Finds a kitchen ticket by its own id (such as demo_ko_1), not by the order number shown as #101.
// The result points into d.kitchenOrders, and is nullptr when nothing matches.
const KitchenOrder *findTicket(const DemoRestaurantData &d, const QString &id) {
    for (const KitchenOrder &o : d.kitchenOrders) {
        if (o.id() == id) return &o;
    }
    return nullptr;
}

// Turns a list of records into a list of strings, one per element and in the same order. Comparing
// two such lists checks count, order and content at once, and a failing QCOMPARE shows the first
// index that differs, which a bare comparison of records could not print.
template <typename T, typename F> QStringList mapped(const QList<T> &list, F f) {
    QStringList out;
    for (const T &x : list) out << f(x);
    return out;
}

// Folds an optional into plain text for the list comparisons. The marker keeps an unset value
// apart from one that is set but empty; value_or with an empty string would make the two look
// alike.
QString optOrNone(const std::optional<QString> &v) { return v.value_or(QStringLiteral("<none>")); }

// Everything of the data set in one comparable form, through each record's
// own map form where it has one and its fields otherwise.
QStringList snapshot(const DemoRestaurantData &d) {
    QStringList out;
    // QJsonObject keeps its keys sorted, so two objects with the same content give the same
    // compact text, whatever order their fields were inserted in. That makes plain string
    // comparison valid here.
    const auto json = [](const QJsonObject &m) {
        return QString::fromUtf8(QJsonDocument(m).toJson(QJsonDocument::Compact));
    };
    // The entry moment is written with its milliseconds, so a difference of less than a second
    // still shows. The two configurations go in through their maps, the waiter field by field.
    out << d.enteredAt.toString(Qt::ISODateWithMs) << d.masterHost << QString::number(d.masterPort)
        << d.storeName << d.currencySymbol << QString::number(d.kdsWarningMinutes)
        << json(d.tableAccessConfig.toMap()) << json(d.waiterPayConfig.toMap())
        << QString::number(d.demoSequence.current()) << d.waiterNames.join(',') << d.waiter.pin
        << d.waiter.userId << d.waiter.name << d.waiter.otherPinName << d.waiter.role
        << d.waiter.permissions.join(',') << d.categories.join(',');
    for (const PosCategory &c : d.categoryRecords) out << c.name() + "=" + QString::number(c.displayOrder());
    for (const Product &p : d.products) out << json(p.toMap());
    // Groups are written out by their fields and their options by their maps. A field added to
    // ModifierGroup has to be added here by hand, or the rebuild test will not notice a difference
    // in it.
    for (const ModifierGroup &g : d.modifierGroups) {
        out << g.id() << g.name() << optOrNone(g.categoryFilter()) << QString::number(g.isRequired())
            << QString::number(g.minSelections()) << QString::number(g.maxSelections());
        for (const ProductModifier &m : g.modifiers()) out << json(m.toMap());
    }
    // The table id is put in front of each line, so a line that moved from one table to another
    // changes the snapshot even when its own content stays the same.
    for (auto it = d.openTableItems.cbegin(); it != d.openTableItems.cend(); ++it) {
        for (const CartItem &line : it.value()) out << it.key() + ":" + json(line.toMap());
    }
    for (auto it = d.openTabHeaders.cbegin(); it != d.openTabHeaders.cend(); ++it) {
        out << it.key() + ":" + json(it.value());
    }
    // Only the number of versions goes in, not their content; countsAndOrder requires this
    // container to be empty. Floors, tables and billiard sessions are not in the snapshot at all,
    // which is why rebuildGivesTheSameData compares those three with operator== as well.
    out << QString::number(d.openTableVersions.size());
    for (const KitchenOrder &o : d.kitchenOrders) out << json(o.toNetworkMap());
    out << json(d.visualIdentity.toMap());
    return out;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot whose name ends in
// _data supplies the rows for the slot it is named after. Most checks read the shared data set _d,
// which is filled once before the first test and must not be changed by any of them. Tests that
// need another entry moment, other options or another process state build a data set of their own.
class TestDemoRestaurant : public QObject {
    Q_OBJECT

    DemoRestaurantData _d;

private slots:
    // Qt Test calls this slot once, before the other tests. Every expected time further down is
    // counted from the same kNow that is passed here, so the two must stay the same value.
    void initTestCase() { _d = DemoRestaurant::build(kNow); }

    // ---- The running number -------------------------------------------------

    void sequence_data() {
        // Each character of "operations" is one call on the sequence. "numbers" holds what those
        // calls returned, in order, and "after" is what current() gives once they are done.
        // Take-then-increment leaves current() one past the number returned; increment-then-take
        // leaves it on that number.
        QTest::addColumn<QString>("operations");
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<int>("after");

        // t: take then increment (kitchen send, void); i: increment then take (payment).
        QTest::newRow("first kitchen send") << "t" << QList<int>{107} << 108;
        // The counter goes from 107 to 108 first and 108 is then taken, so 107 is never handed
        // out, and current() stays on the number just used.
        QTest::newRow("first payment") << "i" << QList<int>{108} << 108;
        QTest::newRow("two sends") << "tt" << QList<int>{107, 108} << 109;
        // The send returns 107 and moves the counter to 108. The payment then increments to 109
        // before taking, so 108 is the number skipped.
        QTest::newRow("send then payment skips one") << "ti" << QList<int>{107, 109} << 109;
        // The payment moves 107 to 108 and returns 108 without stepping past it. The send then
        // takes the same 108 and only afterwards moves on to 109. The repeated number is the
        // expected result here, not a typing slip.
        QTest::newRow("payment then send share the number") << "it" << QList<int>{108, 108} << 109;
        // Two takes return 107 and 108 and leave the counter at 109; the payment steps to 110 and
        // returns that. A void counts exactly like a kitchen send.
        QTest::newRow("send, void, payment") << "tti" << QList<int>{107, 108, 110} << 110;
    }
    void sequence() {
        QFETCH(QString, operations);
        QFETCH(QList<int>, numbers);
        QFETCH(int, after);

        // Works on a copy, so each row starts from the first number again and the shared data set
        // keeps its own counter; placeholderMaster still expects to find 107 there later.
        DemoSequence s = _d.demoSequence;
        QCOMPARE(s.current(), DemoSequence::kFirst);
        QList<int> got;
        // Every character other than t is treated as a payment, so a mistyped operation in a row
        // would not be reported as such. It would show up only through the numbers.
        for (QChar op : operations) got << (op == u't' ? s.takeThenIncrement() : s.incrementThenTake());
        QCOMPARE(got, numbers);
        QCOMPARE(s.current(), after);

        // After a reset the sequence must equal a newly constructed one. The literal 107 then pins
        // the number itself: comparing with kFirst alone would still pass if that constant were
        // changed.
        s.reset();
        QCOMPARE(s, DemoSequence{});
        QCOMPARE(s.takeThenIncrement(), 107);
    }

    // ---- Counts and order ---------------------------------------------------

    void countsAndOrder() {
        // The id lists fix the order as well as the content. The extra parentheses around the
        // braced list are needed because the preprocessor would otherwise split the macro's
        // arguments at the commas inside the braces.
        QCOMPARE(mapped(_d.floors, [](const Floor &f) { return f.id(); }),
                 (QStringList{"demo_floor_salle", "demo_floor_terrasse"}));
        QCOMPARE(mapped(_d.tables, [](const RestaurantTable &t) { return t.id(); }),
                 (QStringList{"demo_t1", "demo_t2", "demo_t3", "demo_t4", "demo_b1", "demo_t5", "demo_t6",
                              "demo_t7"}));
        // The billiard table stands in the main room: five tables there, three outside.
        QList<qsizetype> perFloor;
        // Counts, for each floor in turn, the tables that point to it by id. The eight tables must
        // add up as 5 + 3, so a table with an unknown floor id would be counted nowhere and leave
        // one of the figures short.
        for (const Floor &f : _d.floors) {
            perFloor << std::count_if(_d.tables.cbegin(), _d.tables.cend(),
                                      [&](const RestaurantTable &t) { return t.floorId() == f.id(); });
        }
        QCOMPARE(perFloor, (QList<qsizetype>{5, 3}));
        const QStringList categoryNames{"Entrées", "Burgers & Grill", "Boissons", "Desserts"};
        QCOMPARE(_d.categories, categoryNames);
        // Category names are held twice, as plain strings and as records with a display order.
        // Both must give the same names in the same sequence, with the display order counting up
        // from 0, so a new category has to be entered in both.
        QCOMPARE(mapped(_d.categoryRecords, [](const PosCategory &c) { return c.name(); }), categoryNames);
        QCOMPARE(mapped(_d.categoryRecords,
                        [](const PosCategory &c) { return QString::number(c.displayOrder()); }),
                 (QStringList{"0", "1", "2", "3"}));
        QCOMPARE(_d.products.size(), 10);
        QCOMPARE(mapped(_d.modifierGroups, [](const ModifierGroup &g) { return g.id(); }),
                 (QStringList{"demo_group_cuisson", "demo_group_sauces", "demo_group_supplements"}));
        // Six of the eight tables are not free, but only five have a tab: B1 is running a billiard
        // session and has neither lines nor a header. Lines and headers come in pairs, hence the
        // same count twice.
        QCOMPARE(_d.openTableItems.size(), 5);
        QCOMPARE(_d.openTabHeaders.size(), 5);
        QVERIFY(_d.openTableVersions.isEmpty());
        QCOMPARE(_d.billiardSessions.size(), 1);
        QCOMPARE(mapped(_d.kitchenOrders, [](const KitchenOrder &o) { return o.id(); }),
                 (QStringList{"demo_ko_1", "demo_ko_2", "demo_ko_3", "demo_ko_4"}));
        QCOMPARE(_d.visualIdentity.promoBanners().size(), 2);
    }

    void floors() {
        const QStringList names{"Salle Principale", "Terrasse"};
        // A floor's orderIndex must equal its position in the list, so reordering the floors means
        // renumbering them too.
        for (qsizetype i = 0; i < _d.floors.size(); ++i) {
            const Floor &f = _d.floors.at(i);
            QCOMPARE(f.name(), names.at(i));
            QCOMPARE(f.orderIndex(), i);
            QCOMPARE(f.gridWidth(), 1200.0);
            QCOMPARE(f.gridHeight(), 800.0);
            QVERIFY(f.isActive());
            QVERIFY(!f.colorHex());
        }
    }

    // ---- Catalogue ----------------------------------------------------------

    void products_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("ttc");
        QTest::addColumn<double>("ht");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("course");
        QTest::addColumn<double>("stock");

        // The parameter types do the conversion that the rows rely on: a price written as 65
        // reaches the table as a double. Streamed directly, it would be an int in a double column,
        // which Qt Test rejects. The texts are decoded as UTF-8 for their accents, and the ref
        // serves as the row's name in the test output.
        const auto row = [](qint64 id, const char *ref, const char *label, double ttc, double ht,
                            const char *category, const char *station, const char *course, double stock) {
            QTest::newRow(ref) << id << QString::fromUtf8(ref) << QString::fromUtf8(label) << ttc << ht
                               << QString::fromUtf8(category) << QString::fromUtf8(station)
                               << QString::fromUtf8(course) << stock;
        };
        // The price without tax is the price with tax divided by 1.10 and rounded to cents, in
        // line with the 10.0 VAT rate checked below: 65 / 1.10 = 59.09, and 145 / 1.10 = 131.82.
        // When one price changes, the other has to be worked out again.
        row(1001, "ENT-01", "Salade César Poulet Grillé", 65, 59.09, "Entrées", "coldKitchen", "starter", 40);
        row(1002, "ENT-02", "Burrata Crémeuse & Tomates Confites", 72, 65.45, "Entrées", "coldKitchen",
            "starter", 30);
        row(1003, "BRG-01", "Classic Smash Burger Double", 85, 77.27, "Burgers & Grill", "grill", "main", 50);
        row(1004, "BRG-02", "Entrecôte Grillée 300g & Frites Maison", 145, 131.82, "Burgers & Grill", "grill",
            "main", 25);
        row(1005, "BRG-03", "Suprême de Volaille Sauce Champignons", 98, 89.09, "Burgers & Grill",
            "hotKitchen", "main", 35);
        row(1006, "DRK-01", "Citronnade Menthe Fraîche Maison", 28, 25.45, "Boissons", "bar", "drinks", 80);
        row(1007, "DRK-02", "Jus d'Orange Pressé Minute", 25, 22.73, "Boissons", "bar", "drinks", 80);
        row(1008, "DRK-03", "Espresso Arabica Intense", 18, 16.36, "Boissons", "bar", "drinks", 120);
        row(1009, "DES-01", "Fondant au Chocolat Noir & Glace Vanille", 48, 43.64, "Desserts", "dessert",
            "dessert", 28);
        row(1010, "DES-02", "Tiramisu Artisanal au Café", 45, 40.91, "Desserts", "dessert", "dessert", 30);
    }
    void products() {
        QFETCH(qint64, id);
        const Product *p = findProduct(_d, id);
        // QVERIFY leaves the function when it fails, so a missing product ends this row here
        // instead of being read through a null pointer.
        QVERIFY(p);
        QTEST(p->ref(), "ref");
        QTEST(p->label(), "label");
        QTEST(p->priceTtc(), "ttc");
        QTEST(p->priceHt(), "ht");
        QTEST(p->category(), "category");
        // An unset station or course becomes an empty string, which cannot equal the expected text
        // since each row names one. The missing value therefore fails the comparison without a
        // separate check.
        QTEST(p->kitchenStation().value_or(QString()), "station");
        QTEST(p->defaultCourse().value_or(QString()), "course");
        QTEST(p->stockReel(), "stock");
        // The stored texts must read back as the stations and courses meant.
        QFETCH(QString, station);
        QFETCH(QString, course);
        QCOMPARE(KitchenStations::name(KitchenStations::fromString(p->kitchenStation())), station);
        QCOMPARE(CourseTypes::name(CourseTypes::fromString(p->defaultCourse())), course);
        // Products are tied to categories by the name's text, not by an id. Renaming a category
        // means changing it on its products as well as in the list.
        QVERIFY(_d.categories.contains(p->category()));

        // From here on the values are the same for every product, so they are written as constants
        // instead of columns. A product that needs another VAT rate or a barcode would have to
        // turn that check into a column.
        QCOMPARE(p->vatRate(), 10.0);
        QCOMPARE(p->costPriceHt(), 0.0);
        QCOMPARE(p->isService(), 0);
        QVERIFY(!p->is86());
        QCOMPARE(p->minStockAlert(), 0.0);
        QCOMPARE(p->priceWholesale(), 0.0);
        QCOMPARE(p->packQty(), 0.0);
        QCOMPARE(p->packPriceTtc(), 0.0);
        QVERIFY(!p->trackImei() && !p->trackLots() && !p->hasVariants());
        QVERIFY(!p->barcode() && !p->colorHex() && !p->imagePath() && !p->packBarcode());
    }

    void modifierGroups() {
        // One expected group. Options are written as "id=name", defaults lists just the ids of
        // preselected options, and deltas holds the price changes in option order. The entries
        // below fill these fields by position, so the order of the members matters.
        struct Expected {
            QString name;
            QString filter;
            bool required;
            qint64 min;
            qint64 max;
            QStringList options;
            QStringList defaults;
            QList<double> deltas;
        };
        const QList<Expected> expected{
            {"Cuisson de la viande",
             "Burgers & Grill, Viandes, Grillades, Burgers",
             true,
             1,
             1,
             {"demo_m_bleu=Bleu", "demo_m_saignant=Saignant", "demo_m_apoint=À point",
              "demo_m_biencuit=Bien cuit"},
             {"demo_m_saignant"},
             {0, 0, 0, 0}},
            {"Choix de la Sauce",
             "Burgers & Grill, Entrées, Burgers, Grillades",
             false,
             0,
             2,
             {"demo_m_poivre=Sauce Poivre Vert", "demo_m_champ=Sauce Champignons",
              "demo_m_fromage=Sauce Fromagère", "demo_m_bbq=Sauce Barbecue Maison"},
             {},
             {0, 0, 0, 0}},
            {"Suppléments Gourmands",
             "Burgers & Grill, Burgers",
             false,
             0,
             3,
             {"demo_m_cheddar=+ Double Cheddar", "demo_m_oignons=+ Oignons Caramélisés"},
             {},
             {8, 6}},
        };
        QCOMPARE(_d.modifierGroups.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const ModifierGroup &g = _d.modifierGroups.at(i);
            const Expected &e = expected.at(i);
            QCOMPARE(g.name(), e.name);
            // Wrapping the expected text in an optional makes an unset filter fail too. The filter
            // is one comma-separated string and is compared whole, so the order of its names and
            // the spaces between them count.
            QCOMPARE(g.categoryFilter(), std::optional<QString>(e.filter));
            QVERIFY(!g.hasProductFilter());
            QCOMPARE(g.isRequired(), e.required);
            QCOMPARE(g.minSelections(), e.min);
            QCOMPARE(g.maxSelections(), e.max);
            QCOMPARE(mapped(g.modifiers(), [](const ProductModifier &m) { return m.id() + "=" + m.name(); }),
                     e.options);
            QStringList defaults;
            QList<double> deltas;
            for (const ProductModifier &m : g.modifiers()) {
                // Each option names the group that contains it. This link is stored on the option
                // itself, so moving an option to another group needs its groupId changed as well.
                QCOMPARE(m.groupId(), g.id());
                QCOMPARE(m.maxQty(), 1);
                // Only flagged options are collected, so the list shows a missing default as well
                // as one too many. The cooking group has exactly one, which already satisfies its
                // minimum and maximum of 1; the two optional groups have none.
                if (m.isDefault()) defaults << m.id();
                deltas << m.priceDelta();
            }
            QCOMPARE(defaults, e.defaults);
            QCOMPARE(deltas, e.deltas);
            // Every group offers itself on the grill's dishes; only the sauces on starters.
            QVERIFY(g.matchesProduct(QStringLiteral("Burgers & Grill"), 1003));
            // "Entrées" occurs in the filter of the sauces and in neither of the others, so the
            // expected answer is worked out from the group's id: true for the sauces, false for
            // the rest. No filter contains "Boissons", so the drink below must match nothing.
            QCOMPARE(g.matchesProduct(QStringLiteral("Entrées"), 1001), g.id() == "demo_group_sauces");
            QVERIFY(!g.matchesProduct(QStringLiteral("Boissons"), 1006));
        }
    }

    // ---- Tables -------------------------------------------------------------

    void tables_data() {
        // Columns are fetched by name, and QTEST requires the column to have the same type as the
        // value it is compared with. That is why the rows spell out qint64(...) and write amounts
        // with a decimal point.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("floor");
        QTest::addColumn<QString>("name");
        QTest::addColumn<TableShape>("shape");
        QTest::addColumn<qint64>("seats");
        QTest::addColumn<TableStatus>("status");
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("waiter");
        QTest::addColumn<qint64>("seatedAgo");
        QTest::addColumn<double>("total");
        QTest::addColumn<qint64>("guests");
        QTest::addColumn<TableKind>("kind");
        QTest::addColumn<double>("hourly");
        QTest::addColumn<QString>("orderId");
        QTest::addColumn<QString>("orderNumber");

        // A default-constructed QString is null, and tables() reads null as "this field must be
        // unset". It serves that way for the waiter, the order id and the order number.
        const QString salle = "demo_floor_salle", terrasse = "demo_floor_terrasse", none;
        // Any negative number means that the table must have no seating time. Zero could not stand
        // for this, since it would mean seated at the very moment of entry.
        const qint64 notSeated = -1;
        // The seating time is given in seconds before entry: 840 is 14 minutes, so T1 was seated
        // at 19:28:07.318. The total is the figure stored on the table. It is checked apart from
        // the sum of the tab's lines, so a change of price or quantity means looking at both
        // places.
        QTest::newRow("T1") << "demo_t1" << salle << "T1" << TableShape::square << qint64(4)
                            << TableStatus::occupied << QPointF(80, 80) << 110.0 << "Maelric" << qint64(840)
                            << 198.0 << qint64(2) << TableKind::dining << 60.0 << none << none;
        // T2 is the one table with an active order id, and it points to ticket demo_ko_1, which
        // carries the same number #101 and names T2 as its table. T3 and T7 have an order number
        // but no order id.
        QTest::newRow("T2") << "demo_t2" << salle << "T2" << TableShape::square << qint64(4)
                            << TableStatus::kitchenSent << QPointF(250, 80) << 110.0 << "Ninea"
                            << qint64(1320) << 318.0 << qint64(3) << TableKind::dining << 60.0 << "demo_ko_1"
                            << "#101";
        QTest::newRow("T3") << "demo_t3" << salle << "T3" << TableShape::rectangle << qint64(6)
                            << TableStatus::billRequested << QPointF(430, 80) << 150.0 << "Maelric"
                            << qint64(2880) << 422.0 << qint64(4) << TableKind::dining << 60.0 << none
                            << "#102";
        QTest::newRow("T4") << "demo_t4" << salle << "T4" << TableShape::round << qint64(2)
                            << TableStatus::free << QPointF(80, 250) << 110.0 << none << notSeated << 0.0
                            << qint64(0) << TableKind::dining << 60.0 << none << none;
        // The billiard table has its own kind, an hourly rate of 70.0 instead of the 60.0 found on
        // the others, and a total of 0.0, because its charge is worked out from the running
        // session. Both 2100 seconds and 70.0 must agree with that session.
        QTest::newRow("B1") << "demo_b1" << salle << "B1" << TableShape::rectangle << qint64(4)
                            << TableStatus::occupied << QPointF(270, 250) << 180.0 << "Tovan" << qint64(2100)
                            << 0.0 << qint64(2) << TableKind::billiardPool << 70.0 << none << none;
        QTest::newRow("T5") << "demo_t5" << terrasse << "T5" << TableShape::square << qint64(4)
                            << TableStatus::occupied << QPointF(80, 80) << 110.0 << "Tovan" << qint64(600)
                            << 141.0 << qint64(2) << TableKind::dining << 60.0 << none << none;
        QTest::newRow("T6") << "demo_t6" << terrasse << "T6" << TableShape::square << qint64(4)
                            << TableStatus::free << QPointF(250, 80) << 110.0 << none << notSeated << 0.0
                            << qint64(0) << TableKind::dining << 60.0 << none << none;
        QTest::newRow("T7") << "demo_t7" << terrasse << "T7" << TableShape::booth << qint64(6)
                            << TableStatus::kitchenSent << QPointF(430, 80) << 150.0 << "Ninea"
                            << qint64(1080) << 368.0 << qint64(4) << TableKind::dining << 60.0 << none
                            << "#103";
    }
    void tables() {
        QFETCH(QString, id);
        QFETCH(QPointF, pos);
        QFETCH(QString, waiter);
        QFETCH(qint64, seatedAgo);
        QFETCH(QString, orderId);
        QFETCH(QString, orderNumber);
        const RestaurantTable *t = findTable(_d, id);
        QVERIFY(t);
        QTEST(t->floorId(), "floor");
        QTEST(t->numberOrName(), "name");
        QTEST(t->shape(), "shape");
        QTEST(t->seats(), "seats");
        QTEST(t->status(), "status");
        QCOMPARE(QPointF(t->posX(), t->posY()), pos);
        QTEST(t->width(), "width");
        QCOMPARE(t->height(), 110.0);
        // Turns a null string from the row into "no value" and any other string into a set
        // optional. Naming the optional type on one branch gives the conditional expression a
        // common type with std::nullopt.
        QCOMPARE(t->waiterName(), waiter.isNull() ? std::nullopt : std::optional<QString>(waiter));
        QCOMPARE(t->seatedAt(),
                 seatedAgo < 0 ? std::nullopt : std::optional<QDateTime>(kNow.addSecs(-seatedAgo)));
        QTEST(t->totalAmount(), "total");
        QTEST(t->guestCount(), "guests");
        QTEST(t->tableKind(), "kind");
        QTEST(t->hourlyRate(), "hourly");
        QCOMPARE(t->activeOrderId(), orderId.isNull() ? std::nullopt : std::optional<QString>(orderId));
        QCOMPARE(t->activeOrderNumber(),
                 orderNumber.isNull() ? std::nullopt : std::optional<QString>(orderNumber));

        // The waiter is present on these tables by name only: even where waiterName() is set there
        // is no active waiter id and no assignment. The billiard settings that follow are checked
        // on dining tables too, which carry the same values as B1.
        QVERIFY(!t->hasAssignedWaiter());
        QVERIFY(!t->activeWaiterId());
        QVERIFY(!t->notes());
        QCOMPARE(t->billiardBillingMode(), BilliardBillingMode::hourly);
        QCOMPARE(t->nightHourlyRate(), 0.0);
        QCOMPARE(t->perGameRate(), 10.0);
        QCOMPARE(t->relayType(), BilliardRelayType::none);
        QVERIFY(!t->relayHost());
        QCOMPARE(t->relayChannel(), 1);
        QCOMPARE(t->relayTriggerMode(), BilliardRelayTriggerMode::lampOnOff);
    }

    // ---- Open tabs ----------------------------------------------------------

    void openTabs_data() {
        // The lines are written in the text form that openTabs() builds from each cart line.
        // "unsent" counts lines not fully sent to the kitchen and "held" counts lines on hold;
        // they are separate figures, as T1 has two unsent lines and none held.
        QTest::addColumn<QString>("tableId");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<double>("linesTotal");
        QTest::addColumn<int>("unsent");
        QTest::addColumn<int>("held");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("guests");
        QTest::addColumn<QString>("waiter");

        // Line: ref x quantity, course, sent quantity.
        QTest::newRow("T1 two unsent lines")
            << "demo_t1" << QStringList{"BRG-01 x2 main sent 0", "DRK-01 x1 drinks sent 0"} << 198.0 << 2 << 0
            << "T1" << qint64(2) << "Maelric";
        QTest::newRow("T2 one held dessert")
            << "demo_t2"
            << QStringList{"BRG-02 x1 main sent 1", "ENT-01 x2 starter sent 2", "DES-01 x1 dessert sent 0"}
            << 323.0 << 1 << 1 << "T2" << qint64(3) << "Ninea";
        // The line total follows from the catalogue prices: 3 x 98 + 2 x 45 + 2 x 18 = 420. Every
        // quantity equals its sent quantity, so nothing is left to send.
        QTest::newRow("T3 everything sent")
            << "demo_t3"
            << QStringList{"BRG-03 x3 main sent 3", "DES-02 x2 dessert sent 2", "DRK-03 x2 drinks sent 2"}
            << 420.0 << 0 << 0 << "T3" << qint64(4) << "Maelric";
        QTest::newRow("T5 nothing sent")
            << "demo_t5"
            << QStringList{"ENT-02 x1 starter sent 0", "DRK-02 x2 drinks sent 0", "DRK-03 x1 drinks sent 0"}
            << 140.0 << 3 << 0 << "T5" << qint64(2) << "Tovan";
        QTest::newRow("T7 everything sent")
            << "demo_t7" << QStringList{"BRG-01 x4 main sent 4", "DRK-01 x1 drinks sent 1"} << 368.0 << 0 << 0
            << "T7" << qint64(4) << "Ninea";
    }
    void openTabs() {
        QFETCH(QString, tableId);
        QFETCH(int, held);
        // Checked first because value() returns an empty list for an unknown key. Without it, a
        // wrong table id would show up as a puzzling difference in the lines.
        QVERIFY(_d.openTableItems.contains(tableId));
        const QList<CartItem> lines = _d.openTableItems.value(tableId);
        // Joins the fields that matter into one string per line, so a wrong ref, quantity, course
        // or sent quantity appears in a single readable difference and the order of the lines is
        // checked as well.
        QTEST(mapped(lines,
                     [](const CartItem &l) {
                         return QStringLiteral("%1 x%2 %3 sent %4")
                             .arg(l.product().ref())
                             .arg(l.quantity())
                             .arg(CourseTypes::name(l.course()))
                             .arg(l.sentToKitchenQty());
                     }),
              "lines");
        QTEST(sumOfLines(lines), "linesTotal");
        // The cast is needed because count_if returns the iterator's difference type, while the
        // column holds an int and QTEST compares only equal types.
        QTEST(int(std::count_if(lines.cbegin(), lines.cend(),
                                [](const CartItem &l) { return !l.isFullySentToKitchen(); })),
              "unsent");
        QCOMPARE(
            int(std::count_if(lines.cbegin(), lines.cend(), [](const CartItem &l) { return l.isHeld(); })),
            held);
        for (const CartItem &l : lines) {
            // Lines are at the catalogue price, without discount or options, so their totals can
            // be worked out from products_data alone. Adding an option or a discount to a demo
            // line would break this and linesTotal together.
            QCOMPARE(l.unitPriceTtc(), l.product().priceTtc());
            QCOMPARE(l.discountPercent(), 0.0);
            QCOMPARE(l.discountAmount(), 0.0);
            QVERIFY(l.selectedModifiers().isEmpty());
            QVERIFY(!l.note() && !l.lineId() && !l.isComp());
            // A line holds the catalogue's product, not a placeholder.
            const Product *p = findProduct(_d, l.product().id());
            QVERIFY(p);
            QCOMPARE(l.product().toMap(), p->toMap());
        }

        const QJsonObject header = _d.openTabHeaders.value(tableId);
        // QJsonObject returns its keys sorted, so the expected names are in alphabetical order and
        // not in the order they were written. Comparing the whole list also means that no further
        // key may be present.
        QCOMPARE(header.keys(), (QStringList{"guest_count", "table_id", "table_name", "waiter_name"}));
        QCOMPARE(header.value("table_id").toString(), tableId);
        QTEST(header.value("table_name").toString(), "name");
        // With -1 as the fallback, a missing or non-numeric count cannot pass for a real one; the
        // usual fallback of 0 could be mistaken for a table without guests.
        QTEST(qint64(header.value("guest_count").toInteger(-1)), "guests");
        QTEST(header.value("waiter_name").toString(), "waiter");
        // The header agrees with its table.
        const RestaurantTable *t = findTable(_d, tableId);
        QVERIFY(t);
        QCOMPARE(header.value("table_name").toString(), t->numberOrName());
        QCOMPARE(qint64(header.value("guest_count").toInteger(-1)), t->guestCount());
        QCOMPARE(std::optional<QString>(header.value("waiter_name").toString()), t->waiterName());
    }

    void tablesWithoutTab() {
        // T4 and T6 are free, and B1 has a billiard session instead of a tab. There are no data
        // rows here, so the id is passed along to show which table failed.
        for (const QString id : {"demo_t4", "demo_b1", "demo_t6"}) {
            QVERIFY2(!_d.openTableItems.contains(id), qPrintable(id));
            QVERIFY2(!_d.openTabHeaders.contains(id), qPrintable(id));
        }
    }

    // ---- Billiard session ---------------------------------------------------

    void billiardSession() {
        // constFirst() needs a list that is not empty; countsAndOrder, which is declared earlier,
        // requires exactly one session.
        const BilliardSession &s = _d.billiardSessions.constFirst();
        QCOMPARE(s.id(), "demo_billiard_1");
        QCOMPARE(s.tableId(), "demo_b1");
        QCOMPARE(s.tableName(), "B1");
        QCOMPARE(s.floorName(), std::optional<QString>("Salle Principale"));
        QCOMPARE(s.tableKind(), TableKind::billiardPool);
        QCOMPARE(s.billingMode(), BilliardBillingMode::hourly);
        QCOMPARE(s.status(), BilliardSessionStatus::active);
        QCOMPARE(s.startedAt(), kNow.addSecs(-2100));
        QVERIFY(!s.pausedAt() && !s.endedAt());
        QCOMPARE(s.pausedTotalSeconds(), 0);
        QCOMPARE(s.prepaidMinutes(), 0);
        QCOMPARE(s.gamesCount(), 0);
        QCOMPARE(s.hourlyRate(), 70.0);
        QCOMPARE(s.nightHourlyRate(), 0.0);
        // The entry moment of 19:42 lies after this hour, but the night rate is 0.0 and the amount
        // expected below is still worked out at 70 per hour. The night rate of zero must therefore
        // not replace the normal one.
        QCOMPARE(s.nightStartHour(), 18);
        QCOMPARE(s.perGameRate(), 10.0);
        QCOMPARE(s.minChargeMinutes(), 15);
        QCOMPARE(s.roundingMinutes(), 5);
        QCOMPARE(s.manualAdjustment(), 0.0);
        QCOMPARE(s.computedAmount(), 0.0);
        QCOMPARE(s.operatorName(), std::optional<QString>("Tovan"));

        // 35 minutes at 70 per hour on entry.
        QCOMPARE(s.elapsedDuration(kNow), std::chrono::seconds(2100));
        QCOMPARE(BilliardSession::formatClock(s.elapsedDuration(kNow)), "00:35:00");
        // 35 minutes is above the 15-minute minimum and already a multiple of the 5-minute
        // rounding step, so neither rule changes it. Another starting time could bring either of
        // them into play.
        QCOMPARE(s.billableMinutes(kNow), 35);
        // 70 x 35 / 60 is 40.8333..., and the expected value is exactly two decimals. QCOMPARE
        // allows doubles only a tiny relative difference, so the unrounded amount would fail.
        QCOMPARE(s.calculateCurrentAmount(kNow), 40.83);
        QCOMPARE(s.buildReceiptLineLabel(kNow), "Billard B1 · 35 min");

        // The session's table is B1, seated when the session started, with no tab of its own.
        const RestaurantTable *b1 = findTable(_d, s.tableId());
        QVERIFY(b1);
        // The same moment and rate are stored on both the table and the session. These checks tie
        // them together, so changing just one of the two shows up here.
        QCOMPARE(b1->seatedAt(), std::optional<QDateTime>(s.startedAt()));
        QCOMPARE(b1->hourlyRate(), s.hourlyRate());
    }

    // ---- Kitchen tickets ----------------------------------------------------

    void kitchenOrders_data() {
        // "table" holds table id, table name and floor name together; an empty list means that all
        // three must be unset. "createdAgo" is in seconds before entry, and a null "tent" means no
        // tent number.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("table");
        QTest::addColumn<QString>("server");
        QTest::addColumn<qint64>("createdAgo");
        QTest::addColumn<KitchenStatus>("status");
        QTest::addColumn<QString>("tent");
        QTest::addColumn<qint64>("guests");
        QTest::addColumn<QStringList>("lines");

        // Line: id, product id and ref, quantity, course, status, options, station, prepared.
        QTest::newRow("ko_1")
            << "demo_ko_1"
            << "#101"
            << "dineIn" << QStringList{"demo_t2", "T2", "Salle Principale"} << "Ninea" << qint64(180)
            << KitchenStatus::pending << QString() << qint64(3)
            << QStringList{"demo_koi_1 1004 BRG-02 1 main pending [Saignant|Sauce Poivre Vert] grill -",
                           "demo_koi_2 1001 ENT-01 2 starter pending [] coldKitchen -"};
        // Numbers #101 to #106 are already spoken for by the tickets and by tables T2, T3 and T7,
        // so the running number starts right after them at 107. An extra ticket here would need a
        // number that does not clash with that start.
        QTest::newRow("ko_2")
            << "demo_ko_2"
            << "#104"
            << "kiosk" << QStringList() << "Borne 1" << qint64(300) << KitchenStatus::preparing << "14"
            << qint64(0)
            << QStringList{"demo_koi_3 1003 BRG-01 2 main preparing [À point|+ Double Cheddar] grill -",
                           "demo_koi_4 1006 DRK-01 2 drinks ready [] bar -"};
        QTest::newRow("ko_3")
            << "demo_ko_3"
            << "#105"
            << "takeaway" << QStringList() << "Comptoir" << qint64(480) << KitchenStatus::preparing
            << QString() << qint64(0)
            << QStringList{"demo_koi_5 1005 BRG-03 1 main preparing [Sauce Champignons] hotKitchen -",
                           "demo_koi_6 1009 DES-01 1 dessert pending [] dessert -"};
        QTest::newRow("ko_4")
            << "demo_ko_4"
            << "#106"
            << "kiosk" << QStringList() << "Borne 1" << qint64(120) << KitchenStatus::ready << QString()
            << qint64(0)
            << QStringList{"demo_koi_7 1003 BRG-01 1 main ready [Bien cuit|Sauce Barbecue Maison] grill now",
                           "demo_koi_8 1007 DRK-02 1 drinks ready [] bar now"};
    }
    void kitchenOrders() {
        QFETCH(QString, id);
        QFETCH(QStringList, table);
        QFETCH(QString, tent);
        const KitchenOrder *o = findTicket(_d, id);
        QVERIFY(o);
        QTEST(o->orderNumber(), "number");
        QTEST(o->orderType(), "type");
        // The three optionals are compared as one list, with the same marker on both sides for an
        // unset value. A ticket that had a table id but no table name would therefore fail too.
        QCOMPARE((QStringList{optOrNone(o->tableId()), optOrNone(o->tableName()), optOrNone(o->floorName())}),
                 (table.isEmpty() ? QStringList{"<none>", "<none>", "<none>"} : table));
        QTEST(o->serverName(), "server");
        QFETCH(qint64, createdAgo);
        QCOMPARE(o->createdAt(), kNow.addSecs(-createdAgo));
        QTEST(o->status(), "status");
        QCOMPARE(o->tentNumber(), tent.isNull() ? std::nullopt : std::optional<QString>(tent));
        QTEST(o->guestCount(), "guests");
        QVERIFY(!o->isVoidNotice() && !o->isPaid() && !o->showOnTv());
        QVERIFY(!o->station() && !o->voidReason() && !o->generalNotes() && !o->saleId() &&
                !o->dailyCallNumber());

        QTEST(mapped(o->items(),
                     [](const KitchenOrderItem &l) {
                         // Reduces the preparation time to three words: "-" when unset, "now" when
                         // it is exactly the entry moment, and "other" for anything else. No row
                         // expects "other", so a time that is slightly off fails visibly.
                         QString prepared = QStringLiteral("-");
                         if (l.preparedAt())
                             prepared = *l.preparedAt() == kNow ? QStringLiteral("now") : "other";
                         // The numbers are filled in one at a time, because the form of arg() that
                         // takes several arguments accepts only strings. That last call replaces
                         // its five markers in a single pass, so a percent sign in an option's
                         // name could not be taken for another marker.
                         return QStringLiteral("%1 %2 %3 %4 %5 %6 [%7] %8 %9")
                             .arg(l.id())
                             .arg(l.productId())
                             .arg(l.productRef())
                             .arg(l.quantity())
                             .arg(CourseTypes::name(l.course()), KitchenStatuses::name(l.status()),
                                  l.modifiers().join('|'), KitchenStations::name(l.station()), prepared);
                     }),
              "lines");
        // An item stores the product's ref and label next to its id. They must agree with the
        // catalogue, so renaming a product means changing its ticket items as well.
        for (const KitchenOrderItem &l : o->items()) {
            QCOMPARE(l.kitchenOrderId(), o->id());
            const Product *p = findProduct(_d, l.productId());
            QVERIFY(p);
            QCOMPARE(l.productRef(), p->ref());
            QCOMPARE(l.productLabel(), p->label());
            QVERIFY(!l.notes());
        }
    }

    void noReadyAlertOnEntry() {
        // The only ready ticket is a kiosk order without a table.
        for (const KitchenOrder &o : _d.kitchenOrders) {
            // Tests the rule itself and not one ticket's id, so a ticket added later with status
            // ready and a table would fail. The ticket for T2 passes because it is still pending.
            if (o.status() == KitchenStatus::ready) QVERIFY2(!o.tableId(), qPrintable(o.id()));
        }
    }

    // ---- Identity, settings, waiter, link -----------------------------------

    void visualIdentity() {
        const RestaurantVisualIdentity &v = _d.visualIdentity;
        const RestaurantVisualIdentity &defaults = RestaurantVisualIdentity::defaults();
        QCOMPARE(v.brandName(), "Bistro Zelvo Démo");
        QCOMPARE(v.brandSlogan(), "Cuisine fraîche à la minute · Mode aperçu hors ligne");
        QCOMPARE(v.primaryColorHex(), "#D97706");
        QCOMPARE(v.secondaryColorHex(), "#10B981");
        QCOMPARE(v.tvTickerMessage(),
                 "Bienvenue au Bistro Zelvo Démo · Retirez votre commande dès affichage de votre numéro");
        // These three fields are not set by the demo and are compared with the defaults instead of
        // literals, so new default texts need no change here.
        QCOMPARE(v.presetId(), defaults.presetId());
        QCOMPARE(v.welcomeHeadline(), defaults.welcomeHeadline());
        QCOMPARE(v.logoPath(), defaults.logoPath());

        struct Expected {
            QString id, title, subtitle, badge, price, from, to, category;
        };
        const QList<Expected> expected{
            {"demo_banner_1", "MENU SMASH SIGNATURE",
             "Double Smash Burger, frites maison croustillantes et citronnade menthe fraîche", "BEST-SELLER",
             "109,00 DH", "#B91C1C", "#7F1D1D", "Burgers & Grill"},
            {"demo_banner_2", "PAUSE CAFÉ & GOURMANDISE",
             "Fondant au chocolat noir ou Tiramisu artisanal accompagné d'un Espresso Arabica", "NOUVEAUTÉ",
             "59,00 DH", "#047857", "#064E3B", "Desserts"},
        };
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const KioskPromoBanner &b = v.promoBanners().at(i);
            const Expected &e = expected.at(i);
            // The texts go into one list, so a difference is reported by its position in the field
            // order used here: 0 is the id, 4 the price, 7 the linked category.
            QCOMPARE((QStringList{b.id(), b.title(), b.subtitle(), b.badgeText(), b.priceText(),
                                  b.gradientStartHex(), b.gradientEndHex(), optOrNone(b.linkedCategory())}),
                     (QStringList{e.id, e.title, e.subtitle, e.badge, e.price, e.from, e.to, e.category}));
            QVERIFY(b.isActive());
            QCOMPARE((QStringList{b.mediaType(), b.transitionStyle(), b.titleAnimation(), b.mediaFit(),
                                  b.mediaAlignment(), b.badgeIcon(), b.priceIcon()}),
                     (QStringList{"auto", "kenBurns", "slideUp", "cover", "center", "auto", "none"}));
            QCOMPARE(b.durationSeconds(), 6);
            QCOMPARE(b.overlayDarkness(), 0.48);
            QVERIFY(!b.imagePath() && !b.linkedProductId());
        }
    }

    void bannerPricesIgnoreProcessSymbol() {
        // The demo's prices read in dirhams even when another master left its symbol behind.
        const QString before = ZelvoCurrency::defaultSymbol();
        // The symbol is process-wide, so it is changed only around the build and put back before
        // the comparisons. A failing QCOMPARE leaves the function at once; restoring afterwards
        // would let EUR leak into the tests that follow.
        ZelvoCurrency::setDefaultSymbol(QStringLiteral("EUR"));
        const DemoRestaurantData d = DemoRestaurant::build(kNow);
        ZelvoCurrency::setDefaultSymbol(before);
        QCOMPARE(d.visualIdentity.promoBanners().at(0).priceText(), "109,00 DH");
        QCOMPARE(d.visualIdentity.promoBanners().at(1).priceText(), "59,00 DH");
    }

    // The warning time is held between 1 and 120 minutes: values below go to 1, values above to
    // 120. The rows cover both limits, a value beyond each of them, and the default.
    void settings_data() {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("stored");
        QTest::newRow("0 becomes 1") << 0 << 1;
        QTest::newRow("negative becomes 1") << -5 << 1;
        QTest::newRow("1 kept") << 1 << 1;
        // Reads the default from the options type itself, so this row fails if that default is
        // changed to anything but 8.
        QTest::newRow("default 8") << DemoModeOptions{}.kdsWarningMinutes << 8;
        QTest::newRow("120 kept") << 120 << 120;
        QTest::newRow("500 becomes 120") << 500 << 120;
    }
    void settings() {
        QFETCH(int, given);
        // Only the named option is set; the others keep the defaults of their members, which is
        // what the configuration checks below rely on.
        const DemoRestaurantData d = DemoRestaurant::build(kNow, {.kdsWarningMinutes = given});
        QTEST(d.kdsWarningMinutes, "stored");
        QCOMPARE(d.storeName, "Bistro Zelvo Démo");
        QCOMPARE(d.currencySymbol, "DH");
        // From the pairing screen: all table access and waiter payment off.
        QCOMPARE(d.tableAccessConfig, TableAccessConfig::defaults());
        QCOMPARE(d.waiterPayConfig, WaiterPayConfig::defaults());
        // The comparison with the defaults would still pass if the defaults themselves switched
        // waiter payment on. This line requires it to be off whatever they say.
        QVERIFY(!d.waiterPayConfig.waiterPayEnabled());
    }

    void givenConfigurationsAreKept() {
        const TableAccessConfig access = TableAccessConfig::defaults().copyWith(
            {.waiterTableAccessMode = WaiterTableAccessMode::hideOthers});
        // Both configurations differ from the defaults on purpose. With the default values, a
        // build that ignored the options would pass this test as well.
        const WaiterPayConfig pay =
            WaiterPayConfig::defaults().copyWith({.waiterPayEnabled = true, .waiterPayEnableTips = true});
        const DemoRestaurantData d =
            DemoRestaurant::build(kNow, {.tableAccessConfig = access, .waiterPayConfig = pay});
        QCOMPARE(d.tableAccessConfig, access);
        QCOMPARE(d.waiterPayConfig, pay);
    }

    void waiter() {
        // The waiter names on the tables, tabs and the billiard session are all taken from this
        // list. The signed-in waiter's own name carries a suffix, so it does not equal the list
        // entry.
        QCOMPARE(_d.waiterNames, (QStringList{"Maelric", "Tovan", "Ninea"}));
        // The PIN is compared as text; held as a number, it would lose its leading zero.
        QCOMPARE(_d.waiter.pin, "0735");
        QCOMPARE(_d.waiter.userId, "demo_waiter_1");
        QCOMPARE(_d.waiter.name, "Maelric (Démo)");
        QCOMPARE(_d.waiter.otherPinName, "Serveur Démo");
        QCOMPARE(_d.waiter.role, "waiter");
        QCOMPARE(_d.waiter.permissions, (QStringList{"openTable", "fireKitchen", "preBill", "freeTable",
                                                     "transferTable", "mergeTables"}));
    }

    void placeholderMaster() {
        QCOMPARE(_d.masterPort, 8089);
        // Reserved so that it never resolves, and still a host the URL builder accepts.
        QVERIFY(_d.masterHost.endsWith(QStringLiteral(".invalid")));
        QUrl url;
        url.setScheme(QStringLiteral("http"));
        // Strict mode makes QUrl refuse a host with characters that are not allowed, instead of
        // trying to repair it.
        url.setHost(_d.masterHost, QUrl::StrictMode);
        url.setPort(_d.masterPort);
        QVERIFY2(url.isValid(), qPrintable(url.errorString()));
        // QUrl normalises host names, for instance to lower case. Getting the same text back shows
        // that the stored host is already in that form.
        QCOMPARE(url.host(), _d.masterHost);
        QCOMPARE(_d.demoSequence.current(), 107);
    }

    // ---- Rebuilding ---------------------------------------------------------

    void rebuildGivesTheSameData() {
        // Pinned far from the given moment: a time read from the clock instead
        // of the given one would make the two builds differ.
        QStringList first;
        {
            // The inner block ends the first pin's life before the second is created, so the two
            // never overlap. The builds run with clocks 403 days apart but are given the same
            // moment.
            ZelvoClock::Pin pin(kNow.addDays(-400));
            first = snapshot(DemoRestaurant::build(kNow));
        }
        ZelvoClock::Pin pin(kNow.addDays(3));
        const DemoRestaurantData second = DemoRestaurant::build(kNow);
        QCOMPARE(snapshot(second), first);
        // These three are missing from the snapshot, so they are compared directly here. The other
        // side is _d, built in initTestCase outside both pins, which brings in a third clock
        // reading.
        QCOMPARE(second.floors, _d.floors);
        QCOMPARE(second.tables, _d.tables);
        QCOMPARE(second.billiardSessions, _d.billiardSessions);
        QCOMPARE(second.kitchenOrders, _d.kitchenOrders);
        QCOMPARE(second.visualIdentity, _d.visualIdentity);
        QCOMPARE(second.waiter, _d.waiter);
    }

    void laterEntryMovesEveryTime() {
        const QDateTime later = kNow.addSecs(3600);
        const DemoRestaurantData d = DemoRestaurant::build(later);
        QCOMPARE(d.enteredAt, later);
        // Takes one time of each kind: a seating, a session start, a ticket's creation and a
        // line's preparation. Each must keep its distance to the new entry moment; T1 is now
        // seated at 20:28:07.318.
        QCOMPARE(findTable(d, "demo_t1")->seatedAt(), std::optional<QDateTime>(later.addSecs(-840)));
        QCOMPARE(d.billiardSessions.constFirst().startedAt(), later.addSecs(-2100));
        // Start and end have both moved by an hour, so the session has still run 35 minutes and
        // the amount does not change.
        QCOMPARE(d.billiardSessions.constFirst().calculateCurrentAmount(later), 40.83);
        QCOMPARE(findTicket(d, "demo_ko_3")->createdAt(), later.addSecs(-480));
        QCOMPARE(findTicket(d, "demo_ko_4")->items().constFirst().preparedAt(),
                 std::optional<QDateTime>(later));
    }

    // ---- Map forms ----------------------------------------------------------

    void productsRoundTrip() {
        for (const Product &p : _d.products) {
            // Products are compared by their maps, before and after the trip. A field that toMap()
            // leaves out is therefore not noticed as lost.
            const QJsonObject m = p.toMap();
            QCOMPARE(Product::fromMap(m).toMap(), m);
        }
    }

    void optionsRoundTrip() {
        for (const ModifierGroup &g : _d.modifierGroups) {
            for (const ProductModifier &o : g.modifiers()) {
                const QJsonObject m = o.toMap();
                QCOMPARE(ProductModifier::fromMap(m).toMap(), m);
            }
        }
    }

    void tabLinesRoundTrip() {
        for (auto it = _d.openTableItems.cbegin(); it != _d.openTableItems.cend(); ++it) {
            for (const CartItem &line : it.value()) {
                const QJsonObject m = line.toMap();
                // The product is handed in next to the map, taken from the original line. This
                // test covers the line's own fields; the product's are covered by
                // productsRoundTrip.
                const CartItem back = CartItem::fromMap(m, line.product());
                QCOMPARE(back.toMap(), m);
                // The signature is compared on top of the map, so a line that writes the same map
                // but gives another signature still fails.
                QCOMPARE(back.hospitalitySignature(), line.hospitalitySignature());
            }
        }
    }

    void kitchenOrdersRoundTrip() {
        for (const KitchenOrder &o : _d.kitchenOrders) {
            // Tickets are compared as objects, not by their maps, so a field lost on the way
            // counts even when toNetworkMap() does not write it, provided operator== looks at it.
            // The items are then sent through their own toMap() as well.
            QCOMPARE(KitchenOrder::fromMap(o.toNetworkMap()), o);
            for (const KitchenOrderItem &l : o.items()) QCOMPARE(KitchenOrderItem::fromMap(l.toMap()), l);
        }
    }

    void identityAndSettingsRoundTrip() {
        QCOMPARE(RestaurantVisualIdentity::fromMap(_d.visualIdentity.toMap()), _d.visualIdentity);
        // The banners also travel inside the identity's map above; going through them one by one
        // shows whether a failure lies in the banner's own form.
        for (const KioskPromoBanner &b : _d.visualIdentity.promoBanners()) {
            QCOMPARE(KioskPromoBanner::fromMap(b.toMap()), b);
        }
        QCOMPARE(TableAccessConfig::fromMap(_d.tableAccessConfig.toMap()), _d.tableAccessConfig);
        QCOMPARE(WaiterPayConfig::fromMap(_d.waiterPayConfig.toMap()), _d.waiterPayConfig);
    }
};

QTEST_GUILESS_MAIN(TestDemoRestaurant)
#include "tst_demorestaurant.moc"
