/*
 * Checks how floors and restaurant tables are read from JSON maps, and what is then worked out
 * from their fields. Most slots turn a small JSON text into an object, pass it to fromMap and
 * compare the getters: defaults for missing fields, conversions that are accepted and types that
 * are refused with MapReadError. The enumerations are tested on their own through their fromString
 * and name functions. The later slots cover copyWith, the assigned waiter, the leisure kinds and
 * the minutes since seating, which need the clock pinned before they are asked for.
 */
#include "models/floor/Floor.h"
#include "models/floor/RestaurantTable.h"
#include "models/floor/TableEnums.h"
#include "utils/MapReader.h"
#include "utils/ZelvoClock.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// Text that does not parse gives an empty object and no error. A typo in a row's JSON would
// therefore show up as default values, not as a parse failure.
QJsonObject obj(const QByteArray &json) { return QJsonDocument::fromJson(json).object(); }

// Only a null QString becomes none; an empty but non-null text is passed on as text. The data
// tables need this because their text column is a plain QString.
std::optional<QString> textOrNone(const QString &s) {
    if (s.isNull()) return std::nullopt;
    return s;
}

// Reads `text` with the named enumeration and gives the member name.
QString readEnum(const QString &enumName, const std::optional<QString> &text) {
    // Each branch goes from text to member and back to the member's name, so the rows can state
    // their expectations as plain strings for six different types.
    if (enumName == "TableStatus") return TableStatuses::name(TableStatuses::fromString(text));
    if (enumName == "TableShape") return TableShapes::name(TableShapes::fromString(text));
    if (enumName == "TableKind") return TableKinds::name(TableKinds::fromString(text));
    if (enumName == "BilliardBillingMode")
        return BilliardBillingModes::name(BilliardBillingModes::fromString(text));
    if (enumName == "BilliardRelayType")
        return BilliardRelayTypes::name(BilliardRelayTypes::fromString(text));
    if (enumName == "BilliardRelayTriggerMode") {
        return BilliardRelayTriggerModes::name(BilliardRelayTriggerModes::fromString(text));
    }
    // No row expects this text, so a misspelled enumeration name in the data fails its row and is
    // not skipped.
    return QStringLiteral("?");
}

// Taking the array by reference lets the compiler deduce its length, and the two functions come in
// as parameters, so one body serves every enumeration without a common base.
template <typename E, size_t N, typename NameFn, typename ReadFn>
void checkMembersReadBack(const E (&all)[N], NameFn name, ReadFn read) {
    for (E member : all) {
        // A member whose own name is not understood by the reading function would come back as
        // some other member, usually the default, and fail here.
        QCOMPARE(read(std::optional<QString>(name(member))), member);
        // The upper-case form, such as KITCHENSENT for kitchenSent, must lead to the same member,
        // so reading may not depend on the case of the letters.
        QCOMPARE(read(std::optional<QString>(name(member).toUpper())), member);
    }
}

} // namespace

// The class keeps no fields, and every slot builds the values it needs, so slots can be run alone
// or in another order.
class TestFloors : public QObject {
    Q_OBJECT
private slots:
    // Each enumeration gets a row for no text and one for an unknown word, and both must end at
    // the same default. The rows between them pin the accepted spellings, French and English, and
    // whether surrounding blanks are tolerated.
    void enumerations_data() {
        QTest::addColumn<QString>("enumName");
        QTest::addColumn<QString>("text"); // a null QString stands for none
        QTest::addColumn<QString>("expected");

        QTest::newRow("status none") << "TableStatus" << QString() << "free";
        QTest::newRow("status free") << "TableStatus"
                                     << "free"
                                     << "free";
        QTest::newRow("status Occupied") << "TableStatus"
                                         << "Occupied"
                                         << "occupied";
        QTest::newRow("status occupee") << "TableStatus"
                                        << "occupee"
                                        << "occupied";
        // Blanks are not trimmed for a status: the leading one makes the word unknown, and the
        // table reads as free although the text says occupied.
        QTest::newRow("status leading blank") << "TableStatus"
                                              << " occupied"
                                              << "free";
        QTest::newRow("status kitchenSent") << "TableStatus"
                                            << "kitchenSent"
                                            << "kitchenSent";
        QTest::newRow("status kitchen_sent") << "TableStatus"
                                             << "kitchen_sent"
                                             << "kitchenSent";
        QTest::newRow("status encuisine") << "TableStatus"
                                          << "EnCuisine"
                                          << "kitchenSent";
        // The same words without the underscore are accepted in the row above. Underscores are
        // thus not simply dropped before comparing; kitchen_sent is read, and this form falls back
        // to free.
        QTest::newRow("status en_cuisine") << "TableStatus"
                                           << "en_cuisine"
                                           << "free";
        QTest::newRow("status addition") << "TableStatus"
                                         << "addition"
                                         << "billRequested";
        QTest::newRow("status bill_requested") << "TableStatus"
                                               << "bill_requested"
                                               << "billRequested";
        // The short word stands for the member paidCleaning, so a text need not contain the full
        // member name to be read.
        QTest::newRow("status cleaning") << "TableStatus"
                                         << "cleaning"
                                         << "paidCleaning";
        QTest::newRow("status unknown") << "TableStatus"
                                        << "busy"
                                        << "free";

        QTest::newRow("shape none") << "TableShape" << QString() << "square";
        QTest::newRow("shape ronde") << "TableShape"
                                     << "Ronde"
                                     << "round";
        QTest::newRow("shape rectangulaire") << "TableShape"
                                             << "rectangulaire"
                                             << "rectangle";
        QTest::newRow("shape banquette") << "TableShape"
                                         << "banquette"
                                         << "booth";
        // As with the status, a trailing blank is enough to lose the match, and the shape falls
        // back to square.
        QTest::newRow("shape not trimmed") << "TableShape"
                                           << "round "
                                           << "square";
        QTest::newRow("shape unknown") << "TableShape"
                                       << "oval"
                                       << "square";

        QTest::newRow("kind none") << "TableKind" << QString() << "dining";
        // A text of blanks only counts like no text at all and gives dining.
        QTest::newRow("kind blank") << "TableKind"
                                    << "   "
                                    << "dining";
        // Here blanks are trimmed and case is ignored, unlike the status and the shape, where one
        // blank leads to the default.
        QTest::newRow("kind Pool trimmed") << "TableKind"
                                           << "  Pool  "
                                           << "billiardPool";
        QTest::newRow("kind billard") << "TableKind"
                                      << "billard"
                                      << "billiardPool";
        QTest::newRow("kind billiard_pool") << "TableKind"
                                            << "billiard_pool"
                                            << "billiardPool";
        QTest::newRow("kind snooker") << "TableKind"
                                      << "SNOOKER"
                                      << "snooker";
        QTest::newRow("kind ps5") << "TableKind"
                                  << "ps5"
                                  << "consoleVip";
        QTest::newRow("kind console_vip") << "TableKind"
                                          << "console_vip"
                                          << "consoleVip";
        // Several words lead to one member, so reading a text and writing the member's name need
        // not give the same text back: vip comes out as consoleVip.
        QTest::newRow("kind vip") << "TableKind"
                                  << "vip"
                                  << "consoleVip";
        QTest::newRow("kind unknown") << "TableKind"
                                      << "darts"
                                      << "dining";

        QTest::newRow("billing none") << "BilliardBillingMode" << QString() << "hourly";
        // The billing mode is trimmed as well, and the French word for a game gives the same
        // member as game and per_game.
        QTest::newRow("billing partie") << "BilliardBillingMode"
                                        << " partie "
                                        << "perGame";
        QTest::newRow("billing per_game") << "BilliardBillingMode"
                                          << "per_game"
                                          << "perGame";
        QTest::newRow("billing game") << "BilliardBillingMode"
                                      << "game"
                                      << "perGame";
        QTest::newRow("billing forfait") << "BilliardBillingMode"
                                         << "Forfait"
                                         << "prepaid";
        QTest::newRow("billing package") << "BilliardBillingMode"
                                         << "package"
                                         << "prepaid";
        QTest::newRow("billing unknown") << "BilliardBillingMode"
                                         << "daily"
                                         << "hourly";

        // The expected none is a real member of this enumeration, the default for a table without
        // a relay. It is not the missing text that the first column stands for.
        QTest::newRow("relay none") << "BilliardRelayType" << QString() << "none";
        QTest::newRow("relay shelly") << "BilliardRelayType"
                                      << " Shelly"
                                      << "shellyHttp";
        QTest::newRow("relay shelly_http") << "BilliardRelayType"
                                           << "shelly_http"
                                           << "shellyHttp";
        QTest::newRow("relay modbus") << "BilliardRelayType"
                                      << "modbus"
                                      << "modbusTcp";
        QTest::newRow("relay modbus_tcp") << "BilliardRelayType"
                                          << "modbus_tcp"
                                          << "modbusTcp";
        QTest::newRow("relay http") << "BilliardRelayType"
                                    << "HTTP"
                                    << "customHttp";
        QTest::newRow("relay custom_http") << "BilliardRelayType"
                                           << "custom_http"
                                           << "customHttp";
        // An unknown relay word gives the member none, so a table with a type this code does not
        // know is read as having no relay and is not refused.
        QTest::newRow("relay unknown") << "BilliardRelayType"
                                       << "zigbee"
                                       << "none";

        QTest::newRow("trigger none") << "BilliardRelayTriggerMode" << QString() << "lampOnOff";
        QTest::newRow("trigger pulse") << "BilliardRelayTriggerMode"
                                       << " pulse "
                                       << "coinPulse";
        QTest::newRow("trigger coin_pulse") << "BilliardRelayTriggerMode"
                                            << "coin_pulse"
                                            << "coinPulse";
        QTest::newRow("trigger unknown") << "BilliardRelayTriggerMode"
                                         << "toggle"
                                         << "lampOnOff";
    }
    // The text column passes through textOrNone first, so the rows built with QString() reach
    // fromString as an empty optional.
    void enumerations() {
        QFETCH(QString, enumName);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(readEnum(enumName, textOrNone(text)), expected);
    }

    // What the terminal or the master writes must read back as the same member.
    void memberNamesReadBack() {
        // The lists named all drive the check, so a member added there without a spelling that
        // fromString understands fails here, with no new row needed.
        checkMembersReadBack(TableStatuses::all, TableStatuses::name, TableStatuses::fromString);
        checkMembersReadBack(TableShapes::all, TableShapes::name, TableShapes::fromString);
        checkMembersReadBack(TableKinds::all, TableKinds::name, TableKinds::fromString);
        checkMembersReadBack(BilliardBillingModes::all, BilliardBillingModes::name,
                             BilliardBillingModes::fromString);
        checkMembersReadBack(BilliardRelayTypes::all, BilliardRelayTypes::name,
                             BilliardRelayTypes::fromString);
        checkMembersReadBack(BilliardRelayTriggerModes::all, BilliardRelayTriggerModes::name,
                             BilliardRelayTriggerModes::fromString);
        // The log form puts the type's name in front of the member's name, joined by a dot. The
        // exact text is pinned for two of the enumerations.
        QCOMPARE(TableKinds::logText(TableKind::dining), QString("TableKind.dining"));
        QCOMPARE(TableStatuses::logText(TableStatus::kitchenSent), QString("TableStatus.kitchenSent"));
    }

    void emptyFloor() {
        // An empty map is a valid floor: every field has a default or stays empty, and nothing is
        // thrown.
        const Floor f = Floor::fromMap({});
        QCOMPARE(f.id(), QString(""));
        QCOMPARE(f.name(), QString("Salle"));
        QCOMPARE(f.orderIndex(), qint64(0));
        QCOMPARE(f.gridWidth(), 1200.0);
        QCOMPARE(f.gridHeight(), 800.0);
        QVERIFY(!f.colorHex());
        QVERIFY(f.isActive());
        // A floor can also be built from named arguments. Designated initialisers must follow the
        // order in which Args declares its members, so reordering them there breaks calls like
        // this one.
        QCOMPARE(Floor(Floor::Args{.id = "f1", .name = "Terrasse", .orderIndex = 1}).name(),
                 QString("Terrasse"));
    }

    // In the rows that fail, the active column is only a filler, since floorIsActive does not look
    // at it when an exception is expected.
    void floorIsActive_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("active");
        QTest::newRow("absent") << "{}" << false << true;
        QTest::newRow("null") << R"({"is_active":null})" << false << true;
        QTest::newRow("0") << R"({"is_active":0})" << false << false;
        QTest::newRow("1") << R"({"is_active":1})" << false << true;
        // Only zero switches a floor off. Any other whole number, here 2 and -1, leaves it active.
        QTest::newRow("2") << R"({"is_active":2})" << false << true;
        QTest::newRow("-1") << R"({"is_active":-1})" << false << true;
        // Qt keeps a whole real as an integer, so 0.0 reads as the integer 0.
        QTest::newRow("0.0") << R"({"is_active":0.0})" << false << false;
        // Booleans are refused, true as well as false, because the flag is read as a number. A
        // sender that writes true here loses the whole floor, not just this field.
        QTest::newRow("boolean true") << R"({"is_active":true})" << true << false;
        QTest::newRow("boolean false") << R"({"is_active":false})" << true << false;
        // A fraction is refused and not cut to 0, which would have switched the floor off without
        // a word.
        QTest::newRow("real") << R"({"is_active":0.5})" << true << false;
        QTest::newRow("text") << R"({"is_active":"1"})" << true << false;
    }
    void floorIsActive() {
        QFETCH(QString, json);
        QFETCH(bool, fails);
        QFETCH(bool, active);
        if (fails) {
            // The check passes only if reading throws a MapReadError; a floor returned normally or
            // an exception of an unrelated type fails the row.
            QVERIFY_THROWS_EXCEPTION(MapReadError, Floor::fromMap(obj(json.toUtf8())));
        } else {
            QCOMPARE(Floor::fromMap(obj(json.toUtf8())).isActive(), active);
        }
    }

    // Mixes types on purpose: the id arrives as a number and is kept as the text 12, and the order
    // index 2.9 loses its fraction and becomes 2.
    void floorFields() {
        const Floor f = Floor::fromMap(
            obj(R"({"id":12,"name":"Terrasse","order_index":2.9,"grid_width":900.5,"grid_height":600,)"
                "\"color_hex\":\"#FF0000\"}"));
        QCOMPARE(f.id(), QString("12"));
        QCOMPARE(f.orderIndex(), qint64(2));
        QCOMPARE(f.gridWidth(), 900.5);
        QCOMPARE(f.colorHex(), std::optional<QString>("#FF0000"));
        // Numbers inside quotes are not converted for the sizes, so "900" is refused although 900
        // would be read. The order index likewise refuses a boolean.
        QVERIFY_THROWS_EXCEPTION(MapReadError, Floor::fromMap(obj(R"({"grid_width":"900"})")));
        QVERIFY_THROWS_EXCEPTION(MapReadError, Floor::fromMap(obj(R"({"order_index":true})")));
    }

    // Pins the value of every field that a sender may leave out. Screens and totals may rely on
    // these defaults, so changing one has to be done here as well.
    void emptyTable() {
        const RestaurantTable t = RestaurantTable::fromMap({});
        QCOMPARE(t.numberOrName(), QString("T1"));
        QCOMPARE(t.id(), QString(""));
        QCOMPARE(t.floorId(), QString(""));
        QCOMPARE(t.seats(), qint64(4));
        QCOMPARE(t.shape(), TableShape::square);
        QCOMPARE(t.posX(), 100.0);
        QCOMPARE(t.posY(), 100.0);
        QCOMPARE(t.width(), 110.0);
        QCOMPARE(t.height(), 110.0);
        QCOMPARE(t.status(), TableStatus::free);
        // The order, the waiters and the seating time have no default. They stay without a value,
        // which callers can tell from an empty text or a zero.
        QVERIFY(!t.activeOrderId() && !t.activeOrderNumber());
        QVERIFY(!t.waiterName() && !t.activeWaiterId());
        QVERIFY(!t.assignedWaiterId() && !t.assignedWaiterName());
        QVERIFY(!t.seatedAt());
        QCOMPARE(t.totalAmount(), 0.0);
        QCOMPARE(t.guestCount(), qint64(0));
        QVERIFY(!t.notes());
        QCOMPARE(t.tableKind(), TableKind::dining);
        QCOMPARE(t.billiardBillingMode(), BilliardBillingMode::hourly);
        // The rates and the relay channel have defaults even on a dining table, where the kind
        // gives them no use. Their presence therefore does not show that a table is a leisure one.
        QCOMPARE(t.hourlyRate(), 60.0);
        QCOMPARE(t.nightHourlyRate(), 0.0);
        QCOMPARE(t.perGameRate(), 10.0);
        QCOMPARE(t.relayType(), BilliardRelayType::none);
        QVERIFY(!t.relayHost());
        QCOMPARE(t.relayChannel(), qint64(1));
        QCOMPARE(t.relayTriggerMode(), BilliardRelayTriggerMode::lampOnOff);
        // Ties the defaults of fromMap to those of a default-constructed table. Changing one set
        // without the other fails here, even for a field not listed above.
        QCOMPARE(t, RestaurantTable());
    }

    void tableFields() {
        // The number arrives as an integer and becomes text, 4.9 seats are cut to 4, pos_y is
        // given as a whole number and read as a real, and the key nobody knows is ignored without
        // an error.
        const RestaurantTable t = RestaurantTable::fromMap(obj(
            R"({)"
            R"("id":"t7","floor_id":"f1","number_or_name":12,"seats":4.9,"shape":"Ronde","pos_x":10.5,"pos_y":-3,)"
            R"("width":80,"height":60,"status":"Occupied","active_order_id":"o1","active_order_number":"12",)"
            R"("waiter_name":"Mina","seated_at":"2024-03-01 12:30:00","total_amount":42.5,"guest_count":3,)"
            R"("notes":"","table_kind":" Pool ","billiard_billing_mode":"forfait","hourly_rate":70,)"
            R"("night_hourly_rate":90,"per_game_rate":12,"relay_type":"shelly","relay_host":"10.0.0.9",)"
            R"("relay_channel":2,"relay_trigger_mode":"pulse","unknown_key":1})"));
        QCOMPARE(t.numberOrName(), QString("12"));
        QCOMPARE(t.seats(), qint64(4));
        QCOMPARE(t.shape(), TableShape::round);
        QCOMPARE(t.posY(), -3.0);
        QCOMPARE(t.status(), TableStatus::occupied);
        // The text has a blank in place of the T and no time zone, and it is taken as local time,
        // which is what this QDateTime constructor uses.
        QCOMPARE(t.seatedAt(), std::optional<QDateTime>(QDateTime(QDate(2024, 3, 1), QTime(12, 30))));
        QCOMPARE(t.totalAmount(), 42.5);
        // An empty text is kept as an empty text and does not become none, so notes that were sent
        // empty differ from notes that were not sent.
        QCOMPARE(t.notes(), std::optional<QString>(""));
        QCOMPARE(t.tableKind(), TableKind::billiardPool);
        QCOMPARE(t.billiardBillingMode(), BilliardBillingMode::prepaid);
        QCOMPARE(t.relayType(), BilliardRelayType::shellyHttp);
        QCOMPARE(t.relayChannel(), qint64(2));
        QCOMPARE(t.relayTriggerMode(), BilliardRelayTriggerMode::coinPulse);
        // A date that cannot be read leaves the table without a seating time and does not throw,
        // in contrast to the wrong types in tableTypeErrors.
        QVERIFY(!RestaurantTable::fromMap(obj(R"({"seated_at":"yesterday"})")).seatedAt());
    }

    // Each row spoils a single field and leaves the others out, so the exception can only come
    // from that field. Numeric text is refused too: "4" is not read as 4.
    void tableTypeErrors_data() {
        QTest::addColumn<QString>("json");
        QTest::newRow("seats text") << R"({"seats":"4"})";
        QTest::newRow("pos_x text") << R"({"pos_x":"100"})";
        QTest::newRow("total boolean") << R"({"total_amount":true})";
        QTest::newRow("guest_count list") << R"({"guest_count":[2]})";
        QTest::newRow("relay_channel text") << R"({"relay_channel":"1"})";
        QTest::newRow("hourly_rate map") << R"({"hourly_rate":{}})";
    }
    // One field of the wrong type is enough to refuse the whole table; no partly read table is
    // returned.
    void tableTypeErrors() {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(MapReadError, RestaurantTable::fromMap(obj(json.toUtf8())));
    }

    void waiterIds_data() {
        QTest::addColumn<QString>("value");
        // The value -1 marks none because the column holds a plain integer, so no row can use it
        // to expect a real id of -1.
        QTest::addColumn<qint64>("expected"); // -1: none
        QTest::newRow("integer") << "7" << qint64(7);
        QTest::newRow("real") << "7.8" << qint64(7);
        // The fraction is cut towards zero: -7.8 gives -7, where rounding down would give -8.
        QTest::newRow("negative real") << "-7.8" << qint64(-7);
        QTest::newRow("text") << "\"7\"" << qint64(7);
        QTest::newRow("text with blanks") << "\" 7 \"" << qint64(7);
        QTest::newRow("text seven") << "\"seven\"" << qint64(-1);
        // As a text only a whole number is accepted. The number 7.8 is cut to 7, but the text
        // "7.8" gives no id.
        QTest::newRow("real text") << "\"7.8\"" << qint64(-1);
        // A boolean gives no id and no exception, so the waiter ids are read more leniently than
        // the seats or the guest count, which refuse a wrong type.
        QTest::newRow("boolean") << "true" << qint64(-1);
        QTest::newRow("null") << "null" << qint64(-1);
    }
    void waiterIds() {
        QFETCH(QString, value);
        QFETCH(qint64, expected);
        // One call to arg replaces both %1 markers, so the two ids get the same value and must
        // follow the same reading rule.
        const RestaurantTable t = RestaurantTable::fromMap(
            obj(QStringLiteral(R"({"active_waiter_id":%1,"assigned_waiter_id":%1})").arg(value).toUtf8()));
        const std::optional<qint64> want = expected == -1 ? std::nullopt : std::optional<qint64>(expected);
        QCOMPARE(t.activeWaiterId(), want);
        QCOMPARE(t.assignedWaiterId(), want);
    }

    // Either a positive id or a name that is not blank is enough. The rows cover the two
    // separately and together, including ids that are zero, negative or unreadable.
    void hasAssignedWaiter_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("expected");
        QTest::newRow("nothing") << "{}" << false;
        // Zero does not count as an id and the name holds only blanks, so nothing is left that
        // would point to a waiter.
        QTest::newRow("id 0, blank name")
            << R"({"assigned_waiter_id":0,"assigned_waiter_name":"  "})" << false;
        QTest::newRow("id 0, name") << R"({"assigned_waiter_id":0,"assigned_waiter_name":"Lou"})" << true;
        QTest::newRow("id 3, no name") << R"({"assigned_waiter_id":3})" << true;
        QTest::newRow("negative id") << R"({"assigned_waiter_id":-3})" << false;
        // The word cannot be read as a number, so the id ends up as none and does not throw.
        // Without a name no waiter is assigned, while the next row shows that a name alone settles
        // it.
        QTest::newRow("id seven, no name") << R"({"assigned_waiter_id":"seven"})" << false;
        QTest::newRow("id seven, name")
            << R"({"assigned_waiter_id":"seven","assigned_waiter_name":"Lou"})" << true;
    }
    void hasAssignedWaiter() {
        QFETCH(QString, json);
        QFETCH(bool, expected);
        QCOMPARE(RestaurantTable::fromMap(obj(json.toUtf8())).hasAssignedWaiter(), expected);
    }

    // Covers both sides of copyWith: what clearActiveOrder wipes and what it must leave alone,
    // then plain changes without the flag. The source table is filled widely so that a field
    // wrongly wiped or kept becomes visible.
    void copyWithClearsTheOrder() {
        const QDateTime seated(QDate(2024, 3, 1), QTime(12, 0));
        const RestaurantTable t = RestaurantTable::fromMap(obj(
            R"({)"
            R"("id":"t1","status":"occupied","active_order_id":"o1","active_order_number":"4","waiter_name":"Mina",)"
            R"("active_waiter_id":5,"assigned_waiter_id":9,"assigned_waiter_name":"Lou",)"
            R"("seated_at":"2024-03-01T12:00:00","total_amount":30,"guest_count":4,"notes":"allergie",)"
            R"("table_kind":"snooker","hourly_rate":80,"relay_type":"modbus","relay_channel":3})"));

        // New order values are passed together with the clear flag to show which one wins. The
        // flag does: the total of 50 ends as 0, the 2 guests as 0, and the new order id as none.
        const RestaurantTable cleared = t.copyWith({.activeOrderId = "o2",
                                                    .waiterName = "Other",
                                                    .guestCount = 2,
                                                    .seatedAt = seated,
                                                    .totalAmount = 50,
                                                    .clearActiveOrder = true});
        QCOMPARE(cleared.totalAmount(), 0.0);
        QVERIFY(!cleared.activeOrderId());
        QVERIFY(!cleared.activeOrderNumber());
        QVERIFY(!cleared.waiterName());
        QVERIFY(!cleared.activeWaiterId());
        QVERIFY(!cleared.seatedAt());
        QCOMPARE(cleared.guestCount(), qint64(0));
        // The notes go with the order although no new notes were passed, so a remark about one
        // party does not stay for the next.
        QVERIFY(!cleared.notes());
        // Clearing the order does not free the table. A caller that wants it free has to pass the
        // status in the same call, as the check further down does.
        QCOMPARE(cleared.status(), TableStatus::occupied);
        // The assigned waiter belongs to the table and survives, while the active waiter belongs
        // to the order and was wiped above.
        QCOMPARE(cleared.assignedWaiterId(), std::optional<qint64>(9));
        QCOMPARE(cleared.assignedWaiterName(), std::optional<QString>("Lou"));
        // The table's own set-up, its kind, rate and relay, is also untouched, so a leisure table
        // keeps its configuration between two parties.
        QCOMPARE(cleared.tableKind(), TableKind::snooker);
        QCOMPARE(cleared.hourlyRate(), 80.0);
        QCOMPARE(cleared.relayType(), BilliardRelayType::modbusTcp);
        QCOMPARE(cleared.relayChannel(), qint64(3));

        QCOMPARE(t.copyWith({.status = TableStatus::free, .clearActiveOrder = true}).status(),
                 TableStatus::free);

        // Only the status changes: every other field stays as it was.
        RestaurantTable::Args expected = t.fields();
        expected.status = TableStatus::billRequested;
        // Comparing the full set of fields, with one of them altered by hand, catches a copy that
        // drops or resets any other field, which a check of the status alone would miss.
        QCOMPARE(t.copyWith({.status = TableStatus::billRequested}).fields(), expected);
        QCOMPARE(t.copyWith({}), t);

        // Without the clear flag the values passed are taken over and those not named keep their
        // old content, as the notes show.
        const RestaurantTable set = t.copyWith({.activeOrderId = "o2", .guestCount = 6, .totalAmount = 12.5});
        QCOMPARE(set.activeOrderId(), std::optional<QString>("o2"));
        QCOMPARE(set.guestCount(), qint64(6));
        QCOMPARE(set.totalAmount(), 12.5);
        QCOMPARE(set.notes(), std::optional<QString>("allergie"));
    }

    // The screens build a fallback table field by field.
    void buildFieldByField() {
        // Only some arguments are named; the rest take the defaults of Args, so the position is
        // 100 and the order id has no value. The names must follow the order of declaration in
        // Args.
        const RestaurantTable t(RestaurantTable::Args{.id = "x",
                                                      .floorId = "f",
                                                      .numberOrName = "B2",
                                                      .seats = 2,
                                                      .shape = TableShape::square,
                                                      .status = TableStatus::occupied,
                                                      .waiterName = "Mina",
                                                      .totalAmount = 8,
                                                      .tableKind = TableKind::billiardPool,
                                                      .relayType = BilliardRelayType::none});
        QCOMPARE(t.numberOrName(), QString("B2"));
        QCOMPARE(t.waiterName(), std::optional<QString>("Mina"));
        QVERIFY(!t.activeOrderId());
        QVERIFY(t.isLeisureTable());
        QCOMPARE(t.posX(), 100.0);
    }

    void isLeisureTable_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("leisure");
        QTest::newRow("dining") << "dining" << false;
        QTest::newRow("snooker") << "snooker" << true;
        QTest::newRow("billiardPool") << "billiardPool" << true;
        QTest::newRow("consoleVip") << "consoleVip" << true;
    }
    void isLeisureTable() {
        QFETCH(QString, kind);
        QFETCH(bool, leisure);
        // The map is built directly from the kind's name, without JSON text, so this slot also
        // depends on fromMap reading that name back correctly.
        const RestaurantTable t = RestaurantTable::fromMap(QJsonObject{{"table_kind", kind}});
        QCOMPARE(t.isLeisureTable(), leisure);
    }

    void elapsedMinutes_data() {
        QTest::addColumn<bool>("seated");
        // Counts back from the pinned time. A negative number means a seating time that lies
        // ahead, as can happen when two machines' clocks disagree.
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<qint64>("minutes");
        QTest::newRow("not seated") << false << qint64(0) << qint64(0);
        QTest::newRow("59 s") << true << qint64(59) << qint64(0);
        QTest::newRow("60 s") << true << qint64(60) << qint64(1);
        QTest::newRow("2 h") << true << qint64(7200) << qint64(120);
        // Minutes are cut towards zero on both sides: 30 seconds ahead gives 0 and 61 seconds
        // ahead gives -1. Rounding down would give -1 and -2.
        QTest::newRow("30 s ahead") << true << qint64(-30) << qint64(0);
        QTest::newRow("61 s ahead") << true << qint64(-61) << qint64(-1);
    }
    void elapsedMinutes() {
        QFETCH(bool, seated);
        QFETCH(qint64, secondsAgo);
        QFETCH(qint64, minutes);
        const QDateTime now(QDate(2024, 3, 1), QTime(20, 0));
        // Fixes the time that elapsedMinutes measures against. With the running clock, a moment's
        // delay could push the 59 second row over to a full minute. The pin is a named local, so
        // it stays in place for both comparisons.
        ZelvoClock::Pin pin(now);
        RestaurantTable::Args a;
        // In the row without seating the field stays empty, and the answer must be 0 minutes.
        if (seated) a.seatedAt = now.addSecs(-secondsAgo);
        QCOMPARE(RestaurantTable(a).elapsedMinutes(), minutes);
        // A seating time sent in UTC counts the same real minutes.
        if (seated) {
            // Converting to UTC changes how the moment is written, not the moment itself.
            // Subtracting the displayed clock times instead would be off by the zone's offset
            // wherever local time is not UTC.
            a.seatedAt = a.seatedAt->toUTC();
            QCOMPARE(RestaurantTable(a).elapsedMinutes(), minutes);
        }
    }
};

// The guiless main starts a QCoreApplication, so the test runs without a display. The moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFloors)
#include "tst_floors.moc"
