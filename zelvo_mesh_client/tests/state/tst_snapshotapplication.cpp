// The snapshot applier: every key, each key missing, a key that fails part-way,
// and the keys with rules of their own (settings, standby, categories, the
// ready alerts that survive a ticket list).
#include "StateTestKit.h"

#include "state/KitchenEvents.h"
#include "state/OpenTabReader.h"
#include "state/SnapshotApplier.h"
#include "state/TableEvents.h"

#include <QJsonArray>

using namespace statetest;
using namespace Qt::StringLiterals;

namespace {

// A snapshot holding every key; `rev` changes every value, so that a second
// application shows which parts it replaced.
QJsonObject fullSnapshot(int rev) {
    // The revision number ends up inside names and ids, so revision 1 gives "Store 1", "F21", "K1"
    // and a tab on T1, while revision 2 gives "Store 2", "F22", "K2" and a tab on T2.
    const QString r = QString::number(rev);
    QJsonObject s;
    s.insert("store_name", "Store " + r);
    s.insert("currency_symbol", rev == 1 ? "DH" : "€");
    s.insert("kiosk_tpe_enabled", true);
    // Gives 11 and 12. Both differ from the starting value of 8 and stay below the cap of 120, so
    // the value read back is exactly the one sent.
    s.insert("kds_warning_minutes", 10 + rev);
    s.insert("kds_urgent_minutes", 30);
    s.insert("show_paid_badge_on_kds", 1);
    s.insert("waiter_table_access_mode", rev == 1 ? "visible_locked" : "hide_others");
    s.insert("allow_open_unassigned_tables", rev == 1);
    // The two waiter pay flags flip in opposite directions between revisions, so a swap of the two
    // would show in the config text.
    s.insert("waiter_pay_enabled", rev == 1);
    s.insert("waiter_pay_enable_tips", rev != 1);
    s.insert("kiosk_auto_reset_seconds", 90);
    s.insert("standby_secondary_host_url", "10.0.0." + r);
    s.insert("visual_identity", QJsonObject{{"brand_name", "Brand " + r}});
    // The floor with order index 2 is listed first on purpose: the sort by order index is visible
    // only when the input is out of order.
    s.insert("floors", QJsonArray{QJsonObject{{"id", "F2" + r}, {"order_index", 2}},
                                  QJsonObject{{"id", "F1" + r}, {"order_index", 1}, {"is_active", false}}});
    s.insert("tables", QJsonArray{QJsonObject{{"id", "T1"}, {"number_or_name", "Table " + r}},
                                  QJsonObject{{"id", "T2"}, {"status", "occupied"}}});
    // Product 12 is the one the open tab's line refers to, so this list must be applied before the
    // tabs for that line to find its label.
    s.insert("products", QJsonArray{QJsonObject{{"id", 12}, {"label", "Pizza " + r}, {"category", "Plats"}},
                                    QJsonObject{{"id", 13}, {"label", "Eau"}, {"category", "Boissons"}}});
    // Mixes the two accepted forms, a plain text and a record with a name and a display order.
    s.insert("categories", QJsonArray{"Cat " + r, QJsonObject{{"name", "Rec " + r}, {"display_order", 1}}});
    s.insert("modifier_groups",
             QJsonArray{
                 QJsonObject{{"id", "G" + r},
                             {"is_required", false},
                             {"modifiers", QJsonArray{QJsonObject{{"id", "M" + r}, {"is_default", true}}}}}});
    s.insert("kitchen_orders",
             QJsonArray{QJsonObject{{"id", "K" + r}, {"table_id", "T2"}, {"status", "ready"}}});
    // The tab carries version 3 and the version map below carries 5 for the same table, which
    // makes it possible to tell which source a stored version came from.
    s.insert("open_order_tabs",
             QJsonArray{QJsonObject{
                 {"table_id", "T" + r},
                 {"tab_version", 3},
                 {"items",
                  QJsonArray{QJsonObject{{"product_id", 12}, {"quantity", rev}, {"unit_price_ttc", 9.5}}}}}});
    s.insert("open_table_versions", QJsonObject{{"T" + r, 5}});
    s.insert("billiard_sessions", QJsonArray{QJsonObject{{"id", "B" + r}, {"table_id", "T1"}}});
    s.insert("combo_menus", QJsonArray{QJsonObject{{"id", "C" + r}, {"name", "Menu"}}});
    s.insert("pricing_rules", QJsonArray{QJsonObject{{"id", rev}, {"discount_value", 10 * rev}}});
    s.insert("media_manifest", QJsonArray{QJsonObject{{"filename", "p" + r + ".jpg"}}});
    return s;
}

// Keeps the order of the list, so the comparison also covers how the floors were sorted.
QStringList ids(const QList<Floor> &l) {
    QStringList out;
    for (const auto &x : l) out << x.id();
    return out;
}

// One text per part of the state, keyed by the snapshot key that writes it.
QMap<QString, QString> parts(const StateHarness &h) {
    QMap<QString, QString> m;
    m["store_name"] = h.state.storeName();
    m["currency_symbol"] = h.state.currencySymbol();
    m["kds_warning_minutes"] = QString::number(h.state.kdsWarningMinutes());
    // The whole config becomes one text, so a change in any setting that the map holds shows up as
    // a difference, including settings the snapshot did not name.
    m["table_access"] = QJsonDocument(h.state.tableAccessConfig().toMap()).toJson(QJsonDocument::Compact);
    m["waiter_pay"] = QJsonDocument(h.state.waiterPayConfig().toMap()).toJson(QJsonDocument::Compact);
    m["standby_secondary_host_url"] = h.state.failoverCandidates().join(",");
    m["visual_identity"] = h.state.visualIdentity().brandName();
    m["floors"] = ids(h.state.floors()).join(",");
    QStringList t;
    // The ids T1 and T2 are the same in both revisions. It is the name, "Table 1" or "Table 2",
    // that tells them apart.
    for (const auto &x : h.state.tables()) t << x.id() + ":" + x.numberOrName();
    m["tables"] = t.join(",");
    QStringList p;
    // Labels and not ids, because products 12 and 13 keep their ids and only the "Pizza" label
    // follows the revision.
    for (const auto &x : h.state.products()) p << x.label();
    m["products"] = p.join(",");
    m["categories"] = h.state.categories().join(",");
    QStringList g;
    for (const auto &x : h.state.modifierGroups()) g << x.id();
    m["modifier_groups"] = g.join(",");
    QStringList k;
    for (const auto &x : h.state.kitchenOrders()) k << x.id();
    m["kitchen_orders"] = k.join(",");
    // Sorted so that the text does not depend on the order in which the container hands out its
    // keys.
    QStringList tabs = h.state.openTableItems().keys();
    tabs.sort();
    m["open_order_tabs"] = tabs.join(",");
    QStringList v;
    // Held in a local so that begin() and end() below belong to the same container even if the
    // getter returns a copy.
    const auto versions = h.state.openTableVersions();
    for (auto it = versions.begin(); it != versions.end(); ++it)
        v << it.key() + "=" + QString::number(it.value());
    v.sort();
    m["open_table_versions"] = v.join(",");
    QStringList b;
    for (const auto &x : h.state.billiardSessions()) b << x.id();
    m["billiard_sessions"] = b.join(",");
    QStringList cm;
    for (const auto &x : h.state.comboMenus()) cm << x.id();
    m["combo_menus"] = cm.join(",");
    QStringList pr;
    // The discount is ten times the revision, so this reads "10" after the first snapshot and "20"
    // after the second.
    for (const auto &x : h.state.pricingRules()) pr << QString::number(x.discountValue());
    m["pricing_rules"] = pr.join(",");
    // A count and not content: the manifest is handed to the harness and not read from the state.
    // One full snapshot gives 1, two give 2, and a second one that lacks the key or fails before
    // reaching it leaves 1.
    m["media_manifest"] = QString::number(int(h.manifests.size()));
    return m;
}

// The snapshot keys behind each part (settings parts have several).
QStringList keysOfPart(const QString &part) {
    // Lists four keys although fullSnapshot() sends only the first two. Removing a key that is not
    // there does nothing, so the longer list is harmless and still holds if the snapshot gains the
    // others.
    if (part == "table_access") {
        return {"waiter_table_access_mode", "allow_open_unassigned_tables", "hide_other_waiters_amounts",
                "allow_manager_override_locked_table"};
    }
    if (part == "waiter_pay") return {"waiter_pay_enabled", "waiter_pay_enable_tips"};
    // For the remaining parts the name of the part is the snapshot key itself.
    return {part};
}

// The parts in the order the applier writes them.
const QStringList kPartOrder = {"store_name",        "currency_symbol", "kds_warning_minutes",
                                "table_access",      "waiter_pay",      "standby_secondary_host_url",
                                "visual_identity",   "floors",          "tables",
                                "products",          "categories",      "modifier_groups",
                                "kitchen_orders",    "open_order_tabs", "open_table_versions",
                                "billiard_sessions", "combo_menus",     "pricing_rules",
                                "media_manifest"};

} // namespace

// Every case builds its own StateHarness, so no state passes from one case to the next. The two
// table-driven cases over whole snapshots compare texts from parts(): one state that received both
// revisions intact supplies the expected new values, and a text taken after the first revision
// supplies the values that must be kept.
class TestSnapshotApplication : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and after each data row, so events still queued
    // by one case are not left for the next.
    void cleanup() { drainEvents(); }

    void everyKeyIsApplied() {
        StateHarness h;
        h.apply(&masterstate::applySnapshot, fullSnapshot(1));

        QCOMPARE(h.notifications, 0); // appliers never notify
        QCOMPARE(h.state.storeName(), QString("Store 1"));
        QCOMPARE(h.state.kdsWarningMinutes(), 11);
        // The wire value "visible_locked" reads back as "visibleLocked": the config's map uses its
        // own spelling, so comparing it with the text that was sent would fail.
        QCOMPARE(h.state.tableAccessConfig().toMap().value("waiter_table_access_mode").toString(),
                 QString("visibleLocked"));
        QCOMPARE(h.state.tableAccessConfig().toMap().value("allow_open_unassigned_tables").toBool(), true);
        QCOMPARE(h.state.waiterPayConfig().toMap().value("waiter_pay_enabled").toBool(), true);
        QCOMPARE(h.state.failoverCandidates(), QStringList{"http://10.0.0.1:8089"});
        QCOMPARE(h.state.visualIdentity().brandName(), QString("Brand 1"));
        // Sorted by order index; a boolean is_active reads as the integer.
        QCOMPARE(ids(h.state.floors()), (QStringList{"F11", "F21"}));
        // F11 is first after sorting, and it is the floor that was sent with a JSON false.
        QCOMPARE(h.state.floors().at(0).isActive(), false);
        QCOMPARE(h.state.tables().size(), 2);
        QCOMPARE(h.state.products().at(0).label(), QString("Pizza 1"));
        // The text entry gives a name only, while the record gives both a name and an entry in the
        // record list. That is why there are two names and one record.
        QCOMPARE(h.state.categories(), (QStringList{"Cat 1", "Rec 1"}));
        QCOMPARE(h.state.categoryRecords().size(), 1);
        QCOMPARE(h.state.modifierGroups().size(), 1);
        QCOMPARE(h.state.modifierGroups().at(0).isRequired(), false);
        QCOMPARE(h.state.modifierGroups().at(0).modifiers().at(0).isDefault(), true);
        QCOMPARE(h.state.kitchenOrders().at(0).id(), QString("K1"));
        QCOMPARE(h.state.openTableItems().value("T1").size(), 1);
        // The tab line held just product id 12, so its label proves that the line was matched
        // against the products of this same snapshot.
        QCOMPARE(h.state.openTableItems().value("T1").at(0).product().label(), QString("Pizza 1"));
        QCOMPARE(h.state.openTableVersionFor("T1"),
                 std::optional<qint64>(5)); // the version map wins over the tab's 3
        QCOMPARE(h.state.billiardSessions().size(), 1);
        QCOMPARE(h.state.comboMenus().size(), 1);
        QCOMPARE(h.state.pricingRules().size(), 1);
        QCOMPARE(int(h.manifests.size()), 1);
    }

    // A second snapshot without one key leaves that part as the first one
    // wrote it, and replaces every other part.
    void eachKeyMissingKeepsItsPart_data() {
        QTest::addColumn<QString>("part");
        // The row name is the part, so a single part can be run from the command line and a
        // failure names it.
        for (const QString &p : kPartOrder) QTest::newRow(qPrintable(p)) << p;
    }
    void eachKeyMissingKeepsItsPart() {
        QFETCH(QString, part);
        // Receives the same two revisions in the same order as the state under test. A state given
        // revision 2 alone would not do, since the manifest count depends on both applications.
        StateHarness fullOnly;
        fullOnly.apply(&masterstate::applySnapshot, fullSnapshot(1));
        fullOnly.apply(&masterstate::applySnapshot, fullSnapshot(2));
        const auto expectedOthers = parts(fullOnly);

        StateHarness h;
        h.apply(&masterstate::applySnapshot, fullSnapshot(1));
        // Must be taken between the two snapshots: it is the text the part with the missing key
        // has to keep.
        const auto before = parts(h);
        QJsonObject second = fullSnapshot(2);
        for (const QString &key : keysOfPart(part)) second.remove(key);
        h.apply(&masterstate::applySnapshot, second);
        const auto after = parts(h);

        for (const QString &p : kPartOrder) {
            // The general rule comes first, then two exceptions, because both the tabs and the
            // version map write versions. Revision 2 has its tab on T2 with version 3, and its map
            // says T2=5. Without the map, the tab's 3 is what remains. Without the tabs, T1=5 from
            // the first snapshot stays beside the new T2=5.
            QString expected = p == part ? before[p] : expectedOthers[p];
            // Versions come from the tabs when their own map is missing.
            if (part == "open_table_versions" && p == part) expected = "T2=3";
            // Without new tabs the new version map merges into the old versions.
            if (part == "open_order_tabs" && p == "open_table_versions") expected = "T1=5,T2=5";
            QVERIFY2(after[p] == expected,
                     qPrintable(p + ": got '" + after[p] + "', want '" + expected + "'"));
        }
    }

    // A key that fails leaves the keys before it applied, its own part and
    // every later part as they were, and the failure reaches the caller.
    void badKeyInTheMiddle_data() {
        QTest::addColumn<QString>("part");
        // Kept as a QJsonValue so that one column can carry a plain text as well as a whole list.
        QTest::addColumn<QJsonValue>("badValue");
        // A text made of digits is still refused: the reader does not convert "10" to a number.
        QTest::newRow("kds minutes as text") << "kds_warning_minutes" << QJsonValue("10");
        // A JSON boolean is accepted here, as the full snapshot shows, but a text such as "yes" is
        // not.
        QTest::newRow("floor is_active as text")
            << "floors" << QJsonValue(QJsonArray{QJsonObject{{"id", "FX"}, {"is_active", "yes"}}});
        // TX is readable and TY is not. The tables must stay as they were, so finding TX in the
        // state would mean the list was written record by record.
        QTest::newRow("table seats as text")
            << "tables"
            << QJsonValue(QJsonArray{QJsonObject{{"id", "TX"}}, QJsonObject{{"id", "TY"}, {"seats", "x"}}});
        // The bad value sits two levels down, in an option of a group, and must still stop the
        // whole snapshot.
        QTest::newRow("option price as text")
            << "modifier_groups"
            << QJsonValue(QJsonArray{
                   QJsonObject{{"id", "GX"}, {"modifiers", QJsonArray{QJsonObject{{"price_delta", "x"}}}}}});
        QTest::newRow("ticket guests as text")
            << "kitchen_orders" << QJsonValue(QJsonArray{QJsonObject{{"id", "KX"}, {"guest_count", "x"}}});
        // A line of an unknown product with a VAT rate that is not a number.
        QTest::newRow("tab line that cannot be priced")
            << "open_order_tabs"
            << QJsonValue(
                   QJsonArray{QJsonObject{{"table_id", "TX"}, {"tab_version", 9}, {"items", QJsonArray{}}},
                              QJsonObject{{"table_id", "TY"},
                                          {"items", QJsonArray{QJsonObject{{"product_id", 999},
                                                                           {"quantity", 1},
                                                                           {"unit_price_ttc", 1},
                                                                           {"vat_rate", "10"}}}}}});
        // From this row on, the bad key comes late in the order, so nearly all parts are expected
        // to show revision 2.
        QTest::newRow("session rate as text")
            << "billiard_sessions" << QJsonValue(QJsonArray{QJsonObject{{"id", "BX"}, {"hourly_rate", "x"}}});
        QTest::newRow("rule priority as text")
            << "pricing_rules" << QJsonValue(QJsonArray{QJsonObject{{"priority", "high"}}});
    }
    void badKeyInTheMiddle() {
        QFETCH(QString, part);
        QFETCH(QJsonValue, badValue);
        StateHarness reference;
        reference.apply(&masterstate::applySnapshot, fullSnapshot(1));
        reference.apply(&masterstate::applySnapshot, fullSnapshot(2));
        // Supplies the expected text of the parts that come before the failing key.
        const auto fullyApplied = parts(reference);

        StateHarness h;
        h.apply(&masterstate::applySnapshot, fullSnapshot(1));
        const auto before = parts(h);
        QJsonObject second = fullSnapshot(2);
        // Replaces the good value under the same key. This needs the row's part to be a real
        // snapshot key, so a grouped part such as "table_access" cannot be used in this table.
        second.insert(part, badValue);
        // Fails the test if nothing is thrown or if the exception has another type. The state is
        // examined after the throw, so it must remain readable.
        QVERIFY_THROWS_EXCEPTION(MapReadError, h.apply(&masterstate::applySnapshot, second));
        const auto after = parts(h);

        // A part missing from kPartOrder would give -1, and the loop would then expect nothing at
        // all to have changed.
        const qsizetype failing = kPartOrder.indexOf(part);
        for (qsizetype i = 0; i < kPartOrder.size(); ++i) {
            const QString &p = kPartOrder.at(i);
            // The split follows the writing order. For "floors", at index 7, the parts 0 to 6 must
            // show revision 2, and the floors and everything after them must still show revision
            // 1. Moving a key in the applier therefore means moving it in kPartOrder too.
            const QString expected = i < failing ? fullyApplied[p] : before[p];
            QVERIFY2(after[p] == expected,
                     qPrintable(p + ": got '" + after[p] + "', want '" + expected + "'"));
        }
    }

    // Through the dispatcher: the failure is logged and nothing is notified.
    void failingSnapshotSyncIsNotNotified() {
        StateHarness h;
        DebugCapture debug;
        QJsonObject bad = fullSnapshot(1);
        bad.insert("kds_warning_minutes", "10");
        // The exception does not leave the dispatcher, unlike in the direct calls above, so the
        // test carries on in the same state.
        h.dispatch("SNAPSHOT_SYNC", bad);
        QCOMPARE(h.notifications, 0);
        QVERIFY(debug.containsText("[ZelvoSatelliteClient] Failed parsing WS message: "));
        QCOMPARE(h.state.storeName(), QString("Store 1")); // written before the failing key: stays

        // A good snapshot after the failed one is applied and notified once, so the failure does
        // not block later messages.
        h.dispatch("SNAPSHOT_SYNC", fullSnapshot(2));
        QCOMPARE(h.notifications, 1);
        // A list and a null are not objects, so neither counts as a snapshot and the count stays
        // at 1.
        h.dispatch("SNAPSHOT_SYNC", QJsonArray{});
        h.dispatch("SNAPSHOT_SYNC", QJsonValue());
        QCOMPARE(h.notifications, 1);
    }

    void emptyAndSingleKeySnapshots() {
        StateHarness h;
        h.apply(&masterstate::applySnapshot, QJsonObject{});
        // 8 is the value of a state that has received no setting. The table for the warning
        // minutes below relies on it too.
        QCOMPARE(h.state.kdsWarningMinutes(), 8);
        QVERIFY(h.state.categories().isEmpty());
        QVERIFY(h.state.failoverCandidates().isEmpty());
        QCOMPARE(int(h.manifests.size()), 0);

        h.apply(&masterstate::applySnapshot, QJsonObject{{"store_name", "  Chez Nous  "}});
        // Surrounding blanks are removed, while the blank inside the name is kept.
        QCOMPARE(h.state.storeName(), QString("Chez Nous"));
        QVERIFY(h.state.products().isEmpty());

        // No category names yet and products known: names from the products.
        h.state.setProducts({Product({.id = 1, .category = " Plats "}),
                             Product({.id = 2, .category = "Desserts"}),
                             Product({.id = 3, .category = "Plats"}), Product({.id = 4, .category = "  "})});
        // A value that is not a list is treated like a missing key, so the names come from the
        // products. " Plats " is trimmed, "Desserts" follows, the second "Plats" is a duplicate
        // and the blank category is dropped. The order is that of first appearance.
        h.apply(&masterstate::applySnapshot, QJsonObject{{"categories", "not a list"}});
        QCOMPARE(h.state.categories(), (QStringList{"Plats", "Desserts"}));
        // Names already there: the products are not consulted again.
        h.state.setProducts({Product({.id = 9, .category = "Vins"})});
        // If the products were read again here, the names would become just "Vins".
        h.apply(&masterstate::applySnapshot, QJsonObject{});
        QCOMPARE(h.state.categories(), (QStringList{"Plats", "Desserts"}));
        // An empty list gives no names, whatever the products.
        h.apply(&masterstate::applySnapshot, QJsonObject{{"categories", QJsonArray{}}});
        QVERIFY(h.state.categories().isEmpty());
    }

    void kdsWarningMinutes_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("expected");
        // In the rows that keep the value, 8 is the starting value of a fresh state.
        QTest::newRow("zero keeps") << QJsonValue(0) << 8;
        QTest::newRow("negative keeps") << QJsonValue(-5) << 8;
        // A value that is too large is brought down to the limit and not ignored, whereas zero and
        // negative values are ignored.
        QTest::newRow("capped at 120") << QJsonValue(500) << 120;
        // The fraction is cut off and not rounded, otherwise 12.9 would give 13.
        QTest::newRow("truncated") << QJsonValue(12.9) << 12;
        QTest::newRow("null keeps") << QJsonValue(QJsonValue::Null) << 8;
    }
    void kdsWarningMinutes() {
        QFETCH(QJsonValue, value);
        QFETCH(int, expected);
        // A new state for each row, so that "keeps" means the starting 8 and not the result of an
        // earlier row.
        StateHarness h;
        h.apply(&masterstate::applySnapshot, QJsonObject{{"kds_warning_minutes", value}});
        QCOMPARE(h.state.kdsWarningMinutes(), expected);
    }

    void settingsOverlays() {
        StateHarness h;
        // One key of each settings group is sent, both with a value other than the default, so
        // that a later reset to defaults would be noticed.
        h.apply(&masterstate::applySnapshot,
                parseObject(R"({"hide_other_waiters_amounts": false, "waiter_pay_allow_cash": false})"));
        QCOMPARE(h.state.tableAccessConfig().toMap().value("hide_other_waiters_amounts").toBool(), false);
        QCOMPARE(h.state.waiterPayConfig().toMap().value("waiter_pay_allow_cash").toBool(), false);

        // The access mode alone changes only the mode.
        h.apply(&masterstate::applySnapshot, parseObject(R"({"waiter_table_access_mode": "locked"})"));
        const QJsonObject access = h.state.tableAccessConfig().toMap();
        // "locked" is a second wire spelling for the same mode that "visible_locked" gives.
        QCOMPARE(access.value("waiter_table_access_mode").toString(), QString("visibleLocked"));
        QCOMPARE(access.value("hide_other_waiters_amounts").toBool(), false);
        // The waiter pay setting survives a snapshot that holds only a table access key, so the
        // two groups are overlaid separately.
        QCOMPARE(h.state.waiterPayConfig().toMap().value("waiter_pay_allow_cash").toBool(), false);

        // Present with null: back to the default (true).
        h.apply(&masterstate::applySnapshot, parseObject(R"({"hide_other_waiters_amounts": null})"));
        // A null is not the same as a missing key: in the previous snapshot the key was missing
        // and false was kept, here the key is present and the default returns.
        QCOMPARE(h.state.tableAccessConfig().toMap().value("hide_other_waiters_amounts").toBool(), true);
        QCOMPARE(h.state.tableAccessConfig().toMap().value("waiter_table_access_mode").toString(),
                 QString("visibleLocked"));
    }

    // Each symbol applied counts, so that the client's app-wide symbol
    // follows it (see the client's live-state test); a blank one is none.
    void currencySymbol() {
        StateHarness h;
        // Only the difference from this value is checked, so the test does not depend on where the
        // counter starts.
        const quint64 revision = h.state.currencySymbolRevision();
        h.apply(&masterstate::applySnapshot, QJsonObject{{"currency_symbol", " € "}});
        // The symbol is stored without the blanks around it.
        QCOMPARE(h.state.currencySymbol(), QString("€"));
        QCOMPARE(h.state.currencySymbolRevision(), revision + 1);
        // A blank symbol must neither clear the old one nor raise the counter, since a raised
        // counter would announce a symbol that was not applied.
        h.apply(&masterstate::applySnapshot, QJsonObject{{"currency_symbol", "   "}});
        QCOMPARE(h.state.currencySymbol(), QString("€"));
        QCOMPARE(h.state.currencySymbolRevision(), revision + 1);
    }

    void standbyAddress() {
        StateHarness h;
        // A candidate that did not come from a snapshot. It has to survive every step below,
        // whatever happens to the standby address.
        h.state.setFailoverCandidates({"http://other:8089"});
        h.apply(&masterstate::applySnapshot, QJsonObject{{"standby_secondary_host_url", "10.0.0.5"}});
        // The standby address is added after the existing candidate and does not replace it.
        QCOMPARE(h.state.failoverCandidates(), (QStringList{"http://other:8089", "http://10.0.0.5:8089"}));
        h.apply(&masterstate::applySnapshot,
                QJsonObject{{"standby_secondary_host_url", "https://10.0.0.6:9000/path"}});
        // The new standby takes the place of the previous one, so the list does not grow with
        // every change of address. Its own scheme and port are kept and the path is dropped.
        QCOMPARE(h.state.failoverCandidates(), (QStringList{"http://other:8089", "https://10.0.0.6:9000"}));
        QCOMPARE(h.state.standbyFailoverUrl(), std::optional<QString>("https://10.0.0.6:9000"));
        h.apply(&masterstate::applySnapshot, QJsonObject{{"store_name", "x"}}); // no key: kept
        QCOMPARE(h.state.failoverCandidates().size(), 2);
        // An empty text is a statement that there is no standby, unlike a missing key, so the
        // stored address is removed.
        h.apply(&masterstate::applySnapshot, QJsonObject{{"standby_secondary_host_url", ""}});
        QCOMPARE(h.state.failoverCandidates(), QStringList{"http://other:8089"});
        QVERIFY(!h.state.standbyFailoverUrl());
        // Sets a standby again, because otherwise the null that follows would have nothing to
        // remove.
        h.apply(&masterstate::applySnapshot, QJsonObject{{"standby_secondary_host_url", "10.0.0.7"}});
        h.apply(&masterstate::applySnapshot, parseObject(R"({"standby_secondary_host_url": null})"));
        QCOMPARE(h.state.failoverCandidates(), QStringList{"http://other:8089"});
    }

    void normalizeFailoverUrl_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("expected"); // empty: none
        QTest::newRow("bare address") << "10.0.0.5"
                                      << "http://10.0.0.5:8089";
        // The blanks, the path and the query are dropped and https is kept. The missing port
        // becomes 8089, not the usual 443 of https.
        QTest::newRow("https with path") << " https://standby.local/api/x?y=1 "
                                         << "https://standby.local:8089";
        QTest::newRow("explicit port") << "http://10.0.0.5:9090"
                                       << "http://10.0.0.5:9090";
        // An explicit port 0 is refused and not replaced by 8089.
        QTest::newRow("port 0") << "http://10.0.0.5:0"
                                << "";
        QTest::newRow("blanks") << "   "
                                << "";
    }
    void normalizeFailoverUrl() {
        QFETCH(QString, raw);
        QFETCH(QString, expected);
        const auto got = masterstate::normalizeFailoverUrl(raw);
        // No result is shown as an empty text, so one string column can describe both outcomes.
        QCOMPARE(got.value_or(QString()), expected);
    }

    void rejectedVisualIdentityKeepsTheOldOne() {
        StateHarness h;
        h.apply(&masterstate::applySnapshot,
                QJsonObject{{"visual_identity", QJsonObject{{"brand_name", "Old"}}}});
        DebugCapture debug;
        // The bad radius makes the identity unreadable, but here the error is caught inside the
        // applier: nothing is thrown, and the floors and tables that come later are still applied.
        // This is the exception to the rule tested in badKeyInTheMiddle().
        h.apply(
            &masterstate::applySnapshot,
            QJsonObject{{"visual_identity", QJsonObject{{"brand_name", "New"}, {"card_border_radius", "x"}}},
                        {"floors", QJsonArray{QJsonObject{{"id", "F1"}}}},
                        {"tables", QJsonArray{QJsonObject{{"id", "T1"}}}}});
        // "New" was readable, yet it is not taken: the identity is replaced as a whole or not at
        // all.
        QCOMPARE(h.state.visualIdentity().brandName(), QString("Old"));
        QVERIFY(debug.containsText("[ZelvoSatelliteClient] visual_identity parse error: "));
        QCOMPARE(h.state.floors().size(), 1);
        QCOMPARE(h.state.tables().size(), 1);
    }

    void categoriesFromTextsAndRecords() {
        StateHarness h;
        h.apply(&masterstate::applySnapshot,
                parseObject(R"({"categories": ["Boissons", {"name": "Plats", "display_order": 2},
                                     {"name": " Entrées ", "display_order": 1}, " Boissons ", 7, ""]})"));
        // Texts come first, then the records by display order, which puts "Entrées" (1) before
        // "Plats" (2) although it was sent after it. The second "Boissons" is a duplicate once
        // trimmed, and the number and the empty text are skipped.
        QCOMPARE(h.state.categories(), (QStringList{"Boissons", "Entrées", "Plats"}));
        QCOMPARE(h.state.categoryRecords().size(), 2);
        QCOMPARE(h.state.categoryRecords().at(0).displayOrder(), 1);
        // Texts only: the records stay as they were.
        h.apply(&masterstate::applySnapshot, parseObject(R"({"categories": ["Vins"]})"));
        QCOMPARE(h.state.categories(), QStringList{"Vins"});
        // The names were replaced by "Vins" alone, so after such a snapshot the records can
        // describe categories that are no longer in the list of names.
        QCOMPARE(h.state.categoryRecords().size(), 2);
    }

    void kitchenOrdersKeepOnlyTheReadyAlertsOfReadyTables() {
        StateHarness h;
        // Three alerts are set beforehand, one for each outcome: a ticket that is not ready, a
        // ready ticket, and no ticket for the table.
        h.state.setReadyAlertTableIds({"T1", "T2", "T3"});
        h.apply(&masterstate::applySnapshot, parseObject(R"({"kitchen_orders": [
            {"id": "K1", "table_id": "T1", "status": "preparing"},
            {"id": "K2", "table_id": " T2 ", "status": "ready", "order_type": "takeaway"},
            {"id": "K3", "status": "ready"}, "not a ticket"]})"));
        // The text entry is skipped, while K3 is kept even though it names no table.
        QCOMPARE(h.state.kitchenOrders().size(), 3);
        // T1 loses its alert because its ticket is still being prepared, and T3 because no ticket
        // names it. T2 keeps its alert: the blanks around the id are trimmed, and being a takeaway
        // order makes no difference.
        QCOMPARE(h.state.readyAlertTableIds().values(), QStringList{"T2"});
        // An empty list is a real value here, not a missing one: it clears the tickets and, with
        // them, the last alert.
        h.apply(&masterstate::applySnapshot, parseObject(R"({"kitchen_orders": []})"));
        QVERIFY(h.state.kitchenOrders().isEmpty());
        QVERIFY(h.state.readyAlertTableIds().values().isEmpty());
    }

    void modifierGroupFlags() {
        StateHarness h;
        const auto groups = masterstate::readModifierGroups(QJsonDocument::fromJson(R"([
            {"id": "G1", "is_required": false, "modifiers": [{"id": "a", "is_default": true}, {"id": "b", "is_default": false}, 3]},
            {"id": "G2", "modifiers": "none"}, "x"])")
                                                                .array());
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(0).isRequired(), false);
        // The number 3 in the list is not a record and is skipped without an error.
        QCOMPARE(groups.at(0).modifiers().size(), 2);
        QCOMPARE(groups.at(0).modifiers().at(0).isDefault(), true);
        QCOMPARE(groups.at(0).modifiers().at(1).isDefault(), false);
        // A group that does not say whether it is required counts as required, and a "modifiers"
        // value that is not a list gives an empty group.
        QCOMPARE(groups.at(1).isRequired(), true);
        QVERIFY(groups.at(1).modifiers().isEmpty());

        // Only real booleans become 1 or 0. The text "true" is left alone, and "d", which is asked
        // for but not in the object, is not added.
        const QJsonObject normalized = masterstate::normalizeBoolInts(
            parseObject(R"({"a": true, "b": false, "c": "true"})"), {"a"_L1, "b"_L1, "c"_L1, "d"_L1});
        QCOMPARE(normalized, parseObject(R"({"a": 1, "b": 0, "c": "true"})"));
    }
};

// Runs the tests with a core application and no GUI. The .moc include below is needed because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSnapshotApplication)
#include "tst_snapshotapplication.moc"
