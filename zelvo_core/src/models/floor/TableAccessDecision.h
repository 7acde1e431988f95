#pragma once

#include <QString>

#include <optional>

// What the logged-in waiter may do with one table: the answer of
// TableAccessPolicy::evaluate, which alone fills it in.
class TableAccessDecision {
public:
    // Nothing allowed: hidden, locked, no amounts. A safe placeholder for a
    // slot not yet evaluated; evaluate never returns it.
    TableAccessDecision() = default;

    // The table is shown to the operator.
    bool canView() const { return _canView; }
    // The operator may open the table and act on it.
    bool canOpen() const { return _canOpen; }
    // A manager PIN may unlock the locked table.
    bool canManagerOverride() const { return _canManagerOverride; }
    bool showAmounts() const { return _showAmounts; }
    bool assignedToMe() const { return _assignedToMe; }
    // The table's open order belongs to the operator.
    bool ownedByMe() const { return _ownedByMe; }
    bool isLocked() const { return _isLocked; }
    // The name shown as the table's owner.
    const std::optional<QString> &ownerLabel() const { return _ownerLabel; }
    // The French text that explains the lock; none when open.
    const std::optional<QString> &lockReason() const { return _lockReason; }

    friend bool operator==(const TableAccessDecision &, const TableAccessDecision &) = default;

private:
    friend class TableAccessPolicy;

    bool _canView = false;
    bool _canOpen = false;
    bool _canManagerOverride = false;
    bool _showAmounts = false;
    bool _assignedToMe = false;
    bool _ownedByMe = false;
    bool _isLocked = true;
    std::optional<QString> _ownerLabel;
    std::optional<QString> _lockReason;
};
