// The note's three-way merge of the master's lines (base W as last written or
// loaded, local L, master R): lines added and removed on either side, the
// quantities, the matching, the identities kept; and the note's counts.
#include "rules/WaiterNoteMerge.h"
#include "rules/WaiterNoteTotals.h"

#include <QTest>

namespace {

// Each product built here costs 10, so an expected total is units times ten.
Product dish(qint64 id, const QString &label = QStringLiteral("Tajine")) {
    return Product(Product::Fields{.id = id, .label = label, .priceTtc = 10});
}

// Rows set only the fields they need; the rest gives one unsent, unheld unit of product 1 without
// an id. Designated initializers must follow the declaration order, so moving a field breaks the
// rows below.
struct Line {
    WaiterNote::Key key = 0; // local identity (W and L only)
    qint64 product = 1;
    double quantity = 1;
    double sent = 0;
    QString id{};
    QString note{};
    bool held = false;
};

CartItem make(const Line &l) {
    CartItem::Args args;
    args.sentToKitchenQty = l.sent;
    args.isHeld = l.held;
    // Empty text leaves the optional argument unset, so a line without an id really has none,
    // which the signature rows depend on.
    if (!l.note.isEmpty()) args.note = l.note;
    if (!l.id.isEmpty()) args.lineId = l.id;
    return CartItem(dish(l.product), l.quantity, args);
}

WaiterNote note(const QList<Line> &ls) {
    WaiterNote out;
    for (const Line &l : ls) out.append(l.key, make(l));
    return out;
}

QList<CartItem> lines(const QList<Line> &ls) {
    QList<CartItem> out;
    for (const Line &l : ls) out << make(l);
    return out;
}

// Identities the merge hands out start at 100 in these tests.
WaiterNote::Keys keysFrom100() {
    WaiterNote::Keys keys;
    // Uses up identities through 99, so the first one the merge draws is 100. describe() relies on
    // that threshold, so keys written by hand in the rows must stay below it.
    while (keys.take() < 99) {
    }
    return keys;
}

// "<key>:<product>:<quantity>/<sent>@<id>" per line, a new identity as "n".
QString describe(const WaiterNote &items) {
    QStringList parts;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const CartItem &c = items.at(i);
        // Printing new identities as "n" keeps the rows independent of the order in which the
        // merge draws them.
        const WaiterNote::Key key = items.keyAt(i);
        parts << QStringLiteral("%1:%2:%3/%4@%5")
                     .arg(key >= 100 ? QStringLiteral("n") : QString::number(key))
                     .arg(c.product().id())
                     .arg(c.quantity())
                     .arg(c.sentToKitchenQty())
                     .arg(c.lineId().value_or(QString()));
    }
    return parts.join(QLatin1Char(' '));
}

const QString L1 = QStringLiteral("L1");
const QString L2 = QStringLiteral("L2");

} // namespace

// The text from describe() lacks the note, price and course of a line, so those are checked in
// slots of their own rather than in rows of merge_data().
class TestNoteMerge : public QObject {
    Q_OBJECT
private slots:
    void merge_data();
    void merge();
    void mergeTakesTheMastersValuesOfLinesUnchangedHere();
    void mergeKeepsTheWaitersValuesOfLinesChangedHere();
    void theMastersLinesAreTheNextBase();
    void mirrorKeepsIdentities();
    void counts();
};

void TestNoteMerge::merge_data() {
    // Column names and types must match the QFETCH calls in merge(). For a line present on all
    // three sides the rows expect local + master - base as quantity and the master's sent figure:
    // 3 + 2 - 1 = 4 with 2 sent in the first row.
    QTest::addColumn<WaiterNote>("base");
    QTest::addColumn<WaiterNote>("local");
    QTest::addColumn<QList<CartItem>>("remote");
    QTest::addColumn<QString>("expected");

    // Two units added here to a line of 1 sent; the kitchen then got 2.
    QTest::newRow("worked example: 3 with 1 sent, master 2 of 2 -> 4 with 2 sent")
        << note({{.key = 1, .quantity = 1, .sent = 1, .id = L1}})
        << note({{.key = 1, .quantity = 3, .sent = 1, .id = L1}})
        << lines({{.quantity = 2, .sent = 2, .id = L1}}) << QStringLiteral("1:1:4/2@L1");
    // L8 is in neither base nor local, so it counts as an addition and gets a new identity.
    QTest::newRow("added elsewhere, unsent: kept after the waiter's lines")
        << note({{.key = 1, .sent = 1, .id = L1}})
        << note({{.key = 1, .sent = 1, .id = L1}, {.key = 2, .product = 3}})
        << lines({{.sent = 1, .id = L1}, {.product = 4, .id = QStringLiteral("L8")}})
        << QStringLiteral("1:1:1/1@L1 2:3:1/0@ n:4:1/0@L8");
    QTest::newRow("removed here, not in the kitchen: removed")
        << note({{.key = 1, .sent = 1, .id = L1}, {.key = 2, .product = 3, .id = L2}})
        << note({{.key = 1, .sent = 1, .id = L1}}) << lines({{.sent = 1, .id = L1}, {.product = 3, .id = L2}})
        << QStringLiteral("1:1:1/1@L1");
    // The sum is 0 + 2 - 2 = 0, but the result may not drop below the 2 units sent. The line
    // returns under its base identity, 2.
    QTest::newRow("removed here, the kitchen got it meanwhile: stays")
        << note({{.key = 2, .product = 3, .quantity = 2, .id = L2}}) << note({})
        << lines({{.product = 3, .quantity = 2, .sent = 2, .id = L2}}) << QStringLiteral("2:3:2/2@L2");
    // 0 + 2 - 1 = 1: the removal cancels only the unit this waiter knew of.
    QTest::newRow("removed here, a unit added elsewhere meanwhile: that unit stays")
        << note({{.key = 2, .product = 3, .id = L2}}) << note({})
        << lines({{.product = 3, .quantity = 2, .id = L2}}) << QStringLiteral("2:3:1/0@L2");
    QTest::newRow("removed elsewhere, unchanged here: removed")
        << note({{.key = 1, .sent = 1, .id = L1}, {.key = 2, .product = 3, .id = L2}})
        << note({{.key = 1, .sent = 1, .id = L1},
                 {.key = 2, .product = 3, .id = L2},
                 {.key = 3, .product = 5}})
        << lines({{.sent = 1, .id = L1}}) << QStringLiteral("1:1:1/1@L1 3:5:1/0@");
    // Local 2 differs from base 1, so the line survives with both units, none of them having been
    // sent. It loses its id, since the master no longer has that line.
    QTest::newRow("removed elsewhere, changed here: kept as the waiter's, a new line")
        << note({{.key = 2, .product = 3, .id = L2}})
        << note({{.key = 2, .product = 3, .quantity = 2, .id = L2}}) << lines({{.sent = 1, .id = L1}})
        << QStringLiteral("2:3:2/0@ n:1:1/1@L1");
    // The base unit had been sent and goes with the void, leaving 2 - 1 = 1, with nothing sent and
    // no id.
    QTest::newRow("voided elsewhere, a unit added here: only that unit stays")
        << note({{.key = 2, .product = 3, .sent = 1, .id = L2}})
        << note({{.key = 2, .product = 3, .quantity = 2, .sent = 1, .id = L2}})
        << lines({{.sent = 1, .id = L1}}) << QStringLiteral("2:3:1/0@ n:1:1/1@L1");
    // 3 + 2 - 2 = 3. Only the sent figure moved at the master; adding its rise to the quantity
    // would give 5.
    QTest::newRow("units written, then fired elsewhere, are not counted twice")
        << note({{.key = 1, .quantity = 2, .id = L1}}) << note({{.key = 1, .quantity = 3, .id = L1}})
        << lines({{.quantity = 2, .sent = 2, .id = L1}}) << QStringLiteral("1:1:3/2@L1");
    // The write's own answer: a line written before the master named it.
    QTest::newRow("a line written without an id takes the master's, by signature")
        << note({{.key = 1}}) << note({{.key = 1, .quantity = 2}}) << lines({{.id = QStringLiteral("m5")}})
        << QStringLiteral("1:1:2/0@m5");
    // The base line must pair with m5 by signature even though the local one is gone; unpaired, m5
    // would come back as a new line.
    QTest::newRow("written without an id, then removed here: not taken for a line added elsewhere")
        << note({{.key = 1, .product = 3}}) << note({}) << lines({{.product = 3, .id = QStringLiteral("m5")}})
        << QString();
    // With no base line, both units count as additions: 1 + 1 - 0 = 2, on local identity 1 with
    // the master's id.
    QTest::newRow("a line new here and the same dish added elsewhere: one line of both")
        << note({}) << note({{.key = 1}}) << lines({{.id = QStringLiteral("R5")}})
        << QStringLiteral("1:1:2/0@R5");
    // The local line is tied to L1 by id, so R7 becomes a line of its own instead of raising it to
    // 2.
    QTest::newRow("a signature match never takes a line that has an id")
        << note({{.key = 1, .sent = 1, .id = L1}}) << note({{.key = 1, .sent = 1, .id = L1}})
        << lines({{.sent = 1, .id = L1}, {.sent = 1, .id = QStringLiteral("R7")}})
        << QStringLiteral("1:1:1/1@L1 n:1:1/1@R7");
    // R1 comes first and takes the local line, 1 + 1 = 2. Pairing R2 with it as well would count
    // the local unit twice.
    QTest::newRow("each local line is matched once")
        << note({}) << note({{.key = 1}})
        << lines({{.sent = 1, .id = QStringLiteral("R1")}, {.sent = 1, .id = QStringLiteral("R2")}})
        << QStringLiteral("1:1:2/1@R1 n:1:1/1@R2");
    QTest::newRow("a held line and a plain one of the same dish are told apart")
        << note({}) << note({{.key = 1, .held = true}}) << lines({{.sent = 1, .id = QStringLiteral("R1")}})
        << QStringLiteral("1:1:1/0@ n:1:1/1@R1");
    // The quantity is 3 + 2 - 2 = 3, while sent drops from 2 to 1: the master's figure is taken,
    // not the higher one.
    QTest::newRow("the master's sent quantity wins, even when lower")
        << note({{.key = 1, .quantity = 2, .sent = 2, .id = L1}})
        << note({{.key = 1, .quantity = 3, .sent = 2, .id = L1}})
        << lines({{.quantity = 2, .sent = 1, .id = L1}}) << QStringLiteral("1:1:3/1@L1");
}

void TestNoteMerge::merge() {
    QFETCH(WaiterNote, base);
    QFETCH(WaiterNote, local);
    QFETCH(QList<CartItem>, remote);
    QFETCH(QString, expected);
    WaiterNote::Keys keys = keysFrom100();
    QCOMPARE(describe(WaiterNoteMerge::merge(base, local, remote, keys).note), expected);
}

void TestNoteMerge::mergeTakesTheMastersValuesOfLinesUnchangedHere() {
    // Another terminal wrote a note on a line this waiter did not touch.
    const WaiterNote base = note({{.key = 1, .id = L1}});
    const WaiterNote local = note({{.key = 1, .id = L1}, {.key = 2, .product = 3}});
    WaiterNote::Keys keys = keysFrom100();
    const WaiterNote merged =
        WaiterNoteMerge::merge(base, local, lines({{.id = L1, .note = QStringLiteral("Sans sel")}}), keys)
            .note;
    QCOMPARE(merged.size(), 2);
    QCOMPARE(merged.at(0).note(), std::optional<QString>(QStringLiteral("Sans sel")));
}

void TestNoteMerge::mergeKeepsTheWaitersValuesOfLinesChangedHere() {
    CartItem::Args args;
    args.lineId = L1;
    args.note = QStringLiteral("Bien cuit");
    args.sentToKitchenQty = 1;
    args.customUnitPriceTtc = 7.5;
    args.course = CourseType::starter;
    WaiterNote local;
    local.append(1, CartItem(dish(1), 3, args));
    WaiterNote::Keys keys = keysFrom100();
    const WaiterNote merged = WaiterNoteMerge::merge(note({{.key = 1, .sent = 1, .id = L1}}), local,
                                                     lines({{.quantity = 2, .sent = 2, .id = L1}}), keys)
                                  .note;
    QCOMPARE(merged.size(), 1);
    QCOMPARE(merged.at(0).note(), std::optional<QString>(QStringLiteral("Bien cuit")));
    QCOMPARE(merged.at(0).unitPriceTtc(), 7.5);
    QCOMPARE(merged.at(0).course(), CourseType::starter);
    // Keeping the waiter's values does not freeze the quantity: 3 + 2 - 1 = 4.
    QCOMPARE(merged.at(0).quantity(), 4.0);
}

void TestNoteMerge::theMastersLinesAreTheNextBase() {
    // Notifications of other tables repeat the master's lines: measured
    // against the base each merge leaves, they change nothing more.
    WaiterNote local = note({{.key = 1, .quantity = 3, .sent = 1, .id = L1}});
    WaiterNote base = note({{.key = 1, .sent = 1, .id = L1}});
    const QList<CartItem> remote = lines({{.quantity = 2, .sent = 2, .id = L1}, {.product = 4, .id = L2}});
    WaiterNote::Keys keys = keysFrom100();
    // The first pass gives 3 + 2 - 1 = 4 and a base of 2; later passes give 4 + 2 - 2 = 4. Keeping
    // the old base of 1 would add a unit on each pass.
    for (int i = 0; i < 3; ++i) {
        WaiterNoteMerge::Merged merged = WaiterNoteMerge::merge(base, local, remote, keys);
        local = merged.note;
        base = merged.base;
    }
    QCOMPARE(describe(local), QStringLiteral("1:1:4/2@L1 n:4:1/0@L2"));
    QCOMPARE(describe(base), QStringLiteral("1:1:2/2@L1 n:4:1/0@L2"));
    // describe() prints "n" for both and would hide a difference; the next merge needs the same
    // identity on both sides to pair them.
    QCOMPARE(local.keyAt(1), base.keyAt(1));
}

void TestNoteMerge::mirrorKeepsIdentities() {
    const WaiterNote local = note({{.key = 1, .product = 3}, {.key = 2, .sent = 1, .id = L1}});
    WaiterNote::Keys keys = keysFrom100();
    const WaiterNote mirrored = WaiterNoteMerge::mirror(
        local,
        lines({{.sent = 1, .id = L1}, {.product = 3, .id = QStringLiteral("m5")}, {.product = 4, .id = L2}}),
        keys);
    // Order and values are the master's. L1 finds identity 2 by id, m5 finds identity 1 by
    // signature, and the last line is new.
    QCOMPARE(describe(mirrored), QStringLiteral("2:1:1/1@L1 1:3:1/0@m5 n:4:1/0@L2"));
}

void TestNoteMerge::counts() {
    const QList<CartItem> items = lines({{.product = 1, .quantity = 2, .held = true},
                                         {.product = 2, .quantity = 1.5},
                                         {.product = 3, .quantity = 3, .sent = 1}});
    // Unsent units are 2 held, 1.5, and 3 - 1 = 2. Without the held ones 3.5 counts as 4, with
    // them 5.5 counts as 6, and all 6.5 units count as 7.
    QCOMPARE(WaiterNoteTotals::unsentImmediateCount(items), 4);
    QCOMPARE(WaiterNoteTotals::unsentAllCount(items), 6);
    QCOMPARE(WaiterNoteTotals::totalArticleCount(items), 7);
    QVERIFY(WaiterNoteTotals::hasHeldItems(items));
    CartItem::Args comp;
    comp.isComp = true;
    // The comp line adds nothing, so only the other 2 x 10 remains.
    QCOMPARE(WaiterNoteTotals::itemsTotalTtc({CartItem(dish(4), 2, comp), make({.quantity = 2})}), 20.0);
}

QTEST_GUILESS_MAIN(TestNoteMerge)
#include "tst_notemerge.moc"
