// Pushed table, open-tab and catalogue events, each with a good and a
// malformed payload, through the dispatcher (one notification per applied
// event, none for a dropped or failed one), and one round trip with the fake
// master.
#include "StateTestKit.h"

#include "state/KitchenEvents.h"
#include "state/OpenTabReader.h"
#include "state/SnapshotApplier.h"
#include "state/TableEvents.h"

#include <QJsonArray>

using namespace statetest;
using namespace Qt::StringLiterals;

namespace {

// Renders the tables as "id:status" in list order, so one comparison covers the ids, the statuses
// and the positions.
QStringList tableIds(const MasterState &state) {
    QStringList out;
    for (const auto &t : state.tables()) out << t.id() + ":" + TableStatuses::name(t.status());
    return out;
}

// Products 12 and 13 share the ref "B" on purpose, so that a lookup by ref has two matches.
// Product 13 sets no stock, which reads as 0 in the expected texts.
QList<Product> catalogue() {
    return {Product({.id = 7, .ref = "A", .label = "Steak", .priceTtc = 20, .priceHt = 18, .stockReel = 3}),
            Product({.id = 12, .ref = "B", .label = "Pizza", .priceTtc = 12, .priceHt = 10, .stockReel = 9}),
            Product({.id = 13, .ref = "B", .label = "Pizza XL", .priceTtc = 16, .priceHt = 14})};
}

} // namespace

// The events under test go through h.dispatch, and the notification count runs on through a whole
// test, so inserting a dispatch shifts every later count in it. Where h.apply appears, it only
// prepares state and does not add to the count.
class TestTableEvents : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { drainEvents(); }

    // One state goes through the whole sequence: replace, append, free, ignored payloads, then a
    // rejected table.
    void tableUpdated() {
        StateHarness h;
        // Neither table sends a status; both then read as free, which the T2 entries below rely
        // on.
        h.state.setTables({RestaurantTable::fromMap(parseObject(R"({"id": "T1"})")),
                           RestaurantTable::fromMap(parseObject(R"({"id": "T2"})"))});
        h.state.setReadyAlertTableIds({"T1", "T2"});

        // Known id: replaced in place; the table keeps its ready alert while occupied.
        h.dispatch("TABLE_UPDATED", parseObject(R"({"table": {"id": "T1", "status": "occupied"}})"));
        // T1 stays first, so the update did not remove it and append it again.
        QCOMPARE(tableIds(h.state), (QStringList{"T1:occupied", "T2:free"}));
        QCOMPARE(h.state.readyAlertTableIds().values(), (QStringList{"T1", "T2"}));
        // New id: appended; a `table` that is not an object: the payload is the table.
        h.dispatch("TABLE_UPDATED", parseObject(R"({"table": "x", "id": "T3", "status": "occupied"})"));
        // The text under "table" is passed over, and id and status are taken from the payload
        // itself.
        QCOMPARE(tableIds(h.state), (QStringList{"T1:occupied", "T2:free", "T3:occupied"}));
        // Coming back free clears its ready alert.
        h.dispatch("TABLE_UPDATED", parseObject(R"({"id": "T1", "status": "free"})"));
        QCOMPARE(h.state.readyAlertTableIds().values(), QStringList{"T2"});
        QCOMPARE(h.notifications, 3);

        // Ignored payloads still notify.
        h.dispatch("TABLE_UPDATED", parseObject(R"({"table": {"id": ""}})"));
        h.dispatch("TABLE_UPDATED", parseObject(R"({"status": "free"})"));
        h.dispatch("TABLE_UPDATED", QJsonArray{1});
        h.dispatch("TABLE_UPDATED", QJsonValue("T1"));
        h.dispatch("TABLE_UPDATED", QJsonValue(QJsonValue::Undefined));
        // Three applied events plus the five ignored ones above. Here an array, a plain text and
        // an undefined value count as handled, which differs from OPEN_TAB_DELETED and
        // STOCK_UPDATED.
        QCOMPARE(h.notifications, 8);
        QCOMPARE(h.state.tables().size(), 3);

        // A table its reader rejects: nothing changes and nothing is notified.
        DebugCapture debug;
        // The seats value is text, so reading the table fails before the known T2 is replaced.
        h.dispatch("TABLE_UPDATED", parseObject(R"({"table": {"id": "T2", "seats": "four"}})"));
        QCOMPARE(h.notifications, 8);
        QCOMPARE(tableIds(h.state), (QStringList{"T1:free", "T2:free", "T3:occupied"}));
        // The dispatcher absorbs the failure and logs it, so a rejected event can be noticed only
        // through this message.
        QVERIFY(debug.containsText("[ZelvoSatelliteClient] Failed parsing WS message: "));
    }

    // When the payload carries whole lists, they are applied as in a snapshot instead of the
    // single table.
    void tableUpdatedWithListsIsAPartialSnapshot() {
        StateHarness h;
        h.state.setTables({RestaurantTable::fromMap(parseObject(R"({"id": "T1"})"))});
        h.dispatch("TABLE_UPDATED", parseObject(R"({"tables": [{"id": "T5"}, {"id": "T6"}],
                                                  "kitchen_orders": [{"id": "K1", "table_id": "T5"}],
                                                  "table": {"id": "T9"}})"));
        // The list replaced T1 completely, and the "table" entry T9 sent beside it was not added.
        QCOMPARE(tableIds(h.state), (QStringList{"T5:free", "T6:free"}));
        QCOMPARE(h.state.kitchenOrders().size(), 1);
        h.dispatch("TABLE_UPDATED", parseObject(R"({"tables": []})"));
        // An empty list still counts as a list and clears the tables; it is not treated as an
        // absent key.
        QVERIFY(h.state.tables().isEmpty());
        h.dispatch("TABLE_UPDATED", parseObject(R"({"floors": [{"id": "F1"}]})"));
        QCOMPARE(h.state.floors().size(), 1);
    }

    // A tab can be found by table id or by its own id. Either way its lines, header and version go
    // together with the ready alert of its table.
    void openTabDeleted() {
        StateHarness h;
        h.apply(&masterstate::applyOpenTabUpdated,
                parseObject(R"({"table_id": "T4", "id": "tab-4", "tab_version": 3, "items": []})"));
        h.apply(&masterstate::applyOpenTabUpdated,
                parseObject(R"({"table_id": "T5", "id": "tab-5", "tab_version": 2})"));
        // T6 gets an alert but no tab, for the case further down where only the alert is left to
        // clear.
        h.state.setReadyAlertTableIds({"T4", "T5", "T6"});

        h.dispatch("OPEN_TAB_DELETED", parseObject(R"({"table_id": " T4 "})"));
        // The id arrived as " T4 ", so it is trimmed before the lookup.
        QVERIFY(!h.state.openTableItems().contains("T4") && !h.state.openTabHeaders().contains("T4"));
        QVERIFY(!h.state.openTableVersionFor("T4"));
        QCOMPARE(h.state.readyAlertTableIds().values(), (QStringList{"T5", "T6"}));
        // By the tab's own id.
        h.dispatch("OPEN_TAB_DELETED", parseObject(R"({"id": "tab-5"})"));
        QVERIFY(!h.state.openTableItems().contains("T5"));
        // The event named only tab-5, so the alert could be cleared only by first finding the
        // table, T5, that holds this tab.
        QCOMPARE(h.state.readyAlertTableIds().values(), QStringList{"T6"});
        // A table id without a tab still clears its alert; an unknown id changes nothing.
        h.dispatch("OPEN_TAB_DELETED", parseObject(R"({"table_id": "T6"})"));
        QVERIFY(h.state.readyAlertTableIds().values().isEmpty());
        h.apply(&masterstate::applyOpenTabUpdated, parseObject(R"({"table_id": "T7"})"));
        h.dispatch("OPEN_TAB_DELETED", parseObject(R"({"id": "nothing"})"));
        QVERIFY(h.state.openTableItems().contains("T7"));
        // Four dispatches, four notifications: the deletion that matched no tab counts as well.
        QCOMPARE(h.notifications, 4);
        h.dispatch("OPEN_TAB_DELETED", QJsonValue("T7"));
        // A payload that is not an object is dropped without a notification, even though its text
        // is the id of an open table.
        QCOMPARE(h.notifications, 4);
        QVERIFY(h.state.openTableItems().contains("T7"));
    }

    // The groups come either as a bare list or under modifier_groups, and each accepted list
    // replaces the previous one as a whole.
    void modifiersUpdated() {
        StateHarness h;
        h.dispatch("MODIFIERS_UPDATED", QJsonDocument::fromJson(R"([{"id": "G1"}, {"id": "G2"}])").array());
        QCOMPARE(h.state.modifierGroups().size(), 2);
        h.dispatch("MODIFIERS_UPDATED",
                   parseObject(R"({"modifier_groups": [{"id": "G3", "is_required": false}]})"));
        // One group and not three: G1 and G2 are gone, since the new list is not merged with the
        // old.
        QCOMPARE(h.state.modifierGroups().size(), 1);
        QCOMPARE(h.state.modifierGroups().at(0).isRequired(), false);
        // Without the key, or not a list: the groups stay; every payload notifies.
        h.dispatch("MODIFIERS_UPDATED", parseObject(R"({"groups": []})"));
        h.dispatch("MODIFIERS_UPDATED", QJsonValue("x"));
        QCOMPARE(h.state.modifierGroups().size(), 1);
        QCOMPARE(h.notifications, 4);
        // An option its reader rejects: the groups stay, no notification.
        h.dispatch("MODIFIERS_UPDATED",
                   parseObject(R"({"modifier_groups": [{"id": "G4", "modifiers": [{"max_qty": "2"}]}]})"));
        // The text max_qty sits in an option inside G4, yet it fails the whole list, so G3
        // remains.
        QCOMPARE(h.state.modifierGroups().at(0).id(), QString("G3"));
        QCOMPARE(h.notifications, 4);
        h.dispatch("MODIFIERS_UPDATED", QJsonArray{});
        // An empty list is valid and removes every group, whereas an object without the key leaves
        // them.
        QVERIFY(h.state.modifierGroups().isEmpty());
    }

    // Each row gives a payload and the state of all three products after it, so a change to the
    // wrong product shows up too.
    void stockUpdated_data() {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("expected"); // id:label:ttc:ht:stock of each product
        const QString untouched = "7:Steak:20:18:3|12:Pizza:12:10:9|13:Pizza XL:16:14:0";
        QTest::newRow("stock as text") << R"({"productId": 12, "stock_reel": "4.5"})"
                                       << "7:Steak:20:18:3|12:Pizza:12:10:4.5|13:Pizza XL:16:14:0";
        // The ref is trimmed to "B" and updates both 12 and 13. The empty label is a value like
        // any other and overwrites the old one.
        QTest::newRow("ref matches every product with it") << R"({"ref": " B ", "newStock": 1, "label": ""})"
                                                           << "7:Steak:20:18:3|12::12:10:1|13::16:14:1";
        // Only the TTC price moves, from 20 to 22; the HT price stays at 18 and is not
        // recalculated.
        QTest::newRow("id text and TTC only") << R"({"product_id": "7", "priceTtc": 22})"
                                              << "7:Steak:22:18:3|12:Pizza:12:10:9|13:Pizza XL:16:14:0";
        // productId wins over product_id, so 7 is changed and 12 is not. The null stockReel is
        // passed over and newStock gives 2 before stock_reel could give 5.
        QTest::newRow("first of each key chain")
            << R"({"productId": 7, "product_id": 12, "stockReel": null, "newStock": 2, "stock_reel": 5, "price_ht": 17})"
            << "7:Steak:20:17:2|12:Pizza:12:10:9|13:Pizza XL:16:14:0";
        // Only a JSON true asks for a refresh. With 1 the event is an ordinary stock update, so
        // product 7 drops to 0.
        QTest::newRow("refresh flag 1 is no refresh")
            << R"({"refresh_catalog": 1, "productId": 7, "stockReel": 0})"
            << "7:Steak:20:18:0|12:Pizza:12:10:9|13:Pizza XL:16:14:0";
        QTest::newRow("unknown id") << R"({"productId": 99, "stockReel": 1})" << untouched;
        QTest::newRow("no id and blank ref") << R"({"ref": "  ", "stockReel": 1})" << untouched;
        // 7.5 is not cut down to 7, which would have changed the Steak.
        QTest::newRow("fractional id") << R"({"productId": 7.5, "stockReel": 1})" << untouched;
        // A refresh request leaves the products alone, even when the same payload names one and
        // gives its stock.
        QTest::newRow("refresh only")
            << R"({"refresh_catalog": true, "productId": 7, "stockReel": 0})" << untouched;
        QTest::newRow("refresh only, camel case")
            << R"({"refreshCatalog": true, "productId": 7, "stockReel": 0})" << untouched;
        QTest::newRow("camel-case flag 1 is no refresh")
            << R"({"refreshCatalog": 1, "productId": 7, "stockReel": 0})"
            << "7:Steak:20:18:0|12:Pizza:12:10:9|13:Pizza XL:16:14:0";
    }
    void stockUpdated() {
        QFETCH(QString, payload);
        QFETCH(QString, expected);
        StateHarness h;
        h.state.setProducts(catalogue());
        h.dispatch("STOCK_UPDATED", QJsonDocument::fromJson(payload.toUtf8()).object());
        QStringList got;
        for (const Product &p : h.state.products()) {
            // QString::number writes a double without trailing zeros, so 20.0 appears as "20" and
            // 4.5 as "4.5" in the expected texts.
            got << QStringList{QString::number(p.id()), p.label(), QString::number(p.priceTtc()),
                               QString::number(p.priceHt()), QString::number(p.stockReel())}
                       .join(":");
        }
        QCOMPARE(got.join("|"), expected);
        // Every row notifies once, including those that match no product.
        QCOMPARE(h.notifications, 1);
        // Works because the refresh rows are the only ones whose payload contains the text "true".
        // A new row using that word for something else would expect a refresh wrongly.
        QCOMPARE(h.refreshRequests, payload.contains("true") ? 1 : 0);
    }

    // Neither event accepts a payload that is not an object, even the bare product id 7.
    void stockUpdatedIgnoresNonObjects() {
        StateHarness h;
        h.dispatch("STOCK_UPDATED", QJsonArray{});
        h.dispatch("PRODUCT_86_UPDATED", QJsonValue(7));
        QCOMPARE(h.notifications, 0);
    }

    // "marked" is the flag expected on product 7 afterwards and "before" the flag it starts with.
    // Rows that clear start from true, so that the change is visible.
    void product86Updated_data() {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("before");
        QTest::newRow("is86 1 marks") << R"({"product_id": 7, "is86": 1})" << true << false;
        QTest::newRow("is_86 true marks, id as text")
            << R"({"productId": "7", "is_86": true})" << true << false;
        // An absent flag is read as false and clears the mark; it does not mean "leave as it is".
        QTest::newRow("no flag clears") << R"({"product_id": 7})" << false << true;
        // The text "true" is not taken as a flag, although an id sent as text is accepted two rows
        // above.
        QTest::newRow("text true clears") << R"({"product_id": 7, "is_86": "true"})" << false << true;
        QTest::newRow("id 0 changes nothing") << R"({"product_id": 0, "is86": 1})" << false << false;
        // Starts marked and stays marked: an unusable id stops the event before any product is
        // touched.
        QTest::newRow("id not a number changes nothing")
            << R"({"product_id": "x", "is86": 1})" << true << true;
    }
    void product86Updated() {
        QFETCH(QString, payload);
        QFETCH(bool, marked);
        QFETCH(bool, before);
        StateHarness h;
        QList<Product> products = catalogue();
        // Sets the starting flag on a copy of the product, before the list is handed to the state.
        products[0] = products[0].copyWith({.is86 = before});
        h.state.setProducts(products);
        h.dispatch("PRODUCT_86_UPDATED", QJsonDocument::fromJson(payload.toUtf8()).object());
        QCOMPARE(h.state.products().at(0).is86(), marked);
        // Product 12 starts unmarked and must stay so, whichever row runs.
        QCOMPARE(h.state.products().at(1).is86(), false);
    }
};

// Defines main() for this test class, so this file and the other test file must be built as
// separate executables.
QTEST_GUILESS_MAIN(TestTableEvents)
#include "tst_tableevents.moc"
