#include "models/catalogue/PricingRule.h"

#include "models/catalogue/Product.h"
#include "utils/MapReader.h"
#include "utils/ZelvoClock.h"

#include <QJsonArray>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QList<int> everyDay{1, 2, 3, 4, 5, 6, 7};

// Weekdays of a list: each item read as an integer (numeric text too, 0 when
// it is not one), keeping 1..7 in order with repeats.
QList<int> weekdaysOf(const FieldList &items) {
    QList<int> days;
    for (const FieldValue &item : items) {
        const qint64 day = mapread::integerOrIntegerText(item).value_or(0);
        if (day >= 1 && day <= 7) days.append(int(day));
    }
    return days;
}

// days_json (JSON text) wins over days_of_week (a list); anything unreadable
// means every day rather than no day at all.
QList<int> readDays(const FieldMap &map) {
    const FieldValue json = mapread::get(map, "days_json"_L1);
    if (json.isString() && !json.toString().trimmed().isEmpty()) {
        const NestedJson nested(json);
        const FieldValue &decoded = nested.value();
        return decoded.isArray() ? weekdaysOf(decoded.toArray()) : everyDay;
    }
    const FieldValue list = mapread::get(map, "days_of_week"_L1);
    if (list.isArray()) return weekdaysOf(list.toArray());
    return everyDay;
}

QString folded(const QString &text) { return text.trimmed().toLower(); }

} // namespace

PricingRule PricingRule::fromFields(const FieldMap &map) {
    using mapread::get;
    const PricingRule d;
    PricingRule r;
    r._discountType = mapread::textOr(get(map, "discount_type"_L1), d._discountType);
    r._discountValue =
        mapread::numberOr(get(map, "discount_value"_L1), d._discountValue, "discount_value"_L1);
    r._targetScope = mapread::textOr(get(map, "target_scope"_L1), d._targetScope);
    r._targetCategory = mapread::optText(get(map, "target_category"_L1));
    r._targetProductId = mapread::integerOrIntegerText(get(map, "target_product_id"_L1));
    r._days = readDays(map);
    r._startTime = mapread::textOr(get(map, "start_time"_L1), d._startTime);
    r._endTime = mapread::textOr(get(map, "end_time"_L1), d._endTime);
    r._isActive = mapread::flagFalseOnlyForFalse(get(map, "is_active"_L1), true);
    // Not used for pricing (the lowest price wins), but a priority that is not
    // a number means the rule is malformed.
    mapread::numberOr(get(map, "priority"_L1), 0, "priority"_L1);
    return r;
}

QList<int> PricingRule::_everyDay() { return everyDay; }

int PricingRule::_parseMinutes(const QString &time) {
    const QStringList pieces = time.split(QLatin1Char(':'));
    // The master's time columns come back as "HH:MM:SS" as well as "HH:MM":
    // seconds never matter to a daily window, so they are ignored rather than
    // turning a 17:00:00 happy hour into one that starts at midnight.
    if (pieces.size() != 2 && pieces.size() != 3) return 0;
    const qint64 hour = mapread::parseIntegerText(pieces.at(0)).value_or(0);
    const qint64 minute = mapread::parseIntegerText(pieces.at(1)).value_or(0);
    return int(std::clamp<qint64>(hour, 0, 23) * 60 + std::clamp<qint64>(minute, 0, 59));
}

bool PricingRule::isActiveAt(const QDateTime &localTime) const {
    if (!_isActive || !localTime.isValid()) return false;
    // The window is wall-clock time of the restaurant, whatever zone the
    // moment was given in.
    const QDateTime local = localTime.toLocalTime();
    if (!_days.isEmpty() && !_days.contains(local.date().dayOfWeek())) return false;
    const QTime t = local.time();
    const int now = t.hour() * 60 + t.minute();
    const int start = _parseMinutes(_startTime);
    const int end = _parseMinutes(_endTime);
    if (start > end) return now >= start || now < end;
    return start <= now && now < end;
}

bool PricingRule::isActiveNow() const { return isActiveAt(ZelvoClock::now()); }

bool PricingRule::matchesProduct(const QString &category, qint64 productId) const {
    if (_targetScope == u"all") return true;
    if (_targetScope == u"product") return _targetProductId && *_targetProductId == productId;
    if (_targetScope == u"category") {
        const QString target = folded(_targetCategory.value_or(QString()));
        return !target.isEmpty() && folded(category) == target;
    }
    return false;
}

bool PricingRule::matchesProduct(const Product &product) const {
    return matchesProduct(product.category(), product.id());
}

double PricingRule::applyToPrice(double price) const {
    if (!(price > 0)) return 0;
    double candidate;
    if (_discountType == u"fixed_price") {
        candidate = _discountValue;
    } else if (_discountType == u"fixed_amount") {
        candidate = price - _discountValue;
    } else {
        const double percent = std::clamp(_discountValue, 0.0, 100.0);
        candidate = price * (1 - percent / 100);
    }
    return std::clamp(candidate, 0.0, price);
}
