#include "ReplayedWrites.h"

#include "KitchenEvents.h"
#include "OpenTabReader.h"

namespace masterstate {

StateChange applyReplayedWrite(MasterState &state, const OutboxReplayApplication &application) {
    using Kind = OutboxReplayApplication::Kind;
    switch (application.kind) {
    case Kind::kitchenOrderBumped:
        return applyKitchenOrderBumped(state, application.kitchenPayload);
    case Kind::kitchenItemToggled:
        return applyKitchenItemToggled(state, application.kitchenPayload);
    case Kind::kitchenOrderRecalled:
        return applyKitchenOrderRecalled(state, application.kitchenPayload);
    case Kind::tableItems: {
        // A later event already brought a newer tab: kept, and the state
        // fetched afresh when the answer had lines of its own.
        if (state.holdsNewerTabThan(application.tableId, application.tabVersion)) {
            StateChange kept;
            kept.refreshRequested = application.items.has_value();
            return kept;
        }
        // Read before anything is written: a list that fails leaves the table as it was.
        std::optional<QList<CartItem>> lines;
        QList<QJsonObject> unreadable;
        if (application.items) lines = readCartLines(*application.items, state, &unreadable);
        if (application.tabVersion) state.setOpenTableVersion(application.tableId, *application.tabVersion);
        if (lines) state.setOpenTableLines(application.tableId, std::move(*lines), std::move(unreadable));
        return {};
    }
    case Kind::none:
        break;
    }
    return {};
}

} // namespace masterstate
