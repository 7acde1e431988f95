/*
 * Builds the demo restaurant from constant tables. Rows refer to each other by text ids, product
 * refs and category names, and the builders resolve these links while turning rows into model
 * objects. Times are stored as seconds before entry and counted back from one moment passed in, so
 * the scene looks equally fresh whenever the demo starts. The catalogue has to be built before the
 * open tabs and kitchen tickets, which look their products up in it. Nothing is written to the
 * client's state here: the caller receives one data object.
 */
#include "demo/DemoRestaurant.h"

#include "models/branding/KioskPromoBanner.h"
#include "utils/ZelvoCurrency.h"

#include <QtGlobal>

#include <algorithm>
#include <iterator>
#include <optional>

namespace {

// The literal tables hold UTF-16 literals so that nothing here needs a static
// QString; an absent text is a null pointer.
using Text = const char16_t *;

QString text(Text t) { return QString::fromUtf16(t); }
// Keeps an absent text distinct from an empty one. Columns that may hold a null pointer have to go
// through here rather than through text().
std::optional<QString> optText(Text t) { return t ? std::optional<QString>(text(t)) : std::nullopt; }

constexpr Text kStoreName = u"Bistro Zelvo Démo";
constexpr Text kCurrencySymbol = u"DH";
// RFC 6761 reserves ".invalid": the name never resolves.
constexpr Text kPlaceholderHost = u"demo-master.invalid";
constexpr int kPlaceholderPort = 8089;

// Floor ids are shared by the floor and table rows, so a changed id stays in step. The floor name
// below is likewise shared with the kitchen ticket and the billiard session.
constexpr Text kSalle = u"demo_floor_salle";
constexpr Text kTerrasse = u"demo_floor_terrasse";
constexpr Text kSalleName = u"Salle Principale";

// The table, header and billiard data repeat these names as literals, so a renamed waiter has to
// be changed there too.
constexpr Text kWaiterNames[] = {u"Maelric", u"Tovan", u"Ninea"};

// ---- Floors -----------------------------------------------------------------

struct FloorRow {
    Text id;
    Text name;
    qint64 orderIndex;
};

constexpr FloorRow kFloors[] = {
    {kSalle, kSalleName, 0},
    {kTerrasse, u"Terrasse", 1},
};

// ---- Catalogue --------------------------------------------------------------

struct CategoryRow {
    // Serves as the link as well as the label: products, option groups and banners refer to a
    // category by this text, so a renamed category must be renamed in those rows too.
    Text name;
    qint64 displayOrder;
};

constexpr CategoryRow kCategories[] = {
    {u"Entrées", 0},
    {u"Burgers & Grill", 1},
    {u"Boissons", 2},
    {u"Desserts", 3},
};

// One row of the catalogue. The id and ref must both stay unique, since tabs and tickets find a
// product by its ref and take the first match.
struct ProductRow {
    qint64 id;
    Text ref;
    Text label;
    double priceTtc;
    // Stored rather than computed: the price without the 10 percent tax, rounded to cents, as 65 /
    // 1.1 = 59.09. A new price needs both columns changed.
    double priceHt;
    Text category;
    // Read as text when a line is fired. No row uses "none", so each demo product can reach the
    // kitchen.
    Text station;
    // The product's usual course; the open tab rows state their own course and do not read this
    // one.
    Text course;
    double stock;
};

// In percent and common to the whole catalogue. The untaxed prices in the rows were worked out
// with it, so they have to change together with it.
constexpr double kProductVatRate = 10;

constexpr ProductRow kProducts[] = {
    {1001, u"ENT-01", u"Salade César Poulet Grillé", 65, 59.09, u"Entrées", u"coldKitchen", u"starter", 40},
    {1002, u"ENT-02", u"Burrata Crémeuse & Tomates Confites", 72, 65.45, u"Entrées", u"coldKitchen",
     u"starter", 30},
    {1003, u"BRG-01", u"Classic Smash Burger Double", 85, 77.27, u"Burgers & Grill", u"grill", u"main", 50},
    {1004, u"BRG-02", u"Entrecôte Grillée 300g & Frites Maison", 145, 131.82, u"Burgers & Grill", u"grill",
     u"main", 25},
    {1005, u"BRG-03", u"Suprême de Volaille Sauce Champignons", 98, 89.09, u"Burgers & Grill", u"hotKitchen",
     u"main", 35},
    {1006, u"DRK-01", u"Citronnade Menthe Fraîche Maison", 28, 25.45, u"Boissons", u"bar", u"drinks", 80},
    {1007, u"DRK-02", u"Jus d'Orange Pressé Minute", 25, 22.73, u"Boissons", u"bar", u"drinks", 80},
    {1008, u"DRK-03", u"Espresso Arabica Intense", 18, 16.36, u"Boissons", u"bar", u"drinks", 120},
    {1009, u"DES-01", u"Fondant au Chocolat Noir & Glace Vanille", 48, 43.64, u"Desserts", u"dessert",
     u"dessert", 28},
    {1010, u"DES-02", u"Tiramisu Artisanal au Café", 45, 40.91, u"Desserts", u"dessert", u"dessert", 30},
};

// ---- Option groups ----------------------------------------------------------

struct GroupRow {
    // Options join their group through this id.
    Text id;
    Text name;
    // A comma-separated list of category names. It may name categories that the demo catalogue
    // does not have, such as "Viandes".
    Text categoryFilter;
    bool isRequired;
    // Together with the maximum this gives the allowed number of choices: 1 and 1 ask for exactly
    // one, 0 and 2 make the group optional with up to two.
    qint64 minSelections;
    qint64 maxSelections;
};

constexpr GroupRow kGroups[] = {
    {u"demo_group_cuisson", u"Cuisson de la viande", u"Burgers & Grill, Viandes, Grillades, Burgers", true, 1,
     1},
    {u"demo_group_sauces", u"Choix de la Sauce", u"Burgers & Grill, Entrées, Burgers, Grillades", false, 0,
     2},
    {u"demo_group_supplements", u"Suppléments Gourmands", u"Burgers & Grill, Burgers", false, 0, 3},
};

// One choice within a group. The order of the rows is the order of the options in the built group.
struct OptionRow {
    // Must equal the id of a group row; an option with another id would be left out without any
    // message.
    Text groupId;
    Text id;
    Text name;
    // The amount the option adds, in the demo currency; 0 leaves the price as it is.
    double priceDelta;
    bool isDefault;
};

constexpr OptionRow kOptions[] = {
    {u"demo_group_cuisson", u"demo_m_bleu", u"Bleu", 0, false},
    {u"demo_group_cuisson", u"demo_m_saignant", u"Saignant", 0, true},
    {u"demo_group_cuisson", u"demo_m_apoint", u"À point", 0, false},
    {u"demo_group_cuisson", u"demo_m_biencuit", u"Bien cuit", 0, false},
    {u"demo_group_sauces", u"demo_m_poivre", u"Sauce Poivre Vert", 0, false},
    {u"demo_group_sauces", u"demo_m_champ", u"Sauce Champignons", 0, false},
    {u"demo_group_sauces", u"demo_m_fromage", u"Sauce Fromagère", 0, false},
    {u"demo_group_sauces", u"demo_m_bbq", u"Sauce Barbecue Maison", 0, false},
    {u"demo_group_supplements", u"demo_m_cheddar", u"+ Double Cheddar", 8, false},
    {u"demo_group_supplements", u"demo_m_oignons", u"+ Oignons Caramélisés", 6, false},
};

// ---- Tables -----------------------------------------------------------------

constexpr double kTableHeight = 110;
constexpr double kDiningHourlyRate = 60;
// Used for both the billiard table and its running session, so that the two show the same rate.
constexpr double kBilliardHourlyRate = 70;

// One table of the floor plan with its state at entry. Guests, waiter and total are typed in here,
// not derived from the tab rows, so a change to one has to be carried over to the other.
struct TableRow {
    Text id;
    Text floorId;
    Text name;
    TableShape shape;
    qint64 seats;
    TableStatus status;
    // Position and width lie within the 1200 by 800 grid that the floors are built with: T7 begins
    // at 430 and ends at 580.
    double x;
    double y;
    double width;
    // Null on the free tables, which then have no waiter name at all.
    Text waiter;
    // Seconds before entry; below 0: nobody seated.
    qint64 seatedSecondsAgo;
    // T1 matches its lines, 2 x 85 + 28 = 198, whereas T2 stores 318 against lines worth 145 + 2 x
    // 65 + 48 = 323. Saving or correcting the lines replaces the stored figure with a computed
    // one.
    double totalAmount;
    qint64 guestCount;
    TableKind kind;
    double hourlyRate;
    // Names a ticket row where there is one: T2 points to demo_ko_1. T3 and T7 carry just an order
    // number, without a ticket behind it.
    Text activeOrderId;
    Text activeOrderNumber;
};

// The stored totals are the figures a master had reported; T2, T3 and T5
// deliberately differ from the sum of their lines.
constexpr TableRow kTables[] = {
    {u"demo_t1", kSalle, u"T1", TableShape::square, 4, TableStatus::occupied, 80, 80, 110, u"Maelric", 840,
     198, 2, TableKind::dining, kDiningHourlyRate, nullptr, nullptr},
    {u"demo_t2", kSalle, u"T2", TableShape::square, 4, TableStatus::kitchenSent, 250, 80, 110, u"Ninea", 1320,
     318, 3, TableKind::dining, kDiningHourlyRate, u"demo_ko_1", u"#101"},
    {u"demo_t3", kSalle, u"T3", TableShape::rectangle, 6, TableStatus::billRequested, 430, 80, 150,
     u"Maelric", 2880, 422, 4, TableKind::dining, kDiningHourlyRate, nullptr, u"#102"},
    {u"demo_t4", kSalle, u"T4", TableShape::round, 2, TableStatus::free, 80, 250, 110, nullptr, -1, 0, 0,
     TableKind::dining, kDiningHourlyRate, nullptr, nullptr},
    {u"demo_b1", kSalle, u"B1", TableShape::rectangle, 4, TableStatus::occupied, 270, 250, 180, u"Tovan",
     2100, 0, 2, TableKind::billiardPool, kBilliardHourlyRate, nullptr, nullptr},
    {u"demo_t5", kTerrasse, u"T5", TableShape::square, 4, TableStatus::occupied, 80, 80, 110, u"Tovan", 600,
     141, 2, TableKind::dining, kDiningHourlyRate, nullptr, nullptr},
    {u"demo_t6", kTerrasse, u"T6", TableShape::square, 4, TableStatus::free, 250, 80, 110, nullptr, -1, 0, 0,
     TableKind::dining, kDiningHourlyRate, nullptr, nullptr},
    {u"demo_t7", kTerrasse, u"T7", TableShape::booth, 6, TableStatus::kitchenSent, 430, 80, 150, u"Ninea",
     1080, 368, 4, TableKind::dining, kDiningHourlyRate, nullptr, u"#103"},
};

// ---- Open tabs --------------------------------------------------------------

struct TabLineRow {
    // Ties the line to its table. Lines of one table keep the order of the rows, which gives each
    // its index on the tab.
    Text tableId;
    Text productRef;
    // Sets the amount due together with the product's price, and is the ceiling for the sent
    // quantity in the same row.
    double quantity;
    CourseType course;
    // In these rows a line is either wholly sent or not sent at all. Sent lines can be voided;
    // unsent ones are picked up by the next fire.
    double sentToKitchenQty;
    // Set for the dessert on T2, which therefore stays back until a fire includes held lines.
    bool isHeld;
};

constexpr TabLineRow kTabLines[] = {
    {u"demo_t1", u"BRG-01", 2, CourseType::main, 0, false},
    {u"demo_t1", u"DRK-01", 1, CourseType::drinks, 0, false},
    {u"demo_t2", u"BRG-02", 1, CourseType::main, 1, false},
    {u"demo_t2", u"ENT-01", 2, CourseType::starter, 2, false},
    {u"demo_t2", u"DES-01", 1, CourseType::dessert, 0, true},
    {u"demo_t3", u"BRG-03", 3, CourseType::main, 3, false},
    {u"demo_t3", u"DES-02", 2, CourseType::dessert, 2, false},
    {u"demo_t3", u"DRK-03", 2, CourseType::drinks, 2, false},
    {u"demo_t5", u"ENT-02", 1, CourseType::starter, 0, false},
    {u"demo_t5", u"DRK-02", 2, CourseType::drinks, 0, false},
    {u"demo_t5", u"DRK-03", 1, CourseType::drinks, 0, false},
    {u"demo_t7", u"BRG-01", 4, CourseType::main, 4, false},
    {u"demo_t7", u"DRK-01", 1, CourseType::drinks, 1, false},
};

// What a tab shows about its table. Guest count and waiter repeat the table row and have to agree
// with it.
struct TabHeaderRow {
    Text tableId;
    Text tableName;
    qint64 guestCount;
    Text waiterName;
};

// Covers the same five tables as the tab lines. B1 has neither lines nor a header: what it owes
// comes from its billiard session.
constexpr TabHeaderRow kTabHeaders[] = {
    {u"demo_t1", u"T1", 2, u"Maelric"}, {u"demo_t2", u"T2", 3, u"Ninea"}, {u"demo_t3", u"T3", 4, u"Maelric"},
    {u"demo_t5", u"T5", 2, u"Tovan"},   {u"demo_t7", u"T7", 4, u"Ninea"},
};

// ---- Billiard session -------------------------------------------------------

constexpr qint64 kBilliardStartedSecondsAgo = 2100;

// ---- Kitchen tickets --------------------------------------------------------

struct TicketRow {
    // The "demo_ko_" prefix keeps these ids apart from "demo_dinein_" and "demo_void_", which the
    // demo gives to tickets made while it runs.
    Text id;
    Text orderNumber;
    Text orderType;
    // Null for kiosk and takeaway orders, which have no table, table name or floor.
    Text tableId;
    Text tableName;
    Text floorName;
    Text serverName;
    qint64 createdSecondsAgo;
    // Typed in separately from the status of the lines. Ticket demo_ko_2 is still preparing
    // although its drinks are ready.
    KitchenStatus status;
    // Filled on one kiosk ticket and null on the others, so both cases can be seen.
    Text tentNumber;
    qint64 guestCount;
};

constexpr TicketRow kTickets[] = {
    {u"demo_ko_1", u"#101", u"dineIn", u"demo_t2", u"T2", kSalleName, u"Ninea", 180, KitchenStatus::pending,
     nullptr, 3},
    {u"demo_ko_2", u"#104", u"kiosk", nullptr, nullptr, nullptr, u"Borne 1", 300, KitchenStatus::preparing,
     u"14", 0},
    {u"demo_ko_3", u"#105", u"takeaway", nullptr, nullptr, nullptr, u"Comptoir", 480,
     KitchenStatus::preparing, nullptr, 0},
    {u"demo_ko_4", u"#106", u"kiosk", nullptr, nullptr, nullptr, u"Borne 1", 120, KitchenStatus::ready,
     nullptr, 0},
};

struct TicketLineRow {
    Text id;
    // Must equal the id of a ticket row, or the line would end up on no ticket.
    Text orderId;
    Text productRef;
    double quantity;
    CourseType course;
    KitchenStatus status;
    // Room for two names; an unused slot is null and is skipped by the builder. A third modifier
    // needs a larger array.
    Text modifiers[2];
    KitchenStation station;
    // Finished at the moment of entry.
    bool preparedNow;
};

constexpr TicketLineRow kTicketLines[] = {
    {u"demo_koi_1",
     u"demo_ko_1",
     u"BRG-02",
     1,
     CourseType::main,
     KitchenStatus::pending,
     {u"Saignant", u"Sauce Poivre Vert"},
     KitchenStation::grill,
     false},
    {u"demo_koi_2",
     u"demo_ko_1",
     u"ENT-01",
     2,
     CourseType::starter,
     KitchenStatus::pending,
     {nullptr, nullptr},
     KitchenStation::coldKitchen,
     false},
    {u"demo_koi_3",
     u"demo_ko_2",
     u"BRG-01",
     2,
     CourseType::main,
     KitchenStatus::preparing,
     {u"À point", u"+ Double Cheddar"},
     KitchenStation::grill,
     false},
    {u"demo_koi_4",
     u"demo_ko_2",
     u"DRK-01",
     2,
     CourseType::drinks,
     KitchenStatus::ready,
     {nullptr, nullptr},
     KitchenStation::bar,
     false},
    {u"demo_koi_5",
     u"demo_ko_3",
     u"BRG-03",
     1,
     CourseType::main,
     KitchenStatus::preparing,
     {u"Sauce Champignons", nullptr},
     KitchenStation::hotKitchen,
     false},
    {u"demo_koi_6",
     u"demo_ko_3",
     u"DES-01",
     1,
     CourseType::dessert,
     KitchenStatus::pending,
     {nullptr, nullptr},
     KitchenStation::dessert,
     false},
    {u"demo_koi_7",
     u"demo_ko_4",
     u"BRG-01",
     1,
     CourseType::main,
     KitchenStatus::ready,
     {u"Bien cuit", u"Sauce Barbecue Maison"},
     KitchenStation::grill,
     true},
    {u"demo_koi_8",
     u"demo_ko_4",
     u"DRK-02",
     1,
     CourseType::drinks,
     KitchenStatus::ready,
     {nullptr, nullptr},
     KitchenStation::bar,
     true},
};

// ---- Visual identity --------------------------------------------------------

constexpr Text kBrandSlogan = u"Cuisine fraîche à la minute · Mode aperçu hors ligne";
constexpr Text kPrimaryColor = u"#D97706";
constexpr Text kSecondaryColor = u"#10B981";
constexpr Text kTickerMessage =
    u"Bienvenue au Bistro Zelvo Démo · Retirez votre commande dès affichage de votre numéro";

struct BannerRow {
    Text id;
    Text title;
    Text subtitle;
    Text badge;
    // A bare number, turned into text with the currency symbol when the banner is built.
    double price;
    Text gradientStart;
    Text gradientEnd;
    // Must be spelled like a name in the category table.
    Text linkedCategory;
};

constexpr BannerRow kBanners[] = {
    {u"demo_banner_1", u"MENU SMASH SIGNATURE",
     u"Double Smash Burger, frites maison croustillantes et citronnade menthe fraîche", u"BEST-SELLER", 109,
     u"#B91C1C", u"#7F1D1D", u"Burgers & Grill"},
    {u"demo_banner_2", u"PAUSE CAFÉ & GOURMANDISE",
     u"Fondant au chocolat noir ou Tiramisu artisanal accompagné d'un Espresso Arabica", u"NOUVEAUTÉ", 59,
     u"#047857", u"#064E3B", u"Desserts"},
};

// ---- Demo waiter ------------------------------------------------------------

constexpr Text kWaiterPin = u"0735";
// Reported for the demo PIN and for other accepted PINs alike, so both act as one user.
constexpr Text kWaiterUserId = u"demo_waiter_1";
constexpr Text kWaiterName = u"Maelric (Démo)";
constexpr Text kOtherPinName = u"Serveur Démo";
constexpr Text kWaiterRole = u"waiter";
constexpr Text kWaiterPermissions[] = {u"openTable", u"fireKitchen",   u"preBill",
                                       u"freeTable", u"transferTable", u"mergeTables"};

// ---- Builders ---------------------------------------------------------------

QDateTime secondsBefore(const QDateTime &now, qint64 seconds) { return now.addSecs(-seconds); }

// Returns a reference into the list, so the list must outlive it and stay unchanged meanwhile. The
// assert works in debug builds only, so a new row has to name a ref that the catalogue contains.
const Product &productByRef(const QList<Product> &products, Text ref) {
    const QString wanted = text(ref);
    const auto it =
        std::find_if(products.cbegin(), products.cend(), [&](const Product &p) { return p.ref() == wanted; });
    // The tables name only products of the catalogue above.
    Q_ASSERT(it != products.cend());
    return *it;
}

QList<Floor> buildFloors() {
    QList<Floor> floors;
    for (const FloorRow &row : kFloors) {
        // Each floor gets the same grid, and the coordinates in the table rows are chosen for it.
        floors.append(Floor(Floor::Args{
            .id = text(row.id),
            .name = text(row.name),
            .orderIndex = row.orderIndex,
            .gridWidth = 1200,
            .gridHeight = 800,
            .colorHex = std::nullopt,
            .isActive = true,
        }));
    }
    return floors;
}

QList<Product> buildProducts() {
    QList<Product> products;
    for (const ProductRow &row : kProducts) {
        Product::Fields f;
        f.id = row.id;
        f.ref = text(row.ref);
        f.label = text(row.label);
        f.priceTtc = row.priceTtc;
        f.priceHt = row.priceHt;
        // Written as a percentage next to both prices; nothing is recalculated from it here.
        f.vatRate = kProductVatRate;
        f.costPriceHt = 0;
        f.stockReel = row.stock;
        f.isService = 0;
        f.category = text(row.category);
        f.kitchenStation = text(row.station);
        f.defaultCourse = text(row.course);
        products.append(Product(std::move(f)));
    }
    return products;
}

QList<ModifierGroup> buildModifierGroups() {
    QList<ModifierGroup> groups;
    for (const GroupRow &row : kGroups) {
        ModifierGroup::Fields f;
        f.id = text(row.id);
        f.name = text(row.name);
        f.categoryFilter = text(row.categoryFilter);
        f.isRequired = row.isRequired;
        f.minSelections = row.minSelections;
        f.maxSelections = row.maxSelections;
        // Goes through the options once per group, which is cheap for ten rows and spares the
        // option table any fixed grouping.
        for (const OptionRow &option : kOptions) {
            // Compared as strings: comparing the raw pointers would test addresses, and equal
            // literals need not share one.
            if (text(option.groupId) != f.id) continue;
            f.modifiers.append(ProductModifier(ProductModifier::Fields{
                .id = text(option.id),
                .groupId = f.id,
                .name = text(option.name),
                .priceDelta = option.priceDelta,
                .isDefault = option.isDefault,
                .maxQty = 1,
            }));
        }
        // The move comes after the inner loop, which still reads the group's id for each option.
        groups.append(ModifierGroup(std::move(f)));
    }
    return groups;
}

QList<RestaurantTable> buildTables(const QDateTime &now) {
    QList<RestaurantTable> tables;
    for (const TableRow &row : kTables) {
        RestaurantTable::Args a;
        a.id = text(row.id);
        a.floorId = text(row.floorId);
        a.numberOrName = text(row.name);
        a.seats = row.seats;
        a.shape = row.shape;
        a.posX = row.x;
        a.posY = row.y;
        a.width = row.width;
        a.height = kTableHeight;
        a.status = row.status;
        // Tables without an order get no value here, not an empty string.
        a.activeOrderId = optText(row.activeOrderId);
        a.activeOrderNumber = optText(row.activeOrderNumber);
        a.waiterName = optText(row.waiter);
        // A value of -1 leaves the seating time unset, as on the free tables. T1's 840 places its
        // guests 14 minutes before entry.
        if (row.seatedSecondsAgo >= 0) a.seatedAt = secondsBefore(now, row.seatedSecondsAgo);
        a.totalAmount = row.totalAmount;
        a.guestCount = row.guestCount;
        a.tableKind = row.kind;
        // The billiard settings are filled in for dining tables too; the table kind tells which
        // tables are for billiards. On B1 the mode and rates equal those of its session.
        a.billiardBillingMode = BilliardBillingMode::hourly;
        a.hourlyRate = row.hourlyRate;
        a.nightHourlyRate = 0;
        a.perGameRate = 10;
        a.relayType = BilliardRelayType::none;
        a.relayChannel = 1;
        a.relayTriggerMode = BilliardRelayTriggerMode::lampOnOff;
        tables.append(RestaurantTable(std::move(a)));
    }
    return tables;
}

QHash<QString, QList<CartItem>> buildOpenTableItems(const QList<Product> &products) {
    QHash<QString, QList<CartItem>> items;
    for (const TabLineRow &row : kTabLines) {
        CartItem::Args args;
        args.course = row.course;
        args.sentToKitchenQty = row.sentToKitchenQty;
        args.isHeld = row.isHeld;
        // The index operator creates an empty list at a table's first line, and later rows append
        // to it. Tables without rows get no entry in the hash.
        items[text(row.tableId)].append(CartItem(productByRef(products, row.productRef), row.quantity, args));
    }
    return items;
}

QHash<QString, QJsonObject> buildOpenTabHeaders() {
    QHash<QString, QJsonObject> headers;
    for (const TabHeaderRow &row : kTabHeaders) {
        // The table id is both the hash key and a field of the header, so the object is complete
        // without its key.
        headers.insert(text(row.tableId), QJsonObject{
                                              {QStringLiteral("table_id"), text(row.tableId)},
                                              {QStringLiteral("table_name"), text(row.tableName)},
                                              {QStringLiteral("guest_count"), row.guestCount},
                                              {QStringLiteral("waiter_name"), text(row.waiterName)},
                                          });
    }
    return headers;
}

QList<BilliardSession> buildBilliardSessions(const QDateTime &now) {
    // One running session without any pause. It began 2100 seconds, or 35 minutes, before entry,
    // the same moment B1's guests sat down, which is already past the 15 minute minimum. The
    // computed amount stays 0 because payment works out the charge for its own moment.
    BilliardSession::Args a{
        .id = QStringLiteral("demo_billiard_1"),
        .tableId = QStringLiteral("demo_b1"),
        .tableName = QStringLiteral("B1"),
        .floorName = text(kSalleName),
        .tableKind = TableKind::billiardPool,
        .billingMode = BilliardBillingMode::hourly,
        .status = BilliardSessionStatus::active,
        .startedAt = secondsBefore(now, kBilliardStartedSecondsAgo),
        .pausedAt = std::nullopt,
        .endedAt = std::nullopt,
        .pausedTotalSeconds = 0,
        .prepaidMinutes = 0,
        .gamesCount = 0,
        .hourlyRate = kBilliardHourlyRate,
        .nightHourlyRate = 0,
        .nightStartHour = 18,
        .perGameRate = 10,
        .minChargeMinutes = 15,
        .roundingMinutes = 5,
        .manualAdjustment = 0,
        .computedAmount = 0,
        .operatorName = QStringLiteral("Tovan"),
    };
    return {BilliardSession(std::move(a))};
}

QList<KitchenOrder> buildKitchenOrders(const QDateTime &now, const QList<Product> &products) {
    QList<KitchenOrder> orders;
    for (const TicketRow &row : kTickets) {
        const QString orderId = text(row.id);
        QList<KitchenOrderItem> lines;
        for (const TicketLineRow &line : kTicketLines) {
            // A comparison of strings, not of pointers, for the reason given at the option groups.
            if (text(line.orderId) != orderId) continue;
            // The reference stays valid for the whole loop because the product list is const here.
            const Product &product = productByRef(products, line.productRef);
            QStringList modifiers;
            for (Text m : line.modifiers) {
                // Skips unused slots, so a line without modifiers gets an empty list and not blank
                // names.
                if (m) modifiers.append(text(m));
            }
            // Name, ref and id come from the catalogue, so ticket lines follow a changed product
            // row. The finish time is set to the moment of entry for the flagged rows and is
            // absent otherwise.
            lines.append(KitchenOrderItem(KitchenOrderItem::Args{
                .id = text(line.id),
                .kitchenOrderId = orderId,
                .productId = product.id(),
                .productRef = product.ref(),
                .productLabel = product.label(),
                .quantity = line.quantity,
                .course = line.course,
                .status = line.status,
                .modifiers = modifiers,
                .notes = std::nullopt,
                .station = line.station,
                .preparedAt = line.preparedNow ? std::optional<QDateTime>(now) : std::nullopt,
            }));
        }
        KitchenOrder::Args a;
        a.id = orderId;
        a.orderNumber = text(row.orderNumber);
        a.orderType = text(row.orderType);
        // Null columns become absent values, which is how a kiosk or takeaway ticket shows that it
        // belongs to no table.
        a.tableId = optText(row.tableId);
        a.tableName = optText(row.tableName);
        a.floorName = optText(row.floorName);
        a.serverName = text(row.serverName);
        a.createdAt = secondsBefore(now, row.createdSecondsAgo);
        a.status = row.status;
        // Moved once the inner loop is done; the list is not read again afterwards.
        a.items = std::move(lines);
        a.tentNumber = optText(row.tentNumber);
        a.guestCount = row.guestCount;
        a.isVoidNotice = false;
        a.isPaid = false;
        a.showOnTv = false;
        orders.append(KitchenOrder(std::move(a)));
    }
    return orders;
}

RestaurantVisualIdentity buildVisualIdentity() {
    // Filled before the identity is built, which takes the finished list in one go.
    QList<KioskPromoBanner> banners;
    for (const BannerRow &row : kBanners) {
        // Formatted with the demo's own symbol, whatever the process-wide
        // default happens to be at this moment.
        banners.append(KioskPromoBanner(text(row.id), text(row.title), text(row.subtitle), text(row.badge),
                                        ZelvoCurrency::format(row.price, text(kCurrencySymbol)), std::nullopt,
                                        text(row.gradientStart), text(row.gradientEnd),
                                        text(row.linkedCategory), true, QStringLiteral("auto"),
                                        QStringLiteral("kenBurns"), QStringLiteral("slideUp"), 6, 0.48,
                                        std::nullopt, QStringLiteral("cover"), QStringLiteral("center"),
                                        QStringLiteral("auto"), QStringLiteral("none")));
    }
    // Starts from the defaults and overrides the fields named here, so the rest of the look stays
    // standard. The brand name is the store name, which keeps the two equal.
    return RestaurantVisualIdentity::defaults().copyWith({
        .brandName = text(kStoreName),
        .brandSlogan = text(kBrandSlogan),
        .primaryColorHex = text(kPrimaryColor),
        .secondaryColorHex = text(kSecondaryColor),
        .promoBanners = banners,
        .tvTickerMessage = text(kTickerMessage),
    });
}

// Gathers the login that DemoPinAnswers compares against and answers with, including the name
// shown for PINs other than the demo's own.
DemoWaiter buildWaiter() {
    QStringList permissions;
    for (Text p : kWaiterPermissions) permissions.append(text(p));
    return DemoWaiter{
        .pin = text(kWaiterPin),
        .userId = text(kWaiterUserId),
        .name = text(kWaiterName),
        .otherPinName = text(kOtherPinName),
        .role = text(kWaiterRole),
        .permissions = permissions,
    };
}

} // namespace

namespace DemoRestaurant {

// A value outside the range moves to the nearer bound and is not rejected, so the demo can start
// with whatever number the options hold.
int clampKdsWarningMinutes(int minutes) {
    return std::clamp(minutes, kMinKdsWarningMinutes, kMaxKdsWarningMinutes);
}

// Assembles the data set. The one `now` goes to each builder that needs a time, so the scene is
// consistent: T2's guests sat down 1320 seconds before it and their ticket followed 180 seconds
// before it.
DemoRestaurantData build(const QDateTime &now, const DemoModeOptions &options) {
    DemoRestaurantData d;
    d.enteredAt = now;

    d.masterHost = text(kPlaceholderHost);
    d.masterPort = kPlaceholderPort;

    d.storeName = text(kStoreName);
    d.currencySymbol = text(kCurrencySymbol);
    d.kdsWarningMinutes = clampKdsWarningMinutes(options.kdsWarningMinutes);
    // Options that are not given fall back to the defaults, so the table access and pay settings
    // are filled in either way.
    d.tableAccessConfig = options.tableAccessConfig.value_or(TableAccessConfig::defaults());
    d.waiterPayConfig = options.waiterPayConfig.value_or(WaiterPayConfig::defaults());

    // A new sequence for each build, so the numbering starts again whenever the demo is entered.
    d.demoSequence = DemoSequence{};

    for (Text name : kWaiterNames) d.waiterNames.append(text(name));
    d.waiter = buildWaiter();

    d.floors = buildFloors();
    d.tables = buildTables(now);

    // Records and plain names are filled in the same loop, which keeps both lists in the same
    // order.
    for (const CategoryRow &row : kCategories) {
        d.categoryRecords.append(PosCategory(text(row.name), row.displayOrder));
        d.categories.append(text(row.name));
    }
    // Must come before the open tabs and tickets below: they search this list, and an empty one
    // would have no match.
    d.products = buildProducts();
    d.modifierGroups = buildModifierGroups();

    d.openTableItems = buildOpenTableItems(d.products);
    d.openTabHeaders = buildOpenTabHeaders();
    // The tabs start without versions; the first save, fire or correction bumps one.
    d.openTableVersions.clear();

    d.billiardSessions = buildBilliardSessions(now);
    d.kitchenOrders = buildKitchenOrders(now, d.products);

    d.visualIdentity = buildVisualIdentity();
    return d;
}

} // namespace DemoRestaurant
