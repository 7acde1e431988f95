// The writes of demo mode, end to end on the built-in restaurant: login,
// opening a free table, lines, fire by course (tickets from #107), void, comp,
// a billiard session billed onto its tab, payment and freeing, with the
// numbers the demo hands out; and the demo's own refusals, which change nothing.
#include "SatelliteClientTestKit.h"

#include "writes/CorrectionRequests.h"

#include "utils/ZelvoClock.h"
#include "utils/ZelvoCurrency.h"

#include <QSignalSpy>

#include <cmath>

using namespace testkit;
using Client = ZelvoSatelliteClient;
using CorrectionResult = CorrectionRequests::CorrectionResult;

namespace {

// The moment every test starts from. Tests that need time to pass add to it, so expected times can
// be written as exact values.
const QDateTime kEntered(QDate(2025, 3, 14), QTime(12, 0));

// Returns a copy, or a default-built Product when the id is not in the list, so a wrong id shows
// up in the comparisons that follow and not here.
Product productOf(const Client &c, qint64 id) {
    for (const Product &p : c.products())
        if (p.id() == id) return p;
    return Product();
}

// The copy does not follow later writes, so the tests call this again after each write instead of
// keeping the result.
RestaurantTable tableOf(const Client &c, const QString &id) {
    for (const RestaurantTable &t : c.tables())
        if (t.id() == id) return t;
    return RestaurantTable();
}

// Void notices are found here too: they sit in the same list as the fired tickets, under ids of
// their own such as demo_void_109.
KitchenOrder ticketOf(const Client &c, const QString &id) {
    for (const KitchenOrder &k : c.kitchenOrders())
        if (k.id() == id) return k;
    return KitchenOrder();
}

// Gives the run's value once it has ended. If it has not ended within the limit, a default-built T
// comes back, so a stuck write is judged by the caller's assertion and does not hang the test.
template <typename T> T await(Started<T> run) { return zelvotest::waitForEnd(run, 2500) ? run.value() : T{}; }

WaiterPayConfig payEnabled() { return WaiterPayConfig().copyWith({.waiterPayEnabled = true}); }

} // namespace

// Each test builds its own Stores and then its own Client, so ticket numbers, tabs and sessions
// start afresh. The order of the two matters: locals are destroyed in reverse, so the stores
// outlive the client.
class TestClientDemoWrites : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function, and before each row of a data-driven one.
    void init() {
        _savedSymbol = ZelvoCurrency::defaultSymbol();
        // Must be set again each time because some tests move the clock forward, by ten minutes or
        // by ten days.
        _now = kEntered;
        // The lambda reads _now whenever it is called, so a plain assignment to _now moves the
        // clock the client sees.
        _pin = std::make_unique<ZelvoClock::Pin>([this] { return _now; });
    }
    // Pending events are drained first, while the clock is still pinned, so that work left over
    // from the test does not meet the real time. The symbol is a process-wide default and would
    // otherwise carry over into the next test.
    void cleanup() {
        drainEvents();
        _pin.reset();
        ZelvoCurrency::setDefaultSymbol(_savedSymbol);
    }

    void aServiceFromLoginToFreeing() {
        Stores stores;
        Client c(stores.options());
        c.enterDemoMode({.waiterPayConfig = payEnabled()});
        // The spies are created after demo mode is entered, so the counts below leave out whatever
        // entering it notifies.
        QSignalSpy changed(&c, &Client::changed);
        QSignalSpy newTickets(&c, &Client::onNewKitchenOrder);

        // A login that did not finish would leave an empty object here, and the name comparison
        // would fail on an empty string.
        const QJsonObject login = await(start(c.authenticateWaiterPin("0735"))).answer;
        QCOMPARE(login.value("name").toString(), QStringLiteral("Maelric (Démo)"));

        // T4 is free: opened for two.
        QVERIFY(
            await(start(c.openTable({.tableId = "demo_t4", .guestCount = 2, .waiterName = "Maelric"}))).ok());
        QCOMPARE(tableOf(c, "demo_t4").status(), TableStatus::occupied);
        QCOMPARE(tableOf(c, "demo_t4").seatedAt(), std::optional<QDateTime>(kEntered));
        QVERIFY(c.openTableItems().value("demo_t4").isEmpty());
        // Login and opening together gave one notification, so the login does not count as a
        // change.
        QCOMPARE(changed.count(), 1);

        // A starter and two burgers.
        const QList<CartItem> lines{
            CartItem(productOf(c, 1001), 1, {.course = CourseType::starter}),
            CartItem(productOf(c, 1003), 2, {.course = CourseType::main}),
        };
        // Neither line was given a line id, which is why they are named by their signature further
        // down.
        QVERIFY(await(start(c.syncTableItems("demo_t4", lines, {.guestCount = 2, .waiterName = "Maelric"})))
                    .ok());
        // The version of the tab goes up by one with each write that touches its lines: 1 after
        // this sync, 3 after the two fires, 5 after the void and the comp.
        QCOMPARE(c.openTableVersionFor("demo_t4"), std::optional<qint64>(1));
        // One starter at 65 and two burgers at 85: 65 + 170 = 235. The totals after the void and
        // the comp follow from the same prices.
        QCOMPARE(tableOf(c, "demo_t4").totalAmount(), 235.0);
        QCOMPARE(changed.count(), 2);

        // Fired course by course: #107, then #108.
        QVERIFY(
            await(start(c.fireTableToKitchen(
                      {.tableId = "demo_t4", .serverName = "Maelric", .onlyCourse = CourseType::starter})))
                .ok());
        // The answer names the lines that went out. Only the starter is listed, since the fire was
        // limited to its course.
        QCOMPARE(c.lastDispatchedLineIds(),
                 std::optional<QStringList>(QStringList{lines.at(0).hospitalitySignature()}));
        KitchenOrder starter = ticketOf(c, "demo_dinein_107");
        QCOMPARE(starter.orderNumber(), QStringLiteral("#107"));
        QCOMPARE(starter.tableName(), std::optional<QString>("T4"));
        QCOMPARE(starter.floorName(), std::optional<QString>("Salle Principale"));
        QCOMPARE(starter.items().size(), 1);
        // The number at the end is the index of the line on the tab, not its place on the ticket.
        // The burgers are the first item of their ticket, yet end in it_1.
        QCOMPARE(starter.items().at(0).id(), QStringLiteral("demo_dinein_107_it_0"));
        QCOMPARE(starter.items().at(0).station(), KitchenStation::coldKitchen);
        // One course sent is enough for the table to count as sent to the kitchen, although the
        // burgers are still waiting.
        QCOMPARE(tableOf(c, "demo_t4").status(), TableStatus::kitchenSent);
        QCOMPARE(tableOf(c, "demo_t4").activeOrderNumber(), std::optional<QString>("#107"));
        // The course left out must keep a sent quantity of 0, or the second fire would find
        // nothing to send for it.
        QCOMPARE(c.openTableItems().value("demo_t4").at(1).sentToKitchenQty(), 0.0);
        // Waits through the event loop, so the signal may arrive after the write itself has ended.
        QTRY_COMPARE(newTickets.count(), 1);

        QVERIFY(await(start(c.fireTableToKitchen(
                          {.tableId = "demo_t4", .serverName = "Maelric", .onlyCourse = CourseType::main})))
                    .ok());
        QCOMPARE(ticketOf(c, "demo_dinein_108").items().at(0).id(), QStringLiteral("demo_dinein_108_it_1"));
        QCOMPARE(ticketOf(c, "demo_dinein_108").items().at(0).quantity(), 2.0);
        // Firing raises the sent quantity to the full quantity of the line. This is also the upper
        // limit for the void that follows.
        QCOMPARE(c.openTableItems().value("demo_t4").at(1).sentToKitchenQty(), 2.0);
        QCOMPARE(c.openTableVersionFor("demo_t4"), std::optional<qint64>(3));

        // One burger voided: a void notice takes #109.
        const CorrectionResult voided = await(start(c.voidSentTableItem({.tableId = "demo_t4",
                                                                         .itemIndex = 1,
                                                                         .operatorName = "Maelric",
                                                                         .productId = 1003,
                                                                         .qtyToVoid = 1,
                                                                         .reason = "Erreur",
                                                                         .supervisorPin = "1234"})))
                                            .answer;
        // The line was addressed by its index together with its product id. Comparing the whole
        // result also checks that its remaining fields keep their defaults.
        QCOMPARE(voided, (CorrectionResult{.message = "Annulation confirmée et bon envoyé en cuisine (Démo).",
                                           .success = true}));
        const KitchenOrder notice = ticketOf(c, "demo_void_109");
        QVERIFY(notice.isVoidNotice());
        // A void notice shows the table name where a ticket shows its number. The number it used
        // up, 109, appears in its id.
        QCOMPARE(notice.orderNumber(), QStringLiteral("T4"));
        QCOMPARE(notice.voidReason(), std::optional<QString>("Erreur"));
        QCOMPARE(notice.items().at(0).status(), KitchenStatus::cancelled);
        // The notice carries the quantity taken off, 1, and not what remains on the tab.
        QCOMPARE(notice.items().at(0).quantity(), 1.0);
        QCOMPARE(c.openTableItems().value("demo_t4").at(1).quantity(), 1.0);
        // 235 less one burger at 85.
        QCOMPARE(tableOf(c, "demo_t4").totalAmount(), 150.0);

        // The starter offered, found by its signature.
        const CorrectionResult comped =
            await(start(c.compTableItem({.tableId = "demo_t4",
                                         .itemSignature = lines.at(0).hospitalitySignature(),
                                         .reason = " Anniversaire ",
                                         .supervisorPin = "1234"})))
                .answer;
        QCOMPARE(comped,
                 (CorrectionResult{.message = "Article offert (Comp) confirmé (Démo).", .success = true}));
        QVERIFY(c.openTableItems().value("demo_t4").at(0).isComp());
        // The reason was sent with spaces around it and is stored trimmed.
        QCOMPARE(c.openTableItems().value("demo_t4").at(0).compReason(),
                 std::optional<QString>("Anniversaire"));
        // The offered starter stays on the tab but adds nothing: 150 - 65 = 85, the price of the
        // remaining burger.
        QCOMPARE(tableOf(c, "demo_t4").totalAmount(), 85.0);
        QCOMPARE(c.openTableVersionFor("demo_t4"), std::optional<qint64>(5));

        // B1's running session: paused ten minutes, one game added, stopped.
        QVERIFY(await(start(c.billiardAction(" Pause ", "Tovan", "demo_b1"))).ok());
        // The clock moves between pause and resume, so the pause lasts exactly 600 seconds. The
        // pause before it was sent as " Pause ", and the stop below as "STOP": spaces and case in
        // the action do not matter.
        _now = kEntered.addSecs(600);
        QVERIFY(await(start(c.billiardAction("resume", "Tovan", "demo_b1"))).ok());
        QCOMPARE(c.billiardSessions().at(0).pausedTotalSeconds(), 600);
        QVERIFY(await(start(c.billiardAction("add_game", "Tovan", "demo_b1"))).ok());
        // Adding a game switches the session to billing by the game, so the time played and the
        // pause no longer decide the amount.
        QCOMPARE(c.billiardSessions().at(0).billingMode(), BilliardBillingMode::perGame);
        QCOMPARE(c.billiardSessions().at(0).gamesCount(), 1);
        QVERIFY(await(start(c.billiardAction("STOP", "Tovan", "demo_b1"))).ok());
        QCOMPARE(c.billiardSessions().at(0).status(), BilliardSessionStatus::billed);
        // One game at 10. Stopping also puts this amount on the table's tab, which is checked
        // next.
        QCOMPARE(c.billiardSessions().at(0).computedAmount(), 10.0);
        const QList<CartItem> b1 = c.openTableItems().value("demo_b1");
        QCOMPARE(b1.size(), 1);
        QCOMPARE(b1.at(0).product().id(), qint64(-900001));
        QCOMPARE(b1.at(0).product().ref(), QStringLiteral("BILLARD-B1"));
        QCOMPARE(b1.at(0).unitPriceTtc(), 10.0);
        // With nothing left unsent, the billiard line gives a later fire of this table nothing to
        // send to the kitchen.
        QCOMPARE(b1.at(0).unsentKitchenQty(), 0.0);
        // Stopped once: no session runs any more.
        QCOMPARE(await(start(c.billiardAction("stop", "Tovan", "demo_b1"))).status, WriteStatus::refused);

        // B1 paid in cash: 20 for 10; the reference skips to the next number after #109.
        const WaiterPaymentResult b1Paid =
            await(start(c.payTable({.method = "cash", .tableId = "demo_b1", .cashAmount = 20}))).answer;
        QVERIFY(b1Paid.success());
        // Tickets take the current number and then move it on; a payment moves it on first and
        // then takes it. After #109 the next number is 110, so this payment gets 0111 and the
        // following one 0112.
        QCOMPARE(b1Paid.ticketRef(), std::optional<QString>("TK-DEMO-0111"));
        QCOMPARE(b1Paid.totalTtc(), 10.0);
        QCOMPARE(b1Paid.changeDue(), 10.0);
        // The session was already stopped and billed before the payment, which reports that it
        // settled none itself.
        QVERIFY(!b1Paid.billiardSettled());

        // T4 paid by card, then freed: its tickets are still in the kitchen.
        const WaiterPaymentResult t4Paid =
            await(start(c.payTable(
                      {.method = "card", .printReceipt = true, .tableId = "demo_t4", .cardAmount = 85})))
                .answer;
        QVERIFY(t4Paid.success());
        QCOMPARE(t4Paid.ticketRef(), std::optional<QString>("TK-DEMO-0112"));
        QCOMPARE(t4Paid.totalTtc(), 85.0);
        QCOMPARE(t4Paid.changeDue(), 0.0);
        QCOMPARE(t4Paid.message(), std::optional<QString>("Table T4 encaissée (TK-DEMO-0112)."));
        // The payment alone sets the table free and drops its lines and their version. The freeing
        // below is a separate write with its own checks.
        QCOMPARE(tableOf(c, "demo_t4").status(), TableStatus::free);
        QVERIFY(!c.openTableItems().contains("demo_t4"));
        QVERIFY(!c.openTableVersionFor("demo_t4"));

        // Refused although the table's status is already free, because no supervisor PIN is given.
        QCOMPARE(await(start(c.freeTable({.tableId = "demo_t4"}))).status, WriteStatus::refused);
        QCOMPARE(c.lastRpcError(),
                 std::optional<QString>(
                     "Code PIN superviseur requis ou invalide pour libérer une table occupée."));
        QVERIFY(
            await(start(c.freeTable({.tableId = "demo_t4", .reason = "Fin", .supervisorPin = "1234"}))).ok());
        // A write that succeeds clears the text left by the refusal before it.
        QCOMPARE(c.lastRpcError(), std::nullopt);
    }

    // Numbering starts at 107 on entering, and a payment moves the number on before taking it,
    // hence 0108 with no ticket fired.
    void theFirstPaymentAfterEnteringIs0108() {
        Stores stores;
        Client c(stores.options());
        c.enterDemoMode({.waiterPayConfig = payEnabled()});
        const WaiterPaymentResult paid =
            await(start(c.payTable({.method = "card", .tableId = "demo_t1", .cardAmount = 198}))).answer;
        QCOMPARE(paid.ticketRef(), std::optional<QString>("TK-DEMO-0108"));
        // From the pairing screen, payment is off.
        c.enterDemoMode();
        // Entering again without a configuration goes back to the default one, in which waiter
        // payment is off. The amount is left out, but the disabled payment is what gets reported.
        const WriteResult<WaiterPaymentResult> refused =
            await(start(c.payTable({.method = "card", .tableId = "demo_t5"})));
        QCOMPARE(refused.status, WriteStatus::refused);
        QCOMPARE(refused.answer.errorCode(), std::optional<QString>("WAITER_PAY_DISABLED"));
        // The demo's refusal is told like a master's: its code and its message.
        QCOMPARE(refused.errorCode, std::optional<QString>("WAITER_PAY_DISABLED"));
        QCOMPARE(refused.message, refused.answer.message());
        QCOMPARE(c.lastRpcError(), refused.message);
        // The refused payment leaves the tab in place, unlike a successful one.
        QVERIFY(c.openTableItems().contains("demo_t5"));
    }

    // Cash may fall short of the amount due by the tolerance: the change is
    // then none, never negative.
    void demoCashPayment_data() {
        // The amount due is 12.5 in each row. 12.495 is 0.005 short and still accepted, while
        // 12.49 is 0.01 short and refused. A refused payment also reports a change of 0.
        QTest::addColumn<double>("tendered");
        QTest::addColumn<bool>("success");
        QTest::addColumn<double>("change");
        QTest::newRow("exact") << 12.5 << true << 0.0;
        QTest::newRow("within tolerance") << 12.496 << true << 0.0;
        QTest::newRow("at tolerance") << 12.495 << true << 0.0;
        QTest::newRow("short") << 12.49 << false << 0.0;
        QTest::newRow("more") << 20.0 << true << 7.5;
    }
    void demoCashPayment() {
        QFETCH(double, tendered);
        QFETCH(bool, success);
        QFETCH(double, change);
        Stores stores;
        Client c(stores.options());
        c.enterDemoMode({.waiterPayConfig = payEnabled()});
        // T6 is free with no lines: its own amount is what is due.
        LinkTestAccess(c).state().upsertTable(tableOf(c, "demo_t6").copyWith({.totalAmount = 12.5}));
        // The sum tendered goes in as amountPaid here, while the service test gives it as
        // cashAmount. A cash payment takes either.
        const WaiterPaymentResult paid =
            await(start(c.payTable({.amountPaid = tendered, .method = "cash", .tableId = "demo_t6"}))).answer;
        QCOMPARE(paid.success(), success);
        QCOMPARE(paid.changeDue(), change);
        // Needed besides the comparison above, because -0.0 equals 0.0 and would pass it.
        QVERIFY(!std::signbit(paid.changeDue()));
        if (!success) QCOMPARE(paid.errorCode(), std::optional<QString>("INSUFFICIENT_AMOUNT"));
    }

    // The tab holds one line of 3, of which "sent" have gone to the kitchen. What can be voided is
    // limited by the sent quantity, not by the quantity of the line.
    void demoVoidQuantities_data() {
        QTest::addColumn<double>("sent");
        QTest::addColumn<double>("toVoid");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("lines");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("sentAfter");
        const QString ok = "Annulation confirmée et bon envoyé en cuisine (Démo).";
        // Quantity and sent quantity both fall by the amount voided: 3 and 3 become 2 and 2.
        QTest::newRow("all sent") << 3.0 << 1.0 << ok << 1 << 2.0 << 2.0;
        // 3 ordered and 1 sent become 2 and 0: the two pieces that were never sent stay on the
        // line.
        QTest::newRow("one sent") << 1.0 << 1.0 << ok << 1 << 2.0 << 0.0;
        // 2.5 would fit within the 3 ordered but exceeds the 2 sent, so the line keeps 3 and 2.
        QTest::newRow("too much") << 2.0 << 2.5
                                  << "Quantité à annuler supérieure à la quantité envoyée en cuisine (2)."
                                  << 1 << 3.0 << 2.0;
        // A line with nothing sent has a limit of 0, so even one piece is refused.
        QTest::newRow("never sent") << 0.0 << 1.0
                                    << "Quantité à annuler supérieure à la quantité envoyée en cuisine (0)."
                                    << 1 << 3.0 << 0.0;
    }
    void demoVoidQuantities() {
        QFETCH(double, sent);
        QFETCH(double, toVoid);
        QFETCH(QString, message);
        QFETCH(int, lines);
        QFETCH(double, quantity);
        QFETCH(double, sentAfter);
        Stores stores;
        Client c(stores.options());
        c.enterDemoMode();
        LinkTestAccess(c).state().setReadableTabLines(
            "demo_t6", {CartItem(productOf(c, 1004), 3, {.sentToKitchenQty = sent, .lineId = "L1"})});
        // Counted beforehand so that the check at the end does not depend on how many tickets the
        // demo starts with.
        const int ticketsBefore = int(c.kitchenOrders().size());
        // The line id is matched after trimming. The PIN has five digits here and four in the
        // service test; both are accepted.
        const CorrectionResult r =
            await(
                start(c.voidSentTableItem(
                    {.tableId = "demo_t6", .lineId = " L1 ", .qtyToVoid = toVoid, .supervisorPin = "98765"})))
                .answer;
        QCOMPARE(r.message, message);
        QCOMPARE(c.openTableItems().value("demo_t6").size(), lines);
        QCOMPARE(c.openTableItems().value("demo_t6").at(0).quantity(), quantity);
        QCOMPARE(c.openTableItems().value("demo_t6").at(0).sentToKitchenQty(), sentAfter);
        // A successful void adds exactly one notice, and a refused one adds none.
        QCOMPARE(int(c.kitchenOrders().size()), ticketsBefore + (r.success ? 1 : 0));
    }

    void demoLineLookup_data() {
        QTest::addColumn<std::optional<QString>>("lineId");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<qint64>("index");
        QTest::addColumn<qint64>("productId");
        QTest::addColumn<int>("found");
        using L = std::optional<QString>;
        QTest::newRow("by id") << L("B") << "" << qint64(0) << qint64(1001) << 1;
        QTest::newRow("unknown id, signature") << L("Z") << "sig:1" << qint64(0) << qint64(0) << 1;
        QTest::newRow("index with product") << L() << "" << qint64(1) << qint64(1010) << 1;
        // A product id of 0 means none was given, so the index is taken without a check.
        QTest::newRow("index, product 0") << L() << "" << qint64(0) << qint64(0) << 0;
        QTest::newRow("index, other product") << L() << "" << qint64(0) << qint64(1010) << -1;
        QTest::newRow("index out of range") << L() << "" << qint64(5) << qint64(0) << -1;
    }
    void demoLineLookup() {
        QFETCH(std::optional<QString>, lineId);
        QFETCH(QString, signature);
        QFETCH(qint64, index);
        QFETCH(qint64, productId);
        QFETCH(int, found);
        Stores stores;
        Client c(stores.options());
        c.enterDemoMode();
        const QList<CartItem> lines{CartItem(productOf(c, 1001), 1, {.sentToKitchenQty = 1, .lineId = "A"}),
                                    CartItem(productOf(c, 1010), 1, {.sentToKitchenQty = 1, .lineId = "B"})};
        const QString sig = signature == "sig:1" ? lines.at(1).hospitalitySignature() : signature;
        const auto at = DemoCorrections_findLine(lines, lineId, sig, index, productId);
        QCOMPARE(at, found);
    }

    // Where the reason and the PIN are both wrong, the answer is about the reason. The blank
    // reason is refused even with isComp set to false.
    void demoCompChecksTheReasonFirstThenThePin() {
        Stores stores;
        Client c(stores.options());
        c.enterDemoMode();
        const CorrectionResult noReason =
            await(start(c.compTableItem(
                      {.tableId = "demo_t1", .isComp = false, .reason = " ", .supervisorPin = "x"})))
                .answer;
        QCOMPARE(noReason, CorrectionRequests::missingCompReason());
        const CorrectionResult badPin =
            await(start(c.compTableItem({.tableId = "demo_t1", .reason = "Geste", .supervisorPin = "12"})))
                .answer;
        QCOMPARE(badPin.message,
                 QStringLiteral("Code PIN superviseur invalide (4 chiffres requis en mode démo)."));
        // Neither refusal marks the line: the first line of the tab is still charged.
        QVERIFY(!c.openTableItems().value("demo_t1").at(0).isComp());
    }

    void demoBilliardStartOnAnUnknownTable() {
        Stores stores;
        Client c(stores.options());
        c.enterDemoMode();
        QVERIFY(await(start(c.billiardAction("start", "", "ghost"))).ok());
        // A new session is added at the end of the list, after those the demo starts with.
        const BilliardSession s = c.billiardSessions().last();
        // No table has this id, so the session takes the id itself as its name and falls back on a
        // default kind and default rates.
        QCOMPARE(s.tableName(), QStringLiteral("ghost"));
        QCOMPARE(s.tableKind(), TableKind::billiardPool);
        QCOMPARE(s.hourlyRate(), 70.0);
        QCOMPARE(s.perGameRate(), 10.0);
        // An empty operator name is replaced by the name of the device.
        QCOMPARE(s.operatorName(), std::optional<QString>(c.deviceName()));
        // The session is running, not paused, so there is nothing to resume. An unknown action,
        // next, is refused as well.
        QCOMPARE(await(start(c.billiardAction("resume", "", "ghost"))).status, WriteStatus::refused);
        QCOMPARE(await(start(c.billiardAction("jump", "", "ghost"))).status, WriteStatus::refused);
        // A pause of ten days counts seven.
        QVERIFY(await(start(c.billiardAction("pause", "", "ghost"))).ok());
        _now = kEntered.addDays(10);
        QVERIFY(await(start(c.billiardAction("resume", "", "ghost"))).ok());
        // Ten days are 864000 seconds; the pause is cut to 7 x 86400 = 604800.
        QCOMPARE(c.billiardSessions().last().pausedTotalSeconds(), 604800);
    }

    void demoRefusalsChangeNothing() {
        Stores stores;
        Client c(stores.options());
        c.enterDemoMode();
        QSignalSpy changed(&c, &Client::changed);
        QCOMPARE(await(start(c.openTable({.tableId = "nope"}))).status, WriteStatus::refused);
        QCOMPARE(await(start(c.syncTableItems("nope", {}))).status, WriteStatus::refused);
        QCOMPARE(await(start(c.fireTableToKitchen({.tableId = "nope"}))).status, WriteStatus::refused);
        // A table cannot be merged into itself.
        QCOMPARE(await(start(c.mergeTables({.sourceTableId = "demo_t1", .targetTableId = "demo_t1"}))).status,
                 WriteStatus::refused);
        QCOMPARE(await(start(c.transferTable({.fromTableId = "demo_t1", .toTableId = "nope"}))).status,
                 WriteStatus::refused);
        // Five refusals in a row and no notification, so listeners are not woken by a write that
        // changed nothing.
        QCOMPARE(changed.count(), 0);
        // A refusal without a text of its own does not carry an earlier one's.
        QVERIFY(await(start(c.freeTable({.tableId = "demo_t1"}))).message);
        const WriteResult<> missing = await(start(c.openTable({.tableId = "nope"})));
        QCOMPARE(missing.status, WriteStatus::refused);
        QCOMPARE(missing.message, std::nullopt);
        QCOMPARE(c.lastRpcError(), std::nullopt);
        // A fire with nothing to send still uses up its number.
        const WriteResult<KitchenFireAnswer> nothingSent =
            await(start(c.fireTableToKitchen({.tableId = "demo_t3"})));
        QVERIFY(nothingSent.ok());
        // The list is present but empty: the fire was accepted and sent no line, which differs
        // from having no list at all.
        QCOMPARE(nothingSent.answer.dispatchedLineIds, std::optional<QStringList>(QStringList{}));
        QCOMPARE(c.lastDispatchedLineIds(), nothingSent.answer.dispatchedLineIds);
        QVERIFY(await(start(c.fireTableToKitchen({.tableId = "demo_t1", .serverName = "Maelric"}))).ok());
        QVERIFY(c.openTableItems().contains("demo_t1"));
        // The empty fire on T3 used up 107, so T1 gets #108.
        QCOMPARE(tableOf(c, "demo_t1").activeOrderNumber(), std::optional<QString>("#108"));
    }

    void demoMergeAndTransfer() {
        Stores stores;
        Client c(stores.options());
        c.enterDemoMode();
        // The alert is set by hand so that the transfer has one to carry along.
        LinkTestAccess(c).state().addReadyAlert("demo_t5");
        QVERIFY(await(start(c.transferTable({.fromTableId = "demo_t5", .toTableId = "demo_t6"}))).ok());
        // The alert follows the guests to the new table, and the old one no longer has it.
        QCOMPARE(c.readyTableIds(), QStringList{"demo_t6"});
        QCOMPARE(tableOf(c, "demo_t6").guestCount(), 2);
        QCOMPARE(tableOf(c, "demo_t5").status(), TableStatus::free);
        QCOMPARE(c.openTableItems().value("demo_t6").size(), 3);

        QVERIFY(await(start(c.mergeTables({.sourceTableId = "demo_t6", .targetTableId = "demo_t1"}))).ok());
        // The 3 lines brought from T6 are added to those T1 already had, making 5.
        QCOMPARE(c.openTableItems().value("demo_t1").size(), 5);
        QCOMPARE(tableOf(c, "demo_t1").guestCount(), 4);
        // T1's own 198 plus the 140 that came from T5 by way of T6: 338.
        QCOMPARE(tableOf(c, "demo_t1").totalAmount(), 198.0 + 140.0);
        QCOMPARE(tableOf(c, "demo_t6").guestCount(), 0);
    }

private:
    // Declared here and defined after the class, where the demo header is included. The
    // declaration needs only types that are already known at this point.
    static int DemoCorrections_findLine(const QList<CartItem> &lines, const std::optional<QString> &lineId,
                                        const QString &signature, qint64 index, qint64 productId);
    QString _savedSymbol;
    // Read by the lambda inside _pin, so it must live longer than the pin. Members are destroyed
    // in reverse order, which makes declaring it first matter.
    QDateTime _now;
    // Holds the clock from init until cleanup. It is released between tests, so two pins never
    // overlap.
    std::unique_ptr<ZelvoClock::Pin> _pin;
};

#include "demo/DemoCorrections.h"

int TestClientDemoWrites::DemoCorrections_findLine(const QList<CartItem> &lines,
                                                   const std::optional<QString> &lineId,
                                                   const QString &signature, qint64 index, qint64 productId) {
    const auto at = DemoCorrections::findLine(lines, lineId, signature, index, productId);
    // Turns an absent result into -1, so one integer comparison covers both found and not found.
    return at ? int(*at) : -1;
}

// Runs the tests with an event loop but without a GUI. The .moc include after it is needed because
// the class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestClientDemoWrites)
#include "tst_clientdemowrites.moc"
