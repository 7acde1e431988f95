// The modifier sheet on a real overlay host: choosing options, steps, course,
// hold and notes by key, the awaited line on confirm, none on dismissal, the
// cues, the theme and the height; and pictures of it for a person to look at.
#include "RecordingCueBackend.h"
#include "UiTestKit.h"
#include "WaiterTestKit.h"
#include "ZelvoButton.h"
#include "ZelvoOverlayHost.h"
#include "theme/WaiterPalette.h"
#include "widgets/order/WaiterModifierChip.h"
#include "widgets/order/WaiterModifierSheet.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using uitest::start;

namespace {

// The base price of 12 is what the price checks build on: fries add 1.5, so one portion reads
// 13,50 and two read 27,00.
Product dish() {
    return Product(Product::Fields{.id = 42,
                                   .label = QStringLiteral("Entrecôte grillée, sauce au poivre vert"),
                                   .priceTtc = 12,
                                   .category = QStringLiteral("Grillades")});
}

ProductModifier option(const QString &id, const QString &groupId, const QString &name, double delta = 0,
                       bool isDefault = false) {
    return ProductModifier(
        {.id = id, .groupId = groupId, .name = name, .priceDelta = delta, .isDefault = isDefault});
}

// A required single choice without defaults, and optional sides (at most 2).
QList<ModifierGroup> groups() {
    // The cooking group sets isRequired but leaves minSelections at 0, so isRequired alone has to
    // hold the confirm button back. Among the sides only the salad is free, so a chosen side
    // normally shows up in the price as well.
    return {
        ModifierGroup({.id = QStringLiteral("cook"),
                       .name = QStringLiteral("Cuisson"),
                       .isRequired = true,
                       .minSelections = 0,
                       .maxSelections = 1,
                       .modifiers = {option("rare", "cook", "Saignant"), option("medium", "cook", "À point"),
                                     option("well", "cook", "Bien cuit")}}),
        ModifierGroup({.id = QStringLiteral("side"),
                       .name = QStringLiteral("Accompagnements"),
                       .isRequired = false,
                       .minSelections = 0,
                       .maxSelections = 2,
                       .modifiers = {option("fries", "side", "Frites maison", 1.5),
                                     option("salad", "side", "Salade verte"),
                                     option("veg", "side", "Légumes du marché", 2),
                                     option("rice", "side", "Riz pilaf", 1.25)}})};
}

// Holds one window with its host and drives the sheet by object name. Tests declare it before the
// run they open, so the run is destroyed first and the window last.
struct SheetWindow {
    QWidget window;
    ZelvoOverlayHost *host = nullptr;

    explicit SheetWindow(QSize size = QSize(1280, 800), bool dark = false) {
        host = waitertest::fillWithHost(window, dark);
        auto *root = new QLabel(QStringLiteral("Table 4"));
        host->setRootPage(root);
        window.resize(size);
        window.show();
        window.activateWindow();
        // The result is stored only to be dropped: a platform that does not activate the window
        // costs the waiting time, and the test goes on.
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&window);
    }
    // Runs before the window member is destroyed, so a sheet that a test left open is closed and
    // its pending events are handled while its window still exists.
    ~SheetWindow() {
        host->closeAllAboveRoot();
        uitest::drainEvents();
    }

    // Without arguments this opens a new line with both groups; an empty list gives a sheet with
    // nothing to choose, and passing an existing line turns the call into an edit. The returned
    // run is pending until the sheet is confirmed or dismissed.
    uitest::Started<std::optional<CartItem>> open(QList<ModifierGroup> shown = groups(),
                                                  std::optional<CartItem> existing = std::nullopt) {
        auto run = start(WaiterModifierSheet::show(host, QStringLiteral("DH"), std::move(shown), {}, dish(),
                                                   12, std::move(existing)));
        // The queued calls run here so that the sheet can be looked up as soon as this returns;
        // the tests fetch its widgets on their very next lines.
        zelvotest::runQueuedCalls();
        return run;
    }
    WaiterModifierSheet *sheet() const {
        // Looked up afresh on each call instead of being kept, so it turns null once the sheet has
        // gone and a test can wait for that.
        return uitest::byKey<WaiterModifierSheet>(&window, "modifier_sheet");
    }
    QWidget *key(const QString &name) const { return uitest::byKey(&window, name); }
    // For checks that need the real type, such as a label's text or a chip's icon. A call without
    // a type argument goes to the plain version above, since W cannot be deduced.
    template <typename W> W *key(const QString &name) const { return uitest::byKey<W>(&window, name); }
    // Scrolls the control into view and clicks it; false when it is not shown.
    bool tap(const QString &name) const {
        QWidget *w = key(name);
        if (!w) return false;
        // Only controls inside the scrolling body are brought into view; for one outside it, such
        // as a footer button, there is nothing to scroll here.
        if (auto *body = key<QScrollArea>("modifier_body"); body && body->isAncestorOf(w))
            body->ensureWidgetVisible(w);
        QTest::mouseClick(w, Qt::LeftButton);
        // True means that the click was sent, not that it changed anything: tapping a third side
        // returns true although the choice is ignored. Tests check the effect separately.
        return true;
    }
    QAbstractButton *confirm() const { return key<QAbstractButton>("modifier_confirm_btn"); }
    // A badge that is not found reads as an empty text, so the comparison fails with a message
    // instead of crashing on null.
    QString badge(const QString &group) const {
        auto *label = key<QLabel>(QStringLiteral("modifier_badge_") + group);
        return label ? label->text() : QString();
    }
    // A chip that is not found also counts as not selected. A check for "not selected" therefore
    // says more after a tap on the same chip, which proves that it exists.
    bool selected(const QString &name) const {
        auto *chip = key<WaiterModifierChip>(name);
        return chip && chip->isSelected();
    }
};

// Keeps the order of the list, so comparing ids also checks the order in which the modifiers are
// stored.
QStringList ids(const QList<ProductModifier> &list) {
    QStringList out;
    for (const ProductModifier &m : list) out << m.id();
    return out;
}

} // namespace

// Every test opens its own SheetWindow, acts through taps and typing, and then checks the widgets,
// the sheet's selection or the line delivered by the run. Qt Test calls the private slots by
// itself, and a slot ending in _data supplies the rows for the test of the same name.
class TestModifierSheet : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test and each data row, also when a check failed and returned
    // early. By then the test's window is already destroyed, so leftover events do not reach the
    // next test.
    void cleanup() { uitest::drainEvents(); }

    void newLineThroughTheWidgets() {
        SheetWindow w;
        auto run = w.open();
        QVERIFY(w.sheet());
        // The required cooking has no default: nothing can be added yet.
        QVERIFY(!w.confirm()->isEnabled());
        QCOMPARE(w.confirm()->text(), QStringLiteral("Sélectionnez les choix obligatoires"));
        QCOMPARE(w.badge("cook"), QStringLiteral("Obligatoire"));
        QCOMPARE(w.badge("side"), QStringLiteral("Max 2"));
        // A click on the disabled button must leave the run pending.
        QTest::mouseClick(w.confirm(), Qt::LeftButton);
        QVERIFY(!run.done());

        QVERIFY(w.tap("modifier_opt_medium"));
        QVERIFY(w.selected("modifier_opt_medium"));
        QCOMPARE(w.badge("cook"), QStringLiteral("Validé"));
        QVERIFY(w.confirm()->isEnabled());
        QCOMPARE(w.confirm()->text(), QStringLiteral("Ajouter · 12,00 DH"));
        QVERIFY(w.tap("modifier_opt_medium")); // required: stays chosen
        QVERIFY(w.selected("modifier_opt_medium"));

        // Salad is tapped before fries although fries come first in the group, so the id check at
        // the end can tell tapping order from menu order.
        QVERIFY(w.tap("modifier_opt_salad"));
        QVERIFY(w.tap("modifier_opt_fries"));
        QVERIFY(w.tap("modifier_opt_veg")); // full: ignored
        QVERIFY(!w.selected("modifier_opt_veg"));
        // 12 for the dish, 0 for the cooking, 0 for the salad and 1.5 for the fries. The ignored
        // vegetables would have made it 15,50.
        QCOMPARE(w.key<QLabel>("modifier_unit_price_text")->text(), QStringLiteral("13,50 DH"));

        QVERIFY(!w.key("modifier_qty_minus_btn")->isEnabled());
        QVERIFY(w.tap("modifier_qty_plus_btn"));
        QCOMPARE(w.key<QLabel>("modifier_qty_text")->text(), QStringLiteral("2"));
        QVERIFY(w.key("modifier_qty_minus_btn")->isEnabled());
        // The button shows the total, 2 × 13.50, while the unit price label stays per piece.
        QCOMPARE(w.confirm()->text(), QStringLiteral("Ajouter · 27,00 DH"));

        QVERIFY(w.tap("course_chip_starter"));
        QVERIFY(w.selected("course_chip_starter"));
        QVERIFY(!w.selected("course_chip_main"));
        QVERIFY(w.tap("modifier_hold_toggle"));
        QVERIFY(w.sheet()->selection().isHeld());

        auto *note = w.key<QLineEdit>("modifier_note_field");
        w.key<QScrollArea>("modifier_body")->ensureWidgetVisible(note);
        QTest::mouseClick(note, Qt::LeftButton);
        // The spaces around the word are deliberate: the notice must still appear, and the
        // finished line must carry the note trimmed to "soja".
        QTest::keyClicks(note, QStringLiteral("  soja "));
        QVERIFY(w.key("modifier_allergen_notice"));
        QVERIFY(note->property("allergen").toBool());

        QTest::mouseClick(w.confirm(), Qt::LeftButton);
        QTRY_VERIFY(run.done());
        const std::optional<CartItem> &line = run.value();
        QVERIFY(line);
        QCOMPARE(line->product().id(), 42);
        QCOMPARE(line->quantity(), 2.0);
        QCOMPARE(line->unitPriceTtc(), 13.5);
        QCOMPARE(ids(line->selectedModifiers()), (QStringList{"medium", "salad", "fries"}));
        QCOMPARE(line->course(), CourseType::starter);
        QVERIFY(line->isHeld());
        QCOMPARE(line->note(), std::optional<QString>("soja"));
        // The result can be ready before the sheet has left the window, so its disappearance is
        // waited for separately.
        QTRY_VERIFY(!w.sheet());
    }

    void dismissalGivesNone_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("tap on the scrim") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("the host closes everything") << 2;
    }
    // The quantity is raised first, so there is a change to discard. Without groups the sheet
    // could also have been confirmed, so an empty result can only come from the dismissal.
    void dismissalGivesNone() {
        QFETCH(int, how);
        SheetWindow w;
        auto run = w.open({});
        QVERIFY(w.tap("modifier_qty_plus_btn"));
        // The panel's parent is the surface around it, which receives both the tap on the scrim
        // and the Escape key.
        QWidget *frame = w.key("zelvo_sheet_panel")->parentWidget();
        // The point near the corner has to lie outside the panel, otherwise the click would not
        // count as a tap on the scrim.
        if (how == 0) QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(10, 10));
        if (how == 1) QTest::keyClick(frame, Qt::Key_Escape);
        if (how == 2) w.host->closeAllAboveRoot();
        QTRY_VERIFY(run.done());
        QCOMPARE(run.value(), std::nullopt);
    }

    void sheetWithoutGroupsConfirmsAtOnce() {
        SheetWindow w;
        auto run = w.open({});
        QVERIFY(w.confirm()->isEnabled());
        QCOMPARE(w.confirm()->text(), QStringLiteral("Ajouter · 12,00 DH"));
        QTest::mouseClick(w.confirm(), Qt::LeftButton);
        QTRY_VERIFY(run.done());
        QVERIFY(run.value());
        QVERIFY(run.value()->selectedModifiers().isEmpty());
    }

    void editKeepsTheLineAndStopsAtTheKitchensPart() {
        SheetWindow w;
        // Quantity 3 at 12 gives the 36,00 on the button. The line id, seat and sent quantity are
        // set so that the end of the test can show they come through an edit unchanged.
        const CartItem line(dish(), 3,
                            {.customUnitPriceTtc = 12,
                             .note = QStringLiteral("Sans sel"),
                             .selectedModifiers = {option("well", "cook", "Bien cuit")},
                             .sentToKitchenQty = 1.5,
                             .seatNumber = 3,
                             .lineId = QStringLiteral("L7")});
        auto run = w.open(groups(), line);
        QVERIFY(w.selected("modifier_opt_well"));
        QCOMPARE(w.confirm()->text(), QStringLiteral("Mettre à jour · 36,00 DH"));
        QCOMPARE(w.key<QLineEdit>("modifier_note_field")->text(), QStringLiteral("Sans sel"));
        QVERIFY(w.selected("modifier_quick_note_0"));
        QVERIFY(w.key("modifier_allergen_notice"));

        // 1.5 went to the kitchen: 2 is as low as the sheet goes.
        QVERIFY(w.tap("modifier_qty_minus_btn"));
        // One step down from 3 gives 2. Another would give 1, below the 1.5 already sent, so the
        // minus button is disabled here and not at 1 as for a new line.
        QCOMPARE(w.key<QLabel>("modifier_qty_text")->text(), QStringLiteral("2"));
        QVERIFY(!w.key("modifier_qty_minus_btn")->isEnabled());

        QVERIFY(w.tap("modifier_quick_note_0")); // "Sans sel" off: the note is empty
        QCOMPARE(w.key<QLineEdit>("modifier_note_field")->text(), QString());
        QVERIFY(!w.key("modifier_allergen_notice"));
        QTest::mouseClick(w.confirm(), Qt::LeftButton);
        QTRY_VERIFY(run.done());
        const std::optional<CartItem> &edited = run.value();
        QVERIFY(edited);
        // A cleared note comes back as no note at all, not as an empty string.
        QCOMPARE(edited->note(), std::nullopt);
        QCOMPARE(edited->quantity(), 2.0);
        QCOMPARE(edited->lineId(), std::optional<QString>("L7"));
        QCOMPARE(edited->sentToKitchenQty(), 1.5);
        QCOMPARE(edited->seatNumber(), std::optional<qint64>(3));
        QCOMPARE(ids(edited->selectedModifiers()), QStringList{"well"});
    }

    // Chips and text field share one note: a tap appends the chip's text after " · ", and a second
    // tap removes the text together with its separator.
    void quickNoteChipsWriteTheNote() {
        SheetWindow w;
        auto run = w.open({});
        auto *note = w.key<QLineEdit>("modifier_note_field");
        QVERIFY(w.tap("modifier_quick_note_8")); // Urgent
        QCOMPARE(note->text(), QStringLiteral("Urgent"));
        // Six is the length of "Urgent": the cursor ends up behind the inserted text, so typing
        // continues from there.
        QCOMPARE(note->cursorPosition(), 6);
        QVERIFY(w.selected("modifier_quick_note_8"));
        QVERIFY(!w.key("modifier_allergen_notice"));
        QVERIFY(w.tap("modifier_quick_note_3")); // Allergie gluten
        QCOMPARE(note->text(), QStringLiteral("Urgent · Allergie gluten"));
        QVERIFY(w.key("modifier_allergen_notice"));
        // Allergen chips carry the warning icon; plain ones none.
        QCOMPARE(w.key<WaiterModifierChip>("modifier_quick_note_3")->chipIcon(), ZelvoIcon::warning);
        QCOMPARE(w.key<WaiterModifierChip>("modifier_quick_note_8")->chipIcon(), std::nullopt);
        QVERIFY(w.tap("modifier_quick_note_3"));
        QCOMPARE(note->text(), QStringLiteral("Urgent"));
        QVERIFY(!w.key("modifier_allergen_notice"));
    }

    // The control column lists keys separated by commas, tapped in that order; the steps column is
    // the whole sequence of cues expected from all the taps together.
    void cues_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QStringList>("steps");
        const QStringList click{"click"};
        const QStringList tap{"click", "selectionHaptic"};
        QTest::newRow("option") << "modifier_opt_rare" << tap;
        // The second tap hits a required option that is already chosen. The choice does not
        // change, yet the same two cues are expected again, four in total.
        QTest::newRow("full group still answers") << "modifier_opt_rare,modifier_opt_rare" << (tap + tap);
        QTest::newRow("step") << "modifier_qty_plus_btn" << click;
        QTest::newRow("course") << "course_chip_dessert" << click;
        QTest::newRow("hold row") << "modifier_hold_toggle" << click;
        // The switch and its row are tapped in separate rows, and each must give exactly one
        // click, so a tap on the switch may not sound twice.
        QTest::newRow("hold switch") << "modifier_hold_switch" << click;
        QTest::newRow("quick note") << "modifier_quick_note_1" << click;
        QTest::newRow("confirm") << "modifier_opt_rare,modifier_confirm_btn" << (tap + tap);
    }
    void cues() {
        QFETCH(QString, control);
        QFETCH(QStringList, steps);
        // Declared before the window, so it is recording before the sheet exists and is destroyed
        // after it.
        ScopedCueRecorder cues;
        SheetWindow w;
        auto run = w.open();
        // Drops whatever opening the sheet produced, so only the taps below are compared.
        cues.clear();
        for (const QString &name : control.split(QLatin1Char(','))) QVERIFY(w.tap(name));
        QTRY_COMPARE(cues.steps(), steps);
    }

    void holdSwitchSetsItsValue() {
        SheetWindow w;
        auto run = w.open({});
        auto *toggle = w.key<QAbstractButton>("modifier_hold_switch");
        QVERIFY(w.tap("modifier_hold_switch"));
        QVERIFY(w.sheet()->selection().isHeld());
        QVERIFY(toggle->isChecked());
        // The row flips the value that the switch has just set, so both controls must work on one
        // state and the switch must follow when the row is tapped.
        QVERIFY(w.tap("modifier_hold_toggle"));
        QVERIFY(!w.sheet()->selection().isHeld());
        QVERIFY(!toggle->isChecked());
    }

    void followsTheTheme() {
        SheetWindow w;
        auto run = w.open();
        auto *button = w.key<ZelvoButton>("modifier_confirm_btn");
        QCOMPARE(button->colors().disabledBackground,
                 WaiterPalette::value(WaiterPalette::Role::recessed, false));
        // The theme changes while the sheet is open, so widgets that already exist must take the
        // new colours without being opened again.
        WaiterPalette::applyTheme(&w.window, true, false);
        QCOMPARE(button->colors().disabledBackground,
                 WaiterPalette::value(WaiterPalette::Role::recessed, true));
        QCOMPARE(w.key<WaiterModifierChip>("modifier_opt_rare")->look().fill,
                 WaiterPalette::value(WaiterPalette::Role::recessed, true));
    }

    void heightStaysWithinTheWindow_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("footerFits");
        // The limit is nine tenths of the window height: 720 of 800 and 270 of 300. For 210 that
        // would be 189, so the lower bound of 200 applies instead.
        QTest::newRow("wide") << QSize(1280, 800) << 720 << true;
        QTest::newRow("short") << QSize(900, 300) << 270 << true;
        // Below the header and footer's own height the whole sheet scrolls.
        QTest::newRow("tiny keeps 200") << QSize(600, 210) << 200 << false;
    }
    void heightStaysWithinTheWindow() {
        QFETCH(QSize, size);
        QFETCH(int, limit);
        QFETCH(bool, footerFits);
        SheetWindow w(size);
        QList<ModifierGroup> many = groups();
        // Six more groups make the content taller than even the largest limit, so the panel has to
        // stop at it in each row.
        for (int i = 0; i < 6; ++i) {
            many << ModifierGroup({.id = QStringLiteral("extra%1").arg(i),
                                   .name = QStringLiteral("Supplément %1").arg(i),
                                   .isRequired = false,
                                   .maxSelections = 3,
                                   .modifiers = {option(QStringLiteral("x%1a").arg(i), "", "Fromage", 1),
                                                 option(QStringLiteral("x%1b").arg(i), "", "Bacon", 1.5)}});
        }
        auto run = w.open(many);
        QWidget *panel = w.key("zelvo_sheet_panel");
        QCOMPARE(panel->height(), limit);
        // The body scrolls; the header and the confirm button stay in the panel.
        QVERIFY(w.key<QScrollArea>("modifier_body")->verticalScrollBar()->maximum() > 0);
        // The button's rectangle is translated into the panel's coordinates, because contains
        // compares it with the panel's own rect.
        const QRect button(w.confirm()->mapTo(panel, QPoint(0, 0)), w.confirm()->size());
        QCOMPARE(panel->rect().contains(button), footerFits);
        // This is the last option of the last group, so reaching it shows that the end of the list
        // can be scrolled to and used at each size.
        QVERIFY(w.tap("modifier_opt_x5b"));
        QVERIFY(w.selected("modifier_opt_x5b"));
    }

    void shortSheetTakesItsOwnHeight() {
        SheetWindow w;
        auto run = w.open({});
        QWidget *panel = w.key("zelvo_sheet_panel");
        // 720 is the limit for this window height; a sheet with little content must stay below it
        // and not be stretched.
        QVERIFY(panel->height() < 720);
        QCOMPARE(w.key<QScrollArea>("modifier_body")->verticalScrollBar()->maximum(), 0);
        // Room was kept for the allergen notice.
        QTest::keyClicks(w.key<QLineEdit>("modifier_note_field"), QStringLiteral("sans gluten"));
        QVERIFY(w.key("modifier_allergen_notice"));
        // Lets queued work run before measuring, so the scroll range is read after the sheet has
        // reacted to the notice.
        zelvotest::runQueuedCalls();
        QCOMPARE(w.key<QScrollArea>("modifier_body")->verticalScrollBar()->maximum(), 0);
    }

#ifdef ZELVO_SCREENSHOT_DIR
    // Built only when a screenshot directory is defined. The row names become the file names, so
    // they must stay unique and valid as such.
    void screenshots_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        QTest::newRow("modifier_light_wide") << QSize(1280, 800) << false;
        QTest::newRow("modifier_dark_wide") << QSize(1280, 800) << true;
        QTest::newRow("modifier_light_narrow") << QSize(400, 800) << false;
        QTest::newRow("modifier_dark_narrow") << QSize(400, 800) << true;
    }
    void screenshots() {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        SheetWindow w(size, dark);
        auto run = w.open();
        QVERIFY(w.tap("modifier_opt_medium"));
        QVERIFY(w.tap("modifier_opt_fries"));
        QVERIFY(w.tap("modifier_qty_plus_btn"));
        QVERIFY(w.tap("modifier_hold_toggle"));
        QVERIFY(w.tap("modifier_quick_note_2"));
        auto *note = w.key<QLineEdit>("modifier_note_field");
        note->setText(note->text() + QStringLiteral(" · Allergie aux œufs"));
        // The taps above may have scrolled the body, so it goes back to the top for the first
        // picture; the second one shows the bottom.
        w.key<QScrollArea>("modifier_body")->verticalScrollBar()->setValue(0);
        QVERIFY(zelvotest::letTimersFire(std::chrono::milliseconds(50)));
        // The directory has to exist first, since saving does not create it and would return
        // false.
        QDir().mkpath(QStringLiteral(ZELVO_SCREENSHOT_DIR));
        QVERIFY(w.window.grab().save(
            QStringLiteral(ZELVO_SCREENSHOT_DIR "/%1.png").arg(QTest::currentDataTag())));
        auto *body = w.key<QScrollArea>("modifier_body");
        body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
        QVERIFY(zelvotest::letTimersFire(std::chrono::milliseconds(50)));
        QVERIFY(w.window.grab().save(
            QStringLiteral(ZELVO_SCREENSHOT_DIR "/%1_scrolled.png").arg(QTest::currentDataTag())));
    }
#endif
};

// Supplies main with an application object and runs the slots. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestModifierSheet)
#include "tst_modifiersheet.moc"
