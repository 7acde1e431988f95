// The order screen's layout by the space it is given, and the phone note
// sheet that follows the note while it is open.
#include "OrderScreenFixture.h"

#include "ZelvoMessageBar.h"
#include "widgets/order/WaiterCataloguePane.h"
#include "widgets/order/WaiterCheckPanel.h"

#include <QTest>

using namespace waitertest;

class TestOrderLayout : public QObject {
    Q_OBJECT
private slots:
    void panesByBodySize_data();
    void panesByBodySize();
    void phoneSheetFollowsTheNote();
    void messagesFloatAboveThePhoneBar();
};

void TestOrderLayout::panesByBodySize_data() {
    QTest::addColumn<QSize>("body");
    QTest::addColumn<bool>("twoPane");
    QTest::newRow("720 x 500") << QSize(720, 500) << true;
    QTest::newRow("719 x 500") << QSize(719, 500) << false;
    QTest::newRow("720 x 499") << QSize(720, 499) << false;
    QTest::newRow("1280 x 742") << QSize(1280, 742) << true;
}

void TestOrderLayout::panesByBodySize() {
    QFETCH(QSize, body);
    QFETCH(bool, twoPane);
    QCOMPARE(WaiterTableOrderScreen::isTwoPaneSize(body), twoPane);
    // The body sits under the 58-high title bar.
    OrderScreenFixture f("t2", QSize(body.width(), body.height() + 58));
    QVERIFY(f.ready);
    QTRY_COMPARE(f.screen->isTwoPane(), twoPane);
    if (twoPane) {
        QCOMPARE(f.screen->checkPanel()->width(), 340);
        QCOMPARE(f.screen->cataloguePane()->width(), body.width() - 340);
        QVERIFY(!f.key("phone_open_check_btn"));
    } else {
        QVERIFY(f.key("phone_open_check_btn"));
        QVERIFY(!f.screen->checkPanel()->isVisible());
    }
}

void TestOrderLayout::phoneSheetFollowsTheNote() {
    OrderScreenFixture f("t2", QSize(800, 450));
    QVERIFY(f.ready);
    QVERIFY(!f.screen->isTwoPane());
    f.tap("phone_open_check_btn");
    QTRY_VERIFY(f.key("waiter_phone_check_sheet"));
    auto *panel = uitest::byKey<WaiterCheckPanel>(&f.window, "waiter_phone_check_panel");
    QVERIFY(panel);
    QVERIFY(panel->view().compact);
    QVERIFY(panel->view().dense);
    f.tap("check_inc_1");
    QTRY_COMPARE(f.note(), QStringLiteral("Tajine:2/1"));
    QCOMPARE(panel->view().items.first().quantity(), 2.0);
    QCOMPARE(panel->view().unsentImmediateCount, 1);
    // Closing the sheet leaves the page.
    f.host->topLayer()->dismiss();
    QTRY_VERIFY(!f.key("waiter_phone_check_sheet"));
    QVERIFY(!f.closed());
}

void TestOrderLayout::messagesFloatAboveThePhoneBar() {
    OrderScreenFixture f("t2", QSize(400, 800));
    QVERIFY(f.ready);
    // The crème brûlée is out of stock: the refusal floats as a message.
    f.tap("dish_card_5");
    QTRY_VERIFY(f.host->messageBar()->isVisible());
    const QRect bar = f.host->messageBar()->geometry();
    QCOMPARE(f.host->height() - bar.bottom() - 1, 74);
    QCOMPARE(bar.left(), 14);
}

QTEST_MAIN(TestOrderLayout)
#include "tst_orderlayout.moc"
