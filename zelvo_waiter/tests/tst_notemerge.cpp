// The note's merge of what the kitchen received, against the note as last
// written: the worked cases, the losses it must not cause, and the matching.
#include "state/WaiterNoteMerge.h"
#include "state/WaiterNoteTotals.h"

#include <QTest>

namespace {

Product dish(qint64 id, const QString &label = QStringLiteral("Tajine")) {
    return Product(Product::Fields{.id = id, .label = label, .priceTtc = 10});
}

struct Line {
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
    if (!l.note.isEmpty()) args.note = l.note;
    if (!l.id.isEmpty()) args.lineId = l.id;
    return CartItem(dish(l.product), l.quantity, args);
}

QList<CartItem> lines(const QList<Line> &ls) {
    QList<CartItem> out;
    for (const Line &l : ls) out << make(l);
    return out;
}

// "<product>:<quantity>/<sent>@<id>" per line, for readable failures.
QString describe(const QList<CartItem> &items) {
    QStringList parts;
    for (const CartItem &c : items)
        parts << QStringLiteral("%1:%2/%3@%4")
                     .arg(c.product().id())
                     .arg(c.quantity())
                     .arg(c.sentToKitchenQty())
                     .arg(c.lineId().value_or(QString()));
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestNoteMerge : public QObject {
    Q_OBJECT
private slots:
    void merge_data();
    void merge();
    void mergeKeepsTheLocalLinesOwnValues();
    void repeatedNotificationsDoNotInflate();
    void adoptMasterIds();
    void counts();
};

void TestNoteMerge::merge_data() {
    QTest::addColumn<QList<CartItem>>("local");
    QTest::addColumn<QList<CartItem>>("remote");
    QTest::addColumn<QList<CartItem>>("written");
    QTest::addColumn<QString>("expected");

    // Two units added here to a line of 1 sent; the kitchen then got 2.
    QTest::newRow("worked example: 3 with 1 sent, master 2 sent 2")
        << lines({{.quantity = 3, .sent = 1, .id = QStringLiteral("L1")}})
        << lines({{.quantity = 2, .sent = 2, .id = QStringLiteral("L1")}})
        << lines({{.quantity = 1, .sent = 1, .id = QStringLiteral("L1")}}) << QStringLiteral("1:4/2@L1");
    QTest::newRow("nothing sent on the master changes nothing")
        << lines({{.quantity = 2}}) << lines({{.quantity = 5, .id = QStringLiteral("L9")}}) << QList<CartItem>()
        << QStringLiteral("1:2/0@");
    QTest::newRow("a sent line with no local match is appended")
        << lines({{.product = 1, .quantity = 2}})
        << lines({{.product = 2, .quantity = 1, .sent = 1, .id = QStringLiteral("R2")}}) << QList<CartItem>()
        << QStringLiteral("1:2/0@ 2:1/1@R2");
    QTest::newRow("a line without id matched by signature takes the master's id")
        << lines({{.quantity = 1}}) << lines({{.quantity = 1, .sent = 1, .id = QStringLiteral("R1")}})
        << QList<CartItem>() << QStringLiteral("1:2/1@R1");
    // Written 2 unsent, raised to 3 here; another terminal fired the 2: the
    // waiter's one extra unit stays, nothing is counted twice.
    QTest::newRow("units already written and fired elsewhere are not counted twice")
        << lines({{.quantity = 3, .id = QStringLiteral("L1")}})
        << lines({{.quantity = 2, .sent = 2, .id = QStringLiteral("L1")}})
        << lines({{.quantity = 2, .id = QStringLiteral("L1")}}) << QStringLiteral("1:3/2@L1");
    // Written before the master named the line (an answer without ids).
    QTest::newRow("written without an id, measured by signature")
        << lines({{.quantity = 2}}) << lines({{.quantity = 1, .sent = 1, .id = QStringLiteral("R1")}})
        << lines({{.quantity = 1}}) << QStringLiteral("1:2/1@R1");
    QTest::newRow("a signature match never takes a line that has an id")
        << lines({{.quantity = 1, .sent = 1, .id = QStringLiteral("L1")}})
        << lines({{.quantity = 1, .sent = 1, .id = QStringLiteral("R7")}})
        << lines({{.quantity = 1, .sent = 1, .id = QStringLiteral("L1")}})
        << QStringLiteral("1:1/1@L1 1:1/1@R7");
    QTest::newRow("each local line is matched once")
        << lines({{.quantity = 1}})
        << lines({{.quantity = 1, .sent = 1, .id = QStringLiteral("R1")},
                  {.quantity = 1, .sent = 1, .id = QStringLiteral("R2")}})
        << QList<CartItem>() << QStringLiteral("1:2/1@R1 1:1/1@R2");
    QTest::newRow("a held line and a plain one of the same dish are told apart")
        << lines({{.quantity = 1, .held = true}})
        << lines({{.quantity = 1, .sent = 1, .id = QStringLiteral("R1")}}) << QList<CartItem>()
        << QStringLiteral("1:1/0@ 1:1/1@R1");
    QTest::newRow("the master's sent quantity wins, even when lower")
        << lines({{.quantity = 2, .sent = 2, .id = QStringLiteral("L1")}})
        << lines({{.quantity = 2, .sent = 1, .id = QStringLiteral("L1")}})
        << lines({{.quantity = 2, .sent = 2, .id = QStringLiteral("L1")}}) << QStringLiteral("1:2/1@L1");
}

void TestNoteMerge::merge() {
    QFETCH(QList<CartItem>, local);
    QFETCH(QList<CartItem>, remote);
    QFETCH(QList<CartItem>, written);
    QFETCH(QString, expected);
    QCOMPARE(describe(WaiterNoteMerge::mergeRemoteSent(local, remote, written)), expected);
}

void TestNoteMerge::mergeKeepsTheLocalLinesOwnValues() {
    CartItem::Args args;
    args.lineId = QStringLiteral("L1");
    args.note = QStringLiteral("Bien cuit");
    args.sentToKitchenQty = 1;
    args.customUnitPriceTtc = 7.5;
    args.course = CourseType::starter;
    const CartItem local(dish(1), 3, args);
    const QList<CartItem> merged = WaiterNoteMerge::mergeRemoteSent(
        {local}, lines({{.quantity = 2, .sent = 2, .id = QStringLiteral("L1")}}),
        lines({{.quantity = 1, .sent = 1, .id = QStringLiteral("L1")}}));
    QCOMPARE(merged.size(), 1);
    QCOMPARE(merged[0].note(), std::optional<QString>(QStringLiteral("Bien cuit")));
    QCOMPARE(merged[0].unitPriceTtc(), 7.5);
    QCOMPARE(merged[0].course(), CourseType::starter);
}

void TestNoteMerge::repeatedNotificationsDoNotInflate() {
    // The screen measures each merge against what the master held at the
    // previous one: notifications of other tables repeat the same lines.
    QList<CartItem> local = lines({{.quantity = 3, .sent = 1, .id = QStringLiteral("L1")}});
    QList<CartItem> written = lines({{.quantity = 1, .sent = 1, .id = QStringLiteral("L1")}});
    const QList<CartItem> remote = lines({{.quantity = 2, .sent = 2, .id = QStringLiteral("L1")}});
    for (int i = 0; i < 3; ++i) {
        local = WaiterNoteMerge::mergeRemoteSent(local, remote, written);
        written = remote;
    }
    QCOMPARE(describe(local), QStringLiteral("1:4/2@L1"));
}

void TestNoteMerge::adoptMasterIds() {
    const QList<CartItem> local = lines({{.product = 1, .quantity = 3}, {.product = 2, .quantity = 1},
                                         {.product = 1, .quantity = 1, .sent = 1, .id = QStringLiteral("A")}});
    const QList<CartItem> master = lines({{.product = 1, .quantity = 1, .sent = 1, .id = QStringLiteral("A")},
                                          {.product = 1, .quantity = 2, .id = QStringLiteral("B")}});
    QCOMPARE(describe(WaiterNoteMerge::adoptMasterIds(local, master)), QStringLiteral("1:3/0@B 2:1/0@ 1:1/1@A"));
}

void TestNoteMerge::counts() {
    const QList<CartItem> note = lines({{.product = 1, .quantity = 2, .held = true},
                                        {.product = 2, .quantity = 1.5},
                                        {.product = 3, .quantity = 3, .sent = 1}});
    QCOMPARE(WaiterNoteTotals::unsentImmediateCount(note), 4);
    QCOMPARE(WaiterNoteTotals::unsentAllCount(note), 6);
    QCOMPARE(WaiterNoteTotals::totalArticleCount(note), 7);
    QVERIFY(WaiterNoteTotals::hasHeldItems(note));
    CartItem::Args comp;
    comp.isComp = true;
    QCOMPARE(WaiterNoteTotals::itemsTotalTtc({CartItem(dish(4), 2, comp), make({.quantity = 2})}), 20.0);
}

QTEST_GUILESS_MAIN(TestNoteMerge)
#include "tst_notemerge.moc"
