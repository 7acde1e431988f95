/*
 * Prepares the lower-cased fields of each distinct product once, then answers every filter call
 * from them without touching the products again. The results are positions in the list given to
 * the constructor, so they must be read against that same list. A changed catalogue needs a new
 * index.
 */
#include "WaiterCatalogueIndex.h"

#include "rules/WaiterCatalogueRules.h"

#include <QSet>

WaiterCatalogueIndex::WaiterCatalogueIndex(const QList<Product> &products) {
    _entries.reserve(products.size());
    QSet<qint64> seen;
    seen.reserve(products.size());
    for (int i = 0; i < products.size(); ++i) {
        const Product &product = products.at(i);
        if (seen.contains(product.id())) continue;
        seen.insert(product.id());
        const QString category = product.category().toLower();
        // The place in the source list, not in _entries: ids 7, 7, 9 leave two entries with
        // positions 0 and 2.
        _entries.append(Entry{.position = i,
                              .label = product.label().toLower(),
                              .category = category,
                              .ref = product.ref().toLower(),
                              .categoryKey = category.trimmed()});
    }
}

QList<int> WaiterCatalogueIndex::filter(const QString &selectedCategory, const QString &searchQuery) const {
    const bool allCategories = selectedCategory == WaiterCatalogueRules::allCategoriesValue();
    const QString categoryKey = selectedCategory.trimmed().toLower();
    const QString key = searchQuery.trimmed().toLower();
    QList<int> out;
    out.reserve(_entries.size());
    for (const Entry &entry : _entries) {
        if (!allCategories && entry.categoryKey != categoryKey) continue;
        if (!key.isEmpty() && !entry.label.contains(key) && !entry.category.contains(key) &&
            !entry.ref.contains(key))
            continue;
        out.append(entry.position);
    }
    return out;
}
