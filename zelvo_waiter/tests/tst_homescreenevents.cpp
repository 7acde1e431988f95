// The home screen taking in one table's change: what it shows afterwards is
// what a home screen built afresh on the same client shows (cards in order
// with their views, status counts, the 86 chip, the bottom badges), whether
// the change redid one card or, when it moved the grid, everything.
#include "HomeScreenFixture.h"
#include "utils/ZelvoClock.h"
#include "widgets/home/WaiterChip.h"
#include "widgets/home/WaiterNavBar.h"
#include "widgets/home/WaiterTableCard.h"
#include "widgets/home/WaiterTableGrid.h"

#include <QTest>

using namespace waitertest;

namespace {

// What one home screen shows, as values to compare.
struct Shown {
    // Card ids in grid order; views runs parallel to it, one view for each id.
    QStringList order;
    QList<WaiterTableCardView> views;
    // One entry for each status filter, in the order of WaiterStatusFilters::all. It is empty when
    // the chip is missing or has no count, which keeps that apart from a count of 0.
    QList<std::optional<int>> counts;
    // Empty when the 86 chip is hidden or missing.
    QString label86;
    int mine = 0;
    int ready = 0;

    // The defaulted operator compares all fields, so a field added later takes part in the
    // comparison without further work.
    bool operator==(const Shown &) const = default;
};

// Reads everything from the widgets by object name and changes nothing. It takes just a screen, so
// the one under test and the one built for comparison go through the same code.
Shown shownBy(WaiterHomeScreen *screen) {
    Shown s;
    s.order = screen->grid()->order();
    for (const QString &id : std::as_const(s.order)) s.views << screen->grid()->cardFor(id)->view();
    for (WaiterStatusFilter filter : WaiterStatusFilters::all) {
        const auto *chip = screen->findChild<WaiterChip *>(QStringLiteral("status_filter_") +
                                                           WaiterStatusFilters::name(filter));
        s.counts << (chip ? chip->count() : std::nullopt);
    }
    // isHidden looks at the chip's own state. isVisible would also depend on the parents, and the
    // comparison screen is never shown.
    if (const auto *chip86 = screen->findChild<WaiterChip *>(QStringLiteral("waiter_home_86_alert_chip")))
        s.label86 = chip86->isHidden() ? QString() : chip86->text();
    if (const auto *tab = screen->findChild<WaiterNavTab *>(QStringLiteral("nav_tab_mes_tables")))
        s.mine = tab->badgeCount();
    if (const auto *tab = screen->findChild<WaiterNavTab *>(QStringLiteral("nav_tab_passe_pret")))
        s.ready = tab->badgeCount();
    return s;
}

// Works on a copy: given fields replace those of the same name or are added, and the base record
// can be used again for the next row.
QJsonObject withTable(const QJsonObject &table, const QJsonObject &fields) {
    QJsonObject out = table;
    for (auto it = fields.begin(); it != fields.end(); ++it) out.insert(it.key(), it.value());
    return out;
}

} // namespace

// Both tests push events through the fake master and look at the receiving side: the first at the
// finished screen, the second at what the client says during its change signal.
class TestHomeScreenEvents : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { uitest::drainEvents(); }

    // Rows fall into three groups: the card stays and only its content changes, the card enters or
    // leaves the grid because of a filter, a floor or a new table, and the access mode changes
    // what the waiter may see. Each row sends the complete table record, so fields left out are
    // missing from the message too.
    void oneTableChangeShowsWhatAWholeRefreshShows_data() {
        QTest::addColumn<QString>("mode");   // table access mode of the snapshot, "" for the default
        QTest::addColumn<QString>("filter"); // status filter chosen first
        QTest::addColumn<QString>("floor");  // floor pill chosen first, "" for every floor
        QTest::addColumn<QJsonObject>("table");
        // This record and the next belong to the waiter signed in, so a row that hands one to
        // Karim also touches the count of her own tables.
        const QJsonObject t2 = withTable(tableJson("t2", "f1", "T2", "occupied", 4),
                                         {{"waiter_name", "Amina Benali"}, {"active_waiter_id", 12}});
        const QJsonObject t4 = withTable(tableJson("t4", "f2", "T4", "billRequested", 2),
                                         {{"waiter_name", "Amina Benali"}, {"active_waiter_id", 12}});
        QTest::newRow("more guests") << ""
                                     << "all"
                                     << "" << withTable(t2, {{"guest_count", 4}, {"total_amount", 48}});
        QTest::newRow("another waiter takes it")
            << ""
            << "all"
            << "" << withTable(t2, {{"waiter_name", "Karim"}, {"active_waiter_id", 7}});
        QTest::newRow("the ready table is freed") << ""
                                                  << "all"
                                                  << "" << tableJson("t4", "f2", "T4", "free", 2);
        QTest::newRow("a free table is seated")
            << ""
            << "all"
            << ""
            << withTable(tableJson("t1", "f1", "T1", "occupied", 4),
                         {{"waiter_name", "Karim"}, {"active_waiter_id", 7}});
        QTest::newRow("seated under the free filter: it leaves the grid")
            << ""
            << "free"
            << "" << withTable(tableJson("t1", "f1", "T1", "occupied", 4), {{"guest_count", 2}});
        QTest::newRow("freed under the occupied filter") << ""
                                                         << "occupied"
                                                         << "" << tableJson("t2", "f1", "T2", "free", 4);
        // With the first floor chosen, the table changes only its floor id. Its status stays free,
        // but its card has to go.
        QTest::newRow("moved off the floor shown")
            << ""
            << "all"
            << "floor_pill_f1" << tableJson("t1", "f2", "T1", "free", 4);
        // No card exists for this id, so the change cannot be handled by updating one.
        QTest::newRow("a table the master just added") << ""
                                                       << "all"
                                                       << "" << tableJson("t9", "f1", "T9", "free", 4);
        QTest::newRow("locked mode: another waiter takes mine")
            << "visible_locked"
            << "all"
            << "" << withTable(t2, {{"waiter_name", "Karim"}, {"active_waiter_id", 7}});
        QTest::newRow("locked mode: the ready table goes to another waiter")
            << "visible_locked"
            << "all"
            << "" << withTable(t4, {{"waiter_name", "Karim"}, {"active_waiter_id", 7}});
        // In this mode the table is expected to drop out of view together with its ticket, so the
        // ready badge is part of the comparison.
        QTest::newRow("hidden mode: the ready table goes to another waiter")
            << "hide_others"
            << "all"
            << "" << withTable(t4, {{"waiter_name", "Karim"}, {"active_waiter_id", 7}});
        QTest::newRow("hidden mode: a free table is seated by another waiter")
            << "hide_others"
            << "all"
            << ""
            << withTable(tableJson("t1", "f1", "T1", "occupied", 4),
                         {{"waiter_name", "Karim"}, {"active_waiter_id", 7}});
    }
    void oneTableChangeShowsWhatAWholeRefreshShows() {
        QFETCH(QString, mode);
        QFETCH(QString, filter);
        QFETCH(QString, floor);
        QFETCH(QJsonObject, table);
        // A still clock: the seated minutes do not move between the two screens.
        ZelvoClock::Pin pin(QDateTime::currentDateTime());
        QJsonObject snapshot = homeSnapshot();
        if (!mode.isEmpty()) {
            snapshot.insert("waiter_table_access_mode", mode);
            // The ready ticket shows to the waiter through its table alone.
            QJsonArray tickets = snapshot.value("kitchen_orders").toArray();
            // QJsonArray and QJsonObject hand out copies. The edited ticket must be put back into
            // the array and the array into the snapshot, or the change would be lost.
            QJsonObject ticket = tickets.at(0).toObject();
            ticket.insert("server_name", "Youssef");
            tickets.replace(0, ticket);
            snapshot.insert("kitchen_orders", tickets);
        }
        HomeScreenFixture f(snapshot);
        QVERIFY(f.ready);
        f.tap(QStringLiteral("status_filter_") + filter);
        if (!floor.isEmpty()) f.tap(floor);
        // Taken after the filter and the floor are set, so that a difference found at the end
        // comes from the event and not from the taps.
        const Shown before = shownBy(f.screen);

        f.master.push("TABLE_UPDATED", QJsonObject{{"table", table}});
        // The first half guards the second: the table that is new to the client has no record
        // until the event has arrived, and the lookup would give nothing to read a status from.
        QTRY_VERIFY(f.client->tableById(table.value("id").toString()) &&
                    f.client->tableById(table.value("id").toString())->status() ==
                        TableStatuses::fromString(table.value("status").toString()));
        f.settle();

        WaiterHomeScreen::Options options;
        options.animations = false;
        // Built after the event on the same client and session, so it has no earlier cards to
        // update and shows the state as worked out from the start.
        WaiterHomeScreen fresh(f.client.get(), f.session.get(), options);
        // The filter and the floor belong to the screen, not to the client. Without copying both,
        // the two screens would differ for reasons that have nothing to do with the event.
        fresh.setStatusFilter(f.screen->statusFilter());
        fresh.setSelectedFloorId(f.screen->selectedFloorId());
        const Shown after = shownBy(f.screen);
        const Shown expected = shownBy(&fresh);
        QCOMPARE(after.order, expected.order);
        // The orders were compared first, so both lists have the same length and the index is
        // valid in each. Going card by card lets a failure name the table.
        for (int i = 0; i < expected.views.size(); ++i)
            QVERIFY2(after.views.at(i) == expected.views.at(i), qPrintable(expected.order.at(i)));
        QCOMPARE(after.counts, expected.counts);
        QCOMPARE(after.label86, expected.label86);
        QCOMPARE(after.mine, expected.mine);
        QCOMPARE(after.ready, expected.ready);
        // The event did change what is shown (the row would prove nothing otherwise).
        QVERIFY(!(before == after));
    }

    // Only that table's record changed: the client says so while it notifies,
    // and nothing else; any other event leaves the scope open.
    void theClientNamesTheTablesThatAloneChanged_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QJsonObject>("payload");
        QTest::addColumn<QStringList>("scope"); // {"*"}: anything may have changed
        QTest::newRow("a known table")
            << "TABLE_UPDATED" << QJsonObject{{"table", tableJson("t2", "f1", "T2", "free", 4)}}
            << QStringList{"t2"};
        QTest::newRow("an unknown table")
            << "TABLE_UPDATED" << QJsonObject{{"table", tableJson("t9", "f1", "T9", "free", 4)}}
            << QStringList{"*"};
        QTest::newRow("tables as a list")
            << "TABLE_UPDATED" << QJsonObject{{"tables", QJsonArray{tableJson("t2", "f1", "T2", "free", 4)}}}
            << QStringList{"*"};
        QTest::newRow("a ticket") << "KITCHEN_ORDER_BUMPED"
                                  << QJsonObject{{"order_id", "k1"}, {"status", "served"}}
                                  << QStringList{"*"};
    }
    void theClientNamesTheTablesThatAloneChanged() {
        QFETCH(QString, event);
        QFETCH(QJsonObject, payload);
        QFETCH(QStringList, scope);
        HomeScreenFixture f;
        QVERIFY(f.ready);
        // One entry for each change signal. An open scope is stored as "*", so it cannot be
        // confused with an empty list of tables.
        QList<QStringList> seen;
        // The scope has to be read inside the slot, because it is closed again once the
        // notification is over.
        connect(f.client.get(), &ZelvoSatelliteClient::changed, this,
                [&] { seen << f.client->changedTablesOnly().value_or(QStringList{"*"}); });
        f.master.push(event, payload);
        QTRY_VERIFY(!seen.isEmpty());
        // Only the first signal after the push is compared; later ones may follow from other
        // causes.
        QCOMPARE(seen.first(), scope);
        // Outside a notification the scope is always open.
        QVERIFY(!f.client->changedTablesOnly());
    }
};

// This test has its own main and so runs as a program separate from the other home screen test.
QTEST_MAIN(TestHomeScreenEvents)
#include "tst_homescreenevents.moc"
