// The order screen's note against the fake master: loading and following the
// client, the sync step (taken, refused, rebased, queued offline, edited
// while out, one at a time), other terminals' lines kept through a rebase,
// leaving, the steppers, adding dishes, and an edit that outlives a send.
#include "OrderScreenFixture.h"

#include "widgets/order/WaiterSyncErrorBanner.h"

#include <QTest>

using namespace waitertest;

namespace {

const QString kLeaveBanner =
    QStringLiteral("Impossible de synchroniser les modifications de la note avec la caisse principale.");
const QString kLeaveError = QStringLiteral("Échec de synchronisation de la note avec la caisse principale.");

// "<label>:<quantity>/<sent>" per line of the master's tab of t2.
QString masterNote(const FakeOpenTabs &tabs) {
    QStringList parts;
    for (const QJsonValue &value : tabs.tab(QStringLiteral("t2")).items) {
        const QJsonObject line = value.toObject();
        parts << QStringLiteral("%1:%2/%3")
                     .arg(line.value("product_label").toString())
                     .arg(line.value("quantity").toDouble())
                     .arg(line.value("sent_to_kitchen_qty").toDouble());
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestOrderScreen : public QObject {
    Q_OBJECT
private slots:
    void loadsAndFollowsTheMasterWithoutEdits();
    void leavingWithoutEditsSendsNothing();
    void leavingWithEditsWritesThenCloses();
    void refusedWriteShowsTheBannerAndQuitCloses();
    void queuedWriteSaysNothingReachedTheKitchen();
    void conflictIsRebasedOnTheNewerTabAndRetriedOnce();
    void remoteLinesMergeIntoEdits();
    void editsDuringTheWriteAreKept();
    void oneWriteAtATime();
    void steppers();
    void addingDishes();
    void forcedCloseWritesOnce();
    void otherTerminalsLinesSurviveTheRebase_data();
    void otherTerminalsLinesSurviveTheRebase();
    void editDuringASendChangesTheSameLine_data();
    void editDuringASendChangesTheSameLine();
    void editOfALineRemovedMeanwhileChangesNothing();
};

void TestOrderScreen::loadsAndFollowsTheMasterWithoutEdits() {
    OrderScreenFixture f;
    QVERIFY(f.ready);
    QCOMPARE(f.note(), QStringLiteral("Tajine:1/1"));
    QCOMPARE(f.screen->baseVersion(), std::optional<qint64>(2));
    QVERIFY(!f.screen->hasUnsyncedChanges());
    // Another terminal adds a dish: without edits the note follows at once.
    f.tabs.changeElsewhere("t2", QJsonArray{tabLine("l1", 1, "Tajine", 1, 1, 20), tabLine("l9", 3, "Salade niçoise", 1, 0, 12)});
    QTRY_COMPARE(f.note(), QStringLiteral("Tajine:1/1 Salade niçoise:1/0"));
    QCOMPARE(f.screen->baseVersion(), std::optional<qint64>(3));
    QCOMPARE(f.screen->_effectiveGuestCount(), 3);
}

void TestOrderScreen::leavingWithoutEditsSendsNothing() {
    OrderScreenFixture f;
    QVERIFY(f.ready);
    f.tap("table_order_back_btn");
    QTRY_VERIFY(f.closed());
    QCOMPARE(f.tabs.writeCount(), 0);
}

void TestOrderScreen::leavingWithEditsWritesThenCloses() {
    OrderScreenFixture f;
    QVERIFY(f.ready);
    f.tap("dish_card_2");
    QCOMPARE(f.note(), QStringLiteral("Tajine:1/1 Thé à la menthe:1/0"));
    QVERIFY(f.screen->hasUnsyncedChanges());
    f.tap("table_order_back_btn");
    QTRY_VERIFY(f.closed());
    QCOMPARE(f.tabs.writeCount(), 1);
    QCOMPARE(f.tabs.writes().first().value("base_version").toInteger(), 2);
    QCOMPARE(f.tabs.tab("t2").items.size(), 2);
}

void TestOrderScreen::refusedWriteShowsTheBannerAndQuitCloses() {
    OrderScreenFixture f;
    QVERIFY(f.ready);
    // The master's tab moved on without this client hearing of it: nothing
    // newer to rebase on, so the refusal stands.
    f.tabs.setTab("t2", 7, f.tabs.tab("t2").items);
    f.tap("dish_card_3");
    f.tap("table_order_back_btn");
    QTRY_VERIFY(f.screen->syncError().has_value());
    QCOMPARE(*f.screen->syncError(), kLeaveBanner);
    QVERIFY(f.key("waiter_sync_error_banner"));
    QCOMPARE(f.messageText(), kLeaveError);
    QVERIFY(f.messageIsFailure());
    QCOMPARE(f.tabs.writeCount(), 1);
    QVERIFY(!f.closed());
    QCOMPARE(f.note(), QStringLiteral("Tajine:1/1 Salade niçoise:1/0"));
    // Réessayer runs the leave step again; still refused, still here.
    f.tap("waiter_sync_retry_btn");
    QTRY_COMPARE(f.tabs.writeCount(), 2);
    QTRY_VERIFY(f.screen->syncError().has_value());
    f.tap("waiter_sync_force_exit_btn");
    QTRY_VERIFY(f.closed());
    QCOMPARE(f.tabs.writeCount(), 2);
}

void TestOrderScreen::queuedWriteSaysNothingReachedTheKitchen() {
    OrderScreenFixture f;
    QVERIFY(f.ready);
    f.tabs.dropWrites = true;
    f.tap("dish_card_3");
    f.tap("table_order_back_btn");
    QTRY_VERIFY(f.screen->syncError().has_value());
    QVERIFY2(f.screen->syncError()->contains(QStringLiteral("hors ligne")), qPrintable(*f.screen->syncError()));
    QVERIFY(f.screen->syncError()->contains(QStringLiteral("cuisine")));
    QVERIFY(f.messageText().contains(QStringLiteral("hors ligne")));
    QVERIFY(f.screen->hasUnsyncedChanges());
    f.tap("waiter_sync_force_exit_btn");
    QTRY_VERIFY(f.closed());
}

void TestOrderScreen::conflictIsRebasedOnTheNewerTabAndRetriedOnce() {
    OrderScreenFixture f;
    QVERIFY(f.ready);
    f.tap("dish_card_3");
    // Another terminal sends a tea while the salad waits here.
    f.tabs.changeElsewhere("t2", QJsonArray{tabLine("l1", 1, "Tajine", 1, 1, 20),
                                            tabLine("l7", 2, "Thé à la menthe", 1, 1, 10, "drinks")});
    QTRY_COMPARE(f.note(), QStringLiteral("Tajine:1/1 Salade niçoise:1/0 Thé à la menthe:1/1"));
    QCOMPARE(f.screen->baseVersion(), std::optional<qint64>(2));
    f.tap("table_order_back_btn");
    QTRY_VERIFY(f.closed());
    // Refused once on version 2, taken on version 3 with both dishes.
    QCOMPARE(f.tabs.writeCount(), 2);
    QCOMPARE(f.tabs.writes().at(1).value("base_version").toInteger(), 3);
    QCOMPARE(f.tabs.tab("t2").items.size(), 3);
}

void TestOrderScreen::remoteLinesMergeIntoEdits() {
    OrderScreenFixture f;
    QVERIFY(f.ready);
    f.tap("check_inc_1");
    f.tap("check_inc_1");
    QCOMPARE(f.note(), QStringLiteral("Tajine:3/1"));
    // The kitchen got a second Tajine from another terminal.
    f.tabs.changeElsewhere("t2", QJsonArray{tabLine("l1", 1, "Tajine", 2, 2, 20)});
    QTRY_COMPARE(f.note(), QStringLiteral("Tajine:4/2"));
    QVERIFY(f.screen->hasUnsyncedChanges());
    // A dish another terminal added shows at once, sent or not, and the
    // waiter's own units stay as they were.
    f.tabs.changeElsewhere("t2", QJsonArray{tabLine("l1", 1, "Tajine", 2, 2, 20), tabLine("l8", 4, "Couscous", 1, 0, 25)});
    QTRY_COMPARE(f.note(), QStringLiteral("Tajine:4/2 Couscous:1/0"));
    QVERIFY(f.screen->hasUnsyncedChanges());
}

void TestOrderScreen::editsDuringTheWriteAreKept() {
    OrderScreenFixture f;
    QVERIFY(f.ready);
    f.tabs.writeDelayMs = 300;
    f.tap("dish_card_3");
    f.tap("fire_kitchen_btn");
    QTRY_VERIFY(f.tabs.writeCount() == 1);
    QVERIFY(f.screen->isSendingToKitchen());
    // A tea added while the note is on its way.
    f.tap("dish_card_2");
    QTRY_VERIFY(!f.screen->isSendingToKitchen());
    QCOMPARE(f.tabs.fireCount(), 1);
    QCOMPARE(f.note(), QStringLiteral("Tajine:1/1 Salade niçoise:1/1 Thé à la menthe:1/0"));
    QVERIFY(f.screen->hasUnsyncedChanges());
    // The tea goes with the next write, resting on the master's version.
    f.tabs.writeDelayMs = 0;
    f.tap("table_order_back_btn");
    QTRY_VERIFY(f.closed());
    QCOMPARE(f.tabs.writeCount(), 2);
    QCOMPARE(f.tabs.tab("t2").items.size(), 3);
}

void TestOrderScreen::oneWriteAtATime() {
    OrderScreenFixture f;
    QVERIFY(f.ready);
    f.tabs.writeDelayMs = 200;
    f.tap("dish_card_3");
    auto first = uitest::start(f.screen->_syncItemsToMaster());
    auto second = uitest::start(f.screen->_syncItemsToMaster());
    QTRY_VERIFY(first.done() && second.done());
    QVERIFY(first.value());
    QVERIFY(second.value());
    QCOMPARE(f.tabs.writeCount(), 2);
    QCOMPARE(f.tabs.writes().at(0).value("base_version").toInteger(), 2);
    QCOMPARE(f.tabs.writes().at(1).value("base_version").toInteger(), 3);
}

void TestOrderScreen::steppers() {
    const QJsonObject snapshot =
        withT2Lines({tabLine("l1", 1, "Tajine", 2, 1, 20), tabLine("l2", 3, "Salade niçoise", 1.5, 0, 12),
                     tabLine("l3", 4, "Couscous", 1, 0, 25), tabLine("l5", 5, "Crème brûlée", 1, 0, 8)});
    OrderScreenFixture f("t2", QSize(1280, 800), false, snapshot);
    QVERIFY(f.ready);
    // The one couscous, not sent yet, leaves the note.
    f.screen->_decrementItem(2);
    QCOMPARE(f.note(), QStringLiteral("Tajine:2/1 Salade niçoise:1.5/0 Crème brûlée:1/0"));
    // A salad of 1.5 keeps half a unit.
    f.screen->_decrementItem(1);
    QCOMPARE(f.note(), QStringLiteral("Tajine:2/1 Salade niçoise:0.5/0 Crème brûlée:1/0"));
    // Two tajines with one in the kitchen go down to the one sent.
    f.screen->_decrementItem(0);
    QCOMPARE(f.note(), QStringLiteral("Tajine:1/1 Salade niçoise:0.5/0 Crème brûlée:1/0"));
    // Going below what the kitchen has changes nothing here.
    f.screen->_decrementItem(0);
    QCOMPARE(f.note(), QStringLiteral("Tajine:1/1 Salade niçoise:0.5/0 Crème brûlée:1/0"));
    // The crème brûlée is out of stock in the catalogue: "+" is refused.
    f.screen->_incrementItem(2);
    QCOMPARE(f.messageText(), QStringLiteral("Article épuisé (86 Cuisine)"));
    QVERIFY(f.messageIsFailure());
    QCOMPARE(f.note(), QStringLiteral("Tajine:1/1 Salade niçoise:0.5/0 Crème brûlée:1/0"));
    f.screen->_incrementItem(9);
    f.screen->_decrementItem(-1);
    QCOMPARE(f.screen->_totalArticleCount(), 3);
}

void TestOrderScreen::addingDishes() {
    OrderScreenFixture f("t6");
    QVERIFY(f.ready);
    QCOMPARE(f.note(), QString());
    QCOMPARE(f.screen->_effectiveGuestCount(), 2);
    // The mojito is added at its happy-hour price, twice on one line.
    f.tap("dish_card_8");
    f.tap("dish_card_8");
    QCOMPARE(f.note(), QStringLiteral("Mojito:2/0"));
    QCOMPARE(f.screen->items().first().unitPriceTtc(), 8.0);
    QCOMPARE(f.screen->items().first().course(), CourseType::drinks);
    // An out-of-stock dish is refused and the note stays as it was.
    f.tap("dish_card_5");
    QCOMPARE(f.messageText(), QStringLiteral("Article épuisé (86 Cuisine)"));
    QCOMPARE(f.note(), QStringLiteral("Mojito:2/0"));
    QCOMPARE(f.screen->_itemsTotalTtc(), 16.0);
}

void TestOrderScreen::forcedCloseWritesOnce() {
    OrderScreenFixture f;
    QVERIFY(f.ready);
    f.tap("dish_card_3");
    f.host->closeAllAboveRoot();
    QTRY_VERIFY(f.closed());
    QTRY_COMPARE(f.tabs.writeCount(), 1);
    QCOMPARE(f.tabs.tab("t2").items.size(), 2);
}

void TestOrderScreen::otherTerminalsLinesSurviveTheRebase_data() {
    QTest::addColumn<QJsonArray>("start");
    QTest::addColumn<QJsonArray>("elsewhere");
    QTest::addColumn<QString>("noteAfterEvent");
    QTest::addColumn<QString>("masterAfterLeaving");
    // A couscous taken on another terminal, not sent yet, while a salad waits here.
    QTest::newRow("added elsewhere")
        << QJsonArray{tabLine("l1", 1, "Tajine", 1, 1, 20)}
        << QJsonArray{tabLine("l1", 1, "Tajine", 1, 1, 20), tabLine("l8", 4, "Couscous", 1, 0, 25)}
        << QStringLiteral("Tajine:1/1 Salade niçoise:1/0 Couscous:1/0")
        << QStringLiteral("Tajine:1/1 Salade niçoise:1/0 Couscous:1/0");
    // The couscous this screen loaded is taken off on another terminal.
    QTest::newRow("removed elsewhere")
        << QJsonArray{tabLine("l1", 1, "Tajine", 1, 1, 20), tabLine("l8", 4, "Couscous", 1, 0, 25)}
        << QJsonArray{tabLine("l1", 1, "Tajine", 1, 1, 20)} << QStringLiteral("Tajine:1/1 Salade niçoise:1/0")
        << QStringLiteral("Tajine:1/1 Salade niçoise:1/0");
    // Another terminal adds a second unit to the loaded couscous line.
    QTest::newRow("units added elsewhere")
        << QJsonArray{tabLine("l1", 1, "Tajine", 1, 1, 20), tabLine("l8", 4, "Couscous", 1, 0, 25)}
        << QJsonArray{tabLine("l1", 1, "Tajine", 1, 1, 20), tabLine("l8", 4, "Couscous", 2, 0, 25)}
        << QStringLiteral("Tajine:1/1 Couscous:2/0 Salade niçoise:1/0")
        << QStringLiteral("Tajine:1/1 Couscous:2/0 Salade niçoise:1/0");
}

void TestOrderScreen::otherTerminalsLinesSurviveTheRebase() {
    QFETCH(QJsonArray, start);
    QFETCH(QJsonArray, elsewhere);
    QFETCH(QString, noteAfterEvent);
    QFETCH(QString, masterAfterLeaving);
    OrderScreenFixture f("t2", QSize(1280, 800), false, withT2Lines(start));
    QVERIFY(f.ready);
    f.tap("dish_card_3");
    QVERIFY(f.screen->hasUnsyncedChanges());
    f.tabs.changeElsewhere("t2", elsewhere);
    QTRY_COMPARE(f.note(), noteAfterEvent);
    // The write rests on the version loaded: refused, rebased, written again.
    f.tap("table_order_back_btn");
    QTRY_VERIFY(f.closed());
    QCOMPARE(f.tabs.writeCount(), 2);
    QCOMPARE(masterNote(f.tabs), masterAfterLeaving);
}

void TestOrderScreen::editDuringASendChangesTheSameLine_data() {
    QTest::addColumn<bool>("fireRefused");
    QTest::addColumn<QString>("noteAfter");
    QTest::addColumn<QString>("kitchenNote");
    QTest::addColumn<QString>("message");
    // The write gives the salad its id; the fire is refused, so it stays to send.
    QTest::newRow("the write names the line")
        << true << QStringLiteral("Tajine:1/1 Salade niçoise:1/0") << QStringLiteral("Sans sel") << QString();
    // The salad reaches the kitchen as it was: the edit comes too late.
    QTest::newRow("the fire sends the line")
        << false << QStringLiteral("Tajine:1/1 Salade niçoise:1/1") << QString()
        << QStringLiteral("Ligne déjà envoyée en cuisine.");
}

void TestOrderScreen::editDuringASendChangesTheSameLine() {
    QFETCH(bool, fireRefused);
    QFETCH(QString, noteAfter);
    QFETCH(QString, kitchenNote);
    QFETCH(QString, message);
    OrderScreenFixture f;
    QVERIFY(f.ready);
    f.tap("dish_card_3");
    f.tabs.writeDelayMs = 300;
    f.tabs.refuseFires = fireRefused;
    f.tap("fire_kitchen_btn");
    QTRY_COMPARE(f.tabs.writeCount(), 1);
    f.tap("check_options_3");
    QTRY_VERIFY(f.key("modifier_confirm_btn"));
    f.tap("modifier_quick_note_0");
    QTRY_VERIFY(!f.screen->isSendingToKitchen());
    f.tap("modifier_confirm_btn");
    QTRY_VERIFY(!f.key("modifier_confirm_btn"));
    f.settle();
    QCOMPARE(f.note(), noteAfter);
    const CartItem salad = f.screen->items().at(1);
    QCOMPARE(salad.note().value_or(QString()), kitchenNote);
    QVERIFY(salad.lineId().value_or(QString()).startsWith(QLatin1Char('m')));
    if (!message.isEmpty()) QCOMPARE(f.messageText(), message);
    // Leaving writes one salad, never a second copy beside the first.
    f.tabs.writeDelayMs = 0;
    f.tap("table_order_back_btn");
    QTRY_VERIFY(f.closed());
    QCOMPARE(masterNote(f.tabs), noteAfter);
}

void TestOrderScreen::editOfALineRemovedMeanwhileChangesNothing() {
    OrderScreenFixture f("t2", QSize(1280, 800), false,
                         withT2Lines({tabLine("l1", 1, "Tajine", 1, 1, 20), tabLine("l2", 3, "Salade niçoise", 1, 0, 12)}));
    QVERIFY(f.ready);
    f.tap("check_options_3");
    QTRY_VERIFY(f.key("modifier_confirm_btn"));
    // Another terminal takes the salad off while the sheet is open.
    f.tabs.changeElsewhere("t2", QJsonArray{tabLine("l1", 1, "Tajine", 1, 1, 20)});
    QTRY_COMPARE(f.note(), QStringLiteral("Tajine:1/1"));
    f.tap("modifier_quick_note_0");
    f.tap("modifier_confirm_btn");
    QTRY_VERIFY(!f.key("modifier_confirm_btn"));
    f.settle();
    QCOMPARE(f.messageText(), QStringLiteral("Cette ligne n'est plus sur la note : rien n'a été modifié."));
    QCOMPARE(f.note(), QStringLiteral("Tajine:1/1"));
    QVERIFY(!f.screen->hasUnsyncedChanges());
}

QTEST_MAIN(TestOrderScreen)
#include "tst_orderscreen.moc"
