// The open-tab store: for each table its lines, its header and its version,
// and the reader of the lines the master sends for a tab or after a write.
#include "ZelvoSatelliteClient.h"

#include "ClientLog.h"

#include "utils/MapReader.h"

namespace {

const QString kTableId = QStringLiteral("table_id");
const QString kId = QStringLiteral("id");
const QString kItems = QStringLiteral("items");
const QString kItemsJson = QStringLiteral("items_json");
const QString kTabVersion = QStringLiteral("tab_version");
const QString kOpenTableVersions = QStringLiteral("open_table_versions");
const QString kProductId = QStringLiteral("product_id");
const QString kProductRef = QStringLiteral("product_ref");
const QString kProductLabel = QStringLiteral("product_label");
const QString kProductCategory = QStringLiteral("product_category");
const QString kUnitPriceTtc = QStringLiteral("unit_price_ttc");
const QString kQuantity = QStringLiteral("quantity");
const QString kVatRate = QStringLiteral("vat_rate");
const QString kIsService = QStringLiteral("is_service");

// Product id to its position in the catalogue; of two products with one id
// the later one wins.
using ProductIndex = QHash<qint64, qsizetype>;

ProductIndex indexProducts(const QList<Product> &products) {
    ProductIndex index;
    index.reserve(products.size());
    for (qsizetype i = 0; i < products.size(); ++i) index.insert(products.at(i).id(), i);
    return index;
}

// Stands in for a product the catalogue does not have (yet), so that the line
// keeps its label and price. A vat_rate or is_service of the wrong kind fails
// the whole list: the line cannot be priced.
Product placeholderProduct(const QJsonObject &line, qint64 productId, double unitPrice) {
    Product::Fields f;
    f.id = productId;
    const QJsonValue ref = line.value(kProductRef);
    f.ref = mapread::isAbsent(ref) ? QStringLiteral("ITEM-") + QString::number(productId)
                                   : mapread::textForm(ref);
    f.label = mapread::textOr(line.value(kProductLabel), QStringLiteral("Article"));
    f.priceTtc = unitPrice;
    f.priceHt = unitPrice;
    f.vatRate = mapread::numberOr(line.value(kVatRate), 0, kVatRate);
    f.isService = mapread::integerOr(line.value(kIsService), 1, kIsService);
    f.category = mapread::textOr(line.value(kProductCategory), QStringLiteral("Général"));
    return Product(std::move(f));
}

QList<CartItem> readLines(const QJsonArray &lines, const QList<Product> &products, const ProductIndex &index,
                          QList<QJsonObject> *unreadable) {
    QList<CartItem> out;
    out.reserve(lines.size());
    for (const QJsonValue &element : lines) {
        if (!element.isObject()) continue;
        const QJsonObject raw = element.toObject();
        QJsonObject line = raw;
        const qint64 productId = mapread::truncatedIntegerOrIntegerText(line.value(kProductId)).value_or(0);
        const QJsonValue priceValue = line.value(kUnitPriceTtc);
        const QJsonValue quantityValue = line.value(kQuantity);
        const double unitPrice = mapread::lenientOptNumber(priceValue).value_or(0);
        const double quantity = mapread::lenientOptNumber(quantityValue).value_or(1);
        // The order-line reader takes numbers only; a number already there is
        // left as it is (same value, no copy of the line).
        if (!quantityValue.isDouble()) line.insert(kQuantity, quantity);
        if (!priceValue.isDouble()) line.insert(kUnitPriceTtc, unitPrice);

        const auto found = index.constFind(productId);
        std::optional<Product> placeholder;
        if (found == index.constEnd()) placeholder = placeholderProduct(line, productId, unitPrice);
        const Product &product = placeholder ? *placeholder : products.at(*found);
        try {
            out.append(CartItem::fromMap(line, product));
        } catch (const std::exception &e) {
            clientDebug(QStringLiteral("CartItem parse skipped: ") + QString::fromUtf8(e.what()));
            // Kept as sent: the next whole-list write of the table carries it
            // back, so the master does not delete a line nobody here could see.
            if (unreadable) unreadable->append(raw);
        }
    }
    return out;
}

// One open tab read completely before anything is stored.
struct OpenTabEntry {
    QString tableId;
    QList<CartItem> lines;
    QList<QJsonObject> unreadableLines;
    QJsonObject header;
    std::optional<qint64> version;
    std::optional<QJsonObject> nestedVersions;
};

std::optional<OpenTabEntry> readOpenTab(const QJsonObject &tab, const QList<Product> &products,
                                        const ProductIndex &index) {
    std::optional<QString> tableId = mapread::trimmedText(tab.value(kTableId));
    if (!tableId) tableId = mapread::trimmedText(tab.value(kId));
    if (!tableId) return std::nullopt;

    OpenTabEntry entry;
    entry.tableId = *tableId;
    QJsonValue source = tab.value(kItems);
    if (mapread::isAbsent(source)) {
        const QJsonValue text = tab.value(kItemsJson);
        source = mapread::isAbsent(text) ? QJsonValue(QJsonValue::Undefined)
                                         : mapread::decodeJson(mapread::textForm(text));
    }
    if (source.isArray()) entry.lines = readLines(source.toArray(), products, index, &entry.unreadableLines);

    entry.header = tab;
    entry.header.remove(kItems);
    entry.header.remove(kItemsJson);
    if (const auto version = mapread::integerOrIntegerText(tab.value(kTabVersion)); version && *version > 0) {
        entry.version = version;
    }
    if (const QJsonValue nested = tab.value(kOpenTableVersions); nested.isObject())
        entry.nestedVersions = nested.toObject();
    return entry;
}

struct OpenTabMaps {
    QHash<QString, QList<CartItem>> &items;
    QHash<QString, QJsonObject> &headers;
    QHash<QString, qint64> &versions;
    QHash<QString, QList<QJsonObject>> &unreadable;
};

void storeOpenTab(const OpenTabMaps &maps, OpenTabEntry &&entry) {
    maps.items.insert(entry.tableId, std::move(entry.lines));
    maps.headers.insert(entry.tableId, std::move(entry.header));
    if (entry.unreadableLines.isEmpty()) {
        maps.unreadable.remove(entry.tableId);
    } else {
        maps.unreadable.insert(entry.tableId, std::move(entry.unreadableLines));
    }
    // A tab without a usable version keeps the one already stored.
    if (entry.version) maps.versions.insert(entry.tableId, *entry.version);
}

} // namespace

void ZelvoSatelliteClient::_upsertOpenTab(const QJsonObject &tab) {
    // Everything is read first: a line that fails the whole tab leaves the
    // table's tab as it was.
    std::optional<OpenTabEntry> entry = readOpenTab(tab, _products, indexProducts(_products));
    if (!entry) return;
    const std::optional<QJsonObject> nested = entry->nestedVersions;
    storeOpenTab({_openTableItems, _openTabHeaders, _openTableVersions, _unreadableTabLines},
                 std::move(*entry));
    if (nested) _mergeOpenTableVersions(_openTableVersions, *nested);
}

void ZelvoSatelliteClient::_replaceOpenTabs(const QJsonArray &tabs) {
    // Built aside and stored together: a failure part-way must not leave the
    // tabs emptied or partial with their versions gone, or the next whole-list
    // write would go out without its base version and overwrite another
    // terminal's lines.
    QHash<QString, QList<CartItem>> items;
    QHash<QString, QJsonObject> headers;
    QHash<QString, qint64> versions;
    QHash<QString, QList<QJsonObject>> unreadable;
    items.reserve(tabs.size());
    headers.reserve(tabs.size());
    versions.reserve(tabs.size());
    const ProductIndex index = indexProducts(_products);
    const OpenTabMaps maps{items, headers, versions, unreadable};
    for (const QJsonValue &v : tabs) {
        if (!v.isObject()) continue;
        std::optional<OpenTabEntry> entry = readOpenTab(v.toObject(), _products, index);
        if (!entry) continue;
        const std::optional<QJsonObject> nested = entry->nestedVersions;
        storeOpenTab(maps, std::move(*entry));
        if (nested) _mergeOpenTableVersions(versions, *nested);
    }
    _openTableItems = std::move(items);
    _openTabHeaders = std::move(headers);
    _openTableVersions = std::move(versions);
    _unreadableTabLines = std::move(unreadable);
}

QList<CartItem> ZelvoSatelliteClient::_parseCartItemsList(const QJsonArray &lines) const {
    return _parseCartItemsList(lines, nullptr);
}

QList<CartItem> ZelvoSatelliteClient::_parseCartItemsList(const QJsonArray &lines,
                                                          QList<QJsonObject> *unreadable) const {
    return readLines(lines, _products, indexProducts(_products), unreadable);
}

void ZelvoSatelliteClient::_mergeOpenTableVersions(QHash<QString, qint64> &versions, const QJsonObject &map) {
    // Only added or overwritten, never removed.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const QString tableId = it.key().trimmed();
        const std::optional<qint64> version = mapread::integerOrIntegerText(it.value());
        if (!tableId.isEmpty() && version && *version > 0) versions.insert(tableId, *version);
    }
}
