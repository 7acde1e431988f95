#include "models/catalogue/ComboMenu.h"

#include "utils/MapReader.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// The map items of a list read as slots, other items skipped; a slot that
// fails to read throws.
QList<ComboSlot> slotsOf(const FieldList &items) {
    QList<ComboSlot> result;
    for (const FieldValue &item : items) {
        if (item.isObject()) result.append(ComboSlot::fromFields(item.toObject()));
    }
    return result;
}

// slots_json (JSON text) wins over slots (a list). The text form is the
// master's own encoding, so anything wrong inside it leaves the menu without
// slots rather than losing the whole menu.
QList<ComboSlot> readSlots(const FieldMap &map) {
    const FieldValue json = mapread::get(map, "slots_json"_L1);
    if (json.isString() && !json.toString().trimmed().isEmpty()) {
        const NestedJson nested(json);
        const FieldValue &decoded = nested.value();
        if (!decoded.isArray()) return {};
        try {
            return slotsOf(decoded.toArray());
        } catch (const MapReadError &) {
            return {};
        }
    }
    const FieldValue list = mapread::get(map, "slots"_L1);
    if (list.isArray()) return slotsOf(list.toArray());
    return {};
}

} // namespace

ComboMenu ComboMenu::fromFields(const FieldMap &map) {
    using mapread::get;
    const ComboMenu d;
    ComboMenu m;
    m._id = mapread::textOr(get(map, "id"_L1), d._id);
    m._name = mapread::textOr(get(map, "name"_L1), d._name);
    m._category = mapread::textOr(get(map, "category"_L1), d._category);
    m._priceTtc = mapread::numberOr(get(map, "price_ttc"_L1), d._priceTtc, "price_ttc"_L1);
    m._vatRate = mapread::numberOr(get(map, "vat_rate"_L1), d._vatRate, "vat_rate"_L1);
    m._imagePath = mapread::optText(get(map, "image_path"_L1));
    m._comboSlots = readSlots(map);
    m._isActive = mapread::flagFalseOnlyForFalse(get(map, "is_active"_L1), true);
    return m;
}
