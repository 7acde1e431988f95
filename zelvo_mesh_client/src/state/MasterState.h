#pragma once

#include "state/OpenTab.h"
#include "state/OrderedIdSet.h"

#include "models/branding/RestaurantVisualIdentity.h"
#include "models/catalogue/ComboMenu.h"
#include "models/catalogue/ModifierGroup.h"
#include "models/catalogue/PosCategory.h"
#include "models/catalogue/PricingRule.h"
#include "models/catalogue/Product.h"
#include "models/floor/BilliardSession.h"
#include "models/floor/Floor.h"
#include "models/floor/RestaurantTable.h"
#include "models/kitchen/KitchenOrder.h"
#include "models/settings/TableAccessConfig.h"
#include "models/settings/WaiterPayConfig.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The terminal's copy of the master's state: what the snapshot and the live
// events write, and what the screens read. A plain value: copying it copies
// the state (Qt's containers share their data until one copy changes).
//
// The setters keep the lookups by id in step with the lists, so that an event
// finds its table or ticket without scanning.
class MasterState {
public:
    // ---- Store and settings ----
    const QString &storeName() const { return _storeName; }
    const QString &currencySymbol() const { return _currencySymbol; }
    // Goes up by one at every setCurrencySymbol, also when the symbol stays the
    // same: the app-wide default symbol follows every symbol applied.
    quint64 currencySymbolRevision() const { return _currencySymbolRevision; }
    int kdsWarningMinutes() const { return _kdsWarningMinutes; }
    const TableAccessConfig &tableAccessConfig() const { return _tableAccessConfig; }
    const WaiterPayConfig &waiterPayConfig() const { return _waiterPayConfig; }
    const RestaurantVisualIdentity &visualIdentity() const { return _visualIdentity; }
    // Base URLs of the masters to try when this one is lost; the standby the
    // snapshot names is one of them.
    const QStringList &failoverCandidates() const { return _failoverCandidates; }
    const std::optional<QString> &standbyFailoverUrl() const { return _standbyFailoverUrl; }

    void setStoreName(const QString &name) { _storeName = name; }
    void setCurrencySymbol(const QString &symbol);
    void setKdsWarningMinutes(int minutes) { _kdsWarningMinutes = minutes; }
    void setTableAccessConfig(const TableAccessConfig &config) { _tableAccessConfig = config; }
    void setWaiterPayConfig(const WaiterPayConfig &config) { _waiterPayConfig = config; }
    void setVisualIdentity(const RestaurantVisualIdentity &identity) { _visualIdentity = identity; }
    void setFailoverCandidates(const QStringList &candidates) { _failoverCandidates = candidates; }
    void setStandbyFailoverUrl(const std::optional<QString> &url) { _standbyFailoverUrl = url; }

    // ---- Floor plan ----
    const QList<Floor> &floors() const { return _floors; }
    const QList<RestaurantTable> &tables() const { return _tables; }
    // Position of the first table with exactly this id, or -1.
    qsizetype tableIndexOf(const QString &id) const { return _tableById.value(id, -1); }
    const QList<BilliardSession> &billiardSessions() const { return _billiardSessions; }

    void setFloors(QList<Floor> floors) { _floors = std::move(floors); }
    void setTables(QList<RestaurantTable> tables);
    // Replaces the first table with the same id, else appends it.
    void upsertTable(const RestaurantTable &table);
    void setBilliardSessions(QList<BilliardSession> sessions) { _billiardSessions = std::move(sessions); }

    // ---- Catalogue ----
    const QList<Product> &products() const { return _products; }
    // Product id to its position; of two products with one id the later wins.
    const QHash<qint64, qsizetype> &productIndex() const { return _productById; }
    const QStringList &categories() const { return _categories; }
    const QList<PosCategory> &categoryRecords() const { return _categoryRecords; }
    const QList<ModifierGroup> &modifierGroups() const { return _modifierGroups; }
    const QList<ComboMenu> &comboMenus() const { return _comboMenus; }
    const QList<PricingRule> &pricingRules() const { return _pricingRules; }

    void setProducts(QList<Product> products);
    // Replaces one product by a copy with the same id.
    void replaceProduct(qsizetype at, Product product);
    void setCategories(const QStringList &names) { _categories = names; }
    void setCategoryRecords(QList<PosCategory> records) { _categoryRecords = std::move(records); }
    void setModifierGroups(QList<ModifierGroup> groups) { _modifierGroups = std::move(groups); }
    void setComboMenus(QList<ComboMenu> menus) { _comboMenus = std::move(menus); }
    void setPricingRules(QList<PricingRule> rules) { _pricingRules = std::move(rules); }

    // ---- Kitchen tickets ----
    const QList<KitchenOrder> &kitchenOrders() const { return _kitchenOrders; }
    // Position of the first ticket with exactly this id, or -1.
    qsizetype ticketIndexOf(const QString &id) const { return _ticketById.value(id, -1); }
    // Position of the first ticket whose trimmed id is this (trimmed) id, or -1.
    qsizetype ticketIndexOfTrimmed(const QString &trimmedId) const {
        return _ticketByTrimmedId.value(trimmedId, -1);
    }

    void setKitchenOrders(QList<KitchenOrder> orders);
    void replaceTicket(qsizetype at, const KitchenOrder &order);
    void appendTicket(const KitchenOrder &order);
    // Removes every ticket after `at` whose trimmed id is the one of the ticket at `at`.
    void removeLaterTicketsWithTrimmedIdOf(qsizetype at);
    void removeTicketsIf(const std::function<bool(const KitchenOrder &)> &match);

    // ---- Ready at the pass ----
    // Tables the pass named in a ready alert, in the order they came.
    const OrderedIdSet &readyAlertTableIds() const { return _readyAlertTableIds; }
    void setReadyAlertTableIds(const OrderedIdSet &ids) { _readyAlertTableIds = ids; }
    void addReadyAlert(const QString &tableId) { _readyAlertTableIds.insert(tableId); }
    void removeReadyAlert(const QString &tableId) { _readyAlertTableIds.remove(tableId); }
    void keepReadyAlertsOf(const QSet<QString> &tableIds) { _readyAlertTableIds.intersect(tableIds); }
    // Table ids with something ready at the pass: the ready-alert tables in
    // the order they came, then the tables of ready dine-in tickets in ticket
    // order; each id once.
    QStringList readyTableIds() const;

    // ---- Open tabs, by table id ----
    const QHash<QString, QList<CartItem>> &openTableItems() const { return _openTabs.items; }
    const QHash<QString, QJsonObject> &openTabHeaders() const { return _openTabs.builtHeaders(); }
    const QHash<QString, qint64> &openTableVersions() const { return _openTabs.versions; }
    // The version stored for exactly this table id, or none.
    std::optional<qint64> openTableVersionFor(const QString &tableId) const;
    // Lines of a table's open tab that this terminal could not read, as the
    // master sent them. They are not in openTableItems; a whole-list write of
    // the table must send them back unchanged, or the master would delete them.
    QList<QJsonObject> unreadableTabLinesFor(const QString &tableId) const {
        return _openTabs.unreadableLines.value(tableId);
    }
    bool hasUnreadableTabLines(const QString &tableId) const {
        return _openTabs.unreadableLines.contains(tableId);
    }

    void setOpenTabs(OpenTabs tabs) { _openTabs = std::move(tabs); }
    // ---- Open tabs, one table at a time (the writes and the demo) ----
    void putOpenTab(OpenTab &&tab) { _openTabs.put(std::move(tab)); }
    void removeOpenTab(const QString &tableId) { _openTabs.remove(tableId); }
    void mergeOpenTableVersions(const QJsonObject &versions) { _openTabs.mergeVersions(versions); }
    void clearOpenTableVersions() { _openTabs.versions.clear(); }
    // The lines of a write's answer: those read, and those kept aside unread.
    void setOpenTableLines(const QString &tableId, QList<CartItem> lines, QList<QJsonObject> unreadable);
    void setOpenTableVersion(const QString &tableId, qint64 version) {
        _openTabs.versions.insert(tableId, version);
    }

    // The table's lines only; the unreadable ones kept aside stay.
    void setReadableTabLines(const QString &tableId, QList<CartItem> lines) {
        _openTabs.items.insert(tableId, std::move(lines));
    }
    // The table's lines, readable or not.
    void removeTabLines(const QString &tableId) {
        _openTabs.items.remove(tableId);
        _openTabs.unreadableLines.remove(tableId);
    }
    void setTabVersion(const QString &tableId, qint64 version) {
        _openTabs.versions.insert(tableId, version);
    }
    // The tab is at a later version than `answered` (an event of the master
    // came in after the answer was made): that answer must not replace it.
    bool holdsNewerTabThan(const QString &tableId, std::optional<qint64> answered) const {
        const std::optional<qint64> held = openTableVersionFor(tableId);
        return answered && held && *held > *answered;
    }
    void setTabHeader(const QString &tableId, QJsonObject header) {
        _openTabs.setHeader(tableId, std::move(header));
    }
    void removeTabHeader(const QString &tableId) { _openTabs.removeHeader(tableId); }
    void clearUnreadableTabLines() { _openTabs.unreadableLines.clear(); }

private:
    void _reindexTables();
    void _reindexTickets();
    void _indexTicket(qsizetype at);

    QString _storeName;
    QString _currencySymbol;
    quint64 _currencySymbolRevision = 0;
    int _kdsWarningMinutes = 8;
    TableAccessConfig _tableAccessConfig;
    WaiterPayConfig _waiterPayConfig;
    RestaurantVisualIdentity _visualIdentity;
    QStringList _failoverCandidates;
    std::optional<QString> _standbyFailoverUrl;

    QList<Floor> _floors;
    QList<RestaurantTable> _tables;
    QHash<QString, qsizetype> _tableById;
    QList<BilliardSession> _billiardSessions;

    QList<Product> _products;
    QHash<qint64, qsizetype> _productById;
    QStringList _categories;
    QList<PosCategory> _categoryRecords;
    QList<ModifierGroup> _modifierGroups;
    QList<ComboMenu> _comboMenus;
    QList<PricingRule> _pricingRules;

    QList<KitchenOrder> _kitchenOrders;
    QHash<QString, qsizetype> _ticketById;
    QHash<QString, qsizetype> _ticketByTrimmedId;
    // Some trimmed id is held by more than one ticket.
    bool _duplicateTicketIds = false;

    OpenTabs _openTabs;
    OrderedIdSet _readyAlertTableIds;
};
