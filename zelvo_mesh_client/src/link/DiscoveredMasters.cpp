/*
 * Keeps the masters in a hash under their address and port, so lookup and replacement go by key,
 * while the display order is worked out anew on request.
 */
#include "DiscoveredMasters.h"

#include <algorithm>

QString DiscoveredMasters::keyOf(const DiscoveredMasterPos &master) {
    return master.ip() + u':' + QString::number(master.port());
}

void DiscoveredMasters::put(const DiscoveredMasterPos &master) { _byKey.insert(keyOf(master), master); }

int DiscoveredMasters::removeDiscoveredBefore(const QDateTime &cutoff) {
    const qsizetype before = _byKey.size();
    _byKey.removeIf([&cutoff](const auto &entry) { return entry.value().discoveredAt() < cutoff; });
    return int(before - _byKey.size());
}

QList<DiscoveredMasterPos> DiscoveredMasters::sorted() const {
    QList<DiscoveredMasterPos> list = _byKey.values();
    // The hash has no fixed order, so ties must be settled here: "Bar" and "bar" count as equal
    // names and fall to the ip. As text, an ip ending in .10 comes before one ending in .9.
    std::sort(list.begin(), list.end(), [](const DiscoveredMasterPos &a, const DiscoveredMasterPos &b) {
        const QString nameA = a.storeName().toLower();
        const QString nameB = b.storeName().toLower();
        if (nameA != nameB) return nameA < nameB;
        if (a.ip() != b.ip()) return a.ip() < b.ip();
        return a.port() < b.port();
    });
    return list;
}

std::optional<DiscoveredMasterPos> DiscoveredMasters::find(const QString &key) const {
    const auto it = _byKey.constFind(key);
    if (it == _byKey.constEnd()) return std::nullopt;
    return *it;
}
