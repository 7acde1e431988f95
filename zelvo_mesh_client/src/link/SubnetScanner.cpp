/*
 * Looks for masters on the local /24 subnets by sending an HTTP health request to each host.
 * scanLocalSubnet() turns the prefixes into a host list, starts one probe coroutine per host of a
 * batch, and waits for the whole batch before it writes to the shared map and tells the owner. The
 * owner may dispose or delete the scanner during a wait, so both coroutines hold a LifetimeGuard
 * and ask it before they touch a member again.
 */
#include "SubnetScanner.h"

#include "DiscoveryLog.h"
#include "DiscoveryMessages.h"
#include "MasterRequest.h"
#include "SubnetPrefixes.h"
#include "requests/MasterUrl.h"

#include "utils/MapReader.h"

#include <QNetworkAccessManager>

#include <exception>
#include <vector>

namespace {

QJsonObject decodedObject(const QByteArray &body) {
    // A body that decodes to something else, such as a list or a number, becomes an empty object,
    // so readHealthAnswer() is handed an object either way.
    const QJsonValue value = mapread::decodeJson(QString::fromUtf8(body));
    return value.isObject() ? value.toObject() : QJsonObject();
}

} // namespace

SubnetScanner::SubnetScanner(DiscoveredMasters &masters, QNetworkAccessManager *http, Options options,
                             std::function<void()> changed, QObject *parent)
    : QObject(parent)
    , _masters(masters)
    , _http(http)
    , _options(std::move(options))
    , _changed(std::move(changed)) {}

void SubnetScanner::_notify() {
    if (!isDisposed() && _changed) _changed();
}

QStringList SubnetScanner::_detectLocalSubnetPrefixes() const {
    QStringList prefixes;
    try {
        prefixes = _options.prefixes ? _options.prefixes()
                                     : subnetprefixes::fromAddresses(subnetprefixes::machineAddresses());
    } catch (const std::exception &error) {
        qCDebug(lcLinkDiscovery).noquote()
            << QStringLiteral("[ZelvoSatelliteClient] NetworkInterface.list failed: ") +
                   QString::fromLocal8Bit(error.what());
        return {};
    }
    // fromAddresses() already stops at this count; the cut here holds a supplied prefixes function
    // to it as well.
    return prefixes.mid(0, subnetprefixes::maxPrefixes);
}

// The address is taken by value so that it lives in the coroutine frame and can still be read
// after the request.
QCoro::Task<std::optional<DiscoveredMasterPos>> SubnetScanner::_probeMasterHealth(QString ip) {
    const LifetimeGuard self(this);
    if (self.gone()) co_return std::nullopt;
    const auto url = masterurl::http(ip, _options.healthPort, QStringLiteral("/api/health"));
    if (!url) co_return std::nullopt;

    MasterRequest request;
    request.url = *url;
    request.deadline = _options.probeDeadline;
    const MasterReply reply = co_await sendMasterRequest(_http, std::move(request));
    if (self.gone()) co_return std::nullopt;

    if (!reply.answered() || reply.status != 200) co_return std::nullopt;
    co_return discovery::readHealthAnswer(decodedObject(reply.body), ip);
}

QCoro::Task<QList<DiscoveredMasterPos>> SubnetScanner::scanLocalSubnet() {
    const LifetimeGuard self(this);
    if (self.gone()) co_return {};
    if (_isScanningSubnet) co_return _masters.sorted();

    _isScanningSubnet = true;
    _notify();
    QList<DiscoveredMasterPos> found;

    try {
        QStringList hosts;
        const QStringList prefixes = _detectLocalSubnetPrefixes();
        for (const QString &prefix : prefixes) {
            for (int host = 1; host <= lastHost; ++host) hosts << prefix + u'.' + QString::number(host);
        }
        if (hosts.isEmpty() || self.gone()) {
            _isScanningSubnet = false;
            _notify();
            co_return {};
        }

        for (qsizetype start = 0; start < hosts.size() && !self.gone(); start += probesAtOnce) {
            // The probes start at once; awaiting them in turn waits for the slowest.
            std::vector<QCoro::Task<std::optional<DiscoveredMasterPos>>> probes;
            // The last batch may be short: two prefixes give 508 hosts, so 15 batches of 32 and
            // one of 28. If each batch waits out the default 450 ms limit, the scan takes about
            // 7.2 seconds.
            const qsizetype end = std::min<qsizetype>(start + probesAtOnce, hosts.size());
            for (qsizetype i = start; i < end; ++i) probes.push_back(self->_probeMasterHealth(hosts[i]));
            QList<DiscoveredMasterPos> batch;
            for (auto &probe : probes) {
                if (auto master = co_await probe) batch << *master;
            }
            // Destroyed: the map went with the owner; hand back what was found.
            if (self.destroyed()) co_return found;
            // Disposed but still alive: this batch is dropped, neither stored nor returned, and
            // the code below still clears the running flag.
            if (self.gone()) break;
            for (const DiscoveredMasterPos &master : batch) {
                self->_masters.put(master);
                found << master;
            }
            if (!batch.isEmpty()) self->_notify();
        }
    } catch (const std::exception &error) {
        qCDebug(lcLinkDiscovery).noquote() << QStringLiteral("[ZelvoSatelliteClient] Subnet scan error: ") +
                                                  QString::fromLocal8Bit(error.what());
    }
    // A probe's failure may surface after the owner went away.
    if (self.destroyed()) co_return found;

    // Reached after a normal end, a dispose and a caught failure alike; a flag left set would make
    // each later scan return the sorted map without probing.
    self->_isScanningSubnet = false;
    self->_notify();
    co_return found;
}
