#pragma once

#include "utils/FieldValue.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <optional>

namespace WaiterTableAccessModes {
Q_NAMESPACE
// How far a waiter may see and act on the tables of other waiters.
enum class WaiterTableAccessMode { allAccess, visibleLocked, hideOthers, ownOrdersOnly };
Q_ENUM_NS(WaiterTableAccessMode)
// Trimmed and lower-cased, compared whole with the names and aliases;
// allAccess for none and any other text. Never fails.
WaiterTableAccessMode fromString(const std::optional<QString> &text);
QString name(WaiterTableAccessMode m);
// "WaiterTableAccessMode.hideOthers", for logs.
QString logText(WaiterTableAccessMode m);
inline constexpr WaiterTableAccessMode all[] = {
    WaiterTableAccessMode::allAccess, WaiterTableAccessMode::visibleLocked, WaiterTableAccessMode::hideOthers,
    WaiterTableAccessMode::ownOrdersOnly};
} // namespace WaiterTableAccessModes
using WaiterTableAccessModes::WaiterTableAccessMode;

// The master's table-access setting: the mode and three switches. Immutable;
// the link client holds one and re-reads it whenever the master's snapshot
// carries its keys.
class TableAccessConfig {
public:
    // Empty braces on each field let callers name only what changes (GCC 12
    // warns about designated initialisers that leave members out).
    struct Changes {
        std::optional<WaiterTableAccessMode> waiterTableAccessMode{};
        std::optional<bool> allowOpenUnassignedTables{};
        std::optional<bool> hideOtherWaitersAmounts{};
        std::optional<bool> allowManagerOverrideLockedTable{};
    };

    // All access with the three switches on.
    TableAccessConfig() = default;

    // The shared default value the client starts with.
    static const TableAccessConfig &defaults();

    // The mode from its value's text form; each switch by the settings flag
    // reading with default true. Other keys are ignored. Never throws.
    static TableAccessConfig fromMap(const QJsonObject &map) { return fromFields(map); }
    // The one reader, over either reader's view of the map.
    static TableAccessConfig fromFields(const FieldMap &map);
    // The four keys: the mode's member name and the switches as true/false.
    QJsonObject toMap() const;
    TableAccessConfig copyWith(const Changes &changes) const;

    WaiterTableAccessMode waiterTableAccessMode() const { return _waiterTableAccessMode; }
    bool allowOpenUnassignedTables() const { return _allowOpenUnassignedTables; }
    bool hideOtherWaitersAmounts() const { return _hideOtherWaitersAmounts; }
    bool allowManagerOverrideLockedTable() const { return _allowManagerOverrideLockedTable; }

    friend bool operator==(const TableAccessConfig &, const TableAccessConfig &) = default;

private:
    WaiterTableAccessMode _waiterTableAccessMode = WaiterTableAccessMode::allAccess;
    bool _allowOpenUnassignedTables = true;
    bool _hideOtherWaitersAmounts = true;
    bool _allowManagerOverrideLockedTable = true;
};

// Combines the four fields in field order: equal values hash equally.
size_t qHash(const TableAccessConfig &config, size_t seed = 0) noexcept;
