// Open tabs: the upsert, the line reader with its placeholder product, the
// versions, and what survives a line or a tab that cannot be read.
#include "LiveStateTestKit.h"

#include <QJsonArray>

using namespace livestatetest;
using Client = ZelvoSatelliteClient;
using Access = ZelvoSatelliteClientTestAccess;

namespace {

// Builds a line with just the three keys the tests vary. It carries no label, ref or VAT rate, so
// when the id is outside the catalogue the reader has to fill those fields from its own defaults.
QJsonObject line(qint64 productId, double quantity, double price) {
    return QJsonObject{{"product_id", productId}, {"quantity", quantity}, {"unit_price_ttc", price}};
}

// Ids 12 and 13 are the known products. The tests use 777, 778 and 999 for products the client has
// not been given, so adding one of those here would take the placeholder path out of the test.
QList<Product> catalogue() {
    return {
        Product(
            {.id = 12, .ref = "PIZ", .label = "Pizza", .priceTtc = 10, .vatRate = 10, .category = "Plats"}),
        Product({.id = 13, .label = "Eau", .priceTtc = 2, .vatRate = 10})};
}

} // namespace

// Each test builds its own ClientHarness, so no tab, version or product passes from one test to
// the next. Tabs go in through Access, by a direct upsert, a whole snapshot or a dispatched event,
// and the results are read back mostly through the public getters of Client. The three ways in
// matter because they treat a failing tab differently: dispatch keeps the error inside,
// applySnapshot throws it.
class TestSnapshotOpenTabs : public QObject {
    Q_OBJECT
private slots:
    // Runs after the test function has returned, so the harness, a local variable there, is
    // already destroyed when the remaining events are drained.
    void cleanup() { drainEvents(); }

    void upsertReplacesLinesHeaderAndVersion() {
        ClientHarness h;
        Client &c = *h.client;
        Access a(c);
        a.setProducts(catalogue());
        // The padded table id is stored trimmed, as "T1", and the id "tab-9" is not used because
        // table_id is not blank. The empty items_json loses to items, otherwise the table would
        // end with no lines instead of two.
        a.upsertOpenTab(QJsonObject{{"table_id", " T1 "},
                                    {"id", "tab-9"},
                                    {"tab_version", 4},
                                    {"waiter_name", "Sofia"},
                                    {"items", QJsonArray{line(12, 2, 9.5), line(13, 1, 2)}},
                                    {"items_json", "[]"}});
        QCOMPARE(c.openTableItems().value("T1").size(), 2);
        QCOMPARE(c.openTableItems().value("T1").at(0).product().label(), QString("Pizza"));
        QCOMPARE(c.openTableVersionFor("T1"), std::optional<qint64>(4));
        const QJsonObject header = a.openTabHeaders().value("T1");
        QCOMPARE(header.value("waiter_name").toString(), QString("Sofia"));
        // The stored header leaves out both forms of the lines, so openTableItems stays the one
        // place that holds them and the two cannot drift apart.
        QVERIFY(!header.contains("items") && !header.contains("items_json"));

        // A tab without lines clears the lines; a tab without a version keeps it.
        a.upsertOpenTab(QJsonObject{{"table_id", "T1"}, {"guest_count", 3}});
        QVERIFY(c.openTableItems().value("T1").isEmpty());
        // value() gives an empty list for an unknown table as well, so the check above cannot tell
        // a cleared tab from a missing one. This one proves that the table keeps its entry.
        QVERIFY(c.openTableItems().contains("T1"));
        QCOMPARE(c.openTableVersionFor("T1"), std::optional<qint64>(4));
        QCOMPARE(a.openTabHeaders().value("T1").value("guest_count").toInt(), 3);

        // The table id falls back to id; blank both: nothing happens.
        a.upsertOpenTab(QJsonObject{{"table_id", "  "}, {"id", 7}, {"items", QJsonArray{line(12, 1, 1)}}});
        // A table_id of spaces counts as blank, and the numeric id 7 becomes the text key "7".
        QCOMPARE(c.openTableItems().value("7").size(), 1);
        const auto before = c.openTableItems();
        // With an empty table_id and no id there is no key to store under, so the line is dropped
        // and the number of tables stays the same.
        a.upsertOpenTab(QJsonObject{{"table_id", ""}, {"items", QJsonArray{line(12, 1, 1)}}});
        QCOMPARE(c.openTableItems().size(), before.size());
    }

    // The test stores version 2 before it sends the row's value. An expected 2 therefore means the
    // value was refused and the old version kept, and 7 means it was taken.
    void tabVersion_data() {
        QTest::addColumn<QJsonValue>("version");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("text 7") << QJsonValue("7") << qint64(7);
        QTest::newRow("zero keeps") << QJsonValue(0) << qint64(2);
        QTest::newRow("negative keeps") << QJsonValue(-1) << qint64(2);
        // A fraction is refused as a whole. Cutting it down to 7 would look like a newer version
        // than the 2 already stored.
        QTest::newRow("fraction keeps") << QJsonValue(7.5) << qint64(2);
        // Text has to be a plain whole number: "7" is read as 7, while "7.0" is not, even though
        // the two are equal as numbers.
        QTest::newRow("text 7.0 keeps") << QJsonValue("7.0") << qint64(2);
        QTest::newRow("not a number keeps") << QJsonValue("abc") << qint64(2);
        QTest::newRow("null keeps") << QJsonValue(QJsonValue::Null) << qint64(2);
    }
    void tabVersion() {
        QFETCH(QJsonValue, version);
        QFETCH(qint64, expected);
        ClientHarness h;
        Access a(*h.client);
        a.upsertOpenTab(QJsonObject{{"table_id", "T1"}, {"tab_version", 2}});
        // The second tab names the same table, so a version that cannot be read meets a stored
        // one. An unreadable value behaves like a missing key and does not erase it.
        a.upsertOpenTab(QJsonObject{{"table_id", "T1"}, {"tab_version", version}});
        QCOMPARE(h.client->openTableVersionFor("T1"), std::optional<qint64>(expected));
    }

    void itemsJsonIsReadOnlyWithoutItems() {
        ClientHarness h;
        Client &c = *h.client;
        Access a(c);
        a.setProducts(catalogue());
        const QString json = QJsonDocument(QJsonArray{line(12, 1, 5), line(13, 2, 1)}).toJson();
        a.upsertOpenTab(QJsonObject{{"table_id", "T1"}, {"items_json", json}});
        QCOMPARE(c.openTableItems().value("T1").size(), 2);
        // The presence of items decides, not its content. The empty list wins over the two lines
        // in items_json, so T2 ends with none.
        a.upsertOpenTab(QJsonObject{{"table_id", "T2"}, {"items", QJsonArray{}}, {"items_json", json}});
        QVERIFY(c.openTableItems().value("T2").isEmpty());
        // Undecodable text: no lines, header and version still stored.
        a.upsertOpenTab(QJsonObject{{"table_id", "T3"}, {"items_json", "[{broken"}, {"tab_version", 3}});
        QVERIFY(c.openTableItems().value("T3").isEmpty());
        // Broken line text costs only the lines. The version 3 in the same tab still counts,
        // unlike a line that makes the whole tab fail, which leaves the old version in place.
        QCOMPARE(c.openTableVersionFor("T3"), std::optional<qint64>(3));
        QVERIFY(a.openTabHeaders().contains("T3"));
    }

    void placeholderProductForAnUnknownProduct() {
        ClientHarness h;
        Access a(*h.client);
        a.setProducts(catalogue());
        // Four entries cover four cases: an unknown id with nothing else known, an unknown id with
        // its own product fields, a known id written as text, and an entry that is no object at
        // all.
        const auto lines = a.parseCartItemsList(
            QJsonArray{line(777, 2, 4.5),
                       QJsonObject{{"product_id", 778},
                                   {"product_ref", ""},
                                   {"product_label", "Vin"},
                                   {"product_category", "Cave"},
                                   {"vat_rate", 20},
                                   {"is_service", 0.9},
                                   {"quantity", 1},
                                   {"unit_price_ttc", 30}},
                       QJsonObject{{"product_id", "12"}, {"quantity", "2"}}, "not a line"});
        // Three lines come out of four entries: the bare string is skipped and does not fail the
        // lines before it.
        QCOMPARE(lines.size(), 3);
        const Product &p = lines.at(0).product();
        QCOMPARE(p.id(), 777);
        // With no product_ref key the ref is made from the id, here 777. The label and category
        // below have fixed defaults instead.
        QCOMPARE(p.ref(), QString("ITEM-777"));
        QCOMPARE(p.label(), QString("Article"));
        QCOMPARE(p.category(), QString("Général"));
        QCOMPARE(p.vatRate(), 0.0);
        // Without an is_service key the placeholder counts as a service, so 1 is the default, not
        // 0.
        QCOMPARE(p.isService(), 1);
        QCOMPARE(p.priceTtc(), 4.5);
        // The missing VAT rate was read as 0, so the price without tax equals the unit price of
        // 4.5.
        QCOMPARE(p.priceHt(), 4.5);
        QCOMPARE(p.stockReel(), 0.0);
        QVERIFY(!p.is86() && !p.barcode() && !p.kitchenStation());

        const Product &q = lines.at(1).product();
        // An empty ref that was sent is kept as it is. The generated form is for a missing key, so
        // this is not "ITEM-778".
        QCOMPARE(q.ref(), QString(""));
        QCOMPARE(q.label(), QString("Vin"));
        QCOMPARE(q.category(), QString("Cave"));
        QCOMPARE(q.vatRate(), 20.0);
        // The 0.9 sent for is_service is cut down to 0. Rounding it, or treating any nonzero
        // number as true, would give 1.
        QCOMPARE(q.isService(), 0);

        // Product id and quantity as texts; no unit price gives 0.
        QCOMPARE(lines.at(2).product().label(), QString("Pizza"));
        QCOMPARE(lines.at(2).quantity(), 2.0);
        // The catalogue price of 10 does not stand in for the missing unit price: the product
        // comes from the catalogue, the price of the line only from the line.
        QCOMPARE(lines.at(2).unitPriceTtc(), 0.0);

        const auto noQuantity =
            a.parseCartItemsList(QJsonArray{QJsonObject{{"product_id", 12}, {"unit_price_ttc", 3}}});
        // A missing quantity means one piece, while a missing price means 0, so the two defaults
        // must not be swapped.
        QCOMPARE(noQuantity.at(0).quantity(), 1.0);
    }

    // A line whose reader fails must not vanish silently: the next whole-list
    // write of the table would delete it on the master. It is kept, as sent.
    void unreadableLineIsKeptAsSent() {
        ClientHarness h;
        Client &c = *h.client;
        Access a(c);
        a.setProducts(catalogue());
        // Starts from a readable line and spoils one field with text. Product 12 is in the
        // catalogue, so the failure comes from reading the line and not from building a
        // placeholder product.
        QJsonObject bad = line(12, 1, 5);
        bad.insert("discount_percent", "ten");
        bad.insert("line_id", "L2");
        // The capture has to exist before the upsert, because the debug line is written while the
        // tab is read.
        DebugCapture debug;
        a.upsertOpenTab(
            QJsonObject{{"table_id", "T1"}, {"items", QJsonArray{line(12, 1, 1), bad, line(13, 3, 2)}}});
        QVERIFY(debug.containsText("[ZelvoSatelliteClient] CartItem parse skipped: "));
        QCOMPARE(c.openTableItems().value("T1").size(), 2);
        // The bad line stood in the middle, so the third line moves up to index 1 with its
        // quantity of 3. The lines after a failure are still read.
        QCOMPARE(c.openTableItems().value("T1").at(1).quantity(), 3.0);
        QVERIFY(c.hasUnreadableTabLines("T1"));
        // Compares the whole object, including the text discount and the line_id, so a copy that
        // dropped or repaired a key would fail here.
        QCOMPARE(c.unreadableTabLinesFor("T1"), QList<QJsonObject>{bad});

        // The next readable tab of the table replaces them.
        a.upsertOpenTab(QJsonObject{{"table_id", "T1"}, {"items", QJsonArray{line(12, 1, 1)}}});
        // Unreadable lines belong to the last tab received, not to a growing history. Keeping old
        // ones would bring back a line that the new tab no longer has.
        QVERIFY(!c.hasUnreadableTabLines("T1"));

        // A whole tab list keeps them per table; deleting the tab drops them.
        a.applySnapshot(QJsonObject{
            {"open_order_tabs",
             QJsonArray{QJsonObject{{"table_id", "T1"}, {"items", QJsonArray{bad}}},
                        QJsonObject{{"table_id", "T2"}, {"items", QJsonArray{line(12, 1, 1)}}}}}});
        // T1 consists of nothing but the bad line here, so it has no readable lines and one kept
        // object. T2 in the same list is not touched by it.
        QCOMPARE(c.unreadableTabLinesFor("T1").size(), 1);
        QVERIFY(!c.hasUnreadableTabLines("T2"));
        a.deleteOpenTab(QJsonObject{{"table_id", "T1"}});
        QVERIFY(!c.hasUnreadableTabLines("T1"));
        // T2 was still there after the delete. An empty list is an answer of its own, meaning no
        // open tabs, and removes it.
        a.applySnapshot(QJsonObject{{"open_order_tabs", QJsonArray{}}});
        QVERIFY(c.openTableItems().isEmpty());
    }

    // A line that fails before its reader (unknown product, VAT rate as text)
    // fails the whole tab: the table's tab stays as it was.
    void failingTabEventLeavesTheTabAsItWas() {
        ClientHarness h;
        Client &c = *h.client;
        Access a(c);
        a.setProducts(catalogue());
        a.upsertOpenTab(
            QJsonObject{{"table_id", "T1"}, {"tab_version", 4}, {"items", QJsonArray{line(12, 1, 1)}}});
        // The spy is set up after the first upsert, so its count covers only the events dispatched
        // below.
        QSignalSpy changed(&c, &Client::changed);
        // Product 999 is not in the catalogue, so a placeholder must be built, and that is where
        // the text VAT rate is read and fails.
        QJsonObject unpriceable = line(999, 1, 1);
        unpriceable.insert("vat_rate", "10");
        // The error does not leave dispatch. It shows only in what stays the same: no changed
        // signal, still one line, and version 4 instead of 5.
        a.dispatch("OPEN_TAB_UPDATED",
                   QJsonObject{{"table_id", "T1"}, {"tab_version", 5}, {"items", QJsonArray{unpriceable}}});
        QCOMPARE(changed.count(), 0);
        QCOMPARE(c.openTableItems().value("T1").size(), 1);
        QCOMPARE(c.openTableVersionFor("T1"), std::optional<qint64>(4));

        // The same table and version without the bad line go through, so the failed event has left
        // nothing behind that blocks the next one.
        a.dispatch("OPEN_TAB_UPDATED", QJsonObject{{"table_id", "T1"}, {"tab_version", 5}});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(c.openTableVersionFor("T1"), std::optional<qint64>(5));
        // A list where an object is expected is ignored without a signal, so the count stays at 1.
        a.dispatch("OPEN_TAB_UPDATED", QJsonArray{});
        QCOMPARE(changed.count(), 1);
    }

    // The same line in a tab list: every tab, header and version stays as it
    // was (a later whole-list write must still carry its base version), and
    // the keys after the tabs are not applied.
    void failingTabListKeepsEveryTabAndVersion() {
        ClientHarness h;
        Client &c = *h.client;
        Access a(c);
        a.setProducts(catalogue());
        a.applySnapshot(QJsonObject{
            {"open_order_tabs",
             QJsonArray{
                 QJsonObject{{"table_id", "T1"}, {"tab_version", 4}, {"items", QJsonArray{line(12, 1, 1)}}},
                 QJsonObject{{"table_id", "T2"}, {"tab_version", 6}}}}});
        // Copies of the state before the failing list, to compare with afterwards. T1 holds one
        // line at version 4, and T2 has version 6 and no lines.
        const auto items = c.openTableItems();
        const auto headers = a.openTabHeaders();
        const auto versions = c.openTableVersions();

        QJsonObject unpriceable = line(999, 1, 1);
        unpriceable.insert("is_service", "yes");
        // The readable T3 stands before the failing T1 on purpose. Code that stored each tab as it
        // read it would already have added T3 when the error came, so the whole list has to be
        // read before anything is replaced.
        QVERIFY_THROWS_EXCEPTION(
            MapReadError,
            a.applySnapshot(QJsonObject{
                {"open_order_tabs",
                 QJsonArray{QJsonObject{{"table_id", "T3"}, {"tab_version", 1}},
                            QJsonObject{
                                {"table_id", "T1"}, {"tab_version", 5}, {"items", QJsonArray{unpriceable}}}}},
                {"open_table_versions", QJsonObject{{"T1", 8}}},
                {"billiard_sessions", QJsonArray{QJsonObject{{"id", "B1"}}}}}));
        QCOMPARE(c.openTableItems().keys().size(), items.size());
        QCOMPARE(c.openTableItems().value("T1").size(), 1);
        QVERIFY(!c.openTableItems().contains("T3"));
        QCOMPARE(a.openTabHeaders(), headers);
        // Two keys could have changed this: the version 5 in the failing tab and the 8 in
        // open_table_versions. T1 must still be at 4.
        QCOMPARE(c.openTableVersions(), versions);
        QVERIFY(c.billiardSessions().isEmpty());
    }

    void versionMaps() {
        ClientHarness h;
        Client &c = *h.client;
        Access a(c);
        // Gives T9 a version so that the empty tab list below has something to remove. T9 is
        // missing from the expected map.
        a.upsertOpenTab(QJsonObject{{"table_id", "T9"}, {"tab_version", 2}});
        // An empty tab list removes every tab and version; the map in the same
        // snapshot then adds its own.
        a.applySnapshot(parseObject(R"({"open_order_tabs": [],
                                     "open_table_versions": {"T1": 4, " T2 ": "6", "T3": 0, "T4": "x", "T5": null, "": 3}})"));
        // Of six entries two survive: " T2 " is trimmed and its text "6" read as a number, while
        // 0, "x", null and the empty table id are left out.
        QHash<QString, qint64> expected{{"T1", 4}, {"T2", 6}};
        QCOMPARE(c.openTableVersions(), expected);
        // A tab's own map is merged after its version; entries are never removed.
        a.upsertOpenTab(parseObject(
            R"({"table_id": "T1", "tab_version": 7, "open_table_versions": {"T1": 9, "T8": 1}})"));
        // T1 first gets 7 from the tab and then 9 from the map, so the map wins; the other order
        // would end at 7. T2 is not named in this tab and keeps its 6, and T8 is added.
        expected = {{"T1", 9}, {"T2", 6}, {"T8", 1}};
        QCOMPARE(c.openTableVersions(), expected);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below has to
// stay, because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSnapshotOpenTabs)
#include "tst_snapshotopentabs.moc"
