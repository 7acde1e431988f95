#include "state/SnapshotApplier.h"

#include "state/OpenTabReader.h"
#include "state/StateLog.h"

#include "utils/FieldValue.h"
#include "utils/MapReader.h"

#include <QUrl>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr QLatin1StringView kTableAccessKeys[] = {
    "waiter_table_access_mode"_L1, "allow_open_unassigned_tables"_L1, "hide_other_waiters_amounts"_L1,
    "allow_manager_override_locked_table"_L1};
constexpr QLatin1StringView kWaiterPayKeys[] = {
    "waiter_pay_enabled"_L1,     "waiter_pay_allow_cash"_L1,         "waiter_pay_allow_card"_L1,
    "waiter_pay_allow_mixed"_L1, "waiter_pay_auto_print_receipt"_L1, "waiter_pay_require_open_shift"_L1,
    "waiter_pay_enable_tips"_L1, "waiter_pay_allow_all_waiters"_L1};

// The value of a list key, or none when it is missing or of another kind
// (a key of the wrong kind counts as absent).
std::optional<FieldList> listAt(const FieldMap &m, QLatin1StringView key) {
    const FieldValue v = m.value(key);
    if (!v.isArray()) return std::nullopt;
    return v.toArray();
}

// Reads every object element of a list with the record's reader, in list
// order. The new list is complete before anyone stores it, so a reader that
// throws leaves the old list in place.
template <typename Record, typename Reader> QList<Record> readObjects(const FieldList &list, Reader read) {
    QList<Record> out;
    out.reserve(list.size());
    for (const FieldValue &v : list) {
        if (v.isObject()) out.append(read(v.toObject()));
    }
    return out;
}

// Overlays the keys present in the snapshot (null included) on a settings
// record's own map; none when no key is present.
template <std::size_t N>
std::optional<QJsonObject> overlay(const FieldMap &snapshot, const QLatin1StringView (&keys)[N],
                                   QJsonObject base) {
    bool any = false;
    for (const QLatin1StringView key : keys) {
        if (!snapshot.contains(key)) continue;
        base.insert(key, snapshot.value(key).toJsonValue());
        any = true;
    }
    if (!any) return std::nullopt;
    return base;
}

// A numeric key that this terminal does not use still has to hold a number.
void requireNumberOrNull(const FieldMap &snapshot, QLatin1StringView key) {
    (void)mapread::optNumber(snapshot.value(key), key);
}

void applySettingsOverlays(MasterState &state, const FieldMap &snapshot) {
    if (const auto map = overlay(snapshot, kTableAccessKeys, state.tableAccessConfig().toMap())) {
        state.setTableAccessConfig(TableAccessConfig::fromMap(*map));
    }
    if (const auto map = overlay(snapshot, kWaiterPayKeys, state.waiterPayConfig().toMap())) {
        state.setWaiterPayConfig(WaiterPayConfig::fromMap(*map));
    }
}

void applyStandbyAddress(MasterState &state, const std::optional<QString> &raw) {
    const std::optional<QString> url = masterstate::normalizeFailoverUrl(raw);
    QStringList candidates = state.failoverCandidates();
    const std::optional<QString> previous = state.standbyFailoverUrl();
    // Only the standby this applier put there is replaced; candidates from
    // other sources stay.
    if (previous && previous != url) candidates.removeOne(*previous);
    if (url && !candidates.contains(*url)) candidates.append(*url);
    state.setStandbyFailoverUrl(url);
    state.setFailoverCandidates(candidates);
}

// The category names: from the list (texts, or records sorted by their
// display order) when there is one, else from the products while none is known.
void applyCategories(MasterState &state, const FieldValue &value) {
    if (!value.isArray()) {
        if (!state.categories().isEmpty() || state.products().isEmpty()) return;
        QStringList names;
        for (const Product &p : state.products()) {
            const QString name = p.category().trimmed();
            if (!name.isEmpty() && !names.contains(name)) names.append(name);
        }
        state.setCategories(names);
        return;
    }
    QStringList names;
    QList<PosCategory> records;
    for (const FieldValue &v : value.toArray()) {
        if (v.isString()) {
            const QString name = v.toString().trimmed();
            if (!name.isEmpty() && !names.contains(name)) names.append(name);
        } else if (v.isObject()) {
            records.append(PosCategory::fromFields(v.toObject()));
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
        state.setCategoryRecords(std::move(records));
    }
    state.setCategories(names);
}

void applyKitchenOrders(MasterState &state, const FieldList &list) {
    QList<KitchenOrder> orders = readObjects<KitchenOrder>(list, &KitchenOrder::fromFields);
    // A ready alert survives only while its table still has a ready ticket.
    QSet<QString> readyTables;
    for (const KitchenOrder &o : std::as_const(orders)) {
        if (o.status() == KitchenStatus::ready && o.tableId()) readyTables.insert(o.tableId()->trimmed());
    }
    state.setKitchenOrders(std::move(orders));
    state.keepReadyAlertsOf(readyTables);
}

// Replaces every open tab. Built aside and stored together: a failure part-way
// must not leave the tabs emptied or partial with their versions gone, or the
// next whole-list write would go out without its base version and overwrite
// another terminal's lines.
void replaceOpenTabs(MasterState &state, const FieldList &tabs) {
    OpenTabs all;
    all.items.reserve(tabs.size());
    all.headers.reserve(tabs.size());
    all.versions.reserve(tabs.size());
    for (const FieldValue &v : tabs) {
        if (!v.isObject()) continue;
        std::optional<OpenTab> tab = masterstate::readOpenTab(v.toObject(), state);
        if (tab) all.put(std::move(*tab));
    }
    state.setOpenTabs(std::move(all));
}

} // namespace

namespace masterstate {

StateChange applySnapshot(MasterState &state, const QJsonObject &snapshot) {
    return applySnapshotFields(state, snapshot);
}

std::optional<StateChange> applySnapshotBytes(MasterState &state, QByteArrayView bytes) {
    const ParsedJson doc = ParsedJson::parse(bytes);
    const FieldValue root = doc.root();
    if (!root.isObject()) return std::nullopt;
    return applySnapshotFields(state, root.toObject());
}

StateChange applySnapshotFields(MasterState &state, const FieldMap &snapshot) {
    StateChange change;
    // A copy shares every list: the setters below drop the state's references
    // and the old records stay with the copy, to be freed by the caller.
    change.retired = std::make_shared<const MasterState>(state);
    if (const auto name = mapread::trimmedText(snapshot.value("store_name"_L1))) state.setStoreName(*name);
    if (const auto symbol = mapread::trimmedText(snapshot.value("currency_symbol"_L1)))
        state.setCurrencySymbol(*symbol);

    // The kiosk's own keys mean nothing on this terminal; the numeric ones
    // must still hold numbers.
    // Minutes after which a ticket is late, 1..120; 0 or less changes nothing.
    if (const auto minutes =
            mapread::optNumber(snapshot.value("kds_warning_minutes"_L1), "kds_warning_minutes"_L1)) {
        const qint64 whole = mapread::truncToInt64(*minutes);
        if (whole > 0) state.setKdsWarningMinutes(int(std::min<qint64>(whole, 120)));
    }
    requireNumberOrNull(snapshot, "kds_urgent_minutes"_L1);
    // Table access and waiter payment settings: the keys present overlay the
    // current settings.
    applySettingsOverlays(state, snapshot);
    requireNumberOrNull(snapshot, "kiosk_auto_reset_seconds"_L1);

    // The standby master; present with null clears it.
    if (snapshot.contains("standby_secondary_host_url"_L1))
        applyStandbyAddress(state, mapread::optText(snapshot.value("standby_secondary_host_url"_L1)));

    // A brand the reader rejects keeps the old one; the rest still applies.
    if (const FieldValue identity = snapshot.value("visual_identity"_L1); identity.isObject()) {
        try {
            state.setVisualIdentity(RestaurantVisualIdentity::fromFields(identity.toObject()));
        } catch (const std::exception &e) {
            qCDebug(lcState).noquote()
                << QStringLiteral("[ZelvoSatelliteClient] visual_identity parse error: ") +
                       QString::fromUtf8(e.what());
        }
    }

    if (const auto list = listAt(snapshot, "floors"_L1)) {
        QList<Floor> floors = readObjects<Floor>(*list, [](const FieldMap &m) {
            return Floor::fromFields(normalizeBoolInts(m, {"is_active"_L1}));
        });
        std::stable_sort(floors.begin(), floors.end(),
                         [](const Floor &a, const Floor &b) { return a.orderIndex() < b.orderIndex(); });
        state.setFloors(std::move(floors));
    }
    if (const auto list = listAt(snapshot, "tables"_L1)) {
        state.setTables(readObjects<RestaurantTable>(*list, &RestaurantTable::fromFields));
    }
    if (const auto list = listAt(snapshot, "products"_L1)) {
        state.setProducts(readObjects<Product>(*list, &Product::fromFields));
    }
    // Also when absent: the names may come from the products.
    applyCategories(state, snapshot.value("categories"_L1));
    if (const auto list = listAt(snapshot, "modifier_groups"_L1))
        state.setModifierGroups(readModifierGroups(*list));
    if (const auto list = listAt(snapshot, "kitchen_orders"_L1)) applyKitchenOrders(state, *list);
    // The tabs, then open_table_versions: a version there wins over the tab's own.
    if (const auto list = listAt(snapshot, "open_order_tabs"_L1)) replaceOpenTabs(state, *list);
    if (const FieldValue versions = snapshot.value("open_table_versions"_L1); versions.isObject()) {
        state.mergeOpenTableVersions(versions.toObject().toJsonObject());
    }
    if (const auto list = listAt(snapshot, "billiard_sessions"_L1)) {
        state.setBilliardSessions(readObjects<BilliardSession>(*list, &BilliardSession::fromFields));
    }
    if (const auto list = listAt(snapshot, "combo_menus"_L1)) {
        state.setComboMenus(readObjects<ComboMenu>(*list, &ComboMenu::fromFields));
    }
    if (const auto list = listAt(snapshot, "pricing_rules"_L1)) {
        state.setPricingRules(readObjects<PricingRule>(*list, &PricingRule::fromFields));
    }
    // The media cache downloads in the background and notifies on its own.
    if (const auto list = listAt(snapshot, "media_manifest"_L1)) change.mediaManifest = list->toJsonArray();
    return change;
}

StateChange applySnapshotSync(MasterState &state, const FieldValue &payload) {
    return applySnapshotFields(state, payload.toObject());
}

QList<ModifierGroup> readModifierGroups(const FieldList &groups) {
    QList<ModifierGroup> out;
    out.reserve(groups.size());
    for (const FieldValue &g : groups) {
        if (!g.isObject()) continue;
        // In place: a key table is too big to go by value a thousand times.
        FieldMap group = g.toObject();
        normalizeBoolIntsIn(group, {"is_required"_L1});
        QList<ProductModifier> options;
        if (const FieldValue mods = group.value("modifiers"_L1); mods.isArray()) {
            const FieldList list = mods.toArray();
            options.reserve(list.size());
            for (const FieldValue &o : list) {
                if (!o.isObject()) continue;
                FieldMap option = o.toObject();
                normalizeBoolIntsIn(option, {"is_default"_L1});
                options.append(ProductModifier::fromFields(option));
            }
        }
        out.append(ModifierGroup::fromFields(group, std::move(options)));
    }
    return out;
}

void normalizeBoolIntsIn(FieldMap &map, std::initializer_list<QLatin1StringView> keys) {
    for (const QLatin1StringView key : keys) {
        const FieldValue v = map.value(key);
        if (v.isBool()) map.setValue(key, QJsonValue(v.toBool() ? 1 : 0));
    }
}

FieldMap normalizeBoolInts(FieldMap map, std::initializer_list<QLatin1StringView> keys) {
    normalizeBoolIntsIn(map, keys);
    return map;
}

QJsonObject normalizeBoolInts(const QJsonObject &map, std::initializer_list<QLatin1StringView> keys) {
    QJsonObject out = map;
    for (const QLatin1StringView key : keys) {
        const QJsonValue v = out.value(key);
        if (v.isBool()) out.insert(key, v.toBool() ? 1 : 0);
    }
    return out;
}

std::optional<QString> normalizeFailoverUrl(const std::optional<QString> &raw) {
    QString text = raw.value_or(QString()).trimmed();
    if (text.isEmpty()) return std::nullopt;
    if (!text.startsWith("http://"_L1) && !text.startsWith("https://"_L1)) text.prepend("http://"_L1);
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    const QString host = url.host().trimmed();
    if (host.isEmpty()) return std::nullopt;
    const int port = url.port(8089);
    if (port < 1 || port > 65535) return std::nullopt;
    // An IPv6 host keeps its brackets so that the result stays a URL.
    const QString hostPart = host.contains(u':') ? u'[' + host + u']' : host;
    return url.scheme() + "://"_L1 + hostPart + u':' + QString::number(port);
}

} // namespace masterstate
