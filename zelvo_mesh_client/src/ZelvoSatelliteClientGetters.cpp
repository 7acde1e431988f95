// The facade's getters: copies of what the session and the master's state hold.
#include "ZelvoSatelliteClient.h"

#include "link/DiscoveredMasters.h"
#include "link/LinkSession.h"
#include "link/SubnetScanner.h"
#include "requests/MasterUrl.h"
#include "state/MasterState.h"

// Sorted anew for each call, so a list fetched earlier does not follow later discoveries.
QList<DiscoveredMasterPos> ZelvoSatelliteClient::discoveredMasters() const {
    return _discoveredMasters->sorted();
}
SatelliteAppType ZelvoSatelliteClient::appType() const { return _session->appType(); }
bool ZelvoSatelliteClient::isDemoMode() const { return _session->isDemoMode(); }
QString ZelvoSatelliteClient::deviceId() const { return _session->deviceId(); }
QString ZelvoSatelliteClient::deviceName() const { return _session->deviceName(); }
std::optional<QString> ZelvoSatelliteClient::masterIp() const { return _session->masterIp(); }
int ZelvoSatelliteClient::masterPort() const { return _session->masterPort(); }
// The value at the time of the call. A caller that keeps it across a turn of the event loop must
// ask again, since a heartbeat or a closed socket can change it meanwhile.
SatelliteConnectionState ZelvoSatelliteClient::connectionState() const { return _session->connectionState(); }
std::optional<QString> ZelvoSatelliteClient::lastErrorCode() const { return _session->lastErrorCode(); }
std::optional<QString> ZelvoSatelliteClient::lastErrorMessage() const { return _session->lastErrorMessage(); }
QString ZelvoSatelliteClient::currencySymbol() const { return _state->currencySymbol(); }
int ZelvoSatelliteClient::kdsWarningMinutes() const { return _state->kdsWarningMinutes(); }
TableAccessConfig ZelvoSatelliteClient::tableAccessConfig() const { return _state->tableAccessConfig(); }
WaiterPayConfig ZelvoSatelliteClient::waiterPayConfig() const { return _state->waiterPayConfig(); }
RestaurantVisualIdentity ZelvoSatelliteClient::visualIdentity() const { return _state->visualIdentity(); }
// Qt lists share their data until one side writes, so returning one by value is cheap, and a
// caller that modifies its list does not alter the state. The same holds for the other lists and
// hashes returned here.
QList<Floor> ZelvoSatelliteClient::floors() const { return _state->floors(); }
QList<RestaurantTable> ZelvoSatelliteClient::tables() const { return _state->tables(); }
std::optional<RestaurantTable> ZelvoSatelliteClient::tableById(const QString &id) const {
    const qsizetype at = _state->tableIndexOf(id);
    // A negative index means that no table has this id. Otherwise the index belongs to the list
    // read on the next line, as nothing changes the state in between.
    if (at < 0) return std::nullopt;
    return _state->tables().at(at);
}
QList<Product> ZelvoSatelliteClient::products() const { return _state->products(); }
QStringList ZelvoSatelliteClient::categories() const { return _state->categories(); }
QList<ModifierGroup> ZelvoSatelliteClient::modifierGroups() const { return _state->modifierGroups(); }
QList<KitchenOrder> ZelvoSatelliteClient::kitchenOrders() const { return _state->kitchenOrders(); }
QList<BilliardSession> ZelvoSatelliteClient::billiardSessions() const { return _state->billiardSessions(); }
QList<ComboMenu> ZelvoSatelliteClient::comboMenus() const { return _state->comboMenus(); }
QHash<QString, qint64> ZelvoSatelliteClient::openTableVersions() const { return _state->openTableVersions(); }
QHash<QString, QList<CartItem>> ZelvoSatelliteClient::openTableItems() const {
    return _state->openTableItems();
}
std::optional<qint64> ZelvoSatelliteClient::openTableVersionFor(const QString &id) const {
    return _state->openTableVersionFor(id);
}
QList<QJsonObject> ZelvoSatelliteClient::unreadableTabLinesFor(const QString &id) const {
    return _state->unreadableTabLinesFor(id);
}
bool ZelvoSatelliteClient::hasUnreadableTabLines(const QString &id) const {
    return _state->hasUnreadableTabLines(id);
}
QStringList ZelvoSatelliteClient::readyTableIds() const { return _state->readyTableIds(); }

bool ZelvoSatelliteClient::isScanningSubnet() const { return _subnetScanner->isScanningSubnet(); }

std::optional<QString> ZelvoSatelliteClient::masterBaseUrl() const {
    const std::optional<QString> &ip = _session->masterIp();
    // An address made only of blanks counts as missing, so the caller gets no value instead of a
    // URL without a host.
    if (!ip || ip->trimmed().isEmpty()) return std::nullopt;
    // Trimmed here as well: an address stored as " host " passes the check above, and its blanks
    // must not end up in the URL.
    return masterurl::httpBase(ip->trimmed(), _session->masterPort());
}

QString ZelvoSatelliteClient::storeName() const {
    // The first source that has a name wins: the store name, then the brand name, then the lease's
    // client name. With an empty store name and the brand "Le Coin", the result is "Le Coin",
    // whatever the lease says.
    if (!_state->storeName().isEmpty()) return _state->storeName();
    if (!_state->visualIdentity().brandName().isEmpty()) return _state->visualIdentity().brandName();
    // Unlike the two names above, the lease's client name is not tested for being empty: once
    // there is a lease, its name is returned as it is. The fixed text below is reached only
    // without a lease.
    if (_session->lease()) return _session->lease()->clientName();
    return QStringLiteral("Zelvo POS");
}
