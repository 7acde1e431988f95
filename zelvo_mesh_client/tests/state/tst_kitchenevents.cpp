// Kitchen tickets following the kitchen: new tickets, bumps (whole, by
// station, by line), recalls, the calling screen's list and the ready alerts,
// with the two queued streams that announce first-seen and just-ready tickets.
#include "StateTestKit.h"

#include "state/KitchenEvents.h"
#include "state/OpenTabReader.h"
#include "state/SnapshotApplier.h"
#include "state/TableEvents.h"

#include "utils/ZelvoClock.h"

#include <QJsonArray>

using namespace statetest;
using namespace Qt::StringLiterals;

namespace {

const QDateTime kNow(QDate(2024, 5, 17), QTime(20, 15, 3));

QJsonObject ticket(const QString &id, const QString &status, const QJsonArray &items = {},
                   const QString &tableId = QStringLiteral("T1")) {
    QJsonObject t{{"id", id}, {"status", status}, {"table_id", tableId}, {"order_number", "#12"}};
    if (!items.isEmpty()) t.insert("items", items);
    return t;
}

QJsonObject item(const QString &id, const QString &station,
                 const QString &status = QStringLiteral("pending")) {
    return QJsonObject{
        {"id", id}, {"station", station}, {"status", status}, {"prepared_at", "2024-05-17T19:00:00"}};
}

QStringList statuses(const KitchenOrder &o) {
    QStringList out{KitchenStatuses::name(o.status())};
    for (const auto &l : o.items()) out << l.id() + "=" + KitchenStatuses::name(l.status());
    return out;
}

} // namespace

class TestKitchenEvents : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { drainEvents(); }

    // A ticket that becomes ready twice goes out once; streams come after the
    // notification of the event that fed them.
    void newTicketStreams() {
        StateHarness h;
        h.dispatch("KITCHEN_ORDER_NEW", QJsonObject{{"order", ticket("K1", "pending")}});
        QCOMPARE(h.log, QStringList{"changed"}); // queued: nothing delivered yet
        drainEvents();
        QCOMPARE(h.log, (QStringList{"changed", "new:K1"}));
        h.dispatch("KITCHEN_ORDER_NEW", QJsonObject{{"order", ticket("K1", "ready")}});
        h.dispatch("KITCHEN_ORDER_NEW", ticket("K1", "ready")); // the payload itself as the ticket
        drainEvents();
        QCOMPARE(h.log, (QStringList{"changed", "new:K1", "changed", "changed", "ready:K1"}));
        QCOMPARE(h.state.kitchenOrders().size(), 1);

        // First seen already ready: both streams, the new-ticket one first.
        h.apply(&masterstate::applyKitchenOrderNew, ticket("K2", "ready"));
        drainEvents();
        QCOMPARE(h.log.mid(5), (QStringList{"new:K2", "ready:K2"}));

        // Malformed: not an object, no id, a reader failure.
        DebugCapture debug;
        h.dispatch("KITCHEN_ORDER_NEW", QJsonArray{});
        h.dispatch("KITCHEN_ORDER_NEW", ticket("  ", "ready"));
        h.dispatch("KITCHEN_ORDER_NEW", QJsonObject{{"id", "K3"}, {"guest_count", "two"}});
        drainEvents();
        QCOMPARE(h.log.size(), 8); // one notification, for the ticket without an id
        QCOMPARE(h.state.kitchenOrders().size(), 2);
        QVERIFY(debug.containsText("[ZelvoSatelliteClient] Failed parsing WS message: "));
    }

    void newTicketKeepsKnownLinesAndDropsDuplicates() {
        StateHarness h;
        h.state.setKitchenOrders(
            {KitchenOrder::fromMap(
                 ticket("K1", "pending", {item("a", "bar"), item("b", "bar"), item("c", "pizza")})),
             KitchenOrder::fromMap(ticket("K9", "pending")), KitchenOrder::fromMap(ticket("K1", "pending"))});
        h.apply(&masterstate::applyKitchenOrderNew, QJsonObject{{"order", ticket("K1  ", "preparing")}});
        QCOMPARE(h.state.kitchenOrders().size(), 2);
        QCOMPARE(h.state.kitchenOrders().at(0).id(), QString("K1  "));
        QCOMPARE(h.state.kitchenOrders().at(0).items().size(), 3);
        QCOMPARE(h.state.kitchenOrders().at(0).status(), KitchenStatus::preparing);
        QCOMPARE(h.state.kitchenOrders().at(1).id(), QString("K9"));
    }

    void bumpForms() {
        StateHarness h;
        ZelvoClock::Pin pin(kNow);
        const QList<KitchenOrder> start{
            KitchenOrder::fromMap(ticket("K1", "pending", {item("a", "bar"), item("b", "pizza")})),
            KitchenOrder::fromMap(ticket("K2", "pending")), KitchenOrder::fromMap(ticket("K2", "pending"))};
        // Deletion wins over a whole ticket, and removes every ticket with that id.
        h.state.setKitchenOrders(start);
        h.apply(&masterstate::applyKitchenOrderBumped,
                QJsonObject{{"deleted_order_id", " K2 "}, {"order", ticket("K2", "ready")}});
        QCOMPARE(h.state.kitchenOrders().size(), 1);

        // With item_id: one line toggled, not the whole ticket.
        h.apply(&masterstate::applyKitchenOrderBumped,
                QJsonObject{{"order_id", "K1"}, {"item_id", "a"}, {"status", "ready"}});
        QCOMPARE(statuses(h.state.kitchenOrders().at(0)), (QStringList{"preparing", "a=ready", "b=pending"}));
        QCOMPARE(h.state.kitchenOrders().at(0).items().at(0).preparedAt(), std::optional<QDateTime>(kNow));

        // Whole ticket ready, no station: every line ready now; announced once.
        h.apply(&masterstate::applyKitchenOrderBumped, QJsonObject{{"order_id", "K1"}, {"status", "ready"}});
        h.apply(&masterstate::applyKitchenOrderBumped, QJsonObject{{"order_id", "K1"}, {"status", "ready"}});
        QCOMPARE(statuses(h.state.kitchenOrders().at(0)), (QStringList{"ready", "a=ready", "b=ready"}));
        QCOMPARE(h.state.kitchenOrders().at(0).items().at(1).preparedAt(), std::optional<QDateTime>(kNow));
        drainEvents();
        QCOMPARE(h.ready.size(), 1);

        // Malformed: missing ids or status, unknown ticket, not an object.
        const auto before = h.state.kitchenOrders();
        h.dispatch("KITCHEN_ORDER_BUMPED", QJsonObject{{"order_id", "K1"}});
        h.dispatch("KITCHEN_ORDER_BUMPED", QJsonObject{{"status", "served"}});
        h.dispatch("KITCHEN_ORDER_BUMPED", QJsonObject{{"order_id", "nope"}, {"status", "served"}});
        h.dispatch("KITCHEN_ORDER_BUMPED", QJsonValue("K1"));
        QCOMPARE(h.notifications, 3);
        QCOMPARE(h.state.kitchenOrders(), before);
    }

    void bumpByStation() {
        StateHarness h;
        h.state.setKitchenOrders(
            {KitchenOrder::fromMap(ticket("K1", "pending", {item("a", "bar"), item("b", "pizza")}))});
        h.apply(&masterstate::applyKitchenOrderBumped,
                QJsonObject{{"order_id", "K1"}, {"status", "ready"}, {"station", "bar"}});
        QCOMPARE(statuses(h.state.kitchenOrders().at(0)), (QStringList{"preparing", "a=ready", "b=pending"}));
        drainEvents();
        QCOMPARE(h.ready.size(), 0);
        h.apply(&masterstate::applyKitchenOrderBumped,
                QJsonObject{{"order_id", "K1"}, {"status", "ready"}, {"station", " Four "}});
        QCOMPARE(statuses(h.state.kitchenOrders().at(0)), (QStringList{"ready", "a=ready", "b=ready"}));
        drainEvents();
        QCOMPARE(h.ready.size(), 1);

        // No line at the grill and not a grill ticket: nothing changes.
        const auto before = h.state.kitchenOrders();
        h.apply(&masterstate::applyKitchenOrderBumped,
                QJsonObject{{"order_id", "K1"}, {"status", "served"}, {"station", "grill"}});
        QCOMPARE(h.state.kitchenOrders(), before);

        // "toutes" means every station: every line, the ticket takes the bump status.
        h.apply(&masterstate::applyKitchenOrderBumped,
                QJsonObject{{"order_id", "K1"}, {"status", "preparing"}, {"station", "toutes"}});
        QCOMPARE(statuses(h.state.kitchenOrders().at(0)),
                 (QStringList{"preparing", "a=preparing", "b=preparing"}));
        // An explicit ticket status wins: lines served, ticket ready, announced.
        h.apply(&masterstate::applyKitchenOrderBumped,
                QJsonObject{{"order_id", "K1"}, {"status", "served"}, {"order_status", "ready"}});
        QCOMPARE(statuses(h.state.kitchenOrders().at(0)), (QStringList{"ready", "a=served", "b=served"}));
        drainEvents();
        QCOMPARE(h.ready.size(), 2);
    }

    void servedTicketsLeaveTheReadySet() {
        StateHarness h;
        h.state.setKitchenOrders(
            {KitchenOrder::fromMap(ticket("K1", "ready", {item("a", "bar", "ready")}, " T1 ")),
             KitchenOrder::fromMap(ticket("K2", "ready", {item("b", "bar", "ready")}, "T2"))});
        h.state.setReadyAlertTableIds({"T1", "T2", "T3"});
        // A line toggle that ends served leaves the set alone.
        h.apply(&masterstate::applyKitchenItemToggled, QJsonObject{{"item_id", "b"}, {"status", "served"}});
        QCOMPARE(h.state.kitchenOrders().at(1).status(), KitchenStatus::served);
        QCOMPARE(h.state.readyAlertTableIds().values().size(), 3);
        // A bump to served removes the ticket's (trimmed) table.
        h.apply(&masterstate::applyKitchenOrderBumped, QJsonObject{{"order_id", "K1"}, {"status", "served"}});
        QCOMPARE(h.state.readyAlertTableIds().values(), (QStringList{"T2", "T3"}));
        // So does a whole ticket that comes back cancelled.
        h.apply(&masterstate::applyOrderCallingUpdate,
                QJsonObject{{"order", ticket("K2", "cancelled", {}, "T2")}});
        QCOMPARE(h.state.readyAlertTableIds().values(), QStringList{"T3"});
    }

    void lineToggled() {
        StateHarness h;
        h.state.setKitchenOrders({KitchenOrder::fromMap(ticket("K1", "pending", {item("x", "bar")})),
                                  KitchenOrder::fromMap(ticket(
                                      "K2", "pending", {item("x", "bar"), item("y", "bar", "cancelled")}))});
        // Without order_id: the first ticket having the line.
        h.dispatch("KITCHEN_ITEM_TOGGLED", QJsonObject{{"item_id", "x"}, {"status", "ready"}});
        QCOMPARE(statuses(h.state.kitchenOrders().at(0)), (QStringList{"ready", "x=ready"}));
        QCOMPARE(statuses(h.state.kitchenOrders().at(1)),
                 (QStringList{"pending", "x=pending", "y=cancelled"}));
        // With order_id: only that ticket; ready and cancelled lines give ready.
        h.dispatch("KITCHEN_ITEM_TOGGLED",
                   QJsonObject{{"order_id", "K2"}, {"item_id", " x "}, {"status", "pret"}});
        QCOMPARE(statuses(h.state.kitchenOrders().at(1)), (QStringList{"ready", "x=ready", "y=cancelled"}));
        drainEvents();
        QCOMPARE(h.ready.size(), 2);
        // Explicit ticket status.
        h.dispatch("KITCHEN_ITEM_TOGGLED",
                   QJsonObject{
                       {"order_id", "K2"}, {"item_id", "x"}, {"status", "served"}, {"order_status", "held"}});
        QCOMPARE(h.state.kitchenOrders().at(1).status(), KitchenStatus::held);

        // Malformed: no line id, no status, unknown line, not an object.
        const int notified = h.notifications;
        const auto before = h.state.kitchenOrders();
        h.dispatch("KITCHEN_ITEM_TOGGLED", QJsonObject{{"status", "ready"}});
        h.dispatch("KITCHEN_ITEM_TOGGLED", QJsonObject{{"item_id", "x"}, {"status", "  "}});
        h.dispatch("KITCHEN_ITEM_TOGGLED", QJsonObject{{"item_id", "zz"}, {"status", "ready"}});
        h.dispatch("KITCHEN_ITEM_TOGGLED", QJsonArray{});
        QCOMPARE(h.notifications - notified, 3);
        QCOMPARE(h.state.kitchenOrders(), before);
    }

    void deriveOrderStatusFromItems_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ready and cancelled") << QStringList{"ready", "cancelled"} << "ready";
        QTest::newRow("ready and pending") << QStringList{"ready", "pending"} << "preparing";
        QTest::newRow("held and pending") << QStringList{"held", "pending"} << "held";
        QTest::newRow("all cancelled") << QStringList{"cancelled", "cancelled"} << "held";
        QTest::newRow("no lines") << QStringList{} << "held";
        QTest::newRow("all served") << QStringList{"served", "served", "cancelled"} << "served";
        QTest::newRow("ready and served") << QStringList{"served", "ready"} << "ready";
    }
    void deriveOrderStatusFromItems() {
        QFETCH(QStringList, lines);
        QFETCH(QString, expected);
        QList<KitchenOrderItem> items;
        for (const QString &s : lines)
            items << KitchenOrderItem(KitchenOrderItem::Args{.status = KitchenStatuses::fromString(s)});
        QCOMPARE(KitchenStatuses::name(masterstate::deriveOrderStatusFromItems(items, KitchenStatus::held)),
                 expected);
    }

    void recall() {
        StateHarness h;
        h.state.setKitchenOrders({KitchenOrder::fromMap(
            ticket("K1", "served", {item("a", "bar", "served"), item("b", "bar", "served")}))});
        h.state.setReadyAlertTableIds({"T1"});
        h.dispatch("KITCHEN_ORDER_RECALLED", QJsonObject{{"order_id", " K1 "}});
        QCOMPARE(statuses(h.state.kitchenOrders().at(0)),
                 (QStringList{"preparing", "a=preparing", "b=preparing"}));
        // The lines keep when they were finished.
        QCOMPARE(h.state.kitchenOrders().at(0).items().at(0).preparedAt(),
                 std::optional<QDateTime>(QDateTime(QDate(2024, 5, 17), QTime(19, 0))));
        // Recalled to ready: everything ready, and nothing is announced.
        h.dispatch("KITCHEN_ORDER_RECALLED", QJsonObject{{"order_id", "K1"}, {"status", "ready"}});
        QCOMPARE(statuses(h.state.kitchenOrders().at(0)), (QStringList{"ready", "a=ready", "b=ready"}));
        // The status word is not trimmed: " ready" reads as pending.
        h.dispatch("KITCHEN_ORDER_RECALLED", QJsonObject{{"order_id", "K1"}, {"status", " ready"}});
        QCOMPARE(h.state.kitchenOrders().at(0).status(), KitchenStatus::pending);
        drainEvents();
        QVERIFY(h.ready.isEmpty());
        QCOMPARE(h.state.readyAlertTableIds().values(), QStringList{"T1"});
        // A whole ticket goes through the shared step (announced when it becomes ready).
        h.dispatch("KITCHEN_ORDER_RECALLED", QJsonObject{{"order", ticket("K1", "ready")}});
        drainEvents();
        QCOMPARE(h.ready.size(), 1);
        QVERIFY(h.state.kitchenOrders().at(0).items().isEmpty());
        // Malformed.
        const auto before = h.state.kitchenOrders();
        h.dispatch("KITCHEN_ORDER_RECALLED", QJsonObject{{"order_id", "nope"}});
        h.dispatch("KITCHEN_ORDER_RECALLED", QJsonObject{{"status", "ready"}});
        h.dispatch("KITCHEN_ORDER_RECALLED", QJsonValue(1));
        QCOMPARE(h.state.kitchenOrders(), before);
    }

    void orderCallingUpdate() {
        StateHarness h;
        h.state.setReadyAlertTableIds({"T9"});
        // The whole list, silently, even with ready tickets.
        h.dispatch(
            "ORDER_CALLING_UPDATE",
            QJsonObject{{"kitchen_orders", QJsonArray{ticket("K1", "ready"), 5, ticket("K2", "pending")}}});
        QCOMPARE(h.state.kitchenOrders().size(), 2);
        drainEvents();
        QVERIFY(h.ready.isEmpty() && h.newOrders.isEmpty());
        QCOMPARE(h.state.readyAlertTableIds().values(), QStringList{"T9"});
        // One ticket; else a bump.
        h.dispatch("ORDER_CALLING_UPDATE", QJsonObject{{"order", ticket("K2", "ready")}});
        h.dispatch("ORDER_CALLING_UPDATE", QJsonObject{{"deleted_order_id", "K1"}});
        QCOMPARE(h.state.kitchenOrders().size(), 1);
        drainEvents();
        QCOMPARE(h.ready.size(), 1);
        // Any payload notifies; a list that its reader rejects does not, and changes nothing.
        h.dispatch("ORDER_CALLING_UPDATE", QJsonValue("x"));
        h.dispatch("ORDER_CALLING_UPDATE",
                   QJsonObject{{"kitchen_orders", QJsonArray{QJsonObject{{"guest_count", "x"}}}}});
        QCOMPARE(h.notifications, 4);
        QCOMPARE(h.state.kitchenOrders().size(), 1);
    }

    // The pass calls a table that the terminal has no ticket for: a ticket is
    // made for the alert, announced, and not stored.
    void readyAlertForAnUnknownTicket() {
        StateHarness h;
        ZelvoClock::Pin pin(kNow);
        h.dispatch("WAITER_TABLE_READY_ALERT", QJsonObject{{"table_id", " T3 "}});
        QCOMPARE(h.state.readyAlertTableIds().values(), QStringList{"T3"});
        QVERIFY(h.state.kitchenOrders().isEmpty());
        drainEvents();
        QCOMPARE(h.log, (QStringList{"changed", "ready:alert_" + QString::number(kNow.toMSecsSinceEpoch())}));
        const KitchenOrder &made = h.ready.at(0);
        QCOMPARE(made.orderNumber(), QString("#PRETS"));
        QCOMPARE(made.serverName(), QString("Cuisine"));
        QCOMPARE(made.tableId(), std::optional<QString>("T3"));
        QCOMPARE(made.orderType(), QString("dineIn"));
        QCOMPARE(made.status(), KitchenStatus::ready);
        QCOMPARE(made.createdAt(), kNow);
        QVERIFY(made.items().isEmpty() && !made.tableName() && !made.station());

        // With texts, an order_id nobody holds (used as the id), and a blank table id.
        h.dispatch("WAITER_TABLE_READY_ALERT", QJsonObject{{"table_id", "  "},
                                                           {"order_id", " K7 "},
                                                           {"order_number", " #7 "},
                                                           {"table_name", "Terrasse"},
                                                           {"waiter_name", "Amine"}});
        drainEvents();
        const KitchenOrder &second = h.ready.at(1);
        QCOMPARE(second.id(), QString("K7"));
        QCOMPARE(second.orderNumber(), QString(" #7 "));
        QCOMPARE(second.tableName(), std::optional<QString>("Terrasse"));
        QCOMPARE(second.serverName(), QString("Amine"));
        QCOMPARE(second.tableId(), std::optional<QString>(""));
        QCOMPARE(h.state.readyAlertTableIds().values(), QStringList{"T3"});
        QVERIFY(h.state.kitchenOrders().isEmpty());

        h.dispatch("WAITER_TABLE_READY_ALERT", QJsonValue("T3"));
        drainEvents();
        QCOMPARE(h.ready.size(), 2);
    }

    void readyAlertForKnownTickets() {
        StateHarness h;
        h.state.setKitchenOrders(
            {KitchenOrder::fromMap(ticket("K1", "ready", {item("a", "bar", "pending")}))});
        // Already ready: announced again, lines unchanged.
        h.apply(&masterstate::applyWaiterTableReadyAlert,
                QJsonObject{{"table_id", "T1"}, {"order_id", "K1"}});
        QCOMPARE(statuses(h.state.kitchenOrders().at(0)), (QStringList{"ready", "a=pending"}));
        // A whole ticket is stored as it is and announced whatever its status.
        h.apply(&masterstate::applyWaiterTableReadyAlert, QJsonObject{{"order", ticket("K2", "preparing")}});
        QCOMPARE(h.state.kitchenOrders().at(1).status(), KitchenStatus::preparing);
        drainEvents();
        QCOMPARE(h.ready.size(), 2);
        QCOMPARE(h.ready.at(1).id(), QString("K2"));

        // A ticket its reader rejects: the table id is already in the set.
        h.dispatch("WAITER_TABLE_READY_ALERT",
                   QJsonObject{{"table_id", "T8"}, {"order", QJsonObject{{"guest_count", "x"}}}});
        QVERIFY(h.state.readyAlertTableIds().values().contains("T8"));
        QCOMPARE(h.state.kitchenOrders().size(), 2);
    }

    void readyTableIdsKeepTheirOrder() {
        StateHarness h;
        h.state.setReadyAlertTableIds({"T5", "T1"});
        h.state.setKitchenOrders(
            {KitchenOrder::fromMap(
                 parseObject(R"({"id": "a", "status": "ready", "order_type": "table", "table_id": " T9 "})")),
             KitchenOrder::fromMap(parseObject(R"({"id": "b", "status": "ready", "table_id": "T2"})")),
             KitchenOrder::fromMap(parseObject(R"({"id": "c", "status": "ready", "table_id": "T1"})")),
             KitchenOrder::fromMap(parseObject(
                 R"({"id": "d", "status": "ready", "order_type": "takeaway", "table_id": "T3"})")),
             KitchenOrder::fromMap(
                 parseObject(R"({"id": "e", "status": "ready", "is_void_notice": 1, "table_id": "T4"})")),
             KitchenOrder::fromMap(parseObject(R"({"id": "f", "status": "preparing", "table_id": "T6"})")),
             KitchenOrder::fromMap(parseObject(R"({"id": "g", "status": "ready", "table_id": "  "})"))});
        // Alert tables first, in the order their alerts came, then ready tickets.
        QCOMPARE(h.state.readyTableIds(), (QStringList{"T5", "T1", "T9", "T2"}));
    }
};

QTEST_GUILESS_MAIN(TestKitchenEvents)
#include "tst_kitchenevents.moc"
