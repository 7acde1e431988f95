/*
 * Builds the JSON of a made-up restaurant from index arithmetic, plus a seeded generator for
 * amounts and quantities. makeSnapshot runs the record builders over the counts of the shape with
 * one shared Dice; the event functions call the same builders with a Dice of their own, seeded
 * from index and revision, and wrap the result as event and payload. Ids depend on the index
 * alone, so an event names the record the snapshot holds under that index. Adding, removing or
 * reordering a draw changes the values drawn after it.
 */
#include "SyntheticRestaurant.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <array>
#include <cstdint>

namespace zelvobench {

namespace {

// Small deterministic generator: the same shape always gives the same bytes.
class Dice {
public:
    // A zero state would stay zero through every shift and xor, so a zero seed is replaced by a
    // fixed non-zero one.
    explicit Dice(std::uint64_t seed)
        : _state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    // One xorshift step; the three shifts belong together, and a non-zero state never turns into
    // zero.
    std::uint64_t next() {
        _state ^= _state << 13;
        _state ^= _state >> 7;
        _state ^= _state << 17;
        return _state;
    }
    // Gives 0 to n - 1. An n of zero or less gives 0 without a draw, so the state does not move.
    // The remainder is taken unsigned, which keeps it from being negative.
    int below(int n) { return n <= 0 ? 0 : int(next() % std::uint64_t(n)); }
    // Both ends are included, hence the + 1: price(150, 25000) gives 1.50 to 250.00.
    double price(int minCents, int maxCents) { return (minCents + below(maxCents - minCents + 1)) / 100.0; }

private:
    std::uint64_t _state;
};

// "none" has to stay last: makeTicket takes its remainder by size() - 1 to leave it out, while
// makeProduct uses the whole list.
const std::array<const char *, 7> kStations = {"cuisine", "froid",   "bar", "pizza",
                                               "grill",   "dessert", "none"};
// Products, ticket lines and tab lines all pick by product index, so a line carries the default
// course of its product.
const std::array<const char *, 5> kCourses = {"drinks", "starter", "main", "dessert", "side"};
const std::array<const char *, 5> kTableStatuses = {"free", "occupied", "kitchenSent", "billRequested",
                                                    "paidCleaning"};
// "preparing" stands twice, so it comes up for two of six consecutive indexes.
const std::array<const char *, 6> kKitchenStatuses = {"pending", "preparing", "ready",
                                                      "served",  "held",      "preparing"};
// Waiter ids are written as 1 + index % 6 with a literal 6, so id n goes with entry n - 1 here. A
// change in the number of names must be carried into those expressions.
const std::array<const char *, 6> kWaiters = {"Amine", "Sofia", "Karim", "Leïla", "Youssef", "Nadia"};

QString categoryName(int index) { return QStringLiteral("Catégorie %1").arg(index + 1); }
QString floorId(int index) { return QStringLiteral("floor_%1").arg(index + 1); }
// makeMediaAsset writes the same 1000 + index by hand, so asset m has the file name that product m
// gives in image_path. Change both together.
qint64 productId(int index) { return 1000 + index; }

// Tabs sit on every second table so that free tables stay in between.
int tabTableIndex(const RestaurantShape &shape, int tabIndex) {
    // With 300 tables, tab 1 sits on index 2 and tab 149 on 298; tab 150 wraps back to 0. An even
    // table count therefore gives each tab a table of its own only up to half that count.
    return shape.tables > 0 ? (tabIndex * 2) % shape.tables : 0;
}

QString isoAt(int minutesAgo) {
    // A fixed evening, so that the bytes never depend on the wall clock.
    const int total = 20 * 60 - minutesAgo;
    // For 35 minutes ago, total is 1165, which gives 19:25. C++ remainders can be negative, so
    // adding 24 or 60 and reducing again keeps both fields in range.
    const int h = ((total / 60) % 24 + 24) % 24;
    const int m = ((total % 60) + 60) % 60;
    return QStringLiteral("2024-05-17T%1:%2:00.000")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'));
}

// The test is on index 5 itself, not on a remainder, so a scaled shape still has a single inactive
// floor. makeTable goes on placing tables on it.
QJsonObject makeFloor(int i) {
    return QJsonObject{
        {"id", floorId(i)},
        {"name", i == 0 ? QStringLiteral("Salle principale") : QStringLiteral("Salle %1").arg(i + 1)},
        {"order_index", (i * 7) % 6}, // not in list order, so the sort has work to do
        {"grid_width", 1200},
        {"grid_height", 800},
        {"color_hex", "#0D9488"},
        {"is_active", i == 5 ? false : true},
    };
}

// The revision changes the status and the order id, while identity, place and assigned waiter
// follow from i. Seats, amount and guests are three draws, made in the order written, as a braced
// list guarantees.
QJsonObject makeTable(const RestaurantShape &shape, int i, int revision, Dice &dice) {
    const int floors = shape.floors > 0 ? shape.floors : 1;
    // Indexes 49, 99, 149 and so on; makeBilliardSession counts on the same spacing.
    const bool leisure = i % 50 == 49;
    // Each revision moves the table one status on: table 0 is "free" at 0, "occupied" at 1 and
    // "kitchenSent" at 2.
    const QString status = QLatin1String(kTableStatuses[(i + revision) % kTableStatuses.size()]);
    QJsonObject t{
        {"id", tableId(i)},
        {"floor_id", floorId(i % floors)},
        {"number_or_name", QStringLiteral("T%1").arg(i + 1)},
        {"seats", 2 + dice.below(7)},
        {"shape", i % 3 == 0 ? "round" : "square"},
        {"pos_x", 40 + (i % 10) * 110},
        {"pos_y", 40 + ((i / 10) % 7) * 110},
        {"width", 100},
        {"height", 100},
        {"status", status},
        {"total_amount", dice.price(0, 90000)},
        {"guest_count", dice.below(9)},
        {"assigned_waiter_id", 1 + i % 6},
        {"assigned_waiter_name", QLatin1String(kWaiters[i % kWaiters.size()])},
        {"table_kind", leisure ? "billiard" : "dining"},
    };
    // A free table lacks these keys altogether instead of holding nulls. Table 4 has them at
    // revision 0 and loses them at revision 1, when (4 + 1) % 5 brings it to "free". The active
    // waiter is the one after the assigned waiter, in name and id alike.
    if (status != QLatin1String("free")) {
        t.insert("active_order_id", QStringLiteral("ord_%1_%2").arg(i).arg(revision));
        t.insert("active_order_number", QStringLiteral("#%1").arg(100 + i));
        t.insert("waiter_name", QLatin1String(kWaiters[(i + 1) % kWaiters.size()]));
        t.insert("active_waiter_id", 1 + (i + 1) % 6);
        t.insert("seated_at", isoAt(5 + i % 90));
    }
    if (leisure) {
        t.insert("billiard_billing_mode", "hourly");
        t.insert("hourly_rate", 60);
        t.insert("per_game_rate", 10);
        t.insert("relay_type", "shelly");
        t.insert("relay_host", QStringLiteral("relay-%1.local").arg(i));
        t.insert("relay_channel", 1);
    }
    return t;
}

QJsonObject makeProduct(const RestaurantShape &shape, int i, Dice &dice) {
    const double ttc = dice.price(150, 25000);
    // makeTabLine repeats this i % 4 rule, so the rate on a line agrees with its product. price_ht
    // is the price with the tax taken out, unrounded: 12.00 at 20 % gives 10.00.
    const double vat = i % 4 == 0 ? 20.0 : 10.0;
    const int categories = shape.categories > 0 ? shape.categories : 1;
    return QJsonObject{
        {"id", productId(i)},
        {"ref", QStringLiteral("PRD-%1").arg(productId(i))},
        {"label", QStringLiteral("Plat maison n°%1").arg(i + 1)},
        {"barcode", QStringLiteral("611%1").arg(1000000 + i)},
        {"price_ttc", ttc},
        {"price_ht", ttc / (1 + vat / 100)},
        {"vat_rate", vat},
        {"cost_price_ht", ttc / 3},
        {"stock_reel", dice.below(200)},
        {"is_service", 0},
        {"category", categoryName(i % categories)},
        {"image_path", QStringLiteral("media/products/p%1.jpg").arg(productId(i))},
        {"kitchen_station", QLatin1String(kStations[i % kStations.size()])},
        {"default_course", QLatin1String(kCourses[i % kCourses.size()])},
        {"is_86", i % 97 == 0 ? 1 : 0},
    };
}

// 13 and 40 share no factor, so the first 40 categories get 40 different orders, shuffled against
// the list: 0, 13, 26, 39, 12. Beyond 40 the values repeat.
QJsonObject makeCategory(int i) {
    return QJsonObject{
        {"id", i + 1},
        {"name", categoryName(i)},
        {"display_order", (i * 13) % 40},
        {"color_hex", "#F59E0B"},
    };
}

// Every third group is required, with a minimum and maximum of one; the others are optional and
// allow two or three. The first option is the free default and each later one costs 0.5 more, so
// the fifth adds 2.00.
QJsonObject makeModifierGroup(const RestaurantShape &shape, int g) {
    QJsonArray options;
    for (int o = 0; o < shape.optionsPerGroup; ++o) {
        options.append(QJsonObject{
            {"id", QStringLiteral("mod_%1_%2").arg(g).arg(o)},
            {"group_id", QStringLiteral("grp_%1").arg(g)},
            {"name", QStringLiteral("Option %1").arg(o + 1)},
            {"price_delta", o == 0 ? 0.0 : 0.5 * o},
            {"is_default", o == 0},
            {"max_qty", 1},
        });
    }
    QJsonObject group{
        {"id", QStringLiteral("grp_%1").arg(g)},
        {"name", QStringLiteral("Choix %1").arg(g + 1)},
        {"is_required", g % 3 == 0},
        {"min_selections", g % 3 == 0 ? 1 : 0},
        {"max_selections", 1 + g % 3},
        {"modifiers", options},
    };
    const int categories = shape.categories > 0 ? shape.categories : 1;
    // Even groups apply to a category, odd ones to three products. product_ids is a string that
    // contains a JSON array, not an array: g = 1 gives "[1001, 1007, 1013]". The remainders need
    // shape.products above zero.
    if (g % 2 == 0) {
        group.insert("category_filter", categoryName(g % categories));
    } else {
        group.insert("product_ids", QStringLiteral("[%1, %2, %3]")
                                        .arg(productId(g % shape.products))
                                        .arg(productId((g * 7) % shape.products))
                                        .arg(productId((g * 13) % shape.products)));
    }
    return group;
}

QJsonObject makeTicket(const RestaurantShape &shape, int k, int revision, Dice &dice) {
    const QString id = ticketId(k);
    // Tickets go round the tables that have open tabs: with 120 tabs, tickets 0, 120, 240 and 360
    // share a table. Without tabs they all fall on table index 0.
    const int table = tabTableIndex(shape, k % (shape.openTabs > 0 ? shape.openTabs : 1));
    QJsonArray items;
    for (int l = 0; l < shape.linesPerTicket; ++l) {
        const int p = (k * 31 + l * 17) % shape.products;
        items.append(QJsonObject{
            {"id", QStringLiteral("%1_it_%2").arg(id).arg(l)},
            {"kitchen_order_id", id},
            {"product_id", productId(p)},
            {"product_ref", QStringLiteral("PRD-%1").arg(productId(p))},
            {"product_label", QStringLiteral("Plat maison n°%1").arg(p + 1)},
            {"quantity", 1 + dice.below(3)},
            {"course", QLatin1String(kCourses[p % kCourses.size()])},
            {"status", QLatin1String(kKitchenStatuses[(k + l + revision) % kKitchenStatuses.size()])},
            {"modifiers_json", "[\"Saignant\",\"Sans oignons\"]"},
            {"station", QLatin1String(kStations[p % (kStations.size() - 1)])},
        });
    }
    return QJsonObject{
        {"id", id},
        {"order_number", QStringLiteral("#%1").arg(200 + k)},
        {"order_type", k % 10 == 9 ? "takeaway" : "dineIn"},
        {"table_id", tableId(table)},
        {"table_name", QStringLiteral("T%1").arg(table + 1)},
        {"floor_name", "Salle principale"},
        {"server_name", QLatin1String(kWaiters[k % kWaiters.size()])},
        {"created_at", isoAt(k % 120)},
        {"status", QLatin1String(kKitchenStatuses[(k + revision) % kKitchenStatuses.size()])},
        {"guest_count", 1 + k % 6},
        {"is_void_notice", 0},
        {"is_paid", 0},
        {"show_on_tv", 1},
        {"daily_call_number", 1 + k},
        {"items", items},
    };
}

QJsonObject makeTabLine(const RestaurantShape &shape, int tab, int l, Dice &dice) {
    const int p = (tab * 53 + l * 11) % shape.products;
    // Drawn afresh, so it is not the price_ttc of the product in the snapshot.
    const double unit = dice.price(150, 25000);
    // sent_to_kitchen_qty is 0 or 1 and quantity at least 1, so no line has sent more than it
    // holds. The modifier spelled out in modifiers_json matches option 1 of group 1 as
    // makeModifierGroup writes it; keep the two in step.
    QJsonObject line{
        {"line_id", QStringLiteral("ln_%1_%2").arg(tab).arg(l)},
        {"product_id", productId(p)},
        {"product_ref", QStringLiteral("PRD-%1").arg(productId(p))},
        {"product_label", QStringLiteral("Plat maison n°%1").arg(p + 1)},
        {"quantity", 1 + dice.below(4)},
        {"unit_price_ttc", unit},
        {"discount_type", "percentage"},
        {"vat_rate", p % 4 == 0 ? 20.0 : 10.0},
        {"course", QLatin1String(kCourses[p % kCourses.size()])},
        {"sent_to_kitchen_qty", l % 3 == 0 ? 0 : 1},
        {"is_held", 0},
        {"is_comp", 0},
        {"modifiers_json", l % 4 == 0 ? QStringLiteral("[{\"id\":\"mod_1_1\",\"group_id\":\"grp_1\",\"name\":"
                                                       "\"Option 2\",\"price_delta\":0.5,\"is_default\":0,"
                                                       "\"max_qty\":1}]")
                                      : QStringLiteral("[]")},
    };
    if (l % 5 == 0) line.insert("note", "Bien cuit");
    return line;
}

QJsonObject makeOpenTab(const RestaurantShape &shape, int tab, int revision, Dice &dice) {
    const int table = tabTableIndex(shape, tab);
    QJsonArray items;
    // Each line takes two draws, price then quantity, so linesPerTab decides where the next tab
    // starts in the sequence.
    for (int l = 0; l < shape.linesPerTab; ++l) items.append(makeTabLine(shape, tab, l, dice));
    return QJsonObject{
        {"id", QStringLiteral("tab_%1").arg(tab)},
        {"table_id", tableId(table)},
        {"table_name", QStringLiteral("T%1").arg(table + 1)},
        {"guest_count", 2 + tab % 5},
        {"waiter_name", QLatin1String(kWaiters[tab % kWaiters.size()])},
        {"waiter_id", 1 + tab % 6},
        {"opened_at", isoAt(10 + tab % 80)},
        {"tab_version", 3 + revision},
        {"items", items},
    };
}

QJsonObject makeBilliardSession(const RestaurantShape &shape, int s) {
    // Follows the leisure tables of makeTable: 49, 99, 149. With 300 tables, session 6 gives 349
    // and wraps to 49 again; the wrap keeps landing on leisure tables when the table count is a
    // multiple of 50.
    const int table = 49 + 50 * s;
    return QJsonObject{
        {"id", QStringLiteral("bs_%1").arg(s)},
        {"table_id", tableId(shape.tables > 0 ? table % shape.tables : 0)},
        {"table_name", QStringLiteral("B%1").arg(s + 1)},
        {"table_kind", "billiard"},
        {"billing_mode", s % 2 ? "per_game" : "hourly"},
        {"status", s % 3 ? "active" : "paused"},
        {"started_at", isoAt(30 + s)},
        {"paused_total_seconds", 60 * s},
        {"games_count", s},
        {"hourly_rate", 60},
        {"per_game_rate", 10},
        {"min_charge_minutes", 15},
        {"rounding_minutes", 5},
    };
}

// The three slots take consecutive categories and wrap at the end: with 40 categories, menu 39
// uses indexes 39, 0 and 1.
QJsonObject makeComboMenu(const RestaurantShape &shape, int c) {
    QJsonArray slotList;
    for (int s = 0; s < 3; ++s) {
        slotList.append(QJsonObject{
            {"name", QStringLiteral("Choix %1").arg(s + 1)},
            {"allowed_category", categoryName((c + s) % (shape.categories > 0 ? shape.categories : 1))},
            {"is_required", true},
        });
    }
    return QJsonObject{
        {"id", QStringLiteral("menu_%1").arg(c)},
        {"name", QStringLiteral("Formule %1").arg(c + 1)},
        {"price_ttc", 89 + 10 * c},
        {"vat_rate", 10},
        {"slots", slotList},
        {"is_active", 1},
    };
}

// target_category is filled in even when the scope is "all". It takes r without a remainder, so it
// names an existing category only while there are no more rules than categories.
QJsonObject makePricingRule(int r) {
    return QJsonObject{
        {"id", r + 1},
        {"name", QStringLiteral("Happy hour %1").arg(r + 1)},
        {"discount_type", r % 2 ? "percent" : "fixed_amount"},
        {"discount_value", 10 + r},
        {"target_scope", r % 3 == 0 ? "all" : "category"},
        {"target_category", categoryName(r)},
        {"days_json", "[1,2,3,4,5]"},
        {"start_time", "17:00"},
        {"end_time", "20:00"},
        {"is_active", 1},
        {"priority", r},
    };
}

// sha256 is just m in hexadecimal, padded to 64 digits: the right length and different for each
// asset, but no digest of a file.
QJsonObject makeMediaAsset(int m) {
    return QJsonObject{
        {"filename", QStringLiteral("p%1.jpg").arg(1000 + m)},
        {"sha256", QStringLiteral("%1").arg(m, 64, 16, QLatin1Char('0'))},
        {"size_bytes", 40000 + m},
        {"relative_url", QStringLiteral("/api/media/p%1.jpg").arg(1000 + m)},
        {"original_path", QStringLiteral("media/products/p%1.jpg").arg(1000 + m)},
    };
}

// QJsonObject keeps its keys sorted, so the bytes do not depend on the order in which a builder
// inserts them.
QByteArray message(const char *event, const QJsonValue &payload) {
    return QJsonDocument(QJsonObject{{"event", event}, {"payload", payload}}).toJson(QJsonDocument::Compact);
}

} // namespace

// One-based, like the shown name: index 0 is tbl_1 and T1.
QString tableId(int index) { return QStringLiteral("tbl_%1").arg(index + 1); }
QString ticketId(int index) { return QStringLiteral("kds_%1").arg(index + 1); }

QJsonObject makeSnapshot(const RestaurantShape &shape) {
    // One generator serves tables, products, tickets and tabs in turn, so a change in one count
    // shifts the amounts of all that follows: 300 tables use 900 draws before the first product.
    Dice dice(20240517);
    QJsonObject s;
    s.insert("store_name", "Brasserie du Port");
    s.insert("currency_symbol", "DH");
    s.insert("kds_warning_minutes", 12);
    s.insert("kds_urgent_minutes", 20);
    s.insert("waiter_table_access_mode", "visible_locked");
    s.insert("allow_open_unassigned_tables", true);
    s.insert("hide_other_waiters_amounts", false);
    s.insert("waiter_pay_enabled", true);
    s.insert("waiter_pay_enable_tips", true);
    s.insert("visual_identity", QJsonObject{{"brand_name", "Brasserie du Port"},
                                            {"primary_color_hex", "#0D9488"},
                                            {"secondary_color_hex", "#F59E0B"},
                                            {"logo_path", "media/logo.png"}});

    QJsonArray floors;
    for (int i = 0; i < shape.floors; ++i) floors.append(makeFloor(i));
    s.insert("floors", floors);

    QJsonArray tables;
    for (int i = 0; i < shape.tables; ++i) tables.append(makeTable(shape, i, 0, dice));
    s.insert("tables", tables);

    QJsonArray products;
    for (int i = 0; i < shape.products; ++i) products.append(makeProduct(shape, i, dice));
    s.insert("products", products);

    QJsonArray categories;
    for (int i = 0; i < shape.categories; ++i) categories.append(makeCategory(i));
    s.insert("categories", categories);

    QJsonArray groups;
    for (int g = 0; g < shape.modifierGroups; ++g) groups.append(makeModifierGroup(shape, g));
    s.insert("modifier_groups", groups);

    QJsonArray tickets;
    for (int k = 0; k < shape.kitchenTickets; ++k) tickets.append(makeTicket(shape, k, 0, dice));
    s.insert("kitchen_orders", tickets);

    QJsonArray tabs;
    QJsonObject versions;
    for (int t = 0; t < shape.openTabs; ++t) {
        tabs.append(makeOpenTab(shape, t, 0, dice));
        // Must equal the tab_version that makeOpenTab writes at revision 0. The key is the table,
        // so tabs sharing a table leave one entry.
        versions.insert(tableId(tabTableIndex(shape, t)), 3);
    }
    s.insert("open_order_tabs", tabs);
    s.insert("open_table_versions", versions);

    QJsonArray sessions;
    for (int b = 0; b < shape.billiardSessions; ++b) sessions.append(makeBilliardSession(shape, b));
    s.insert("billiard_sessions", sessions);

    QJsonArray menus;
    for (int c = 0; c < shape.comboMenus; ++c) menus.append(makeComboMenu(shape, c));
    s.insert("combo_menus", menus);

    QJsonArray rules;
    for (int r = 0; r < shape.pricingRules; ++r) rules.append(makePricingRule(r));
    s.insert("pricing_rules", rules);

    QJsonArray media;
    for (int m = 0; m < shape.mediaAssets; ++m) media.append(makeMediaAsset(m));
    s.insert("media_manifest", media);
    return s;
}

QByteArray snapshotBytes(const RestaurantShape &shape) {
    return QJsonDocument(makeSnapshot(shape)).toJson(QJsonDocument::Compact);
}

QByteArray tableUpdatedMessage(const RestaurantShape &shape, int tableIndex, int revision) {
    // The same table and revision always give the same bytes. The factor keeps the seeds of
    // different tables apart while revisions stay below it. The index is not checked against
    // shape.tables; one beyond it names a table the snapshot does not have.
    Dice dice(std::uint64_t(7919 * (tableIndex + 1) + revision));
    return message("TABLE_UPDATED", QJsonObject{{"table", makeTable(shape, tableIndex, revision, dice)}});
}

QByteArray openTabUpdatedMessage(const RestaurantShape &shape, int tabIndex, int revision) {
    Dice dice(std::uint64_t(104729 * (tabIndex + 1) + revision));
    // The tab itself is the payload, with no key around it, unlike the table and order events. Its
    // tab_version is 3 + revision, so a revision of 1 or more is ahead of the snapshot.
    return message("OPEN_TAB_UPDATED", makeOpenTab(shape, tabIndex, revision, dice));
}

// Needs neither shape nor Dice: the status is sent as given, without a check against
// kKitchenStatuses.
QByteArray kitchenBumpMessage(int ticketIndex, const QString &status) {
    return message("KITCHEN_ORDER_BUMPED",
                   QJsonObject{{"order_id", ticketId(ticketIndex)}, {"status", status}});
}

QByteArray kitchenOrderNewMessage(const RestaurantShape &shape, int ticketIndex, int revision) {
    Dice dice(std::uint64_t(15485863 * (ticketIndex + 1) + revision));
    // Keeps the id, table and products of the snapshot's ticket; the revision moves the statuses
    // on and the quantities are drawn anew.
    return message("KITCHEN_ORDER_NEW",
                   QJsonObject{{"order", makeTicket(shape, ticketIndex, revision, dice)}});
}

} // namespace zelvobench
