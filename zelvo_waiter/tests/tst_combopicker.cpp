// Set menus on the order screen against the fake master: a card of the strip
// opens the combo picker; preselection, required slots and the confirm
// button; the line, its made-up product and its note, written and sent like
// any line; identical set menus merged; a slot of the whole menu virtualised;
// and pictures of the picker in both themes, wide and narrow.
#include "OrderScreenFixture.h"

#include "rules/WaiterComboRules.h"
#include "widgets/order/WaiterComboChoiceList.h"
#include "widgets/order/WaiterComboPickerSheet.h"
#include "widgets/order/WaiterModifierChip.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QTest>

using namespace waitertest;

namespace {

QJsonObject comboSlot(const QString &name, const QJsonValue &category, const QJsonArray &ids = {},
                      bool required = true) {
    QJsonObject slot{{"name", name}, {"is_required", required}, {"allowed_product_ids", ids}};
    if (!category.isNull()) slot.insert("allowed_category", category);
    return slot;
}

// The order restaurant with three set menus: "Menu midi" (a starter of one
// offer, a main among three listed dishes, a drink among the drinks, an
// optional dessert whose one dish is 86), "Formule libre" (one optional slot
// of the whole menu) and "Menu épuisé" (a required slot of an 86 dish only).
QJsonObject comboSnapshot(int extraProducts = 0) {
    QJsonObject snapshot = orderSnapshot();
    QJsonArray combos{QJsonObject{{"id", "menu-midi"},
                                  {"name", "Menu midi"},
                                  {"price_ttc", 22},
                                  {"vat_rate", 10},
                                  {"slots", QJsonArray{comboSlot("Entrée", "entrées"),
                                                       comboSlot("Plat", QJsonValue(), {1, 4, 7}),
                                                       comboSlot("Boisson", " Boissons "),
                                                       comboSlot("Dessert", QJsonValue(), {5}, false)}}},
                      QJsonObject{{"id", "formule-libre"},
                                  {"name", "Formule libre"},
                                  {"price_ttc", 15},
                                  {"slots", QJsonArray{comboSlot("Au choix", QJsonValue(), {}, false)}}},
                      QJsonObject{{"id", "menu-86"},
                                  {"name", "Menu épuisé"},
                                  {"price_ttc", 12},
                                  {"slots", QJsonArray{comboSlot("Dessert", QJsonValue(), {5})}}}};
    snapshot.insert("combo_menus", combos);
    if (extraProducts > 0) {
        QJsonArray products = snapshot.value("products").toArray();
        for (int i = 0; i < extraProducts; ++i) {
            products.append(QJsonObject{{"id", 100 + i},
                                        {"label", QStringLiteral("Plat du jour %1").arg(i + 1)},
                                        {"price_ttc", 9},
                                        {"category", "Plats"}});
        }
        snapshot.insert("products", products);
    }
    return snapshot;
}

WaiterComboPickerSheet *picker(const OrderScreenFixture &f) {
    return f.host ? qobject_cast<WaiterComboPickerSheet *>(f.host->topLayer()) : nullptr;
}

QAbstractButton *confirmButton(const OrderScreenFixture &f) {
    return qobject_cast<QAbstractButton *>(f.key("waiter_combo_confirm_btn"));
}

bool chipSelected(const OrderScreenFixture &f, const QString &key) {
    auto *chip = qobject_cast<WaiterModifierChip *>(f.key(key));
    return chip && chip->isSelected();
}

// Opens the set menu's picker from its card of the strip.
bool openPicker(const OrderScreenFixture &f, const QString &comboId) {
    f.tap(QStringLiteral("waiter_combo_card_") + comboId);
    return QTest::qWaitFor([&] { return picker(f) != nullptr; }, 2000);
}

// Confirms the picker and lets the screen take the line in.
void confirm(const OrderScreenFixture &f) {
    f.tap("waiter_combo_confirm_btn");
    [[maybe_unused]] const bool closed = QTest::qWaitFor([&] { return picker(f) == nullptr; }, 2000);
    f.settle();
}

} // namespace

class TestComboPicker : public QObject {
    Q_OBJECT
private slots:
    void composesASetMenuLine();
    void identicalSetMenusMerge();
    void requiredSlotWithNothingOffered();
    void optionalSlotsWithoutAChoice();
    void dismissedPickerAddsNothing();
    void aSlotOfTheWholeMenuIsVirtualised();
    void screenshots_data();
    void screenshots();
};

void TestComboPicker::composesASetMenuLine() {
    OrderScreenFixture f("t6", QSize(1280, 800), false, comboSnapshot());
    QVERIFY(f.ready);
    QVERIFY(f.key("waiter_combos_strip"));
    QVERIFY(openPicker(f, "menu-midi"));
    QCOMPARE(qobject_cast<QLabel *>(f.key("waiter_combo_price_text"))->text(), QStringLiteral("22,00 DH"));
    // The one starter on offer is chosen already; the 86 dessert is not offered.
    QVERIFY(chipSelected(f, "waiter_combo_opt_menu-midi_0_3"));
    QVERIFY(f.key("waiter_combo_opt_menu-midi_1_4"));
    QVERIFY(!f.key("waiter_combo_opt_menu-midi_1_2"));
    QVERIFY(f.key("waiter_combo_opt_menu-midi_2_6"));
    QVERIFY(!f.key("waiter_combo_opt_menu-midi_3_5"));
    QCOMPARE(picker(f)->choiceList()->titleFor(1)->text(), QStringLiteral("Plat *"));
    QCOMPARE(picker(f)->choiceList()->titleFor(3)->text(), QStringLiteral("Dessert"));
    QCOMPARE(confirmButton(f)->text(), QStringLiteral("Ajouter la formule · 22,00 DH"));
    // The main and the drink are required.
    QVERIFY(!confirmButton(f)->isEnabled());
    f.tap("waiter_combo_opt_menu-midi_1_7");
    QVERIFY(!confirmButton(f)->isEnabled());
    f.tap("waiter_combo_opt_menu-midi_2_8");
    QVERIFY(confirmButton(f)->isEnabled());
    // Another drink replaces the first; tapped again it stays chosen.
    f.tap("waiter_combo_opt_menu-midi_2_2");
    f.tap("waiter_combo_opt_menu-midi_2_2");
    QVERIFY(chipSelected(f, "waiter_combo_opt_menu-midi_2_2"));
    QVERIFY(!chipSelected(f, "waiter_combo_opt_menu-midi_2_8"));
    confirm(f);

    QCOMPARE(f.note(), QStringLiteral("Menu midi:1/0"));
    const CartItem line = f.screen->items().first();
    QCOMPARE(line.product().id(), WaiterComboRules::deterministicComboProductId("menu-midi"));
    QCOMPARE(line.unitPriceTtc(), 22.0);
    QCOMPARE(line.course(), CourseType::main);
    QCOMPARE(line.note(), std::optional<QString>(QStringLiteral(
                              "Salade niçoise + Entrecôte + Thé à la menthe [COMBO_IDS:3,7,2]")));
    QVERIFY(f.screen->hasUnsyncedChanges());

    // The master gets it like any line, and the kitchen too.
    f.tap("fire_kitchen_btn");
    QTRY_COMPARE(f.tabs.fireCount(), 1);
    QTRY_VERIFY(!f.screen->isSendingToKitchen());
    const QJsonObject written = f.tabs.tab("t6").items.first().toObject();
    QCOMPARE(written.value("product_id").toInteger(), -813236);
    QCOMPARE(written.value("product_ref").toString(), QStringLiteral("FORMULE-MENU-MIDI"));
    QCOMPARE(written.value("product_label").toString(), QStringLiteral("Menu midi"));
    QCOMPARE(written.value("unit_price_ttc").toDouble(), 22.0);
    QCOMPARE(f.note(), QStringLiteral("Menu midi:1/1"));
}

void TestComboPicker::identicalSetMenusMerge() {
    OrderScreenFixture f("t6", QSize(1280, 800), false, comboSnapshot());
    QVERIFY(f.ready);
    for (const char *drink : {"waiter_combo_opt_menu-midi_2_2", "waiter_combo_opt_menu-midi_2_2",
                              "waiter_combo_opt_menu-midi_2_8"}) {
        QVERIFY(openPicker(f, "menu-midi"));
        f.tap("waiter_combo_opt_menu-midi_1_1");
        f.tap(QString::fromLatin1(drink));
        confirm(f);
    }
    // The same choices twice: one line of 2; another drink: its own line.
    QCOMPARE(f.note(), QStringLiteral("Menu midi:2/0 Menu midi:1/0"));
    QVERIFY(f.screen->items().at(1).note()->contains(QStringLiteral("Mojito")));
}

void TestComboPicker::requiredSlotWithNothingOffered() {
    OrderScreenFixture f("t6", QSize(1280, 800), false, comboSnapshot());
    QVERIFY(f.ready);
    QVERIFY(openPicker(f, "menu-86"));
    QVERIFY(!confirmButton(f)->isEnabled());
    f.tap("waiter_combo_confirm_btn");
    f.settle();
    QVERIFY(picker(f));
    QTest::keyClick(f.key("zelvo_sheet_panel")->parentWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!picker(f));
    f.settle();
    QCOMPARE(f.note(), QString());
    QVERIFY(!f.screen->hasUnsyncedChanges());
}

void TestComboPicker::optionalSlotsWithoutAChoice() {
    OrderScreenFixture f("t6", QSize(1280, 800), false, comboSnapshot());
    QVERIFY(f.ready);
    QVERIFY(openPicker(f, "formule-libre"));
    // Every product not 86, in menu order; none chosen.
    const WaiterComboSelection &selection = picker(f)->selection();
    QCOMPARE(selection.offered().first().size(), 7);
    QVERIFY(!chipSelected(f, "waiter_combo_opt_formule-libre_0_1"));
    QVERIFY(confirmButton(f)->isEnabled());
    confirm(f);
    QCOMPARE(f.note(), QStringLiteral("Formule libre:1/0"));
    QVERIFY(!f.screen->items().first().note());
}

void TestComboPicker::dismissedPickerAddsNothing() {
    OrderScreenFixture f("t6", QSize(1280, 800), false, comboSnapshot());
    QVERIFY(f.ready);
    QVERIFY(openPicker(f, "menu-midi"));
    f.tap("waiter_combo_opt_menu-midi_1_1");
    f.tap("waiter_combo_opt_menu-midi_2_2");
    QTest::mouseClick(f.key("zelvo_sheet_panel")->parentWidget(), Qt::LeftButton, {}, QPoint(10, 10));
    QTRY_VERIFY(!picker(f));
    f.settle();
    QCOMPARE(f.note(), QString());
}

void TestComboPicker::aSlotOfTheWholeMenuIsVirtualised() {
    OrderScreenFixture f("t6", QSize(1280, 800), false, comboSnapshot(600));
    QVERIFY(f.ready);
    QVERIFY(openPicker(f, "formule-libre"));
    WaiterComboChoiceList *list = picker(f)->choiceList();
    QCOMPARE(picker(f)->selection().offered().first().size(), 607);
    // Chips exist for the band on screen only.
    QVERIFY2(list->materialisedCount() < 300, qPrintable(QString::number(list->materialisedCount())));
    QVERIFY(!f.key("waiter_combo_opt_formule-libre_0_699"));
    // Scrolled to the last dish, its chip is there and can be chosen.
    list->scrollToChoice(0, 606);
    QTRY_VERIFY(f.key("waiter_combo_opt_formule-libre_0_699"));
    f.tap("waiter_combo_opt_formule-libre_0_699");
    QVERIFY(chipSelected(f, "waiter_combo_opt_formule-libre_0_699"));
    // Scrolled back up and down again, the choice still shows.
    list->scrollToChoice(0, 0);
    list->scrollToChoice(0, 606);
    QTRY_VERIFY(chipSelected(f, "waiter_combo_opt_formule-libre_0_699"));
    confirm(f);
    QCOMPARE(f.screen->items().first().note(),
             std::optional<QString>(QStringLiteral("Plat du jour 600 [COMBO_IDS:699]")));
}

void TestComboPicker::screenshots_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    QTest::newRow("combo_light_wide") << QSize(1280, 800) << false;
    QTest::newRow("combo_dark_wide") << QSize(1280, 800) << true;
    QTest::newRow("combo_light_narrow") << QSize(400, 800) << false;
    QTest::newRow("combo_dark_narrow") << QSize(400, 800) << true;
}

void TestComboPicker::screenshots() {
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    OrderScreenFixture f("t6", size, dark, comboSnapshot(24));
    QVERIFY(f.ready);
    QDir().mkpath(QStringLiteral(ZELVO_SCREENSHOT_DIR));
    const auto shoot = [&](const QString &step) {
        if (!zelvotest::letTimersFire(std::chrono::milliseconds(120))) return false;
        const QImage picture = f.window.grab().toImage();
        return !picture.isNull() &&
               picture.save(
                   QStringLiteral(ZELVO_SCREENSHOT_DIR "/%1_%2.png").arg(QTest::currentDataTag(), step));
    };
    QVERIFY(shoot(QStringLiteral("0_menu")));
    QVERIFY(openPicker(f, "menu-midi"));
    QVERIFY(shoot(QStringLiteral("1_open")));
    f.tap("waiter_combo_opt_menu-midi_1_7");
    f.tap("waiter_combo_opt_menu-midi_2_2");
    QVERIFY(confirmButton(f)->isEnabled());
    QVERIFY(shoot(QStringLiteral("2_chosen")));
    confirm(f);
    QVERIFY(shoot(QStringLiteral("3_added")));
    QVERIFY(openPicker(f, "formule-libre"));
    QVERIFY(shoot(QStringLiteral("4_whole_menu")));
}

QTEST_MAIN(TestComboPicker)
#include "tst_combopicker.moc"
