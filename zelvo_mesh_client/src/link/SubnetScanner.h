#pragma once

#include "DiscoveredMasters.h"

#include "utils/Lifetime.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

// Finds masters that do not announce themselves: asks every host of the
// machine's /24 subnets for the master's health answer over HTTP, a batch of
// hosts at a time, and stores each master found in the shared map.
//
// The owner keeps the map and is told of every change through the callback:
// when the scan starts and ends (isScanningSubnet), and after each batch that
// found a master. Everything runs on the thread that created it.
class SubnetScanner : public QObject, public Disposable {
    Q_OBJECT
public:
    struct Options {
        // The prefixes to scan ("192.168.1"); at most the first two are used.
        // None: those of the machine's own addresses (subnetprefixes).
        std::function<QStringList()> prefixes;
        quint16 healthPort = 8089;
        // Whole-request limit of one probe.
        std::chrono::milliseconds probeDeadline{450};
    };

    static constexpr int probesAtOnce = 32;
    static constexpr int lastHost = 254;

    // masters must outlive this object (the owner declares it first); http is
    // the owner's manager, set up for master requests.
    SubnetScanner(DiscoveredMasters &masters, QNetworkAccessManager *http, Options options,
                  std::function<void()> changed, QObject *parent = nullptr);

    // Probes hosts 1 to 254 of each prefix and gives the masters this scan
    // found, in the order found (also those found before a failure or a
    // dispose cut it short). While a scan runs, a second call starts nothing
    // and gives the sorted discovered masters at once.
    QCoro::Task<QList<DiscoveredMasterPos>> scanLocalSubnet();
    bool isScanningSubnet() const { return _isScanningSubnet; }

    // A running scan ends before its next batch; later scans give nothing.
    void dispose() { markDisposed(); }

    QStringList _detectLocalSubnetPrefixes() const;
    // GET /api/health of one host at the health port, no headers; the master
    // it describes, or none (no answer in time, another status, not a master).
    QCoro::Task<std::optional<DiscoveredMasterPos>> _probeMasterHealth(QString ip);

private:
    void _notify();

    DiscoveredMasters &_masters;
    QPointer<QNetworkAccessManager> _http;
    Options _options;
    std::function<void()> _changed;
    bool _isScanningSubnet = false;
};
