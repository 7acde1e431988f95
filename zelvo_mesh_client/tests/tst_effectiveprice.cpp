/*
 * Checks the price a product gets under a list of pricing rules at a given moment. Each table row
 * supplies a base price, the rules, a time and the expected result, and price() passes them to
 * EffectivePrice::forProduct() with a product of id 7. The rows that vary a rule keep the time
 * inside the default window, so a price that stays at the base is due to the rule and not to the
 * hour. The rows also fix when rounding applies: a discounted price is rounded to cents, an
 * untouched base is not.
 */
#include "writes/EffectivePrice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <cmath>

namespace {

// Keys left out of the JSON take the defaults of PricingRule. The rows rely on that: without
// discount_type the value is a percentage, and without hours the default window applies.
PricingRule rule(const char *json) {
    return PricingRule::fromMap(QJsonDocument::fromJson(QByteArray(json)).object());
}

Product product(qint64 id, double price, const QString &category = QStringLiteral("Boissons")) {
    Product::Fields f;
    f.id = id;
    f.priceTtc = price;
    f.category = category;
    return Product(std::move(f));
}

// Friday 10 May 2024, inside the default 17:00-20:00 window.
const QDateTime kHappyHour(QDate(2024, 5, 10), QTime(18, 30));
const QDateTime kMorning(QDate(2024, 5, 10), QTime(10, 0));

} // namespace

Q_DECLARE_METATYPE(QList<PricingRule>)

class TestEffectivePrice : public QObject {
    Q_OBJECT
private slots:
    void price_data() {
        QTest::addColumn<double>("base");
        QTest::addColumn<QList<PricingRule>>("rules");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<double>("expected");

        const PricingRule all20 = rule(R"({"target_scope":"all","discount_value":20})");
        QTest::newRow("no rule: base unrounded") << 9.999 << QList<PricingRule>{} << kHappyHour << 9.999;
        QTest::newRow("outside the window") << 10.0 << QList<PricingRule>{all20} << kMorning << 10.0;
        QTest::newRow("percent") << 10.0 << QList<PricingRule>{all20} << kHappyHour << 8.0;
        // 9.99 less 33 % is 6.6933, which becomes 6.69.
        QTest::newRow("rounded to cents")
            << 9.99 << QList<PricingRule>{rule(R"({"target_scope":"all","discount_value":33})")} << kHappyHour
            << 6.69;
        // 0.125 is an exact half: away from zero.
        QTest::newRow("half cent away from zero")
            << 0.25 << QList<PricingRule>{rule(R"({"target_scope":"all","discount_value":50})")} << kHappyHour
            << 0.13;
        // The three rules give 8, 6.50 and 9. The lowest sits in the middle, so taking the first
        // or the last rule would fail.
        QTest::newRow("lowest of two wins")
            << 10.0
            << QList<
                   PricingRule>{all20,
                                rule(
                                    R"({"target_scope":"all","discount_type":"fixed_amount","discount_value":3.5})"),
                                rule(R"({"target_scope":"all","discount_value":10})")}
            << kHappyHour << 6.5;
        // Each rule starts from the base: 20 % then 20 % is 8, not 6.40.
        QTest::newRow("rules do not stack") << 10.0 << QList<PricingRule>{all20, all20} << kHappyHour << 8.0;
        // A fixed price of 12 would raise the price, so the rule has no effect; rounding the base
        // would show up as 10.00.
        QTest::newRow("not lower keeps base unrounded")
            << 9.999
            << QList<PricingRule>{rule(
                   R"({"target_scope":"all","discount_type":"fixed_price","discount_value":12})")}
            << kHappyHour << 9.999;
        QTest::newRow("fixed price 0 on a priced product")
            << 4.0
            << QList<PricingRule>{rule(
                   R"({"target_scope":"all","discount_type":"fixed_price","discount_value":0})")}
            << kHappyHour << 0.0;
        // A free product stays free: the fixed price of 5 does not raise it.
        QTest::newRow("base 0 with an active fixed price")
            << 0.0
            << QList<PricingRule>{rule(
                   R"({"target_scope":"all","discount_type":"fixed_price","discount_value":5})")}
            << kHappyHour << 0.0;
        QTest::newRow("negative base") << -3.0 << QList<PricingRule>{all20} << kHappyHour << 0.0;
        QTest::newRow("not a number") << std::nan("") << QList<PricingRule>{all20} << kHappyHour << 0.0;
        QTest::newRow("other product")
            << 10.0
            << QList<PricingRule>{rule(
                   R"({"target_scope":"product","target_product_id":99,"discount_value":50})")}
            << kHappyHour << 10.0;
        // The target id is text here and the product's id is a number; both mean 7.
        QTest::newRow("this product")
            << 10.0
            << QList<PricingRule>{rule(
                   R"({"target_scope":"product","target_product_id":"7","discount_value":50})")}
            << kHappyHour << 5.0;
        QTest::newRow("category") << 10.0
                                  << QList<PricingRule>{rule(
                                         R"({"target_category":" boissons ","discount_value":10})")}
                                  << kHappyHour << 9.0;
        QTest::newRow("switched off")
            << 10.0 << QList<PricingRule>{rule(R"({"target_scope":"all","discount_value":20,"is_active":0})")}
            << kHappyHour << 10.0;
        // 10 May 2024 is day 5 of a week that starts on Monday, so a rule for days 6 and 7 does
        // not apply, although the hour is inside the window.
        QTest::newRow("other weekday")
            << 10.0
            << QList<PricingRule>{rule(R"({"target_scope":"all","discount_value":20,"days_of_week":[6,7]})")}
            << kHappyHour << 10.0;
    }
    void price() {
        QFETCH(double, base);
        QFETCH(QList<PricingRule>, rules);
        QFETCH(QDateTime, now);
        QFETCH(double, expected);
        const double got = EffectivePrice::forProduct(product(7, base), rules, now);
        // QCOMPARE tolerates far less than a cent: an unrounded price fails.
        QCOMPARE(got, expected);
    }
};

QTEST_GUILESS_MAIN(TestEffectivePrice)
#include "tst_effectiveprice.moc"
