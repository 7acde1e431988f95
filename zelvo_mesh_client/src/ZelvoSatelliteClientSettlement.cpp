// The facade's settlement and corrections: the payment, the void and the comp
// of sent lines, and the billiard actions, each with its demo branch.
#include "ZelvoSatelliteClient.h"

#include "async/StartDetached.h"
#include "state/BilliardEvents.h"
#include "state/StateChange.h"
#include "writes/DemoBilliardActions.h"
#include "writes/DemoCorrections.h"
#include "writes/DemoPayment.h"
#include "writes/WritesLog.h"

#include "utils/ZelvoClock.h"

using CorrectionResult = CorrectionRequests::CorrectionResult;

QCoro::Task<WaiterPaymentResult> ZelvoSatelliteClient::payTable(PaymentRequests::PayTableInput in) {
    Self self(this);
    if (_disposed) co_return WaiterPaymentResult::failure(std::nullopt, std::nullopt);
    if (isDemoMode()) {
        WaiterPaymentResult paid;
        _applyToState([this, &in, &paid](MasterState &s) {
            paid = DemoPayment::payTable(s, _demo->sequence(), in, ZelvoClock::now());
            return StateChange{};
        });
        if (paid.success()) _safeNotifyListeners();
        co_return paid;
    }
    RpcRequest request = PaymentRequests::payTable(in, deviceId());
    const quint64 epoch = _session->masterEpoch();
    // Only named values in the await expression: GCC 12 destroys its temporaries twice.
    RpcOptions options{.idempotencyKey = std::move(request.idempotencyKey)};
    const QJsonObject result =
        co_await _postRpc(std::move(request.path), std::move(request.body), std::move(options));
    // Whatever became of the link, the caller learns what the master did with the money.
    const PaymentRequests::PaymentOutcome outcome = PaymentRequests::readPaymentAnswer(result);
    if (!self || self->_disposed) co_return outcome.result;
    if (_session->masterEpoch() != epoch) {
        if (outcome.settle) {
            qCDebug(lcWrites).noquote()
                << QStringLiteral("[ZelvoSatelliteClient] Payment %1 of table %2 taken by a master this link "
                                  "left meanwhile: nothing settled here, a fresh snapshot is asked for")
                       .arg(outcome.result.ticketRef().value_or(QStringLiteral("?")), in.tableId);
            startDetached(refreshSnapshot());
        }
        co_return outcome.result;
    }
    if (outcome.settle) {
        const QString tableId = in.tableId;
        _applyAnswer([&tableId, &outcome](MasterState &s) {
            if (const qsizetype at = s.tableIndexOf(tableId); at >= 0) {
                s.upsertTable(s.tables().at(at).copyWith(
                    RestaurantTable::Changes{.status = outcome.settledStatus, .clearActiveOrder = true}));
            }
            // Lines, header, version, and the lines kept aside: the tab is closed.
            s.removeOpenTab(tableId);
            return StateChange{};
        });
        _safeNotifyListeners();
    }
    if (outcome.startRefresh) startDetached(refreshSnapshot());
    co_return outcome.result;
}

QCoro::Task<CorrectionResult> ZelvoSatelliteClient::voidSentTableItem(CorrectionRequests::VoidItemInput in) {
    Self self(this);
    const CorrectionResult failed{.message = QStringLiteral("Échec de l'annulation."), .success = false};
    if (_disposed) co_return failed;
    if (isDemoMode()) {
        DemoCorrections::Outcome outcome;
        _applyToState([this, &in, &outcome](MasterState &s) {
            outcome = DemoCorrections::voidSentTableItem(s, _demo->sequence(), in, ZelvoClock::now());
            return outcome.change;
        });
        if (outcome.result.success) _safeNotifyListeners();
        co_return outcome.result;
    }
    RpcRequest request = CorrectionRequests::voidSentTableItem(in, deviceId());
    const std::optional<QJsonObject> result = co_await _postCurrentLink(std::move(request));
    if (!result) co_return failed;
    const CorrectionRequests::VoidAnswer answer = CorrectionRequests::readVoidAnswer(*result);
    if (answer.startRefresh) startDetached(refreshSnapshot());
    co_return answer.result;
}

QCoro::Task<CorrectionResult> ZelvoSatelliteClient::compTableItem(CorrectionRequests::CompItemInput in) {
    Self self(this);
    const CorrectionResult failed{.message = QStringLiteral("Échec de l'opération offert."),
                                  .success = false};
    if (_disposed) co_return failed;
    // The reason is asked for before anything else, in both modes.
    auto built = CorrectionRequests::compTableItem(in, deviceId());
    if (const auto *answered = std::get_if<CorrectionResult>(&built)) co_return *answered;
    if (isDemoMode()) {
        CorrectionResult comped;
        _applyToState([&in, &comped](MasterState &s) {
            comped = DemoCorrections::compTableItem(s, in);
            return StateChange{};
        });
        if (comped.success) _safeNotifyListeners();
        co_return comped;
    }
    RpcRequest request = std::get<RpcRequest>(std::move(built));
    const std::optional<QJsonObject> result = co_await _postCurrentLink(std::move(request));
    if (!result) co_return failed;
    const CorrectionRequests::CompAnswer answer = CorrectionRequests::readCompAnswer(*result);
    // A later event of the tab is already here: the newer tab stays, and the
    // refresh below (or the one asked for here) brings the master's state.
    const bool olderThanHeld = _state.holdsNewerTabThan(in.tableId, answer.tabVersion);
    if (answer.result.success && olderThanHeld) {
        if (answer.items && !answer.startRefresh) startDetached(refreshSnapshot());
    } else if (answer.result.success) {
        if (answer.tabVersion) _state.setTabVersion(in.tableId, *answer.tabVersion);
        if (answer.items) {
            const QString tableId = in.tableId;
            _applyAnswer([&](MasterState &s) {
                _storeAnsweredLines(s, tableId, *answer.items);
                return StateChange{};
            });
            _safeNotifyListeners();
        }
    }
    if (answer.startRefresh) startDetached(refreshSnapshot());
    co_return answer.result;
}

QCoro::Task<bool> ZelvoSatelliteClient::billiardAction(QString action, QString operatorName,
                                                       QString tableId) {
    Self self(this);
    if (_disposed) co_return false;
    if (isDemoMode()) {
        const QString word = BilliardActionRequests::normalizedAction(action);
        const QString who = BilliardActionRequests::operatorOrDevice(operatorName, deviceName());
        co_return _applyDemoWrite([&](MasterState &s) {
            return DemoBilliardActions::billiardAction(s, word, who, tableId, ZelvoClock::now());
        });
    }
    RpcRequest request =
        BilliardActionRequests::billiardAction(action, operatorName, tableId, deviceId(), deviceName());
    const std::optional<QJsonObject> result = co_await _postCurrentLink(std::move(request));
    if (!result) co_return false;
    const BilliardActionRequests::BilliardActionAnswer answer =
        BilliardActionRequests::readBilliardActionAnswer(*result);
    if (!answer.success) co_return false;
    if (answer.session) {
        const QJsonValue session = *answer.session;
        _applyAnswer([&session](MasterState &s) { return masterstate::applyBilliardUpdated(s, session); });
    }
    _safeNotifyListeners();
    co_return true;
}
