#include "state/TableEvents.h"

#include "state/OpenTabReader.h"
#include "state/SnapshotApplier.h"

#include "utils/MapReader.h"

using namespace Qt::StringLiterals;

namespace masterstate {

StateChange applyTableUpdated(MasterState &state, const FieldValue &payload) {
    if (!payload.isObject()) return {};
    const FieldMap map = payload.toObject();
    // Lists make it a partial snapshot: every snapshot key it holds applies.
    if (map.value("floors"_L1).isArray() || map.value("tables"_L1).isArray())
        return applySnapshotFields(state, map);

    const FieldValue nested = map.value("table"_L1);
    const FieldMap tableMap = nested.isObject() ? nested.toObject() : map;
    if (mapread::textForm(tableMap.value("id"_L1)).isEmpty()) return {};

    const RestaurantTable table = RestaurantTable::fromFields(tableMap);
    const bool known = state.tableIndexOf(table.id()) >= 0;
    state.upsertTable(table);
    // A table that comes back free has nothing waiting at the pass any more.
    if (table.status() == TableStatus::free) state.removeReadyAlert(table.id());
    StateChange change;
    // A new table moves the floor plan; a known one changed only itself.
    if (known) change.onlyTables = QStringList{table.id()};
    return change;
}

StateChange applyOpenTabUpdated(MasterState &state, const FieldValue &payload) {
    // Everything is read first: a line that fails the whole tab leaves the
    // table's tab as it was.
    std::optional<OpenTab> tab = readOpenTab(payload.toObject(), state);
    if (tab) state.putOpenTab(std::move(*tab));
    return {};
}

StateChange applyOpenTabDeleted(MasterState &state, const FieldValue &payload) {
    const FieldMap map = payload.toObject();
    QString tableId = mapread::textForm(map.value("table_id"_L1)).trimmed();
    if (tableId.isEmpty()) {
        const QString tabId = mapread::textForm(map.value("id"_L1)).trimmed();
        if (tabId.isEmpty()) return {};
        // The tab may be named by its own id rather than its table's.
        const QHash<QString, QJsonObject> &headers = state.openTabHeaders();
        for (auto it = headers.constBegin(); it != headers.constEnd(); ++it) {
            if (it.key() == tabId || mapread::textForm(it.value().value("id"_L1)) == tabId) {
                tableId = it.key();
                break;
            }
        }
        if (tableId.isEmpty()) return {};
    }
    state.removeOpenTab(tableId);
    state.removeReadyAlert(tableId);
    return {};
}

StateChange applyModifiersUpdated(MasterState &state, const FieldValue &payload) {
    FieldList groups;
    if (payload.isArray()) {
        groups = payload.toArray();
    } else if (payload.isObject() && payload.toObject().value("modifier_groups"_L1).isArray()) {
        groups = payload.toObject().value("modifier_groups"_L1).toArray();
    } else {
        return {};
    }
    state.setModifierGroups(readModifierGroups(groups));
    return {};
}

StateChange applyStockUpdated(MasterState &state, const FieldValue &payload) {
    const FieldMap map = payload.toObject();
    StateChange change;
    // Only the boolean true asks for a catalogue refresh (1 or "true" do not).
    if (mapread::flagTrueOnlyForTrue(map.value("refreshCatalog"_L1)) ||
        mapread::flagTrueOnlyForTrue(map.value("refresh_catalog"_L1))) {
        change.refreshRequested = true;
        return change;
    }
    const std::optional<qint64> productId =
        mapread::integerOrIntegerText(mapread::first(map, {"productId"_L1, "product_id"_L1}));
    const std::optional<QString> refText = mapread::optText(map.value("ref"_L1));
    const QString ref = refText ? refText->trimmed() : QString();
    const bool byRef = !ref.isEmpty();
    if (!productId && !byRef) return change;

    const std::optional<double> stock =
        mapread::lenientOptNumber(mapread::first(map, {"stockReel"_L1, "newStock"_L1, "stock_reel"_L1}));
    const std::optional<double> priceTtc =
        mapread::lenientOptNumber(mapread::first(map, {"priceTtc"_L1, "price_ttc"_L1}));
    const std::optional<double> priceHt =
        mapread::lenientOptNumber(mapread::first(map, {"priceHt"_L1, "price_ht"_L1}));
    // An empty label is a value.
    const std::optional<QString> label = mapread::optText(map.value("label"_L1));

    const QList<Product> &products = state.products();
    for (qsizetype i = 0; i < products.size(); ++i) {
        const Product &p = products.at(i);
        const bool matches = (productId && p.id() == *productId) || (byRef && p.ref() == ref);
        if (!matches) continue;
        // Both prices as given: neither is derived from the other.
        state.replaceProduct(
            i, p.copyWith({.label = label, .priceHt = priceHt, .priceTtc = priceTtc, .stockReel = stock}));
    }
    return change;
}

StateChange applyProduct86Updated(MasterState &state, const FieldValue &payload) {
    const FieldMap map = payload.toObject();
    const std::optional<qint64> productId =
        mapread::integerOrIntegerText(mapread::first(map, {"product_id"_L1, "productId"_L1}));
    if (!productId || *productId <= 0) return {};
    // Without either key the mark is cleared.
    const bool mark =
        mapread::flagOneOrTrue(map.value("is_86"_L1)) || mapread::flagOneOrTrue(map.value("is86"_L1));
    const QList<Product> &products = state.products();
    for (qsizetype i = 0; i < products.size(); ++i) {
        if (products.at(i).id() == *productId)
            state.replaceProduct(i, products.at(i).copyWith({.is86 = mark}));
    }
    return {};
}

StateChange applyVisualIdentityUpdated(MasterState &state, const FieldValue &payload) {
    const FieldMap map = payload.toObject();
    state.setVisualIdentity(RestaurantVisualIdentity::fromFields(map));
    StateChange change;
    if (const FieldValue manifest = map.value("media_manifest"_L1); manifest.isArray())
        change.mediaManifest = manifest.toArray().toJsonArray();
    return change;
}

} // namespace masterstate
