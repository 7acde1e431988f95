/*
 * Supplies the JSON bytes that snapshot and event reading are tested with. One large base document
 * is varied by replaced(), a text edit that leaves the rest of the bytes as they were, and
 * snapshotRows() pairs the results with the reader meant to take them. eventRows() holds event
 * names with raw payload text, which frameOf() joins into a message. The functions return fresh
 * values and the base is constant, so rows can be used in any order.
 */
#pragma once

// The documents of tst_snapshotbytes, kept apart from the test class: their
// raw literals are more than moc's reader can take.

#include "utils/FieldValue.h"

#include <QByteArray>
#include <QList>

namespace snapshotdocs {

// A snapshot touching every key, with the values that have rules of their own.
inline const char *const kFullSnapshot = R"({
  "store_name": "  Chez Nous ", "currency_symbol": "DH", "kds_warning_minutes": 12.7,
  "kds_urgent_minutes": 30, "waiter_table_access_mode": "hide_others", "allow_open_unassigned_tables": true,
  "waiter_pay_enabled": 1, "waiter_pay_enable_tips": "true", "standby_secondary_host_url": "10.0.0.9:8090",
  "visual_identity": {"brand_name": "Marque", "promo_banners": [{"id": 3, "title": "Promo"}],
                      "category_emojis": {"Plats": "P", "Boissons": 7}, "product_badges": {" 12 ": "Nouveau"},
                      "card_border_radius": 14.0, "show_attract_carousel": 0},
  "floors": [{"id": "F2", "name": "Terrasse", "order_index": 2, "is_active": false},
             {"id": "F1", "order_index": 1.0, "grid_width": 900.5}],
  "tables": [{"id": "T1", "floor_id": "F1", "number_or_name": "Table 1", "status": "occupied", "seats": 6.0,
              "seated_at": "2024-05-01T12:00:00", "total_amount": 42.5, "active_waiter_id": "7"},
             {"id": "T2", "status": "free", "active_waiter_id": 8.9, "shape": "round"}],
  "products": [{"id": 12, "ref": "P12", "label": "Pizza", "price_ttc": "12.50", "price_ht": 10.42,
                "vat_rate": 20, "category": "Plats", "barcode": "NULL", "is_86": 1.0, "supplier_id": " 4 "},
               {"id": "13", "label": "Eau", "price_ttc": 2, "category": "Boissons", "is_service": 0,
                "fk_product_type": "1", "image_path": " assets/images/products/x.png "},
               {"id": 14.0, "label": "Whole real id", "subcategory": null}],
  "categories": ["Plats", {"name": "Desserts", "display_order": 2}, {"name": "Entrées", "display_order": 1}],
  "modifier_groups": [{"id": "G1", "name": "Cuisson", "is_required": true, "product_ids": "12; 13 |14",
                       "max_selections": 2.0,
                       "modifiers": [{"id": "M1", "name": "Saignant", "price_delta": 0, "is_default": false},
                                     {"id": "M2", "name": "À point", "price_delta": 1.5, "max_qty": 3}]}],
  "kitchen_orders": [{"id": "K1", "order_number": "A-1", "table_id": "T1", "status": "ready",
                      "created_at": "2024-05-01T12:05:00.123456", "guest_count": 2.0, "is_paid": true,
                      "items": [{"id": "I1", "product_id": 12, "quantity": 2, "status": "preparing",
                                 "modifiers_json": "[\"Saignant\", 2, 1.5]"},
                                {"id": "I2", "product_id": 13, "modifiers_json": "[broken"}]}],
  "open_order_tabs": [{"table_id": "T1", "tab_version": "3", "note": null,
                       "items": [{"product_id": 12, "quantity": "2", "unit_price_ttc": 12.5,
                                  "modifiers_json": "[{\"id\":\"M2\",\"name\":\"À point\",\"price_delta\":1.5}]",
                                  "serial_numbers": " [\"S1\", \" S2 \", \"S1\"] ", "seat_number": 2.9,
                                  "variant_id": " 5 ", "discount_type": "AMOUNT", "discount_amount": 1},
                                 {"product_id": 99, "product_label": "Inconnu", "unit_price_ttc": "3",
                                  "vat_rate": 10},
                                 {"product_id": 12, "unit_price_ttc": 1, "quantity": 1, "discount_percent": "x"}]},
                      {"id": "T2", "items_json": "[{\"product_id\": 13, \"quantity\": 1.0, \"unit_price_ttc\": 2}]",
                       "open_table_versions": {"T9": "4"}}],
  "open_table_versions": {"T1": 5, " T2 ": "6", "T3": 0, "T4": 7.0},
  "billiard_sessions": [{"id": "B1", "table_id": "T2", "started_at": "2024-05-01T11:00:00", "status": "running",
                         "hourly_rate": 30, "manual_adjustment": -2.0}],
  "combo_menus": [{"id": "C1", "name": "Menu midi", "price_ttc": 15, "is_active": 0,
                   "slots_json": "[{\"name\": \"Plat\", \"allowed_product_ids\": [12, \"13\", 14.0]}]"},
                  {"id": "C2", "slots": [{"name": "Boisson", "allowed_category": "Boissons"}]}],
  "pricing_rules": [{"discount_type": "percent", "discount_value": 10, "target_scope": "category",
                     "target_category": "Plats", "days_json": "[1, \"2\", 3.0, 9]", "start_time": "17:00:00",
                     "end_time": "19:00", "priority": 1},
                    {"discount_value": 5.5, "days_of_week": [6, 7], "target_product_id": 12.0}],
  "media_manifest": [{"filename": "p12.jpg", "sha256": "ab"}]
})";

// Edits the text rather than a parsed document, because duplicate keys, 12.0 or a raw tab would
// not survive parsing and writing again. Every occurrence of the pattern is replaced, so it must
// be long enough to match one place: "price_ttc": 2, with its opening quote and comma finds the
// Eau product but not the unit_price_ttc of a line.
inline QByteArray replaced(const char *base, const char *from, const char *to) {
    QByteArray b(base);
    // Stops a debug build when an edit of the base document has left a pattern behind. Q_ASSERT is
    // compiled out when QT_NO_DEBUG is set, and the row would then hold the unchanged base.
    Q_ASSERT(b.contains(from));
    return b.replace(from, to);
}


// The name is a borrowed pointer, so it must outlive the row; the string literals used below do.
struct DocumentRow {
    const char *name;
    QByteArray bytes;
    // A ParsedJson::Reader value kept as an int.
    int reader;
};

inline QList<DocumentRow> snapshotRows() {
    QList<DocumentRow> rows;
        const int simd = int(ParsedJson::Reader::simdjson);
    const int qt = int(ParsedJson::Reader::qt);
    const auto row = [&rows](const char *name, const QByteArray &bytes, int reader) {
        rows.append({name, bytes, reader});
    };
    row("full snapshot", kFullSnapshot, simd);
    // Both labels stand in the same product, Calzone after Pizza, so Calzone is the one to be
    // read.
    row("duplicate key, the last wins", replaced(kFullSnapshot, R"("label": "Pizza")",
                                                 R"("label": "Pizza", "label": "Calzone")"),
        simd);
    // The empty list comes after the filled one, so if the last key wins, T1 and T2 are gone.
    row("duplicate list key", replaced(kFullSnapshot, R"("media_manifest")", R"("tables": [], "media_manifest")"),
        simd);
    row("escaped keys", replaced(kFullSnapshot, R"("label": "Eau", "price_ttc")", R"("l\u0061bel": "Eau", "pric\u0065_ttc")"),
        simd);
    // The first number is 2^63, one more than a signed 64-bit integer holds; the second is 2^64 -
    // 1, the largest unsigned one. Both still fit simdjson's integer types, unlike the 2^64 row
    // below.
    row("huge integers", replaced(kFullSnapshot, R"("price_ht": 10.42)", R"("price_ht": 9223372036854775808, "supplier_id": 18446744073709551615)"),
        simd);
    // This is 2^63 - 1, the largest signed 64-bit value. A double cannot hold it exactly and would
    // round it up to 2^63.
    row("huge quantity on a line", replaced(kFullSnapshot, R"("quantity": "2")", R"("quantity": 9223372036854775807)"),
        simd);
    row("null vs missing", replaced(kFullSnapshot, R"("standby_secondary_host_url": "10.0.0.9:8090")",
                                    R"("standby_secondary_host_url": null, "visual_identity_x": null)"),
        simd);
    // Only the product's own id becomes 12.0; the order lines still refer to product 12.
    row("whole reals", replaced(kFullSnapshot, R"("id": 12, "ref")", R"("id": 12.0, "ref")"), simd);
    // 2e0 is 2 and 1.5e3 is 1500: whole values written in the form of a real.
    row("exponents", replaced(kFullSnapshot, R"("price_ttc": 2,)", R"("price_ttc": 2e0, "stock_reel": 1.5e3,)"),
        simd);
    // Key b is written before a on purpose: QJsonObject keeps its keys sorted, so text made from
    // the source order would differ from text made through Qt.
    row("a list where text is read", replaced(kFullSnapshot, R"("label": "Pizza")", R"("label": [1, {"b": 2, "a": 1.0}])"),
        simd);
    // The four-byte UTF-8 character takes two QChars in a QString. The doubled backslash leaves a
    // JSON escape in the bytes, to be decoded by the reader.
    row("unicode text", replaced(kFullSnapshot, "Eau", "Eau \xF0\x9F\x8D\x93 \\u00e9"), simd);
    // The quoted number is still valid JSON, so simdjson takes the document; it is the ticket's
    // own reading that fails.
    row("a failing record stops there", replaced(kFullSnapshot, R"("guest_count": 2.0)", R"("guest_count": "2")"),
        simd);
    // The outer text has an escaped backslash followed by plain letters, which is valid. The lone
    // surrogate appears only when the modifiers_json string is parsed as JSON itself, so the
    // document stays with simdjson.
    row("nested lone surrogate", replaced(kFullSnapshot, R"([\"Saignant\")", R"([\"\\ud800\")"), simd);
    // What simdjson refuses goes to Qt's reader, whole.
    row("lone surrogate escape", replaced(kFullSnapshot, "Terrasse", R"(Ter\udc00rasse)"), qt);
    // This is an ordinary literal, so \t is a real tab byte, which JSON forbids inside a string.
    // In a raw literal it would be a valid escape.
    row("raw control character", replaced(kFullSnapshot, "Terrasse", "Ter\trasse"), qt);
    row("byte-order mark", QByteArray("\xEF\xBB\xBF") + kFullSnapshot, qt);
    // JSON wants a digit on both sides of the point; this row lacks the one after it, the next row
    // the one before it.
    row("1.", replaced(kFullSnapshot, R"("price_ttc": 2,)", R"("price_ttc": 2.,)"), qt);
    row(".5", replaced(kFullSnapshot, R"("price_ttc": 2,)", R"("price_ttc": .5,)"), qt);
    // One more than the largest value in the huge integers row, so no 64-bit integer type can hold
    // it.
    row("2^64", replaced(kFullSnapshot, R"("price_ttc": 2,)", R"("price_ttc": 18446744073709551616,)"), qt);
    return rows;
}

// The payload is JSON text rather than a parsed value, so its exact spelling reaches the reader.
struct EventRow {
    const char *name;
    QByteArray event;
    QByteArray payload;
};

inline QList<EventRow> eventRows() {
    QList<EventRow> rows;
        rows.append({"table", QByteArray("TABLE_UPDATED"), QByteArray(R"({"table": {"id": "T1", "status": "free", "seats": 2.0}})")});
    // The same event name as the row above, but with a list under tables and a store name beside
    // it instead of a single table.
    rows.append({"tables as a partial snapshot", QByteArray("TABLE_UPDATED"), QByteArray(R"({"tables": [{"id": "T7"}], "store_name": "X"})")});
    rows.append({"open tab", QByteArray("OPEN_TAB_UPDATED"), QByteArray(R"({"table_id": "T1", "tab_version": 9, "items": [
                                   {"product_id": 13, "quantity": 3, "unit_price_ttc": "2",
                                    "modifiers_json": "[]", "line_id": " L1 "}]})")});
    rows.append({"kitchen ticket", QByteArray("KITCHEN_ORDER_NEW"), QByteArray(R"({"order": {"id": "K2", "table_id": "T2", "status": "ready",
                                         "created_at": "2024-05-01T12:00:00Z",
                                         "items": [{"id": "I9", "modifiers_json": "[\"Sans sel\"]"}]}})")});
    rows.append({"billiard", QByteArray("BILLIARD_UPDATED"), QByteArray(R"({"session": {"id": "B2", "table_id": "T1",
                                   "started_at": "2024-05-01T10:00:00", "per_game_rate": 5.0}})")});
    // The payload is a bare list here, not an object with a key around it.
    rows.append({"modifiers list", QByteArray("MODIFIERS_UPDATED"), QByteArray(R"([{"id": "G9", "is_required": false, "modifiers": []}])")});
    rows.append({"snapshot sync", QByteArray("SNAPSHOT_SYNC"), QByteArray(kFullSnapshot)});
    // The tab between a and b is a real byte, as in the raw control character row, so the whole
    // frame has to go to Qt's reader.
    rows.append({"fallback frame", QByteArray("TABLE_UPDATED"), QByteArray("{\"table\": {\"id\": \"T1\", \"notes\": \"a\tb\"}}")});
    return rows;
}

// Joins the parts without escaping or checking: the event name must contain no quote or backslash,
// and the payload must be a complete JSON value. TABLE_UPDATED with [] gives {"event":
// "TABLE_UPDATED", "payload": []}, while an empty payload would leave nothing after the colon and
// break the frame.
inline QByteArray frameOf(const QByteArray &event, const QByteArray &payload) {
    return R"({"event": ")" + event + R"(", "payload": )" + payload + "}";
}

// The full snapshot with one line's serial numbers changed.
inline QByteArray withOtherSerials() {
    // The serial list is JSON inside a string, so the backslashes are part of the pattern. S1, S2,
    // S1 becomes S1 alone and no other byte changes, so a difference from the full snapshot can
    // come only from this line.
    return replaced(kFullSnapshot, R"("serial_numbers": " [\"S1\", \" S2 \", \"S1\"] ")",
                    R"("serial_numbers": " [\"S1\"] ")");
}

} // namespace snapshotdocs
