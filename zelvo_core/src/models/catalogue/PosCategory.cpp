#include "models/catalogue/PosCategory.h"

#include "utils/MapReader.h"

#include <utility>

using namespace Qt::StringLiterals;

PosCategory::PosCategory(QString name, qint64 displayOrder)
    : _name(std::move(name))
    , _displayOrder(displayOrder) {}

PosCategory PosCategory::fromFields(const FieldMap &m) {
    const FieldValue order = mapread::get(m, "display_order"_L1);
    // Only a real number orders a category; a numeric text does not count.
    const qint64 displayOrder =
        mapread::isNumber(order) ? mapread::integerOr(order, 0, "display_order"_L1) : 0;
    return PosCategory(mapread::textOr(mapread::get(m, "name"_L1), QString()), displayOrder);
}
