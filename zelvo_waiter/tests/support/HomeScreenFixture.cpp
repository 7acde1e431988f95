/*
 * Sets up the home screen in a real window, with its client and session logged in through a fake
 * master, and supplies the restaurant data it shows. homeSnapshot describes the tables, tabs and
 * tickets, and openTableAnswer derives the master's reply to opening a table from that same kind
 * of snapshot. The constructor links, logs in and shows the screen in that order, setting ready
 * only at the end. The remaining methods look at the widgets or at the requests the master
 * recorded.
 */
#include "HomeScreenFixture.h"

#include "FakeMasterAnswers.h"
#include "ZelvoMessageBar.h"
#include "screens/WaiterTableOrderScreen.h"
#include "theme/WaiterPalette.h"
#include "widgets/home/WaiterTableCard.h"
#include "widgets/home/WaiterTableGrid.h"

#include <QDateTime>
#include <QTest>
#include <QVBoxLayout>

namespace waitertest {

// Gives a table with no guests, no amount and no waiter; callers insert over these fields, since
// QJsonObject::insert replaces an existing key.
QJsonObject tableJson(const QString &id, const QString &floorId, const QString &name, const QString &status,
                      int seats) {
    return QJsonObject{{"id", id},         {"floor_id", floorId}, {"number_or_name", name}, {"seats", seats},
                       {"status", status}, {"guest_count", 0},    {"total_amount", 0}};
}

QJsonObject homeSnapshot() {
    // Relative to now, so the table has been seated for about 25 minutes whenever the test runs.
    const QString seated = QDateTime::currentDateTime().addSecs(-25 * 60).toString(Qt::ISODate);
    QJsonArray tables;
    tables.append(tableJson("t1", "f1", "T1", "free", 4));
    // Shares its waiter name and id 12 with t4, while t3 belongs to another waiter, so one
    // snapshot holds both own and foreign tables for a waiter logged in as 12.
    QJsonObject t2 = tableJson("t2", "f1", "T2", "occupied", 4);
    t2.insert("waiter_name", "Amina Benali");
    t2.insert("active_waiter_id", 12);
    t2.insert("guest_count", 3);
    t2.insert("seated_at", seated);
    t2.insert("total_amount", 30);
    tables.append(t2);
    QJsonObject t3 = tableJson("t3", "f1", "T3", "kitchenSent", 6);
    t3.insert("waiter_name", "Karim");
    t3.insert("active_waiter_id", 7);
    // Zero guests at a table already sent to the kitchen, unlike t2 with its three.
    t3.insert("guest_count", 0);
    t3.insert("total_amount", 55.5);
    tables.append(t3);
    // Keeps the zero guests and zero amount from tableJson although the bill is requested.
    QJsonObject t4 = tableJson("t4", "f2", "T4", "billRequested", 2);
    t4.insert("waiter_name", "Amina Benali");
    t4.insert("active_waiter_id", 12);
    tables.append(t4);
    tables.append(tableJson("t5", "f2", "T5", "paidCleaning", 2));
    // The only table with a table_kind; the billiard session below refers to it by id.
    QJsonObject b1 = tableJson("b1", "f2", "B1", "free", 4);
    b1.insert("table_kind", "billiard");
    tables.append(b1);
    tables.append(tableJson("x1", "f3", "X1", "free", 4)); // on the inactive floor

    const QJsonArray floors{
        QJsonObject{{"id", "f1"}, {"name", "Salle"}, {"is_active", true}, {"order_index", 0}},
        QJsonObject{{"id", "f2"}, {"name", "Terrasse"}, {"is_active", true}, {"order_index", 1}},
        QJsonObject{{"id", "f3"}, {"name", "Cave"}, {"is_active", false}, {"order_index", 2}}};
    // Tajine carries is_86 as the number 1 rather than true, and Thé lacks the field, so a reader
    // of this snapshot meets both forms.
    const QJsonArray products{
        QJsonObject{{"id", 1}, {"label", "Tajine"}, {"price_ttc", 20}, {"category", "Plats"}, {"is_86", 1}},
        QJsonObject{{"id", 2}, {"label", "Thé"}, {"price_ttc", 10}, {"category", "Boissons"}}};
    // The lines come to 1.5 × 20 + 1.2 × 10 = 42, whereas t2's own total_amount is 30, so a test
    // can tell which source a figure came from. Unsent quantities are 0.5 of l1 and the full 1.2
    // of l2.
    const QJsonArray tabs{QJsonObject{{"id", "tab2"},
                                      {"table_id", "t2"},
                                      {"tab_version", 2},
                                      {"items", QJsonArray{QJsonObject{{"line_id", "l1"},
                                                                       {"product_id", 1},
                                                                       {"product_label", "Tajine"},
                                                                       {"quantity", 1.5},
                                                                       {"unit_price_ttc", 20},
                                                                       {"sent_to_kitchen_qty", 1}},
                                                           QJsonObject{{"line_id", "l2"},
                                                                       {"product_id", 2},
                                                                       {"product_label", "Thé"},
                                                                       {"quantity", 1.2},
                                                                       {"unit_price_ttc", 10},
                                                                       {"sent_to_kitchen_qty", 0}}}}}};
    // Three games at 10 make 30 for b1, whose table entry still says "free" with an amount of 0.
    const QJsonArray sessions{QJsonObject{{"id", "s1"},
                                          {"table_id", "b1"},
                                          {"table_name", "B1"},
                                          {"table_kind", "billiard"},
                                          {"billing_mode", "per_game"},
                                          {"status", "active"},
                                          {"started_at", seated},
                                          {"games_count", 3},
                                          {"per_game_rate", 10}}};
    // A ready ticket with no lines, tied to t4 and to the same waiter name as that table.
    const QJsonArray tickets{QJsonObject{{"id", "k1"},
                                         {"order_number", "#31"},
                                         {"order_type", "dineIn"},
                                         {"table_id", "t4"},
                                         {"table_name", "T4"},
                                         {"server_name", "Amina Benali"},
                                         {"status", "ready"},
                                         {"items", QJsonArray{}}}};
    return QJsonObject{{"store_name", "Bistro Test"},
                       {"currency_symbol", "DH"},
                       {"floors", floors},
                       {"tables", tables},
                       {"products", products},
                       {"open_order_tabs", tabs},
                       {"billiard_sessions", sessions},
                       {"kitchen_orders", tickets}};
}

FakeHandler openTableAnswer(const QJsonObject &snapshot) {
    // The tables are copied into the handler, so it stays valid after the snapshot is gone.
    // Replies start from this copy every time: opening one table twice does not build on the first
    // reply.
    const QJsonArray tables = snapshot.value("tables").toArray();
    return [tables](const FakeRequest &request) {
        const QJsonObject body = request.json();
        for (const QJsonValue &value : tables) {
            QJsonObject table = value.toObject();
            // The table is found by the body's table_id, not by the path, so a request without a
            // matching id gets the 404 below.
            if (table.value("id") != body.value("table_id")) continue;
            table.insert("status", "occupied");
            table.insert("guest_count", body.value("guest_count"));
            table.insert("waiter_name", body.value("waiter_name"));
            // If the request names no waiter_id, the snapshot's active_waiter_id, if there is one,
            // stays beside the new waiter_name.
            if (body.contains("waiter_id")) table.insert("active_waiter_id", body.value("waiter_id"));
            table.insert("seated_at", QDateTime::currentDateTime().toString(Qt::ISODate));
            return FakeReply::json(200, QJsonObject{{"success", true}, {"table", table}});
        }
        return FakeReply::json(404, fakemaster::refusal("TABLE_NOT_FOUND", "Table inconnue."));
    };
}

HomeScreenFixture::HomeScreenFixture(const QJsonObject &snapshot, QSize size, bool dark, QJsonObject login) {
    client = std::make_unique<ZelvoSatelliteClient>(stores.clientOptions());
    // A failed link or login returns early, before ready is set to true. Tests should check ready
    // first, and the destructor tests its pointers because set-up may have stopped here.
    if (!connectClient(master, *client, snapshot)) return;
    // Takes any POST under this prefix, so a test that needs other table requests answered has to
    // script them itself.
    master.onPrefix("POST", QStringLiteral("/api/waiter/tables/")).handle(openTableAnswer(snapshot));
    master.on("POST", supervisorCheckPath())
        .json(200, QJsonObject{{"success", true}, {"message", "Accès superviseur autorisé."}});
    WaiterSessionController::Options options;
    options.settingsFile = stores.settingsFile();
    // Shortened from the 7-second default so that a test can wait for the alert to expire.
    options.readyAlertLife = std::chrono::milliseconds(800);
    // The session subscribes to the client's signals in its constructor, so the client has to
    // exist first.
    session = std::make_unique<WaiterSessionController>(client.get(), options);
    if (loginThroughMaster(master, *session, login)) return;

    host = fillWithHost(window, dark);
    WaiterHomeScreen::Options homeOptions;
    homeOptions.animations = false;
    // The real order screen, with a record of what it was opened with.
    homeOptions.orderPage = [this](const TableOrderRequest &request) -> ZelvoOverlay * {
        // Recorded before the page is built, so a test can check which table and data the home
        // screen asked for. The page gets plain pointers to client and session and must be closed
        // before they go.
        orderPages << request;
        return new WaiterTableOrderScreen(client.get(), session.get(), request);
    };
    screen = new WaiterHomeScreen(client.get(), session.get(), homeOptions);
    host->setRootPage(screen);
    window.resize(size);
    window.show();
    window.activateWindow();
    // The result is deliberately unused: a platform that does not activate the window should not
    // stop the set-up.
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&window);
    // Lets calls queued during construction and showing run, so that tests start from a finished
    // layout.
    settle();
    ready = true;
}

HomeScreenFixture::~HomeScreenFixture() {
    // Order matters: pages above the root use the session and client, so they are closed and their
    // pending events run first. The session is disposed before the client whose signals it listens
    // to, and the last drain handles what both left queued.
    if (host) host->closeAllAboveRoot();
    uitest::drainEvents();
    if (session) session->dispose();
    if (client) client->dispose();
    uitest::drainEvents();
}

void HomeScreenFixture::tap(const QString &name) const {
    QWidget *w = key(name);
    // A name that is not found is passed over silently, so a test should check the effect of the
    // tap.
    if (w) QTest::mouseClick(w, Qt::LeftButton);
}

WaiterTableCard *HomeScreenFixture::card(const QString &tableId) const {
    // The key is the prefix plus the table id, for example "table_card_t2".
    return uitest::byKey<WaiterTableCard>(&window, QStringLiteral("table_card_") + tableId);
}

QStringList HomeScreenFixture::shownCards() const { return screen ? screen->grid()->order() : QStringList(); }

void HomeScreenFixture::settle() const { zelvotest::runQueuedCalls(); }

QString HomeScreenFixture::messageText() const {
    ZelvoMessageBar *bar = host ? host->messageBar() : nullptr;
    // A hidden bar may still hold its last text, so visibility is checked and a hidden bar reads
    // as empty.
    return bar && bar->isVisible() ? bar->text() : QString();
}

bool HomeScreenFixture::messageIsFailure() const {
    ZelvoMessageBar *bar = host ? host->messageBar() : nullptr;
    return bar && bar->isVisible() && bar->isFailure();
}

QList<QJsonObject> HomeScreenFixture::openRequests(const QString &tableId) const {
    QList<QJsonObject> bodies;
    for (const FakeRequest &request : master.requestsTo("POST", openTablePath(tableId)))
        bodies << request.json();
    return bodies;
}

int HomeScreenFixture::openRequestCount() const {
    int count = 0;
    for (const FakeRequest &request : master.requests()) {
        // Counts by the shape of the path over all tables, so item writes and fires under the same
        // prefix are left out, and an open request is counted whatever the answer was.
        if (request.method == QLatin1String("POST") &&
            request.path.startsWith(QLatin1String("/api/waiter/tables/")) &&
            request.path.endsWith(QLatin1String("/open")))
            ++count;
    }
    return count;
}

QStringList HomeScreenFixture::supervisorPinsChecked() const {
    QStringList pins;
    for (const FakeRequest &request : master.requestsTo("POST", supervisorCheckPath()))
        pins << request.json().value("pin").toString();
    return pins;
}

} // namespace waitertest
