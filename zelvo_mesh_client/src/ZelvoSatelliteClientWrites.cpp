// The facade's writes to the master: table operations and order writes, each
// with its demo branch, and the helpers the writes share.
#include "ClientWriteFlow.h"

#include "StartDetached.h"
#include "state/KitchenEvents.h"
#include "state/OpenTabReader.h"
#include "state/StateChange.h"
#include "state/TableEvents.h"
#include "demo/DemoOrderWrites.h"
#include "demo/DemoTableOperations.h"
#include "writes/EffectivePrice.h"
#include "writes/OrderWriteRequests.h"
#include "writes/TableOperationRequests.h"
#include "writes/RpcResultFields.h"
#include "writes/TabLines.h"
#include "writes/WritesLog.h"

#include "utils/ZelvoClock.h"

namespace tableops = TableOperationRequests;
namespace orders = OrderWriteRequests;

// ---- Shared by the writes -----------------------------------------------------------

void ZelvoSatelliteClient::_noteAnswer(const KitchenFireAnswer &fire) {
    // Both lists are replaced and not extended, so they describe one fire, the last one noted; an
    // answer with empty lists clears them.
    _lastDispatchedLineIds = fire.dispatchedLineIds;
    _lastSkippedNoneStationIds = fire.skippedNoneStationIds;
}

// Runs a change drawn from a master's answer. By then the master has already decided, so an answer
// that cannot be stored must not turn the write into a failure: the exception stops here and a
// snapshot is asked for instead. Callers capture their locals by reference, which requires `apply`
// to run before this function returns.
void ZelvoSatelliteClient::_applyAnswer(const std::function<StateChange(MasterState &)> &apply) {
    try {
        _applyToState(apply);
    } catch (const std::exception &e) {
        // The text goes to the debug log alone; the caller of the write is not told that the
        // answer could not be stored.
        qCDebug(lcWrites).noquote() << QStringLiteral("[ZelvoSatelliteClient] Write answer not applied: ") +
                                           QString::fromUtf8(e.what());
        // The state may lack what the answer held, so the master's full state is fetched to make
        // up for it.
        startDetached(refreshSnapshot());
    }
}

// Replaces the tab's lines with those of an answer. The version is not touched, so callers set it
// themselves, and they must first rule out that a newer tab is held.
void ZelvoSatelliteClient::_storeAnsweredLines(MasterState &state, const QString &tableId,
                                               const QJsonArray &items) {
    // Items that cannot be read as cart lines are collected and not dropped: syncTableItems later
    // sends them along with the readable ones.
    QList<QJsonObject> unreadable;
    QList<CartItem> lines = masterstate::readCartLines(items, state, &unreadable);
    // Readable and unreadable lines are stored in one call, so the two lists come from the same
    // answer.
    state.setOpenTableLines(tableId, std::move(lines), std::move(unreadable));
}

namespace {

// The answer of a write that only says whether it was taken.
AnsweredWrite<NoWriteAnswer> takenOrNot(const RpcOutcome &outcome) {
    // Leaves `stateChanged` unset and touches no state: a write using this step reports the
    // master's yes or no and nothing else.
    return {.result = writeresult::of(outcome, RpcResultFields::succeeded(outcome.result))};
}

} // namespace

// ---- Table operations ---------------------------------------------------------------

QCoro::Task<WriteResult<>> ZelvoSatelliteClient::openTable(tableops::OpenTableInput in) {
    // Like the other writes here, this returns the task of _runWrite without being a coroutine, so
    // the steps capture `in` by copy to outlive this call.
    return _runWrite<NoWriteAnswer>({
        .demo =
            [in](MasterState &s) {
                return writeresult::demo(DemoTableOperations::openTable(s, in, ZelvoClock::now()));
            },
        .build = [this, in] { return tableops::openTable(in, deviceId()); },
        .apply =
            [this](const RpcOutcome &outcome) {
                const tableops::TableAnswer answer = tableops::readTableAnswer(outcome.result);
                // Both are needed: a success without a table is reported as taken but counts as no
                // change of state.
                const bool applied = answer.success && answer.table;
                if (applied) {
                    // A local copy that the function below refers to while it is being applied.
                    const QJsonValue table = *answer.table;
                    _applyAnswer(
                        [&table](MasterState &s) { return masterstate::applyTableUpdated(s, table); });
                }
                return AnsweredWrite<NoWriteAnswer>{.result = writeresult::of(outcome, answer.success),
                                                    .stateChanged = applied};
            },
    });
}

QCoro::Task<WriteResult<>> ZelvoSatelliteClient::freeTable(tableops::FreeTableInput in) {
    // Cleaned before the steps copy `in`, so that the demo and the request work from the same
    // values: " erreur " becomes "erreur" in both.
    in.reason = in.reason.trimmed();
    // A missing pin becomes an empty string, so from here on the optional holds a value.
    in.supervisorPin = in.supervisorPin.value_or(QString()).trimmed();
    return _runWrite<NoWriteAnswer>({
        .demo =
            [in](MasterState &s) {
                const DemoTableOperations::FreeOutcome outcome = DemoTableOperations::freeTable(s, in);
                // The refusal text of the demo is passed on, so the caller gets a reason as it
                // would from the master.
                return writeresult::demo(outcome.freed, NoWriteAnswer{}, outcome.refusal);
            },
        .build = [this, in] { return tableops::freeTable(in, deviceId()); },
        .apply =
            [this, tableId = in.tableId](const RpcOutcome &outcome) {
                const tableops::FreeTableAnswer answer = tableops::readFreeTableAnswer(outcome.result);
                // Built first, since both the refusal and the success return this same object.
                AnsweredWrite<NoWriteAnswer> freed{.result = writeresult::of(outcome, answer.success)};
                if (!answer.success) {
                    // The master's own text wins over the request path's.
                    if (answer.refusalText) freed.result.message = answer.refusalText;
                    // Returns before the state is touched: a refused release keeps the table's tab
                    // as it is.
                    return freed;
                }
                // Nothing of the answer is stored, the tab is simply dropped by its table id, so
                // this goes straight to _applyToState without the fallback for unreadable answers.
                _applyToState([&tableId](MasterState &s) {
                    TabLines::dropTab(s, tableId);
                    return StateChange{};
                });
                freed.stateChanged = true;
                return freed;
            },
    });
}

QCoro::Task<WriteResult<>> ZelvoSatelliteClient::requestTablePreBill(tableops::PreBillInput in) {
    // The master's answer changes nothing here, it is reported as taken or not; the demo step does
    // the work on the state itself.
    return _runWrite<NoWriteAnswer>({
        .demo =
            [in](MasterState &s) {
                return writeresult::demo(DemoTableOperations::requestPreBill(s, in.tableId, in.waiterName));
            },
        .build = [this, in] { return tableops::requestTablePreBill(in, deviceId()); },
        .apply = takenOrNot,
    });
}

QCoro::Task<WriteResult<>> ZelvoSatelliteClient::requestSplitPreBill(tableops::SplitPreBillInput in) {
    // Clamped before the steps copy `in`, so the request carries the clamped count.
    in.splitCount = tableops::clampedSplitCount(in.splitCount);
    return _runWrite<NoWriteAnswer>({
        .demo =
            [in](MasterState &s) {
                // The same call as for an undivided pre-bill: in demo mode the split count plays
                // no part.
                return writeresult::demo(DemoTableOperations::requestPreBill(s, in.tableId, in.waiterName));
            },
        .build = [this, in] { return tableops::requestSplitPreBill(in, deviceId()); },
        .apply = takenOrNot,
    });
}

QCoro::Task<WriteResult<>> ZelvoSatelliteClient::updateTableCovers(tableops::UpdateCoversInput in) {
    // Clamped ahead of the captures, so the demo and the master get the same number of guests.
    in.guestCount = tableops::clampedGuestCount(in.guestCount);
    return _runWrite<NoWriteAnswer>({
        .demo =
            [in](MasterState &s) {
                return writeresult::demo(DemoTableOperations::updateCovers(s, in.tableId, in.guestCount));
            },
        .build = [this, in] { return tableops::updateTableCovers(in, deviceId()); },
        .apply =
            [this](const RpcOutcome &outcome) {
                const tableops::TableAnswer answer = tableops::readTableAnswer(outcome.result);
                // The table in the answer goes through the same function as the one from
                // openTable, so both writes update the state alike.
                if (answer.success && answer.table) {
                    const QJsonValue table = *answer.table;
                    _applyAnswer(
                        [&table](MasterState &s) { return masterstate::applyTableUpdated(s, table); });
                }
                // Follows success alone, unlike openTable, which also asks for a table in the
                // answer.
                return AnsweredWrite<NoWriteAnswer>{.result = writeresult::of(outcome, answer.success),
                                                    .stateChanged = answer.success};
            },
    });
}

QCoro::Task<WriteResult<>> ZelvoSatelliteClient::mergeTables(tableops::MergeTablesInput in) {
    // The two modes differ in effect: the demo merges the tables in the state, while the live
    // answer is read for its yes or no and moves no lines here.
    return _runWrite<NoWriteAnswer>({
        .demo =
            [in](MasterState &s) {
                return writeresult::demo(DemoTableOperations::mergeTables(
                    s, in.sourceTableId, in.targetTableId, ZelvoClock::now()));
            },
        .build = [this, in] { return tableops::mergeTables(in, deviceId()); },
        .apply = takenOrNot,
    });
}

QCoro::Task<WriteResult<>> ZelvoSatelliteClient::transferTable(tableops::TransferTableInput in) {
    // As with the merge, the demo moves the table itself and the live path leaves the state alone.
    return _runWrite<NoWriteAnswer>({
        .demo =
            [in](MasterState &s) {
                return writeresult::demo(
                    DemoTableOperations::transferTable(s, in.fromTableId, in.toTableId, ZelvoClock::now()));
            },
        .build = [this, in] { return tableops::transferTable(in, deviceId()); },
        .apply = takenOrNot,
    });
}

// ---- Order writes -------------------------------------------------------------------

QCoro::Task<WriteResult<TabLinesAnswer>>
ZelvoSatelliteClient::syncTableItems(QString tableId, QList<CartItem> lines, SyncTableItemsOptions options) {
    // Gathered when the function is called, not when the steps run: the lines kept aside and the
    // stored version are those held at that moment. `baseVersion` is the caller's and
    // `storedVersion` the state's; both go to the request function, which is where they are
    // weighed.
    orders::SyncTableItemsInput in{
        .tableId = tableId,
        .lines = lines,
        .unreadableLines = _state->unreadableTabLinesFor(tableId),
        .baseVersion = options.baseVersion,
        .storedVersion = _state->openTableVersionFor(tableId),
        .guestCount = options.guestCount,
        .supervisorPin = options.supervisorPin,
        .waiterId = options.waiterId,
        .waiterName = options.waiterName,
    };
    return _runWrite<TabLinesAnswer>({
        .demo =
            [in](MasterState &s) {
                const bool taken = DemoOrderWrites::syncTableItems(s, in, ZelvoClock::now());
                // The version is read after the demo sync has run, so the caller gets the one the
                // tab has now.
                return writeresult::demo(taken,
                                         TabLinesAnswer{.tabVersion = s.openTableVersionFor(in.tableId)});
            },
        .build = [this, in] { return orders::syncTableItems(in, deviceId()); },
        .apply =
            [this, tableId, lines](const RpcOutcome &outcome) {
                const orders::SyncAnswer answer = orders::readSyncAnswer(outcome.result);
                // The answered version reaches the caller in any case, even if the newer tab held
                // here is kept below.
                AnsweredWrite<TabLinesAnswer> synced{
                    .result = writeresult::of(outcome, answer.success,
                                              TabLinesAnswer{.tabVersion = answer.tabVersion})};
                // A refusal leaves before any line or version is stored.
                if (!answer.success) return synced;
                // The version check sits inside the change, so it looks at the very state that is
                // about to be written.
                _applyAnswer([&](MasterState &s) {
                    // Taken, but a later event of the tab is already here: the newer tab stays.
                    if (s.holdsNewerTabThan(tableId, answer.tabVersion)) {
                        // Neither lines nor version are stored. If the answer carried lines, a
                        // refresh is requested through the returned change, so the master's
                        // current tab replaces the guess between the two.
                        StateChange kept;
                        kept.refreshRequested = answer.items.has_value();
                        return kept;
                    }
                    // Taken from the answer when it has one; otherwise the held version stays
                    // while the lines below are still stored.
                    if (answer.tabVersion) s.setTabVersion(tableId, *answer.tabVersion);
                    // Tests whether the answer has a list, not whether it has lines: a list that
                    // is present but empty is stored and leaves the tab without readable lines.
                    if (answer.items) {
                        _storeAnsweredLines(s, tableId, *answer.items);
                    } else {
                        // The master took the lines sent, and kept the unreadable ones it has.
                        s.setReadableTabLines(tableId, lines);
                    }
                    return StateChange{};
                });
                synced.stateChanged = true;
                return synced;
            },
    });
}

QCoro::Task<WriteResult<KitchenFireAnswer>>
ZelvoSatelliteClient::fireTableToKitchen(orders::FireTableInput in) {
    // Three things can come back from a fire: the ids of the lines sent or skipped, a tab version
    // and the tab's lines. The ids go to the caller, while version and lines go to the state if no
    // newer tab is held.
    return _runWrite<KitchenFireAnswer>({
        .demo =
            [this, in](MasterState &s) {
                DemoOrderWrites::FireOutcome outcome =
                    DemoOrderWrites::fireTableToKitchen(s, _demo->sequence(), in, ZelvoClock::now());
                // Stays empty on a refusal, so no line ids or version are reported for a fire that
                // did not happen.
                KitchenFireAnswer fired;
                if (outcome.taken) {
                    fired = {.dispatchedLineIds = outcome.dispatchedLineIds,
                             .skippedNoneStationIds = outcome.skippedNoneStationIds,
                             .tabVersion = s.openTableVersionFor(in.tableId)};
                }
                // The change made by the demo kitchen is handed on whatever the verdict.
                return writeresult::demo(outcome.taken, std::move(fired), std::nullopt,
                                         std::move(outcome.change));
            },
        .build = [this, in] { return orders::fireTableToKitchen(in, deviceId()); },
        .apply =
            [this, tableId = in.tableId](const RpcOutcome &outcome) {
                const orders::FireAnswer answer = orders::readFireAnswer(outcome.result);
                // Starts with an empty answer that is filled once success is known, so a refusal
                // carries no line ids.
                AnsweredWrite<KitchenFireAnswer> fired{
                    .result = writeresult::of(outcome, answer.success, KitchenFireAnswer{})};
                if (!answer.success) return fired;
                // Filled before the version check: the lines were sent to the kitchen even if the
                // tab in the answer turns out to be older than the one held.
                fired.result.answer = {.dispatchedLineIds = answer.dispatchedLineIds,
                                       .skippedNoneStationIds = answer.skippedNoneStationIds,
                                       .tabVersion = answer.tabVersion};
                // A later event of the tab is already here: the newer tab stays.
                if (_state->holdsNewerTabThan(tableId, answer.tabVersion)) {
                    // The answered lines are too old to store, so a snapshot is asked for; without
                    // lines there was nothing to miss and no refresh is needed.
                    if (answer.items) startDetached(refreshSnapshot());
                    return fired;
                }
                // Set even when the answer has no lines, so that later answers are compared with
                // the version this fire gave the tab.
                if (answer.tabVersion) _state->setTabVersion(tableId, *answer.tabVersion);
                // Without lines the fire counts as no change of state, although the version may
                // have moved.
                if (!answer.items) return fired;
                _applyAnswer([&](MasterState &s) {
                    _storeAnsweredLines(s, tableId, *answer.items);
                    return StateChange{};
                });
                fired.stateChanged = true;
                return fired;
            },
    });
}

QCoro::Task<WriteResult<>> ZelvoSatelliteClient::bumpKitchenOrder(QString ticketId) {
    return _runWrite<NoWriteAnswer>({
        .demo =
            [ticketId](MasterState &s) {
                // In demo mode a bump is reported as taken whatever the ticket id; what it did is
                // in the returned change.
                return writeresult::demo(true, NoWriteAnswer{}, std::nullopt,
                                         DemoOrderWrites::bumpKitchenOrder(s, ticketId));
            },
        .build = [this, ticketId] { return orders::bumpKitchenOrder(ticketId, deviceId()); },
        .apply =
            [this, ticketId](const RpcOutcome &outcome) {
                // The ticket id goes into the reading with the answer, and the reading supplies
                // the map that is applied below.
                const orders::BumpAnswer answer = orders::readBumpAnswer(ticketId, outcome.result);
                if (answer.success) {
                    const QJsonValue bump = answer.bumpMap;
                    // Stored by the same kind of event function as the table updates, so the
                    // bump's effect is worked out in the state code and not here.
                    _applyAnswer(
                        [&bump](MasterState &s) { return masterstate::applyKitchenOrderBumped(s, bump); });
                }
                return AnsweredWrite<NoWriteAnswer>{.result = writeresult::of(outcome, answer.success),
                                                    .stateChanged = answer.success};
            },
    });
}

double ZelvoSatelliteClient::effectivePriceForProduct(const Product &product) const {
    // Worked out afresh from the rules held and the present time, so the price of one product can
    // differ between two calls; a caller needing a fixed price must keep it.
    return EffectivePrice::forProduct(product, _state->pricingRules(), ZelvoClock::now());
}
