// The order screen's kitchen sends against the fake master: the whole note,
// the held lines claimed, one course, and each way a send can end.
#include "OrderScreenFixture.h"

#include <QAbstractButton>
#include <QTest>

using namespace waitertest;

namespace {

// The master's line of that product on the table's tab: "<quantity>/<sent>".
QString masterLine(const FakeOpenTabs &tabs, qint64 productId) {
    for (const QJsonValue &value : tabs.tab(QStringLiteral("t2")).items) {
        const QJsonObject line = value.toObject();
        if (line.value("product_id").toInteger() == productId)
            return QStringLiteral("%1/%2").arg(line.value("quantity").toDouble()).arg(line.value("sent_to_kitchen_qty").toDouble());
    }
    return QStringLiteral("<none>");
}

// Takes the line by value, so the flag lands on a copy that can be passed straight into
// withT2Lines().
QJsonObject held(QJsonObject line) {
    line.insert("is_held", true);
    return line;
}

} // namespace

// Each case builds its own fixture, so tabs, counters and delays start afresh. Sends finish
// through the event loop, which is why their results are awaited with QTRY_ macros before the
// plain checks that follow.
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
    void unitAddedDuringASendStaysToSend_data();
    void unitAddedDuringASendStaysToSend();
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
    // The tab loads at version 2; the write makes it 3 and the fire 4. The screen must end on the
    // last one, or its next write would rest on an outdated version.
    QCOMPARE(f.screen->baseVersion(), std::optional<qint64>(4));
    QCOMPARE(f.tabs.writeCount(), 1);
    QCOMPARE(f.tabs.fireCount(), 1);
}

void TestOrderKitchen::heldLinesWaitUntilClaimed() {
    OrderScreenFixture f("t2", QSize(1280, 800), false,
                         withT2Lines({held(tabLine("h1", 3, "Salade niçoise", 1, 0, 12, "starter")),
                                  tabLine("u1", 2, "Thé à la menthe", 1, 0, 10, "drinks")}));
    QVERIFY(f.ready);
    // The claim button is offered because an unsent held line exists; the ordinary send below must
    // leave that line alone.
    QVERIFY(f.key("claim_held_course_btn"));
    f.tap("fire_kitchen_btn");
    QTRY_COMPARE(f.messageText(), QStringLiteral("Commande envoyée en cuisine pour T2."));
    QCOMPARE(f.note(), QStringLiteral("Salade niçoise:1/0 Thé à la menthe:1/1"));
    // The line keeps its hold after the send, so it can still be claimed later.
    QVERIFY(f.screen->items().first().isHeld());
}

void TestOrderKitchen::claimSendsHeldLinesToo() {
    OrderScreenFixture f("t2", QSize(1280, 800), false,
                         withT2Lines({held(tabLine("h1", 3, "Salade niçoise", 1, 0, 12, "starter")),
                                  tabLine("u1", 2, "Thé à la menthe", 1, 0, 10, "drinks")}));
    QVERIFY(f.ready);
    f.tap("claim_held_course_btn");
    QTRY_COMPARE(f.messageText(), QStringLiteral("Suite réclamée et lancée en cuisine pour T2."));
    // Claiming sends the plain tea along with the held salad, not the held line alone.
    QCOMPARE(f.note(), QStringLiteral("Salade niçoise:1/1 Thé à la menthe:1/1"));
    // The hold is lifted once the line is sent, and with no held line left the claim button goes
    // away.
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
    // The water is written to the master but its sent quantity stays 0, so the message counts it
    // as an article without a kitchen send.
    QCOMPARE(f.note(), QStringLiteral("Eau:1/0"));
}

void TestOrderKitchen::answerWithoutIdsMarksEveryEligibleLine() {
    OrderScreenFixture f("t6");
    QVERIFY(f.ready);
    // Without ids in the answer the screen has to decide by itself which lines went out; both
    // dishes are expected as sent.
    f.tabs.reportDispatched = false;
    f.tap("dish_card_3");
    f.tap("dish_card_1");
    f.tap("fire_kitchen_btn");
    QTRY_COMPARE(f.messageText(), QStringLiteral("Commande envoyée en cuisine pour T6."));
    QCOMPARE(f.note(), QStringLiteral("Salade niçoise:1/1 Tajine:1/1"));
}

void TestOrderKitchen::courseSendMarksOnlyThatCourse() {
    OrderScreenFixture f("t2", QSize(1280, 800), false,
                         withT2Lines({held(tabLine("h1", 3, "Salade niçoise", 2, 0, 12, "starter")),
                                  tabLine("u1", 1, "Tajine", 1, 0, 20, "main")}));
    QVERIFY(f.ready);
    // The sheet's call ends only after a course is picked, so it is started here without waiting
    // and checked for completion after the tap.
    auto run = uitest::start(f.screen->_openFireCourseSheet());
    QTRY_VERIFY(f.key("fire_course_starter"));
    f.tap("fire_course_starter");
    QTRY_VERIFY(run.done());
    QTRY_COMPARE(f.messageText(), QStringLiteral("Service Entrée lancé en cuisine pour T2."));
    // Choosing the course sends both salads although the line was held, while the tajine of
    // another course stays at 0 sent.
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
        // Calls the course step directly, without going through the sheet.
        auto run = uitest::start(f.screen->_sendCourseToKitchen(CourseType::dessert));
        QTRY_VERIFY(run.done());
    } else {
        f.tap("fire_kitchen_btn");
    }
    QTRY_COMPARE(f.messageText(), message);
    QVERIFY(f.messageIsFailure());
    // The note was written: synchronised, its lines still to send.
    QVERIFY(!f.screen->hasUnsyncedChanges());
    // A refused fire must not mark the salad as sent, or it would never be offered to the kitchen
    // again.
    QCOMPARE(f.note(), QStringLiteral("Tajine:1/1 Salade niçoise:1/0"));
    // The sending state has to end after a failure too, since a send in progress blocks the next
    // one.
    QVERIFY(!f.screen->isSendingToKitchen());
}

void TestOrderKitchen::nothingToSend() {
    OrderScreenFixture f;
    QVERIFY(f.ready);
    // The only line is a tajine already sent, 1/1, so the button is disabled and the step is
    // called directly to reach its own check.
    QVERIFY(!f.key("fire_kitchen_btn")->isEnabled());
    auto run = uitest::start(f.screen->_sendToKitchen(false));
    QTRY_VERIFY(run.done());
    QCOMPARE(f.messageText(), QStringLiteral("Aucun nouvel article à envoyer en cuisine."));
    // The step stops before the write, so an empty send costs the master nothing.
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
    // The fire depends on a successful write: the master never received the salad, so it must not
    // be asked to send it.
    QCOMPARE(f.tabs.fireCount(), 0);
}

void TestOrderKitchen::aSecondTapDuringASendDoesNothing() {
    OrderScreenFixture f;
    QVERIFY(f.ready);
    // The delay keeps the first send open long enough for the second call to arrive during it.
    f.tabs.writeDelayMs = 200;
    f.tap("dish_card_3");
    f.tap("fire_kitchen_btn");
    QTRY_VERIFY(f.screen->isSendingToKitchen());
    auto again = uitest::start(f.screen->_sendToKitchen(false));
    // A plain check without waiting: the second call has to return at once, not queue behind the
    // first.
    QVERIFY(again.done());
    QTRY_VERIFY(!f.screen->isSendingToKitchen());
    QCOMPARE(f.tabs.writeCount(), 1);
    QCOMPARE(f.tabs.fireCount(), 1);
}

void TestOrderKitchen::unitAddedDuringASendStaysToSend_data() {
    QTest::addColumn<bool>("duringWrite");
    QTest::newRow("while the write is out") << true;
    QTest::newRow("while the fire is out") << false;
}

void TestOrderKitchen::unitAddedDuringASendStaysToSend() {
    QFETCH(bool, duringWrite);
    OrderScreenFixture f;
    QVERIFY(f.ready);
    f.tap("dish_card_3");
    (duringWrite ? f.tabs.writeDelayMs : f.tabs.fireDelayMs) = 300;
    f.tap("fire_kitchen_btn");
    // Waits until the delayed request has reached the master, so the second salad is added in the
    // phase the row names.
    if (duringWrite)
        QTRY_COMPARE(f.tabs.writeCount(), 1);
    else
        QTRY_COMPARE(f.tabs.fireCount(), 1);
    // Confirms the send is still open; otherwise the next tap would be an ordinary edit and the
    // case would prove nothing.
    QVERIFY(f.screen->isSendingToKitchen());
    // A second salad, while the first is on its way to the kitchen.
    f.tap("dish_card_3");
    QTRY_VERIFY(!f.screen->isSendingToKitchen());
    QCOMPARE(f.tabs.fireCount(), 1);
    // The master has only the unit that was written, so the fire covers one salad and the local
    // note reads 2 with 1 sent.
    QCOMPARE(masterLine(f.tabs, 3), QStringLiteral("1/1"));
    // Only the first went out: the second stays to send, and the button offers it.
    QCOMPARE(f.note(), QStringLiteral("Tajine:1/1 Salade niçoise:2/1"));
    QVERIFY(f.screen->hasUnsyncedChanges());
    auto *send = qobject_cast<QAbstractButton *>(f.key("fire_kitchen_btn"));
    // The cast gives null if the widget is missing or is not a button; stopping here avoids using
    // it below.
    QVERIFY(send);
    // The label counts unsent units: 2 - 1 = 1 salad, and none for the tajine.
    QCOMPARE(send->text(), QStringLiteral("Envoyer Cuisine (1)"));
    QVERIFY(send->isEnabled());
    // The next send takes it to the kitchen.
    f.tabs.writeDelayMs = f.tabs.fireDelayMs = 0;
    f.tap("fire_kitchen_btn");
    QTRY_COMPARE(f.tabs.fireCount(), 2);
    // The fire count can rise before the screen has handled the answer, so the end of the send is
    // awaited separately.
    QTRY_VERIFY(!f.screen->isSendingToKitchen());
    QCOMPARE(masterLine(f.tabs, 3), QStringLiteral("2/2"));
    QCOMPARE(f.note(), QStringLiteral("Tajine:1/1 Salade niçoise:2/2"));
    QVERIFY(!f.screen->hasUnsyncedChanges());
}

// These cases drive real widgets, so they need the full application object that this macro
// creates.
QTEST_MAIN(TestOrderKitchen)
#include "tst_orderkitchen.moc"
