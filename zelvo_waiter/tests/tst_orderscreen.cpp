// The order screen's note against the fake master: loading and following the
// client, the sync step (taken, refused, rebased, queued offline, edited
// while out, one at a time), leaving, the steppers and adding dishes.
#include "OrderScreenFixture.h"

#include "widgets/order/WaiterSyncErrorBanner.h"

#include <QTest>

using namespace waitertest;

namespace {

const QString kLeaveBanner =
    QStringLiteral("Impossible de synchroniser les modifications de la note avec la caisse principale.");
const QString kLeaveError = QStringLiteral("Échec de synchronisation de la note avec la caisse principale.");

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
    void remoteSentLinesMergeIntoEdits();
    void editsDuringTheWriteAreKept();
    void oneWriteAtATime();
    void steppers();
    void addingDishes();
    void forcedCloseWritesOnce();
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

void TestOrderScreen::remoteSentLinesMergeIntoEdits() {
    OrderScreenFixture f;
    QVERIFY(f.ready);
    f.tap("check_inc_1");
    f.tap("check_inc_1");
    QCOMPARE(f.note(), QStringLiteral("Tajine:3/1"));
    // The kitchen got a second Tajine from another terminal.
    f.tabs.changeElsewhere("t2", QJsonArray{tabLine("l1", 1, "Tajine", 2, 2, 20)});
    QTRY_COMPARE(f.note(), QStringLiteral("Tajine:4/2"));
    QVERIFY(f.screen->hasUnsyncedChanges());
    // A nothing-sent line of the master does not show while edits wait.
    f.tabs.changeElsewhere("t2", QJsonArray{tabLine("l1", 1, "Tajine", 2, 2, 20), tabLine("l8", 4, "Couscous", 1, 0, 25)});
    f.settle();
    QCOMPARE(f.note(), QStringLiteral("Tajine:4/2"));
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
    QJsonObject snapshot = orderSnapshot();
    QJsonArray tabs = snapshot.value("open_order_tabs").toArray();
    QJsonObject tab = tabs.at(0).toObject();
    tab.insert("items", QJsonArray{tabLine("l1", 1, "Tajine", 2, 1, 20), tabLine("l2", 3, "Salade niçoise", 1.5, 0, 12),
                                   tabLine("l3", 4, "Couscous", 1, 0, 25), tabLine("l5", 5, "Crème brûlée", 1, 0, 8)});
    tabs.replace(0, tab);
    snapshot.insert("open_order_tabs", tabs);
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

QTEST_MAIN(TestOrderScreen)
#include "tst_orderscreen.moc"
