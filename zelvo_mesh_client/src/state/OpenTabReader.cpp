/*
 * Turns a tab as the master sent it into an OpenTab, and keeps such tabs in per-table maps. The
 * tab reader finds the table id, hands the lines to the line reader, which matches them with the
 * catalogue in the state, and keeps the rest as a header. Reading touches neither the state nor
 * the store; OpenTabs::put later spreads a finished tab over the maps. A header kept as text stays
 * unparsed until the headers are asked for.
 */
#include "state/OpenTabReader.h"

#include "state/StateLog.h"

#include "utils/MapReader.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

// Stands in for a product the catalogue does not have (yet), so that the line
// keeps its label and price.
Product placeholderProduct(const FieldMap &line, qint64 productId, double unitPrice) {
    Product::Fields f;
    f.id = productId;
    const FieldValue ref = mapread::get(line, "product_ref"_L1);
    // Product 42 without a reference gets "ITEM-42".
    f.ref = mapread::isAbsent(ref) ? QStringLiteral("ITEM-") + QString::number(productId)
                                   : mapread::textForm(ref);
    f.label = mapread::textOr(mapread::get(line, "product_label"_L1), QStringLiteral("Article"));
    // Both prices take the line's unit price; no tax is split off, even when vat_rate is set.
    f.priceTtc = unitPrice;
    f.priceHt = unitPrice;
    f.vatRate = mapread::numberOr(mapread::get(line, "vat_rate"_L1), 0, "vat_rate"_L1);
    f.isService = mapread::integerOr(mapread::get(line, "is_service"_L1), 1, "is_service"_L1);
    f.category = mapread::textOr(mapread::get(line, "product_category"_L1), QStringLiteral("Général"));
    return Product(std::move(f));
}

} // namespace

namespace masterstate {

QList<CartItem> readCartLines(const QJsonArray &lines, const MasterState &state,
                              QList<QJsonObject> *unreadable) {
    return readCartLines(FieldList(lines), state, unreadable);
}

QList<CartItem> readCartLines(const FieldList &lines, const MasterState &state,
                              QList<QJsonObject> *unreadable) {
    const QList<Product> &products = state.products();
    const QHash<qint64, qsizetype> &index = state.productIndex();
    QList<CartItem> out;
    out.reserve(lines.size());
    for (const FieldValue &element : lines) {
        // Elements that are not objects are dropped here and do not reach `unreadable`.
        if (!element.isObject()) continue;
        // The defaults below are written into this map, so the catch branch goes back to `element`
        // for the line as it was sent.
        FieldMap line = element.toObject();
        // Without a usable id the line looks up product 0, and gets the placeholder "ITEM-0" when
        // the index has no such entry.
        const qint64 productId =
            mapread::truncatedIntegerOrIntegerText(mapread::get(line, "product_id"_L1)).value_or(0);
        const FieldValue priceValue = line.value("unit_price_ttc"_L1);
        const FieldValue quantityValue = line.value("quantity"_L1);
        const double unitPrice = mapread::lenientOptNumber(priceValue).value_or(0);
        const double quantity = mapread::lenientOptNumber(quantityValue).value_or(1);
        // The order-line reader takes numbers only; a number already there is
        // left as it is (same value, no copy of the line).
        if (!quantityValue.isDouble()) line.setValue("quantity"_L1, QJsonValue(quantity));
        if (!priceValue.isDouble()) line.setValue("unit_price_ttc"_L1, QJsonValue(unitPrice));

        // The index holds positions in `products`, so both must describe the same catalogue, or
        // at() below would pick a wrong product or go out of range.
        const auto found = index.constFind(productId);
        std::optional<Product> placeholder;
        // Built outside the try: an exception from here leaves the function and loses the lines
        // already read, unlike one from fromFields.
        if (found == index.constEnd()) placeholder = placeholderProduct(line, productId, unitPrice);
        const Product &product = placeholder ? *placeholder : products.at(*found);
        try {
            out.append(CartItem::fromFields(line, product));
        } catch (const std::exception &e) {
            qCDebug(lcState).noquote() << QStringLiteral("[ZelvoSatelliteClient] CartItem parse skipped: ") +
                                              QString::fromUtf8(e.what());
            // Kept as sent: the next whole-list write of the table carries it
            // back, so the master does not delete a line nobody here could see.
            if (unreadable) unreadable->append(element.toObject().toJsonObject());
        }
    }
    return out;
}

std::optional<OpenTab> readOpenTab(const QJsonObject &tab, const MasterState &state) {
    return readOpenTab(FieldMap(tab), state);
}

std::optional<OpenTab> readOpenTab(const FieldMap &tab, const MasterState &state) {
    std::optional<QString> tableId = mapread::trimmedText(mapread::get(tab, "table_id"_L1));
    if (!tableId) tableId = mapread::trimmedText(mapread::get(tab, "id"_L1));
    if (!tableId) return std::nullopt;

    OpenTab entry;
    entry.tableId = *tableId;
    // `items` wins; `items_json` is read only when `items` is absent. If the value found is not a
    // list, the tab simply has no lines.
    FieldValue source = mapread::get(tab, "items"_L1);
    // Decoded with the reader of the tab; it lives until the lines are read.
    std::optional<NestedJson> itemsText;
    if (mapread::isAbsent(source)) {
        itemsText.emplace(mapread::get(tab, "items_json"_L1));
        source = itemsText->value();
    }
    if (source.isArray()) entry.lines = readCartLines(source.toArray(), state, &entry.unreadableLines);

    if (tab.isDocumentView()) {
        entry.headerText = tab.toJsonTextWithout({"items"_L1, "items_json"_L1});
    } else {
        entry.header = tab.toJsonObjectWithout({"items"_L1, "items_json"_L1});
    }
    // Zero or a negative number counts as no version, so put() leaves the stored one alone.
    if (const auto version = mapread::integerOrIntegerText(mapread::get(tab, "tab_version"_L1));
        version && *version > 0) {
        entry.version = version;
    }
    if (const FieldValue nested = tab.value("open_table_versions"_L1); nested.isObject())
        entry.nestedVersions = nested.toObject().toJsonObject();
    return entry;
}

} // namespace masterstate

// ---- The store of open tabs ----------------------------------------------------------

const QHash<QString, QJsonObject> &OpenTabs::builtHeaders() const {
    // Each waiting text becomes a map once; clearing the texts makes the next call return at once.
    // A text that is not a JSON object gives an empty header.
    for (auto it = headerTexts.cbegin(); it != headerTexts.cend(); ++it)
        headers.insert(it.key(), QJsonDocument::fromJson(it.value()).object());
    headerTexts.clear();
    return headers;
}

void OpenTabs::setHeader(const QString &tableId, QJsonObject header) {
    // A waiting text left here would overwrite this newer header at the next builtHeaders().
    headerTexts.remove(tableId);
    headers.insert(tableId, std::move(header));
}

void OpenTabs::removeHeader(const QString &tableId) {
    headerTexts.remove(tableId);
    headers.remove(tableId);
}

void OpenTabs::put(OpenTab &&tab) {
    items.insert(tab.tableId, std::move(tab.lines));
    if (tab.headerText.isEmpty()) {
        setHeader(tab.tableId, std::move(tab.header));
    } else {
        // A table's header sits in one of the two maps, never in both.
        headers.remove(tab.tableId);
        headerTexts.insert(tab.tableId, std::move(tab.headerText));
    }
    // Leftovers of the previous tab must go, or they would be taken for lines of this one.
    if (tab.unreadableLines.isEmpty()) {
        unreadableLines.remove(tab.tableId);
    } else {
        unreadableLines.insert(tab.tableId, std::move(tab.unreadableLines));
    }
    // A tab without a usable version keeps the one already stored.
    if (tab.version) versions.insert(tab.tableId, *tab.version);
    // Merged last, so an entry for this same table wins: own version 5 with 7 carried along stores
    // 7.
    if (tab.nestedVersions) mergeVersions(*tab.nestedVersions);
}

void OpenTabs::remove(const QString &tableId) {
    items.remove(tableId);
    removeHeader(tableId);
    versions.remove(tableId);
    unreadableLines.remove(tableId);
}

void OpenTabs::mergeVersions(const QJsonObject &map) {
    // Only added or overwritten, never removed.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const QString tableId = it.key().trimmed();
        // The stored number is not compared: a 4 replaces a 9. Zero, negative or unreadable
        // versions and blank ids are passed over.
        const std::optional<qint64> version = mapread::integerOrIntegerText(it.value());
        if (!tableId.isEmpty() && version && *version > 0) versions.insert(tableId, *version);
    }
}
