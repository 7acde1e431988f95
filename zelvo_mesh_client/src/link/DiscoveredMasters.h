#pragma once

#include "models/link/DiscoveredMasterPos.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The masters heard on the network or found by a scan, one per address and
// port. Announcements and scan results write the same map: a master seen again
// replaces its entry, so its discovery time moves on. Entries only ever leave
// by pruning.
class DiscoveredMasters {
public:
    // "<ip>:<port>", the port in decimal.
    static QString keyOf(const DiscoveredMasterPos &master);

    // Stores the master under its key, replacing an entry of the same key.
    void put(const DiscoveredMasterPos &master);
    // Removes every master discovered strictly before the cutoff; gives how many went.
    int removeDiscoveredBefore(const QDateTime &cutoff);

    // By store name compared in lower case, then by ip in plain text order
    // (then by port, so that two masters of one address keep a fixed order).
    // A new list on each call.
    QList<DiscoveredMasterPos> sorted() const;

    std::optional<DiscoveredMasterPos> find(const QString &key) const;
    int size() const { return int(_byKey.size()); }
    bool isEmpty() const { return _byKey.isEmpty(); }

private:
    QHash<QString, DiscoveredMasterPos> _byKey;
};
