// The menu catalogue pane with real widgets on the offscreen platform: the
// search field and its clear button, the category pills, the set-menu strip,
// the dish cards' taps, the empty filter, the compact scroll and the grid's
// virtualisation; plus its pictures for a person to look at (build/screens/).
#include "RecordingCueBackend.h"
#include "UiTestKit.h"
#include "ZelvoPalette.h"
#include "rules/WaiterCatalogueRules.h"
#include "theme/WaiterPalette.h"
#include "widgets/order/WaiterCataloguePane.h"
#include "widgets/order/WaiterDishCard.h"
#include "widgets/order/WaiterDishGrid.h"

#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

// The signal spies keep each argument in a QVariant, and the tap tests read it back with
// value<Product>() or value<ComboMenu>(), so both types are declared to the meta-type system. The
// macro has to stand at global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(Product)
Q_DECLARE_METATYPE(ComboMenu)

namespace {

// These ids follow from positions in menu(), which numbers its dishes from 1 in reading order.
// Here 4 is "Zaalouk" and 8 is the couscous, the second of "Plats". Inserting or moving a dish
// there shifts these roles and the literal ids in the tests.
constexpr qint64 kSoldOutId = 4;
constexpr qint64 kHappyHourId = 3;
constexpr qint64 kInCartId = 6;
constexpr qint64 kWithChoiceId = 8;

// Each ref starts with "REF-" and the filter also searches refs, so a query such as "re" can match
// a dish whose label does not contain it.
Product dish(qint64 id, const QString &label, const QString &category, double price, bool is86 = false) {
    return Product(Product::Fields{.id = id,
                                   .ref = QStringLiteral("REF-%1").arg(id),
                                   .label = label,
                                   .priceTtc = price,
                                   .category = category,
                                   .is86 = is86});
}

ComboMenu combo(const QString &id, const QString &name, double price, bool active = true) {
    return ComboMenu::fromMap(
        QJsonObject{{"id", id}, {"name", name}, {"price_ttc", price}, {"is_active", active}});
}

// Tied to one dish by its id and required, so it is what makes that card demand a choice.
ModifierGroup cookingGroup() {
    return ModifierGroup(ModifierGroup::Fields{
        .id = "cuisson",
        .name = "Cuisson",
        .productIds = {kWithChoiceId},
        .isRequired = true,
        .minSelections = 1,
        .modifiers = {ProductModifier(ProductModifier::Fields{.id = "saignant", .name = "Saignant"})}});
}

// Tied to a category and optional: dish 7 gets this group alone and demands nothing, while dish 8
// gets both groups.
ModifierGroup sauceGroup() {
    return ModifierGroup(ModifierGroup::Fields{
        .id = "sauce",
        .name = "Sauce",
        .categoryFilter = QString("Plats"),
        .isRequired = false,
        .modifiers = {ProductModifier(ProductModifier::Fields{.id = "poivre", .name = "Poivre"})}});
}

// Thirty dishes in five categories: one 86, one at a happy hour price, one
// with a required choice.
WaiterCataloguePane::Catalogue menu(QList<ComboMenu> combos = {combo("m1", "Menu du midi", 89)}) {
    const QList<std::pair<QString, QStringList>> sections{
        {"Entrées",
         {"Salade niçoise", "Soupe harira", "Briouates au fromage", "Zaalouk", "Carpaccio de bœuf",
          "Velouté de potiron"}},
        {"Plats",
         {"Tajine poulet citron", "Couscous royal aux sept légumes et merguez grillées", "Entrecôte",
          "Pastilla au pigeon", "Brochettes de kefta", "Poisson du jour"}},
        {"Pizzas", {"Margherita", "Quatre fromages", "Calzone", "Végétarienne", "Reine", "Orientale"}},
        {"Desserts",
         {"Crème brûlée", "Tiramisu", "Mousse au chocolat", "Salade de fruits", "Cornes de gazelle",
          "Glace deux boules"}},
        {"Boissons",
         {"Thé à la menthe", "Jus d'orange pressé", "Café", "Coca-Cola", "Eau minérale", "Limonade maison"}}};
    WaiterCataloguePane::Catalogue c;
    qint64 id = 1;
    for (const auto &[category, labels] : sections) {
        for (const QString &label : labels) {
            // Prices vary with the id and stay positive: dish 3 costs 12 + 21 + 0.5 = 33.5, and
            // dish 9 wraps round to 12 + 3 + 0.5 = 15.5.
            const double price = 12 + (id * 7) % 60 + ((id % 3 == 0) ? 0.5 : 0);
            c.products << dish(id, label, category, price, id == kSoldOutId);
            ++id;
        }
    }
    c.categories = {"Entrées", "Plats", "Pizzas", "Desserts", "Boissons"};
    c.modifierGroups = {cookingGroup(), sauceGroup()};
    c.combos = std::move(combos);
    c.currencySymbol = "DH";
    // Only dish 3 is discounted, from 33.5 to 23.5. The pane gets its selling prices through this
    // callback, so the list price in the product stays as it was.
    c.effectivePrice = [](const Product &p) {
        return p.id() == kHappyHourId ? p.priceTtc() - 10 : p.priceTtc();
    };
    return c;
}

// For the virtualisation tests, where only the number of dishes matters. Labels carry the id,
// which makes a search result easy to work out. Categories are left empty, so the pills come from
// the products, and effectivePrice keeps its default.
WaiterCataloguePane::Catalogue bigMenu(int count) {
    WaiterCataloguePane::Catalogue c;
    for (int i = 1; i <= count; ++i)
        c.products << dish(i, QStringLiteral("Plat numéro %1").arg(i), i % 2 ? "Plats" : "Boissons",
                           10 + i % 40);
    c.currencySymbol = "DH";
    return c;
}

QList<qint64> idsIn(const QString &category) {
    QList<qint64> ids;
    // The loop runs over a data member of the temporary catalogue, which keeps the whole temporary
    // alive until the loop ends. Reading the list through a function call instead could leave the
    // loop with a dangling reference.
    for (const Product &p : menu().products)
        if (p.category() == category) ids << p.id();
    return ids;
}

// A shown window holding one pane. The window owns the pane through Qt's parent link, so the raw
// pointer is valid for as long as the fixture and must not be deleted. Layout margins are zero,
// which makes the window's width the pane's width; the column tests rely on that.
struct PaneFixture {
    QWidget window;
    WaiterCataloguePane *pane = nullptr;

    explicit PaneFixture(QSize size = QSize(940, 700), bool dark = false,
                         WaiterCataloguePane::Catalogue catalogue = menu()) {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        pane = new WaiterCataloguePane(&window);
        layout->addWidget(pane);
        WaiterPalette::applyTheme(&window, dark, false);
        pane->setCatalogue(std::move(catalogue));
        window.resize(size);
        window.show();
        // Geometry, visibility and paints mean little until the window is on screen, so each test
        // starts from an exposed window.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    QWidget *key(const QString &name) const { return uitest::byKey(&window, name); }
    QLineEdit *field() const { return uitest::byKey<QLineEdit>(&window, "menu_search_field"); }
    WaiterDishCard *card(qint64 id) const { return pane->grid()->cardFor(id); }
    // The button is recognised by its tooltip, so rewording that text makes this return null.
    // Callers allow for null while the field is empty.
    QToolButton *clearButton() const {
        for (QToolButton *b : field()->findChildren<QToolButton *>())
            if (b->toolTip() == QLatin1String("Effacer la recherche")) return b;
        return nullptr;
    }
    // Finds the label by its exact text whether or not it is visible. Tests dereference the result
    // at once, so the pane has to create the label up front and only show or hide it.
    QLabel *emptyText() const {
        for (QLabel *l : window.findChildren<QLabel *>())
            if (l->text() == QStringLiteral("Aucun article ne correspond à votre filtre.")) return l;
        return nullptr;
    }
    int visibleCards() const {
        int n = 0;
        for (WaiterDishCard *c : window.findChildren<WaiterDishCard *>()) n += c->isVisible() ? 1 : 0;
        return n;
    }
    // When no widget has the key, QVERIFY2 returns from here before the click, and the failure
    // message names the key.
    void tap(const QString &name) const {
        QWidget *w = key(name);
        QVERIFY2(w, qPrintable(name));
        QTest::mouseClick(w, Qt::LeftButton);
    }
};

// Counts the paints each widget it watches gets.
struct PaintCounter : QObject {
    QHash<QObject *, int> paints;
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint) ++paints[watched];
        // Returning false lets the paint reach the widget, so watching a card does not change how
        // it draws.
        return false;
    }
};

} // namespace

class TestCataloguePane : public QObject {
    Q_OBJECT
private slots:
    void startsWithEverythingShown() {
        PaneFixture f;
        QCOMPARE(f.pane->searchQuery(), QString());
        QCOMPARE(f.pane->selectedCategory(), QString("__ALL__"));
        QCOMPARE(f.pane->filteredProducts().size(), 30);
        QCOMPARE(f.pane->grid()->shownProductIds().first(), 1);
        QVERIFY(f.key("cat_pill_all"));
        QVERIFY(f.key("dish_card_1"));
        QCOMPARE(f.field()->placeholderText(), QString("Rechercher un plat, boisson…"));
    }

    void typingRefiltersAndTheClearButtonEmpties() {
        PaneFixture f;
        QVERIFY(!f.clearButton() || !f.clearButton()->isVisible());
        QTest::keyClicks(f.field(), "SALADE");
        QCOMPARE(f.pane->searchQuery(), QString("SALADE"));
        // The capitals match "Salade niçoise" and "Salade de fruits", dishes 1 and 22, so letter
        // case is ignored.
        QCOMPARE(f.pane->grid()->shownProductIds(), (QList<qint64>{1, 22}));
        QVERIFY(f.key("dish_card_22"));
        QVERIFY(!f.key("dish_card_2"));
        QToolButton *clear = f.clearButton();
        QVERIFY(clear);
        // The button may appear or vanish only after the event loop has run, hence the waiting
        // form here and after the click.
        QTRY_VERIFY(clear->isVisible());
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(f.field()->text(), QString());
        QCOMPARE(f.pane->searchQuery(), QString());
        QCOMPARE(f.pane->filteredProducts().size(), 30);
        QTRY_VERIFY(!clear->isVisible());
    }

    void pillsFilterByCategory() {
        PaneFixture f;
        const QStringList pills{"all", "Entrées", "Plats", "Pizzas", "Desserts", "Boissons"};
        for (const QString &name : pills) QVERIFY2(f.key("cat_pill_" + name), qPrintable(name));
        f.tap("cat_pill_Desserts");
        QCOMPARE(f.pane->selectedCategory(), QString("Desserts"));
        QCOMPARE(f.pane->grid()->shownProductIds(), idsIn("Desserts"));
        // The search narrows the pill's dishes.
        f.pane->setSearchQuery("salade");
        QCOMPARE(f.pane->grid()->shownProductIds(), (QList<qint64>{22}));
        f.tap("cat_pill_all");
        // Going back to all categories keeps the typed search: the result is the two salads, not
        // thirty dishes.
        QCOMPARE(f.pane->selectedCategory(), QString("__ALL__"));
        QCOMPARE(f.pane->grid()->shownProductIds(), (QList<qint64>{1, 22}));
    }

    void onlyAPillTapPlaysACue() {
        // Typing is silent, and what a dish tap sounds like is the screen's call.
        ScopedCueRecorder cues;
        PaneFixture f;
        // "sal" keeps dish 1 in the grid, so its card and options button are still there for the
        // two taps that follow.
        QTest::keyClicks(f.field(), "sal");
        f.tap("dish_card_1");
        f.tap("dish_options_btn_1");
        // A cue that was merely queued would be overlooked without this; the empty list below is
        // checked only after pending events have run.
        uitest::drainEvents();
        QCOMPARE(cues.steps(), QStringList{});
        f.tap("cat_pill_Plats");
        QTRY_COMPARE(cues.steps(), QStringList{"click"});
    }

    void pillsFromProductsWithoutMasterCategories() {
        WaiterCataloguePane::Catalogue c = menu();
        c.categories.clear();
        // The padding tests both sides of the pill: its name comes out trimmed, and tapping it
        // still finds the dish whose own category has the blanks. "Salades" leads because the
        // first product carries it.
        c.products[0] = dish(1, "Salade niçoise", "  Salades ", 40);
        PaneFixture f(QSize(940, 700), false, c);
        QCOMPARE(f.pane->availableCategories(),
                 (QStringList{"Salades", "Entrées", "Plats", "Pizzas", "Desserts", "Boissons"}));
        f.tap("cat_pill_Salades");
        QCOMPARE(f.pane->grid()->shownProductIds(), (QList<qint64>{1}));
    }

    void tapsEmitTheProduct_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("productId");
        QTest::addColumn<bool>("forceOptions");
        QTest::newRow("card") << "dish_card_2" << qint64(2) << false;
        QTest::newRow("86 card (the screen refuses it)") << "dish_card_4" << kSoldOutId << false;
        // The badge has a key of its own but no action of its own; a click on it has to count as a
        // tap on the card.
        QTest::newRow("86 badge belongs to the card") << "dish_86_badge_4" << kSoldOutId << false;
        QTest::newRow("options button") << "dish_options_btn_8" << kWithChoiceId << true;
    }
    void tapsEmitTheProduct() {
        QFETCH(QString, key);
        QFETCH(qint64, productId);
        QFETCH(bool, forceOptions);
        PaneFixture f;
        QSignalSpy spy(f.pane, &WaiterCataloguePane::productTapped);
        QWidget *target = f.key(key);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        // Exactly one signal: a click on the options button must not also reach the card and emit
        // a second, unforced tap.
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<Product>().id(), productId);
        QCOMPARE(spy.at(0).at(1).toBool(), forceOptions);
    }

    void soldOutCardHasNoOptionsButton() {
        PaneFixture f;
        QVERIFY(f.key("dish_86_badge_4"));
        // A sold-out dish trades its options button for the badge; dish 5 shows the reverse.
        QVERIFY(!f.key("dish_options_btn_4"));
        QVERIFY(f.key("dish_options_btn_5"));
        QVERIFY(!f.key("dish_86_badge_5"));
        QVERIFY(f.card(kSoldOutId)->view().is86);
    }

    void cardViewsFollowTheCatalogue() {
        PaneFixture f;
        const WaiterDishCardView happy = f.card(kHappyHourId)->view();
        QVERIFY(happy.isHappyHour);
        QCOMPARE(happy.price, happy.priceTtc - 10);
        QCOMPARE(happy.currencySymbol, QString("DH"));
        // A required group demands a choice; an optional one of the category does not.
        QVERIFY(f.card(kWithChoiceId)->view().hasRequiredOptions);
        QVERIFY(!f.card(7)->view().hasRequiredOptions);
        // Ids start at 1 and list positions at 0, so dish 8 is at position 7. It matches one group
        // by its id and one by its category.
        QCOMPARE(f.pane->matchingModifierGroups(menu().products.at(kWithChoiceId - 1)).size(), 2);
    }

    void cartQuantitiesRepaintOnlyTheChangedCard() {
        PaneFixture f;
        PaintCounter counter;
        const QList<qint64> watched{1, 2, 5, kInCartId};
        for (qint64 id : watched) f.card(id)->installEventFilter(&counter);
        // Flushes the paints left over from showing the window, so that the counts after clear()
        // come from the quantity change alone.
        uitest::drainEvents();
        counter.paints.clear();
        f.pane->setCartQuantities({{kInCartId, 2}});
        uitest::drainEvents();
        QCOMPARE(f.card(kInCartId)->view().quantityInCart, 2);
        QVERIFY(counter.paints.value(f.card(kInCartId)) > 0);
        for (qint64 id : {1, 2, 5}) QCOMPARE(counter.paints.value(f.card(id)), 0);
        // The same counts again change nothing.
        QCOMPARE(f.pane->grid()->refreshViews(), 0);
    }

    void emptyFilterShowsTheText() {
        PaneFixture f;
        QVERIFY(!f.emptyText()->isVisible());
        // Accents are not folded, so "creme" misses "Crème brûlée" while "crème" finds dish 19.
        // The checks run without draining events, so the pane has to swap grid and text within the
        // call itself.
        f.pane->setSearchQuery("creme");
        QVERIFY(f.pane->filteredProducts().isEmpty());
        QVERIFY(f.emptyText()->isVisible());
        QVERIFY(!f.pane->grid()->isVisible());
        f.pane->setSearchQuery("crème");
        QVERIFY(!f.emptyText()->isVisible());
        QCOMPARE(f.pane->grid()->shownProductIds(), (QList<qint64>{19}));
    }

    void refreshKeepsSearchAndAGonePill() {
        PaneFixture f;
        f.tap("cat_pill_Pizzas");
        // Later the same query must find dishes outside "Pizzas"; "Entrecôte" contains "re", so
        // the last check has something to show.
        f.pane->setSearchQuery("re");
        WaiterCataloguePane::Catalogue c = menu();
        c.categories.removeAll("Pizzas");
        c.products.erase(std::remove_if(c.products.begin(), c.products.end(),
                                        [](const Product &p) { return p.category() == "Pizzas"; }),
                         c.products.end());
        f.pane->setCatalogue(c);
        QCOMPARE(f.pane->searchQuery(), QString("re"));
        QCOMPARE(f.field()->text(), QString("re"));
        // The selection outlives its category instead of falling back to all, so the grid is empty
        // until another pill is tapped.
        QCOMPARE(f.pane->selectedCategory(), QString("Pizzas"));
        QVERIFY(!f.key("cat_pill_Pizzas"));
        QVERIFY(f.emptyText()->isVisible());
        f.tap("cat_pill_all");
        QVERIFY(!f.pane->filteredProducts().isEmpty());
    }

    void combosStrip() {
        PaneFixture f(QSize(940, 700), false,
                      menu({combo("m1", "Menu du midi", 89), combo("m2", "Ancien", 50, false)}));
        QVERIFY(f.key("waiter_combos_strip"));
        QVERIFY(f.key("waiter_combo_card_m1"));
        QVERIFY(!f.key("waiter_combo_card_m2"));
        QCOMPARE(f.pane->activeCombos().size(), 1);
        QSignalSpy spy(f.pane, &WaiterCataloguePane::comboTapped);
        f.tap("waiter_combo_card_m1");
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<ComboMenu>().id(), QString("m1"));

        // With no active menu left the whole strip goes, not just its cards.
        f.pane->setCatalogue(menu({combo("m2", "Ancien", 50, false)}));
        QVERIFY(!f.key("waiter_combos_strip"));
        QVERIFY(f.pane->activeCombos().isEmpty());
    }

    void columnsFollowThePaneWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // Each width falls in another band: four columns from 780, three from 520, two below that.
        // 519 sits one pixel under the last limit.
        QTest::newRow("940") << 940 << 4;
        QTest::newRow("600") << 600 << 3;
        QTest::newRow("519") << 519 << 2;
    }
    void columnsFollowThePaneWidth() {
        QFETCH(int, width);
        QFETCH(int, columns);
        PaneFixture f(QSize(width, 700));
        QCOMPARE(f.pane->grid()->columnCount(), columns);
        const QRect first = f.card(1)->geometry();
        const QRect second = f.card(2)->geometry();
        QCOMPARE(first.height(), 184);
        // QRect::right() is left + width - 1, so the extra 1 turns the difference into the true
        // gap of 10 between neighbours.
        QCOMPARE(second.left() - first.right() - 1, 10);
        f.pane->setTextScale(2);
        // A scale of 2 is held at 1.4, which gives 201.6. Widgets have whole-pixel heights, so the
        // card itself is 202 high.
        QCOMPARE(f.pane->grid()->cellHeight(), 201.6);
        QCOMPARE(f.card(1)->height(), 202);
    }

    void onlyCardsOnScreenExist() {
        PaneFixture f(QSize(940, 700), false, bigMenu(2000));
        WaiterDishGrid *grid = f.pane->grid();
        QCOMPARE(grid->shownProductIds().size(), 2000);
        // 194 is a cell of 184 plus the gap of 10. A viewport 600 high would give 600 / 194 + 1 =
        // 4 rows, and the next check allows three spare rows: at most (4 + 3) * 4 = 28 cards for
        // 2000 dishes.
        const int rowsOnScreen = grid->viewport()->height() / 194 + 1;
        QVERIFY(grid->materialisedCount() <= (rowsOnScreen + 3) * 4);
        // Each card that stands for a dish is visible, so cards kept for reuse have to be hidden.
        QCOMPARE(f.visibleCards(), grid->materialisedCount());
        QVERIFY(grid->cardFor(1));
        QVERIFY(!grid->cardFor(2000));
        const int before = int(f.window.findChildren<WaiterDishCard *>().size());

        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        QVERIFY(grid->cardFor(2000));
        QVERIFY(!grid->cardFor(1));
        QVERIFY(f.key("dish_card_2000"));
        // Cards are reused, not made anew.
        QCOMPARE(int(f.window.findChildren<WaiterDishCard *>().size()), before);

        // Matches 19, 190 to 199 and 1900 to 1999, 111 dishes in all. The grid was at its very
        // end, so a card for the first result shows that the new search brought it back to the
        // top.
        f.pane->setSearchQuery("numéro 19");
        QCOMPARE(grid->shownProductIds().first(), 19);
        QVERIFY(grid->materialisedCount() <= (rowsOnScreen + 3) * 4);
        QVERIFY(grid->cardFor(grid->shownProductIds().first()));
    }

    void compactModeScrollsEverythingTogether() {
        // 600 wide gives three columns, so 300 dishes make 100 rows, far more than 440 pixels can
        // show.
        PaneFixture f(QSize(600, 440), false, bigMenu(300));
        f.pane->setCompact(true);
        uitest::drainEvents();
        // The grid takes its full height, but only the band on screen gets cards.
        QVERIFY(f.window.findChildren<WaiterDishCard *>().size() < 40);
        auto *outer = f.window.findChild<QScrollArea *>("waiter_catalogue_compact_scroll");
        QVERIFY(outer && outer->isVisible());
        QVERIFY(outer->widget()->isAncestorOf(f.field()));
        QVERIFY(outer->widget()->isAncestorOf(f.pane->grid()));
        WaiterDishGrid *grid = f.pane->grid();
        // In compact mode the grid is as tall as its content and has nothing to scroll itself. The
        // outer area moves it, so the grid has to learn from that area which rows are in view, as
        // the jump to the end below checks.
        QCOMPARE(grid->height(), grid->contentHeight());
        QCOMPARE(grid->verticalScrollBar()->maximum(), 0);
        QVERIFY(grid->cardFor(1));
        QVERIFY(!grid->cardFor(300));
        QTRY_VERIFY(outer->verticalScrollBar()->maximum() > 0);
        outer->verticalScrollBar()->setValue(outer->verticalScrollBar()->maximum());
        QVERIFY(grid->cardFor(300));
        QVERIFY(!grid->cardFor(1));
        QVERIFY(grid->materialisedCount() < 40);

        f.pane->setCompact(false);
        uitest::drainEvents();
        // The pointer is still used after compact mode ends, so the pane must hide the outer area
        // and not delete it. The field has to move out of it too, or it would be hidden with it.
        QVERIFY(!outer->isVisible());
        QVERIFY(f.field()->isVisible());
        QVERIFY(grid->height() < grid->contentHeight());
        // Where the list stands after the switch is left open: either the first card exists or the
        // grid has been scrolled down.
        QVERIFY(grid->cardFor(grid->shownProductIds().first()) || grid->verticalScrollBar()->value() > 0);
    }

    void themeChangeRestyles() {
        PaneFixture f;
        const QString lightSurface =
            WaiterPalette::css(WaiterPalette::value(WaiterPalette::Role::surface, false));
        const QString darkSurface =
            WaiterPalette::css(WaiterPalette::value(WaiterPalette::Role::surface, true));
        QVERIFY(f.field()->styleSheet().contains(lightSurface));
        WaiterPalette::applyTheme(&f.window, true, false);
        // No events are drained after the theme change, so the restyling has to happen inside
        // applyTheme. The old colour must also be gone, which rules out a style sheet that is
        // merely appended to.
        QVERIFY(f.field()->styleSheet().contains(darkSurface));
        QVERIFY(!f.field()->styleSheet().contains(lightSurface));
    }

    void screenshots_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("extra");
        // The row names become the picture file names, so they have to be distinct and valid in a
        // path.
        QTest::newRow("catalogue_light_wide") << QSize(940, 700) << false << "";
        QTest::newRow("catalogue_dark_wide") << QSize(940, 700) << true << "";
        QTest::newRow("catalogue_light_narrow") << QSize(380, 700) << false << "";
        QTest::newRow("catalogue_dark_narrow") << QSize(380, 700) << true << "";
        QTest::newRow("catalogue_dark_compact") << QSize(700, 440) << true << "compact";
        QTest::newRow("catalogue_light_empty") << QSize(600, 700) << false << "empty";
    }
    void screenshots() {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        QFETCH(QString, extra);
        PaneFixture f(size, dark);
        f.pane->setCartQuantities({{kInCartId, 2}, {1, 1}});
        if (extra == QLatin1String("compact")) {
            f.pane->setCompact(true);
            // A scroll bar clamps its value to its range, so the compact layout has to settle
            // before 120 can take effect.
            uitest::drainEvents();
            auto *outer = f.window.findChild<QScrollArea *>("waiter_catalogue_compact_scroll");
            outer->verticalScrollBar()->setValue(120);
        } else if (extra == QLatin1String("empty")) {
            // The pill matters: category text is searched as well, so "pizza" over all categories
            // would list the six pizzas instead of nothing.
            f.tap("cat_pill_Desserts");
            QTest::keyClicks(f.field(), "pizza");
        }
        // Gives short timers time to run, so that the picture shows a settled pane.
        QVERIFY(zelvotest::letTimersFire(std::chrono::milliseconds(60)));
        const QImage picture = f.window.grab().toImage();
        QVERIFY(!picture.isNull());
        // QImage::save does not create folders. The macro has to be a string literal, since it is
        // joined to the file name pattern at compile time. No pixels are compared; the test fails
        // only if grabbing or saving does.
        QDir().mkpath(QStringLiteral(ZELVO_SCREENSHOT_DIR));
        QVERIFY(picture.save(QStringLiteral(ZELVO_SCREENSHOT_DIR "/%1.png").arg(QTest::currentDataTag())));
    }
};

// Widgets need an application object, which this macro creates before it runs the tests.
QTEST_MAIN(TestCataloguePane)
#include "tst_cataloguepane.moc"
