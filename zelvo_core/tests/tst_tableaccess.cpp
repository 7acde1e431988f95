/*
 * Checks who may see and open a restaurant table, see its amounts and see its kitchen tickets,
 * along with how the settings behind those rules are read from JSON and written back. The helpers
 * build tables and settings from the few values a case cares about, and the fixed tables are
 * described from the side of one waiter, Amina with id 7. The first tests cover the settings, the
 * next the matching of operators and roles, and the last put these together through
 * TableAccessPolicy. Test functions leave the shared constants unchanged, so they do not depend on
 * their order.
 */
#include "models/floor/RestaurantTable.h"
#include "models/floor/TableAccessPolicy.h"
#include "models/kitchen/KitchenOrder.h"
#include "models/settings/TableAccessConfig.h"

#include <QJsonDocument>
#include <QTest>

namespace {

using Mode = WaiterTableAccessMode;

// The operator of every case: waiter 7, Amina, plain role.
constexpr qint64 meId = 7;
const QString meName = QStringLiteral("Amina");
// A role without special rights. One kitchen row also uses this word as a server name, to show
// that a role is not matched as a name.
const QString meRole = QStringLiteral("Serveur");

// The defaults describe an occupied table with no waiter known, so a case names just what differs
// and must set the status itself to get a free table.
struct TableState {
    TableStatus status = TableStatus::occupied;
    std::optional<QString> waiterName{};
    std::optional<qint64> activeWaiterId{};
    std::optional<qint64> assignedWaiterId{};
    std::optional<QString> assignedWaiterName{};
};

// The id is the one the kitchen tickets below refer to.
RestaurantTable table(const TableState &s) {
    RestaurantTable::Args a;
    a.id = QStringLiteral("t1");
    a.status = s.status;
    a.waiterName = s.waiterName;
    a.activeWaiterId = s.activeWaiterId;
    a.assignedWaiterId = s.assignedWaiterId;
    a.assignedWaiterName = s.assignedWaiterName;
    return RestaurantTable(a);
}

// Tables seen from Amina's side.
const RestaurantTable mine = table({.waiterName = "Amina", .activeWaiterId = 7});
// With no waiter id the name has to decide, and it matches despite the blanks and the lower case.
const RestaurantTable mineByName = table({.waiterName = "  amina "});
const RestaurantTable other = table({.waiterName = "  Karim  ", .activeWaiterId = 8});
// Id 8 is not Amina's 7, so this table belongs to someone else although the names are equal.
const RestaurantTable otherSameName = table({.waiterName = "Amina", .activeWaiterId = 8});
// A blank name counts as no name, and the policy shows a general label in its place.
const RestaurantTable otherNoName = table({.waiterName = "  ", .activeWaiterId = 8});
// Waiter data left on a free table must be ignored; the tests expect it to behave like a table
// without a waiter.
const RestaurantTable freeLeftover =
    table({.status = TableStatus::free, .waiterName = "Karim", .activeWaiterId = 8});
const RestaurantTable freeUnassigned = table({.status = TableStatus::free});
const RestaurantTable assignedMe = table({.status = TableStatus::free, .assignedWaiterId = 7});
// Assignment and service point to different waiters here. Service by Karim outweighs the
// assignment to Amina, so the table is locked for her.
const RestaurantTable assignedMeServedByOther =
    table({.waiterName = "Karim", .activeWaiterId = 8, .assignedWaiterId = 7, .assignedWaiterName = "Amina"});
const RestaurantTable assignedOther =
    table({.status = TableStatus::free, .assignedWaiterId = 9, .assignedWaiterName = " Sara "});
const RestaurantTable assignedOtherIdOnly = table({.status = TableStatus::free, .assignedWaiterId = 9});
// The reverse case: Amina serves a table assigned to someone else, and it stays open to her.
const RestaurantTable mineAssignedOther =
    table({.waiterName = "Amina", .activeWaiterId = 7, .assignedWaiterId = 9, .assignedWaiterName = "Sara"});

// Rows fill this by position. The first five members are all booleans, so a changed order would
// still compile and silently alter what the rows expect.
struct Expect {
    bool canView;
    bool canOpen;
    bool showAmounts;
    bool assignedToMe;
    // Ownership is about who serves the table, apart from who it is assigned to: a free table
    // assigned to Amina gives assignedToMe without ownedByMe.
    bool ownedByMe;
    QString ownerLabel; // null: none
    QString lockReason; // null: open
};

// A null text becomes none, while an empty one stays a present value, so rows can express both.
std::optional<QString> opt(const QString &s) { return s.isNull() ? std::nullopt : std::optional<QString>(s); }

// Starts from default settings and replaces all four values. The three switches default to true
// here, as they do in the settings, so a call that names the mode alone changes nothing else.
TableAccessConfig config(Mode mode, bool allowUnassigned = true, bool hideAmounts = true,
                         bool allowOverride = true) {
    return TableAccessConfig{}.copyWith({.waiterTableAccessMode = mode,
                                         .allowOpenUnassignedTables = allowUnassigned,
                                         .hideOtherWaitersAmounts = hideAmounts,
                                         .allowManagerOverrideLockedTable = allowOverride});
}

// Text that does not parse gives an empty object, which reads as all defaults. A malformed value
// could therefore pass a row that expects the default.
QJsonObject parseObject(const QByteArray &json) { return QJsonDocument::fromJson(json).object(); }

} // namespace

// The macro has to stand at global scope, outside the unnamed namespace, and before the columns of
// these types are added.
Q_DECLARE_METATYPE(RestaurantTable)
Q_DECLARE_METATYPE(Expect)
Q_DECLARE_METATYPE(WaiterTableAccessMode)

class TestTableAccess : public QObject {
    Q_OBJECT
private slots:
    void emptyMapGivesDefaults() {
        const TableAccessConfig c = TableAccessConfig::fromMap({});
        QCOMPARE(c, TableAccessConfig::defaults());
        const QJsonObject m = c.toMap();
        // The count guards against an extra or missing key. The mode is written under its
        // camel-case name, not under one of the snake-case forms that reading also accepts.
        QCOMPARE(m.size(), 4);
        QCOMPARE(m.value("waiter_table_access_mode"), QJsonValue("allAccess"));
        QCOMPARE(m.value("allow_open_unassigned_tables"), QJsonValue(true));
        QCOMPARE(m.value("hide_other_waiters_amounts"), QJsonValue(true));
        QCOMPARE(m.value("allow_manager_override_locked_table"), QJsonValue(true));
    }

    void switchReading_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("expected");
        // Values are raw JSON, so text rows include their own quotes.
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("0.0") << QByteArray("0.0") << false;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("text false") << QByteArray("\"false\"") << false;
        QTest::newRow("text 0 with blanks") << QByteArray("\" 0 \"") << false;
        QTest::newRow("text FALSE") << QByteArray("\"FALSE\"") << false;
        // Any of these non-zero numbers switches on, even a negative or a fraction. That differs
        // from the product flags, where 2 counts as false.
        QTest::newRow("2") << QByteArray("2") << true;
        QTest::newRow("-1") << QByteArray("-1") << true;
        QTest::newRow("0.5") << QByteArray("0.5") << true;
        QTest::newRow("text TRUE") << QByteArray("\"TRUE\"") << true;
        QTest::newRow("text 1") << QByteArray("\"1\"") << true;
        // All three switches default to true, so the rows from here on show a default that was
        // kept and not a text that was understood as yes.
        QTest::newRow("text no keeps default") << QByteArray("\"no\"") << true;
        QTest::newRow("empty text keeps default") << QByteArray("\"\"") << true;
        QTest::newRow("list keeps default") << QByteArray("[false]") << true;
        QTest::newRow("null keeps default") << QByteArray("null") << true;
    }
    void switchReading() {
        QFETCH(QByteArray, value);
        QFETCH(bool, expected);
        // The three switches are read one at a time, each from a map that holds no other key.
        for (const char *key : {"allow_open_unassigned_tables", "hide_other_waiters_amounts",
                                "allow_manager_override_locked_table"}) {
            const TableAccessConfig c =
                TableAccessConfig::fromMap(parseObject("{\"" + QByteArray(key) + "\":" + value + "}"));
            const QJsonObject m = c.toMap();
            // toBool() returns false for anything that is not a boolean, so without this check a
            // number 0 in the map would pass as a correct false.
            QVERIFY(m.value(QLatin1String(key)).isBool());
            QCOMPARE(m.value(QLatin1String(key)).toBool(), expected);
        }
    }

    void modeReading_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<Mode>("expected");
        // Blanks are trimmed and case is ignored before the name is looked up.
        QTest::newRow("Locked with blanks") << QByteArray("\"  Locked \"") << Mode::visibleLocked;
        QTest::newRow("visible_locked") << QByteArray("\"visible_locked\"") << Mode::visibleLocked;
        QTest::newRow("visibleLocked") << QByteArray("\"visibleLocked\"") << Mode::visibleLocked;
        QTest::newRow("HIDE_OTHERS") << QByteArray("\"HIDE_OTHERS\"") << Mode::hideOthers;
        QTest::newRow("assigned_only_hidden") << QByteArray("\"assigned_only_hidden\"") << Mode::hideOthers;
        QTest::newRow("private_orders") << QByteArray("\"private_orders\"") << Mode::ownOrdersOnly;
        QTest::newRow("ownOrdersOnly") << QByteArray("\"ownOrdersOnly\"") << Mode::ownOrdersOnly;
        QTest::newRow("allaccess") << QByteArray("\"allaccess\"") << Mode::allAccess;
        QTest::newRow("empty") << QByteArray("\"\"") << Mode::allAccess;
        // A name that is not known falls back to the most open mode instead of locking tables.
        QTest::newRow("unknown") << QByteArray("\"strict\"") << Mode::allAccess;
        // A number is not taken as a position in the list of modes.
        QTest::newRow("number") << QByteArray("2") << Mode::allAccess;
        QTest::newRow("null") << QByteArray("null") << Mode::allAccess;
    }
    void modeReading() {
        QFETCH(QByteArray, value);
        QFETCH(Mode, expected);
        const auto c =
            TableAccessConfig::fromMap(parseObject("{\"waiter_table_access_mode\":" + value + "}"));
        QCOMPARE(c.waiterTableAccessMode(), expected);
    }

    void mapRoundTripAndHash() {
        QSet<size_t> hashes;
        for (const Mode mode : WaiterTableAccessModes::all) {
            // The three low bits stand for the three switches. For example 5 is binary 101, which
            // gives unassigned tables allowed, amounts shown and the override allowed.
            for (int bits = 0; bits < 8; ++bits) {
                const TableAccessConfig c = config(mode, bits & 1, bits & 2, bits & 4);
                const TableAccessConfig back = TableAccessConfig::fromMap(c.toMap());
                QCOMPARE(back, c);
                // Equal settings must have equal hashes, or a lookup in a QSet or QHash would miss
                // them.
                QCOMPARE(qHash(back), qHash(c));
                hashes.insert(qHash(c));
            }
        }
        // Not a promise of the hash, but a hash that ignored a field would
        // collapse these 32 values to far fewer.
        QVERIFY(hashes.size() > 16);
        QCOMPARE(WaiterTableAccessModes::logText(Mode::hideOthers),
                 QString("WaiterTableAccessMode.hideOthers"));
    }

    void matchesOperator_data() {
        QTest::addColumn<qint64>("operatorId"); // -1: none
        QTest::addColumn<QString>("operatorName");
        QTest::addColumn<QString>("targetName");
        QTest::addColumn<qint64>("targetId"); // -1: none
        QTest::addColumn<bool>("expected");
        // When both sides have a usable id, the ids alone decide: equal ids match under different
        // names, and in the next row different ids do not match under the same name.
        QTest::newRow("same ids, other names") << qint64(7) << "Amina"
                                               << "Karim" << qint64(7) << true;
        QTest::newRow("other ids, same names") << qint64(7) << "Amina"
                                               << "Amina" << qint64(8) << false;
        // Id 0 counts as no id, so the comparison goes back to names, trimmed and without regard
        // to case.
        QTest::newRow("operator id 0, names by case and blanks") << qint64(0) << " amina"
                                                                 << "AMINA  " << qint64(8) << true;
        QTest::newRow("no operator id, names") << qint64(-1) << "Amina"
                                               << "amina" << qint64(8) << true;
        QTest::newRow("target id 0, names") << qint64(7) << "Amina"
                                            << "Amina" << qint64(0) << true;
        QTest::newRow("no ids, names differ") << qint64(-1) << "Amina"
                                              << "Sara" << qint64(-1) << false;
        // Two empty names are equal as texts but identify nobody, so they must not match.
        QTest::newRow("empty operator name") << qint64(-1) << ""
                                             << "" << qint64(-1) << false;
        // The target has an id but the operator has none, so names are compared, and a blank name
        // matches nothing.
        QTest::newRow("blank target name") << qint64(-1) << "Amina"
                                           << "   " << qint64(7) << false;
        QTest::newRow("no names") << qint64(-1) << QString() << QString() << qint64(-1) << false;
    }
    void matchesOperator() {
        QFETCH(qint64, operatorId);
        QFETCH(QString, operatorName);
        QFETCH(QString, targetName);
        QFETCH(qint64, targetId);
        QFETCH(bool, expected);
        // Negative values become none, but 0 is passed on as a present id, which leaves it to the
        // policy to treat 0 as unknown.
        const auto id = [](qint64 v) { return v < 0 ? std::nullopt : std::optional<qint64>(v); };
        QCOMPARE(TableAccessPolicy::matchesOperator(id(operatorId), opt(operatorName), opt(targetName),
                                                    id(targetId)),
                 expected);
    }

    void elevatedRoles_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("expected");
        // These differ in case and outer blanks, including a tab, and all count as elevated.
        for (const char *r : {"admin", "Administrator", "administrateur", "MANAGER", "responsable",
                              " Chef de Salle ", "supervisor", "  superviseur\t"}) {
            QTest::newRow(r) << QString(r) << true;
        }
        // The whole role has to match. "chef de salle adjoint" shows that a known beginning is not
        // enough, and the double blank in the last entry shows that inner blanks are not merged.
        for (const char *r : {"", "Serveur", "Caissier", "chef", "chef de salle adjoint", "chef  de salle"}) {
            QTest::newRow(r) << QString(r) << false;
        }
    }
    void elevatedRoles() {
        QFETCH(QString, role);
        QFETCH(bool, expected);
        QCOMPARE(TableAccessPolicy::isElevatedRole(role), expected);
    }

    // Three modes, two settings for amounts and 14 situations give 84 rows. The mode without
    // restrictions is left out, as openForEveryone() covers it.
    void restrictedModes_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<bool>("allowUnassigned");
        QTest::addColumn<bool>("hideAmounts");
        QTest::addColumn<RestaurantTable>("table");
        QTest::addColumn<Expect>("expected");

        // A null text, which opt() later turns into none. An empty literal would be expected as a
        // present value instead.
        const QString none;
        // The messages are compared in full, so these have to match the policy's French wording
        // exactly, including the blank before the owner's name.
        const QString inService = QStringLiteral("Table en service par ");
        const QString privateOrder = QStringLiteral("Commande privée en cours par ");
        const QString assignedTo = QStringLiteral("Table attribuée à ");
        const QString notMySection = QStringLiteral("Table non attribuée à votre section");

        struct ModeInfo {
            const char *name;
            Mode mode;
        };
        for (const ModeInfo m :
             {ModeInfo{"visibleLocked", Mode::visibleLocked}, ModeInfo{"hideOthers", Mode::hideOthers},
              ModeInfo{"ownOrdersOnly", Mode::ownOrdersOnly}}) {
            const bool hidden = m.mode == Mode::hideOthers;
            const bool ownOrders = m.mode == Mode::ownOrdersOnly;
            for (const bool hideAmounts : {true, false}) {
                // A locked table's look under this mode, and the one of a table
                // served by another waiter (private under ownOrdersOnly).
                const bool lockedAmounts = !hidden && !hideAmounts;
                // Private orders keep the amounts of a served table hidden whatever the setting.
                // Under ownOrdersOnly with hideAmounts false, a locked free table shows amounts
                // while one served by another waiter does not.
                const bool servedAmounts = !hidden && !ownOrders && !hideAmounts;
                const QString served = ownOrders ? privateOrder : inService;
                // The lambda takes the mode and the amounts setting from the loops, so a call
                // gives just the situation. Both also go into the row name, which keeps the names
                // distinct.
                const auto row = [&](const char *what, bool allowUnassigned, const RestaurantTable &t,
                                     const Expect &e) {
                    QTest::addRow("%s, %s, amounts %s", m.name, what, hideAmounts ? "hidden" : "shown")
                        << m.mode << allowUnassigned << hideAmounts << t << e;
                };
                // The expected result for a free table that nobody is assigned to while such
                // tables may be opened.
                const Expect open = {true, true, true, false, false, none, none};

                // Amounts of the operator's own table stay visible even when those of other
                // waiters are hidden.
                row("mine", true, mine, {true, true, true, false, true, "Amina", none});
                // The label is trimmed but keeps the case of the stored name, so it reads "amina".
                row("mine by name", true, mineByName, {true, true, true, false, true, "amina", none});
                // Closing unassigned tables does not affect one that the operator is already
                // serving.
                row("mine while unassigned closed", false, mine,
                    {true, true, true, false, true, "Amina", none});
                // The label names the assigned waiter here, although Amina serves the table and it
                // counts as hers.
                row("mine, assigned to another", true, mineAssignedOther,
                    {true, true, true, false, true, "Sara", none});
                // The table disappears from view under hideOthers and is merely locked in the
                // other two modes. The owner's name ends the reason, as in "Table en service par
                // Karim".
                row("served by another", true, other,
                    {!hidden, false, servedAmounts, false, false, "Karim", served + "Karim"});
                row("another with my name", true, otherSameName,
                    {!hidden, false, servedAmounts, false, false, "Amina", served + "Amina"});
                row("another without name", true, otherNoName,
                    {!hidden, false, servedAmounts, false, false, "Autre serveur", served + "Autre serveur"});
                row("free with leftover waiter", true, freeLeftover, open);
                row("free unassigned", true, freeUnassigned, open);
                // Nobody owns the table, so there is no label and the reason names the section
                // instead of a waiter.
                row("free unassigned, closed", false, freeUnassigned,
                    {!hidden, false, lockedAmounts, false, false, none, notMySection});
                // An assignment to the operator opens the table even while unassigned ones are
                // closed. There is no owner label, since nobody else holds it.
                row("assigned to me", false, assignedMe, {true, true, true, true, false, none, none});
                // assignedToMe stays true on a locked table, so it must not be read as permission
                // to open it.
                row("assigned to me, served by another", true, assignedMeServedByOther,
                    {!hidden, false, servedAmounts, true, false, "Karim", served + "Karim"});
                // This table is free, so its amounts follow lockedAmounts and remain visible under
                // ownOrdersOnly when the setting shows them.
                row("assigned to another", true, assignedOther,
                    {!hidden, false, lockedAmounts, false, false, "Sara", assignedTo + "Sara"});
                row("assigned to another by id", true, assignedOtherIdOnly,
                    {!hidden, false, lockedAmounts, false, false, "Autre serveur",
                     assignedTo + "Autre serveur"});
            }
        }
    }
    void restrictedModes() {
        QFETCH(Mode, mode);
        QFETCH(bool, allowUnassigned);
        QFETCH(bool, hideAmounts);
        // This local name hides the table() helper inside the function, so a table cannot be built
        // with it here.
        QFETCH(RestaurantTable, table);
        QFETCH(Expect, expected);
        // The other expectations are the same in both passes, which shows that the override
        // setting changes nothing but canManagerOverride().
        for (const bool allowOverride : {true, false}) {
            // The two false arguments are the permission for all tables and the elevated flag, so
            // neither can open the table.
            const TableAccessDecision d =
                TableAccessPolicy::evaluate(config(mode, allowUnassigned, hideAmounts, allowOverride), false,
                                            false, meId, meName, meRole, table);
            const bool locked = !expected.lockReason.isNull();
            QCOMPARE(d.canView(), expected.canView);
            QCOMPARE(d.canOpen(), expected.canOpen);
            QCOMPARE(d.showAmounts(), expected.showAmounts);
            QCOMPARE(d.assignedToMe(), expected.assignedToMe);
            QCOMPARE(d.ownedByMe(), expected.ownedByMe);
            QCOMPARE(d.ownerLabel(), opt(expected.ownerLabel));
            QCOMPARE(d.lockReason(), opt(expected.lockReason));
            QCOMPARE(d.isLocked(), locked);
            QCOMPARE(d.canOpen(), !locked);
            // An override is offered when there is a lock to lift, so an open table reports false
            // even if overrides are allowed.
            QCOMPARE(d.canManagerOverride(), locked && allowOverride);
        }
    }

    void openForEveryone_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<bool>("permission");
        QTest::addColumn<bool>("elevated");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("open");
        // The first five rows have one reason each for opening the table. The last two have none
        // and must stay locked.
        QTest::newRow("all access") << Mode::allAccess << false << false << meRole << true;
        QTest::newRow("elevated flag") << Mode::hideOthers << false << true << meRole << true;
        QTest::newRow("Chef de Salle") << Mode::hideOthers << false << false << "  Chef de Salle " << true;
        QTest::newRow("superviseur") << Mode::ownOrdersOnly << false << false << "superviseur " << true;
        QTest::newRow("all tables permission") << Mode::visibleLocked << true << false << meRole << true;
        QTest::newRow("plain waiter") << Mode::visibleLocked << false << false << meRole << false;
        // An empty role gives no special rights.
        QTest::newRow("unknown role") << Mode::visibleLocked << false << false << "" << false;
    }
    void openForEveryone() {
        QFETCH(Mode, mode);
        QFETCH(bool, permission);
        QFETCH(bool, elevated);
        QFETCH(QString, role);
        QFETCH(bool, open);
        // Served by another waiter and assigned to a third, with unassigned
        // tables closed: locked for a plain waiter in every restricted mode.
        const RestaurantTable t = table({.waiterName = "Karim",
                                         .activeWaiterId = 8,
                                         .assignedWaiterId = 9,
                                         .assignedWaiterName = "Sara"});
        // The override setting is left at its default of true, which is why canManagerOverride()
        // can be expected to be the opposite of open.
        const TableAccessDecision d = TableAccessPolicy::evaluate(config(mode, false, true), permission,
                                                                  elevated, meId, meName, role, t);
        QCOMPARE(d.canOpen(), open);
        // This holds for all rows because the two hideOthers rows are opened by the flag or the
        // role, and the locked rows use visibleLocked.
        QCOMPARE(d.canView(), true);
        QCOMPARE(d.showAmounts(), open);
        QCOMPARE(d.isLocked(), !open);
        QCOMPARE(d.canManagerOverride(), !open);
        QCOMPARE(d.lockReason().has_value(), !open);
        // Being allowed to open a table does not make it the operator's own.
        QVERIFY(!d.ownedByMe());
        // The serving waiter is named and not the assigned one, Sara.
        QCOMPARE(d.ownerLabel(), std::optional<QString>("Karim"));
    }

    void kitchenTicketVisibility_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<bool>("allowUnassigned");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("permission");
        QTest::addColumn<bool>("elevated");
        QTest::addColumn<QString>("serverName");
        QTest::addColumn<bool>("hasTable");
        QTest::addColumn<RestaurantTable>("table");
        QTest::addColumn<bool>("visible");
        // A row has to fill all columns, so this fills the table column where hasTable is false
        // and is then not used.
        const RestaurantTable noTable;
        const Mode vl = Mode::visibleLocked;
        QTest::newRow("all access, no table")
            << Mode::allAccess << true << meRole << false << false << "Karim" << false << noTable << true;
        QTest::newRow("elevated, no table")
            << vl << true << meRole << false << true << "Karim" << false << noTable << true;
        QTest::newRow("manager role")
            << vl << true << " Manager" << false << false << "Karim" << false << noTable << true;
        QTest::newRow("permission") << vl << true << meRole << true << false << "Karim" << true << other
                                    << true;
        // A ticket is matched to the operator by server name, again trimmed and without regard to
        // case.
        QTest::newRow("my ticket, no table")
            << vl << true << meRole << false << false << " amina " << false << noTable << true;
        // An own ticket stays visible even when the table itself is hidden from the operator.
        QTest::newRow("my ticket on another's table")
            << Mode::hideOthers << true << meRole << false << false << "Amina" << true << other << true;
        QTest::newRow("not mine, no table")
            << vl << true << meRole << false << false << "Karim" << false << noTable << false;
        QTest::newRow("default server name")
            << vl << true << meRole << false << false << "Serveur" << false << noTable << false;
        // The operator may open this table, but that is not enough to see another waiter's ticket;
        // it takes a table assigned to or served by the operator.
        QTest::newRow("table open only as unassigned")
            << vl << true << meRole << false << false << "Karim" << true << freeUnassigned << false;
        QTest::newRow("table assigned to me")
            << Mode::hideOthers << false << meRole << false << false << "Karim" << true << assignedMe << true;
        QTest::newRow("table served by me")
            << Mode::ownOrdersOnly << true << meRole << false << false << "Karim" << true << mine << true;
        QTest::newRow("table served by another")
            << vl << true << meRole << false << false << "Karim" << true << other << false;
        // Service by another waiter outweighs the assignment for tickets too, as it does for
        // opening the table.
        QTest::newRow("table assigned to me, served by another")
            << vl << true << meRole << false << false << "Karim" << true << assignedMeServedByOther << false;
        QTest::newRow("table assigned to another") << Mode::ownOrdersOnly << true << meRole << false << false
                                                   << "Sara" << true << assignedOther << false;
    }
    void kitchenTicketVisibility() {
        QFETCH(Mode, mode);
        QFETCH(bool, allowUnassigned);
        QFETCH(QString, role);
        QFETCH(bool, permission);
        QFETCH(bool, elevated);
        QFETCH(QString, serverName);
        QFETCH(bool, hasTable);
        QFETCH(RestaurantTable, table);
        QFETCH(bool, visible);
        KitchenOrder::Args a;
        a.id = QStringLiteral("k1");
        a.tableId = QStringLiteral("t1");
        a.serverName = serverName;
        const KitchenOrder ticket(a);
        // Passing none stands for a ticket whose table is not known, and then the server name and
        // the operator's rights have to decide.
        const std::optional<RestaurantTable> ticketTable = hasTable ? std::optional(table) : std::nullopt;
        // The amounts and override settings keep their defaults, as the rows here vary neither of
        // them.
        QCOMPARE(TableAccessPolicy::canViewKitchenOrder(config(mode, allowUnassigned), permission, elevated,
                                                        meId, meName, role, ticket, ticketTable),
                 visible);
    }
};

QTEST_GUILESS_MAIN(TestTableAccess)
#include "tst_tableaccess.moc"
