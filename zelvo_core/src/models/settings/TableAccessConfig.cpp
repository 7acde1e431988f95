/*
 * Reads the master's table-access setting from a map, writes it back and derives changed copies.
 * Reading starts from a default-built value and replaces field after field, so a map with none of
 * the keys gives a value equal to defaults(). The mode goes through its own text table, while the
 * three switches share the settings flag reading.
 */
#include "models/settings/TableAccessConfig.h"

#include "utils/EnumText.h"
#include "utils/MapReader.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace {
// Reader and writer share these keys, so a value written by toMap is found again by fromFields.
constexpr auto keyMode = "waiter_table_access_mode"_L1;
constexpr auto keyAllowOpenUnassigned = "allow_open_unassigned_tables"_L1;
constexpr auto keyHideOtherAmounts = "hide_other_waiters_amounts"_L1;
constexpr auto keyAllowManagerOverride = "allow_manager_override_locked_table"_L1;
} // namespace

namespace WaiterTableAccessModes {

WaiterTableAccessMode fromString(const std::optional<QString> &text) {
    // Rows must be in lower case because the text is lower-cased before the comparison: the
    // written name "hideOthers" comes back as "hideothers". "allAccess" has no row and is read
    // through the fallback.
    return mapread::enumFromText<WaiterTableAccessMode>(
        text, true,
        {{"visiblelocked", WaiterTableAccessMode::visibleLocked},
         {"visible_locked", WaiterTableAccessMode::visibleLocked},
         {"locked", WaiterTableAccessMode::visibleLocked},
         {"hideothers", WaiterTableAccessMode::hideOthers},
         {"hide_others", WaiterTableAccessMode::hideOthers},
         {"assignedonlyhidden", WaiterTableAccessMode::hideOthers},
         {"assigned_only_hidden", WaiterTableAccessMode::hideOthers},
         {"ownordersonly", WaiterTableAccessMode::ownOrdersOnly},
         {"own_orders_only", WaiterTableAccessMode::ownOrdersOnly},
         {"privateorders", WaiterTableAccessMode::ownOrdersOnly},
         {"private_orders", WaiterTableAccessMode::ownOrdersOnly}},
        WaiterTableAccessMode::allAccess);
}

QString name(WaiterTableAccessMode m) { return enumtext::name(m); }

QString logText(WaiterTableAccessMode m) { return enumtext::logText(m); }

} // namespace WaiterTableAccessModes

const TableAccessConfig &TableAccessConfig::defaults() {
    static const TableAccessConfig value;
    return value;
}

TableAccessConfig TableAccessConfig::fromFields(const FieldMap &map) {
    using mapread::get;
    using mapread::settingsFlag;
    const TableAccessConfig &d = defaults();
    TableAccessConfig c;
    // The mode takes its fallback from fromString, not from d; that fallback has to stay equal to
    // the field's initialiser, or an empty map would no longer give the defaults.
    c._waiterTableAccessMode = WaiterTableAccessModes::fromString(mapread::optText(get(map, keyMode)));
    c._allowOpenUnassignedTables =
        settingsFlag(get(map, keyAllowOpenUnassigned), d._allowOpenUnassignedTables);
    c._hideOtherWaitersAmounts = settingsFlag(get(map, keyHideOtherAmounts), d._hideOtherWaitersAmounts);
    c._allowManagerOverrideLockedTable =
        settingsFlag(get(map, keyAllowManagerOverride), d._allowManagerOverrideLockedTable);
    return c;
}

QJsonObject TableAccessConfig::toMap() const {
    QJsonObject m;
    m.insert(keyMode, WaiterTableAccessModes::name(_waiterTableAccessMode));
    m.insert(keyAllowOpenUnassigned, _allowOpenUnassignedTables);
    m.insert(keyHideOtherAmounts, _hideOtherWaitersAmounts);
    m.insert(keyAllowManagerOverride, _allowManagerOverrideLockedTable);
    return m;
}

// An empty optional keeps the current value, while one holding false counts as set and turns a
// switch off.
TableAccessConfig TableAccessConfig::copyWith(const Changes &changes) const {
    TableAccessConfig c = *this;
    c._waiterTableAccessMode = changes.waiterTableAccessMode.value_or(_waiterTableAccessMode);
    c._allowOpenUnassignedTables = changes.allowOpenUnassignedTables.value_or(_allowOpenUnassignedTables);
    c._hideOtherWaitersAmounts = changes.hideOtherWaitersAmounts.value_or(_hideOtherWaitersAmounts);
    c._allowManagerOverrideLockedTable =
        changes.allowManagerOverrideLockedTable.value_or(_allowManagerOverrideLockedTable);
    return c;
}

// Has to use only fields that operator== compares, or equal values could hash differently.
size_t qHash(const TableAccessConfig &config, size_t seed) noexcept {
    return qHashMulti(seed, static_cast<int>(config.waiterTableAccessMode()),
                      config.allowOpenUnassignedTables(), config.hideOtherWaitersAmounts(),
                      config.allowManagerOverrideLockedTable());
}
