/*
 * Builds a small restaurant as JSON and brings up an order screen on it, with a fake master at the
 * other end. The snapshot goes two ways: its tabs seed the fake's open tabs, and the whole of it
 * is what the client receives when it links. The constructor then logs in, shows the window and
 * pushes the screen. If the link or the login fails it returns early, leaving `ready` false and
 * `host` null, so a test has to check `ready` before it relies on the screen.
 */
#include "OrderScreenFixture.h"

#include "ZelvoMessageBar.h"
#include "theme/WaiterPalette.h"

#include <QTest>
#include <QVBoxLayout>

namespace waitertest {

QJsonObject tabLine(const QString &lineId, qint64 productId, const QString &label, double quantity, double sent,
                    double price, const QString &course) {
    QJsonObject line{{"product_id", productId},     {"product_label", label},
                     {"quantity", quantity},        {"unit_price_ttc", price},
                     {"sent_to_kitchen_qty", sent}, {"course", course}};
    // A line without an id carries no `line_id` key at all, rather than an empty one.
    if (!lineId.isEmpty()) line.insert("line_id", lineId);
    return line;
}

QJsonObject orderSnapshot() {
    QJsonArray tables;
    // The total of 20 matches the single Tajine at 20 on the tab further down, so the two have to
    // change together.
    QJsonObject t2{{"id", "t2"},          {"floor_id", "f1"},         {"number_or_name", "T2"}, {"seats", 4},
                   {"status", "occupied"}, {"waiter_name", "Amina Benali"}, {"active_waiter_id", 12},
                   {"guest_count", 3},    {"total_amount", 20}};
    tables.append(t2);
    QJsonObject t6{{"id", "t6"}, {"floor_id", "f1"}, {"number_or_name", "T6"}, {"seats", 2},
                   {"status", "occupied"}, {"guest_count", 0}};
    tables.append(t6);
    const QJsonArray floors{QJsonObject{{"id", "f1"}, {"name", "Salle"}, {"is_active", true}, {"order_index", 0}}};
    auto product = [](int id, const QString &label, double price, const QString &category,
                      const QString &course = QString()) {
        QJsonObject p{{"id", id}, {"label", label}, {"price_ttc", price}, {"category", category}, {"ref", "REF"}};
        if (!course.isEmpty()) p.insert("default_course", course);
        return p;
    };
    QJsonArray products{
        product(1, "Tajine", 20, "Plats", "main"),     product(2, "Thé à la menthe", 10, "Boissons", "drinks"),
        product(3, "Salade niçoise", 12, "Entrées", "starter"), product(4, "Couscous", 25, "Plats", "main"),
        product(5, "Crème brûlée", 8, "Desserts", "dessert"),   product(6, "Eau", 3, "Boissons", "drinks"),
        product(7, "Entrecôte", 30, "Plats", "main"),  product(8, "Mojito", 10, "Boissons", "drinks")};
    // `at()` gives a copy, so each altered product has to be put back with `replace`. Positions
    // count from 0: index 4 is Crème brûlée (id 5) and index 5 is Eau (id 6). A product inserted
    // before them would shift both marks onto other dishes.
    QJsonObject eightySix = products.at(4).toObject();
    eightySix.insert("is_86", true);
    products.replace(4, eightySix);
    QJsonObject water = products.at(5).toObject();
    water.insert("kitchen_station", " NONE ");
    products.replace(5, water);
    const QJsonArray groups{QJsonObject{
        {"id", "g1"},
        {"name", "Cuisson"},
        {"is_required", true},
        {"min_selections", 1},
        {"max_selections", 1},
        {"product_ids", QJsonArray{7}},
        {"modifiers", QJsonArray{QJsonObject{{"id", "m1"}, {"group_id", "g1"}, {"name", "Saignant"},
                                             {"price_delta", 0}, {"is_default", false}},
                                 QJsonObject{{"id", "m2"}, {"group_id", "g1"}, {"name", "À point"},
                                             {"price_delta", 1.5}, {"is_default", false}}}}}};
    // The window runs from 00:00 to 23:59 so that the hour of the test run hardly matters. On
    // Mojito's price of 10, 20 percent off leaves 8.
    const QJsonArray rules{QJsonObject{{"id", "r1"},
                                       {"name", "Happy hour"},
                                       {"is_active", true},
                                       {"target_scope", "product"},
                                       {"target_product_id", 8},
                                       {"discount_type", "percentage"},
                                       {"discount_value", 20},
                                       {"start_time", "00:00"},
                                       {"end_time", "23:59"},
                                       {"priority", 1}}};
    const QJsonArray tabs{QJsonObject{{"id", "tab2"},
                                      {"table_id", "t2"},
                                      {"tab_version", 2},
                                      {"items", QJsonArray{tabLine("l1", 1, "Tajine", 1, 1, 20)}}}};
    return QJsonObject{{"store_name", "Bistro Test"}, {"currency_symbol", "DH"}, {"floors", floors},
                       {"tables", tables},           {"products", products},   {"modifier_groups", groups},
                       {"pricing_rules", rules},      {"open_order_tabs", tabs}};
}

QJsonObject withT2Lines(const QJsonArray &items, QJsonObject snapshot) {
    // `snapshot` is a by-value copy, so the caller's object stays as it was. Only `items` of the
    // first tab changes, while its table and version are kept. The snapshot must hold at least one
    // tab, because index 0 is replaced without a check.
    QJsonArray tabs = snapshot.value("open_order_tabs").toArray();
    QJsonObject tab = tabs.at(0).toObject();
    tab.insert("items", items);
    tabs.replace(0, tab);
    snapshot.insert("open_order_tabs", tabs);
    return snapshot;
}

OrderScreenFixture::OrderScreenFixture(const QString &tableId, QSize size, bool dark, const QJsonObject &snapshot) {
    // Seeded before the client links, so that the fake's tabs and the snapshot agree from the
    // first request on.
    for (const QJsonValue &value : snapshot.value("open_order_tabs").toArray()) {
        const QJsonObject tab = value.toObject();
        tabs.setTab(tab.value("table_id").toString(), tab.value("tab_version").toInteger(),
                    tab.value("items").toArray());
    }
    // Matches the station set on Eau in `orderSnapshot`; the id is text here and a number there.
    tabs.noneStationProducts = {QStringLiteral("6")};
    client = std::make_unique<ZelvoSatelliteClient>(stores.clientOptions());
    if (!connectClient(master, *client, snapshot)) return;
    WaiterSessionController::Options options;
    options.settingsFile = stores.settingsFile();
    session = std::make_unique<WaiterSessionController>(client.get(), options);
    // The login hands back its error text, so a value means failure and an empty optional means
    // logged in.
    if (loginThroughMaster(master, *session)) return;

    host = fillWithHost(window, dark);
    host->setRootPage(new QWidget);
    window.resize(size);
    window.show();
    [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(&window);
    // Waiter 12 is both the user id that `loginAccepted` reports and the active waiter of t2.
    const TableOrderRequest request{.tableId = tableId,
                                    .tableName = tableId,
                                    .waiterName = QStringLiteral("Amina Benali"),
                                    .waiterId = 12,
                                    .supervisorPin = std::nullopt,
                                    .initialGuestCount = std::nullopt};
    screen = new WaiterTableOrderScreen(client.get(), session.get(), request);
    // Keeping the started page is what lets `closed()` tell later that the screen has ended.
    page = uitest::start(host->pushPage<QString>(screen));
    settle();
    ready = true;
}

OrderScreenFixture::~OrderScreenFixture() {
    // The order screen was given raw pointers to the session and the client, so it is closed while
    // both still exist. The session is disposed before the client it was built on, for the same
    // reason. Each pointer is tested because the constructor may have returned before setting it.
    if (host) host->closeAllAboveRoot();
    uitest::drainEvents();
    if (session) session->dispose();
    if (client) client->dispose();
    uitest::drainEvents();
}

void OrderScreenFixture::tap(const QString &name) const {
    // A name that matches no widget makes the tap a silent no-op, so the failure shows only in
    // what the test checks next.
    if (QWidget *w = key(name)) QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

void OrderScreenFixture::settle() const { zelvotest::runQueuedCalls(); }

QString OrderScreenFixture::messageText() const {
    ZelvoMessageBar *bar = host ? host->messageBar() : nullptr;
    // A hidden bar counts as no message, even if it still holds an earlier text.
    return bar && bar->isVisible() ? bar->text() : QString();
}

bool OrderScreenFixture::messageIsFailure() const {
    ZelvoMessageBar *bar = host ? host->messageBar() : nullptr;
    return bar && bar->isVisible() && bar->isFailure();
}

QString OrderScreenFixture::note() const {
    // `screen` is a QPointer, so it turns null once the widget is deleted. Otherwise the seeded
    // tab of t2 reads "Tajine:1/1", with one space between lines.
    if (!screen) return QStringLiteral("<closed>");
    QStringList parts;
    for (const CartItem &line : screen->items())
        parts << QStringLiteral("%1:%2/%3").arg(line.product().label()).arg(line.quantity()).arg(line.sentToKitchenQty());
    return parts.join(QLatin1Char(' '));
}

} // namespace waitertest
