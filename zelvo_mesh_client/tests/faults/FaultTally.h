#pragma once

// The fault suite's books: which writes reached the fake master's apply-once ledger, and the totals every
// scenario adds to. Expected everywhere: nothing lost (beyond what the 200 limit evicts, and says), nothing
// applied twice, nothing reported to the caller as the opposite of what the master did.

#include "FakeMaster.h"

#include <QDebug>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace faults {

// What names a write in the suite: the rig's "write_id", else what the client's own writes carry through
// from their caller (the waiter or server name, the kitchen ticket).
inline QString labelOf(const FakeRequest &request) {
    const QJsonObject body = request.json();
    for (const char *key : {"write_id", "waiter_name", "server_name", "order_id"}) {
        const QString label = body.value(QLatin1String(key)).toString();
        if (!label.isEmpty()) return label;
    }
    return {};
}

inline QStringList labelsOf(const QList<FakeRequest> &requests) {
    QStringList labels;
    for (const FakeRequest &request : requests) labels << labelOf(request);
    return labels;
}

struct Totals {
    int queued = 0, replayed = 0, applied = 0, repeatedKeys = 0, evicted = 0, lost = 0, appliedTwice = 0,
        misreported = 0;
};

inline Totals &grand() {
    static Totals totals;
    return totals;
}

// One scenario's figures beyond what the master's ledger shows.
struct Figures {
    int queued = 0;
    int replayed = 0;
    int evicted = 0;
    // Writes the client reported as the opposite of what the master did (taken when refused, failed or
    // refused when taken).
    int misreported = 0;
    // Writes the master has that the client's own copy lost (a late answer rolling a tab back).
    int lostHere = 0;
};

inline QString totalsLine(const Totals &t) {
    return QStringLiteral("queued %1, replayed %2, applied %3, keys repeated %4, evicted %5, lost %6, "
                          "applied twice %7, misreported %8")
        .arg(t.queued)
        .arg(t.replayed)
        .arg(t.applied)
        .arg(t.repeatedKeys)
        .arg(t.evicted)
        .arg(t.lost)
        .arg(t.appliedTwice)
        .arg(t.misreported);
}

// Checks and prints one scenario's totals: `expected` are the labels of the writes that must reach the
// master, once each.
inline bool account(const char *scenario, const FakeMaster &master, const Figures &figures,
                    const QStringList &expected) {
    const QStringList applied = labelsOf(master.appliedWrites());
    Totals mine;
    mine.queued = figures.queued;
    mine.replayed = figures.replayed;
    mine.applied = int(applied.size());
    mine.repeatedKeys = master.repeatedKeyCount();
    mine.evicted = figures.evicted;
    mine.appliedTwice = int(applied.size() - QSet<QString>(applied.cbegin(), applied.cend()).size());
    for (const QString &label : expected) mine.lost += applied.contains(label) ? 0 : 1;
    mine.lost += figures.lostHere;
    mine.misreported = figures.misreported;
    qInfo().noquote() << QString::fromLatin1(scenario) + QStringLiteral(": ") + totalsLine(mine);

    Totals &all = grand();
    all.queued += mine.queued;
    all.replayed += mine.replayed;
    all.applied += mine.applied;
    all.repeatedKeys += mine.repeatedKeys;
    all.evicted += mine.evicted;
    all.lost += mine.lost;
    all.appliedTwice += mine.appliedTwice;
    all.misreported += mine.misreported;
    return mine.lost == 0 && mine.appliedTwice == 0 && mine.misreported == 0 &&
           applied.size() == expected.size();
}

} // namespace faults
