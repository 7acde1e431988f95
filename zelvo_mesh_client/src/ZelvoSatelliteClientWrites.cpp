// The facade's writes to the master: table operations and order writes, each
// with its demo branch, and the helpers the writes share.
#include "ZelvoSatelliteClient.h"

#include "async/StartDetached.h"
#include "state/KitchenEvents.h"
#include "state/OpenTabReader.h"
#include "state/StateChange.h"
#include "state/TableEvents.h"
#include "writes/DemoOrderWrites.h"
#include "writes/DemoTableOperations.h"
#include "writes/EffectivePrice.h"
#include "writes/RpcResultFields.h"
#include "writes/TabLines.h"
#include "writes/WritesLog.h"

#include "utils/ZelvoClock.h"

namespace tableops = TableOperationRequests;
namespace orders = OrderWriteRequests;

// ---- Shared by the writes -----------------------------------------------------------

QCoro::Task<std::optional<QJsonObject>> ZelvoSatelliteClient::_postCurrentLink(RpcRequest request) {
    Self self(this);
    if (_disposed) co_return std::nullopt;
    const quint64 epoch = _session->masterEpoch();
    // Only named values in the await expression: GCC 12 destroys its temporaries twice.
    RpcOptions options{.idempotencyKey = std::move(request.idempotencyKey),
                       .queueOnNetworkFailure = request.queueOnNetworkFailure};
    QJsonObject result =
        co_await _postRpc(std::move(request.path), std::move(request.body), std::move(options));
    if (!self || self->_disposed) co_return std::nullopt;
    if (_session->masterEpoch() != epoch) co_return std::nullopt;
    co_return result;
}

void ZelvoSatelliteClient::_refuseRequest(const RefusedRequest &refused) { _lastRpcError = refused.error; }

bool ZelvoSatelliteClient::_applyDemoWrite(const std::function<bool(MasterState &)> &write) {
    bool taken = false;
    _applyToState([&write, &taken](MasterState &state) {
        taken = write(state);
        return StateChange{};
    });
    if (taken) _safeNotifyListeners();
    return taken;
}

void ZelvoSatelliteClient::_applyAnswer(const std::function<StateChange(MasterState &)> &apply) {
    try {
        _applyToState(apply);
    } catch (const std::exception &e) {
        qCDebug(lcWrites).noquote() << QStringLiteral("[ZelvoSatelliteClient] Write answer not applied: ") +
                                           QString::fromUtf8(e.what());
        startDetached(refreshSnapshot());
    }
}

void ZelvoSatelliteClient::_storeAnsweredLines(MasterState &state, const QString &tableId,
                                               const QJsonArray &items) {
    QList<QJsonObject> unreadable;
    QList<CartItem> lines = masterstate::readCartLines(items, state, &unreadable);
    state.setOpenTableLines(tableId, std::move(lines), std::move(unreadable));
}

// ---- Table operations ---------------------------------------------------------------

QCoro::Task<bool> ZelvoSatelliteClient::openTable(tableops::OpenTableInput in) {
    Self self(this);
    if (_disposed) co_return false;
    if (isDemoMode()) {
        co_return _applyDemoWrite(
            [&in](MasterState &s) { return DemoTableOperations::openTable(s, in, ZelvoClock::now()); });
    }
    BuiltRequest built = tableops::openTable(in, deviceId());
    if (const auto *refused = std::get_if<RefusedRequest>(&built)) {
        _refuseRequest(*refused);
        co_return false;
    }
    RpcRequest request = std::get<RpcRequest>(std::move(built));
    const std::optional<QJsonObject> result = co_await _postCurrentLink(std::move(request));
    if (!result) co_return false;
    const tableops::TableAnswer answer = tableops::readTableAnswer(*result);
    if (answer.success && answer.table) {
        const QJsonValue table = *answer.table;
        _applyAnswer([&table](MasterState &s) { return masterstate::applyTableUpdated(s, table); });
        _safeNotifyListeners();
    }
    co_return answer.success;
}

QCoro::Task<bool> ZelvoSatelliteClient::freeTable(tableops::FreeTableInput in) {
    Self self(this);
    if (_disposed) co_return false;
    in.reason = in.reason.trimmed();
    in.supervisorPin = in.supervisorPin.value_or(QString()).trimmed();
    if (isDemoMode()) {
        DemoTableOperations::FreeOutcome outcome;
        _applyToState([&in, &outcome](MasterState &s) {
            outcome = DemoTableOperations::freeTable(s, in);
            return StateChange{};
        });
        if (outcome.refusal) _lastRpcError = outcome.refusal;
        if (!outcome.freed) co_return false;
        _lastRpcError.reset();
        _safeNotifyListeners();
        co_return true;
    }
    BuiltRequest built = tableops::freeTable(in, deviceId());
    if (const auto *refused = std::get_if<RefusedRequest>(&built)) {
        _refuseRequest(*refused);
        co_return false;
    }
    RpcRequest request = std::get<RpcRequest>(std::move(built));
    const std::optional<QJsonObject> result = co_await _postCurrentLink(std::move(request));
    if (!result) co_return false;
    const tableops::FreeTableAnswer answer = tableops::readFreeTableAnswer(*result);
    if (!answer.success) {
        if (answer.refusalText) _lastRpcError = answer.refusalText;
        co_return false;
    }
    _lastRpcError.reset();
    const QString tableId = in.tableId;
    _applyToState([&tableId](MasterState &s) {
        TabLines::dropTab(s, tableId);
        return StateChange{};
    });
    _safeNotifyListeners();
    co_return true;
}

QCoro::Task<bool> ZelvoSatelliteClient::requestTablePreBill(tableops::PreBillInput in) {
    Self self(this);
    if (_disposed) co_return false;
    if (isDemoMode()) {
        co_return _applyDemoWrite([&in](MasterState &s) {
            return DemoTableOperations::requestPreBill(s, in.tableId, in.waiterName);
        });
    }
    BuiltRequest built = tableops::requestTablePreBill(in, deviceId());
    if (const auto *refused = std::get_if<RefusedRequest>(&built)) {
        _refuseRequest(*refused);
        co_return false;
    }
    RpcRequest request = std::get<RpcRequest>(std::move(built));
    const std::optional<QJsonObject> result = co_await _postCurrentLink(std::move(request));
    co_return result &&RpcResultFields::succeeded(*result);
}

QCoro::Task<bool> ZelvoSatelliteClient::requestSplitPreBill(tableops::SplitPreBillInput in) {
    Self self(this);
    if (_disposed) co_return false;
    in.splitCount = tableops::clampedSplitCount(in.splitCount);
    if (isDemoMode()) {
        co_return _applyDemoWrite([&in](MasterState &s) {
            return DemoTableOperations::requestPreBill(s, in.tableId, in.waiterName);
        });
    }
    RpcRequest request = tableops::requestSplitPreBill(in, deviceId());
    const std::optional<QJsonObject> result = co_await _postCurrentLink(std::move(request));
    co_return result &&RpcResultFields::succeeded(*result);
}

QCoro::Task<bool> ZelvoSatelliteClient::updateTableCovers(tableops::UpdateCoversInput in) {
    Self self(this);
    if (_disposed) co_return false;
    in.guestCount = tableops::clampedGuestCount(in.guestCount);
    if (isDemoMode()) {
        co_return _applyDemoWrite([&in](MasterState &s) {
            return DemoTableOperations::updateCovers(s, in.tableId, in.guestCount);
        });
    }
    RpcRequest request = tableops::updateTableCovers(in, deviceId());
    const std::optional<QJsonObject> result = co_await _postCurrentLink(std::move(request));
    if (!result) co_return false;
    const tableops::TableAnswer answer = tableops::readTableAnswer(*result);
    if (!answer.success) co_return false;
    if (answer.table) {
        const QJsonValue table = *answer.table;
        _applyAnswer([&table](MasterState &s) { return masterstate::applyTableUpdated(s, table); });
    }
    _safeNotifyListeners();
    co_return true;
}

QCoro::Task<bool> ZelvoSatelliteClient::mergeTables(tableops::MergeTablesInput in) {
    Self self(this);
    if (_disposed) co_return false;
    if (isDemoMode()) {
        co_return _applyDemoWrite([&in](MasterState &s) {
            return DemoTableOperations::mergeTables(s, in.sourceTableId, in.targetTableId, ZelvoClock::now());
        });
    }
    RpcRequest request = tableops::mergeTables(in, deviceId());
    const std::optional<QJsonObject> result = co_await _postCurrentLink(std::move(request));
    co_return result &&RpcResultFields::succeeded(*result);
}

QCoro::Task<bool> ZelvoSatelliteClient::transferTable(tableops::TransferTableInput in) {
    Self self(this);
    if (_disposed) co_return false;
    if (isDemoMode()) {
        co_return _applyDemoWrite([&in](MasterState &s) {
            return DemoTableOperations::transferTable(s, in.fromTableId, in.toTableId, ZelvoClock::now());
        });
    }
    RpcRequest request = tableops::transferTable(in, deviceId());
    const std::optional<QJsonObject> result = co_await _postCurrentLink(std::move(request));
    co_return result &&RpcResultFields::succeeded(*result);
}

// ---- Order writes -------------------------------------------------------------------

QCoro::Task<bool> ZelvoSatelliteClient::syncTableItems(QString tableId, QList<CartItem> lines,
                                                       SyncTableItemsOptions options) {
    Self self(this);
    if (_disposed) co_return false;
    orders::SyncTableItemsInput in{
        .tableId = tableId,
        .lines = lines,
        .unreadableLines = _state.unreadableTabLinesFor(tableId),
        .baseVersion = options.baseVersion,
        .storedVersion = _state.openTableVersionFor(tableId),
        .guestCount = options.guestCount,
        .supervisorPin = options.supervisorPin,
        .waiterId = options.waiterId,
        .waiterName = options.waiterName,
    };
    _lastWriteQueuedOffline = false;
    if (isDemoMode()) {
        co_return _applyDemoWrite(
            [&in](MasterState &s) { return DemoOrderWrites::syncTableItems(s, in, ZelvoClock::now()); });
    }
    BuiltRequest built = orders::syncTableItems(in, deviceId());
    if (const auto *refused = std::get_if<RefusedRequest>(&built)) {
        _refuseRequest(*refused);
        co_return false;
    }
    RpcRequest request = std::get<RpcRequest>(std::move(built));
    const std::optional<QJsonObject> result = co_await _postCurrentLink(std::move(request));
    if (!result) co_return false;
    const orders::SyncAnswer answer = orders::readSyncAnswer(*result);
    if (!answer.success) co_return false;
    _applyAnswer([&](MasterState &s) {
        // Taken, but a later event of the tab is already here: the newer tab stays.
        if (s.holdsNewerTabThan(tableId, answer.tabVersion)) {
            StateChange kept;
            kept.refreshRequested = answer.items.has_value();
            return kept;
        }
        if (answer.tabVersion) s.setTabVersion(tableId, *answer.tabVersion);
        if (answer.items) {
            _storeAnsweredLines(s, tableId, *answer.items);
        } else {
            // The master took the lines sent, and kept the unreadable ones it has.
            s.setReadableTabLines(tableId, lines);
        }
        return StateChange{};
    });
    _safeNotifyListeners();
    co_return true;
}

QCoro::Task<bool> ZelvoSatelliteClient::fireTableToKitchen(orders::FireTableInput in) {
    Self self(this);
    if (_disposed) co_return false;
    // Reset before anything can refuse: the screen reads them right after.
    _lastDispatchedLineIds.reset();
    _lastSkippedNoneStationIds.clear();
    _lastWriteQueuedOffline = false;
    if (isDemoMode()) {
        DemoOrderWrites::FireOutcome outcome;
        _applyToState([this, &in, &outcome](MasterState &s) {
            outcome = DemoOrderWrites::fireTableToKitchen(s, _demo->sequence(), in, ZelvoClock::now());
            return outcome.change;
        });
        if (!outcome.taken) co_return false;
        _lastDispatchedLineIds = outcome.dispatchedLineIds;
        _lastSkippedNoneStationIds = outcome.skippedNoneStationIds;
        _safeNotifyListeners();
        co_return true;
    }
    BuiltRequest built = orders::fireTableToKitchen(in, deviceId());
    if (const auto *refused = std::get_if<RefusedRequest>(&built)) {
        _refuseRequest(*refused);
        co_return false;
    }
    RpcRequest request = std::get<RpcRequest>(std::move(built));
    const std::optional<QJsonObject> result = co_await _postCurrentLink(std::move(request));
    if (!result) co_return false;
    const orders::FireAnswer answer = orders::readFireAnswer(*result);
    if (!answer.success) co_return false;
    _lastDispatchedLineIds = answer.dispatchedLineIds;
    _lastSkippedNoneStationIds = answer.skippedNoneStationIds;
    const QString tableId = in.tableId;
    // A later event of the tab is already here: the newer tab stays.
    if (_state.holdsNewerTabThan(tableId, answer.tabVersion)) {
        if (answer.items) startDetached(refreshSnapshot());
        co_return true;
    }
    if (answer.tabVersion) _state.setTabVersion(tableId, *answer.tabVersion);
    if (!answer.items) co_return true;
    _applyAnswer([&](MasterState &s) {
        _storeAnsweredLines(s, tableId, *answer.items);
        return StateChange{};
    });
    _safeNotifyListeners();
    co_return true;
}

QCoro::Task<bool> ZelvoSatelliteClient::bumpKitchenOrder(QString ticketId) {
    Self self(this);
    if (_disposed) co_return false;
    if (isDemoMode()) {
        _applyToState([&ticketId](MasterState &s) { return DemoOrderWrites::bumpKitchenOrder(s, ticketId); });
        _safeNotifyListeners();
        co_return true;
    }
    BuiltRequest built = orders::bumpKitchenOrder(ticketId, deviceId());
    if (const auto *refused = std::get_if<RefusedRequest>(&built)) {
        _refuseRequest(*refused);
        co_return false;
    }
    RpcRequest request = std::get<RpcRequest>(std::move(built));
    const std::optional<QJsonObject> result = co_await _postCurrentLink(std::move(request));
    if (!result) co_return false;
    const orders::BumpAnswer answer = orders::readBumpAnswer(ticketId, *result);
    if (!answer.success) co_return false;
    const QJsonValue bump = answer.bumpMap;
    _applyAnswer([&bump](MasterState &s) { return masterstate::applyKitchenOrderBumped(s, bump); });
    _safeNotifyListeners();
    co_return true;
}

double ZelvoSatelliteClient::effectivePriceForProduct(const Product &product) const {
    return EffectivePrice::forProduct(product, _state.pricingRules(), ZelvoClock::now());
}
