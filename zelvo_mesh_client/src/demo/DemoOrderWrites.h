#pragma once

#include "demo/DemoSequence.h"
#include "state/StateChange.h"
#include "writes/OrderWriteRequests.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class MasterState;

// The order writes of demo mode: the client keeps the tab and acts as the
// kitchen. Each gives whether it was taken; a refusal changes nothing.
namespace DemoOrderWrites {

// The line's id as the demo kitchen reports it: its line id trimmed, else its signature.
QString lineIdOf(const CartItem &line);

bool syncTableItems(MasterState &state, const OrderWriteRequests::SyncTableItemsInput &in,
                    const QDateTime &now);

struct FireOutcome {
    bool taken = false;
    QStringList dispatchedLineIds{};
    QStringList skippedNoneStationIds{};
    // The new ticket, for its announcement.
    StateChange change{};
};
// Uses up one demo number ("#" + n, take then increment) even when nothing is sent.
FireOutcome fireTableToKitchen(MasterState &state, DemoSequence &sequence,
                               const OrderWriteRequests::FireTableInput &in, const QDateTime &now);

StateChange bumpKitchenOrder(MasterState &state, const QString &ticketId);

} // namespace DemoOrderWrites
