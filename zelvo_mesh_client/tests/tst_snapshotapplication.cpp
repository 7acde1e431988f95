// The snapshot applier: every key, each key missing, a key that fails part-way,
// and the keys with rules of their own (settings, standby, categories, the
// ready alerts that survive a ticket list).
#include "LiveStateTestKit.h"

#include "utils/ZelvoCurrency.h"

#include <QJsonArray>

using namespace livestatetest;
using Client = ZelvoSatelliteClient;
using Access = ZelvoSatelliteClientTestAccess;

namespace {

// A snapshot holding every key; `rev` changes every value, so that a second
// application shows which parts it replaced.
QJsonObject fullSnapshot(int rev) {
    // The two-way values below only tell revision 1 from the rest: a third revision would repeat
    // the currency symbol and the access mode of revision 2, so the tests use 1 and 2. Values that
    // are the same in both, such as kds_urgent_minutes, are not read by parts().
    const QString r = QString::number(rev);
    QJsonObject s;
    s.insert("store_name", "Store " + r);
    s.insert("currency_symbol", rev == 1 ? "DH" : "€");
    s.insert("kiosk_tpe_enabled", true);
    s.insert("kds_warning_minutes", 10 + rev);
    s.insert("kds_urgent_minutes", 30);
    s.insert("show_paid_badge_on_kds", 1);
    s.insert("waiter_table_access_mode", rev == 1 ? "visible_locked" : "hide_others");
    s.insert("allow_open_unassigned_tables", rev == 1);
    s.insert("waiter_pay_enabled", rev == 1);
    s.insert("waiter_pay_enable_tips", rev != 1);
    s.insert("kiosk_auto_reset_seconds", 90);
    s.insert("standby_secondary_host_url", "10.0.0." + r);
    s.insert("visual_identity", QJsonObject{{"brand_name", "Brand " + r}});
    // Listed against their order_index on purpose, so that the applier's sorting shows: revision 1
    // sends F21 then F11 and must read back as F11, F21. The boolean is_active on the second floor
    // exercises the conversion to an integer.
    s.insert("floors", QJsonArray{QJsonObject{{"id", "F2" + r}, {"order_index", 2}},
                                  QJsonObject{{"id", "F1" + r}, {"order_index", 1}, {"is_active", false}}});
    s.insert("tables", QJsonArray{QJsonObject{{"id", "T1"}, {"number_or_name", "Table " + r}},
                                  QJsonObject{{"id", "T2"}, {"status", "occupied"}}});
    s.insert("products", QJsonArray{QJsonObject{{"id", 12}, {"label", "Pizza " + r}, {"category", "Plats"}},
                                    QJsonObject{{"id", 13}, {"label", "Eau"}, {"category", "Boissons"}}});
    // One plain text and one record, because the two forms are handled differently: both give a
    // name, but only the record adds to categoryRecords().
    s.insert("categories", QJsonArray{"Cat " + r, QJsonObject{{"name", "Rec " + r}, {"display_order", 1}}});
    s.insert("modifier_groups",
             QJsonArray{
                 QJsonObject{{"id", "G" + r},
                             {"is_required", false},
                             {"modifiers", QJsonArray{QJsonObject{{"id", "M" + r}, {"is_default", true}}}}}});
    s.insert("kitchen_orders",
             QJsonArray{QJsonObject{{"id", "K" + r}, {"table_id", "T2"}, {"status", "ready"}}});
    // The tab sits on T1 in revision 1 and on T2 in revision 2, so replaced tabs can be told from
    // merged ones. Its version is 3 while the version map below says 5, which shows which source a
    // stored version came from. The line names product 12 by id alone, so its label has to come
    // from the products list.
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

// Keeps the order of the list, so a comparison of the result also checks the sorting.
QStringList ids(const QList<Floor> &l) {
    QStringList out;
    for (const auto &x : l) out << x.id();
    return out;
}

// One text per part of the state, keyed by the snapshot key that writes it.
QMap<QString, QString> parts(Client &c, Access &a) {
    // Reducing each part to text lets two clients, or two moments of one client, be compared with
    // == and the difference printed in the failure message.
    QMap<QString, QString> m;
    m["store_name"] = a.storeNameField();
    m["currency_symbol"] = c.currencySymbol();
    m["kds_warning_minutes"] = QString::number(c.kdsWarningMinutes());
    m["table_access"] = QJsonDocument(c.tableAccessConfig().toMap()).toJson(QJsonDocument::Compact);
    m["waiter_pay"] = QJsonDocument(c.waiterPayConfig().toMap()).toJson(QJsonDocument::Compact);
    m["standby_secondary_host_url"] = a.failoverCandidates().join(",");
    m["visual_identity"] = c.visualIdentity().brandName();
    m["floors"] = ids(c.floors()).join(",");
    QStringList t;
    for (const auto &x : c.tables()) t << x.id() + ":" + x.numberOrName();
    m["tables"] = t.join(",");
    QStringList p;
    for (const auto &x : c.products()) p << x.label();
    m["products"] = p.join(",");
    m["categories"] = c.categories().join(",");
    QStringList g;
    for (const auto &x : c.modifierGroups()) g << x.id();
    m["modifier_groups"] = g.join(",");
    QStringList k;
    for (const auto &x : c.kitchenOrders()) k << x.id();
    m["kitchen_orders"] = k.join(",");
    // Sorted here so that the text does not depend on the iteration order of the container; the
    // versions below are sorted for the same reason.
    QStringList tabs = c.openTableItems().keys();
    tabs.sort();
    m["open_order_tabs"] = tabs.join(",");
    QStringList v;
    // Held in a local so that begin() and end() belong to the same container; two separate calls
    // could give iterators of two different temporaries.
    const auto versions = c.openTableVersions();
    for (auto it = versions.begin(); it != versions.end(); ++it)
        v << it.key() + "=" + QString::number(it.value());
    v.sort();
    m["open_table_versions"] = v.join(",");
    QStringList b;
    for (const auto &x : c.billiardSessions()) b << x.id();
    m["billiard_sessions"] = b.join(",");
    QStringList cm;
    for (const auto &x : c.comboMenus()) cm << x.id();
    m["combo_menus"] = cm.join(",");
    QStringList pr;
    for (const auto &x : a.pricingRules()) pr << QString::number(x.discountValue());
    m["pricing_rules"] = pr.join(",");
    // A count of calls, not the content of the manifest: it reads 1 after one full snapshot and 2
    // after two, and stays at 1 when the second snapshot has no media_manifest.
    m["media_manifest"] = QString::number(a.hookCalls("_parseAndSyncMediaManifest"));
    return m;
}

// The snapshot keys behind each part (settings parts have several).
QStringList keysOfPart(const QString &part) {
    // The keys of this group overlay one shared config, so a snapshot leaves the config alone only
    // when none of them is present. Two of them are not in fullSnapshot(); removing an absent key
    // from a QJsonObject does nothing.
    if (part == "table_access") {
        return {"waiter_table_access_mode", "allow_open_unassigned_tables", "hide_other_waiters_amounts",
                "allow_manager_override_locked_table"};
    }
    if (part == "waiter_pay") return {"waiter_pay_enabled", "waiter_pay_enable_tips"};
    // For the other parts the part name is itself the snapshot key.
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

// Tests of how a snapshot changes the client's state, mostly by calling the applier directly and
// once through the message dispatcher. Each test builds its own ClientHarness, so client state
// does not carry over; the default currency symbol belongs to the whole process and is saved and
// restored around every test function and data row.
class TestSnapshotApplication : public QObject {
    Q_OBJECT
private slots:
    void init() { _savedSymbol = ZelvoCurrency::defaultSymbol(); }
    void cleanup() {
        drainEvents();
        ZelvoCurrency::setDefaultSymbol(_savedSymbol);
    }

    // Checks one snapshot value by value, where the two tests after it only compare the summaries
    // of parts(). The spy is created before the snapshot is applied, since it records only signals
    // emitted during its lifetime.
    void everyKeyIsApplied() {
        ClientHarness h;
        Client &c = *h.client;
        Access a(c);
        QSignalSpy changed(&c, &Client::changed);
        a.applySnapshot(fullSnapshot(1));

        QCOMPARE(changed.count(), 0); // appliers never notify
        QCOMPARE(a.storeNameField(), QString("Store 1"));
        QCOMPARE(c.kdsWarningMinutes(), 11);
        // The mode is stored under another spelling than the one received: visible_locked reads
        // back as visibleLocked.
        QCOMPARE(c.tableAccessConfig().toMap().value("waiter_table_access_mode").toString(),
                 QString("visibleLocked"));
        QCOMPARE(c.tableAccessConfig().toMap().value("allow_open_unassigned_tables").toBool(), true);
        QCOMPARE(c.waiterPayConfig().toMap().value("waiter_pay_enabled").toBool(), true);
        QCOMPARE(a.failoverCandidates(), QStringList{"http://10.0.0.1:8089"});
        QCOMPARE(c.visualIdentity().brandName(), QString("Brand 1"));
        // Sorted by order index; a boolean is_active reads as the integer.
        QCOMPARE(ids(c.floors()), (QStringList{"F11", "F21"}));
        QCOMPARE(c.floors().at(0).isActive(), false);
        QCOMPARE(c.tables().size(), 2);
        QCOMPARE(c.products().at(0).label(), QString("Pizza 1"));
        QCOMPARE(c.categories(), (QStringList{"Cat 1", "Rec 1"}));
        QCOMPARE(a.categoryRecords().size(), 1);
        QCOMPARE(c.modifierGroups().size(), 1);
        // A group without is_required reads as required, as modifierGroupFlags shows, so false
        // here proves that the value was really taken from the snapshot.
        QCOMPARE(c.modifierGroups().at(0).isRequired(), false);
        QCOMPARE(c.modifierGroups().at(0).modifiers().at(0).isDefault(), true);
        QCOMPARE(c.kitchenOrders().at(0).id(), QString("K1"));
        QCOMPARE(c.openTableItems().value("T1").size(), 1);
        // The label is found through product 12 of the same snapshot. This works because products
        // are applied before the open tabs; with the order reversed, a first snapshot would meet
        // its tab lines with no product known.
        QCOMPARE(c.openTableItems().value("T1").at(0).product().label(), QString("Pizza 1"));
        QCOMPARE(c.openTableVersionFor("T1"),
                 std::optional<qint64>(5)); // the version map wins over the tab's 3
        QCOMPARE(c.billiardSessions().size(), 1);
        QCOMPARE(c.comboMenus().size(), 1);
        QCOMPARE(a.pricingRules().size(), 1);
        QCOMPARE(a.hookCalls("_parseAndSyncMediaManifest"), 1);
    }

    // A second snapshot without one key leaves that part as the first one
    // wrote it, and replaces every other part.
    void eachKeyMissingKeepsItsPart_data() {
        QTest::addColumn<QString>("part");
        for (const QString &p : kPartOrder) QTest::newRow(qPrintable(p)) << p;
    }
    void eachKeyMissingKeepsItsPart() {
        QFETCH(QString, part);
        // The reference client receives both snapshots in full, rather than just the second, so
        // that whatever builds up over two applications is in the expected values too, such as the
        // manifest count of 2.
        ClientHarness fullOnly;
        Access fa(*fullOnly.client);
        fa.applySnapshot(fullSnapshot(1));
        fa.applySnapshot(fullSnapshot(2));
        const auto expectedOthers = parts(*fullOnly.client, fa);

        ClientHarness h;
        Access a(*h.client);
        a.applySnapshot(fullSnapshot(1));
        const auto before = parts(*h.client, a);
        QJsonObject second = fullSnapshot(2);
        // A part fed by several keys must lose all of them; with just one left, the second
        // snapshot would still write to it.
        for (const QString &key : keysOfPart(part)) second.remove(key);
        a.applySnapshot(second);
        const auto after = parts(*h.client, a);

        for (const QString &p : kPartOrder) {
            // The missing part is expected from the first snapshot and the others from the
            // reference. Versions depend on two keys and so need the exceptions below. A full
            // second snapshot leaves T2=5. Without the version map, the tab of T2 supplies its own
            // version, giving T2=3. Without the tabs, T1=5 from the first snapshot is still there
            // when the map adds T2=5.
            QString expected = p == part ? before[p] : expectedOthers[p];
            // Versions come from the tabs when their own map is missing.
            if (part == "open_table_versions" && p == part) expected = "T2=3";
            // Without new tabs the new version map merges into the old versions.
            if (part == "open_order_tabs" && p == "open_table_versions") expected = "T1=5,T2=5";
            // One data row compares every part, so the message has to name the part that differs.
            QVERIFY2(after[p] == expected,
                     qPrintable(p + ": got '" + after[p] + "', want '" + expected + "'"));
        }
    }

    // A key that fails leaves the keys before it applied, its own part and
    // every later part as they were, and the failure reaches the caller.
    void badKeyInTheMiddle_data() {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QJsonValue>("badValue");
        // Text that looks like a number is not converted; it counts as a failure just like any
        // other text.
        QTest::newRow("kds minutes as text") << "kds_warning_minutes" << QJsonValue("10");
        QTest::newRow("floor is_active as text")
            << "floors" << QJsonValue(QJsonArray{QJsonObject{{"id", "FX"}, {"is_active", "yes"}}});
        // The first table is valid and the second is not. TX must not show up afterwards, so the
        // whole list has to be read before the old one is replaced.
        QTest::newRow("table seats as text")
            << "tables"
            << QJsonValue(QJsonArray{QJsonObject{{"id", "TX"}}, QJsonObject{{"id", "TY"}, {"seats", "x"}}});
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
        QTest::newRow("session rate as text")
            << "billiard_sessions" << QJsonValue(QJsonArray{QJsonObject{{"id", "BX"}, {"hourly_rate", "x"}}});
        QTest::newRow("rule priority as text")
            << "pricing_rules" << QJsonValue(QJsonArray{QJsonObject{{"priority", "high"}}});
    }
    void badKeyInTheMiddle() {
        QFETCH(QString, part);
        QFETCH(QJsonValue, badValue);
        ClientHarness reference;
        Access ra(*reference.client);
        ra.applySnapshot(fullSnapshot(1));
        ra.applySnapshot(fullSnapshot(2));
        const auto fullyApplied = parts(*reference.client, ra);

        ClientHarness h;
        Access a(*h.client);
        a.applySnapshot(fullSnapshot(1));
        const auto before = parts(*h.client, a);
        QJsonObject second = fullSnapshot(2);
        // The part name is used directly as the key and overwrites the good value. Data rows can
        // therefore name only parts that are also snapshot keys, which rules out table_access and
        // waiter_pay.
        second.insert(part, badValue);
        QVERIFY_THROWS_EXCEPTION(MapReadError, a.applySnapshot(second));
        // The client is read again after the exception, since the point is the state it was left
        // in. In the row with the bad tab line, the valid tab TX with version 9 comes first, and
        // neither its items nor its version may remain.
        const auto after = parts(*h.client, a);

        // With floors failing, the index is 7: parts 0 to 6, store_name up to visual_identity,
        // must hold revision 2, while floors and everything after it must still hold revision 1.
        const qsizetype failing = kPartOrder.indexOf(part);
        for (qsizetype i = 0; i < kPartOrder.size(); ++i) {
            const QString &p = kPartOrder.at(i);
            const QString expected = i < failing ? fullyApplied[p] : before[p];
            QVERIFY2(after[p] == expected,
                     qPrintable(p + ": got '" + after[p] + "', want '" + expected + "'"));
        }
    }

    // Through the dispatcher: the failure is logged and nothing is notified.
    void failingSnapshotSyncIsNotNotified() {
        // The direct calls in badKeyInTheMiddle let the exception out; the dispatcher catches it,
        // turns it into a log line and skips the notification. The keys applied before the failure
        // are not rolled back, so the state can change without a changed() signal.
        ClientHarness h;
        Access a(*h.client);
        QSignalSpy changed(h.client.get(), &Client::changed);
        DebugCapture debug;
        QJsonObject bad = fullSnapshot(1);
        bad.insert("kds_warning_minutes", "10");
        a.dispatch("SNAPSHOT_SYNC", bad);
        QCOMPARE(changed.count(), 0);
        QVERIFY(debug.containsText("[ZelvoSatelliteClient] Failed parsing WS message: "));
        QCOMPARE(a.storeNameField(), QString("Store 1")); // keys 1 to 3 stayed

        // A good snapshot after the failed one is applied and notified once, so the failure does
        // not block later messages. The two payloads that follow are not objects and must leave
        // the count at 1.
        a.dispatch("SNAPSHOT_SYNC", fullSnapshot(2));
        QCOMPARE(changed.count(), 1);
        a.dispatch("SNAPSHOT_SYNC", QJsonArray{});
        a.dispatch("SNAPSHOT_SYNC", QJsonValue());
        QCOMPARE(changed.count(), 1);
    }

    void emptyAndSingleKeySnapshots() {
        ClientHarness h;
        Client &c = *h.client;
        Access a(c);
        a.applySnapshot(QJsonObject{});
        // 8 is the value a new client starts with. The rows of kdsWarningMinutes that keep the old
        // value rely on it.
        QCOMPARE(c.kdsWarningMinutes(), 8);
        QVERIFY(c.categories().isEmpty());
        QVERIFY(a.failoverCandidates().isEmpty());
        QCOMPARE(a.hookCalls("_parseAndSyncMediaManifest"), 0);

        a.applySnapshot(QJsonObject{{"store_name", "  Chez Nous  "}});
        QCOMPARE(a.storeNameField(), QString("Chez Nous"));
        QVERIFY(c.products().isEmpty());

        // No category names yet and products known: names from the products.
        a.setProducts({Product({.id = 1, .category = " Plats "}), Product({.id = 2, .category = "Desserts"}),
                       Product({.id = 3, .category = "Plats"}), Product({.id = 4, .category = "  "})});
        // A value that is not a list does not throw here; the names are taken from the products
        // instead. They are trimmed, blank ones dropped and repeats removed in order of first
        // appearance: " Plats ", "Desserts", "Plats" and a blank give Plats, Desserts.
        a.applySnapshot(QJsonObject{{"categories", "not a list"}});
        QCOMPARE(c.categories(), (QStringList{"Plats", "Desserts"}));
        // Names already there: the products are not consulted again.
        a.setProducts({Product({.id = 9, .category = "Vins"})});
        a.applySnapshot(QJsonObject{});
        QCOMPARE(c.categories(), (QStringList{"Plats", "Desserts"}));
        // An empty list gives no names, whatever the products.
        a.applySnapshot(QJsonObject{{"categories", QJsonArray{}}});
        // The product with category Vins is still set at this point, so an empty result shows that
        // a list that is present but empty does not fall back to the products.
        QVERIFY(c.categories().isEmpty());
    }

    // Covers numbers and null, which are accepted or ignored without an error. Text is a failure
    // and is covered by badKeyInTheMiddle.
    void kdsWarningMinutes_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("zero keeps") << QJsonValue(0) << 8;
        QTest::newRow("negative keeps") << QJsonValue(-5) << 8;
        QTest::newRow("capped at 120") << QJsonValue(500) << 120;
        QTest::newRow("truncated") << QJsonValue(12.9) << 12;
        QTest::newRow("null keeps") << QJsonValue(QJsonValue::Null) << 8;
    }
    void kdsWarningMinutes() {
        QFETCH(QJsonValue, value);
        QFETCH(int, expected);
        ClientHarness h;
        Access(*h.client).applySnapshot(QJsonObject{{"kds_warning_minutes", value}});
        QCOMPARE(h.client->kdsWarningMinutes(), expected);
    }

    // The steps build on each other: each snapshot carries only some settings, and the checks
    // after it show that those from earlier snapshots survived.
    void settingsOverlays() {
        ClientHarness h;
        Client &c = *h.client;
        Access a(c);
        a.applySnapshot(
            parseObject(R"({"hide_other_waiters_amounts": false, "waiter_pay_allow_cash": false})"));
        QCOMPARE(c.tableAccessConfig().toMap().value("hide_other_waiters_amounts").toBool(), false);
        QCOMPARE(c.waiterPayConfig().toMap().value("waiter_pay_allow_cash").toBool(), false);

        // The access mode alone changes only the mode.
        a.applySnapshot(parseObject(R"({"waiter_table_access_mode": "locked"})"));
        // The short form "locked" leads to the same stored mode as "visible_locked" does.
        const QJsonObject access = c.tableAccessConfig().toMap();
        QCOMPARE(access.value("waiter_table_access_mode").toString(), QString("visibleLocked"));
        QCOMPARE(access.value("hide_other_waiters_amounts").toBool(), false);
        QCOMPARE(c.waiterPayConfig().toMap().value("waiter_pay_allow_cash").toBool(), false);

        // Present with null: back to the default (true).
        a.applySnapshot(parseObject(R"({"hide_other_waiters_amounts": null})"));
        // A missing key and a null differ: the snapshot before this one had no such key and left
        // the value false, while the null resets it to true. The reset touches that one setting,
        // so the mode keeps its value.
        QCOMPARE(c.tableAccessConfig().toMap().value("hide_other_waiters_amounts").toBool(), true);
        QCOMPARE(c.tableAccessConfig().toMap().value("waiter_table_access_mode").toString(),
                 QString("visibleLocked"));
    }

    // The symbol is trimmed and written to two places, the client and the process-wide default. A
    // blank symbol changes neither, which is why both are checked after each step.
    void currencySymbol() {
        ClientHarness h;
        Client &c = *h.client;
        Access a(c);
        a.applySnapshot(QJsonObject{{"currency_symbol", " € "}});
        QCOMPARE(c.currencySymbol(), QString("€"));
        QCOMPARE(ZelvoCurrency::defaultSymbol(), QString("€"));
        a.applySnapshot(QJsonObject{{"currency_symbol", "   "}});
        QCOMPARE(c.currencySymbol(), QString("€"));
        QCOMPARE(ZelvoCurrency::defaultSymbol(), QString("€"));
    }

    void standbyAddress() {
        ClientHarness h;
        Access a(*h.client);
        a.setFailoverCandidates({"http://other:8089"});
        a.applySnapshot(QJsonObject{{"standby_secondary_host_url", "10.0.0.5"}});
        // The standby address joins the candidates already known and does not replace them.
        QCOMPARE(a.failoverCandidates(), (QStringList{"http://other:8089", "http://10.0.0.5:8089"}));
        a.applySnapshot(QJsonObject{{"standby_secondary_host_url", "https://10.0.0.6:9000/path"}});
        QCOMPARE(a.failoverCandidates(), (QStringList{"http://other:8089", "https://10.0.0.6:9000"}));
        QCOMPARE(a.standbyFailoverUrl(), std::optional<QString>("https://10.0.0.6:9000"));
        a.applySnapshot(QJsonObject{{"store_name", "x"}}); // no key: kept
        QCOMPARE(a.failoverCandidates().size(), 2);
        a.applySnapshot(QJsonObject{{"standby_secondary_host_url", ""}});
        QCOMPARE(a.failoverCandidates(), QStringList{"http://other:8089"});
        QVERIFY(!a.standbyFailoverUrl());
        // A standby is set again first, so that the null has an entry to remove.
        a.applySnapshot(QJsonObject{{"standby_secondary_host_url", "10.0.0.7"}});
        a.applySnapshot(parseObject(R"({"standby_secondary_host_url": null})"));
        QCOMPARE(a.failoverCandidates(), QStringList{"http://other:8089"});
    }

    // The function under test is static, so these rows need no client. They fix the rules that
    // standbyAddress relies on.
    void normalizeFailoverUrl_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("expected"); // empty: none
        QTest::newRow("bare address") << "10.0.0.5"
                                      << "http://10.0.0.5:8089";
        // Surrounding blanks, path and query are dropped and https is kept, but a missing port
        // still becomes 8089 and not the usual https port.
        QTest::newRow("https with path") << " https://standby.local/api/x?y=1 "
                                         << "https://standby.local:8089";
        QTest::newRow("explicit port") << "http://10.0.0.5:9090"
                                       << "http://10.0.0.5:9090";
        QTest::newRow("port 0") << "http://10.0.0.5:0"
                                << "";
        QTest::newRow("blanks") << "   "
                                << "";
    }
    void normalizeFailoverUrl() {
        QFETCH(QString, raw);
        QFETCH(QString, expected);
        const auto got = Access::normalizeFailoverUrl(raw);
        // No result is turned into an empty string, so that one text column can express both
        // outcomes.
        QCOMPARE(got.value_or(QString()), expected);
    }

    // visual_identity is an exception to the rule in badKeyInTheMiddle: its failure is logged and
    // goes no further, so the floors and tables after it are still applied. The identity is
    // accepted or refused as a whole, so the valid brand_name "New" is lost together with the bad
    // radius.
    void rejectedVisualIdentityKeepsTheOldOne() {
        ClientHarness h;
        Client &c = *h.client;
        Access a(c);
        a.applySnapshot(QJsonObject{{"visual_identity", QJsonObject{{"brand_name", "Old"}}}});
        DebugCapture debug;
        a.applySnapshot(
            QJsonObject{{"visual_identity", QJsonObject{{"brand_name", "New"}, {"card_border_radius", "x"}}},
                        {"floors", QJsonArray{QJsonObject{{"id", "F1"}}}},
                        {"tables", QJsonArray{QJsonObject{{"id", "T1"}}}}});
        QCOMPARE(c.visualIdentity().brandName(), QString("Old"));
        QVERIFY(debug.containsText("[ZelvoSatelliteClient] visual_identity parse error: "));
        QCOMPARE(c.floors().size(), 1);
        QCOMPARE(c.tables().size(), 1);
    }

    void categoriesFromTextsAndRecords() {
        ClientHarness h;
        Client &c = *h.client;
        Access a(c);
        a.applySnapshot(parseObject(R"({"categories": ["Boissons", {"name": "Plats", "display_order": 2},
                                     {"name": " Entrées ", "display_order": 1}, " Boissons ", 7, ""]})"));
        // The record with display_order 1 comes before the one with 2 although it was sent later.
        // Names are trimmed, so the second Boissons counts as a repeat, and the number 7 gives no
        // name.
        QCOMPARE(c.categories(), (QStringList{"Boissons", "Entrées", "Plats"}));
        QCOMPARE(a.categoryRecords().size(), 2);
        // The records themselves are sorted too, not just the names made from them.
        QCOMPARE(a.categoryRecords().at(0).displayOrder(), 1);
        // Texts only: the records stay as they were.
        a.applySnapshot(parseObject(R"({"categories": ["Vins"]})"));
        QCOMPARE(c.categories(), QStringList{"Vins"});
        QCOMPARE(a.categoryRecords().size(), 2);
    }

    void kitchenOrdersKeepOnlyTheReadyAlertsOfReadyTables() {
        ClientHarness h;
        Client &c = *h.client;
        Access a(c);
        // Three alerts, one fate each: T1 loses its alert because its ticket is still preparing,
        // T3 because no ticket names it, and T2 keeps it because its ticket is ready, once the
        // blanks around its id are trimmed and whatever its order_type.
        a.setReadyAlertTableIds({"T1", "T2", "T3"});
        a.applySnapshot(parseObject(R"({"kitchen_orders": [
            {"id": "K1", "table_id": "T1", "status": "preparing"},
            {"id": "K2", "table_id": " T2 ", "status": "ready", "order_type": "takeaway"},
            {"id": "K3", "status": "ready"}, "not a ticket"]})"));
        // The entry that is not an object is skipped without an error, while K3, which has no
        // table, is kept as a ticket and protects no alert.
        QCOMPARE(c.kitchenOrders().size(), 3);
        QCOMPARE(a.readyAlertTableIds(), QStringList{"T2"});
        a.applySnapshot(parseObject(R"({"kitchen_orders": []})"));
        QVERIFY(c.kitchenOrders().isEmpty());
        QVERIFY(a.readyAlertTableIds().isEmpty());
    }

    void modifierGroupFlags() {
        ClientHarness h;
        Access a(*h.client);
        const auto groups = a.parseModifierGroups(QJsonDocument::fromJson(R"([
            {"id": "G1", "is_required": false, "modifiers": [{"id": "a", "is_default": true}, {"id": "b", "is_default": false}, 3]},
            {"id": "G2", "modifiers": "none"}, "x"])")
                                                      .array());
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(0).isRequired(), false);
        // The number 3 among the modifiers is skipped, as is the text among the groups. Entries of
        // the wrong kind are ignored, whereas a wrong value inside an object, such as a
        // price_delta sent as text, throws.
        QCOMPARE(groups.at(0).modifiers().size(), 2);
        QCOMPARE(groups.at(0).modifiers().at(0).isDefault(), true);
        QCOMPARE(groups.at(0).modifiers().at(1).isDefault(), false);
        // A group that does not say whether it is required counts as required.
        QCOMPARE(groups.at(1).isRequired(), true);
        QVERIFY(groups.at(1).modifiers().isEmpty());

        // Only real booleans are converted. The text "true" stays as it is, and the listed but
        // absent key "d" is not added, which the comparison of the whole object confirms.
        const QJsonObject normalized = Access::normalizeBoolInts(
            parseObject(R"({"a": true, "b": false, "c": "true"})"), {"a", "b", "c", "d"});
        QCOMPARE(normalized, parseObject(R"({"a": 1, "b": 0, "c": "true"})"));
    }

private:
    // The process-wide symbol as it was before the current test, written by init() and put back by
    // cleanup().
    QString _savedSymbol;
};

// Runs on a QCoreApplication, so no display is needed. The include below it is required because a
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSnapshotApplication)
#include "tst_snapshotapplication.moc"
