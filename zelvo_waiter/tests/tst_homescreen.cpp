// The home screen against the client fed by the fake master: filters and
// badges, the card's texts and colours, locked tables and the manager PIN,
// the covers sheet and the open request, double taps, the ready banner, the
// refresh from the master and repaints limited to changed cards.
#include "DebugCapture.h"
#include "HomeScreenFixture.h"
#include "ZelvoMessageBar.h"
#include "screens/WaiterTableOrderScreen.h"
#include "state/WaiterSessionController.h"
#include "theme/WaiterPalette.h"
#include "utils/ZelvoClock.h"
#include "widgets/home/CoversPickerSheet.h"
#include "widgets/home/WaiterChip.h"
#include "widgets/home/WaiterNavBar.h"
#include "widgets/home/WaiterReadyBanner.h"
#include "widgets/home/WaiterTableCard.h"
#include "widgets/home/WaiterTableGrid.h"
#include "widgets/WaiterTableLooks.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace waitertest;

namespace {

// Keys already in the snapshot are replaced and new ones added, at the top level only. The
// snapshot comes in by value, so the caller's copy stays as it was.
QJsonObject withSettings(QJsonObject snapshot, const QJsonObject &settings) {
    for (auto it = settings.begin(); it != settings.end(); ++it) snapshot.insert(it.key(), it.value());
    return snapshot;
}

// A missing chip and a chip without a count both give -1, so neither can pass for an expected
// count of 0.
int chipCount(const HomeScreenFixture &f, const QString &name) {
    auto *chip = uitest::byKey<WaiterChip>(&f.window, QStringLiteral("status_filter_") + name);
    return chip && chip->count() ? *chip->count() : -1;
}

// Each channel may differ by at most 11, and alpha is not compared. For example a red of 16
// against 27 passes, while 16 against 28 fails.
bool nearColor(const QColor &a, const QColor &b) {
    return qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12 && qAbs(a.blue() - b.blue()) < 12;
}

// Counts the paint events of every table card.
class PaintCounter : public QObject {
public:
    // Object names in the order the paints arrive, with repeats: a card painted twice is listed
    // twice until the test removes the duplicates.
    QStringList painted;
    // Returning false lets the event go on to the card, so the filter records the paint without
    // stopping it.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint) painted << watched->objectName();
        return false;
    }
};

} // namespace

// A test that needs the screen builds its own HomeScreenFixture on the stack, so taps and pushed
// events do not carry over to the next slot. It checks f.ready first, since QVERIFY leaves the
// slot at once when the start failed. The rest call static helpers or build a sheet on its own.
class TestHomeScreen : public QObject {
    Q_OBJECT
private slots:
    // Runs after every slot and every data row, when the slot's local fixture is already
    // destroyed, so events left behind are drained before the next one starts.
    void cleanup() { uitest::drainEvents(); }

    // An empty pill means that no floor is tapped. The counts follow the floor but not the chosen
    // status: the "free" row shows three cards and still expects 7, 3, 4, 1. The ready count
    // overlaps the occupied one, because t4 is in both. The two floors add up to 6 of the 7
    // tables, so one table can be reached only while every floor is shown.
    void filters_data() {
        QTest::addColumn<QString>("pill");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QList<int>>("counts"); // all, free, occupied, ready
        // Free and occupied split the whole, 3 + 4 = 7, and the ready table is one of the four
        // occupied ones.
        const QList<int> allFloors{7, 3, 4, 1};
        QTest::newRow("every floor, every status")
            << ""
            << "all" << QStringList{"t1", "t2", "t3", "t4", "t5", "b1", "x1"} << allFloors;
        QTest::newRow("free") << ""
                              << "free" << QStringList{"t1", "b1", "x1"} << allFloors;
        QTest::newRow("occupied") << ""
                                  << "occupied" << QStringList{"t2", "t3", "t4", "t5"} << allFloors;
        QTest::newRow("ready") << ""
                               << "ready" << QStringList{"t4"} << allFloors;
        QTest::newRow("Salle") << "floor_pill_f1"
                               << "all" << QStringList{"t1", "t2", "t3"} << QList<int>{3, 1, 2, 0};
        QTest::newRow("Terrasse, ready") << "floor_pill_f2"
                                         << "ready" << QStringList{"t4"} << QList<int>{3, 1, 2, 1};
        // An empty result keeps the counts of the floor, and it is the row that needs the empty
        // text at the end of the test.
        QTest::newRow("Salle, ready: nothing") << "floor_pill_f1"
                                               << "ready" << QStringList{} << QList<int>{3, 1, 2, 0};
        QTest::newRow("back to every floor")
            << "floor_pill_all"
            << "occupied" << QStringList{"t2", "t3", "t4", "t5"} << allFloors;
    }
    void filters() {
        QFETCH(QString, pill);
        QFETCH(QString, status);
        QFETCH(QStringList, shown);
        QFETCH(QList<int>, counts);
        HomeScreenFixture f;
        QVERIFY(f.ready);
        // Only active floors are offered, after "Toutes les salles".
        QVERIFY(f.key("floor_pill_all") && f.key("floor_pill_f1") && f.key("floor_pill_f2"));
        QVERIFY(!f.key("floor_pill_f3"));
        // Every floor is the starting choice, so another floor is tapped first. Without that step
        // the "back to every floor" row would tap a pill that changes nothing.
        if (pill == QLatin1String("floor_pill_all")) f.tap("floor_pill_f1");
        if (!pill.isEmpty()) f.tap(pill);
        f.tap(QStringLiteral("status_filter_") + status);
        // The list is compared with its order, so a card in the wrong place fails as well as a
        // missing one.
        QCOMPARE(f.shownCards(), shown);
        const QStringList names{"all", "free", "occupied", "ready"};
        for (int i = 0; i < names.size(); ++i) QCOMPARE(chipCount(f, names[i]), counts[i]);
        // Checked in both directions: the text must be there when no card is shown and must be
        // absent when at least one is.
        QCOMPARE(f.key("waiter_home_empty_text") != nullptr, shown.isEmpty());
    }

    // With a single active floor there is nothing to choose between, so the pill for every floor
    // is left out. The look and the stored choice then differ: the remaining pill is drawn as
    // selected, but the screen keeps its marker for all floors.
    void oneActiveFloorOnlyItsPill() {
        QJsonObject snapshot = homeSnapshot();
        // Replaces the whole floor list; the tables in the snapshot keep the floor ids they had.
        snapshot.insert("floors",
                        QJsonArray{QJsonObject{{"id", "f1"}, {"name", "Salle"}, {"is_active", true}}});
        HomeScreenFixture f(snapshot);
        QVERIFY(f.ready);
        QVERIFY(!f.key("floor_pill_all"));
        auto *pill = uitest::byKey<WaiterChip>(&f.window, "floor_pill_f1");
        QVERIFY(pill && pill->isSelected()); // looks selected while all floors are selected
        QCOMPARE(f.screen->selectedFloorId(), QStringLiteral("__ALL_FLOORS__"));
    }

    // Zero gives an empty text, which stands for no badge. 99 and 100 sit on both sides of the
    // cap: the first is written out, the second becomes "99+".
    void badges_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << "";
        QTest::newRow("one") << 1 << "1";
        QTest::newRow("99") << 99 << "99";
        QTest::newRow("100") << 100 << "99+";
    }
    void badges() {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(WaiterNavTab::badgeTextFor(count), text);
    }

    // The badges are worked out from the client's tables and tickets, not from the cards in the
    // grid, so a filter must not move them while an event from the master must.
    void badgesFollowTheClient() {
        HomeScreenFixture f;
        QVERIFY(f.ready);
        auto *mine = uitest::byKey<WaiterNavTab>(&f.window, "nav_tab_mes_tables");
        auto *pass = uitest::byKey<WaiterNavTab>(&f.window, "nav_tab_passe_pret");
        QVERIFY(mine && pass);
        QCOMPARE(mine->badgeText(), QStringLiteral("2")); // t2 and t4, whatever the filters
        // The accent is asked for with the tab itself as argument, so the expected colour is
        // looked up for the same widget that draws the badge.
        QCOMPARE(mine->badgeColor(), WaiterPalette::accent(mine));
        QCOMPARE(pass->badgeText(), QStringLiteral("1"));
        // This constructor ignores the alpha byte and gives an opaque colour, so the comparison
        // rests on red, green and blue.
        QCOMPARE(pass->badgeColor(), QColor(0xFFDC2626));
        f.tap("status_filter_free");
        // The free filter takes both t2 and t4 out of the grid, and the count still has to be 2.
        QCOMPARE(mine->badgeText(), QStringLiteral("2"));
        // The ticket is served: no badge.
        f.master.push("KITCHEN_ORDER_BUMPED", QJsonObject{{"order_id", "k1"}, {"status", "served"}});
        QTRY_COMPARE(pass->badgeText(), QString());
        // A tab tap changes the body shown.
        f.tap("nav_tab_passe_pret");
        // Index 2 is the ready pass; the tab with the waiter's own tables has index 1, as the
        // banner test shows.
        QCOMPARE(f.screen->tabIndex(), 2);
        QVERIFY(f.key("ready_pass_tab"));
        QVERIFY(!f.key("salles_tab"));
    }

    // Seats read "4 pl." on a free table and guests over seats on a table in use, where a missing
    // guest count is shown as 1: t3 has six seats and no guests, hence "1/6". An empty string
    // means the card leaves that text out. The strip is the colour expected along the top edge.
    void cardTexts_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("seats");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("bottom");
        QTest::addColumn<QString>("unsent");
        QTest::addColumn<bool>("longPress");
        QTest::addColumn<QColor>("strip");
        // A ready ticket wins over the table's own status: t4 has asked for the bill, yet its
        // strip has this green and not the bill colour.
        const QColor ready(0xFF10B981);
        QTest::newRow("free dining") << "t1"
                                     << "4 pl."
                                     << ""
                                     << ""
                                     << "Ouvrir la table"
                                     << "" << false << WaiterTableLooks::statusColor(TableStatus::free);
        // The only row with minutes and with unsent lines, so it is the one that checks both
        // formats, "25 min" and "+3".
        QTest::newRow("occupied, mine, lines")
            << "t2"
            << "3/4"
            << "25 min"
            << "Amina Benali"
            << "42,00 DH"
            << "+3" << true << WaiterTableLooks::statusColor(TableStatus::occupied);
        QTest::newRow("kitchen, no guests, master total")
            << "t3"
            << "1/6"
            << ""
            << "Karim"
            << "55,50 DH"
            << "" << true << WaiterTableLooks::statusColor(TableStatus::kitchenSent);
        QTest::newRow("bill, ready") << "t4"
                                     << "1/2"
                                     << ""
                                     << "Amina Benali"
                                     << "0,00 DH"
                                     << "" << true << ready;
        // A table being cleared has lost its owner text but keeps the seats fraction, a zero
        // amount and the long press.
        QTest::newRow("cleaning") << "t5"
                                  << "1/2"
                                  << ""
                                  << ""
                                  << "0,00 DH"
                                  << "" << true << WaiterTableLooks::statusColor(TableStatus::paidCleaning);
        // The status stays free, so the seats text and the strip are those of a free table. The
        // running game fills the owner and bottom texts and gives the card a long press, which the
        // plain free table t1 does not have.
        QTest::newRow("free billiard, running game")
            << "b1"
            << "4 pl."
            << ""
            << "Billard · 3 parties"
            << "30,00 DH"
            << "" << true << WaiterTableLooks::statusColor(TableStatus::free);
    }
    // The texts are read from the card's view, while the strip is read from the drawn pixels, so
    // the row also fails when the view is right but the painting is not.
    void cardTexts() {
        QFETCH(QString, id);
        QFETCH(QString, seats);
        QFETCH(QString, minutes);
        QFETCH(QString, owner);
        QFETCH(QString, bottom);
        QFETCH(QString, unsent);
        QFETCH(bool, longPress);
        QFETCH(QColor, strip);
        HomeScreenFixture f;
        QVERIFY(f.ready);
        WaiterTableCard *card = f.card(id);
        QVERIFY(card);
        const WaiterTableCardView &v = card->view();
        QCOMPARE(v.seatsText, seats);
        QCOMPARE(v.minutesText, minutes);
        QCOMPARE(v.ownerText, owner);
        QCOMPARE(v.bottomText, bottom);
        QCOMPARE(v.unsentText, unsent);
        QCOMPARE(v.hasLongPress, longPress);
        QVERIFY(!v.locked);
        const QImage picture = card->grab().toImage();
        // The grabbed image is measured in device pixels. Its width already includes the ratio,
        // but the row one logical pixel from the top has to be scaled: with a ratio of 2 the
        // sample is taken at y = 2.
        const QColor top = picture.pixelColor(picture.width() / 2, 1 * int(picture.devicePixelRatio()));
        // A tolerance is used because the sample comes from a rendered picture. On failure the
        // message names both colours.
        QVERIFY2(nearColor(top, strip), qPrintable(top.name() + " vs " + strip.name()));
    }

    // The colours are written out here as literals. The card test takes its expected strips from
    // statusColor itself, so a wrong value in that function would pass there and is caught only by
    // these rows.
    void statusLooks_data() {
        QTest::addColumn<TableStatus>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("free") << TableStatus::free << "Libre" << QColor(0xFF059669);
        QTest::newRow("occupied") << TableStatus::occupied << "Occupée" << QColor(0xFFD97706);
        QTest::newRow("kitchenSent") << TableStatus::kitchenSent << "En Cuisine" << QColor(0xFF2563EB);
        QTest::newRow("billRequested") << TableStatus::billRequested << "Addition" << QColor(0xFF6D28D9);
        QTest::newRow("paidCleaning") << TableStatus::paidCleaning << "À Débarrasser" << QColor(0xFF64748B);
    }
    void statusLooks() {
        QFETCH(TableStatus, status);
        QFETCH(QString, label);
        QFETCH(QColor, colour);
        QCOMPARE(WaiterTableLooks::statusLabel(status), label);
        QCOMPARE(WaiterTableLooks::statusColor(status), colour);
    }

    // One dialog goes through three attempts: a PIN too short to be sent, one the master refuses,
    // and the same one accepted. The table belongs to Karim while Amina is signed in, which is why
    // this access mode locks it.
    void lockedTableAsksForTheManagerPin() {
        HomeScreenFixture f(withSettings(homeSnapshot(), {{"waiter_table_access_mode", "visible_locked"}}));
        QVERIFY(f.ready);
        WaiterTableCard *locked = f.card("t3");
        QVERIFY(locked);
        QVERIFY(locked->view().locked);
        // In the default mode the same card shows 55,50 DH and offers a long press; locked, it
        // hides the amount and loses the long press.
        QCOMPARE(locked->view().bottomText, QStringLiteral("•••"));
        QCOMPARE(locked->view().unsentText, QString());
        QVERIFY(!locked->view().hasLongPress);
        QVERIFY(f.key("table_locked_badge_t3"));

        // Capturing starts before the first tap, so the last check of the test covers everything
        // logged while the PIN is typed, sent and used.
        DebugCapture debug;

        QTest::mouseClick(locked, Qt::LeftButton);
        QTRY_VERIFY(f.key("locked_table_manager_dialog"));
        // The screen counts as opening a table from the moment the dialog is up, before any
        // request is made.
        QVERIFY(f.screen->isOpeningTable());
        // A QPointer turns null when the field is destroyed, so it can still be tested after the
        // dialog has closed.
        QPointer<QLineEdit> field = uitest::byKey<QLineEdit>(&f.window, "locked_table_manager_pin_field");
        QVERIFY(field);
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        // Letters and Arabic-Indic digits never reach the field.
        QInputMethodEvent typed;
        // A commit from an input method does not arrive as key presses, so a filter on keys alone
        // would miss it. The last character is a digit to Unicode, so a test such as
        // QChar::isDigit would let it in; the field has to accept ASCII digits only.
        typed.setCommitString(QStringLiteral("58a\u0663"));
        QApplication::sendEvent(field, &typed);
        QCOMPARE(field->text(), QStringLiteral("58"));
        f.tap("locked_table_manager_unlock_btn");
        // Two digits are turned down inside the dialog, with its own message and without a
        // question to the master.
        QCOMPARE(uitest::byKey<QLabel>(&f.window, "locked_table_manager_error")->text(),
                 QStringLiteral("Saisissez un PIN responsable valide."));
        QVERIFY(f.supervisorPinsChecked().isEmpty());

        // A refused PIN keeps the dialog open with the master's message.
        QTest::keyClicks(field, QStringLiteral("27"));
        // The replies are used in order, one for each check. The second says only that the call
        // succeeded, with no "authorized" field, and that counts as acceptance; an explicit false
        // is what refuses.
        f.master.on("POST", supervisorCheckPath())
            .json(200, QJsonObject{{"success", true}, {"authorized", false}, {"message", "PIN refusé."}})
            .json(200, QJsonObject{{"success", true}});
        f.tap("locked_table_manager_unlock_btn");
        QTRY_COMPARE(f.supervisorPinsChecked(), QStringList{"5827"});
        QTRY_COMPARE(uitest::byKey<QLabel>(&f.window, "locked_table_manager_error")->text(),
                     QStringLiteral("PIN refusé."));
        QVERIFY(f.key("locked_table_manager_dialog"));

        // Accepted: the occupied table opens at once with the PIN, no covers asked.
        f.tap("locked_table_manager_unlock_btn");
        QTRY_COMPARE(f.orderPages.size(), 1);
        // Either outcome will do: the field is gone with its dialog, or it is still alive and has
        // been emptied. What may not happen is that the PIN stays in it.
        QVERIFY(!field || field->text().isEmpty());
        QCOMPARE(f.orderPages[0].tableId, QStringLiteral("t3"));
        // The accepted PIN is handed on to the order page.
        QCOMPARE(f.orderPages[0].supervisorPin, std::optional<QString>("5827"));
        QCOMPARE(f.orderPages[0].initialGuestCount, std::nullopt);
        // The field was not changed after the refusal, so the second tap sends the same PIN again,
        // and each attempt is checked once.
        QCOMPARE(f.supervisorPinsChecked(), (QStringList{"5827", "5827"}));
        QCOMPARE(f.openRequestCount(), 0);
        QVERIFY(!f.screen->isOpeningTable());

        // An empty result means that no captured line contains the PIN.
        QCOMPARE(debug.lineContaining(QStringLiteral("5827")), QString());
    }

    // With the override switched off the lock is final: the tap leads to a message naming the
    // waiter who has the table, and no PIN is asked for.
    void lockedTableWithoutOverrideShowsTheReason() {
        HomeScreenFixture f(withSettings(homeSnapshot(), {{"waiter_table_access_mode", "visible_locked"},
                                                          {"allow_manager_override_locked_table", false}}));
        QVERIFY(f.ready);
        QTest::mouseClick(f.card("t3"), Qt::LeftButton);
        QTRY_COMPARE(f.messageText(), QStringLiteral("Table en service par Karim"));
        QVERIFY(f.messageIsFailure());
        // No layer is open above the screen, so neither the PIN dialog nor an order page came up.
        QCOMPARE(f.host->layerCount(), 0);
        QVERIFY(!f.screen->isOpeningTable());
    }

    // Follows one number from the sheet to the master and on to the order page. The sheet starts
    // at 4, the tile sets 3, and two taps on minus leave 1, which is then expected in the button
    // text, the request and the page.
    void coversReachTheOpenRequest() {
        HomeScreenFixture f;
        QVERIFY(f.ready);
        QTest::mouseClick(f.card("t1"), Qt::LeftButton);
        QTRY_VERIFY(f.key("covers_picker_sheet"));
        auto *sheet = uitest::byKey<CoversPickerSheet>(&f.window, "covers_picker_sheet");
        QCOMPARE(sheet->selectedCovers(), 4); // the seats
        f.tap("covers_tile_3");
        auto *confirm = uitest::byKey<QAbstractButton>(&f.window, "covers_confirm_open_btn");
        QCOMPARE(confirm->text(), QStringLiteral("Ouvrir la table · 3 couverts"));
        f.tap("covers_minus_btn");
        f.tap("covers_minus_btn");
        // One guest takes the singular, and the same state is the lower limit, so minus is
        // disabled.
        QCOMPARE(confirm->text(), QStringLiteral("Ouvrir la table · 1 couvert"));
        QVERIFY(!f.key("covers_minus_btn")->isEnabled());
        f.tap("covers_confirm_open_btn");
        QTRY_COMPARE(f.openRequests("t1").size(), 1);
        const QJsonObject r = f.openRequests("t1")[0];
        QCOMPARE(r.value("table_id").toString(), QStringLiteral("t1"));
        // Comparing as QJsonValue checks the type too: a count sent as the string "1" would fail.
        // The waiter id below is checked in the same way.
        QCOMPARE(r.value("guest_count"), QJsonValue(1));
        QCOMPARE(r.value("waiter_name").toString(), QStringLiteral("Amina Benali"));
        QCOMPARE(r.value("waiter_id"), QJsonValue(12));
        // A table that was not locked sends no PIN field at all, not even an empty one.
        QVERIFY(!r.contains("supervisor_pin"));
        QTRY_COMPARE(f.orderPages.size(), 1);
        // The master's answer is applied at once; the grid repaints on its next refresh turn.
        QTRY_COMPARE(f.card("t1")->view().status, TableStatus::occupied);
        QCOMPARE(f.orderPages[0].initialGuestCount, std::optional<int>(1));
        auto *page = uitest::byKey<WaiterTableOrderScreen>(&f.window, "waiter_table_order_screen");
        QVERIFY(page);
        QCOMPARE(uitest::byKey<QLabel>(&f.window, "table_order_title")->text(), QStringLiteral("T1"));
        // The page closes with a text for the home screen, which trims the spaces at both ends
        // before showing it as a success.
        page->closeWithFeedback(QStringLiteral("  Table T1 libérée.  "));
        QTRY_COMPARE(f.messageText(), QStringLiteral("Table T1 libérée."));
        QVERIFY(!f.messageIsFailure());
    }

    // The counterpart of closing with feedback: plain back gives the home screen no text, so no
    // message may appear.
    void backFromThePageShowsNothing() {
        HomeScreenFixture f;
        QVERIFY(f.ready);
        QTest::mouseClick(f.card("t2"), Qt::LeftButton); // open already: no covers
        QTRY_VERIFY(f.key("table_order_back_btn"));
        QVERIFY(!f.key("covers_picker_sheet"));
        f.tap("table_order_back_btn");
        QTRY_COMPARE(f.host->layerCount(), 0);
        // The page's result reaches the screen on a later turn.
        zelvotest::runQueuedCalls();
        QCOMPARE(f.messageText(), QString());
    }

    // Closing the sheet without confirming must release the opening state and leave the master
    // untouched.
    void dismissedCoversSendNothing() {
        HomeScreenFixture f;
        QVERIFY(f.ready);
        QTest::mouseClick(f.card("t1"), Qt::LeftButton);
        QTRY_VERIFY(f.key("covers_picker_sheet"));
        f.host->topLayer()->dismiss();
        QTRY_VERIFY(!f.screen->isOpeningTable());
        zelvotest::runQueuedCalls();
        // A request could have been sent without having reached the master yet, so both sides are
        // checked: nothing waiting in the client and nothing received.
        QCOMPARE(fakemaster::requestsInFlight(*f.client), 0);
        QCOMPARE(f.openRequestCount(), 0);
        QVERIFY(f.orderPages.isEmpty());
    }

    // The opening state has to hold across two stages, first while the sheet is up and then while
    // the request is waiting. The answer is held back so that the second stage lasts long enough
    // to be tapped in.
    void doubleTapOpensOnce() {
        HomeScreenFixture f;
        QVERIFY(f.ready);
        // The master holds its answer until the test releases it.
        f.master.on("POST", openTablePath("t1")).silence();
        QTest::mouseClick(f.card("t1"), Qt::LeftButton);
        QTRY_VERIFY(f.key("covers_picker_sheet"));
        // A second tap while the sheet is up starts nothing.
        QTest::mouseClick(f.card("t1"), Qt::LeftButton);
        // Another table is held back too, so the block covers the whole screen and not just the
        // card that was tapped first.
        QTest::mouseClick(f.card("t5"), Qt::LeftButton);
        zelvotest::runQueuedCalls();
        // The one layer is the first sheet; a tap that got through would have put another on top.
        QCOMPARE(f.host->layerCount(), 1);
        f.tap("covers_confirm_open_btn");
        // Waiting for the held request makes sure that the next tap falls while the master still
        // owes its answer.
        QTRY_COMPARE(f.master.heldCount(), 1);
        // Nor while the open request runs.
        QTest::mouseClick(f.card("t1"), Qt::LeftButton);
        zelvotest::runQueuedCalls();
        // The sheet closed on confirming, and the extra tap did not bring up a new one.
        QCOMPARE(f.host->layerCount(), 0);
        QCOMPARE(fakemaster::requestsInFlight(*f.client), 1);
        QCOMPARE(f.openRequestCount(), 1);
        QVERIFY(f.master.answerHeld(FakeReply::json(200, QJsonObject{{"success", true}})));
        QTRY_COMPARE(f.orderPages.size(), 1);
        // Counted again after the answer, because a tap that had been put aside could have sent
        // its request only now.
        QCOMPARE(f.openRequestCount(), 1);
    }

    // Three ways to fail, all ending in a failure message and no order page. A 200 answer with
    // success false is a refusal as well, and without a text from the master the screen falls back
    // on its own sentence with the table's name. A status of 0 is not an HTTP code but marks the
    // row where the connection is dropped.
    void refusedOpening_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("no text") << 200 << QJsonObject{{"success", false}} << "Impossible d'ouvrir T1.";
        QTest::newRow("master's text")
            << 409 << QJsonObject{{"message", "Table déjà ouverte."}} << "Table déjà ouverte.";
        QTest::newRow("master gone") << 0 << QJsonObject{}
                                     << "Erreur réseau lors de la communication avec la caisse principale.";
    }
    void refusedOpening() {
        QFETCH(int, status);
        QFETCH(QJsonObject, answer);
        QFETCH(QString, message);
        HomeScreenFixture f;
        QVERIFY(f.ready);
        if (status == 0)
            f.master.on("POST", openTablePath("t1")).drop();
        else
            f.master.on("POST", openTablePath("t1")).json(status, answer);
        QTest::mouseClick(f.card("t1"), Qt::LeftButton);
        QTRY_VERIFY(f.key("covers_confirm_open_btn"));
        f.tap("covers_confirm_open_btn");
        QTRY_COMPARE(f.messageText(), message);
        QVERIFY(f.messageIsFailure());
        QVERIFY(f.orderPages.isEmpty());
        // A refusal must also end the opening state, otherwise the screen would go on ignoring
        // taps.
        QVERIFY(!f.screen->isOpeningTable());
    }

    // The banner is ended in three ways, each with a new ticket id: by its view button, by its
    // close button, and by itself.
    void readyBannerComesAndGoesWithTheAlert() {
        HomeScreenFixture f;
        QVERIFY(f.ready);
        QVERIFY(!f.key("ready_order_live_banner"));
        // Only the id and the table name vary. Every ticket is for t2 and carries the name of the
        // waiter signed in.
        auto ticket = [](const QString &id, const QString &tableName) {
            return QJsonObject{{"order", QJsonObject{{"id", id},
                                                     {"status", "ready"},
                                                     {"order_type", "dineIn"},
                                                     {"table_id", "t2"},
                                                     {"table_name", tableName},
                                                     {"order_number", "#44"},
                                                     {"server_name", "Amina Benali"}}}};
        };
        f.master.push("KITCHEN_ORDER_NEW", ticket("k7", "T2"));
        QTRY_VERIFY(f.key("ready_order_live_banner"));
        auto *banner = uitest::byKey<WaiterReadyBanner>(&f.window, "ready_order_live_banner");
        QCOMPARE(banner->title(), QStringLiteral("Table T2 · Prêt au passe"));
        // The ticket names no station, and the subtitle then speaks of all of them.
        QCOMPARE(banner->subtitle(), QStringLiteral("Toutes Stations"));
        f.tap("ready_banner_view_btn");
        QTRY_VERIFY(!f.key("ready_order_live_banner"));
        QCOMPARE(f.screen->tabIndex(), 2);

        // The close button leaves the tab as it is; a blank table name shows the number.
        f.tap("nav_tab_mes_tables");
        // A single space counts as blank, so the title falls back on the order number.
        f.master.push("KITCHEN_ORDER_NEW", ticket("k8", " "));
        QTRY_VERIFY(f.key("ready_order_live_banner"));
        QCOMPARE(uitest::byKey<WaiterReadyBanner>(&f.window, "ready_order_live_banner")->title(),
                 QStringLiteral("#44 · Prêt au passe"));
        f.tap("ready_banner_close_btn");
        QTRY_VERIFY(!f.key("ready_order_live_banner"));
        QCOMPARE(f.screen->tabIndex(), 1);

        // It leaves by itself when the session's alert ends.
        f.master.push("KITCHEN_ORDER_NEW", ticket("k9", "T2"));
        QTRY_VERIFY(f.key("ready_order_live_banner"));
        // The macro polls until the banner is gone and fails if it is still there after 3000 ms.
        // Nothing is tapped in this round.
        QTRY_VERIFY_WITH_TIMEOUT(!f.key("ready_order_live_banner"), 3000);
    }

    // The number on the chip and in the sheet's title is the same count of sold-out articles, here
    // one, and the sheet lists it by name.
    void outOfStockChipOpensItsSummary() {
        HomeScreenFixture f;
        QVERIFY(f.ready);
        auto *chip = uitest::byKey<WaiterChip>(&f.window, "waiter_home_86_alert_chip");
        QVERIFY(chip);
        QCOMPARE(chip->text(), QStringLiteral("86 (1)"));
        QTest::mouseClick(chip, Qt::LeftButton);
        QTRY_VERIFY(f.key("waiter_home_86_sheet"));
        QCOMPARE(uitest::byKey<QLabel>(&f.window, "waiter_home_86_title")->text(),
                 QStringLiteral("Articles Épuisés · 86 Cuisine (1)"));
        QCOMPARE(uitest::byKey<QLabel>(&f.window, "waiter_home_86_label")->text(), QStringLiteral("Tajine"));
    }

    void f5RefreshesFromTheMaster() {
        HomeScreenFixture f;
        QVERIFY(f.ready);
        // Counted after the start, so snapshots already fetched by then do not matter; only the
        // one request caused by the key may be added.
        const int before = f.master.requestCount("GET", "/api/snapshot");
        f.screen->setFocus();
        QTest::keyClick(&f.window, Qt::Key_F5);
        QTRY_COMPARE(f.master.requestCount("GET", "/api/snapshot"), before + 1);
        // The refreshing state has to end once the answer is in, not just begin.
        QTRY_VERIFY(!f.screen->isRefreshing());
    }

    void switchWaiterLocksTheSession() {
        HomeScreenFixture f;
        QVERIFY(f.ready);
        QCOMPARE(uitest::byKey<QLabel>(&f.window, "waiter_home_name")->text(),
                 QStringLiteral("Amina Benali"));
        QCOMPARE(uitest::byKey<QLabel>(&f.window, "waiter_home_store")->text(),
                 QStringLiteral("Bistro Test"));
        f.tap("switch_waiter_btn");
        // Checked without waiting, so the session must be locked by the time the tap returns.
        QVERIFY(!f.session->isAuthenticated());
    }

    // The other cards get their filter too, and it is their silence that the test is about: a
    // change to one table must not redraw its neighbours.
    void oneEventRepaintsOneCard() {
        // A fixed clock: no minute boundary repaints every seated card meanwhile.
        ZelvoClock::Pin pin(QDateTime::currentDateTime());
        // Locals are destroyed in reverse order, so the fixture goes before the pin and the clock
        // stands still for as long as the screen lives.
        HomeScreenFixture f;
        QVERIFY(f.ready);
        // The first paints are done before the count starts.
        QVERIFY(zelvotest::letTimersFire(std::chrono::milliseconds(50)));
        // Declared after the fixture and so destroyed before it. Qt drops an event filter when its
        // object is destroyed, so the cards are not left with a dangling one.
        PaintCounter counter;
        QStringList ids = f.shownCards();
        for (const QString &id : ids) f.card(id)->installEventFilter(&counter);
        // The table goes from being cleared to occupied with two guests, which changes its view
        // and so requires a repaint, but leaves its place in the unfiltered grid.
        QJsonObject t5 = tableJson("t5", "f2", "T5", "occupied", 2);
        t5.insert("guest_count", 2);
        f.master.push("TABLE_UPDATED", QJsonObject{{"table", t5}});
        QTRY_COMPARE(f.card("t5")->view().status, TableStatus::occupied);
        QTRY_VERIFY(counter.painted.contains(QStringLiteral("table_card_t5")));
        // Whatever else the event would repaint, queued or on a short timer, has run.
        QVERIFY(zelvotest::letTimersFire(std::chrono::milliseconds(50)));
        // The card may paint more than once for one event; the test limits which cards paint, not
        // how often.
        counter.painted.removeDuplicates();
        QCOMPARE(counter.painted, QStringList{"table_card_t5"});
        // The same card object, reused by id.
        QCOMPARE(f.shownCards(), ids);
    }

    // The seats are the suggestion, held between 1 and 8. A table with 12 seats starts at 8,
    // although larger numbers can still be chosen in the sheet.
    void coversStart_data() {
        QTest::addColumn<int>("seats");
        QTest::addColumn<int>("start");
        QTest::newRow("0 seats") << 0 << 1;
        QTest::newRow("6 seats") << 6 << 6;
        QTest::newRow("12 seats") << 12 << 8;
    }
    void coversStart() {
        QFETCH(int, seats);
        QFETCH(int, start);
        QCOMPARE(CoversPickerSheet::initialCovers(seats), start);
    }

    // The sheet is built alone, without a host or a client, and _select is called directly to
    // reach numbers that have no tile.
    void coversLargeGroupAndLayout() {
        CoversPickerSheet sheet(RestaurantTable({.id = "t", .numberOrName = "T9", .seats = 8}),
                                QSize(1280, 800));
        QCOMPARE(sheet.selectedCovers(), 8);
        auto *chip = sheet.findChild<QLabel *>("covers_large_group_chip");
        // The sheet is never shown here, so isVisible would be false for every child. isHidden
        // tells whether the chip itself was hidden.
        QVERIFY(chip->isHidden());
        sheet._select(9);
        QVERIFY(!chip->isHidden());
        QCOMPARE(chip->text(), QStringLiteral("9 couv."));
        // Nine has no tile, so the chip takes over and none of the eight tiles may stay marked.
        for (int n = 1; n <= 8; ++n)
            QVERIFY(!sheet.findChild<QWidget *>(QStringLiteral("covers_tile_%1").arg(n))
                         ->property("selected")
                         .toBool());
        sheet._select(8);
        QVERIFY(sheet.findChild<QWidget *>("covers_tile_8")->property("selected").toBool());
        // One more than the maximum is cut to 30, and at that limit plus is disabled, as minus is
        // at 1.
        sheet._select(31);
        QCOMPARE(sheet.selectedCovers(), 30);
        QVERIFY(!sheet.findChild<QWidget *>("covers_plus_btn")->isEnabled());
        // Width and height are separate conditions. At the same height of 460 a width of 600 gives
        // one row and 559 does not, while 1280 by 800 is wide enough and still does not use one.
        QVERIFY(CoversPickerSheet(RestaurantTable(RestaurantTable::Args{}), QSize(600, 460)).isSingleRow());
        QVERIFY(!CoversPickerSheet(RestaurantTable(RestaurantTable::Args{}), QSize(559, 460)).isSingleRow());
        QVERIFY(!CoversPickerSheet(RestaurantTable(RestaurantTable::Args{}), QSize(1280, 800)).isSingleRow());
    }

    // Each pair of widths lies on the two sides of a step: 619 and 620 around the change to three
    // columns, 979 and 980 around the change to four.
    void gridGeometry_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("619") << 619 << 2;
        QTest::newRow("620") << 620 << 3;
        QTest::newRow("979") << 979 << 3;
        QTest::newRow("980") << 980 << 4;
    }
    void gridGeometry() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(WaiterTableGrid::columnsFor(width), columns);
        // The tile grows with the text scale, but not evenly: from 1.0 to 1.5 it gains 24, from
        // 1.5 to 2.0 only 14.4. QCOMPARE on doubles is fuzzy, so 242.4 need not match to the last
        // bit.
        QCOMPARE(WaiterTableGrid::tileHeightFor(1.0), 204.0);
        QCOMPARE(WaiterTableGrid::tileHeightFor(1.5), 228.0);
        QCOMPARE(WaiterTableGrid::tileHeightFor(2.0), 242.4);
    }
};

// Supplies main with a QApplication, which widgets need. The class is declared in a source file,
// so its moc output has to be included below.
QTEST_MAIN(TestHomeScreen)
#include "tst_homescreen.moc"
