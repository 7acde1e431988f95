/*
 * Checks how a pricing rule is read from a JSON map, when it is active, which products it targets
 * and what price it gives. Most slots build a rule with fromMap() and ask one question of it, so
 * reading and behaviour are tested together. Activity depends on the flag, the weekday and a time
 * window, while the product match and the price are asked for separately. The data slots list edge
 * cases as rows for the slot they are named after. One test pins the application clock; the others
 * pass in the moment they need.
 */
#include "models/catalogue/PricingRule.h"
#include "models/catalogue/Product.h"
#include "utils/MapReader.h"
#include "utils/ZelvoClock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

namespace {
// Text that is not a JSON object becomes an empty map, and the rule then takes its defaults
// without an error.
QJsonObject obj(const QString &json) { return QJsonDocument::fromJson(json.toUtf8()).object(); }

// 2024-05-10 is a Friday, well away from the clock changes.
QDateTime friday(int h, int m, int s = 0) { return QDateTime(QDate(2024, 5, 10), QTime(h, m, s)); }
// The day after friday(), used to follow an overnight window past midnight. Both helpers give
// local time.
QDateTime saturday(int h, int m, int s = 0) { return QDateTime(QDate(2024, 5, 11), QTime(h, m, s)); }
} // namespace

class TestPricingRule : public QObject {
    Q_OBJECT
private slots:
    // The defaults make a rule that is active in its window yet applies to nothing: its scope is
    // category, with no target set.
    void emptyMapDefaults() {
        const PricingRule r = PricingRule::fromMap({});
        QCOMPARE(r.discountType(), QString("percent"));
        QCOMPARE(r.discountValue(), 0.0);
        QCOMPARE(r.targetScope(), QString("category"));
        QVERIFY(!r.targetCategory());
        QVERIFY(!r.targetProductId());
        // Days run from 1 for Monday to 7 for Sunday, as in Qt; the Friday used in these tests is
        // 5.
        QCOMPARE(r.days(), QList<int>({1, 2, 3, 4, 5, 6, 7}));
        QCOMPARE(r.startTime(), QString("17:00"));
        QCOMPARE(r.endTime(), QString("20:00"));
        QVERIFY(r.isActive());
        QVERIFY(r.isActiveAt(friday(18, 0)));
        // A missing target must not equal an empty category, or a rule with no target would take
        // in products with no category.
        QVERIFY(!r.matchesProduct(QString(), 0));
        QVERIFY(!r.matchesProduct(QStringLiteral("Desserts"), 1));
        // The constructor and the map reader must agree on the defaults; changing one of them
        // alone breaks this line.
        QVERIFY(r == PricingRule());
    }

    void days_data() {
        QTest::addColumn<QJsonObject>("map");
        QTest::addColumn<QList<int>>("expected");
        const QList<int> all = {1, 2, 3, 4, 5, 6, 7};
        // An empty list is kept as it is, while an absent one gives all seven days.
        QTest::newRow("json empty list: every day") << QJsonObject{{"days_json", "[]"}} << QList<int>();
        // Values outside 1 to 7 are dropped after reading, and the list left empty is not replaced
        // by the default.
        QTest::newRow("json out of range only") << QJsonObject{{"days_json", "[0, 8]"}} << QList<int>();
        // Qt reads the whole real 3.0 as the integer 3, so it counts as day 3.
        QTest::newRow("json text, number, whole real, too big")
            << QJsonObject{{"days_json", R"(["2", 3, 3.0, 9])"}} << QList<int>({2, 3, 3});
        // What cannot be read as a whole number becomes 0 and then falls out of the 1 to 7 range,
        // so the 4 alone is left.
        QTest::newRow("json fraction, bool, null give 0")
            << QJsonObject{{"days_json", R"([3.5, true, null, "x", 4])"}} << QList<int>({4});
        // Once days_json holds non-blank text, days_of_week is no longer looked at. Text that
        // cannot be used gives every day, not the [1] of the other key.
        QTest::newRow("json not json wins over days_of_week")
            << QJsonObject{{"days_json", "lundi"}, {"days_of_week", QJsonArray{1}}} << all;
        QTest::newRow("json not a list")
            << QJsonObject{{"days_json", R"({"a":1})"}, {"days_of_week", QJsonArray{1}}} << all;
        // Blank text counts as absent, so here the second key is used.
        QTest::newRow("json blank falls to days_of_week")
            << obj(R"({"days_json":"  ","days_of_week":[6,7]})") << QList<int>({6, 7});
        // The text "5" reads as 5, and repeats are not removed.
        QTest::newRow("days_of_week repeats kept")
            << obj(R"({"days_of_week":[5,"5",5]})") << QList<int>({5, 5, 5});
        // This key needs a real JSON list. Text is not split at its commas, so the default
        // applies.
        QTest::newRow("days_of_week as text") << obj(R"({"days_of_week":"1,2,3"})") << all;
        QTest::newRow("both absent") << obj(R"({"days_json":null})") << all;
    }
    void days() {
        QFETCH(QJsonObject, map);
        QFETCH(QList<int>, expected);
        QCOMPARE(PricingRule::fromMap(map).days(), expected);
    }

    // Times compare as minutes of the day, with the start included and the end excluded. When the
    // start is later than the end, the window wraps past midnight and a moment is inside if it is
    // at or after the start or before the end. For 22:00 to 02:00 (1320 to 120), 23:59 is 1439 and
    // 01:59 is 119, both inside. An empty days column means every day.
    void activity_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<bool>("active");

        QTest::newRow("overnight at start") << "22:00"
                                            << "02:00"
                                            << "" << friday(22, 0) << true;
        QTest::newRow("overnight before midnight") << "22:00"
                                                   << "02:00"
                                                   << "" << friday(23, 59, 59) << true;
        QTest::newRow("overnight at midnight") << "22:00"
                                               << "02:00"
                                               << "" << saturday(0, 0) << true;
        QTest::newRow("overnight last minute") << "22:00"
                                               << "02:00"
                                               << "" << saturday(1, 59, 59) << true;
        // 02:00 is minute 120, which is not below the end of 120.
        QTest::newRow("overnight end minute excluded") << "22:00"
                                                       << "02:00"
                                                       << "" << saturday(2, 0) << false;
        // Seconds are dropped and not rounded: 21:59:59 is minute 1319, one short of 1320.
        QTest::newRow("overnight before start") << "22:00"
                                                << "02:00"
                                                << "" << friday(21, 59, 59) << false;
        QTest::newRow("overnight midday") << "22:00"
                                          << "02:00"
                                          << "" << friday(12, 0) << false;

        // The weekday is that of the moment tested, also after midnight.
        QTest::newRow("friday only, friday evening") << "22:00"
                                                     << "02:00"
                                                     << "[5]" << friday(23, 0) << true;
        // Early Friday counts as Friday, although that stretch of the window opened on Thursday
        // evening.
        QTest::newRow("friday only, friday early") << "22:00"
                                                   << "02:00"
                                                   << "[5]" << friday(1, 0) << true;
        // The other side of that rule: the window opened on Friday evening, but the moment falls
        // on day 6, so the rule is off.
        QTest::newRow("friday only, saturday early") << "22:00"
                                                     << "02:00"
                                                     << "[5]" << saturday(1, 0) << false;

        // Equal times give an empty window and not a whole day, since no minute is both at or
        // after 1020 and below 1020.
        QTest::newRow("start equals end at start") << "17:00"
                                                   << "17:00"
                                                   << "" << friday(17, 0) << false;
        QTest::newRow("start equals end elsewhere") << "17:00"
                                                    << "17:00"
                                                    << "" << friday(3, 0) << false;

        QTest::newRow("day window start") << "17:00"
                                          << "20:00"
                                          << "" << friday(17, 0) << true;
        // 19:59:59 counts as minute 1199, still below the end of 1200.
        QTest::newRow("day window seconds ignored") << "17:00"
                                                    << "20:00"
                                                    << "" << friday(19, 59, 59) << true;
        QTest::newRow("day window end excluded") << "17:00"
                                                 << "20:00"
                                                 << "" << friday(20, 0) << false;
        QTest::newRow("day window before") << "17:00"
                                           << "20:00"
                                           << "" << friday(16, 59, 59) << false;

        // A time with seconds is still the hour and minute it names.
        QTest::newRow("HH:MM:SS start not midnight") << "17:00:00"
                                                     << "20:00"
                                                     << "" << friday(0, 0) << false;
        // If the seconds made the start read as midnight, the window would run from 00:00 to 20:00
        // and wrongly hold 16:59.
        QTest::newRow("HH:MM:SS start before") << "17:00:00"
                                               << "20:00"
                                               << "" << friday(16, 59) << false;
        QTest::newRow("HH:MM:SS start at") << "17:00:00"
                                           << "20:00"
                                           << "" << friday(17, 0) << true;
        QTest::newRow("HH:MM:SS end last minute") << "17:00"
                                                  << "20:00:00"
                                                  << "" << friday(19, 59) << true;
        // This row tells a properly read end from one taken as midnight. With an end of 0 the
        // window would wrap and 20:00 would be active, while the row above would pass either way.
        QTest::newRow("HH:MM:SS end excluded") << "17:00"
                                               << "20:00:00"
                                               << "" << friday(20, 0) << false;
        // The window is 1350 to 135 and wraps; 02:14 is minute 134, the last one inside.
        QTest::newRow("HH:MM:SS overnight") << "22:30:00"
                                            << "02:15:00"
                                            << "" << saturday(2, 14) << true;

        // Other shapes read as midnight; pieces clamp.
        QTest::newRow("no colon is midnight") << "1730"
                                              << "20:00"
                                              << "" << friday(0, 0) << true;
        // Two or three pieces are accepted. Four give a start of 0, so midnight itself is inside a
        // window ending at 20:00.
        QTest::newRow("four pieces is midnight") << "17:00:00:00"
                                                 << "20:00"
                                                 << "" << friday(0, 0) << true;
        // Each piece that is not a number counts as 0, so "ab:cd" is 00:00.
        QTest::newRow("unparsable pieces are 0") << "ab:cd"
                                                 << "01:00"
                                                 << "" << friday(0, 0) << true;
        // The hour and the minute clamp separately: -1 becomes 0 and 30 stays, so the start is
        // 00:30. Minute 29 is out, and minute 30 in the next row is in.
        QTest::newRow("negative hour clamps to 0") << "-1:30"
                                                   << "20:00"
                                                   << "" << friday(0, 29) << false;
        QTest::newRow("negative hour clamps to 0, in") << "-1:30"
                                                       << "20:00"
                                                       << "" << friday(0, 30) << true;
        // Pieces are trimmed before they are read, which makes the start 09:05, the very minute
        // tested.
        QTest::newRow("blanks around pieces") << " 9 : 05 "
                                              << "10:00"
                                              << "" << friday(9, 5) << true;
        // 25 clamps to 23 and 75 to 59, so the end is minute 1439. 23:58 is inside; 23:59 is the
        // excluded end.
        QTest::newRow("25:75 clamps to 23:59, before") << "23:00"
                                                       << "25:75"
                                                       << "" << friday(23, 58) << true;
        QTest::newRow("25:75 clamps to 23:59, end") << "23:00"
                                                    << "25:75"
                                                    << "" << friday(23, 59) << false;
    }
    void activity() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, days);
        QFETCH(QDateTime, at);
        QFETCH(bool, active);
        QJsonObject m{{"start_time", start}, {"end_time", end}};
        // Without days_json the rule keeps all seven days, so rows with no days test the time
        // window alone.
        if (!days.isEmpty()) m.insert("days_json", days);
        QCOMPARE(PricingRule::fromMap(m).isActiveAt(at), active);
    }

    // Numeric zero and false switch a rule off. Text is not interpreted, so "0" and "false" leave
    // it on, and null falls back to the default of on.
    void isActiveFlag_data() {
        QTest::addColumn<QString>("map");
        QTest::addColumn<bool>("applies");
        QTest::newRow("0") << R"({"is_active":0})" << false;
        QTest::newRow("0.0") << R"({"is_active":0.0})" << false;
        QTest::newRow("false") << R"({"is_active":false})" << false;
        QTest::newRow("text 0") << R"({"is_active":"0"})" << true;
        QTest::newRow("text false") << R"({"is_active":"false"})" << true;
        QTest::newRow("1") << R"({"is_active":1})" << true;
        QTest::newRow("null") << R"({"is_active":null})" << true;
    }
    void isActiveFlag() {
        QFETCH(QString, map);
        QFETCH(bool, applies);
        const PricingRule r = PricingRule::fromMap(obj(map));
        QCOMPARE(r.isActive(), applies);
        // Friday 18:00 lies inside the default window of 17:00 to 20:00 on every day, so the flag
        // alone decides the answer.
        QCOMPARE(r.isActiveAt(friday(18, 0)), applies);
    }

    void activeNowUsesClockInLocalTime() {
        const PricingRule r = PricingRule::fromMap(obj(R"({"start_time":"17:00","end_time":"20:00"})"));
        {
            // The inner braces end the life of this pin before the next one is made, so the two
            // pinned moments do not overlap.
            ZelvoClock::Pin pin(friday(19, 59));
            QVERIFY(r.isActiveNow());
        }
        {
            ZelvoClock::Pin pin(friday(20, 0));
            QVERIFY(!r.isActiveNow());
        }
        // 16:30 UTC is 18:30 in Paris: the window is the restaurant's wall clock.
        QVERIFY(r.isActiveAt(QDateTime(QDate(2024, 5, 10), QTime(16, 30), QTimeZone::utc())));
        // A default QDateTime is invalid and has no weekday or time, so the rule counts as
        // inactive.
        QVERIFY(!r.isActiveAt(QDateTime()));
    }

    // percent takes a share off, fixed_price sets a new price and fixed_amount subtracts a sum.
    // Whatever the kind, the result is not above a positive starting price and not below 0.
    void applyToPrice_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("expected");
        // 10 less 20 percent is 8.
        QTest::newRow("percent 20") << "percent" << 20.0 << 10.0 << 8.0;
        // The percentage is held between 0 and 100: 150 acts as 100 and gives 0, while -10 in the
        // next row acts as 0 and leaves the price alone.
        QTest::newRow("percent 150 clamps") << "percent" << 150.0 << 10.0 << 0.0;
        QTest::newRow("percent -10 clamps") << "percent" << -10.0 << 10.0 << 10.0;
        // A kind other than the two fixed ones is taken as percent, so a misspelt kind still gives
        // a discount: half of 10 is 5.
        QTest::newRow("unknown kind is percent") << "PERCENT_OFF" << 50.0 << 10.0 << 5.0;
        // A fixed price above the current one must not raise it, so the lower of 12 and 10 is
        // used.
        QTest::newRow("fixed_price 12 capped at price") << "fixed_price" << 12.0 << 10.0 << 10.0;
        QTest::newRow("fixed_price 6") << "fixed_price" << 6.0 << 10.0 << 6.0;
        QTest::newRow("fixed_price -1") << "fixed_price" << -1.0 << 10.0 << 0.0;
        QTest::newRow("fixed_amount 3") << "fixed_amount" << 3.0 << 10.0 << 7.0;
        // 10 - 15 would be -5, which is raised to 0. In the next row a negative amount counts as
        // no discount and not as a surcharge.
        QTest::newRow("fixed_amount 15") << "fixed_amount" << 15.0 << 10.0 << 0.0;
        QTest::newRow("fixed_amount -2") << "fixed_amount" << -2.0 << 10.0 << 10.0;
        QTest::newRow("zero price percent") << "percent" << 20.0 << 0.0 << 0.0;
        QTest::newRow("zero price fixed_price") << "fixed_price" << 5.0 << 0.0 << 0.0;
        // Capping 5 at the price of -5 would give -5, so the cap alone is not enough; the result
        // must still come out as 0.
        QTest::newRow("negative price fixed_price") << "fixed_price" << 5.0 << -5.0 << 0.0;
        QTest::newRow("negative price fixed_amount") << "fixed_amount" << -2.0 << -5.0 << 0.0;
        QTest::newRow("negative price percent") << "percent" << -10.0 << -5.0 << 0.0;
    }
    void applyToPrice() {
        QFETCH(QString, kind);
        QFETCH(double, value);
        QFETCH(double, price);
        QFETCH(double, expected);
        const PricingRule r = PricingRule::fromMap({{"discount_type", kind}, {"discount_value", value}});
        // Doubles hold decimal fractions inexactly, so the result is compared within a tiny
        // tolerance, and the actual value is printed on failure.
        QVERIFY2(std::abs(r.applyToPrice(price) - expected) < 1e-9,
                 qPrintable(QString::number(r.applyToPrice(price))));
    }

    // 9.99 less 33 percent is 6.6933. Rounding to cents inside the rule would give 6.69, and the
    // second check catches that difference of 0.0033. Callers have to round for themselves.
    void applyToPriceIsUnrounded() {
        const PricingRule r = PricingRule::fromMap(obj(R"({"discount_value":33})"));
        const double p = r.applyToPrice(9.99);
        QVERIFY(std::abs(p - 6.6933) < 1e-9);
        QVERIFY(std::abs(p - 6.69) > 0.001);
    }

    // The scope picks which target counts: the category name, the product id, or neither for
    // "all". Any other scope matches nothing.
    void matchesProduct_data() {
        QTest::addColumn<QString>("map");
        QTest::addColumn<QString>("category");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("matches");
        const char *desserts = R"({"target_scope":"category","target_category":"  Desserts "})";
        QTest::newRow("category folded") << desserts << "desserts" << qint64(1) << true;
        // Both sides are trimmed and lower-cased, so "  Desserts " and "DESSERTS " both become
        // "desserts".
        QTest::newRow("category trailing blank") << desserts << "DESSERTS " << qint64(1) << true;
        QTest::newRow("category other") << desserts << "Plats" << qint64(1) << false;
        // The whole name must be equal; containing the target is not enough, unlike the category
        // filter of a modifier group.
        QTest::newRow("category not a substring") << desserts << "Desserts maison" << qint64(1) << false;
        // Both sides trim to an empty text and would be equal, so an empty target has to be
        // refused before comparing.
        QTest::newRow("category empty target") << R"({"target_scope":"category","target_category":"  "})"
                                               << "  " << qint64(1) << false;
        QTest::newRow("category no target") << R"({"target_scope":"category"})"
                                            << "" << qint64(1) << false;
        QTest::newRow("all") << R"({"target_scope":"all"})"
                             << "x" << qint64(5) << true;
        // Scope words are compared with their case, although category names are not.
        QTest::newRow("ALL in capitals") << R"({"target_scope":"ALL"})"
                                         << "x" << qint64(5) << false;
        // Target and category are both "x", so the capital in the scope is what makes this fail.
        QTest::newRow("Category capitalised") << R"({"target_scope":"Category","target_category":"x"})"
                                              << "x" << qint64(5) << false;
        QTest::newRow("unknown scope") << R"({"target_scope":"brand"})"
                                       << "x" << qint64(5) << false;
        // An id given as text is converted, and the next row shows that blanks around it are
        // allowed.
        QTest::newRow("product as text") << R"({"target_scope":"product","target_product_id":"12"})"
                                         << "" << qint64(12) << true;
        QTest::newRow("product text with blanks")
            << R"({"target_scope":"product","target_product_id":" 12 "})"
            << "" << qint64(12) << true;
        QTest::newRow("product other id") << R"({"target_scope":"product","target_product_id":12})"
                                          << "" << qint64(13) << false;
        // The fraction is not cut off: 12.5 names no product, where cutting it would wrongly match
        // 12.
        QTest::newRow("product real with fraction")
            << R"({"target_scope":"product","target_product_id":12.5})"
            << "" << qint64(12) << false;
        // Qt's reader keeps 12.0 as the integer 12.
        QTest::newRow("product whole real") << R"({"target_scope":"product","target_product_id":12.0})"
                                            << "" << qint64(12) << true;
        // The product id is 0 on purpose: a failed conversion often yields 0, and that must not
        // match a product numbered 0. The next row checks the same for a missing id.
        QTest::newRow("product not a number") << R"({"target_scope":"product","target_product_id":"abc"})"
                                              << "" << qint64(0) << false;
        QTest::newRow("product no id") << R"({"target_scope":"product"})"
                                       << "" << qint64(0) << false;
    }
    void matchesProduct() {
        QFETCH(QString, map);
        QFETCH(QString, category);
        QFETCH(qint64, id);
        QFETCH(bool, matches);
        QCOMPARE(PricingRule::fromMap(obj(map)).matchesProduct(category, id), matches);
    }

    // The overload for a Product record must agree with the one taking a category and an id. The
    // last check uses id 41, so a product rule must not match product 42.
    void matchesProductRecord() {
        const Product tart = Product::fromMap(obj(R"({"id":42,"category":"Desserts"})"));
        QVERIFY(PricingRule::fromMap(obj(R"({"target_scope":"category","target_category":"desserts"})"))
                    .matchesProduct(tart));
        QVERIFY(PricingRule::fromMap(obj(R"({"target_scope":"product","target_product_id":42})"))
                    .matchesProduct(tart));
        QVERIFY(!PricingRule::fromMap(obj(R"({"target_scope":"product","target_product_id":41})"))
                     .matchesProduct(tart));
    }

    // discount_value and priority must be JSON numbers, and numeric text is refused, unlike for
    // target_product_id. The id and name fields accept even a list or an object without failing.
    void readFailures_data() {
        QTest::addColumn<QString>("map");
        QTest::addColumn<bool>("fails");
        QTest::newRow("discount_value text") << R"({"discount_value":"5"})" << true;
        QTest::newRow("discount_value bool") << R"({"discount_value":true})" << true;
        QTest::newRow("priority text") << R"({"priority":"1"})" << true;
        QTest::newRow("priority list") << R"({"priority":[1]})" << true;
        // A control row: the same two fields read well as numbers, so the rows above fail because
        // of the value's kind and not its key.
        QTest::newRow("priority number") << R"({"priority":3,"discount_value":5})" << false;
        QTest::newRow("id and name of any kind") << R"({"id":[1],"name":{"a":1}})" << false;
    }
    // Some rows expect success and some failure, so the outcome is caught into a flag and
    // compared. Another type of exception is not caught here and does not count as a read failure.
    void readFailures() {
        QFETCH(QString, map);
        QFETCH(bool, fails);
        bool threw = false;
        try {
            PricingRule::fromMap(obj(map));
        } catch (const MapReadError &) {
            threw = true;
        }
        QCOMPARE(threw, fails);
    }
};

// Runs without a GUI application, so no display is needed. The moc include below must stay: the
// class is declared in a .cpp file, and its generated meta-object code is compiled in from there.
QTEST_GUILESS_MAIN(TestPricingRule)
#include "tst_pricingrule.moc"
