#pragma once

#include "utils/FieldValue.h"

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <optional>

// The master's policy for taking payment on the waiter terminal: whether it is
// allowed here at all, with which methods, the receipt and tips defaults, and
// whether every waiter may collect. Immutable; the link client holds one and
// re-reads it whenever the master's snapshot carries its keys.
class WaiterPayConfig {
public:
    struct Changes {
        std::optional<bool> waiterPayEnabled{};
        std::optional<bool> waiterPayAllowCash{};
        std::optional<bool> waiterPayAllowCard{};
        std::optional<bool> waiterPayAllowMixed{};
        std::optional<bool> waiterPayAutoPrintReceipt{};
        std::optional<bool> waiterPayRequireOpenShift{};
        std::optional<bool> waiterPayEnableTips{};
        std::optional<bool> waiterPayAllowAllWaiters{};
    };

    // Every field at its default: payment off, all methods allowed, automatic
    // receipt on, open shift required, tips off, not all waiters.
    WaiterPayConfig() = default;

    // The shared default value the client starts with and demo mode falls
    // back on.
    static const WaiterPayConfig &defaults();

    // Reads every key with the settings flag reading; a value it cannot read
    // keeps the field's default. Never throws.
    static WaiterPayConfig fromMap(const QJsonObject &map) { return fromFields(map); }
    // The one reader, over either reader's view of the map.
    static WaiterPayConfig fromFields(const FieldMap &map);
    // The eight keys with true/false values ("enable_tips" is only read).
    QJsonObject toMap() const;
    WaiterPayConfig copyWith(const Changes &changes) const;

    bool waiterPayEnabled() const { return _waiterPayEnabled; }
    bool waiterPayAllowCash() const { return _waiterPayAllowCash; }
    bool waiterPayAllowCard() const { return _waiterPayAllowCard; }
    bool waiterPayAllowMixed() const { return _waiterPayAllowMixed; }
    bool waiterPayAutoPrintReceipt() const { return _waiterPayAutoPrintReceipt; }
    // Carried and written back; the terminal itself does nothing with it.
    bool waiterPayRequireOpenShift() const { return _waiterPayRequireOpenShift; }
    bool waiterPayEnableTips() const { return _waiterPayEnableTips; }
    bool waiterPayAllowAllWaiters() const { return _waiterPayAllowAllWaiters; }

    // Whether a payment method word ("cash", "card", "split"/"mixed"; blanks
    // and case ignored) may be used. Always false while payment is off, and
    // for any other word.
    bool isMethodAllowed(const QString &method) const;
    // Payment is on and at least one method is allowed.
    bool isEffectivelyEnabled() const;

    friend bool operator==(const WaiterPayConfig &, const WaiterPayConfig &) = default;

private:
    bool _waiterPayEnabled = false;
    bool _waiterPayAllowCash = true;
    bool _waiterPayAllowCard = true;
    bool _waiterPayAllowMixed = true;
    bool _waiterPayAutoPrintReceipt = true;
    bool _waiterPayRequireOpenShift = true;
    bool _waiterPayEnableTips = false;
    bool _waiterPayAllowAllWaiters = false;
};

// Combines the eight fields in field order: equal values hash equally.
size_t qHash(const WaiterPayConfig &config, size_t seed = 0) noexcept;
