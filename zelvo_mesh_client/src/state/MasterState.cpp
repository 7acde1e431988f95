/*
 * Holds the writes that do more than store a value, mainly those that keep the id lookups in step
 * with the lists. The lookups map an id to a position, so a write that moves elements or changes
 * an id rebuilds them, while an append or a replacement under the same id does not need to.
 * Tickets have two lookups, by exact and by trimmed id, both filled by _indexTicket in list order.
 */
#include "state/MasterState.h"

using namespace Qt::StringLiterals;

void MasterState::setCurrencySymbol(const QString &symbol) {
    _currencySymbol = symbol;
    ++_currencySymbolRevision;
}

// ---- Floor plan ------------------------------------------------------------------

void MasterState::setTables(QList<RestaurantTable> tables) {
    _tables = std::move(tables);
    _reindexTables();
}

void MasterState::upsertTable(const RestaurantTable &table) {
    const qsizetype at = tableIndexOf(table.id());
    if (at >= 0) {
        _tables[at] = table;
        return;
    }
    _tables.append(table);
    // The lookup has just missed, so this new last position is also the first one for the id.
    _tableById.insert(table.id(), _tables.size() - 1);
}

void MasterState::_reindexTables() {
    _tableById.clear();
    _tableById.reserve(_tables.size());
    for (qsizetype i = 0; i < _tables.size(); ++i) {
        // Keeps the first position of a repeated id. The product lookup below overwrites instead,
        // so there the later one wins.
        if (!_tableById.contains(_tables.at(i).id())) _tableById.insert(_tables.at(i).id(), i);
    }
}

// ---- Catalogue ---------------------------------------------------------------------

void MasterState::setProducts(QList<Product> products) {
    _products = std::move(products);
    _productById.clear();
    _productById.reserve(_products.size());
    for (qsizetype i = 0; i < _products.size(); ++i) _productById.insert(_products.at(i).id(), i);
}

void MasterState::replaceProduct(qsizetype at, Product product) {
    // The product lookup is not rebuilt here, so a changed id would leave it wrong. The check runs
    // only in builds with assertions on.
    Q_ASSERT(product.id() == _products.at(at).id());
    _products[at] = std::move(product);
}

// ---- Kitchen tickets ----------------------------------------------------------------

void MasterState::setKitchenOrders(QList<KitchenOrder> orders) {
    _kitchenOrders = std::move(orders);
    _reindexTickets();
}

void MasterState::replaceTicket(qsizetype at, const KitchenOrder &order) {
    // Compared before the assignment, which overwrites the old id.
    const bool sameId = _kitchenOrders.at(at).id() == order.id();
    _kitchenOrders[at] = order;
    // A new id may move the first position of the old and the new id alike.
    if (!sameId) _reindexTickets();
}

void MasterState::appendTicket(const KitchenOrder &order) {
    _kitchenOrders.append(order);
    _indexTicket(_kitchenOrders.size() - 1);
}

void MasterState::removeLaterTicketsWithTrimmedIdOf(qsizetype at) {
    // Spares the scan when the last indexing met no repeated trimmed id.
    if (!_duplicateTicketIds) return;
    const QString id = _kitchenOrders.at(at).id().trimmed();
    bool removed = false;
    // Runs from the end so that a removal does not shift positions still to be visited.
    for (qsizetype i = _kitchenOrders.size() - 1; i > at; --i) {
        if (_kitchenOrders.at(i).id().trimmed() != id) continue;
        _kitchenOrders.removeAt(i);
        removed = true;
    }
    if (removed) _reindexTickets();
}

void MasterState::removeTicketsIf(const std::function<bool(const KitchenOrder &)> &match) {
    if (_kitchenOrders.removeIf(match) > 0) _reindexTickets();
}

void MasterState::_reindexTickets() {
    _ticketById.clear();
    _ticketByTrimmedId.clear();
    _duplicateTicketIds = false;
    _ticketById.reserve(_kitchenOrders.size());
    _ticketByTrimmedId.reserve(_kitchenOrders.size());
    for (qsizetype i = 0; i < _kitchenOrders.size(); ++i) _indexTicket(i);
}

void MasterState::_indexTicket(qsizetype at) {
    const QString &id = _kitchenOrders.at(at).id();
    if (!_ticketById.contains(id)) _ticketById.insert(id, at);
    const QString trimmed = id.trimmed();
    // With "12" at 0 and "12 " at 1, the exact lookup holds both, the trimmed one keeps 0, and the
    // flag is set.
    if (_ticketByTrimmedId.contains(trimmed)) {
        _duplicateTicketIds = true;
    } else {
        _ticketByTrimmedId.insert(trimmed, at);
    }
}

// ---- Ready at the pass ----------------------------------------------------------------

QStringList MasterState::readyTableIds() const {
    QStringList ids = _readyAlertTableIds.values();
    // Seeded with the alerts so that a table is not listed twice: alerts for 4 and 2 with ready
    // tickets for 2 and 7 give 4, 2, 7.
    QSet<QString> seen(ids.cbegin(), ids.cend());
    for (const KitchenOrder &o : _kitchenOrders) {
        if (o.orderType() != "dineIn"_L1 && o.orderType() != "table"_L1) continue;
        if (o.isVoidNotice() || o.status() != KitchenStatus::ready || !o.tableId()) continue;
        const QString id = o.tableId()->trimmed();
        if (id.isEmpty() || seen.contains(id)) continue;
        seen.insert(id);
        ids.append(id);
    }
    return ids;
}

// ---- Open tabs --------------------------------------------------------------------------

std::optional<qint64> MasterState::openTableVersionFor(const QString &tableId) const {
    const auto it = _openTabs.versions.constFind(tableId);
    // Tells a table without a version from one stored at 0.
    if (it == _openTabs.versions.constEnd()) return std::nullopt;
    return *it;
}

void MasterState::setTabLines(const QString &tableId, QList<CartItem> lines, QList<QJsonObject> unreadable) {
    _openTabs.items.insert(tableId, std::move(lines));
    // The entry is removed rather than left empty, because hasUnreadableTabLines only asks whether
    // one exists.
    if (unreadable.isEmpty()) {
        _openTabs.unreadableLines.remove(tableId);
    } else {
        _openTabs.unreadableLines.insert(tableId, std::move(unreadable));
    }
}
