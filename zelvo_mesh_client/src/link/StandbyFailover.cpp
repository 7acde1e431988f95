/*
 * Walks through the standby candidates, probes each one and tries to move the client to the first
 * that proves reachable. A candidate passes through address parsing, the probe, storing as master
 * and the connect; a failure on the way leads to the next candidate, to staying with the standby,
 * or to the end of the run. The link epoch ties the steps together: it is compared after every
 * wait, and a change not caused by the run itself ends it. A flag held for the length of the run
 * keeps a second one from starting.
 */
#include "StandbyFailover.h"

#include "LinkRecoveryLog.h"
#include "MasterRequest.h"
#include "requests/MasterUrl.h"
#include "requests/RpcAnswer.h"

#include "utils/Lifetime.h"
#include "utils/MapReader.h"

#include <QPointer>
#include <QUrl>

#include <exception>

namespace {

constexpr int defaultMasterPort = 8089;

// The refusal code of a probe's answer, as the master writes it.
QString errorCodeOf(const QJsonObject &answer) {
    // Upper case makes the comparisons with the known codes independent of how the answer spells
    // them.
    return mapread::textForm(mapread::get(answer, QStringLiteral("error_code"))).toUpper();
}

// Clears the run's flag on every way out, also when the owner is gone by then.
class RunFlag {
public:
    RunFlag(QPointer<QObject> owner, bool &flag)
        : _owner(std::move(owner))
        , _flag(flag) {
        _flag = true;
    }
    ~RunFlag() {
        // The flag is a member of the owner, so writing it after the owner is destroyed would
        // touch freed memory. The guarded pointer is null by then and the write is skipped.
        if (_owner) _flag = false;
    }
    RunFlag(const RunFlag &) = delete;
    RunFlag &operator=(const RunFlag &) = delete;

private:
    QPointer<QObject> _owner;
    bool &_flag;
};

} // namespace

StandbyFailover::StandbyFailover(LinkRecoveryDependencies dependencies, QObject *parent)
    : QObject(parent)
    , _deps(std::move(dependencies)) {}

// Splits a candidate base URL into its parts. Only http and https with a host pass; a URL without
// a port gets 8089, and any path is dropped. None makes the run skip the candidate.
std::optional<StandbyFailover::Target> StandbyFailover::_targetOf(const QString &candidate) {
    const QUrl url(candidate, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
    const QString host = url.host().trimmed();
    if (host.isEmpty()) return std::nullopt;
    const int port = url.port(defaultMasterPort);
    if (!masterurl::isValidPort(port)) return std::nullopt;
    return Target{scheme, host, port};
}

QCoro::Task<bool> StandbyFailover::tryFailoverToStandby() {
    // There is no wait between this check and the RunFlag below, so on the one thread two calls
    // cannot both get past it.
    if (_deps.isDisposed() || _failoverInProgress || _deps.failoverCandidates().isEmpty()) co_return false;
    const LifetimeGuard self(this);
    RunFlag running(QPointer<QObject>(this), _failoverInProgress);
    try {
        // Awaited inside the try block, so that an exception raised after a wait in the run is
        // also caught here and becomes false.
        co_return co_await _run();
    } catch (const std::exception &error) {
        if (!self.gone()) {
            linkRecoveryDebug(QStringLiteral("Standby failover failed: ") +
                              QString::fromLocal8Bit(error.what()));
        }
    } catch (...) {
        if (!self.gone()) linkRecoveryDebug(QStringLiteral("Standby failover failed"));
    }
    co_return false;
}

// The target is taken by value because the coroutine uses it again for the second request, after
// the first wait.
QCoro::Task<std::optional<StandbyFailover::Probe>> StandbyFailover::_probe(Target target, quint64 epoch) {
    const LifetimeGuard self(this);
    const auto dropped = [&] {
        return self.gone() || self->_deps.isDisposed() || self->_deps.linkEpoch() != epoch;
    };
    // Called only while the failover is still there.
    const auto get = [&](const QString &path) {
        MasterRequest request;
        request.url = masterurl::build(target.scheme, target.host, target.port, path).value_or(QUrl());
        request.headers = self->_deps.requestHeaders();
        request.deadline = self->_deps.timings.probeDeadline;
        return sendMasterRequest(self->_deps.http, std::move(request));
    };

    Probe probe;
    const MasterReply first = co_await get(QStringLiteral("/api/snapshot"));
    if (dropped()) co_return std::nullopt;
    if (first.answered() && first.status == 200) {
        probe.reachable = probe.answered = true;
        const QJsonValue snapshot = rpcanswer::decodeMap(first.body).value(QStringLiteral("snapshot"));
        // A 200 without a snapshot object still counts as answered; the run then connects without
        // applying any state.
        if (snapshot.isObject()) probe.snapshot = snapshot.toObject();
        co_return probe;
    }
    // These refusals prove that a master is there but leave answered false. The board is still
    // asked, and its failure does not take reachable back.
    if (first.answered() && first.status == 401) {
        const QString code = errorCodeOf(rpcanswer::decodeMap(first.body));
        probe.reachable = code == QLatin1String("INVALID_LEASE") || code == QLatin1String("MISSING_TOKEN");
    }

    const MasterReply second = co_await get(QStringLiteral("/api/tv/board"));
    if (dropped()) co_return std::nullopt;
    if (second.answered() && second.status == 200) {
        probe.reachable = probe.answered = true;
    } else if (second.answered() && second.status == 401) {
        const QString code = errorCodeOf(rpcanswer::decodeMap(second.body));
        if (code == QLatin1String("TV_TOKEN_REQUIRED") || code == QLatin1String("INVALID_LEASE") ||
            code == QLatin1String("MISSING_TOKEN")) {
            probe.reachable = true;
        }
    }
    co_return probe;
}

QCoro::Task<bool> StandbyFailover::_run() {
    const LifetimeGuard self(this);
    // Not const, because the run's own connect changes the epoch and the new value is adopted
    // below.
    quint64 epoch = _deps.linkEpoch();
    // Ends the run: disposed, or the link was taken over while it waited.
    const auto dropped = [&] {
        return self.gone() || self->_deps.isDisposed() || self->_deps.linkEpoch() != epoch;
    };

    // Remembered before the first candidate is tried, so that each failed connect can restore the
    // master the run started with rather than the previous standby.
    const std::optional<QString> previousIp = _deps.masterIp();
    const int previousPort = _deps.masterPort();
    const QString currentBase = _deps.masterBaseUrl().value_or(QString()).toLower();

    // A copy, so the loop is not disturbed if the published candidates change during a wait.
    const QStringList candidates = _deps.failoverCandidates();
    for (const QString &candidate : candidates) {
        if (dropped()) co_return false;
        // The master already in use is skipped, compared without regard to case.
        if (candidate.toLower() == currentBase) continue;
        const std::optional<Target> target = _targetOf(candidate);
        if (!target) continue;

        const std::optional<Probe> probe = co_await self->_probe(*target, epoch);
        if (!probe || dropped()) co_return false;
        if (!probe->reachable) {
            linkRecoveryDebug(QStringLiteral("Standby %1 not reachable").arg(candidate));
            continue;
        }

        // A failure here leaves the run; the keys applied before it stay.
        if (probe->snapshot) self->_deps.applySnapshot(*probe->snapshot);
        // The standby is set and stored before the connect, so every failure below must either
        // keep it on purpose or put the previous master back.
        self->_deps.setMaster(target->host, target->port);
        co_await self->_deps.persistConnectionState();
        if (dropped()) co_return false;

        // The connect takes the link over before its first wait; from then on
        // its number is the run's.
        auto connecting = self->_deps.connectToMaster(target->host, target->port);
        // Must follow the call and precede the wait. With the old epoch, dropped() would take the
        // run's own connect for a takeover and end the run; read after the wait, it would hide a
        // real one.
        epoch = self->_deps.linkEpoch();
        const bool connected = co_await std::move(connecting);
        if (dropped()) co_return false;
        if (connected) co_return true;

        const QString code = self->_deps.lastErrorCode().value_or(QString());
        // Example: a probe answered with 200 and a connect that failed with a code other than
        // these two keep the standby and return true. With TIMEOUT, or when the probe saw only 401
        // refusals, the previous master is restored and the loop goes on.
        if (probe->answered && code != QLatin1String("NETWORK_ERROR") && code != QLatin1String("TIMEOUT")) {
            // The standby answers but wants something (a pairing code): it
            // stays the master in the state its connect left.
            self->_deps.setMaster(target->host, target->port);
            co_await self->_deps.persistConnectionState();
            if (dropped()) co_return false;
            self->_deps.notify();
            co_return true;
        }

        linkRecoveryDebug(QStringLiteral("Standby %1 could not be connected").arg(candidate));
        self->_deps.setMaster(previousIp, previousPort);
        // The stored master follows, so that a restart does not go to a
        // standby that just failed.
        co_await self->_deps.persistConnectionState();
        // Storing is a wait too, so the link may have been taken over before the next candidate is
        // tried.
        if (dropped()) co_return false;
    }
    // Reached when the candidates are used up without a switch.
    co_return false;
}
