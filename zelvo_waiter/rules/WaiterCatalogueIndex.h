#pragma once

#include "models/catalogue/Product.h"

#include <QList>
#include <QString>

// The catalogue's filter for a keystroke: the product fields the search and
// the category pill compare are lower-cased once per catalogue change, so a
// refilter of a few thousand products is a pass of plain substring tests.
// Gives the same answer as WaiterCatalogueRules::passesFilter.
//
// A product id listed twice keeps its first entry only: the grid shows one
// card per id.
class WaiterCatalogueIndex {
public:
    WaiterCatalogueIndex() = default;
    explicit WaiterCatalogueIndex(const QList<Product> &products);

    // Positions in the catalogue's product list of the products that pass, in
    // that order.
    QList<int> filter(const QString &selectedCategory, const QString &searchQuery) const;
    // Entries kept (duplicated ids left out).
    int size() const { return int(_entries.size()); }

private:
    struct Entry {
        int position = 0;
        QString label;       // lower-cased
        QString category;    // lower-cased
        QString ref;         // lower-cased
        QString categoryKey; // trimmed and lower-cased
    };
    QList<Entry> _entries;
};
