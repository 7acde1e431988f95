#include "models/catalogue/PosCategory.h"

#include "utils/MapReader.h"

#include <utility>

PosCategory::PosCategory(QString name, qint64 displayOrder)
    : _name(std::move(name))
    , _displayOrder(displayOrder) {}

PosCategory PosCategory::fromMap(const QJsonObject &m) {
    const QJsonValue order = mapread::get(m, QStringLiteral("display_order"));
    // Only a real number orders a category; a numeric text does not count.
    const qint64 displayOrder =
        mapread::isNumber(order) ? mapread::integerOr(order, 0, QStringLiteral("display_order")) : 0;
    return PosCategory(mapread::textOr(mapread::get(m, QStringLiteral("name")), QString()), displayOrder);
}
