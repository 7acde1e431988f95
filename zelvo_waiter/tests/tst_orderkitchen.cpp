// The order screen's kitchen sends against the fake master: the whole note,
// the held lines claimed, one course, and each way a send can end.
#include "OrderScreenFixture.h"

#include <QTest>

using namespace waitertest;

namespace {

QJsonObject withTab(const QJsonArray &items) {
    QJsonObject snapshot = orderSnapshot();
    QJsonArray tabs = snapshot.value("open_order_tabs").toArray();
    QJsonObject tab = tabs.at(0).toObject();
    tab.insert("items", items);
    tabs.replace(0, tab);
    snapshot.insert("open_order_tabs", tabs);
    return snapshot;
}

QJsonObject held(QJsonObject line) {
    line.insert("is_held", true);
    return line;
}

} // namespace

class TestOrderKitchen : public QObject {
    Q_OBJECT
private slots:
    void sendsTheNoteAndMarksWhatWasDispatched();
    void heldLinesWaitUntilClaimed();
    void claimSendsHeldLinesToo();
    void lineWithoutStationIsNeverMarked();
    void answerWithoutIdsMarksEveryEligibleLine();
    void courseSendMarksOnlyThatCourse();
    void refusedFires_data();
    void refusedFires();
    void nothingToSend();
    void unreachableMasterKeepsTheEdits();
    void aSecondTapDuringASendDoesNothing();
};

void TestOrderKitchen::sendsTheNoteAndMarksWhatWasDispatched() {
    OrderScreenFixture f;
    QVERIFY(f.ready);
    f.tap("dish_card_3");
    f.tap("dish_card_2");
    f.tap("fire_kitchen_btn");
    QTRY_COMPARE(f.messageText(), QStringLiteral("Commande envoyée en cuisine pour T2."));
    QCOMPARE(f.note(), QStringLiteral("Tajine:1/1 Salade niçoise:1/1 Thé à la menthe:1/1"));
    QVERIFY(!f.screen->hasUnsyncedChanges());
    QCOMPARE(f.screen->baseVersion(), std::optional<qint64>(4));
    QCOMPARE(f.tabs.writeCount(), 1);
    QCOMPARE(f.tabs.fireCount(), 1);
}

void TestOrderKitchen::heldLinesWaitUntilClaimed() {
    OrderScreenFixture f("t2", QSize(1280, 800), false,
                         withTab({held(tabLine("h1", 3, "Salade niçoise", 1, 0, 12, "starter")),
                                  tabLine("u1", 2, "Thé à la menthe", 1, 0, 10, "drinks")}));
    QVERIFY(f.ready);
    QVERIFY(f.key("claim_held_course_btn"));
    f.tap("fire_kitchen_btn");
    QTRY_COMPARE(f.messageText(), QStringLiteral("Commande envoyée en cuisine pour T2."));
    QCOMPARE(f.note(), QStringLiteral("Salade niçoise:1/0 Thé à la menthe:1/1"));
    QVERIFY(f.screen->items().first().isHeld());
}

void TestOrderKitchen::claimSendsHeldLinesToo() {
    OrderScreenFixture f("t2", QSize(1280, 800), false,
                         withTab({held(tabLine("h1", 3, "Salade niçoise", 1, 0, 12, "starter")),
                                  tabLine("u1", 2, "Thé à la menthe", 1, 0, 10, "drinks")}));
    QVERIFY(f.ready);
    f.tap("claim_held_course_btn");
    QTRY_COMPARE(f.messageText(), QStringLiteral("Suite réclamée et lancée en cuisine pour T2."));
    QCOMPARE(f.note(), QStringLiteral("Salade niçoise:1/1 Thé à la menthe:1/1"));
    QVERIFY(!f.screen->items().first().isHeld());
    QVERIFY(!f.key("claim_held_course_btn"));
}

void TestOrderKitchen::lineWithoutStationIsNeverMarked() {
    OrderScreenFixture f("t6");
    QVERIFY(f.ready);
    // Water is prepared by no station (its station reads " NONE ").
    f.tap("dish_card_6");
    f.tap("fire_kitchen_btn");
    QTRY_COMPARE(f.messageText(), QStringLiteral("Note synchronisée (1 article(s) sans envoi cuisine)."));
    QCOMPARE(f.note(), QStringLiteral("Eau:1/0"));
}

void TestOrderKitchen::answerWithoutIdsMarksEveryEligibleLine() {
    OrderScreenFixture f("t6");
    QVERIFY(f.ready);
    f.tabs.reportDispatched = false;
    f.tap("dish_card_3");
    f.tap("dish_card_1");
    f.tap("fire_kitchen_btn");
    QTRY_COMPARE(f.messageText(), QStringLiteral("Commande envoyée en cuisine pour T6."));
    QCOMPARE(f.note(), QStringLiteral("Salade niçoise:1/1 Tajine:1/1"));
}

void TestOrderKitchen::courseSendMarksOnlyThatCourse() {
    OrderScreenFixture f("t2", QSize(1280, 800), false,
                         withTab({held(tabLine("h1", 3, "Salade niçoise", 2, 0, 12, "starter")),
                                  tabLine("u1", 1, "Tajine", 1, 0, 20, "main")}));
    QVERIFY(f.ready);
    auto run = uitest::start(f.screen->_openFireCourseSheet());
    QTRY_VERIFY(f.key("fire_course_starter"));
    f.tap("fire_course_starter");
    QTRY_VERIFY(run.done());
    QTRY_COMPARE(f.messageText(), QStringLiteral("Service Entrée lancé en cuisine pour T2."));
    QCOMPARE(f.note(), QStringLiteral("Salade niçoise:2/2 Tajine:1/0"));
    QCOMPARE(f.tabs.fireCount(), 1);
}

void TestOrderKitchen::refusedFires_data() {
    QTest::addColumn<bool>("byCourse");
    QTest::addColumn<QString>("message");
    QTest::newRow("whole note") << false << QStringLiteral("Synchronisé, mais l'envoi cuisine n'a pas abouti.");
    QTest::newRow("one course") << true << QStringLiteral("Aucun article en attente pour Dessert.");
}

void TestOrderKitchen::refusedFires() {
    QFETCH(bool, byCourse);
    QFETCH(QString, message);
    OrderScreenFixture f;
    QVERIFY(f.ready);
    f.tabs.refuseFires = true;
    f.tap("dish_card_3");
    if (byCourse) {
        auto run = uitest::start(f.screen->_sendCourseToKitchen(CourseType::dessert));
        QTRY_VERIFY(run.done());
    } else {
        f.tap("fire_kitchen_btn");
    }
    QTRY_COMPARE(f.messageText(), message);
    QVERIFY(f.messageIsFailure());
    // The note was written: synchronised, its lines still to send.
    QVERIFY(!f.screen->hasUnsyncedChanges());
    QCOMPARE(f.note(), QStringLiteral("Tajine:1/1 Salade niçoise:1/0"));
    QVERIFY(!f.screen->isSendingToKitchen());
}

void TestOrderKitchen::nothingToSend() {
    OrderScreenFixture f;
    QVERIFY(f.ready);
    QVERIFY(!f.key("fire_kitchen_btn")->isEnabled());
    auto run = uitest::start(f.screen->_sendToKitchen(false));
    QTRY_VERIFY(run.done());
    QCOMPARE(f.messageText(), QStringLiteral("Aucun nouvel article à envoyer en cuisine."));
    QCOMPARE(f.tabs.writeCount(), 0);
}

void TestOrderKitchen::unreachableMasterKeepsTheEdits() {
    OrderScreenFixture f;
    QVERIFY(f.ready);
    f.tabs.dropWrites = true;
    f.tap("dish_card_3");
    f.tap("fire_kitchen_btn");
    QTRY_VERIFY(f.screen->syncError().has_value());
    QVERIFY(f.key("waiter_sync_error_banner"));
    QVERIFY(f.messageIsFailure());
    QVERIFY(f.screen->hasUnsyncedChanges());
    QCOMPARE(f.note(), QStringLiteral("Tajine:1/1 Salade niçoise:1/0"));
    QCOMPARE(f.tabs.fireCount(), 0);
}

void TestOrderKitchen::aSecondTapDuringASendDoesNothing() {
    OrderScreenFixture f;
    QVERIFY(f.ready);
    f.tabs.writeDelayMs = 200;
    f.tap("dish_card_3");
    f.tap("fire_kitchen_btn");
    QTRY_VERIFY(f.screen->isSendingToKitchen());
    auto again = uitest::start(f.screen->_sendToKitchen(false));
    QVERIFY(again.done());
    QTRY_VERIFY(!f.screen->isSendingToKitchen());
    QCOMPARE(f.tabs.writeCount(), 1);
    QCOMPARE(f.tabs.fireCount(), 1);
}

QTEST_MAIN(TestOrderKitchen)
#include "tst_orderkitchen.moc"
