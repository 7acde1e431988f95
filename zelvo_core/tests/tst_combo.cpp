/*
 * Builds menus and their slots from JSON maps and checks what the two fromMap readers fill in by
 * default, silently drop, or refuse with MapReadError. Most cases are written as JSON text, turned
 * into a map by obj(), read by fromMap and compared through the getters. The same broken slot is
 * absorbed or fatal depending on whether the slots arrive as JSON text or as a real list, which is
 * the least obvious rule kept here.
 */
#include "models/catalogue/ComboMenu.h"
#include "models/catalogue/ComboSlot.h"
#include "utils/MapReader.h"

#include <QJsonDocument>
#include <QTest>

namespace {
// Malformed text gives a null document and then an empty map, so a typo in a row's JSON shows up
// as default values, not as a parse error.
QJsonObject obj(const QString &json) { return QJsonDocument::fromJson(json.toUtf8()).object(); }

// Lists the names in slot order, so a single QCOMPARE covers the number of slots and their order.
QStringList slotNames(const ComboMenu &menu) {
    QStringList names;
    for (const ComboSlot &s : menu.comboSlots()) names << s.name();
    return names;
}
} // namespace

class TestCombo : public QObject {
    Q_OBJECT
private slots:
    // No key is mandatory: an empty map still gives a usable menu and slot. A missing image or
    // category restriction is an empty optional, not an empty text.
    void emptyMapDefaults() {
        const ComboMenu m = ComboMenu::fromMap({});
        QCOMPARE(m.id(), QString());
        QCOMPARE(m.name(), QString());
        QCOMPARE(m.category(), QString("Menus & Formules"));
        QCOMPARE(m.priceTtc(), 0.0);
        QCOMPARE(m.vatRate(), 10.0);
        QVERIFY(!m.imagePath());
        QVERIFY(m.comboSlots().isEmpty());
        QVERIFY(m.isActive());

        const ComboSlot s = ComboSlot::fromMap({});
        QCOMPARE(s.name(), QString("Choix"));
        QVERIFY(s.isRequired());
        QVERIFY(!s.allowedCategory());
        QVERIFY(s.allowedProductIds().isEmpty());
    }

    void fields() {
        // The id is a number in the map but a text in the menu, and is_active is the number 0
        // rather than false. The description and colour are not compared afterwards; they only
        // have to be accepted.
        QJsonObject map =
            obj(R"({"id":7,"name":"Midi","category":"Formules","price_ttc":14.5,"vat_rate":5.5,)"
                R"("image_path":"menus/midi.png","is_active":0,"description":"x"})");
        // moc's tokenizer trips over a hash sign inside a raw string.
        map.insert("color_hex", "#FFF");
        const ComboMenu m = ComboMenu::fromMap(map);
        QCOMPARE(m.id(), QString("7"));
        QCOMPARE(m.name(), QString("Midi"));
        QCOMPARE(m.category(), QString("Formules"));
        QCOMPARE(m.priceTtc(), 14.5);
        QCOMPARE(m.vatRate(), 5.5);
        QCOMPARE(m.imagePath(), std::optional<QString>("menus/midi.png"));
        QVERIFY(!m.isActive());
    }

    // Slots can come from slots_json, a text holding a JSON list, or from slots, a list in the map
    // itself. When "fails" is true, the names column is not used.
    void slotSources_data() {
        QTest::addColumn<QJsonObject>("map");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("fails");
        QTest::newRow("json list skips non-maps")
            << QJsonObject{{"slots_json", R"([{"name":"Plat"}, 5, {"name":"Boisson"}])"}}
            << QStringList{"Plat", "Boisson"} << false;
        // The ids are a text instead of a list, which the slot reader refuses. Inside slots_json
        // that costs the menu its slots but not its own existence.
        QTest::newRow("json broken slot: no slots, menu kept")
            << QJsonObject{{"slots_json", R"([{"name":"Plat","allowed_product_ids":"1,2"}])"}}
            << QStringList{} << false;
        // The same broken slot as above, but here the error leaves ComboMenu::fromMap and no menu
        // is built.
        QTest::newRow("list broken slot: menu fails")
            << obj(R"({"slots":[{"name":"Plat","allowed_product_ids":"1,2"}]})") << QStringList{} << true;
        // A slots_json that is not blank is chosen even when it cannot be parsed. The valid "Plat"
        // in slots is then ignored, so the result is no slots.
        QTest::newRow("invalid json wins over slots")
            << QJsonObject{{"slots_json", "[{"}, {"slots", QJsonArray{QJsonObject{{"name", "Plat"}}}}}
            << QStringList{} << false;
        QTest::newRow("json not a list")
            << QJsonObject{{"slots_json", R"({"name":"Plat"})"}} << QStringList{} << false;
        // Two spaces count as no text, so slots is read instead; its "x" is skipped as the 5 was
        // in the first row.
        QTest::newRow("blank json falls to slots")
            << obj(R"({"slots_json":"  ","slots":[{"name":"Entrée"},"x",{"name":"Plat"}]})")
            << QStringList{"Entrée", "Plat"} << false;
        QTest::newRow("slots not a list") << obj(R"({"slots":"Plat"})") << QStringList{} << false;
        QTest::newRow("none") << obj(R"({"slots_json":null})") << QStringList{} << false;
    }
    // A menu that is built although the row expects a failure is caught by QVERIFY(!fails). Only
    // MapReadError is handled, so another exception type would not pass as the expected failure.
    void slotSources() {
        QFETCH(QJsonObject, map);
        QFETCH(QStringList, names);
        QFETCH(bool, fails);
        try {
            const ComboMenu m = ComboMenu::fromMap(map);
            QVERIFY(!fails);
            QCOMPARE(slotNames(m), names);
        } catch (const MapReadError &e) {
            QVERIFY2(fails, e.what());
        }
    }

    void productIds_data() {
        QTest::addColumn<QString>("map");
        QTest::addColumn<QList<qint64>>("ids");
        // Only ids above zero stay: 0 and -2 go, and so does "x", while the text "4" is read as a
        // number. The second 3 is kept, so callers cannot count on unique ids.
        QTest::newRow("filtered, order and repeats kept")
            << R"({"allowed_product_ids":[3,"4",0,-2,"x",3]})" << QList<qint64>{3, 4, 3};
        // 2.5 is not cut down to 2: it reads as 0 and is dropped by the same filter. The padded
        // text " 6 " still gives 6.
        QTest::newRow("fraction, bool, null give 0")
            << R"({"allowed_product_ids":[2.5,true,null," 6 "]})" << QList<qint64>{6};
        QTest::newRow("absent") << R"({})" << QList<qint64>{};
        QTest::newRow("null") << R"({"allowed_product_ids":null})" << QList<qint64>{};
    }
    void productIds() {
        QFETCH(QString, map);
        QFETCH(QList<qint64>, ids);
        QCOMPARE(ComboSlot::fromMap(obj(map)).allowedProductIds(), ids);
    }

    void isRequired_data() {
        QTest::addColumn<QString>("map");
        QTest::addColumn<bool>("required");
        QTest::newRow("0") << R"({"is_required":0})" << false;
        QTest::newRow("false") << R"({"is_required":false})" << false;
        QTest::newRow("absent") << R"({})" << true;
        QTest::newRow("1") << R"({"is_required":1})" << true;
        // Only the number 0 and a real false switch the requirement off. A text is not
        // interpreted, so "0" leaves the slot required.
        QTest::newRow("text 0") << R"({"is_required":"0"})" << true;
        QTest::newRow("text false") << R"({"is_required":"false"})" << true;
    }
    void isRequired() {
        QFETCH(QString, map);
        QFETCH(bool, required);
        QCOMPARE(ComboSlot::fromMap(obj(map)).isRequired(), required);
    }

    // The slot column picks the reader that gets the map. Amounts and quantity refuse numeric
    // text, although a text inside the list of ids is converted.
    void readFailures_data() {
        QTest::addColumn<QString>("map");
        QTest::addColumn<bool>("slot");
        QTest::newRow("menu price_ttc text") << R"({"price_ttc":"12"})" << false;
        QTest::newRow("menu vat_rate text") << R"({"vat_rate":"10"})" << false;
        QTest::newRow("slot quantity text") << R"({"quantity":"1"})" << true;
        QTest::newRow("slot ids as text") << R"({"allowed_product_ids":"3"})" << true;
        QTest::newRow("slot ids as map") << R"({"allowed_product_ids":{"a":3}})" << true;
    }
    void readFailures() {
        QFETCH(QString, map);
        QFETCH(bool, slot);
        if (slot) {
            QVERIFY_THROWS_EXCEPTION(MapReadError, ComboSlot::fromMap(obj(map)));
        } else {
            QVERIFY_THROWS_EXCEPTION(MapReadError, ComboMenu::fromMap(obj(map)));
        }
    }

    // The quantity is given as a number so that reading succeeds; only the name and the category
    // are compared.
    void slotFields() {
        const ComboSlot s =
            ComboSlot::fromMap(obj(R"({"name":"Dessert","allowed_category":"Desserts","quantity":2})"));
        QCOMPARE(s.name(), QString("Dessert"));
        QCOMPARE(s.allowedCategory(), std::optional<QString>("Desserts"));
    }
};

QTEST_GUILESS_MAIN(TestCombo)
#include "tst_combo.moc"
