// Pushed table, open-tab and catalogue events, each with a good and a
// malformed payload, through the dispatcher (one notification per applied
// event, none for a dropped or failed one), and one round trip with the fake
// master.
#include "LiveStateTestKit.h"

#include "FakeMaster.h"

#include <QJsonArray>

using namespace livestatetest;
using Client = ZelvoSatelliteClient;
using Access = ZelvoSatelliteClientTestAccess;

namespace {

// Writes each table as "id:status" in the client's own order, so one list compare checks which
// tables exist, their order and their status together.
QStringList tableIds(const Client &c) {
    QStringList out;
    for (const auto &t : c.tables()) out << t.id() + ":" + TableStatuses::name(t.status());
    return out;
}

// Two products share the ref "B", so an update by ref has to reach both. Product 13 is given no
// stock, which shows as 0 in the expected strings further down.
QList<Product> catalogue() {
    return {Product({.id = 7, .ref = "A", .label = "Steak", .priceTtc = 20, .priceHt = 18, .stockReel = 3}),
            Product({.id = 12, .ref = "B", .label = "Pizza", .priceTtc = 12, .priceHt = 10, .stockReel = 9}),
            Product({.id = 13, .ref = "B", .label = "Pizza XL", .priceTtc = 16, .priceHt = 14})};
}

} // namespace

// Each test builds its own ClientHarness, so no client state passes from one to the next. Inside a
// test the steps build on each other: moving or adding a dispatch changes the lists and counts
// expected after it.
class TestTableEvents : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and after each data row, when the harness local
    // to that run is already destroyed.
    void cleanup() { drainEvents(); }

    void tableUpdated() {
        ClientHarness h;
        Client &c = *h.client;
        Access a(c);
        // Neither table has a status in its JSON; they read as free, as the first compare shows
        // for T2.
        a.setTables({RestaurantTable::fromMap(parseObject(R"({"id": "T1"})")),
                     RestaurantTable::fromMap(parseObject(R"({"id": "T2"})"))});
        a.setReadyAlertTableIds({"T1", "T2"});
        // Attached after the seeding, so the count starts at 0 and covers the dispatches only.
        QSignalSpy changed(&c, &Client::changed);

        // Known id: replaced in place; the table keeps its ready alert while occupied.
        a.dispatch("TABLE_UPDATED", parseObject(R"({"table": {"id": "T1", "status": "occupied"}})"));
        QCOMPARE(tableIds(c), (QStringList{"T1:occupied", "T2:free"}));
        QCOMPARE(a.readyAlertTableIds(), (QStringList{"T1", "T2"}));
        // New id: appended; a `table` that is not an object: the payload is the table.
        a.dispatch("TABLE_UPDATED", parseObject(R"({"table": "x", "id": "T3", "status": "occupied"})"));
        // The text under `table` is passed over, T3 is read from the top level of the payload, and
        // the new table lands at the end of the list.
        QCOMPARE(tableIds(c), (QStringList{"T1:occupied", "T2:free", "T3:occupied"}));
        // Coming back free clears its ready alert.
        a.dispatch("TABLE_UPDATED", parseObject(R"({"id": "T1", "status": "free"})"));
        // Only the table named in the event loses its alert: T2 has been free all along and keeps
        // its own.
        QCOMPARE(a.readyAlertTableIds(), QStringList{"T2"});
        QCOMPARE(changed.count(), 3);

        // Ignored payloads still notify.
        a.dispatch("TABLE_UPDATED", parseObject(R"({"table": {"id": ""}})"));
        a.dispatch("TABLE_UPDATED", parseObject(R"({"status": "free"})"));
        a.dispatch("TABLE_UPDATED", QJsonArray{1});
        a.dispatch("TABLE_UPDATED", QJsonValue("T1"));
        a.dispatch("TABLE_UPDATED", QJsonValue(QJsonValue::Undefined));
        // Five payloads without a usable table id (blank, absent, a list, a text, undefined) take
        // the count from 3 to 8, while the three tables stay.
        QCOMPARE(changed.count(), 8);
        QCOMPARE(c.tables().size(), 3);

        // A table its reader rejects: nothing changes and nothing is notified.
        DebugCapture debug;
        // T2 is a known table, but `seats` is a text, so the read fails before anything is stored
        // or notified. The capture has to exist before this dispatch to hold the message checked
        // below.
        a.dispatch("TABLE_UPDATED", parseObject(R"({"table": {"id": "T2", "seats": "four"}})"));
        QCOMPARE(changed.count(), 8);
        QCOMPARE(tableIds(c), (QStringList{"T1:free", "T2:free", "T3:occupied"}));
        QVERIFY(debug.containsText("[ZelvoSatelliteClient] Failed parsing WS message: "));
    }

    // A payload with list keys is applied key by key. `tables` replaces the whole list, so T1
    // goes, and the single `table` T9 beside it is not added.
    void tableUpdatedWithListsIsAPartialSnapshot() {
        ClientHarness h;
        Client &c = *h.client;
        Access a(c);
        a.setTables({RestaurantTable::fromMap(parseObject(R"({"id": "T1"})"))});
        a.dispatch("TABLE_UPDATED", parseObject(R"({"tables": [{"id": "T5"}, {"id": "T6"}],
                                                  "kitchen_orders": [{"id": "K1", "table_id": "T5"}],
                                                  "table": {"id": "T9"}})"));
        QCOMPARE(tableIds(c), (QStringList{"T5:free", "T6:free"}));
        QCOMPARE(c.kitchenOrders().size(), 1);
        // An empty list is still a list: it clears T5 and T6 instead of counting as a missing key.
        a.dispatch("TABLE_UPDATED", parseObject(R"({"tables": []})"));
        QVERIFY(c.tables().isEmpty());
        a.dispatch("TABLE_UPDATED", parseObject(R"({"floors": [{"id": "F1"}]})"));
        QCOMPARE(c.floors().size(), 1);
    }

    // Deleting a tab must clear its items, its header, its version and the ready alert of its
    // table together; the first dispatch checks all four for T4.
    void openTabDeleted() {
        ClientHarness h;
        Client &c = *h.client;
        Access a(c);
        a.upsertOpenTab(parseObject(R"({"table_id": "T4", "id": "tab-4", "tab_version": 3, "items": []})"));
        a.upsertOpenTab(parseObject(R"({"table_id": "T5", "id": "tab-5", "tab_version": 2})"));
        a.setReadyAlertTableIds({"T4", "T5", "T6"});
        QSignalSpy changed(&c, &Client::changed);

        // The blanks around the id are trimmed before the lookup, so " T4 " finds T4.
        a.dispatch("OPEN_TAB_DELETED", parseObject(R"({"table_id": " T4 "})"));
        QVERIFY(!c.openTableItems().contains("T4") && !a.openTabHeaders().contains("T4"));
        QVERIFY(!c.openTableVersionFor("T4"));
        QCOMPARE(a.readyAlertTableIds(), (QStringList{"T5", "T6"}));
        // By the tab's own id.
        a.dispatch("OPEN_TAB_DELETED", parseObject(R"({"id": "tab-5"})"));
        // The payload has no table id here, so T5 has to be found from the tab that carries the id
        // "tab-5"; its alert goes with it.
        QVERIFY(!c.openTableItems().contains("T5"));
        QCOMPARE(a.readyAlertTableIds(), QStringList{"T6"});
        // A table id without a tab still clears its alert; an unknown id changes nothing.
        a.dispatch("OPEN_TAB_DELETED", parseObject(R"({"table_id": "T6"})"));
        QVERIFY(a.readyAlertTableIds().isEmpty());
        a.upsertOpenTab(parseObject(R"({"table_id": "T7"})"));
        a.dispatch("OPEN_TAB_DELETED", parseObject(R"({"id": "nothing"})"));
        QVERIFY(c.openTableItems().contains("T7"));
        // Four object payloads give four notifications, the unknown id included. The direct
        // upsertOpenTab of T7 in between adds none.
        QCOMPARE(changed.count(), 4);
        // A bare text is dropped without a notification, unlike TABLE_UPDATED, which notifies for
        // one.
        a.dispatch("OPEN_TAB_DELETED", QJsonValue("T7"));
        QCOMPARE(changed.count(), 4);
        QVERIFY(c.openTableItems().contains("T7"));
    }

    // The groups come either as a bare list or under `modifier_groups`, and both forms replace the
    // whole list: G1 and G2 are gone once G3 arrives.
    void modifiersUpdated() {
        ClientHarness h;
        Client &c = *h.client;
        Access a(c);
        QSignalSpy changed(&c, &Client::changed);
        a.dispatch("MODIFIERS_UPDATED", QJsonDocument::fromJson(R"([{"id": "G1"}, {"id": "G2"}])").array());
        QCOMPARE(c.modifierGroups().size(), 2);
        a.dispatch("MODIFIERS_UPDATED",
                   parseObject(R"({"modifier_groups": [{"id": "G3", "is_required": false}]})"));
        QCOMPARE(c.modifierGroups().size(), 1);
        QCOMPARE(c.modifierGroups().at(0).isRequired(), false);
        // Without the key, or not a list: the groups stay; every payload notifies.
        a.dispatch("MODIFIERS_UPDATED", parseObject(R"({"groups": []})"));
        a.dispatch("MODIFIERS_UPDATED", QJsonValue("x"));
        QCOMPARE(c.modifierGroups().size(), 1);
        QCOMPARE(changed.count(), 4);
        // An option its reader rejects: the groups stay, no notification.
        a.dispatch("MODIFIERS_UPDATED",
                   parseObject(R"({"modifier_groups": [{"id": "G4", "modifiers": [{"max_qty": "2"}]}]})"));
        // The text "2" for `max_qty` fails the whole payload, so G4 is not stored even in part and
        // the count stays at 4.
        QCOMPARE(c.modifierGroups().at(0).id(), QString("G3"));
        QCOMPARE(changed.count(), 4);
        // An empty bare list is a valid payload and removes the last group.
        a.dispatch("MODIFIERS_UPDATED", QJsonArray{});
        QVERIFY(c.modifierGroups().isEmpty());
    }

    // Each row starts from the full catalogue. The expected text lists every product, so a change
    // to the wrong one fails as well.
    void stockUpdated_data() {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("expected"); // id:label:ttc:ht:stock of each product
        const QString untouched = "7:Steak:20:18:3|12:Pizza:12:10:9|13:Pizza XL:16:14:0";
        QTest::newRow("stock as text") << R"({"productId": 12, "stock_reel": "4.5"})"
                                       << "7:Steak:20:18:3|12:Pizza:12:10:4.5|13:Pizza XL:16:14:0";
        // The ref is trimmed to "B" and matches products 12 and 13. An empty label is applied as
        // given, which leaves nothing between the colons.
        QTest::newRow("ref matches every product with it") << R"({"ref": " B ", "newStock": 1, "label": ""})"
                                                           << "7:Steak:20:18:3|12::12:10:1|13::16:14:1";
        // The text "7" matches the numeric id, and the HT price stays at 18 when only the TTC
        // price is sent.
        QTest::newRow("id text and TTC only") << R"({"product_id": "7", "priceTtc": 22})"
                                              << "7:Steak:22:18:3|12:Pizza:12:10:9|13:Pizza XL:16:14:0";
        // `productId` 7 wins over `product_id` 12. The null `stockReel` is skipped, so `newStock`
        // 2 is taken before `stock_reel` 5, and the HT price becomes 17.
        QTest::newRow("first of each key chain")
            << R"({"productId": 7, "product_id": 12, "stockReel": null, "newStock": 2, "stock_reel": 5, "price_ht": 17})"
            << "7:Steak:20:17:2|12:Pizza:12:10:9|13:Pizza XL:16:14:0";
        // Only a JSON true asks for a refresh; with 1 the other fields are applied as usual and
        // the stock drops to 0.
        QTest::newRow("refresh flag 1 is no refresh")
            << R"({"refresh_catalog": 1, "productId": 7, "stockReel": 0})"
            << "7:Steak:20:18:0|12:Pizza:12:10:9|13:Pizza XL:16:14:0";
        QTest::newRow("unknown id") << R"({"productId": 99, "stockReel": 1})" << untouched;
        QTest::newRow("no id and blank ref") << R"({"ref": "  ", "stockReel": 1})" << untouched;
        // 7.5 is not cut down to 7, which would have hit the steak.
        QTest::newRow("fractional id") << R"({"productId": 7.5, "stockReel": 1})" << untouched;
        // With a true flag the product fields beside it are ignored: the stock stays at 3 and one
        // refreshSnapshot call is expected instead.
        QTest::newRow("refresh only")
            << R"({"refresh_catalog": true, "productId": 7, "stockReel": 0})" << untouched;
    }
    void stockUpdated() {
        QFETCH(QString, payload);
        QFETCH(QString, expected);
        ClientHarness h;
        Client &c = *h.client;
        Access a(c);
        a.setProducts(catalogue());
        QSignalSpy changed(&c, &Client::changed);
        a.dispatch("STOCK_UPDATED", QJsonDocument::fromJson(payload.toUtf8()).object());
        QStringList got;
        for (const Product &p : c.products()) {
            got << QStringList{QString::number(p.id()), p.label(), QString::number(p.priceTtc()),
                               QString::number(p.priceHt()), QString::number(p.stockReel())}
                       .join(":");
        }
        QCOMPARE(got.join("|"), expected);
        QCOMPARE(changed.count(), 1);
        // The expected call count is read from the raw payload text, and only the refresh row
        // holds the word "true". A new row with that word anywhere would expect a refresh too.
        QCOMPARE(a.hookCalls("refreshSnapshot"), payload.contains("true") ? 1 : 0);
    }

    void stockUpdatedIgnoresNonObjects() {
        ClientHarness h;
        Access a(*h.client);
        QSignalSpy changed(h.client.get(), &Client::changed);
        a.dispatch("STOCK_UPDATED", QJsonArray{});
        a.dispatch("PRODUCT_86_UPDATED", QJsonValue(7));
        QCOMPARE(changed.count(), 0);
    }

    // `before` is the flag product 7 starts with and `marked` the one expected after the event.
    // The clearing rows start from true, so that a payload without effect fails them.
    void product86Updated_data() {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("before");
        QTest::newRow("is86 1 marks") << R"({"product_id": 7, "is86": 1})" << true << false;
        QTest::newRow("is_86 true marks, id as text")
            << R"({"productId": "7", "is_86": true})" << true << false;
        QTest::newRow("no flag clears") << R"({"product_id": 7})" << false << true;
        // A text is not taken as a flag, even "true", so the mark is cleared as if the key were
        // absent.
        QTest::newRow("text true clears") << R"({"product_id": 7, "is_86": "true"})" << false << true;
        QTest::newRow("id 0 changes nothing") << R"({"product_id": 0, "is86": 1})" << false << false;
        QTest::newRow("id not a number changes nothing")
            << R"({"product_id": "x", "is86": 1})" << true << true;
    }
    void product86Updated() {
        QFETCH(QString, payload);
        QFETCH(bool, marked);
        QFETCH(bool, before);
        ClientHarness h;
        Client &c = *h.client;
        Access a(c);
        QList<Product> products = catalogue();
        products[0] = products[0].copyWith({.is86 = before});
        a.setProducts(products);
        a.dispatch("PRODUCT_86_UPDATED", QJsonDocument::fromJson(payload.toUtf8()).object());
        QCOMPARE(c.products().at(0).is86(), marked);
        QCOMPARE(c.products().at(1).is86(), false);
    }

    // The real link: the snapshot of the authentication answer, then pushed events.
    void roundTripWithTheFakeMaster() {
        // Declared before the harness, so it is destroyed after the client that is connected to
        // it.
        FakeMaster master;
        const QJsonObject snapshot = parseObject(R"({"tables": [{"id": "T1"}, {"id": "T2"}],
            "open_order_tabs": [{"table_id": "T2", "tab_version": 3}]})");
        master.on("POST", "/api/mesh/auth").json(200, fakemaster::authOk({.snapshot = snapshot}));
        ClientHarness h;
        Client &c = *h.client;
        QSignalSpy changed(&c, &Client::changed);
        [[maybe_unused]] auto connecting = c.connectToMaster(master.host(), master.port());
        QTRY_COMPARE(c.connectionState(), SatelliteConnectionState::connected);
        // Checked without waiting: the snapshot must already be applied by the time the state
        // reads connected.
        QCOMPARE(c.tables().size(), 2);
        QCOMPARE(c.openTableVersionFor("T2"), std::optional<qint64>(3));

        // Connecting notifies too, so the pushed events are counted from here.
        const int before = int(changed.count());
        master.push("TABLE_UPDATED", parseObject(R"({"table": {"id": "T1", "status": "occupied"}})"));
        QTRY_COMPARE(c.tables().at(0).status(), TableStatus::occupied);
        QCOMPARE(changed.count(), before + 1);
        master.push("OPEN_TAB_DELETED", parseObject(R"({"table_id": "T2"})"));
        QTRY_VERIFY(!c.openTableVersionFor("T2"));
        QCOMPARE(changed.count(), before + 2);
        master.push("OPEN_TAB_DELETED", QJsonValue("T2")); // dropped
        master.push("TABLE_UPDATED");                      // notified, nothing changes
        // The dropped event is pushed before the notified one, so the count goes up by one for the
        // two of them.
        QTRY_COMPARE(changed.count(), before + 3);
        c.dispose();
    }
};

QTEST_GUILESS_MAIN(TestTableEvents)
#include "tst_tableevents.moc"
