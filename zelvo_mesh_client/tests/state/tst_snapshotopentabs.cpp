// Open tabs: the upsert, the line reader with its placeholder product, the
// versions, and what survives a line or a tab that cannot be read.
#include "StateTestKit.h"

#include "state/KitchenEvents.h"
#include "state/OpenTabReader.h"
#include "state/SnapshotApplier.h"
#include "state/TableEvents.h"

#include <QJsonArray>

using namespace statetest;
using namespace Qt::StringLiterals;

namespace {

// Builds the smallest line the tests send: three keys, with no label, ref or VAT rate. What a test
// reads beyond these comes from the catalogue or a default. Tests insert further keys into the
// returned object to make a line fail.
QJsonObject line(qint64 productId, double quantity, double price) {
    return QJsonObject{{"product_id", productId}, {"quantity", quantity}, {"unit_price_ttc", price}};
}

// Ids 12 and 13 are the ones a line can resolve to. The tests use 777, 778 and 999 as unknown
// products, so adding those ids here would stop the placeholder and failure cases from being
// exercised.
QList<Product> catalogue() {
    return {
        Product(
            {.id = 12, .ref = "PIZ", .label = "Pizza", .priceTtc = 10, .vatRate = 10, .category = "Plats"}),
        Product({.id = 13, .label = "Eau", .priceTtc = 2, .vatRate = 10})};
}

} // namespace

// Each test builds its own StateHarness, so no state passes from one to the next. Two routes are
// used: h.apply calls one apply function, lets its exception reach the test and leaves the
// notification count alone; h.dispatch goes through the event name, absorbs a failure and counts
// the events that were applied.
class TestSnapshotOpenTabs : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after every test function and after every data row.
    void cleanup() { drainEvents(); }

    // Runs four upserts on one state, so each block starts from what the one before left behind.
    void upsertReplacesLinesHeaderAndVersion() {
        StateHarness h;
        h.state.setProducts(catalogue());
        h.apply(&masterstate::applyOpenTabUpdated,
                QJsonObject{{"table_id", " T1 "},
                            {"id", "tab-9"},
                            {"tab_version", 4},
                            {"waiter_name", "Sofia"},
                            {"items", QJsonArray{line(12, 2, 9.5), line(13, 1, 2)}},
                            {"items_json", "[]"}});
        // The payload said " T1 ", so the key is stored trimmed. Two lines, although items_json is
        // "[]", shows that the items array is the one read.
        QCOMPARE(h.state.openTableItems().value("T1").size(), 2);
        // The line carries no label; this one was looked up in the catalogue by product id 12.
        QCOMPARE(h.state.openTableItems().value("T1").at(0).product().label(), QString("Pizza"));
        QCOMPARE(h.state.openTableVersionFor("T1"), std::optional<qint64>(4));
        const QJsonObject header = h.state.openTabHeaders().value("T1");
        QCOMPARE(header.value("waiter_name").toString(), QString("Sofia"));
        // The lines live in openTableItems, so the header must not carry a second copy that could
        // go stale.
        QVERIFY(!header.contains("items") && !header.contains("items_json"));

        // A tab without lines clears the lines; a tab without a version keeps it.
        h.apply(&masterstate::applyOpenTabUpdated, QJsonObject{{"table_id", "T1"}, {"guest_count", 3}});
        QVERIFY(h.state.openTableItems().value("T1").isEmpty());
        // Needed beside the check above: value() also returns an empty list for a missing key. The
        // entry must remain, because an open tab without lines is not the same as no tab.
        QVERIFY(h.state.openTableItems().contains("T1"));
        QCOMPARE(h.state.openTableVersionFor("T1"), std::optional<qint64>(4));
        QCOMPARE(h.state.openTabHeaders().value("T1").value("guest_count").toInt(), 3);

        // The table id falls back to id; blank both: nothing happens.
        h.apply(&masterstate::applyOpenTabUpdated,
                QJsonObject{{"table_id", "  "}, {"id", 7}, {"items", QJsonArray{line(12, 1, 1)}}});
        // The blank table_id is skipped and the numeric id 7 becomes the text key "7".
        QCOMPARE(h.state.openTableItems().value("7").size(), 1);
        const auto before = h.state.openTableItems();
        h.apply(&masterstate::applyOpenTabUpdated,
                QJsonObject{{"table_id", ""}, {"items", QJsonArray{line(12, 1, 1)}}});
        // Only the number of tables is compared: T1 and 7 before, and still two after. A blank key
        // stored by mistake would make it three.
        QCOMPARE(h.state.openTableItems().size(), before.size());
    }

    // An expected 2 is the version the test stores first, so it means the row's value was refused.
    // An expected 7 means it was taken.
    void tabVersion_data() {
        QTest::addColumn<QJsonValue>("version");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("text 7") << QJsonValue("7") << qint64(7);
        QTest::newRow("zero keeps") << QJsonValue(0) << qint64(2);
        QTest::newRow("negative keeps") << QJsonValue(-1) << qint64(2);
        // Were the fraction cut off, this row would store 7 instead of keeping 2.
        QTest::newRow("fraction keeps") << QJsonValue(7.5) << qint64(2);
        // Text must be written as a whole number: "7" is read, while "7.0" is refused although its
        // value is whole.
        QTest::newRow("text 7.0 keeps") << QJsonValue("7.0") << qint64(2);
        QTest::newRow("not a number keeps") << QJsonValue("abc") << qint64(2);
        QTest::newRow("null keeps") << QJsonValue(QJsonValue::Null) << qint64(2);
    }
    void tabVersion() {
        QFETCH(QJsonValue, version);
        QFETCH(qint64, expected);
        StateHarness h;
        // Gives the tab a known version first, so that a refused value can be told apart from one
        // that clears the version.
        h.apply(&masterstate::applyOpenTabUpdated, QJsonObject{{"table_id", "T1"}, {"tab_version", 2}});
        h.apply(&masterstate::applyOpenTabUpdated, QJsonObject{{"table_id", "T1"}, {"tab_version", version}});
        QCOMPARE(h.state.openTableVersionFor("T1"), std::optional<qint64>(expected));
    }

    // Covers the choice between the two sources of lines: the text in items_json counts only when
    // the items key is absent.
    void itemsJsonIsReadOnlyWithoutItems() {
        StateHarness h;
        h.state.setProducts(catalogue());
        const QString json = QJsonDocument(QJsonArray{line(12, 1, 5), line(13, 2, 1)}).toJson();
        h.apply(&masterstate::applyOpenTabUpdated, QJsonObject{{"table_id", "T1"}, {"items_json", json}});
        QCOMPARE(h.state.openTableItems().value("T1").size(), 2);
        h.apply(&masterstate::applyOpenTabUpdated,
                QJsonObject{{"table_id", "T2"}, {"items", QJsonArray{}}, {"items_json", json}});
        // An empty items array is an answer in itself, meaning no lines. Falling back to
        // items_json here would bring back two lines.
        QVERIFY(h.state.openTableItems().value("T2").isEmpty());
        // Undecodable text: no lines, header and version still stored.
        h.apply(&masterstate::applyOpenTabUpdated,
                QJsonObject{{"table_id", "T3"}, {"items_json", "[{broken"}, {"tab_version", 3}});
        QVERIFY(h.state.openTableItems().value("T3").isEmpty());
        QCOMPARE(h.state.openTableVersionFor("T3"), std::optional<qint64>(3));
        QVERIFY(h.state.openTabHeaders().contains("T3"));
    }

    // Calls the line reader directly; the state is passed in for its catalogue. A product missing
    // from the catalogue is built from the line's own keys, with a default for each absent one.
    void placeholderProductForAnUnknownProduct() {
        StateHarness h;
        h.state.setProducts(catalogue());
        const auto lines = masterstate::readCartLines(
            QJsonArray{line(777, 2, 4.5),
                       QJsonObject{{"product_id", 778},
                                   {"product_ref", ""},
                                   {"product_label", "Vin"},
                                   {"product_category", "Cave"},
                                   {"vat_rate", 20},
                                   {"is_service", 0.9},
                                   {"quantity", 1},
                                   {"unit_price_ttc", 30}},
                       QJsonObject{{"product_id", "12"}, {"quantity", "2"}}, "not a line"},
            h.state);
        // Four entries go in and three come out: the plain text "not a line" is skipped without
        // failing the others.
        QCOMPARE(lines.size(), 3);
        const Product &p = lines.at(0).product();
        QCOMPARE(p.id(), 777);
        // With no product_ref key the ref is made from the id, 777 giving ITEM-777.
        QCOMPARE(p.ref(), QString("ITEM-777"));
        QCOMPARE(p.label(), QString("Article"));
        QCOMPARE(p.category(), QString("Général"));
        QCOMPARE(p.vatRate(), 0.0);
        // An absent is_service counts as 1, so a placeholder is a service unless the line says
        // otherwise.
        QCOMPARE(p.isService(), 1);
        QCOMPARE(p.priceTtc(), 4.5);
        // The unit price 4.5 fills both prices, which coincide because the VAT rate is 0.
        QCOMPARE(p.priceHt(), 4.5);
        QCOMPARE(p.stockReel(), 0.0);
        QVERIFY(!p.is86() && !p.barcode() && !p.kitchenStation());

        const Product &q = lines.at(1).product();
        // The default ref is for an absent key only. This line sent an empty product_ref, and it
        // stays empty rather than becoming ITEM-778.
        QCOMPARE(q.ref(), QString(""));
        QCOMPARE(q.label(), QString("Vin"));
        QCOMPARE(q.category(), QString("Cave"));
        QCOMPARE(q.vatRate(), 20.0);
        // 0.9 is truncated to 0; rounding would give 1.
        QCOMPARE(q.isService(), 0);

        // Product id and quantity as texts; no unit price gives 0.
        QCOMPARE(lines.at(2).product().label(), QString("Pizza"));
        QCOMPARE(lines.at(2).quantity(), 2.0);
        // The catalogue price of 10 is not used as a fallback for a missing unit price.
        QCOMPARE(lines.at(2).unitPriceTtc(), 0.0);

        const auto noQuantity = masterstate::readCartLines(
            QJsonArray{QJsonObject{{"product_id", 12}, {"unit_price_ttc", 3}}}, h.state);
        // A missing quantity counts as one, unlike a missing price, which counts as 0.
        QCOMPARE(noQuantity.at(0).quantity(), 1.0);
    }

    // A line whose reader fails must not vanish silently: the next whole-list
    // write of the table would delete it on the master. It is kept, as sent.
    void unreadableLineIsKeptAsSent() {
        StateHarness h;
        h.state.setProducts(catalogue());
        QJsonObject bad = line(12, 1, 5);
        // Text where a number is expected makes the reader fail. Product 12 is known, so the
        // failure comes from the line itself and not from building a placeholder.
        bad.insert("discount_percent", "ten");
        bad.insert("line_id", "L2");
        // Must exist before the event is applied, or the message checked below would not be
        // captured.
        DebugCapture debug;
        h.apply(&masterstate::applyOpenTabUpdated,
                QJsonObject{{"table_id", "T1"}, {"items", QJsonArray{line(12, 1, 1), bad, line(13, 3, 2)}}});
        QVERIFY(debug.containsText("[ZelvoSatelliteClient] CartItem parse skipped: "));
        QCOMPARE(h.state.openTableItems().value("T1").size(), 2);
        // The bad line was sent between two good ones, so index 1 now holds the third line sent,
        // with quantity 3. Reading goes on after a failure.
        QCOMPARE(h.state.openTableItems().value("T1").at(1).quantity(), 3.0);
        QVERIFY(h.state.hasUnreadableTabLines("T1"));
        // Compares the whole object, so line_id and the unreadable discount must both survive
        // unchanged.
        QCOMPARE(h.state.unreadableTabLinesFor("T1"), QList<QJsonObject>{bad});

        // The next readable tab of the table replaces them.
        h.apply(&masterstate::applyOpenTabUpdated,
                QJsonObject{{"table_id", "T1"}, {"items", QJsonArray{line(12, 1, 1)}}});
        QVERIFY(!h.state.hasUnreadableTabLines("T1"));

        // A whole tab list keeps them per table; deleting the tab drops them.
        h.apply(&masterstate::applySnapshot,
                QJsonObject{
                    {"open_order_tabs",
                     QJsonArray{QJsonObject{{"table_id", "T1"}, {"items", QJsonArray{bad}}},
                                QJsonObject{{"table_id", "T2"}, {"items", QJsonArray{line(12, 1, 1)}}}}}});
        // T1 has no readable line at all in this list, yet its bad line is still kept under its
        // own table.
        QCOMPARE(h.state.unreadableTabLinesFor("T1").size(), 1);
        QVERIFY(!h.state.hasUnreadableTabLines("T2"));
        h.apply(&masterstate::applyOpenTabDeleted, QJsonObject{{"table_id", "T1"}});
        QVERIFY(!h.state.hasUnreadableTabLines("T1"));
        h.apply(&masterstate::applySnapshot, QJsonObject{{"open_order_tabs", QJsonArray{}}});
        // T2 was still open; a list with no tabs removes it too.
        QVERIFY(h.state.openTableItems().isEmpty());
    }

    // A line that fails before its reader (unknown product, VAT rate as text)
    // fails the whole tab: the table's tab stays as it was.
    void failingTabEventLeavesTheTabAsItWas() {
        StateHarness h;
        h.state.setProducts(catalogue());
        h.apply(&masterstate::applyOpenTabUpdated,
                QJsonObject{{"table_id", "T1"}, {"tab_version", 4}, {"items", QJsonArray{line(12, 1, 1)}}});
        // Product 999 is not in the catalogue, so a placeholder has to be built from the line, and
        // its VAT rate is read for that.
        QJsonObject unpriceable = line(999, 1, 1);
        unpriceable.insert("vat_rate", "10");
        h.dispatch("OPEN_TAB_UPDATED",
                   QJsonObject{{"table_id", "T1"}, {"tab_version", 5}, {"items", QJsonArray{unpriceable}}});
        QCOMPARE(h.notifications, 0);
        QCOMPARE(h.state.openTableItems().value("T1").size(), 1);
        // Version 5 was valid by itself but came with a tab that failed, so it must not be stored
        // without its lines.
        QCOMPARE(h.state.openTableVersionFor("T1"), std::optional<qint64>(4));

        // The same version without the bad line is accepted, which shows that the earlier failure
        // did not block later events.
        h.dispatch("OPEN_TAB_UPDATED", QJsonObject{{"table_id", "T1"}, {"tab_version", 5}});
        QCOMPARE(h.notifications, 1);
        QCOMPARE(h.state.openTableVersionFor("T1"), std::optional<qint64>(5));
        // A payload that is not an object is dropped, so the count stays at 1.
        h.dispatch("OPEN_TAB_UPDATED", QJsonArray{});
        QCOMPARE(h.notifications, 1);
    }

    // The same line in a tab list: every tab, header and version stays as it
    // was (a later whole-list write must still carry its base version), and
    // the keys after the tabs are not applied.
    void failingTabListKeepsEveryTabAndVersion() {
        StateHarness h;
        h.state.setProducts(catalogue());
        h.apply(&masterstate::applySnapshot,
                QJsonObject{
                    {"open_order_tabs", QJsonArray{QJsonObject{{"table_id", "T1"},
                                                               {"tab_version", 4},
                                                               {"items", QJsonArray{line(12, 1, 1)}}},
                                                   QJsonObject{{"table_id", "T2"}, {"tab_version", 6}}}}});
        // Copies taken before the failing snapshot, to compare with afterwards.
        const auto items = h.state.openTableItems();
        const auto headers = h.state.openTabHeaders();
        const auto versions = h.state.openTableVersions();

        QJsonObject unpriceable = line(999, 1, 1);
        unpriceable.insert("is_service", "yes");
        // T3 comes first in the list and is readable, so writing tab by tab would leave it behind
        // when T1 fails. The list has to be read completely before any of it is stored.
        QVERIFY_THROWS_EXCEPTION(
            MapReadError, h.apply(&masterstate::applySnapshot,
                                  QJsonObject{{"open_order_tabs",
                                               QJsonArray{QJsonObject{{"table_id", "T3"}, {"tab_version", 1}},
                                                          QJsonObject{{"table_id", "T1"},
                                                                      {"tab_version", 5},
                                                                      {"items", QJsonArray{unpriceable}}}}},
                                              {"open_table_versions", QJsonObject{{"T1", 8}}},
                                              {"billiard_sessions", QJsonArray{QJsonObject{{"id", "B1"}}}}}));
        QCOMPARE(h.state.openTableItems().keys().size(), items.size());
        QCOMPARE(h.state.openTableItems().value("T1").size(), 1);
        QVERIFY(!h.state.openTableItems().contains("T3"));
        QCOMPARE(h.state.openTabHeaders(), headers);
        // T1 must still be at 4: neither the 5 of its failed tab nor the 8 of the version map may
        // get through.
        QCOMPARE(h.state.openTableVersions(), versions);
        // QJsonObject keeps its keys sorted, so billiard_sessions stands before open_order_tabs in
        // the payload. This check therefore rests on the order in which the applier takes the
        // keys.
        QVERIFY(h.state.billiardSessions().isEmpty());
    }

    void versionMaps() {
        StateHarness h;
        h.apply(&masterstate::applyOpenTabUpdated, QJsonObject{{"table_id", "T9"}, {"tab_version", 2}});
        // An empty tab list removes every tab and version; the map in the same
        // snapshot then adds its own.
        h.apply(&masterstate::applySnapshot, parseObject(R"({"open_order_tabs": [],
                                     "open_table_versions": {"T1": 4, " T2 ": "6", "T3": 0, "T4": "x", "T5": null, "": 3}})"));
        // T9 went with the empty tab list. " T2 " is trimmed and its text "6" read, while zero,
        // "x", null and the blank key add no entry.
        QHash<QString, qint64> expected{{"T1", 4}, {"T2", 6}};
        QCOMPARE(h.state.openTableVersions(), expected);
        // A tab's own map is merged after its version; entries are never removed.
        h.apply(&masterstate::applyOpenTabUpdated,
                parseObject(
                    R"({"table_id": "T1", "tab_version": 7, "open_table_versions": {"T1": 9, "T8": 1}})"));
        // T1 ends at 9 because the map is merged after tab_version 7; the other order would leave
        // 7. T2 stays although this map does not name it.
        expected = {{"T1", 9}, {"T2", 6}, {"T8", 1}};
        QCOMPARE(h.state.openTableVersions(), expected);
    }
};

// Supplies main() with a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSnapshotOpenTabs)
#include "tst_snapshotopentabs.moc"
