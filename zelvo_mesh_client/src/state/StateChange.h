#pragma once

#include "models/kitchen/KitchenOrder.h"

#include <QJsonArray>
#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

class MasterState;

// What an applier did beyond writing the state, for its caller to announce.
// Every live event notifies the screens once after it was applied (also when
// its payload changed nothing), so the notification is not in here.
struct StateChange {
    // Tickets seen for the first time, for the new-ticket stream.
    QList<KitchenOrder> newTickets;
    // Tickets that just became ready, or that the pass named, for the
    // ready stream; after the new tickets of the same change.
    QList<KitchenOrder> readyTickets;
    // The master asked for a fresh snapshot.
    bool refreshRequested = false;
    // The ids of the tables whose own record (and ready mark) was all that
    // changed; none when the applier may have changed anything else.
    std::optional<QStringList> onlyTables;
    // A media manifest to hand to the media cache.
    std::optional<QJsonArray> mediaManifest;
    // The state as it was before a snapshot: it holds the last references to
    // the records the snapshot replaced. Whoever announces the change frees
    // it after the notification, on a later turn, so that freeing the old
    // world is no part of taking in the new one.
    std::shared_ptr<const MasterState> retired;
};
