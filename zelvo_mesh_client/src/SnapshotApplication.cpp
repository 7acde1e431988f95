// The snapshot: the master's whole state, or any part of it, written key by key
// into the client. Used at authentication, on refresh, on SNAPSHOT_SYNC, for a
// TABLE_UPDATED that carries lists, and by the failover.
#include "ZelvoSatelliteClient.h"

#include "ClientLog.h"

#include "utils/MapReader.h"

#include <QUrl>

#include <algorithm>

namespace {

const QString kStoreName = QStringLiteral("store_name");
const QString kCurrencySymbol = QStringLiteral("currency_symbol");
const QString kKdsWarningMinutes = QStringLiteral("kds_warning_minutes");
const QString kKdsUrgentMinutes = QStringLiteral("kds_urgent_minutes");
const QString kKioskAutoResetSeconds = QStringLiteral("kiosk_auto_reset_seconds");
const QString kStandbyUrl = QStringLiteral("standby_secondary_host_url");
const QString kVisualIdentity = QStringLiteral("visual_identity");
const QString kFloors = QStringLiteral("floors");
const QString kTables = QStringLiteral("tables");
const QString kProducts = QStringLiteral("products");
const QString kCategories = QStringLiteral("categories");
const QString kModifierGroups = QStringLiteral("modifier_groups");
const QString kKitchenOrders = QStringLiteral("kitchen_orders");
const QString kOpenOrderTabs = QStringLiteral("open_order_tabs");
const QString kOpenTableVersions = QStringLiteral("open_table_versions");
const QString kBilliardSessions = QStringLiteral("billiard_sessions");
const QString kComboMenus = QStringLiteral("combo_menus");
const QString kPricingRules = QStringLiteral("pricing_rules");
const QString kMediaManifest = QStringLiteral("media_manifest");

const char *const kTableAccessKeys[] = {"waiter_table_access_mode", "allow_open_unassigned_tables",
                                        "hide_other_waiters_amounts", "allow_manager_override_locked_table"};
const char *const kWaiterPayKeys[] = {
    "waiter_pay_enabled",     "waiter_pay_allow_cash",         "waiter_pay_allow_card",
    "waiter_pay_allow_mixed", "waiter_pay_auto_print_receipt", "waiter_pay_require_open_shift",
    "waiter_pay_enable_tips", "waiter_pay_allow_all_waiters"};

// The value of a list key, or none when it is missing or of another kind
// (a key of the wrong kind counts as absent).
std::optional<QJsonArray> listAt(const QJsonObject &m, const QString &key) {
    const QJsonValue v = m.value(key);
    if (!v.isArray()) return std::nullopt;
    return v.toArray();
}

// Reads every object element of a list with the record's reader, in list
// order. The new list is complete before anyone stores it, so a reader that
// throws leaves the old list in place.
template <typename Record, typename Reader> QList<Record> readObjects(const QJsonArray &list, Reader read) {
    QList<Record> out;
    out.reserve(list.size());
    for (const QJsonValue &v : list) {
        if (v.isObject()) out.append(read(v.toObject()));
    }
    return out;
}

// Overlays the keys present in the snapshot (null included) on a settings
// record's own map; none when no key is present.
template <std::size_t N>
std::optional<QJsonObject> overlay(const QJsonObject &snapshot, const char *const (&keys)[N],
                                   QJsonObject base) {
    bool any = false;
    for (const char *key : keys) {
        const QString k = QString::fromLatin1(key);
        const auto it = snapshot.constFind(k);
        if (it == snapshot.constEnd()) continue;
        base.insert(k, it.value());
        any = true;
    }
    if (!any) return std::nullopt;
    return base;
}

// A numeric key that this terminal does not use still has to hold a number.
void requireNumberOrNull(const QJsonObject &snapshot, const QString &key) {
    (void)mapread::optNumber(snapshot.value(key), key);
}

} // namespace

void ZelvoSatelliteClient::_applySnapshot(const QJsonObject &snapshot) {
    // 1, 2: store name and currency symbol.
    if (const auto name = mapread::trimmedText(snapshot.value(kStoreName))) _storeName = *name;
    if (const auto symbol = mapread::trimmedText(snapshot.value(kCurrencySymbol)))
        _setCurrencySymbol(*symbol);

    // 3: the kiosk keys mean nothing on this terminal.
    // 4: minutes after which a ticket is late, 1..120; 0 or less changes nothing.
    if (const auto minutes = mapread::optNumber(snapshot.value(kKdsWarningMinutes), kKdsWarningMinutes)) {
        const qint64 whole = mapread::truncToInt64(*minutes);
        if (whole > 0) _kdsWarningMinutes = int(std::min<qint64>(whole, 120));
    }
    // 5, 6.
    requireNumberOrNull(snapshot, kKdsUrgentMinutes);
    // 7, 8.
    _applySettingsOverlays(snapshot);
    // 9.
    requireNumberOrNull(snapshot, kKioskAutoResetSeconds);

    // 10: the standby master; present with null clears it.
    if (snapshot.contains(kStandbyUrl)) _applyStandbyAddress(mapread::optText(snapshot.value(kStandbyUrl)));

    // 11: a brand the reader rejects keeps the old one; the rest still applies.
    if (const QJsonValue identity = snapshot.value(kVisualIdentity); identity.isObject()) {
        try {
            _visualIdentity = RestaurantVisualIdentity::fromMap(identity.toObject());
        } catch (const std::exception &e) {
            clientDebug(QStringLiteral("visual_identity parse error: ") + QString::fromUtf8(e.what()));
        }
    }

    // 12: floors, sorted by order index.
    if (const auto list = listAt(snapshot, kFloors)) {
        QList<Floor> floors = readObjects<Floor>(
            *list, [](const QJsonObject &m) { return Floor::fromMap(_normalizeBoolInts(m, {"is_active"})); });
        std::stable_sort(floors.begin(), floors.end(),
                         [](const Floor &a, const Floor &b) { return a.orderIndex() < b.orderIndex(); });
        _floors = std::move(floors);
    }
    // 13, 14.
    if (const auto list = listAt(snapshot, kTables)) {
        _tables = readObjects<RestaurantTable>(*list, &RestaurantTable::fromMap);
    }
    if (const auto list = listAt(snapshot, kProducts)) {
        _products = readObjects<Product>(*list, &Product::fromMap);
    }
    // 15 (also when absent: the names may come from the products).
    _applyCategories(snapshot.value(kCategories));
    // 16.
    if (const auto list = listAt(snapshot, kModifierGroups)) _modifierGroups = _parseModifierGroups(*list);
    // 17.
    if (const auto list = listAt(snapshot, kKitchenOrders)) _applySnapshotKitchenOrders(*list);
    // 18, then 19: a version in open_table_versions wins over the tab's own.
    if (const auto list = listAt(snapshot, kOpenOrderTabs)) _replaceOpenTabs(*list);
    if (const QJsonValue versions = snapshot.value(kOpenTableVersions); versions.isObject()) {
        _mergeOpenTableVersions(_openTableVersions, versions.toObject());
    }
    // 20, 21, 22.
    if (const auto list = listAt(snapshot, kBilliardSessions)) {
        _billiardSessions = readObjects<BilliardSession>(*list, &BilliardSession::fromMap);
    }
    if (const auto list = listAt(snapshot, kComboMenus)) {
        _comboMenus = readObjects<ComboMenu>(*list, &ComboMenu::fromMap);
    }
    if (const auto list = listAt(snapshot, kPricingRules)) {
        _pricingRules = readObjects<PricingRule>(*list, &PricingRule::fromMap);
    }
    // 23: the media cache downloads in the background and notifies on its own.
    if (const auto list = listAt(snapshot, kMediaManifest)) _parseAndSyncMediaManifest(*list);
}

void ZelvoSatelliteClient::_applySettingsOverlays(const QJsonObject &snapshot) {
    if (const auto map = overlay(snapshot, kTableAccessKeys, _tableAccessConfig.toMap())) {
        _tableAccessConfig = TableAccessConfig::fromMap(*map);
    }
    if (const auto map = overlay(snapshot, kWaiterPayKeys, _waiterPayConfig.toMap())) {
        _waiterPayConfig = WaiterPayConfig::fromMap(*map);
    }
}

void ZelvoSatelliteClient::_applyStandbyAddress(const std::optional<QString> &raw) {
    const std::optional<QString> url = _normalizeFailoverUrl(raw);
    // Only the standby this applier put there is replaced; candidates from
    // other sources stay.
    if (_standbyFailoverUrl && _standbyFailoverUrl != url)
        _failoverCandidates.removeOne(*_standbyFailoverUrl);
    _standbyFailoverUrl = url;
    if (url && !_failoverCandidates.contains(*url)) _failoverCandidates.append(*url);
}

void ZelvoSatelliteClient::_applyCategories(const QJsonValue &value) {
    if (!value.isArray()) {
        if (!_categories.isEmpty() || _products.isEmpty()) return;
        QStringList names;
        for (const Product &p : std::as_const(_products)) {
            const QString name = p.category().trimmed();
            if (!name.isEmpty() && !names.contains(name)) names.append(name);
        }
        _categories = names;
        return;
    }
    QStringList names;
    QList<PosCategory> records;
    for (const QJsonValue &v : value.toArray()) {
        if (v.isString()) {
            const QString name = v.toString().trimmed();
            if (!name.isEmpty() && !names.contains(name)) names.append(name);
        } else if (v.isObject()) {
            records.append(PosCategory::fromMap(v.toObject()));
        }
    }
    if (!records.isEmpty()) {
        std::stable_sort(records.begin(), records.end(), [](const PosCategory &a, const PosCategory &b) {
            return a.displayOrder() < b.displayOrder();
        });
        for (const PosCategory &c : std::as_const(records)) {
            const QString name = c.name().trimmed();
            if (!name.isEmpty() && !names.contains(name)) names.append(name);
        }
        _categoryRecords = records;
    }
    _categories = names;
}

void ZelvoSatelliteClient::_applySnapshotKitchenOrders(const QJsonArray &list) {
    QList<KitchenOrder> orders = readObjects<KitchenOrder>(list, &KitchenOrder::fromMap);
    // A ready alert survives only while its table still has a ready ticket.
    QSet<QString> readyTables;
    for (const KitchenOrder &o : std::as_const(orders)) {
        if (o.status() == KitchenStatus::ready && o.tableId()) readyTables.insert(o.tableId()->trimmed());
    }
    _kitchenOrders = std::move(orders);
    _readyAlertTableIds.intersect(readyTables);
}

QList<ModifierGroup> ZelvoSatelliteClient::_parseModifierGroups(const QJsonArray &groups) const {
    QList<ModifierGroup> out;
    out.reserve(groups.size());
    for (const QJsonValue &g : groups) {
        if (!g.isObject()) continue;
        const QJsonObject group = _normalizeBoolInts(g.toObject(), {"is_required"});
        QList<ProductModifier> options;
        if (const QJsonValue mods = group.value(QStringLiteral("modifiers")); mods.isArray()) {
            const QJsonArray list = mods.toArray();
            options.reserve(list.size());
            for (const QJsonValue &o : list) {
                if (o.isObject())
                    options.append(
                        ProductModifier::fromMap(_normalizeBoolInts(o.toObject(), {"is_default"})));
            }
        }
        out.append(ModifierGroup::fromMap(group, std::move(options)));
    }
    return out;
}

QJsonObject ZelvoSatelliteClient::_normalizeBoolInts(const QJsonObject &map,
                                                     std::initializer_list<const char *> keys) {
    QJsonObject out = map;
    for (const char *key : keys) {
        const QString k = QString::fromLatin1(key);
        const QJsonValue v = out.value(k);
        if (v.isBool()) out.insert(k, v.toBool() ? 1 : 0);
    }
    return out;
}

std::optional<QString> ZelvoSatelliteClient::_normalizeFailoverUrl(const std::optional<QString> &raw) {
    QString text = raw.value_or(QString()).trimmed();
    if (text.isEmpty()) return std::nullopt;
    if (!text.startsWith(QLatin1String("http://")) && !text.startsWith(QLatin1String("https://"))) {
        text.prepend(QLatin1String("http://"));
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    const QString host = url.host().trimmed();
    if (host.isEmpty()) return std::nullopt;
    const int port = url.port(8089);
    if (port < 1 || port > 65535) return std::nullopt;
    // An IPv6 host keeps its brackets so that the result stays a URL.
    const QString hostPart =
        host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return url.scheme() + QStringLiteral("://") + hostPart + QLatin1Char(':') + QString::number(port);
}
