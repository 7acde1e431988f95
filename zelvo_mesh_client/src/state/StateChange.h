#pragma once

#include "models/kitchen/KitchenOrder.h"

#include <QJsonArray>
#include <QList>

#include <optional>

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
    // A media manifest to hand to the media cache.
    std::optional<QJsonArray> mediaManifest;
};
