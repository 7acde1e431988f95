#include "models/link/DiscoveredMasterPos.h"

#include "utils/MapReader.h"
#include "utils/ZelvoClock.h"

DiscoveredMasterPos DiscoveredMasterPos::fromJson(const QJsonObject &map, const QString &fallbackIp) {
    using namespace mapread;
    DiscoveredMasterPos m;
    m._ip = trimmedText(get(map, "ip")).value_or(fallbackIp);
    m._port = portInRange(integerOrIntegerText(get(map, "port"))).value_or(defaultPort);
    m._storeName = trimmedText(get(map, "store_name")).value_or(defaultStoreName());
    m._masterHwid = textOr(get(map, "master_hwid"), m._masterHwid);
    m._tenantSlug = textOr(get(map, "tenant_slug"), m._tenantSlug);
    m._pairingCodeRequired = flagTrueOnlyForTrue(get(map, "pairing_code_required"));
    m._currencySymbol = textOr(get(map, "currency_symbol"), m._currencySymbol);
    m._version = textOr(get(map, "version"), m._version);
    // Written as local time without a zone, whatever zone the clock gives.
    m._discoveredAt = ZelvoClock::now().toLocalTime();
    return m;
}

QJsonObject DiscoveredMasterPos::toJson() const {
    return QJsonObject{
        {"ip", _ip},
        {"port", _port},
        {"store_name", _storeName},
        {"master_hwid", _masterHwid},
        {"tenant_slug", _tenantSlug},
        {"pairing_code_required", _pairingCodeRequired},
        {"currency_symbol", _currencySymbol},
        {"version", _version},
        {"discovered_at", mapread::isoOrNull(_discoveredAt)},
    };
}

DiscoveredMasterPos DiscoveredMasterPos::copyWith(const Changes &c) const {
    DiscoveredMasterPos m = *this;
    if (c.ip) m._ip = *c.ip;
    if (c.port) m._port = *c.port;
    if (c.storeName) m._storeName = *c.storeName;
    if (c.masterHwid) m._masterHwid = *c.masterHwid;
    if (c.tenantSlug) m._tenantSlug = *c.tenantSlug;
    if (c.pairingCodeRequired) m._pairingCodeRequired = *c.pairingCodeRequired;
    if (c.currencySymbol) m._currencySymbol = *c.currencySymbol;
    if (c.version) m._version = *c.version;
    if (c.discoveredAt) m._discoveredAt = *c.discoveredAt;
    return m;
}
