/*
 * Checks how kitchen tickets and their lines are read from loosely typed JSON maps, written back
 * to maps, copied, and asked for derived values such as station and age. Most checks are table
 * driven: a slot ending in _data fills rows, and the slot of the same name without that suffix
 * runs once per row and fetches its columns by name. Input goes through fromMap, which mixes three
 * answers to odd values: a default, no value, or a MapReadError. The tests fix which field gives
 * which answer. They share no state beyond the small builders at the top, and those that depend on
 * the current time pin ZelvoClock first.
 */
#include "models/kitchen/KitchenEnums.h"
#include "models/kitchen/KitchenOrder.h"
#include "models/kitchen/KitchenOrderItem.h"
#include "utils/MapReader.h"
#include "utils/ZelvoClock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// moc 6.4 loses the test class after a raw string literal that holds a
// backslash or a '#': such values are built as QJsonValue instead.

namespace {

// Text that does not parse, or is not an object, yields an empty object rather than an error. A
// typo in a literal would therefore test the defaults, so keep the JSON passed here well formed.
QJsonObject obj(const QByteArray &json) { return QJsonDocument::fromJson(json).object(); }

// Table columns hold plain QString, so a null string carries the "no value" case to the optional
// parameter. The test is isNull, not isEmpty: "" still goes through as real text.
std::optional<QString> textOrNone(const QString &s) {
    if (s.isNull()) return std::nullopt;
    return s;
}

// A ticket with every field set to something other than its default.
KitchenOrder fullTicket() {
    // preparedAt is in UTC while the ticket's createdAt below is local time, so the map tests see
    // both written forms, with and without the trailing Z.
    const KitchenOrderItem first(KitchenOrderItem::Args{
        .id = "l1",
        .kitchenOrderId = "k1",
        .productId = 42,
        .productRef = "PIZ-01",
        .productLabel = "Pizza reine",
        .quantity = 1.5,
        .course = CourseType::starter,
        .status = KitchenStatus::ready,
        .modifiers = {"sans olives", "extra \"fromage\""},
        .notes = "bien cuite",
        .station = KitchenStation::pizza,
        .preparedAt = QDateTime(QDate(2024, 5, 4), QTime(19, 41, 2, 345), Qt::UTC),
    });
    // Leaves notes, preparedAt and the rest unset, which lets the same ticket also cover the null
    // values of a line.
    const KitchenOrderItem second(KitchenOrderItem::Args{.id = "l2", .productLabel = "Eau", .quantity = 2});
    // dailyCallNumber is 2^53 + 1, the first whole number a double cannot hold. A round trip
    // through double would return 9007199254740992 and fail the comparison of fields.
    return KitchenOrder(KitchenOrder::Args{
        .id = "k1",
        .orderNumber = "#107",
        .orderType = "takeaway",
        .tableId = "t4",
        .tableName = "T4",
        .floorName = "Terrasse",
        .serverName = "Mina",
        .createdAt = QDateTime(QDate(2024, 5, 4), QTime(19, 30, 15, 120)),
        .status = KitchenStatus::preparing,
        .items = {first, second},
        .tentNumber = "12",
        .generalNotes = "anniversaire",
        .guestCount = 5,
        .station = KitchenStation::bar,
        .isVoidNotice = true,
        .voidReason = "erreur",
        .isPaid = true,
        .saleId = "s9",
        .dailyCallNumber = 9007199254740993LL,
        .showOnTv = true,
    });
}

} // namespace

// QtTest finds the tests by their place under private slots; a method moved out of that section
// would no longer run. A table slot must keep the exact name of its test plus _data, or the test
// loses its rows.
class TestKitchen : public QObject {
    Q_OBJECT
private slots:
    // Letter case is ignored, French and English words are accepted, and anything unrecognised
    // falls back to pending. Since that fallback is silent, a misspelt status shows up as a new
    // ticket rather than as an error.
    void statuses_data() {
        QTest::addColumn<QString>("text"); // a null QString stands for none
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QString() << "pending";
        QTest::newRow("pending") << "pending"
                                 << "pending";
        QTest::newRow("held") << "held"
                              << "held";
        QTest::newRow("on_hold") << "ON_HOLD"
                                 << "held";
        QTest::newRow("suite") << "suite"
                               << "held";
        QTest::newRow("en_preparation") << "en_preparation"
                                        << "preparing";
        QTest::newRow("preparation") << "Preparation"
                                     << "preparing";
        QTest::newRow("PRET") << "PRET"
                              << "ready";
        // Blanks are not trimmed for a status, whereas " toutes " is accepted for a station
        // further down. Sharing one normalising step between the two would change one of these
        // results.
        QTest::newRow("pret with a trailing blank") << "pret "
                                                    << "pending";
        QTest::newRow("servi") << "servi"
                               << "served";
        QTest::newRow("annule") << "annule"
                                << "cancelled";
        QTest::newRow("canceled with one l") << "canceled"
                                             << "pending";
        // Accents are not folded: "pret" means ready, but "prêt" is an unknown word and ends as
        // pending.
        QTest::newRow("accented") << "prêt"
                                  << "pending";
    }
    void statuses() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Comparing names instead of enum values lets the table hold plain text and makes a
        // mismatch readable.
        QCOMPARE(KitchenStatuses::name(KitchenStatuses::fromString(textOrNone(text))), expected);
    }

    // Stations are trimmed and matched without regard to case, and hotKitchen is the fallback for
    // no value, blanks and unknown words.
    void stations_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QString() << "hotKitchen";
        QTest::newRow("blank") << "   "
                               << "hotKitchen";
        QTest::newRow("Toutes Stations") << "Toutes Stations"
                                         << "all";
        QTest::newRow("toutes") << " toutes "
                                << "all";
        QTest::newRow("cuisine") << "cuisine"
                                 << "hotKitchen";
        QTest::newRow("hot_kitchen") << "hot_kitchen"
                                     << "hotKitchen";
        QTest::newRow("Garde-Manger") << "Garde-Manger"
                                      << "coldKitchen";
        QTest::newRow("froid") << "froid"
                               << "coldKitchen";
        QTest::newRow("boissons") << "boissons"
                                  << "bar";
        QTest::newRow("drinks") << "DRINKS"
                                << "bar";
        // "four" is the French word for oven, not a number, hence pizza.
        QTest::newRow("four") << "four"
                              << "pizza";
        QTest::newRow("rotisserie") << "rotisserie"
                                    << "grill";
        QTest::newRow("patisserie") << "patisserie"
                                    << "dessert";
        QTest::newRow("pâtisserie with its accent") << "pâtisserie"
                                                    << "hotKitchen";
        QTest::newRow("pastry") << "pastry"
                                << "dessert";
        QTest::newRow("unknown") << "wok"
                                 << "hotKitchen";
    }
    void stations() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(KitchenStations::name(KitchenStations::fromString(textOrNone(text))), expected);
    }

    // Maps store enum members by name, so fromString must accept what name() gives, including
    // mixed-case names such as coldKitchen. A member whose name was not recognised would quietly
    // turn into the fallback after one save and load. For pending and hotKitchen, which are the
    // fallbacks, this loop cannot tell a match from a miss.
    void memberNamesReadBack() {
        for (KitchenStatus s : KitchenStatuses::all) {
            QCOMPARE(KitchenStatuses::fromString(KitchenStatuses::name(s)), s);
        }
        for (KitchenStation s : KitchenStations::all) {
            QCOMPARE(KitchenStations::fromString(KitchenStations::name(s)), s);
        }
        QCOMPARE(KitchenStations::name(KitchenStation::coldKitchen), QString("coldKitchen"));
        QCOMPARE(KitchenStatuses::logText(KitchenStatus::ready), QString("KitchenStatus.ready"));
        QCOMPARE(KitchenStations::logText(KitchenStation::hotKitchen), QString("KitchenStation.hotKitchen"));
    }

    void emptyTicket() {
        const QDateTime now(QDate(2024, 5, 4), QTime(20, 0));
        // A ticket without a readable created_at takes the current time, so the clock is pinned
        // before the first read; otherwise the comparisons with now would depend on the moment of
        // the run.
        ZelvoClock::Pin pin(now);
        const KitchenOrder k = KitchenOrder::fromMap({});
        QCOMPARE(k.id(), QString(""));
        QCOMPARE(k.orderNumber(), QString("#01"));
        QCOMPARE(k.orderType(), QString("dineIn"));
        QCOMPARE(k.serverName(), QString("Serveur"));
        QCOMPARE(k.createdAt(), now);
        QCOMPARE(k.status(), KitchenStatus::pending);
        QVERIFY(k.items().isEmpty());
        QCOMPARE(k.guestCount(), qint64(0));
        QVERIFY(!k.station());
        QVERIFY(!k.isVoidNotice());
        QVERIFY(!k.isPaid());
        QVERIFY(!k.showOnTv());
        // These are optionals, so the check is that no value is present. A 0 or an empty text
        // stored in its place would fail.
        QVERIFY(!k.dailyCallNumber());
        QVERIFY(!k.tableId() && !k.tableName() && !k.floorName() && !k.tentNumber());
        // A date that cannot be parsed is treated like a missing one and gives the pinned time,
        // with no exception.
        QCOMPARE(KitchenOrder::fromMap(obj(R"({"created_at":"soon"})")).createdAt(), now);
        // The expected value is local time. 18:00Z is 20:00 local where the zone is two hours
        // ahead of UTC on that day, so the test has to run in such a zone.
        QCOMPARE(KitchenOrder::fromMap(obj(R"({"created_at":"2024-05-04T18:00:00Z"})")).createdAt(),
                 QDateTime(QDate(2024, 5, 4), QTime(20, 0)));
    }

    // An empty line counts as one piece, not zero, and its station is a plain value that defaults
    // to hotKitchen, unlike the optional station of a ticket.
    void emptyLine() {
        const KitchenOrderItem i = KitchenOrderItem::fromMap({});
        QCOMPARE(i.id(), QString(""));
        QCOMPARE(i.productId(), qint64(0));
        QCOMPARE(i.quantity(), 1.0);
        QCOMPARE(i.course(), CourseType::main);
        QCOMPARE(i.status(), KitchenStatus::pending);
        QVERIFY(i.modifiers().isEmpty());
        QVERIFY(!i.notes());
        QCOMPARE(i.station(), KitchenStation::hotKitchen);
        QVERIFY(!i.preparedAt());
        // Unreadable text leaves preparedAt without a value. It does not fall back to the current
        // time as created_at does, since that would mark the line as prepared.
        QVERIFY(!KitchenOrderItem::fromMap(obj(R"({"prepared_at":"later"})")).preparedAt());
        QCOMPARE(KitchenOrderItem::fromMap(obj(R"({"course":"Entree"})")).course(), CourseType::starter);
    }

    // Values are raw JSON pasted into the map, so "\"1\"" is the text 1 and "1" the number. The
    // number 1 and true switch a flag on; 2 does not, nor does text that looks like either.
    void flags_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("1.0") << "1.0" << true;
        QTest::newRow("true") << "true" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("2") << "2" << false;
        QTest::newRow("text 1") << "\"1\"" << false;
        QTest::newRow("text true") << "\"true\"" << false;
        QTest::newRow("null") << "null" << false;
    }
    void flags() {
        QFETCH(QString, value);
        QFETCH(bool, expected);
        // arg() replaces each occurrence of %1, so one value lands in the three flags at once.
        const KitchenOrder k = KitchenOrder::fromMap(
            obj(QStringLiteral(R"({"is_paid":%1,"is_void_notice":%1,"show_on_tv":%1})").arg(value).toUtf8()));
        QCOMPARE(k.isPaid(), expected);
        QCOMPARE(k.isVoidNotice(), expected);
        QCOMPARE(k.showOnTv(), expected);
    }

    // The same raw value is read twice, once by the ticket and once by its line. Blanks and null
    // mean "no station" on the ticket but hotKitchen on the line; an unknown word gives hotKitchen
    // on both.
    void stationOfTicketAndLine_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("ticket"); // "none" for no station
        QTest::addColumn<QString>("line");
        QTest::newRow("blanks") << "\"   \""
                                << "none"
                                << "hotKitchen";
        QTest::newRow("null") << "null"
                              << "none"
                              << "hotKitchen";
        QTest::newRow("unknown word") << "\"wok\""
                                      << "hotKitchen"
                                      << "hotKitchen";
        QTest::newRow("Toutes Stations") << "\"Toutes Stations\""
                                         << "all"
                                         << "all";
        QTest::newRow("Garde-Manger") << "\" Garde-Manger \""
                                      << "coldKitchen"
                                      << "coldKitchen";
        // A number is handled like an unknown word here, not as a type error.
        QTest::newRow("number") << "5"
                                << "hotKitchen"
                                << "hotKitchen";
    }
    void stationOfTicketAndLine() {
        QFETCH(QString, value);
        QFETCH(QString, ticket);
        QFETCH(QString, line);
        const QByteArray json =
            QStringLiteral(R"({"station":%1,"items":[{"station":%1}]})").arg(value).toUtf8();
        const KitchenOrder k = KitchenOrder::fromMap(obj(json));
        QCOMPARE(k.station() ? KitchenStations::name(*k.station()) : QString("none"), ticket);
        QCOMPARE(KitchenStations::name(k.items().at(0).station()), line);
    }

    // modifiers_json is expected to be text that itself contains a JSON array. Other shapes, a
    // real array and broken JSON among them, give an empty list without throwing.
    void modifiers_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("array text") << QJsonValue(mapread::compactJson(QJsonArray{"sans sel", "extra"}))
                                    << QStringList{"sans sel", "extra"};
        // Elements that are not text are converted, so 2.5 becomes "2.5" instead of being dropped.
        QTest::newRow("numbers in the array") << QJsonValue("[1, 2.5]") << QStringList{"1", "2.5"};
        QTest::newRow("object text") << QJsonValue(mapread::compactJson(QJsonObject{{"a", 1}}))
                                     << QStringList{};
        QTest::newRow("broken json") << QJsonValue("[\"a\",") << QStringList{};
        QTest::newRow("actual array") << QJsonValue(QJsonArray{"a", "b"}) << QStringList{};
        QTest::newRow("number") << QJsonValue(5) << QStringList{};
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QStringList{};
    }
    void modifiers() {
        QFETCH(QJsonValue, value);
        QFETCH(QStringList, expected);
        QCOMPARE(KitchenOrderItem::fromMap(QJsonObject{{"modifiers_json", value}}).modifiers(), expected);
    }

    // This is the reverse of modifiers_json: items must be a real array, and the same array as
    // text yields no lines. Elements that are not objects are skipped, so two maps and the number
    // 3 give two lines.
    void itemsList_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("count");
        const QJsonArray maps{QJsonObject{{"id", "a"}}, QJsonObject{{"id", "b"}}};
        QTest::newRow("two maps and a number") << QJsonValue(QJsonArray{maps[0], maps[1], 3}) << 2;
        QTest::newRow("text") << QJsonValue(mapread::compactJson(maps)) << 0;
        QTest::newRow("map") << QJsonValue(maps[0]) << 0;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 0;
    }
    void itemsList() {
        QFETCH(QJsonValue, value);
        QFETCH(int, count);
        QCOMPARE(KitchenOrder::fromMap(QJsonObject{{"items", value}}).items().size(), count);
    }

    // Numeric fields are strict: text or a boolean in them throws, even "3", which could be
    // converted. A bad number in one line rejects the whole ticket, not just that line.
    void typeErrors_data() {
        QTest::addColumn<QString>("json");
        QTest::newRow("guest_count text") << R"({"guest_count":"3"})";
        QTest::newRow("daily_call_number text") << R"({"daily_call_number":"12"})";
        QTest::newRow("line product_id text") << R"({"items":[{"product_id":"7"}]})";
        QTest::newRow("line quantity boolean") << R"({"items":[{"quantity":true}]})";
    }
    void typeErrors() {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(MapReadError, KitchenOrder::fromMap(obj(json.toUtf8())));
    }

    // Fractions in whole-number fields are cut off, not rounded: 3.7 guests become 3 and product
    // 7.9 becomes 7.
    void numbers() {
        const KitchenOrder k = KitchenOrder::fromMap(
            obj(R"({"guest_count":3.7,"daily_call_number":12,"items":[{"product_id":7.9}]})"));
        QCOMPARE(k.guestCount(), qint64(3));
        QCOMPARE(k.dailyCallNumber(), std::optional<qint64>(12));
        QCOMPARE(k.items().at(0).productId(), qint64(7));
    }

    void toMapHasNoLines() {
        const KitchenOrder k = fullTicket();
        const QJsonObject m = k.toMap();
        // The ticket has twenty fields, and items is left out, which makes 19 keys. A new field
        // changes this count here and for the default ticket below.
        QCOMPARE(m.size(), 19);
        QVERIFY(!m.contains("items"));
        QCOMPARE(m.value("is_paid"), QJsonValue(1));
        QCOMPARE(m.value("station"), QJsonValue("bar"));
        QCOMPARE(m.value("status"), QJsonValue("preparing"));
        QCOMPARE(m.value("created_at"), QJsonValue("2024-05-04T19:30:15.120"));
        // Lines are lost when a ticket goes through toMap, so they have to be stored separately or
        // sent with toNetworkMap.
        QVERIFY(KitchenOrder::fromMap(m).items().isEmpty());

        const QJsonObject none = KitchenOrder(KitchenOrder::Args{}).toMap();
        QCOMPARE(none.size(), 19);
        for (const char *key : {"table_id", "table_name", "floor_name", "tent_number", "general_notes",
                                "station", "void_reason", "sale_id", "daily_call_number"}) {
            // value() gives undefined, not null, for a missing key. The check therefore requires
            // the key to be present with an explicit null, and the message names the key that
            // failed.
            QVERIFY2(none.value(key).isNull(), key);
        }
        QCOMPARE(none.value("is_void_notice"), QJsonValue(0));
    }

    void lineToMap() {
        const QJsonObject m = fullTicket().items().at(0).toMap();
        QCOMPARE(m.size(), 12);
        QCOMPARE(m.value("product_id"), QJsonValue(42));
        QCOMPARE(m.value("quantity"), QJsonValue(1.5));
        QCOMPARE(m.value("course"), QJsonValue("starter"));
        QCOMPARE(m.value("station"), QJsonValue("pizza"));
        // Modifiers are stored as JSON text. Decoding before comparing keeps the test independent
        // of how the text is escaped, while the quotes inside the second modifier prove that
        // escaping survives.
        QCOMPARE(mapread::decodeJson(m.value("modifiers_json").toString()),
                 QJsonValue(QJsonArray{"sans olives", "extra \"fromage\""}));
        // The time was given in UTC, so it is written with its milliseconds and a Z; the local
        // created_at above has no suffix.
        QCOMPARE(m.value("prepared_at"), QJsonValue("2024-05-04T19:41:02.345Z"));
        QVERIFY(fullTicket().items().at(1).toMap().value("notes").isNull());
        QVERIFY(fullTicket().items().at(1).toMap().value("prepared_at").isNull());
    }

    // What the terminal sends reads back as the same ticket, through JSON text
    // as on the wire.
    void networkMapRoundTrip_data() {
        QTest::addColumn<KitchenOrder>("ticket");
        QTest::newRow("every field set") << fullTicket();
        // A date is given because a map without a readable one would be read back with the current
        // time and the comparison would fail.
        QTest::newRow("defaults") << KitchenOrder(
            KitchenOrder::Args{.createdAt = QDateTime(QDate(2024, 1, 1), QTime(9, 0))});
        // The first copy changes the status and the second empties the lines; the remaining
        // fields, the bar station included, stay as in fullTicket. The empty list counts as a
        // given value, distinct from leaving items out.
        QTest::newRow("station all, held") << fullTicket()
                                                  .copyWith({.status = KitchenStatus::held})
                                                  .copyWith({.items = QList<KitchenOrderItem>{}});
    }
    void networkMapRoundTrip() {
        QFETCH(KitchenOrder, ticket);
        const QByteArray wire = QJsonDocument(ticket.toNetworkMap()).toJson(QJsonDocument::Compact);
        const KitchenOrder back = KitchenOrder::fromMap(QJsonDocument::fromJson(wire).object());
        // Checked first because the loop indexes both lists by the ticket's count; a failed
        // QCOMPARE leaves the test before at() can run past the end.
        QCOMPARE(back.items().size(), ticket.items().size());
        for (qsizetype i = 0; i < ticket.items().size(); ++i) {
            QCOMPARE(back.items().at(i).fields(), ticket.items().at(i).fields());
        }
        QCOMPARE(back.fields(), ticket.fields());
        // Compares the moment itself, so a shift caused by writing local time and reading it in
        // another zone would show.
        QCOMPARE(back.createdAt().toMSecsSinceEpoch(), ticket.createdAt().toMSecsSinceEpoch());
        QCOMPARE(back.toNetworkMap(), ticket.toNetworkMap());
    }

    // A specific ticket station wins. With "all" or none, the lines decide: if they agree on one
    // station that is the result, otherwise, or with no lines, it is all.
    void resolvedStation_data() {
        QTest::addColumn<QString>("ticket"); // "" for none
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bar wins over lines") << "bar" << QStringList{"pizza", "grill"} << "bar";
        QTest::newRow("bar without lines") << "bar" << QStringList{} << "bar";
        // The lines are compared after parsing: "four" reads as pizza, so both lines agree and the
        // result is pizza.
        QTest::newRow("all, pizza lines") << "all" << QStringList{"pizza", "four"} << "pizza";
        QTest::newRow("none, pizza lines") << "" << QStringList{"pizza", "pizza"} << "pizza";
        QTest::newRow("none, pizza and bar") << "" << QStringList{"pizza", "bar"} << "all";
        QTest::newRow("none, no lines") << "" << QStringList{} << "all";
        QTest::newRow("all, no lines") << "all" << QStringList{} << "all";
        QTest::newRow("none, lines all") << "" << QStringList{"toutes", "all"} << "all";
        // Blank line stations read as hotKitchen, so these two lines agree on it. This differs
        // from having no lines, which gives all.
        QTest::newRow("none, blank lines") << "" << QStringList{" ", ""} << "hotKitchen";
    }
    void resolvedStation() {
        QFETCH(QString, ticket);
        QFETCH(QStringList, lines);
        QFETCH(QString, expected);
        QJsonObject m;
        // An empty column leaves the key out altogether, so the ticket really has no station.
        if (!ticket.isEmpty()) m.insert("station", ticket);
        QJsonArray items;
        for (const QString &s : lines) items.append(QJsonObject{{"station", s}});
        m.insert("items", items);
        QCOMPARE(KitchenStations::name(KitchenOrder::fromMap(m).resolvedStation()), expected);
    }

    // Negative seconds put the ticket in the future. Whole minutes are cut toward zero, so 59 s
    // ahead gives 0 and 60 s ahead gives -1; rounding down would give -1 for both.
    void elapsedMinutes_data() {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<qint64>("minutes");
        QTest::newRow("59 s") << qint64(59) << qint64(0);
        QTest::newRow("60 s") << qint64(60) << qint64(1);
        QTest::newRow("119 s") << qint64(119) << qint64(1);
        QTest::newRow("1 h") << qint64(3600) << qint64(60);
        QTest::newRow("59 s ahead") << qint64(-59) << qint64(0);
        QTest::newRow("60 s ahead") << qint64(-60) << qint64(-1);
    }
    void elapsedMinutes() {
        QFETCH(qint64, secondsAgo);
        QFETCH(qint64, minutes);
        const QDateTime now(QDate(2024, 5, 4), QTime(20, 0, 30));
        // The call without an argument takes its time from the clock, so pinning it to now must
        // give the same minutes as passing now explicitly.
        ZelvoClock::Pin pin(now);
        const KitchenOrder k(KitchenOrder::Args{.createdAt = now.addSecs(-secondsAgo)});
        QCOMPARE(k.elapsedMinutes(), minutes);
        QCOMPARE(k.elapsedMinutes(now), minutes);
    }

    void copyWith() {
        const KitchenOrder k = fullTicket();
        const KitchenOrder served = k.copyWith({.status = KitchenStatus::served});
        // Starting from the original fields and changing one makes the comparison cover the
        // untouched fields too, so a field forgotten in copyWith is caught.
        KitchenOrder::Args expected = k.fields();
        expected.status = KitchenStatus::served;
        QCOMPARE(served.fields(), expected);
        const KitchenOrder oneLine = k.copyWith({.items = QList<KitchenOrderItem>{k.items().at(1)}});
        QCOMPARE(oneLine.items().size(), 1);
        QCOMPARE(oneLine.status(), KitchenStatus::preparing);

        const KitchenOrderItem line = k.items().at(0);
        // Without a time argument the copy keeps the earlier preparedAt; with one, as in
        // servedLine below, the new time replaces it.
        const KitchenOrderItem ready = line.copyWith(KitchenStatus::ready);
        QCOMPARE(ready.preparedAt(), line.preparedAt());
        const QDateTime later(QDate(2024, 5, 4), QTime(21, 0));
        const KitchenOrderItem servedLine = line.copyWith(KitchenStatus::served, later);
        QCOMPARE(servedLine.status(), KitchenStatus::served);
        QCOMPARE(servedLine.preparedAt(), std::optional<QDateTime>(later));
        QCOMPARE(servedLine.productLabel(), line.productLabel());
        QCOMPARE(servedLine.modifiers(), line.modifiers());
    }
};

QTEST_GUILESS_MAIN(TestKitchen)
#include "tst_kitchen.moc"
