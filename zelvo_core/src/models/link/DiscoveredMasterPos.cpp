/*
 * Turns a master till's JSON description into a value object and back. fromJson() starts from a
 * default-built object and fills it key by key, so a key that cannot be used leaves a workable
 * value behind. toJson() writes the fields under the same names, and copyWith() gives an altered
 * copy while the source object stays as it was.
 */
#include "models/link/DiscoveredMasterPos.h"

#include "utils/MapReader.h"
#include "utils/ZelvoClock.h"

using namespace Qt::StringLiterals;

DiscoveredMasterPos DiscoveredMasterPos::fromJson(const QJsonObject &map, const QString &fallbackIp) {
    using namespace mapread;
    DiscoveredMasterPos m;
    m._ip = trimmedText(get(map, "ip"_L1)).value_or(fallbackIp);
    m._port = portInRange(integerOrIntegerText(get(map, "port"_L1))).value_or(defaultPort);
    m._storeName = trimmedText(get(map, "store_name"_L1)).value_or(defaultStoreName());
    // The field's own initial value is the fallback here and in the similar lines below, so these
    // defaults are declared once, in the class.
    m._masterHwid = textOr(get(map, "master_hwid"_L1), m._masterHwid);
    m._tenantSlug = textOr(get(map, "tenant_slug"_L1), m._tenantSlug);
    m._pairingCodeRequired = flagTrueOnlyForTrue(get(map, "pairing_code_required"_L1));
    m._currencySymbol = textOr(get(map, "currency_symbol"_L1), m._currencySymbol);
    m._version = textOr(get(map, "version"_L1), m._version);
    // Written as local time without a zone, whatever zone the clock gives.
    m._discoveredAt = ZelvoClock::now().toLocalTime();
    return m;
}

QJsonObject DiscoveredMasterPos::toJson() const {
    return QJsonObject{
        {"ip"_L1, _ip},
        {"port"_L1, _port},
        {"store_name"_L1, _storeName},
        {"master_hwid"_L1, _masterHwid},
        {"tenant_slug"_L1, _tenantSlug},
        {"pairing_code_required"_L1, _pairingCodeRequired},
        {"currency_symbol"_L1, _currencySymbol},
        {"version"_L1, _version},
        {"discovered_at"_L1, mapread::isoOrNull(_discoveredAt)},
    };
}

// Values are taken as given, without the checks of fromJson(): a port of 0 or an empty ip is
// stored. An unset member means unchanged.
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
