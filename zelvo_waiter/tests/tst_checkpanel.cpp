// The note panel, offscreen with real widgets: the empty note, the send
// button's labels and rules, the lines' quantities and kitchen chips, offered
// and held lines, the leisure session alone, a send under way, the dense
// footer, what each control emits, row reuse; and the fire-course sheet.
#include "UiTestKit.h"
#include "WaiterTestKit.h"
#include "ZelvoButton.h"
#include "ZelvoOverlayHost.h"
#include "theme/WaiterPalette.h"
#include "utils/ZelvoClock.h"
#include "utils/ZelvoCurrency.h"
#include "widgets/order/WaiterBilliardCheckLine.h"
#include "widgets/order/WaiterCheckItemRow.h"
#include "widgets/order/WaiterCheckPanel.h"
#include "widgets/order/WaiterFireCourseSheet.h"
#include "widgets/order/WaiterPhoneOrderBar.h"
#include "widgets/order/WaiterTableActionTile.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// One order line in short form, with the defaults most tests rely on: product 1, one unit, nothing
// sent, not held, main course, price 10. Designated initializers must follow the order of these
// fields, so moving a field breaks the calls that name it after a later one. Changing the default
// price shifts the totals that tests write out, such as 10 * quantity in lineTexts or 45 in
// denseFooter.
struct LineSpec {
    qint64 productId = 1;
    double quantity = 1;
    double sent = 0;
    bool held = false;
    bool comp = false;
    CourseType course = CourseType::main;
    double price = 10;
};

// Builds a cart line whose label and line id both derive from the product id: productId 7 gives
// "Plat 7" and "L7". The product id also ends the key of each control on the row, such as
// check_inc_7, so two lines with the same product in one view would make a lookup by key
// ambiguous.
CartItem line(const LineSpec &s) {
    const Product product(Product::Fields{
        .id = s.productId, .label = QStringLiteral("Plat %1").arg(s.productId), .priceTtc = s.price});
    CartItem::Args args;
    args.sentToKitchenQty = s.sent;
    args.isHeld = s.held;
    args.isComp = s.comp;
    args.course = s.course;
    args.lineId = QStringLiteral("L%1").arg(s.productId);
    return CartItem(product, s.quantity, args);
}

// Makes a view for two guests with payment allowed. The counts and the total are plain fields of
// the view, so they are worked out here from the lines; a leisure session is not part of the sum,
// and a test that adds one has to set grandTotal itself.
CheckPanelView viewOf(QList<CartItem> items) {
    CheckPanelView v;
    v.tableName = QStringLiteral("T4");
    v.guestCount = 2;
    v.currencySymbol = QStringLiteral("DH");
    v.canCollectPayment = true;
    for (const CartItem &item : items) {
        // Rounded up line by line, not on the sum: two lines of 1.5 count as 2 + 2 = 4 articles,
        // not 3.
        v.articleCount += int(std::ceil(item.quantity()));
        v.grandTotal += item.unitPriceDiscountedTtc() * item.quantity();
        v.hasHeldItems = v.hasHeldItems || item.isHeld();
        // Held units wait for the claim button, so they stay out of the number on the send button.
        // A held line of 1 beside a plain unsent line of 1 gives 1.
        if (!item.isHeld()) v.unsentImmediateCount += int(std::ceil(item.unsentKitchenQty()));
    }
    // Moved only after the loop, which still reads the lines.
    v.items = std::move(items);
    return v;
}

// A window holding the overlay host and, as its page, the panel.
struct PanelWindow {
    QWidget window;
    ZelvoOverlayHost *host = nullptr;
    WaiterCheckPanel *panel = nullptr;

    // The panel is made the root page before the window is sized and shown, and the constructor
    // then waits for exposure, so that geometry checks and mouse clicks work on a window that is
    // really up. The default size is the narrow column; denseFooter and the sheet tests pass their
    // own.
    explicit PanelWindow(QSize size = QSize(340, 720)) {
        host = waitertest::fillWithHost(window, false);
        panel = new WaiterCheckPanel;
        host->setRootPage(panel);
        window.resize(size);
        window.show();
        [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(&window);
    }

    // Searches from the window and not from the panel, so sheets opened over the page are found
    // too. The tests read a null result as "this control is absent", and W narrows the result to a
    // widget class.
    template <typename W = QWidget> W *key(const QString &name) const {
        return uitest::byKey<W>(&window, name);
    }
    // Gives a marker instead of following a null pointer, so a comparison with an absent button
    // fails with a readable text and does not crash the run.
    QString text(const QString &name) const {
        auto *button = key<QAbstractButton>(name);
        return button ? button->text() : QStringLiteral("<absent>");
    }
    void tap(const QString &name) const {
        QWidget *w = key(name);
        // QVERIFY2 returns from tap alone: the test is marked as failed and the click is skipped,
        // but the calling test goes on with its next line.
        QVERIFY2(w, qPrintable(name));
        QTest::mouseClick(w, Qt::LeftButton);
    }
};

} // namespace

// Qt Test runs the private slots one by one and calls a slot once per row of the _data slot with
// the same name. Each test builds its own window, so no panel state passes from one to another.
class TestCheckPanel : public QObject {
    Q_OBJECT
private slots:
    void emptyNote() {
        PanelWindow w;
        w.panel->setView(viewOf({}));
        QCOMPARE(w.key<QLabel>("check_title")->text(), QStringLiteral("Note · T4"));
        // The noun stays singular at zero, as French has it; counts covers one, two and a half.
        QCOMPARE(w.key<QLabel>("check_subtitle")->text(), QStringLiteral("0 article · 2 couv."));
        QVERIFY(w.key("check_empty_title"));
        QCOMPARE(w.key<QLabel>("check_empty_title")->text(), QStringLiteral("Aucun article sur la note"));
        QCOMPARE(w.key<QLabel>("check_empty_hint")->text(),
                 QStringLiteral("Sélectionnez des plats ou boissons dans la carte."));
        QCOMPARE(w.text("fire_kitchen_btn"), QStringLiteral("Envoyer Cuisine (0)"));
        QVERIFY(!w.key("fire_kitchen_btn")->isEnabled());
        // The view allows payment, yet with a total of 0 there is no pay button at all, rather
        // than a disabled one. The claim button is likewise absent because nothing is held.
        QVERIFY(!w.key("check_pay_table_btn"));
        QVERIFY(!w.key("claim_held_course_btn"));
        QVERIFY(!w.key("check_close_btn"));
        QCOMPARE(w.text("check_table_actions_btn"),
                 QStringLiteral("Actions Table (Addition, Transfert, Libérer)"));
        // Table actions do not depend on the lines, so they stay usable on an empty note.
        QVERIFY(w.key("check_table_actions_btn")->isEnabled());
    }

    void counts_data() {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("one") << 1.0 << "1 article · 2 couv.";
        QTest::newRow("two") << 2.0 << "2 articles · 2 couv.";
        // viewOf rounds 0.5 up to 1, so the subtitle reads as one article, in the singular.
        QTest::newRow("half, taken up") << 0.5 << "1 article · 2 couv.";
    }
    void counts() {
        QFETCH(double, quantity);
        QFETCH(QString, subtitle);
        PanelWindow w;
        w.panel->setView(viewOf({line({.quantity = quantity})}));
        QCOMPARE(w.key<QLabel>("check_subtitle")->text(), subtitle);
        QVERIFY(!w.key("check_empty_title"));
    }

    void sendButton_data() {
        QTest::addColumn<bool>("fullySent");
        QTest::addColumn<bool>("unsynced");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("all sent") << true << false << "Tout envoyé en cuisine" << false;
        // An edit not yet synced keeps the button usable although no unit is left for the kitchen;
        // the label still says that all is sent.
        QTest::newRow("all sent, unsaved edit") << true << true << "Tout envoyé en cuisine" << true;
        QTest::newRow("one unit to send") << false << false << "Envoyer Cuisine (1)" << true;
    }
    void sendButton() {
        QFETCH(bool, fullySent);
        QFETCH(bool, unsynced);
        QFETCH(QString, label);
        QFETCH(bool, enabled);
        PanelWindow w;
        // The first line is fully sent and adds 0 to the count; only the second line varies,
        // adding 1 - 1 = 0 or 1 - 0 = 1. With lines present and nothing left the label is "Tout
        // envoyé en cuisine", whereas the empty note shows "Envoyer Cuisine (0)".
        CheckPanelView v = viewOf({line({.productId = 1, .quantity = 2, .sent = 2}),
                                   line({.productId = 2, .quantity = 1, .sent = fullySent ? 1.0 : 0.0})});
        v.hasUnsyncedChanges = unsynced;
        w.panel->setView(v);
        QCOMPARE(w.text("fire_kitchen_btn"), label);
        QCOMPARE(w.key("fire_kitchen_btn")->isEnabled(), enabled);
    }

    // Two rules run through these rows: the options button is there while some of the line is
    // unsent, and the cancel button is there once some of it has been sent. A partly sent line
    // therefore has both.
    void lineTexts_data() {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("sent");
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("quantityText");
        QTest::addColumn<QString>("kitchen");
        QTest::addColumn<bool>("options");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("2") << 2.0 << 0.0 << false << "2"
                           << "À envoyer" << true << false;
        QTest::newRow("2.004") << 2.004 << 0.0 << false << "2"
                               << "À envoyer" << true << false;
        QTest::newRow("1.5") << 1.5 << 0.0 << false << "1.5"
                             << "À envoyer" << true << false;
        // The expected texts fit rounding to one decimal and dropping a final .0: 1.99 and 2.004
        // both become 2, while 1.5 and 3.4 keep their decimal.
        QTest::newRow("1.99") << 1.99 << 0.0 << false << "2"
                              << "À envoyer" << true << false;
        QTest::newRow("1 of 3 sent") << 3.0 << 1.0 << false << "3"
                                     << "1/3 envoyés" << true << true;
        // The chip rounds both numbers to whole units, 2.6 to 3 and 3.4 to 3, so it reads 3/3
        // while 0.8 is still unsent. The state has to come from the real quantities: the chip does
        // not switch to "Envoyé cuisine" and the options button stays.
        QTest::newRow("2.6 of 3.4 sent, rounded") << 3.4 << 2.6 << false << "3.4"
                                                  << "3/3 envoyés" << true << true;
        QTest::newRow("all sent") << 2.0 << 2.0 << false << "2"
                                  << "Envoyé cuisine" << false << true;
        // Being held wins over being sent in the chip's text, while the two buttons still follow
        // the sent quantity alone.
        QTest::newRow("held before sent") << 2.0 << 2.0 << true << "2"
                                          << "En attente" << false << true;
        QTest::newRow("held") << 1.0 << 0.0 << true << "1"
                              << "En attente" << true << false;
    }
    void lineTexts() {
        QFETCH(double, quantity);
        QFETCH(double, sent);
        QFETCH(bool, held);
        QFETCH(QString, quantityText);
        QFETCH(QString, kitchen);
        QFETCH(bool, options);
        QFETCH(bool, cancel);
        PanelWindow w;
        w.panel->setView(viewOf({line({.productId = 7, .quantity = quantity, .sent = sent, .held = held})}));
        WaiterCheckItemRow *row = w.panel->row(0);
        QVERIFY(row && row->isVisible());
        QCOMPARE(row->view().quantityText, quantityText);
        QCOMPARE(row->view().kitchenText, kitchen);
        // The lookup yields a pointer, so the cast turns "found or not" into the bool that the
        // data row holds.
        QCOMPARE(bool(w.key("check_options_7")), options);
        QCOMPARE(bool(w.key("check_void_7")), cancel);
        QVERIFY(w.key("check_comp_7"));
        QVERIFY(!w.key("check_comp_badge_7"));
        // The 10 is the default price of LineSpec, and the amount uses the exact quantity, not the
        // rounded text: 1.99 units make 19.90 although the row shows 2.
        QCOMPARE(row->view().amountText, ZelvoCurrency::format(10 * quantity, QStringLiteral("DH")));
        QCOMPARE(row->view().course, CourseType::main);
    }

    void lineButtonsAreFingerSized() {
        PanelWindow w;
        // Three units with one sent is a state in which the options, cancel and offer buttons are
        // all present together, which is the fullest row to fit.
        w.panel->setView(viewOf({line({.productId = 3, .quantity = 3, .sent = 1})}));
        for (const char *key : {"check_options_3", "check_void_3", "check_comp_3"}) {
            QWidget *button = w.key(key);
            QVERIFY2(button, qPrintable(key));
            QVERIFY(button->width() >= 44 && button->height() >= 44);
            // geometry() is relative to the button's parent, so this check means "inside the row"
            // as long as the row is that parent.
            QVERIFY(w.panel->row(0)->rect().contains(button->geometry()));
        }
        for (const char *key : {"check_dec_3", "check_inc_3"}) {
            QWidget *button = w.key(key);
            QCOMPARE(button->size(), QSize(44, 44));
        }
        QCOMPARE(w.key("check_dec_3")->accessibleName(), QStringLiteral("Retirer un article"));
        QCOMPARE(w.key("check_inc_3")->accessibleName(), QStringLiteral("Ajouter un article"));
        // The quantity's box of 34 sits between the steppers.
        QCOMPARE(w.key("check_inc_3")->x() - (w.key("check_dec_3")->geometry().right() + 1), 34);
    }

    // The reason and the note are given with spaces at their ends, and the row's texts are
    // expected without them. The word OFFERT takes the place of the price of 120.
    void offeredLine() {
        PanelWindow w;
        CartItem::Args args;
        args.isComp = true;
        args.compReason = QStringLiteral("  Anniversaire ");
        args.note = QStringLiteral(" sans sel ");
        args.selectedModifiers = {ProductModifier({.id = "m1", .name = "Saignant"}),
                                  ProductModifier({.id = "m2", .name = "Frites"})};
        const CartItem offered(Product(Product::Fields{.id = 9, .label = "Entrecôte", .priceTtc = 120}), 1,
                               args);
        w.panel->setView(viewOf({offered}));
        const WaiterCheckItemRowView &v = w.panel->row(0)->view();
        QCOMPARE(v.amountText, QStringLiteral("OFFERT"));
        QVERIFY(w.key("check_comp_badge_9"));
        QCOMPARE(v.optionsText, QStringLiteral("Saignant · Frites"));
        QCOMPARE(v.noteText, QStringLiteral("Note : sans sel"));
        QCOMPARE(v.compReasonText, QStringLiteral("Offert : Anniversaire"));
        // Offered: nothing to pay for on this line.
        QCOMPARE(w.key<QLabel>("check_total_text")->text(), ZelvoCurrency::format(0, QStringLiteral("DH")));
        QVERIFY(!w.key("check_pay_table_btn"));
    }

    void heldLine() {
        PanelWindow w;
        // One held and one plain line, both unsent: the first brings up the claim button, the
        // second is the single unit counted on the send button.
        w.panel->setView(viewOf({line({.productId = 1, .held = true}), line({.productId = 2})}));
        QCOMPARE(w.panel->row(0)->view().kitchenText, QStringLiteral("En attente"));
        QVERIFY(w.panel->row(0)->view().held);
        QCOMPARE(w.text("claim_held_course_btn"), QStringLiteral("Réclamer la suite"));
        QVERIFY(w.key("claim_held_course_btn")->isEnabled());
        QCOMPARE(w.text("fire_kitchen_btn"), QStringLiteral("Envoyer Cuisine (1)"));
        // The claim button sits above the send button in the column.
        QVERIFY(w.key("claim_held_course_btn")->y() < w.key("fire_kitchen_btn")->y());
        // These four heights belong to the column form of the footer; in the dense form all four
        // buttons share one height, which denseFooter checks.
        QCOMPARE(w.key("claim_held_course_btn")->height(), 48);
        QCOMPARE(w.key("fire_kitchen_btn")->height(), 56);
        QCOMPARE(w.key("check_pay_table_btn")->height(), 50);
        QCOMPARE(w.key("check_table_actions_btn")->height(), 46);
    }

    void billiardAlone() {
        const QDateTime now(QDate(2025, 3, 14), QTime(21, 30));
        // The clock is fixed at now so that what the panel works out from the running session
        // equals what the test computes from the same instant; otherwise a passing second could
        // change the time shown.
        ZelvoClock::Pin pin(now);
        PanelWindow w;
        BilliardSession::Args args;
        args.tableId = "b1";
        args.tableName = "B1";
        args.tableKind = TableKind::billiardPool;
        // 3725 seconds, so the session has run for 1 h 02 min 05 s and began at 20:27:55. The
        // expected clock, label and amount are taken from the session itself, so no tariff is
        // written down here.
        args.startedAt = now.addSecs(-(3600 + 125));
        const BilliardSession session(args);
        CheckPanelView v = viewOf({});
        v.billiard = session;
        // viewOf saw no lines and left the total at 0; without this the pay button would not
        // appear.
        v.grandTotal = session.calculateCurrentAmount(now);
        w.panel->setView(v);
        auto *billiard = w.key<WaiterBilliardCheckLine>("check_billiard_line");
        QVERIFY(billiard);
        QCOMPARE(billiard->view().clockText,
                 QStringLiteral("Chrono ") + BilliardSession::formatClock(session.elapsedDuration(now)));
        QCOMPARE(billiard->view().label, session.buildReceiptLineLabel(now));
        const QString amount =
            ZelvoCurrency::format(session.calculateCurrentAmount(now), QStringLiteral("DH"));
        QCOMPARE(billiard->view().amountText, amount);
        // A running session is enough for the note not to count as empty, although there is no row
        // for a line.
        QVERIFY(!w.key("check_empty_title"));
        QVERIFY(!w.panel->row(0));
        QCOMPARE(w.text("check_pay_table_btn"), QStringLiteral("Encaisser · ") + amount);
        QCOMPARE(w.text("fire_kitchen_btn"), QStringLiteral("Envoyer Cuisine (0)"));

        // Payment not allowed on this terminal: no pay button.
        v.canCollectPayment = false;
        w.panel->setView(v);
        QVERIFY(!w.key("check_pay_table_btn"));
        // The session ends: back to the empty note.
        v.billiard.reset();
        w.panel->setView(v);
        QVERIFY(!w.key("check_billiard_line"));
        QVERIFY(w.key("check_empty_title"));
    }

    void sendUnderWay() {
        PanelWindow w;
        // The held line brings the claim button and the plain one leaves a unit to send, so that
        // the second half can expect both buttons to be enabled again.
        CheckPanelView v = viewOf({line({.productId = 1, .held = true}), line({.productId = 2})});
        v.isSendingToKitchen = true;
        w.panel->setView(v);
        // This pointer is used again after the second setView, so the panel has to update the same
        // button in place; replacing it would leave the pointer dangling.
        auto *send = w.key<ZelvoBusyButton>("fire_kitchen_btn");
        QVERIFY(send->isBusy());
        QVERIFY(!send->isEnabled());
        QVERIFY(!w.key("claim_held_course_btn")->isEnabled());
        QVERIFY(!w.key("check_pay_table_btn")->isEnabled());
        QVERIFY(w.key("check_table_actions_btn")->isEnabled());
        v.isSendingToKitchen = false;
        // The two flags block different buttons. Sending blocks send, claim and pay but leaves
        // table actions free; a table action blocks pay and table actions but leaves send and
        // claim free. Pay is blocked by either one.
        v.isTableActionBusy = true;
        w.panel->setView(v);
        QVERIFY(!send->isBusy());
        QVERIFY(send->isEnabled());
        QVERIFY(w.key("claim_held_course_btn")->isEnabled());
        QVERIFY(!w.key("check_pay_table_btn")->isEnabled());
        QVERIFY(!w.key("check_table_actions_btn")->isEnabled());
    }

    void denseFooter() {
        PanelWindow w(QSize(720, 430));
        CheckPanelView v =
            viewOf({line({.productId = 1, .held = true}), line({.productId = 2, .price = 35})});
        v.compact = true;
        v.dense = true;
        v.inSheet = true;
        v.showCloseButton = true;
        w.panel->setView(v);
        QCOMPARE(w.text("check_pay_table_btn"), QStringLiteral("Encaisser"));
        QCOMPARE(w.text("check_table_actions_btn"), QStringLiteral("Actions"));
        QCOMPARE(w.key("check_close_btn")->toolTip(), QStringLiteral("Fermer"));
        QWidget *actions = w.key("check_table_actions_btn");
        QWidget *claim = w.key("claim_held_course_btn");
        QWidget *send = w.key("fire_kitchen_btn");
        QWidget *pay = w.key("check_pay_table_btn");
        // (the new arrangement is laid out on the next turn)
        QTRY_VERIFY(claim->y() == actions->y() && pay->y() == actions->y());
        // One row, 46 high, in this order, 8 apart, widths in shares 2 / 3 / 4 / 3.
        for (QWidget *b : {actions, claim, send, pay}) {
            QCOMPARE(b->height(), 46);
            QCOMPARE(b->y(), actions->y());
        }
        // Two widgets 8 apart: if the left one ends on pixel 99, the next begins at 99 + 1 + 8 =
        // 108.
        QCOMPARE(claim->x(), actions->geometry().right() + 1 + 8);
        QCOMPARE(send->x(), claim->geometry().right() + 1 + 8);
        QCOMPARE(pay->x(), send->geometry().right() + 1 + 8);
        // One share, taken from the widest button. If send is 200 wide, a share is 50, so actions
        // should be about 100 and claim and pay about 150. The tolerance of 2 pixels absorbs the
        // rounding to whole widths.
        const double unit = send->width() / 4.0;
        QVERIFY(qAbs(actions->width() - 2 * unit) <= 2);
        QVERIFY(qAbs(claim->width() - 3 * unit) <= 2);
        QVERIFY(qAbs(pay->width() - 3 * unit) <= 2);

        // Back to the column: the long labels.
        v.compact = false;
        v.dense = false;
        w.panel->setView(v);
        QCOMPARE(w.text("check_pay_table_btn"),
                 QStringLiteral("Encaisser · ") + ZelvoCurrency::format(45, QStringLiteral("DH")));
        QTRY_VERIFY(w.key("fire_kitchen_btn")->y() > w.key("claim_held_course_btn")->y());
        QVERIFY(w.key("check_table_actions_btn")->y() > w.key("check_pay_table_btn")->y());
    }

    void controlsEmit() {
        PanelWindow w;
        CheckPanelView v = viewOf({line({.productId = 1}), line({.productId = 2, .quantity = 2, .sent = 1}),
                                   line({.productId = 3, .held = true})});
        v.inSheet = true;
        v.showCloseButton = true;
        w.panel->setView(v);
        QSignalSpy inc(w.panel, &WaiterCheckPanel::incrementItem);
        QSignalSpy dec(w.panel, &WaiterCheckPanel::decrementItem);
        QSignalSpy edit(w.panel, &WaiterCheckPanel::editItem);
        QSignalSpy voids(w.panel, &WaiterCheckPanel::voidItem);
        QSignalSpy comps(w.panel, &WaiterCheckPanel::compItem);
        QSignalSpy send(w.panel, &WaiterCheckPanel::sendToKitchen);
        QSignalSpy actions(w.panel, &WaiterCheckPanel::tableActions);
        // One list is fed by both signals because their order matters; two separate spies would
        // show that each was emitted but not which came first.
        QStringList order;
        connect(w.panel, &WaiterCheckPanel::closeSheet, this, [&order] { order << "close"; });
        connect(w.panel, &WaiterCheckPanel::payTable, this, [&order] { order << "pay"; });

        w.tap("check_inc_2");
        w.tap("check_dec_3");
        w.tap("check_options_1");
        w.tap("check_void_2");
        w.tap("check_comp_3");
        QCOMPARE(inc.size(), 1);
        // The signals carry the line's index in the view, not the product id that ends the key:
        // check_inc_2 belongs to the second line and emits 1.
        QCOMPARE(inc.first().first().toInt(), 1);
        QCOMPARE(dec.first().first().toInt(), 2);
        QCOMPARE(edit.first().first().toInt(), 0);
        QCOMPARE(voids.first().first().toInt(), 1);
        QCOMPARE(comps.first().first().toInt(), 2);

        w.tap("claim_held_course_btn");
        w.tap("fire_kitchen_btn");
        QCOMPARE(send.size(), 2);
        // Both buttons emit the same signal and the flag tells them apart: true from the claim of
        // held lines, false from the plain send.
        QCOMPARE(send.at(0).first().toBool(), true);
        QCOMPARE(send.at(1).first().toBool(), false);
        w.tap("check_table_actions_btn");
        QCOMPARE(actions.size(), 1);
        // In the sheet, paying closes it first.
        w.tap("check_pay_table_btn");
        // The extra parentheses keep the comma between the braces from being taken as a separator
        // of macro arguments.
        QCOMPARE(order, (QStringList{"close", "pay"}));
        w.tap("check_close_btn");
        QCOMPARE(order.last(), QStringLiteral("close"));

        // Outside a sheet paying only pays.
        v.inSheet = false;
        v.showCloseButton = false;
        w.panel->setView(v);
        order.clear();
        w.tap("check_pay_table_btn");
        QCOMPARE(order, QStringList{"pay"});
        QVERIFY(!w.key("check_close_btn"));
    }

    void rowsAreReused() {
        PanelWindow w;
        QList<CartItem> items;
        for (int i = 1; i <= 25; ++i)
            items << line({.productId = i, .quantity = 1, .sent = i % 2 ? 1.0 : 0.0});
        w.panel->setView(viewOf(items));
        QList<WaiterCheckItemRow *> before;
        for (int i = 0; i < 25; ++i) before << w.panel->row(i);

        // A new line at the end: the rows above stay the same widgets and views.
        items << line({.productId = 26});
        w.panel->setView(viewOf(items));
        // Compares addresses: adding a line must not rebuild the rows that already exist.
        for (int i = 0; i < 25; ++i) QCOMPARE(w.panel->row(i), before[i]);
        QVERIFY(w.panel->row(25));
        QCOMPARE(w.panel->row(25)->view().productId, QStringLiteral("26"));
        QVERIFY(w.panel->row(25)->y() > w.panel->row(24)->geometry().bottom());
        QCOMPARE(w.panel->row(25)->y(), w.panel->row(24)->geometry().bottom() + 1 + 8);

        // The first line goes: every row takes the view of the line now at its index.
        items.removeFirst();
        w.panel->setView(viewOf(items));
        QCOMPARE(w.panel->row(0), before[0]);
        QCOMPARE(w.panel->row(0)->view().productId, QStringLiteral("2"));
        QVERIFY(w.key("check_inc_2"));
        QVERIFY(!w.panel->row(25));
        uitest::drainEvents();
        QVERIFY(!w.key("check_inc_1"));
        QVERIFY(w.key("check_inc_26"));
    }

    void phoneBar() {
        QWidget window;
        // This window has no overlay host, so the theme is applied to it directly.
        WaiterPalette::applyTheme(&window, false, false);
        auto *layout = new QVBoxLayout(&window);
        auto *bar = new WaiterPhoneOrderBar(&window);
        // The stretch takes up the spare height, so the bar keeps its own height at the bottom and
        // the checks below measure that and not the window.
        layout->addStretch(1);
        layout->addWidget(bar);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Three articles, two of them unsent, in the roomy form; the last argument selects the
        // compact one. The second call passes 0 unsent, which has to remove the badge and not show
        // +0.
        bar->setView(3, 2, 57.5, QStringLiteral("DH"), false);
        QCOMPARE(uitest::byKey<QLabel>(&window, "phone_article_count")->text(), QStringLiteral("3 art."));
        QCOMPARE(uitest::byKey<QLabel>(&window, "phone_unsent_badge")->text(), QStringLiteral("+2"));
        QCOMPARE(uitest::byKey<QLabel>(&window, "phone_total_text")->text(),
                 ZelvoCurrency::format(57.5, QStringLiteral("DH")));
        auto *open = uitest::byKey<QAbstractButton>(&window, "phone_open_check_btn");
        QCOMPARE(open->text(), QStringLiteral("Panier & Envoi"));
        QTRY_COMPARE(open->height(), 50);
        QVERIFY(open->width() <= 210);
        // The bar's height includes its shadow, so that part is subtracted before comparing with
        // the minimum of 64, or of 56 in the compact form.
        QVERIFY(bar->height() - WaiterPhoneOrderBar::shadowHeight >= 64);
        QSignalSpy opened(bar, &WaiterPhoneOrderBar::openCheck);
        QTest::mouseClick(open, Qt::LeftButton);
        QCOMPARE(opened.size(), 1);

        bar->setView(3, 0, 57.5, QStringLiteral("DH"), true);
        QVERIFY(!uitest::byKey(&window, "phone_unsent_badge"));
        QTRY_COMPARE(open->height(), 46);
        QVERIFY(bar->height() - WaiterPhoneOrderBar::shadowHeight >= 56);
    }

    // The three tiles cover what a tap can meet; a course with nothing left, or with no line at
    // all, can still be chosen and is returned like any other. The course travels as an int and is
    // cast back for the comparison.
    void fireCourseSheet_data() {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<int>("course");
        QTest::newRow("a course with units") << "fire_course_main" << int(CourseType::main);
        QTest::newRow("a course with none left") << "fire_course_dessert" << int(CourseType::dessert);
        QTest::newRow("a course without lines") << "fire_course_starter" << int(CourseType::starter);
    }
    void fireCourseSheet() {
        QFETCH(QString, tile);
        QFETCH(int, course);
        PanelWindow w(QSize(420, 800));
        // Main has 1.5 units left on one line and 2 - 1 = 1 on the held one, 2.5 together, shown
        // as 3; without the held line it would be 2. So held units count here, unlike on the send
        // button. The dessert is fully sent and leaves 0.
        const QList<CartItem> items{
            line({.productId = 1, .quantity = 1.5, .course = CourseType::main}),
            line({.productId = 2, .quantity = 2, .sent = 1, .held = true, .course = CourseType::main}),
            line({.productId = 3, .quantity = 1, .sent = 1, .course = CourseType::dessert}),
            line({.productId = 4, .quantity = 3, .course = CourseType::drinks}),
            line({.productId = 5, .quantity = 1, .course = CourseType::side}),
        };
        // The sheet answers later, through run, so the test can go on and tap a tile while it is
        // open.
        auto run = uitest::start(WaiterFireCourseSheet::show(w.host, QStringLiteral("Terrasse 12"), items));
        QTRY_VERIFY(w.key("fire_course_sheet"));
        QCOMPARE(w.key<QLabel>("fire_course_title")->text(),
                 QStringLiteral("Lancer par Cours · Terrasse 12"));
        QCOMPARE(w.key<QLabel>("fire_course_hint")->text(),
                 QStringLiteral("Envoie uniquement les articles non lancés du service choisi"));
        // The order of this list matters: the loop also checks that the tiles stand from top to
        // bottom in it.
        const QList<std::pair<QString, QString>> expected{
            {"fire_course_drinks", "3 article(s) prêt(s) à lancer en cuisine"},
            {"fire_course_starter", "Aucun nouvel article sur ce service"},
            {"fire_course_main", "3 article(s) prêt(s) à lancer en cuisine"},
            {"fire_course_dessert", "Aucun nouvel article sur ce service"},
        };
        // Starts below 0 so that a first tile at y = 0 passes.
        int lastY = -1;
        for (const auto &[key, subtitle] : expected) {
            auto *t = w.key<WaiterTableActionTile>(key);
            QVERIFY2(t, qPrintable(key));
            QCOMPARE(t->subtitle(), subtitle);
            QVERIFY(t->height() >= WaiterTableActionTile::minimumTileHeight);
            QVERIFY(t->y() > lastY);
            lastY = t->y();
        }
        // There is an unsent side line among the items, yet that course gets no tile.
        QVERIFY(!w.key("fire_course_side"));
        w.tap(tile);
        QTRY_VERIFY(run.done());
        QCOMPARE(run.value(), std::optional<CourseType>(CourseType(course)));
        uitest::drainEvents();
        QVERIFY(!w.key("fire_course_sheet"));
    }

    void fireCourseSheetDismissed() {
        PanelWindow w(QSize(420, 800));
        // With no lines at all the tiles are still offered, with the text for an empty course.
        auto run = uitest::start(WaiterFireCourseSheet::show(w.host, QStringLiteral("T1"), {}));
        QTRY_VERIFY(w.key("fire_course_sheet"));
        QCOMPARE(w.key<WaiterTableActionTile>("fire_course_main")->subtitle(),
                 QStringLiteral("Aucun nouvel article sur ce service"));
        w.host->closeAllAboveRoot();
        QTRY_VERIFY(run.done());
        // An empty optional is how a caller tells a dismissed sheet from a chosen course.
        QCOMPARE(run.value(), std::nullopt);
    }
};

// Supplies main with the application object and runs the class. The moc output is included below
// it because a class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestCheckPanel)
#include "tst_checkpanel.moc"
