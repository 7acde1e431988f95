/*
 * Checks which course of a meal a product is given, from its own default course if it has one and
 * otherwise from words found in its category and label. The table fills in those three texts and
 * the expected course, and inferCourse() builds a product from each row and asks
 * HospitalityRouting. Many rows pin the order in which word groups are tried and the French words
 * that contain one another, so a changed word list or order shows up here.
 */
#include "models/orders/HospitalityRouting.h"

#include <QTest>

class TestRouting : public QObject {
    Q_OBJECT
private slots:
    void inferCourse_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("defaultCourse"); // null for none
        QTest::addColumn<CourseType>("expected");

        // The product's own course wins, whatever its names say.
        QTest::newRow("default course trimmed") << "Carte"
                                                << "Coca"
                                                << "  Dessert " << CourseType::dessert;
        // A course that is filled in ends the search: "plat" gives main although the category
        // Boissons alone would give drinks.
        QTest::newRow("unknown default course") << "Boissons"
                                                << "Coca"
                                                << "plat" << CourseType::main;
        // Blanks count as no course, so the names decide again.
        QTest::newRow("blank default course ignored") << "Boissons"
                                                      << "Coca"
                                                      << "   " << CourseType::drinks;
        QTest::newRow("french alias") << "Carte"
                                      << "Velouté"
                                      << "entree" << CourseType::starter;

        // The drinks word in the category wins over a label that on its own gives dessert.
        QTest::newRow("drinks category") << "Boissons"
                                         << "Tiramisu" << QString() << CourseType::drinks;
        QTest::newRow("cafes") << "Cafés"
                               << "Noisette" << QString() << CourseType::drinks;
        // Lowering the case has to cover accented letters, not just ASCII, for É to match.
        QTest::newRow("upper-case accent") << "CAFÉS"
                                           << "Noisette" << QString() << CourseType::drinks;

        // "eau" at the end of a cake is no water.
        QTest::newRow("gâteau") << "Desserts"
                                << "Gâteau au chocolat" << QString() << CourseType::dessert;
        QTest::newRow("gateau") << "Carte"
                                << "Gateau basque" << QString() << CourseType::dessert;
        QTest::newRow("GÂTEAU") << "Carte"
                                << "GÂTEAU MAISON" << QString() << CourseType::dessert;
        // Ignoring the "eau" inside "gâteau" must not hide a separate "eau" later in the label,
        // and drinks then come before dessert.
        QTest::newRow("gâteau and eau") << "Carte"
                                        << "Gâteau et eau" << QString() << CourseType::drinks;
        QTest::newRow("gâteaux and eau") << "Carte"
                                         << "Gâteaux, carafe d'eau" << QString() << CourseType::drinks;
        QTest::newRow("eau") << "Carte"
                             << "Eau minérale" << QString() << CourseType::drinks;

        // Tea: "thé" anywhere; "the" followed by a kind; a bare "the" only
        // when no "the " appears (as at the end of "menthe").
        QTest::newRow("thé à la menthe") << "Carte"
                                         << "Thé à la menthe" << QString() << CourseType::drinks;
        QTest::newRow("the vert") << "Chaud"
                                  << "the vert" << QString() << CourseType::drinks;
        QTest::newRow("bare the") << "Infusions"
                                  << "the" << QString() << CourseType::drinks;
        // "menthe " already contains "the ", which rules out the bare form, and the "the" after it
        // is no kind of tea. Nothing else matches, so the result is main.
        QTest::newRow("menthe the") << "Infusions"
                                    << "Menthe the" << QString() << CourseType::main;
        QTest::newRow("the inside a word") << "Carte"
                                           << "Cathedrale" << QString() << CourseType::main;
        // The accented letter counts as a break, so "the" is found here but not inside
        // "Cathedrale".
        QTest::newRow("the after an accent") << "Carte"
                                             << "Éthe" << QString() << CourseType::drinks;

        QTest::newRow("tiramisu") << "Carte"
                                  << "Tiramisu maison" << QString() << CourseType::dessert;
        QTest::newRow("frites") << "Carte"
                                << "Frites maison" << QString() << CourseType::side;
        QTest::newRow("entrées chaudes") << "Entrées chaudes"
                                         << "Nems" << QString() << CourseType::starter;
        QTest::newRow("pizza") << "Pizzas"
                               << "Pizza Margherita" << QString() << CourseType::main;
        QTest::newRow("inside longer words") << "Glaces"
                                             << "Vanille" << QString() << CourseType::dessert;
        QTest::newRow("soupes") << "Carte"
                                << "Soupes du jour" << QString() << CourseType::starter;
        // Drinks are tested before desserts, desserts before starters.
        QTest::newRow("group order") << "Desserts"
                                     << "Café gourmand" << QString() << CourseType::drinks;
        // The category alone would give starter, as "Entrées chaudes" does above, but the dessert
        // word in the label is met first.
        QTest::newRow("dessert before starter") << "Entrées"
                                                << "Crêpe salée" << QString() << CourseType::dessert;
        // With no word to match, main is the fallback.
        QTest::newRow("empty") << ""
                               << "" << QString() << CourseType::main;
    }
    void inferCourse() {
        QFETCH(QString, category);
        QFETCH(QString, label);
        QFETCH(QString, defaultCourse);
        // A null text becomes no course, while the row of three blanks is passed on as a course
        // that is set, so the blank check of the routing code is really reached.
        const Product p(
            {.label = label,
             .category = category,
             .defaultCourse = defaultCourse.isNull() ? std::nullopt : std::optional(defaultCourse)});
        QTEST(HospitalityRouting::inferCourseForProduct(p), "expected");
    }
};

QTEST_GUILESS_MAIN(TestRouting)
#include "tst_routing.moc"
