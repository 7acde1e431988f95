#include "models/catalogue/ComboMenu.h"

#include "utils/MapReader.h"

#include <QJsonArray>

namespace {

// The map items of a list read as slots, other items skipped; a slot that
// fails to read throws.
QList<ComboSlot> slotsOf(const QJsonArray &items) {
    QList<ComboSlot> result;
    for (const QJsonValue &item : items) {
        if (item.isObject()) result.append(ComboSlot::fromMap(item.toObject()));
    }
    return result;
}

// slots_json (JSON text) wins over slots (a list). The text form is the
// master's own encoding, so anything wrong inside it leaves the menu without
// slots rather than losing the whole menu.
QList<ComboSlot> readSlots(const QJsonObject &map) {
    const QJsonValue json = mapread::get(map, QStringLiteral("slots_json"));
    if (json.isString() && !json.toString().trimmed().isEmpty()) {
        const QJsonValue decoded = mapread::decodeJson(json.toString());
        if (!decoded.isArray()) return {};
        try {
            return slotsOf(decoded.toArray());
        } catch (const MapReadError &) {
            return {};
        }
    }
    const QJsonValue list = mapread::get(map, QStringLiteral("slots"));
    if (list.isArray()) return slotsOf(list.toArray());
    return {};
}

} // namespace

ComboMenu ComboMenu::fromMap(const QJsonObject &map) {
    using mapread::get;
    const ComboMenu d;
    ComboMenu m;
    m._id = mapread::textOr(get(map, QStringLiteral("id")), d._id);
    m._name = mapread::textOr(get(map, QStringLiteral("name")), d._name);
    m._category = mapread::textOr(get(map, QStringLiteral("category")), d._category);
    m._priceTtc =
        mapread::numberOr(get(map, QStringLiteral("price_ttc")), d._priceTtc, QStringLiteral("price_ttc"));
    m._vatRate =
        mapread::numberOr(get(map, QStringLiteral("vat_rate")), d._vatRate, QStringLiteral("vat_rate"));
    m._imagePath = mapread::optText(get(map, QStringLiteral("image_path")));
    m._comboSlots = readSlots(map);
    m._isActive = mapread::flagFalseOnlyForFalse(get(map, QStringLiteral("is_active")), true);
    return m;
}
