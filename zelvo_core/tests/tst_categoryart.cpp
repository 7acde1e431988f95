/*
 * Checks three lookups that work from the text of a category label: the accent colour, the icon
 * for a food business and the icon for a shop. Each _data slot fills a table, and Qt Test runs the
 * slot of the same name once per row, fetching the columns by name. Many labels match two
 * keywords, or miss one by a single accent, so the rows pin the order in which keywords are tried
 * as well as the keywords themselves. Reordering a lookup can therefore fail rows whose own
 * keyword was not touched.
 */
#include "utils/CategoryIcon.h"
#include "utils/HospitalityCulinaryArt.h"
#include "utils/ZelvoCategoryIcons.h"

#include <QTest>

namespace {
// Expected and actual icons both pass through here, so the columns can be plain QString and a
// failure prints a readable name instead of an enum number. Two members sharing one name would
// compare as equal.
QString iconName(CategoryIcon icon) { return CategoryIcons::name(icon); }
} // namespace

class TestCategoryArt : public QObject {
    Q_OBJECT
private slots:
    // Colours are 0xAARRGGBB with full alpha. The column type must be the same as the one in
    // QFETCH, hence the explicit quint32 on each value: 0xFFD97706 does not fit a signed 32-bit
    // int.
    void accent_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<quint32>("colour");
        QTest::newRow("Burgers") << "Burgers" << quint32(0xFFD97706);
        QTest::newRow("Menus & Formules") << "Menus & Formules" << quint32(0xFFD97706);
        QTest::newRow("Pizzas") << "Pizzas" << quint32(0xFFDC2626);
        QTest::newRow("Tacos") << "Tacos" << quint32(0xFFEA580C);
        QTest::newRow("Salades") << "Salades" << quint32(0xFF059669);
        // The capital É has to be folded to é before the match. Folding only A to Z would leave it
        // as it is, and the label would drop to the default blue like "Entrees" below.
        QTest::newRow("ENTRÉES capital accent") << QStringLiteral("ENTRÉES") << quint32(0xFF059669);
        QTest::newRow("Salade de poisson: salade first") << "Salade de poisson" << quint32(0xFF059669);
        QTest::newRow("Boissons fraîches") << QStringLiteral("Boissons fraîches") << quint32(0xFF0284C7);
        // "gâteaux" ends in "eaux" and so contains "eau", which gives it the blue of the drinks.
        // The icon lookup treats the same label as a dessert, so the two lookups must not be
        // assumed to agree.
        QTest::newRow("Gâteaux hold eau") << QStringLiteral("Gâteaux") << quint32(0xFF0284C7);
        QTest::newRow("Cafés") << QStringLiteral("Cafés") << quint32(0xFF92400E);
        QTest::newRow("Desserts") << "Desserts" << quint32(0xFF7C3AED);
        QTest::newRow("PÂTISSERIES") << QStringLiteral("PÂTISSERIES") << quint32(0xFF7C3AED);
        // "pâtiss" is only listed with its accent.
        QTest::newRow("Patisseries unaccented") << "Patisseries" << quint32(0xFF2563EB);
        QTest::newRow("Entrees unaccented") << "Entrees" << quint32(0xFF2563EB);
        // An empty label, "Tous" and a label without a known keyword share one default colour, so
        // the colour alone cannot tell "no category" from "unknown category".
        QTest::newRow("empty") << "" << quint32(0xFF2563EB);
        QTest::newRow("Tous") << "Tous" << quint32(0xFF2563EB);
    }
    void accent() {
        QFETCH(QString, name);
        QFETCH(quint32, colour);
        // Compared as hexadecimal text so that a failure reads as a colour.
        QCOMPARE(QString::number(HospitalityCulinaryArt::accentForCategory(name), 16),
                 QString::number(colour, 16));
    }

    // Labels for "everything" come first, then food keywords, then labels that hold no food
    // keyword and are settled by the shop table.
    void icon_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::newRow("empty") << "" << iconName(CategoryIcon::allCategories);
        QTest::newRow("tous") << "tous" << iconName(CategoryIcon::allCategories);
        QTest::newRow("ALL") << "ALL" << iconName(CategoryIcon::allCategories);
        // Not trimmed here, but the shop table trims and gives the grid too.
        QTest::newRow("padded Tous") << "  Tous " << iconName(CategoryIcon::allCategories);
        QTest::newRow("Smash burgers") << "Smash burgers" << iconName(CategoryIcon::burger);
        // The label holds both an accented and a plain word, so this row does not show which of
        // the two gave the match.
        QTest::newRow("Pâtes & Pasta")
            << QStringLiteral("Pâtes & Pasta") << iconName(CategoryIcon::pizzaSlice);
        QTest::newRow("Kebabs") << "Kebabs" << iconName(CategoryIcon::kebabSkewer);
        QTest::newRow("Thés & Cafés") << QStringLiteral("Thés & Cafés") << iconName(CategoryIcon::coffeeCup);
        QTest::newRow("Petit-déjeuner")
            << QStringLiteral("Petit-Déjeuner") << iconName(CategoryIcon::coffeeCup);
        QTest::newRow("Jus frais") << "Jus frais" << iconName(CategoryIcon::cocktailGlass);
        QTest::newRow("Bar à vins") << QStringLiteral("Bar à vins") << iconName(CategoryIcon::cocktailGlass);
        // Here "bar" closes the label, so the end of the text has to count as a word boundary.
        QTest::newRow("Le Bar") << "Le Bar" << iconName(CategoryIcon::cocktailGlass);
        // The hyphen also bounds a word, so "bar" is found after it.
        QTest::newRow("Snack-bar: bar before snack") << "Snack-bar" << iconName(CategoryIcon::cocktailGlass);
        // An accented letter is no ASCII letter: the word bar still stands.
        QTest::newRow("barà") << QStringLiteral("barà") << iconName(CategoryIcon::cocktailGlass);
        // "bar" is followed by another letter and does not count. With no other keyword the label
        // ends at restaurantMenu, the same fallback that "Autres" gets.
        QTest::newRow("Barbecue is no bar") << "Barbecue" << iconName(CategoryIcon::restaurantMenu);
        // A digit blocks the match just as a plain letter does, while the "à" of the row above
        // does not: the boundary is judged on ASCII characters only.
        QTest::newRow("Bar2 is no bar") << "Bar2" << iconName(CategoryIcon::restaurantMenu);
        // The boundary is needed in front of "bar" too, not only behind it.
        QTest::newRow("Minibar is no bar") << "Minibar" << iconName(CategoryIcon::restaurantMenu);
        // "gâteau" is tested before "eau", which it ends with.
        QTest::newRow("Gâteaux") << QStringLiteral("Gâteaux") << iconName(CategoryIcon::iceCreamCone);
        QTest::newRow("GÂTEAUX") << QStringLiteral("GÂTEAUX") << iconName(CategoryIcon::iceCreamCone);
        // Both words are present, and the cake wins because its keyword is tried first; "Eaux
        // minérales" alone gives the glass.
        QTest::newRow("Gâteaux & Eaux")
            << QStringLiteral("Gâteaux & Eaux") << iconName(CategoryIcon::iceCreamCone);
        // Without its accent the cake is only water.
        QTest::newRow("Gateaux unaccented") << "Gateaux" << iconName(CategoryIcon::cocktailGlass);
        QTest::newRow("Eaux minérales")
            << QStringLiteral("Eaux minérales") << iconName(CategoryIcon::cocktailGlass);
        QTest::newRow("Desserts") << "Desserts" << iconName(CategoryIcon::iceCreamCone);
        // The plain spelling is enough for the dessert icon, although accentForCategory gives
        // "Patisseries" only the default colour.
        QTest::newRow("Patisserie") << "Patisserie" << iconName(CategoryIcon::iceCreamCone);
        QTest::newRow("Healthy bowls") << "Healthy bowls" << iconName(CategoryIcon::noodleBowl);
        QTest::newRow("Végétarien") << QStringLiteral("Végétarien") << iconName(CategoryIcon::noodleBowl);
        QTest::newRow("Grillades") << "Grillades" << iconName(CategoryIcon::outdoorGrill);
        QTest::newRow("Fruits de mer") << "Fruits de mer" << iconName(CategoryIcon::fishSetMeal);
        QTest::newRow("Menus & Formules") << "Menus & Formules" << iconName(CategoryIcon::burgerMeal);
        // "Entrée" alone would give the soup pot, so moving the starter keywords ahead of
        // "formule" breaks this row.
        QTest::newRow("Formule entrée: formule first")
            << QStringLiteral("Formule entrée") << iconName(CategoryIcon::burgerMeal);
        QTest::newRow("Entrées") << QStringLiteral("Entrées") << iconName(CategoryIcon::soupPot);
        QTest::newRow("Soupes") << "Soupes" << iconName(CategoryIcon::soupPot);
        QTest::newRow("Tapas") << "Tapas" << iconName(CategoryIcon::tapasPlates);
        QTest::newRow("Frites") << "Frites" << iconName(CategoryIcon::tapasPlates);
        // No food keyword: the shop table decides.
        QTest::newRow("Accessoires") << "Accessoires" << iconName(CategoryIcon::cablePlug);
        // Unlike "bar", the shop keyword "auto" is matched inside a longer word, so "Autocollants"
        // gets the car.
        QTest::newRow("Autocollants") << "Autocollants" << iconName(CategoryIcon::car);
        // "Autres" shares only "aut" with the car keyword, one letter short of a match, and so
        // reaches the fallback.
        QTest::newRow("Autres") << "Autres" << iconName(CategoryIcon::restaurantMenu);
    }
    void icon() {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QCOMPARE(iconName(HospitalityCulinaryArt::iconForCategory(name)), icon);
        // Pure: a second call gives the same.
        QCOMPARE(iconName(HospitalityCulinaryArt::iconForCategory(name)), icon);
    }

    // Calls the shop table directly, while icon() reaches it through iconForCategory when no food
    // keyword matches.
    void shopIcon_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        // Trimming leaves an empty text, which then counts as all categories.
        QTest::newRow("blank") << "   " << iconName(CategoryIcon::allCategories);
        QTest::newRow("padded ALL") << " ALL " << iconName(CategoryIcon::allCategories);
        QTest::newRow("Téléphones") << QStringLiteral("TÉLÉPHONES") << iconName(CategoryIcon::smartphone);
        QTest::newRow("Casques audio") << "Casques audio" << iconName(CategoryIcon::headphones);
        QTest::newRow("Consoles") << "Consoles" << iconName(CategoryIcon::gameController);
        QTest::newRow("Montres") << "Montres" << iconName(CategoryIcon::wristWatch);
        QTest::newRow("Caméras") << QStringLiteral("Caméras") << iconName(CategoryIcon::photoCamera);
        // "Smart" at the start must not lead to the smartphone icon.
        QTest::newRow("Smart home") << "Smart Home" << iconName(CategoryIcon::networkRouter);
        QTest::newRow("SAV") << "SAV" << iconName(CategoryIcon::wrenchCircleOutlined);
        QTest::newRow("Clés USB") << QStringLiteral("Clés USB") << iconName(CategoryIcon::storageDrive);
        QTest::newRow("Support voiture") << "Support voiture" << iconName(CategoryIcon::car);
        // The headphones row ("audio") comes before the car row ("auto") is ever tried.
        QTest::newRow("Autoradio audio") << "Autoradio audio" << iconName(CategoryIcon::headphones);
        QTest::newRow("PC portables") << "PC portables" << iconName(CategoryIcon::laptop);
        QTest::newRow("Batteries") << "Batteries" << iconName(CategoryIcon::lightningBolt);
        QTest::newRow("Câbles") << QStringLiteral("Câbles") << iconName(CategoryIcon::cablePlug);
        // The cable keyword needs its accent: without it the label falls to the general fallback,
        // while "Câbles" above gets the plug.
        QTest::newRow("Cables unaccented") << "Cables" << iconName(CategoryIcon::restaurantMenu);
        QTest::newRow("Autres") << "Autres" << iconName(CategoryIcon::restaurantMenu);
    }
    void shopIcon() {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QCOMPARE(iconName(ZelvoCategoryIcons::forCategory(name)), icon);
    }
};

QTEST_GUILESS_MAIN(TestCategoryArt)
#include "tst_categoryart.moc"
