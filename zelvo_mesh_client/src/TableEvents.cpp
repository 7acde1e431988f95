// Pushed changes of one table, one open tab and the catalogue, applied in
// place of a full snapshot. None of them notifies: the dispatcher (or the table
// operation that called it) does, once.
#include "ZelvoSatelliteClient.h"

#include "utils/MapReader.h"

using namespace Qt::StringLiterals;

namespace {

const QString kFloors = QStringLiteral("floors");
const QString kTables = QStringLiteral("tables");
const QString kTable = QStringLiteral("table");
const QString kId = QStringLiteral("id");
const QString kTableId = QStringLiteral("table_id");
const QString kModifierGroups = QStringLiteral("modifier_groups");
const QString kRef = QStringLiteral("ref");
const QString kLabel = QStringLiteral("label");

// Starts a task without waiting for it; the coroutine runs on to its end.
template <typename T> void startWithoutWaiting(QCoro::Task<T> &&task) {
    [[maybe_unused]] auto dropped = std::move(task);
}

} // namespace

void ZelvoSatelliteClient::_applyTableUpdated(const QJsonValue &payload) {
    if (!payload.isObject()) return;
    const QJsonObject map = payload.toObject();
    // Lists make it a partial snapshot: every snapshot key it holds applies.
    if (map.value(kFloors).isArray() || map.value(kTables).isArray()) {
        _applySnapshot(map);
        return;
    }
    const QJsonValue nested = map.value(kTable);
    const QJsonObject tableMap = nested.isObject() ? nested.toObject() : map;
    if (mapread::textForm(tableMap.value(kId)).isEmpty()) return;

    const RestaurantTable table = RestaurantTable::fromMap(tableMap);
    qsizetype at = -1;
    for (qsizetype i = 0; i < _tables.size(); ++i) {
        if (_tables.at(i).id() == table.id()) {
            at = i;
            break;
        }
    }
    if (at >= 0) {
        _tables[at] = table;
    } else {
        _tables.append(table);
    }
    // A table that comes back free has nothing waiting at the pass any more.
    if (table.status() == TableStatus::free) _readyAlertTableIds.remove(table.id());
}

void ZelvoSatelliteClient::_deleteOpenTab(const QJsonObject &payload) {
    QString tableId = mapread::textForm(payload.value(kTableId)).trimmed();
    if (tableId.isEmpty()) {
        const QString tabId = mapread::textForm(payload.value(kId)).trimmed();
        if (tabId.isEmpty()) return;
        // The tab may be named by its own id rather than its table's.
        for (auto it = _openTabHeaders.constBegin(); it != _openTabHeaders.constEnd(); ++it) {
            if (it.key() == tabId || mapread::textForm(it.value().value(kId)) == tabId) {
                tableId = it.key();
                break;
            }
        }
        if (tableId.isEmpty()) return;
    }
    _openTableItems.remove(tableId);
    _openTabHeaders.remove(tableId);
    _openTableVersions.remove(tableId);
    _unreadableTabLines.remove(tableId);
    _readyAlertTableIds.remove(tableId);
}

void ZelvoSatelliteClient::_applyModifiersUpdated(const QJsonValue &payload) {
    QJsonArray groups;
    if (payload.isArray()) {
        groups = payload.toArray();
    } else if (payload.isObject() && payload.toObject().value(kModifierGroups).isArray()) {
        groups = payload.toObject().value(kModifierGroups).toArray();
    } else {
        return;
    }
    _modifierGroups = _parseModifierGroups(groups);
}

void ZelvoSatelliteClient::_applyStockUpdated(const QJsonObject &payload) {
    // Only the boolean true asks for a catalogue refresh (1 or "true" do not).
    if (mapread::flagTrueOnlyForTrue(payload.value(QStringLiteral("refreshCatalog"))) ||
        mapread::flagTrueOnlyForTrue(payload.value(QStringLiteral("refresh_catalog")))) {
        startWithoutWaiting(refreshSnapshot());
        return;
    }
    const std::optional<qint64> productId =
        mapread::integerOrIntegerText(mapread::first(payload, {"productId"_L1, "product_id"_L1}));
    const std::optional<QString> refText = mapread::optText(payload.value(kRef));
    const QString ref = refText ? refText->trimmed() : QString();
    const bool byRef = !ref.isEmpty();
    if (!productId && !byRef) return;

    const std::optional<double> stock =
        mapread::lenientOptNumber(mapread::first(payload, {"stockReel"_L1, "newStock"_L1, "stock_reel"_L1}));
    const std::optional<double> priceTtc =
        mapread::lenientOptNumber(mapread::first(payload, {"priceTtc"_L1, "price_ttc"_L1}));
    const std::optional<double> priceHt =
        mapread::lenientOptNumber(mapread::first(payload, {"priceHt"_L1, "price_ht"_L1}));
    // An empty label is a value.
    const std::optional<QString> label = mapread::optText(payload.value(kLabel));

    QList<Product> products = _products;
    for (qsizetype i = 0; i < products.size(); ++i) {
        const Product &p = products.at(i);
        const bool matches = (productId && p.id() == *productId) || (byRef && p.ref() == ref);
        if (!matches) continue;
        // Both prices as given: neither is derived from the other.
        products[i] =
            p.copyWith({.label = label, .priceHt = priceHt, .priceTtc = priceTtc, .stockReel = stock});
    }
    _products = std::move(products);
}

void ZelvoSatelliteClient::_applyProduct86Updated(const QJsonObject &payload) {
    const std::optional<qint64> productId =
        mapread::integerOrIntegerText(mapread::first(payload, {"product_id"_L1, "productId"_L1}));
    if (!productId || *productId <= 0) return;
    // Without either key the mark is cleared.
    const bool mark = mapread::flagOneOrTrue(payload.value(QStringLiteral("is_86"))) ||
                      mapread::flagOneOrTrue(payload.value(QStringLiteral("is86")));
    bool matched = false;
    QList<Product> products = _products;
    for (qsizetype i = 0; i < products.size(); ++i) {
        if (products.at(i).id() != *productId) continue;
        products[i] = products.at(i).copyWith({.is86 = mark});
        matched = true;
    }
    if (matched) _products = std::move(products);
}
