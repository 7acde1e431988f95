// The modifier sheet's rules without widgets: the opening state of a new and
// an edited line, group satisfaction and badges, choosing options, the
// quantity bounds, quick notes, the allergen test, prices and the finished line.
#include "rules/WaiterModifierRules.h"

#include <QJsonObject>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

using Selection = WaiterModifierSelection;
using BadgeKind = WaiterModifierSelection::BadgeKind;

// Drives the state behind the modifier sheet without any widget and reads back what the sheet
// would show and the cart line it would give. Small builders make the dish, the options and the
// groups; a test builds a selection from them, changes it by taps, steps and setters, then reads
// it. A selection opens in one of two ways: without a line it starts from the product and the
// default options, with a line it starts from what that line already holds. Confirming gives a
// line only when the groups are satisfied, and an empty result otherwise.
Product dish(const std::optional<QString> &defaultCourse = std::nullopt) {
    return Product(Product::Fields{.id = 7,
                                   .label = QStringLiteral("Entrecôte"),
                                   .priceTtc = 12,
                                   .category = QStringLiteral("Grillades"),
                                   .defaultCourse = defaultCourse});
}

// isDefault is false unless a test asks for it. Options read from the master's map behave the
// other way round: there a missing flag counts as a default.
ProductModifier option(const QString &id, const QString &groupId, double delta = 0, bool isDefault = false) {
    return ProductModifier(
        {.id = id, .groupId = groupId, .name = id.toUpper(), .priceDelta = delta, .isDefault = isDefault});
}

ModifierGroup group(const QString &id, bool required, qint64 min, qint64 max,
                    QList<ProductModifier> options) {
    return ModifierGroup({.id = id,
                          .name = id,
                          .isRequired = required,
                          .minSelections = min,
                          .maxSelections = max,
                          .modifiers = std::move(options)});
}

// Three options a, b, c of group g; `defaults` tells which are defaults.
ModifierGroup abc(bool required, qint64 min, qint64 max, const QString &defaults = QStringLiteral("abc")) {
    // The list also holds a fourth option, d, which the usual "abc" leaves without a default. It
    // is there to be tapped when a group of three is already full.
    QList<ProductModifier> options;
    for (const QString &id :
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}) {
        // Only the presence of the letter matters, not its place: "cb" makes b and c defaults, and
        // the options still stand in the order a, b, c, d.
        options << option(id, QStringLiteral("g"), 0, defaults.contains(id));
    }
    return group(QStringLiteral("g"), required, min, max, options);
}

// Keeps the order of the list, so comparing the result checks the order of the choices as well as
// which ones they are.
QStringList ids(const QList<ProductModifier> &list) {
    QStringList out;
    for (const ProductModifier &m : list) out << m.id();
    return out;
}

// The options of group g chosen by tapping them in order.
Selection tapped(const ModifierGroup &g, const QString &taps) {
    Selection s(dish(), {g}, 12);
    // Each letter is one tap, so "aa" taps a twice. A tap that the group refuses passes silently
    // here; the test sees it only in the final selection.
    for (const QChar c : taps) {
        for (const ProductModifier &m : g.modifiers()) {
            if (m.id() == QString(c)) s._toggleModifier(g, m);
        }
    }
    return s;
}

} // namespace

class TestModifierRules : public QObject {
    Q_OBJECT
private slots:
    // A new line takes the default options in the order of the group until the maximum is reached.
    // With a, b and c as defaults and a maximum of 2 it opens with a and b. A maximum of zero or
    // less leaves no room, so it opens with none.
    void newLineDefaults_data() {
        QTest::addColumn<qint64>("max");
        QTest::addColumn<QString>("defaults");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("three defaults, max 2: the first two") << qint64(2) << "abc" << QStringList{"a", "b"};
        QTest::newRow("three defaults, max 1: the first") << qint64(1) << "abc" << QStringList{"a"};
        QTest::newRow("defaults in the group's order") << qint64(3) << "cb" << QStringList{"b", "c"};
        QTest::newRow("no default") << qint64(3) << "" << QStringList{};
        QTest::newRow("max 0 takes none") << qint64(0) << "abc" << QStringList{};
        QTest::newRow("negative max takes none") << qint64(-1) << "abc" << QStringList{};
    }
    void newLineDefaults() {
        QFETCH(qint64, max);
        QFETCH(QString, defaults);
        const Selection s(dish(), {abc(false, 0, max, defaults)}, 12);
        // A group without an entry also reads as an empty list, so the rows that expect none do
        // not care whether the group is stored at all.
        QTEST(ids(s.selectionsByGroup().value("g")), "expected");
        QCOMPARE(s.quantity(), 1);
        QVERIFY(!s.isHeld());
        QVERIFY(s.note().isEmpty());
        QVERIFY(!s.isEdit());
    }

    void optionsWithoutDefaultFlagStartChosen() {
        // The master leaves is_default out: read as a default.
        const QList<ProductModifier> options{
            ProductModifier::fromMap(QJsonObject{{"id", "x"}, {"group_id", "g"}, {"name", "Saignant"}}),
            ProductModifier::fromMap(QJsonObject{{"id", "y"}, {"group_id", "g"}, {"name", "À point"}})};
        const Selection s(dish(), {group("g", true, 1, 1, options)}, 12);
        // Both options count as defaults, but the group takes one, so the first is kept. That
        // already satisfies the required group, and the line can be confirmed without a tap.
        QCOMPARE(ids(s.selectionsByGroup().value("g")), QStringList{"x"});
        QVERIFY(s._canConfirm());
    }

    void newLineCourseComesFromTheProduct() {
        QCOMPARE(Selection(dish("dessert"), {}, 12).course(), CourseType::dessert);
        // A product without a default course opens as a main course.
        QCOMPARE(Selection(dish(), {}, 12).course(), CourseType::main);
    }

    void editTakesTheLinesOptionsOfEachGroup() {
        const ModifierGroup cooking =
            group("cook", true, 1, 1, {option("rare", "cook"), option("well", "cook")});
        const ModifierGroup sauces =
            group("sauce", false, 0, 3, {option("pepper", "sauce"), option("blue", "sauce")});
        // "blue" lacks its group id, as lines read from the master may; its id ties it.
        const QList<ProductModifier> lineOptions{option("blue", ""), option("well", "cook"),
                                                 option("pepper", "sauce"), option("ghost", "other")};
        // The line lists its options across the groups and out of their order, with one, ghost,
        // that fits neither group. It also sets a course, a hold and a note that a new line would
        // not have.
        const CartItem line(dish(), 2,
                            {.note = QStringLiteral("Bien cuit"),
                             .course = CourseType::starter,
                             .selectedModifiers = lineOptions,
                             .isHeld = true});
        const Selection s(dish(), {cooking, sauces}, 12, line);
        QVERIFY(s.isEdit());
        QCOMPARE(ids(s.selectionsByGroup().value("cook")), QStringList{"well"});
        // Inside a group the order of the line is kept: blue comes first although the group lists
        // pepper first.
        QCOMPARE(ids(s.selectionsByGroup().value("sauce")), (QStringList{"blue", "pepper"}));
        // The groups come in the order they were given, so well is first although the line began
        // with blue. The ghost option is dropped, since no group here can show it.
        QCOMPARE(ids(s._allSelectedModifiers()), (QStringList{"well", "blue", "pepper"}));
        QCOMPARE(s.course(), CourseType::starter);
        QVERIFY(s.isHeld());
        QCOMPARE(s.note(), QStringLiteral("Bien cuit"));
        QCOMPARE(s.quantity(), 2);
    }

    // The start is the line's quantity rounded to a whole number and kept between 1 and 50. The
    // minimum is the quantity already sent, rounded up, and at least 1. When the two disagree the
    // minimum wins, because a line must not fall below what the kitchen already has.
    void quantityBounds_data() {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("sent");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("minimum");
        QTest::newRow("2.5 rounds up") << 2.5 << 0.0 << 3 << 1;
        QTest::newRow("0.2 starts at 1") << 0.2 << 0.0 << 1 << 1;
        QTest::newRow("80 starts at 50") << 80.0 << 0.0 << 50 << 1;
        // Comparisons with NaN are false and converting it to int is undefined, so it needs its
        // own answer: the line starts at 1.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0 << 1 << 1;
        QTest::newRow("sent 2.2 of 5: floor 3") << 5.0 << 2.2 << 5 << 3;
        // Plain rounding up would make 3 of this. A small tolerance treats the excess as rounding
        // noise, and the floor stays at 2.
        QTest::newRow("sent a hair above 2") << 4.0 << 2.0000001 << 4 << 2;
        // 3.4 rounds to 3, but 3.5 sent rounds up to a floor of 4, so the start is raised to 4.
        QTest::newRow("rounded below the sent part is raised") << 3.4 << 3.5 << 4 << 4;
        // The cap would give 50, but the floor is 60. Start, minimum and maximum all become 60,
        // and the quantity cannot move either way.
        QTest::newRow("sent beyond 50 wins over the cap") << 80.0 << 60.0 << 60 << 60;
    }
    void quantityBounds() {
        QFETCH(double, quantity);
        QFETCH(double, sent);
        QFETCH(int, start);
        QFETCH(int, minimum);
        const CartItem line(dish(), quantity, {.sentToKitchenQty = sent});
        Selection s(dish(), {}, 12, line);
        QCOMPARE(s.quantity(), start);
        QCOMPARE(s.minimumQuantity(), minimum);
        QCOMPARE(s.canDecreaseQuantity(), start > minimum);
        // A step that goes too far is cut at the bound, not refused, so one big step is enough to
        // reach each end.
        s.stepQuantity(-100);
        QCOMPARE(s.quantity(), minimum);
        QVERIFY(!s.canDecreaseQuantity());
        s.stepQuantity(100);
        // The upper bound is 50 unless the floor is higher, as in the row with 60 sent.
        QCOMPARE(s.quantity(), qMax(50, minimum));
        QVERIFY(!s.canIncreaseQuantity());
    }

    void newLineStepsBetween1And50() {
        Selection s(dish(), {}, 12);
        QVERIFY(!s.canDecreaseQuantity());
        s.stepQuantity(-1);
        QCOMPARE(s.quantity(), 1);
        s.stepQuantity(1);
        QCOMPARE(s.quantity(), 2);
        QVERIFY(s.canDecreaseQuantity());
        // 2 plus 60 would be 62; the step stops at 50.
        s.stepQuantity(60);
        QCOMPARE(s.quantity(), 50);
    }

    void satisfactionAndBadge_data() {
        QTest::addColumn<bool>("required");
        QTest::addColumn<qint64>("min");
        QTest::addColumn<qint64>("max");
        QTest::addColumn<QString>("taps");
        QTest::addColumn<bool>("satisfied");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<int>("kind");
        // The kinds travel as plain int, a type the data table can hold without a metatype for the
        // enum.
        const int muted = int(BadgeKind::muted), done = int(BadgeKind::satisfied),
                  missing = int(BadgeKind::missing);
        // A required group needs at least one choice even when its own minimum is 0.
        QTest::newRow("required min 0 needs one")
            << true << qint64(0) << qint64(1) << "" << false << "Obligatoire" << missing;
        QTest::newRow("required with one")
            << true << qint64(0) << qint64(1) << "a" << true << "Validé" << done;
        QTest::newRow("required min 2 with one")
            << true << qint64(2) << qint64(3) << "a" << false << "Obligatoire" << missing;
        // The minimum also binds an optional group: one choice of two leaves it unsatisfied and
        // blocks the confirmation. The badge does not show this, as an optional group only tells
        // its limit in the muted style.
        QTest::newRow("optional min 2 with one")
            << false << qint64(2) << qint64(3) << "a" << false << "Max 3" << muted;
        QTest::newRow("optional min 2 with two")
            << false << qint64(2) << qint64(3) << "ab" << true << "Max 3" << muted;
        // A limit of one is not written as "Max 1"; a single optional choice is labelled as
        // optional instead.
        QTest::newRow("optional single choice")
            << false << qint64(0) << qint64(1) << "" << true << "Optionnel" << muted;
        // The negative limit is shown as 0 and the tap on a is refused. The group is satisfied all
        // the same, since nothing is required of it.
        QTest::newRow("optional negative max")
            << false << qint64(0) << qint64(-2) << "a" << true << "Max 0" << muted;
        // It needs one choice and can take none, so no tap makes it satisfied and the line cannot
        // be confirmed.
        QTest::newRow("required negative max never satisfied")
            << true << qint64(1) << qint64(-1) << "a" << false << "Obligatoire" << missing;
    }
    void satisfactionAndBadge() {
        QFETCH(bool, required);
        QFETCH(qint64, min);
        QFETCH(qint64, max);
        QFETCH(QString, taps);
        QFETCH(bool, satisfied);
        // No option is a default here, so the taps alone decide what is chosen.
        const ModifierGroup g = abc(required, min, max, QString());
        const Selection s = tapped(g, taps);
        QCOMPARE(s._isGroupSatisfied(g), satisfied);
        // With a single group, the whole selection can be confirmed exactly when that group is
        // satisfied, and _confirm gives a line in the same cases.
        QCOMPARE(s._canConfirm(), satisfied);
        QCOMPARE(s._confirm().has_value(), satisfied);
        QTEST(s.badgeFor(g).text, "badge");
        QTEST(int(s.badgeFor(g).kind), "kind");
        // While a required choice is missing, the button text asks for it instead of showing the
        // price. An unsatisfied optional group gets the same text.
        if (!satisfied) QCOMPARE(s.confirmLabel("DH"), QStringLiteral("Sélectionnez les choix obligatoires"));
    }

    // A maximum of exactly 1 makes the group a radio, where a new choice replaces the old one.
    // With a larger maximum, taps add or remove options up to that limit.
    void toggling_data() {
        QTest::addColumn<bool>("required");
        QTest::addColumn<qint64>("max");
        QTest::addColumn<QString>("taps");
        QTest::addColumn<QStringList>("expected");
        // Tapping the chosen option again does nothing here, because dropping it would leave a
        // required group empty. The optional radio in the next row does drop it.
        QTest::newRow("required radio keeps its choice") << true << qint64(1) << "aa" << QStringList{"a"};
        QTest::newRow("optional radio drops it") << false << qint64(1) << "aa" << QStringList{};
        QTest::newRow("radio replaces") << true << qint64(1) << "ab" << QStringList{"b"};
        // The choices keep the order of the taps and are not sorted back into the order of the
        // group.
        QTest::newRow("multi in the order chosen")
            << false << qint64(3) << "cab" << QStringList{"c", "a", "b"};
        QTest::newRow("full multi ignores a fourth")
            << false << qint64(3) << "abcd" << QStringList{"a", "b", "c"};
        // After a, b and c the group is full. The second tap on b frees a place, so d is accepted
        // and goes to the end.
        QTest::newRow("multi removes, then has room")
            << false << qint64(3) << "abcbd" << QStringList{"a", "c", "d"};
        QTest::newRow("max 0 never takes one") << false << qint64(0) << "ab" << QStringList{};
        // If a negative maximum were taken for a radio, b would be chosen here.
        QTest::newRow("negative max is no radio") << true << qint64(-1) << "ab" << QStringList{};
    }
    void toggling() {
        QFETCH(bool, required);
        QFETCH(qint64, max);
        QFETCH(QString, taps);
        const ModifierGroup g = abc(required, 0, max, QString());
        QTEST(ids(tapped(g, taps).selectionsByGroup().value("g")), "expected");
    }

    void fullGroupReportsNoChange() {
        const ModifierGroup g = abc(false, 0, 3, QString());
        Selection s = tapped(g, "abc");
        // Option d meets a full group and is refused, which the return value reports. The next
        // tap, on a, removes a choice, and that works in a full group too.
        QVERIFY(!s._toggleModifier(g, g.modifiers().at(3)));
        QVERIFY(s._toggleModifier(g, g.modifiers().at(0)));
    }

    // A note is a list of pieces joined by " · ". Tapping a chip removes the pieces equal to it,
    // ignoring case, or adds the chip at the end if there are none.
    void quickNotes_data() {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<bool>("shownBefore");
        QTest::addColumn<QString>("expected");
        QTest::newRow("removes its piece") << "Bien chaud · Sans sel"
                                           << "Sans sel" << true << "Bien chaud";
        QTest::newRow("appends a piece") << "Bien chaud"
                                         << "Urgent" << false << "Bien chaud · Urgent";
        // Two different tests meet here. A chip shows as chosen when its text appears anywhere in
        // the note, but a tap compares whole pieces. "sans sel et poivre" contains the chip
        // without being equal to it, so the chip is shown before the tap and the tap still appends
        // it.
        QTest::newRow("typed text containing it") << "sans sel et poivre"
                                                  << "Sans sel" << true << "sans sel et poivre · Sans sel";
        // Both spellings are removed by one tap, so the chip is no longer shown afterwards.
        QTest::newRow("every equal piece, any case") << "sans sel · Bien chaud · SANS SEL"
                                                     << "Sans sel" << true << "Bien chaud";
        // Blank pieces disappear as soon as the note is put together again, even when the tap only
        // adds something.
        QTest::newRow("empty pieces dropped") << "  · Enfant ·  · "
                                              << "Urgent" << false << "Enfant · Urgent";
        QTest::newRow("the last piece leaves an empty note") << " Urgent "
                                                             << "Urgent" << true << "";
        QTest::newRow("into an empty note") << ""
                                            << "Enfant" << false << "Enfant";
    }
    void quickNotes() {
        QFETCH(QString, note);
        QFETCH(QString, chip);
        Selection s(dish(), {}, 12);
        s.setNote(note);
        // Read before the toggle, since the tap changes the note this answer depends on.
        QTEST(s._hasQuickNote(chip), "shownBefore");
        s._toggleQuickNote(chip);
        QTEST(s.note(), "expected");
    }

    void quickNoteChips() {
        const QStringList chips = Selection::quickNotes();
        QCOMPARE(chips, (QStringList{"Sans sel", "Sauce à part", "Bien chaud", "Allergie gluten",
                                     "Sans lactose", "Allergie arachides", "Sans noix", "Enfant", "Urgent"}));
        // "Sans sel" is in the result although salt is no allergen: the word "sans" followed by a
        // blank is enough for the test. "Sauce à part", "Bien chaud", "Enfant" and "Urgent" match
        // nothing.
        QStringList allergens;
        for (const QString &chip : chips) {
            if (Selection::_isAllergenNote(chip)) allergens << chip;
        }
        QCOMPARE(allergens, (QStringList{"Sans sel", "Allergie gluten", "Sans lactose", "Allergie arachides",
                                         "Sans noix"}));
    }

    // The test looks for fragments anywhere in the note and does not parse words or negations. It
    // only sorts notes by their wording.
    void allergenNote_data() {
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("allergen");
        QTest::newRow("œufs") << "Allergie aux œufs" << true;
        QTest::newRow("sésame") << "sésame" << true;
        QTest::newRow("bien cuit") << "Bien cuit" << false;
        QTest::newRow("cœliaque") << "client cœliaque" << true;
        QTest::newRow("intolérant") << "intolérant" << true;
        QTest::newRow("crustacés") << "pas de crustacés" << true;
        // A fragment inside a longer word counts as well, so "lait" is found here.
        QTest::newRow("lait in a word") << "petit-lait" << true;
        // The fragment is "sans" with its blank, so the word at the very end of a note does not
        // match.
        QTest::newRow("sans at the end has no blank") << "oignons sans" << false;
        QTest::newRow("sauce à part") << "Sauce à part" << false;
        QTest::newRow("empty") << "" << false;
    }
    void allergenNote() {
        QFETCH(QString, note);
        QTEST(Selection::_isAllergenNote(note), "allergen");
    }

    void pricesAndNewLine() {
        const ModifierGroup sides =
            group("side", false, 0, 2, {option("fries", "side", 1.5), option("salad", "side", 0)});
        const ModifierGroup sauce = group("sauce", false, 0, 1, {option("pepper", "sauce", 0.3)});
        Selection s(dish(), {sides, sauce}, 12);
        s._toggleModifier(sauce, sauce.modifiers().at(0));
        // The option is worth 0.3, so if the second tap had not removed it the unit price below
        // would be 13.8.
        s._toggleModifier(sauce, sauce.modifiers().at(0)); // optional radio: off again
        // Salad is tapped before fries, against the order of the group, so the finished line can
        // show that it keeps the order of the taps.
        s._toggleModifier(sides, sides.modifiers().at(1));
        s._toggleModifier(sides, sides.modifiers().at(0));
        s.stepQuantity(1);
        QCOMPARE(s._basePrice(), 12.0);
        // 12 for the dish, 0 for the salad and 1.5 for the fries make 13.5. One step up makes two
        // units, so the line total is 27.
        QCOMPARE(s._unitPrice(), 13.5);
        QCOMPARE(s._lineTotal(), 27.0);
        QCOMPARE(s.confirmLabel("DH"), QStringLiteral("Ajouter · 27,00 DH"));
        // Only the end of the text is checked: with no currency, nothing may follow the amount,
        // not even a blank.
        QVERIFY(s.confirmLabel("").endsWith(QStringLiteral("27,00")));

        s.setHeld(true);
        s.setCourse(CourseType::side);
        s.setNote(QStringLiteral("   "));
        const std::optional<CartItem> line = s._confirm();
        QVERIFY(line);
        QCOMPARE(line->product().id(), 7);
        QCOMPARE(line->quantity(), 2.0);
        QCOMPARE(line->unitPriceTtc(), 13.5);
        QCOMPARE(ids(line->selectedModifiers()), (QStringList{"salad", "fries"}));
        QCOMPARE(line->course(), CourseType::side);
        QVERIFY(line->isHeld());
        // A note of blanks becomes no note, not an empty text.
        QCOMPARE(line->note(), std::nullopt);
        // A new line leaves here without an id and with nothing sent. Whoever receives it must not
        // count on an id yet.
        QCOMPARE(line->lineId(), std::nullopt);
        QCOMPARE(line->sentToKitchenQty(), 0.0);
    }

    void sheetWithoutGroupsConfirmsAtOnce() {
        // The price comes from the third argument, not from the product: the dish costs 12, yet
        // the label shows 9,90. Without groups there is nothing to satisfy, so the line can be
        // confirmed at once.
        const Selection s(dish(), {}, 9.9);
        QVERIFY(s._canConfirm());
        QCOMPARE(s.confirmLabel("DH"), QStringLiteral("Ajouter · 9,90 DH"));
        QVERIFY(s._confirm());
    }

    void editKeepsTheRestOfTheLine_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<QString>>("note");
        QTest::newRow("emptied note") << "" << std::optional<QString>();
        QTest::newRow("blank note") << "  " << std::optional<QString>();
        QTest::newRow("trimmed note") << "  Bien cuit " << std::optional<QString>("Bien cuit");
    }
    void editKeepsTheRestOfTheLine() {
        QFETCH(QString, typed);
        const ModifierGroup sides = group("side", false, 0, 2, {option("fries", "side", 1.5)});
        // Sets the fields that the sheet does not edit, such as the variant, lot, seat, discount
        // and line id. Confirming has to carry them over, since the edited line replaces this one.
        const CartItem line(dish(), 3,
                            {.customUnitPriceTtc = 12,
                             .discountPercent = 10,
                             .serialNumber = QStringLiteral("S1"),
                             .variantId = 4,
                             .variantLabel = QStringLiteral("XL"),
                             .lotId = 5,
                             .lotNumber = QStringLiteral("L-5"),
                             .note = QStringLiteral("Sans sel"),
                             .sentToKitchenQty = 1,
                             .seatNumber = 2,
                             .isComp = true,
                             .compReason = QStringLiteral("Geste"),
                             .lineId = QStringLiteral("line-9")});
        Selection s(dish(), {sides}, 12, line);
        s._toggleModifier(sides, sides.modifiers().at(0));
        s.stepQuantity(1);
        s.setCourse(CourseType::starter);
        s.setNote(typed);
        // 12 plus 1.5 for the fries makes 13.5, and 4 units make 54. The 10 percent discount stays
        // on the line but is not taken off in this label, and the free-of-charge flag does not
        // change it either.
        QCOMPARE(s.confirmLabel("DH"), QStringLiteral("Mettre à jour · 54,00 DH"));
        const std::optional<CartItem> edited = s._confirm();
        QVERIFY(edited);
        QTEST(edited->note(), "note");
        QCOMPARE(edited->quantity(), 4.0);
        // The line came with a custom price of 12. The edit gives it the new unit price with the
        // chosen option included.
        QCOMPARE(edited->unitPriceTtc(), 13.5);
        QCOMPARE(edited->course(), CourseType::starter);
        QCOMPARE(ids(edited->selectedModifiers()), QStringList{"fries"});
        QCOMPARE(edited->lineId(), std::optional<QString>("line-9"));
        // The id and the sent quantity survive together, so the edited line is still the one the
        // kitchen knows, now with 1 of 4 sent.
        QCOMPARE(edited->sentToKitchenQty(), 1.0);
        QCOMPARE(edited->seatNumber(), std::optional<qint64>(2));
        QVERIFY(edited->isComp());
        QCOMPARE(edited->compReason(), std::optional<QString>("Geste"));
        QCOMPARE(edited->discountPercent(), 10.0);
        QCOMPARE(edited->serialNumber(), std::optional<QString>("S1"));
        QCOMPARE(edited->variantId(), std::optional<qint64>(4));
        QCOMPARE(edited->variantLabel(), std::optional<QString>("XL"));
        QCOMPARE(edited->lotId(), std::optional<qint64>(5));
        QCOMPARE(edited->lotNumber(), std::optional<QString>("L-5"));
    }
};

QTEST_MAIN(TestModifierRules)
#include "tst_modifierrules.moc"
