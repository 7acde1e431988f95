// Which lines of the note the kitchen holds after a fire, and how much of
// each: dispatched ids, held lines, no-station products, the master's silence
// or empty list, the course of a course send, and what went out in the fire
// (the master's lines when it left, or its answer's sent quantities).
#include "rules/WaiterKitchenAck.h"

#include <QTest>

namespace {

// A line of product `productId` (line id " L<id> ") with flags: h held, n a
// product of station " NONE ", d dessert, x no line id.
CartItem line(qint64 productId, double quantity, const QString &flags = {}, double sent = 0) {
    // The id also builds the label and the line id, so one number identifies a line throughout the
    // tables below.
    Product::Fields fields{.id = productId, .label = QStringLiteral("P%1").arg(productId), .priceTtc = 10};
    if (flags.contains(QLatin1Char('n')))
        fields.kitchenStation = QStringLiteral(" NONE ");
    else
        fields.kitchenStation = QStringLiteral("grill");
    CartItem::Args args;
    args.sentToKitchenQty = sent;
    args.isHeld = flags.contains(QLatin1Char('h'));
    args.course = flags.contains(QLatin1Char('d')) ? CourseType::dessert : CourseType::main;
    // The blanks around the id are deliberate: the tests name the line as "L1", so each match by
    // id also shows that the id is trimmed. With flag x the line has no id and can be found by its
    // signature only.
    if (!flags.contains(QLatin1Char('x'))) args.lineId = QStringLiteral(" L%1 ").arg(productId);
    return CartItem(Product(fields), quantity, args);
}

// "S" fully sent, "s" partly sent, "-" nothing sent; "H" still held.
QString states(const QList<CartItem> &lines) {
    // Each line adds one sent mark, followed by H if it is held, so the text can be longer than
    // the list. "-HS" reads as a first line unsent and held, then a second line fully sent.
    QString out;
    for (const CartItem &l : lines) {
        // Full is asked before partial, because a fully sent line also has a sent quantity above
        // the threshold. The 1e-6 keeps rounding noise from showing as a partial send.
        out += l.isFullySentToKitchen()      ? QLatin1Char('S')
               : l.sentToKitchenQty() > 1e-6 ? QLatin1Char('s')
                                             : QLatin1Char('-');
        if (l.isHeld()) out += QLatin1Char('H');
    }
    return out;
}

using OptionalList = std::optional<QStringList>;
using OptionalCourse = std::optional<CourseType>;
using Fired = WaiterKitchenAck::FiredQuantities;

// The fire took every line whole, as the master held them when it left.
Fired whole(const QList<CartItem> &lines) { return WaiterKitchenAck::firedQuantities(lines, std::nullopt); }

} // namespace

// Data columns hold these types as metatypes. The declarations specialise a Qt template, so they
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<CartItem>)
Q_DECLARE_METATYPE(OptionalList)
Q_DECLARE_METATYPE(OptionalCourse)
Q_DECLARE_METATYPE(Fired)

class TestKitchenAck : public QObject {
    Q_OBJECT
private slots:
    void identifiers() {
        const CartItem withId = line(1, 1);
        QCOMPARE(WaiterKitchenAck::lineIdentifierFor(withId), QStringLiteral("L1"));
        const CartItem withoutId = line(2, 1, QStringLiteral("x"));
        // The expected value is taken from the line itself. This fixes which identifier is used
        // without fixing how a signature is written.
        QCOMPARE(WaiterKitchenAck::lineIdentifierFor(withoutId), withoutId.hospitalitySignature());
        CartItem::Args blank;
        // An id of blanks only is empty once trimmed and must behave like no id at all; otherwise
        // several such lines would share one empty identifier.
        blank.lineId = QStringLiteral("   ");
        const CartItem blankId(Product(Product::Fields{.id = 3}), 1, blank);
        QCOMPARE(WaiterKitchenAck::lineIdentifierFor(blankId), blankId.hospitalitySignature());
    }

    // The station counts as none only when the whole text is that word after trimming and ignoring
    // case. An absent station and an empty one are both ordinary products, not no-station ones.
    void noneStation_data() {
        QTest::addColumn<bool>("hasStation");
        QTest::addColumn<QString>("station");
        QTest::addColumn<bool>("none");
        QTest::newRow("lower") << true << "none" << true;
        QTest::newRow("capitals, blanks") << true << "  NoNe \t" << true;
        QTest::newRow("absent") << false << "" << false;
        QTest::newRow("empty") << true << "" << false;
        QTest::newRow("bar") << true << "bar" << false;
        QTest::newRow("inside another word") << true << "nonestop" << false;
    }
    void noneStation() {
        QFETCH(bool, hasStation);
        QFETCH(QString, station);
        QFETCH(bool, none);
        Product::Fields fields{.id = 1};
        // The absent row leaves the field unset, which is a different input from the empty text of
        // the row after it.
        if (hasStation) fields.kitchenStation = station;
        QCOMPARE(WaiterKitchenAck::isNoneStationProduct(Product(fields)), none);
    }

    // A line is marked only if it passes every test at once: the course asked for, the hold, the
    // station, the skipped list, the dispatched ids and the quantities that were fired. An unset
    // dispatched list means the master said nothing and leaves the other tests to decide. An empty
    // list means it named no line, so none is marked.
    void marks_data() {
        QTest::addColumn<QList<CartItem>>("lines");
        QTest::addColumn<bool>("includeHeld");
        QTest::addColumn<OptionalCourse>("course");
        QTest::addColumn<OptionalList>("dispatched");
        QTest::addColumn<QStringList>("skipped");
        QTest::addColumn<Fired>("fired");
        QTest::addColumn<QString>("expected");

        // The second line starts with 1 of 3 sent, so it reads "s" if left alone and "S" once
        // marked.
        const QList<CartItem> two{line(1, 2), line(2, 3, {}, 1)};
        QTest::newRow("dispatched ids, trimmed, mark")
            << two << false << OptionalCourse() << OptionalList(QStringList{"L1", "L2"}) << QStringList()
            << whole(two) << "SS";
        // L9 belongs to no line of the note and is simply ignored. L1 is not named and stays
        // unsent, even though the fire held it.
        QTest::newRow("an id not dispatched stays")
            << two << false << OptionalCourse() << OptionalList(QStringList{"L2", "L9"}) << QStringList()
            << whole(two) << "-S";
        // Shared by several rows, which need its signature both as a dispatched name and as a
        // skipped one.
        const CartItem noId = line(3, 1, QStringLiteral("x"));
        QTest::newRow("a line without id is named by its signature")
            << QList<CartItem>{noId, line(4, 1)} << false << OptionalCourse()
            << OptionalList(QStringList{noId.hospitalitySignature()}) << QStringList()
            << whole({noId, line(4, 1)}) << "S-";

        const QList<CartItem> heldAndNot{line(1, 2, QStringLiteral("h")), line(2, 1)};
        // L1 is in the dispatched list and still stays unsent, because a hold wins over the
        // master's list unless held lines are claimed.
        QTest::newRow("held line kept back when not claiming")
            << heldAndNot << false << OptionalCourse() << OptionalList(QStringList{"L1", "L2"})
            << QStringList() << whole(heldAndNot) << "-HS";
        QTest::newRow("claiming marks the held line and clears its hold")
            << heldAndNot << true << OptionalCourse() << OptionalList(QStringList{"L1", "L2"})
            << QStringList() << whole(heldAndNot) << "SS";

        const QList<CartItem> withNone{line(1, 1, QStringLiteral("n")), line(2, 1)};
        QTest::newRow("no-station product never marked, even dispatched")
            << withNone << false << OptionalCourse() << OptionalList(QStringList{"L1", "L2"}) << QStringList()
            << whole(withNone) << "-S";
        QTest::newRow("no-station product never marked when the master is silent")
            << withNone << true << OptionalCourse() << OptionalList() << QStringList() << whole(withNone)
            << "-S";

        const QList<CartItem> mixed{line(1, 1), line(2, 2, QStringLiteral("h")),
                                    line(3, 1, QStringLiteral("d")), line(4, 1, QStringLiteral("x"))};
        QTest::newRow("master silent: every eligible line marked")
            << mixed << false << OptionalCourse() << OptionalList() << QStringList() << whole(mixed)
            << "S-HSS";
        QTest::newRow("empty dispatched list: nothing marked")
            << mixed << true << OptionalCourse() << OptionalList(QStringList()) << QStringList()
            << whole(mixed) << "--H--";

        // One main course, one held dessert and one dessert with 1 of 2 sent, so a dessert send
        // has something to leave out, something to release and something to complete.
        const QList<CartItem> courses{line(1, 1), line(2, 1, QStringLiteral("dh")),
                                      line(3, 2, QStringLiteral("d"), 1)};
        QTest::newRow("course send marks only that course, held included")
            << courses << true << OptionalCourse(CourseType::dessert) << OptionalList() << QStringList()
            << whole(courses) << "-SS";
        QTest::newRow("course send with ids")
            << courses << true << OptionalCourse(CourseType::dessert) << OptionalList(QStringList{"L1", "L3"})
            << QStringList() << whole(courses) << "--HS";

        // The skipped list beats the dispatched list: L1 is in both and stays unsent, while L2 is
        // marked.
        QTest::newRow("skipped by id even when dispatched")
            << two << false << OptionalCourse() << OptionalList(QStringList{"L1", "L2"}) << QStringList{"L1"}
            << whole(two) << "-S";
        // A skipped line without an id is recognised by its signature, the same name that the
        // dispatched list would use for it.
        QTest::newRow("skipped by signature when the master is silent")
            << QList<CartItem>{noId, line(4, 1)} << false << OptionalCourse() << OptionalList()
            << QStringList{noId.hospitalitySignature()} << whole({noId, line(4, 1)}) << "-S";

        QTest::newRow("only the lines the master held when the fire left")
            << QList<CartItem>{line(1, 1), line(2, 1), noId} << false << OptionalCourse() << OptionalList()
            << QStringList() << whole({line(2, 1), noId}) << "-SS";
        QTest::newRow("nothing held when the fire left marks none")
            << two << false << OptionalCourse() << OptionalList() << QStringList() << Fired() << "-s";
        // A second unit tapped while the fire was out: only the first went.
        QTest::newRow("a unit added while the fire was out stays to send")
            << QList<CartItem>{line(1, 2)} << false << OptionalCourse() << OptionalList(QStringList{"L1"})
            << QStringList() << whole({line(1, 1)}) << "s";
    }
    void marks() {
        QFETCH(QList<CartItem>, lines);
        QFETCH(bool, includeHeld);
        QFETCH(OptionalCourse, course);
        QFETCH(OptionalList, dispatched);
        QFETCH(QStringList, skipped);
        QFETCH(Fired, fired);
        QFETCH(QString, expected);
        const QList<CartItem> result =
            WaiterKitchenAck::applyDispatchedAck(lines, includeHeld, course, dispatched, skipped, fired);
        // Marking never adds, drops or reorders lines. The size is checked first because the loop
        // below uses the same index in both lists.
        QCOMPARE(result.size(), lines.size());
        QCOMPARE(states(result), expected);
        for (int i = 0; i < result.size(); ++i) {
            QCOMPARE(result[i].product().id(), lines[i].product().id());
            QCOMPARE(result[i].quantity(), lines[i].quantity());
            // The line id comes back with its blanks: trimming serves the comparison and is not
            // written into the line.
            QCOMPARE(result[i].lineId(), lines[i].lineId());
        }
    }

    void firedQuantities_data() {
        QTest::addColumn<QList<CartItem>>("heldWhenFired");
        QTest::addColumn<std::optional<QList<CartItem>>>("answered");
        QTest::addColumn<double>("sent");
        // One unit had been sent before, yet the fired quantity is 3 and not the 2 that remained:
        // it is a total for the line, not the amount added by this fire.
        QTest::newRow("no lines in the answer: the quantity when it left")
            << QList<CartItem>{line(1, 3, {}, 1)} << std::optional<QList<CartItem>>() << 3.0;
        // The answer reports 2 sent of 3, and that figure wins over the 3 the line held when the
        // fire left.
        QTest::newRow("the answer's own sent quantity")
            << QList<CartItem>{line(1, 3, {}, 1)} << std::optional<QList<CartItem>>(QList<CartItem>{line(1, 3, {}, 2)})
            << 2.0;
        QTest::newRow("a line the answer leaves out: the quantity when it left")
            << QList<CartItem>{line(1, 2)} << std::optional<QList<CartItem>>(QList<CartItem>{line(2, 1, {}, 1)})
            << 2.0;
    }
    void firedQuantities() {
        QFETCH(QList<CartItem>, heldWhenFired);
        QFETCH(std::optional<QList<CartItem>>, answered);
        QFETCH(double, sent);
        const Fired fired = WaiterKitchenAck::firedQuantities(heldWhenFired, answered);
        QCOMPARE(fired.size(), 1);
        QCOMPARE(fired.value(QStringLiteral("L1")), sent);
        // The note shows 5 by now (units tapped during the fire): only `sent` went.
        const QList<CartItem> marked =
            WaiterKitchenAck::applyDispatchedAck({line(1, 5, {}, 1)}, false, std::nullopt, std::nullopt, {}, fired);
        // The fired quantity replaces the earlier sent amount and is not added to it: the line
        // starts with 1 sent, and the first row ends at 3, not 4.
        QCOMPARE(marked[0].sentToKitchenQty(), sent);
        QCOMPARE(marked[0].quantity(), 5.0);
    }

    // A mark may change two things only, the sent quantity and the hold. Every field set here has
    // a value other than its plain default, so one lost on the way would show.
    void markedLineKeepsEverythingElse() {
        CartItem::Args args;
        args.note = QStringLiteral("sans sel");
        args.isComp = true;
        args.compReason = QStringLiteral("Anniversaire");
        args.course = CourseType::starter;
        args.seatNumber = 3;
        args.isHeld = true;
        args.lineId = QStringLiteral("L7");
        const CartItem before(Product(Product::Fields{.id = 7, .priceTtc = 12.5}), 2.5, args);
        // L7 is dispatched and was fired whole, so only the hold can explain why nothing is
        // marked.
        const QList<CartItem> after =
            WaiterKitchenAck::applyDispatchedAck({before}, false, std::nullopt, QStringList{"L7"}, {}, whole({before}));
        QCOMPARE(after[0].sentToKitchenQty(), 0.0); // held, not claimed
        const QList<CartItem> claimed =
            WaiterKitchenAck::applyDispatchedAck({before}, true, std::nullopt, QStringList{"L7"}, {}, whole({before}));
        const CartItem &c = claimed[0];
        // The sent amount keeps its fraction: all 2.5 went, not a rounded number of units.
        QCOMPARE(c.sentToKitchenQty(), 2.5);
        QVERIFY(!c.isHeld());
        QCOMPARE(c.note(), args.note);
        QVERIFY(c.isComp());
        QCOMPARE(c.compReason(), args.compReason);
        QCOMPARE(c.course(), CourseType::starter);
        QCOMPARE(c.seatNumber(), args.seatNumber);
        QCOMPARE(c.unitPriceTtc(), 12.5);
    }
};

QTEST_MAIN(TestKitchenAck)
#include "tst_kitchenack.moc"
