#pragma once

#include "utils/FieldValue.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

class Product;

// A timed promotion (a happy hour) defined by the master: on chosen weekdays,
// inside a daily window, it lowers the price of all products, of one product
// or of one category, by a percentage, by an amount or to a fixed price. Read
// only; the terminal never writes it back.
class PricingRule {
public:
    // An empty map: active every day from 17:00 to 20:00, "percent" 0, scope
    // "category" with no category (so it matches nothing).
    PricingRule() = default;

    // Throws MapReadError when discount_value or priority is not a number.
    static PricingRule fromMap(const QJsonObject &map) { return fromFields(map); }
    // The one reader, over either reader's view of the map.
    static PricingRule fromFields(const FieldMap &map);

    // "percent" (any other text counts as percent), "fixed_amount" or "fixed_price".
    const QString &discountType() const { return _discountType; }
    double discountValue() const { return _discountValue; }
    // "all", "product" or "category"; any other text matches no product.
    const QString &targetScope() const { return _targetScope; }
    const std::optional<QString> &targetCategory() const { return _targetCategory; }
    std::optional<qint64> targetProductId() const { return _targetProductId; }
    // Weekdays 1 = Monday .. 7 = Sunday, repeats kept; empty means every day.
    const QList<int> &days() const { return _days; }
    const QString &startTime() const { return _startTime; }
    // Excluded: the window closes at the start of this minute.
    const QString &endTime() const { return _endTime; }
    bool isActive() const { return _isActive; }

    // Whether the rule applies at a local date-time. Seconds are ignored; a
    // window whose start is after its end runs across midnight, and the
    // weekday tested is always that of the moment itself.
    bool isActiveAt(const QDateTime &localTime) const;
    // isActiveAt for ZelvoClock::now().
    bool isActiveNow() const;

    bool matchesProduct(const QString &category, qint64 productId) const;
    bool matchesProduct(const Product &product) const;

    // The promotional price of a tax-included price, kept within 0..price and
    // not rounded (the caller rounds the price it finally keeps).
    double applyToPrice(double price) const;

    friend bool operator==(const PricingRule &, const PricingRule &) = default;

private:
    // Minutes since midnight of "HH:MM" (a trailing ":SS" is ignored); any
    // other shape reads as midnight. Hours clamp to 0..23, minutes to 0..59.
    static int _parseMinutes(const QString &time);
    // Monday to Sunday.
    static QList<int> _everyDay();

    QString _discountType = QStringLiteral("percent");
    double _discountValue = 0;
    QString _targetScope = QStringLiteral("category");
    std::optional<QString> _targetCategory;
    std::optional<qint64> _targetProductId;
    QList<int> _days = _everyDay();
    QString _startTime = QStringLiteral("17:00");
    QString _endTime = QStringLiteral("20:00");
    bool _isActive = true;
};
