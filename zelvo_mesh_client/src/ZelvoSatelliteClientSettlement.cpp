// The facade's settlement and corrections: the payment, the void and the comp
// of sent lines, and the billiard actions, each with its demo branch.
#include "ClientWriteFlow.h"

#include "StartDetached.h"
#include "state/BilliardEvents.h"
#include "state/StateChange.h"
#include "demo/DemoBilliardActions.h"
#include "writes/BilliardActionRequests.h"
#include "writes/CorrectionRequests.h"
#include "writes/PaymentRequests.h"
#include "demo/DemoCorrections.h"
#include "demo/DemoPayment.h"
#include "writes/WritesLog.h"

#include "utils/ZelvoClock.h"

using CorrectionResult = CorrectionRequests::CorrectionResult;

namespace {

// Both the normal answer and the late one go through here, so a payment is reported by the same
// rule either way: the payment's own success flag decides, not the mere arrival of an answer.
WriteResult<WaiterPaymentResult> paymentResultOf(const RpcOutcome &outcome,
                                                 const PaymentRequests::PaymentOutcome &payment) {
    // The whole payment result travels as the answer, refused or not, so the caller can read its
    // ticket reference and error code as well as the flag.
    return writeresult::of(outcome, payment.result.success(), payment.result);
}

// A correction the demo (or the input alone) decided: the sheet's text is
// also the refusal's.
DemoWrite<CorrectionResult> demoCorrection(const CorrectionResult &corrected, StateChange change = {}) {
    // `change` defaults to an empty StateChange, which suits the comp, whose demo step gives a
    // result alone; the void passes the change its demo step produced.
    return writeresult::demo(corrected.success, corrected, std::optional<QString>(corrected.message),
                             std::move(change));
}

} // namespace

QCoro::Task<WriteResult<WaiterPaymentResult>>
ZelvoSatelliteClient::payTable(PaymentRequests::PayTableInput in) {
    // This function is no coroutine itself: it returns the task of _runWrite, and `in` is gone
    // once it has returned. The steps may run after that, so they hold copies of `in` or of its
    // table id; a reference captured at this level would dangle.
    return _runWrite<WaiterPaymentResult>({
        .demo =
            [this, in](MasterState &s) {
                const WaiterPaymentResult paid =
                    DemoPayment::payTable(s, _demo->sequence(), in, ZelvoClock::now());
                DemoWrite<WaiterPaymentResult> demo = writeresult::demo(paid.success(), paid, paid.message());
                // The demo helper is given the flag, the answer and the text, so the error code of
                // a refusal is copied over by hand.
                if (!paid.success()) demo.result.errorCode = paid.errorCode();
                return demo;
            },
        .build = [this, in] { return PaymentRequests::payTable(in, deviceId()); },
        .apply =
            [this, tableId = in.tableId](const RpcOutcome &outcome) {
                // The reading gives separate decisions: `settle` closes the tab here,
                // `startRefresh` asks for a snapshot, and the result's success flag is what the
                // caller sees. Keep them apart, since any of them may be set without the others.
                const PaymentRequests::PaymentOutcome payment =
                    PaymentRequests::readPaymentAnswer(outcome.result);
                if (payment.settle) {
                    _applyAnswer([&tableId, &payment](MasterState &s) {
                        // A table the state does not hold is skipped rather than added, but its
                        // open tab is still removed below.
                        if (const qsizetype at = s.tableIndexOf(tableId); at >= 0) {
                            // The status comes from the reading of the answer and is not fixed
                            // here; the active order is cleared in the same copy, so the table
                            // does not point at an order whose tab is gone.
                            s.upsertTable(s.tables().at(at).copyWith(RestaurantTable::Changes{
                                .status = payment.settledStatus, .clearActiveOrder = true}));
                        }
                        // Lines, header, version, and the lines kept aside: the tab is closed.
                        s.removeOpenTab(tableId);
                        return StateChange{};
                    });
                }
                // Asked for after the local settlement, and detached because this step is a plain
                // function that cannot await the snapshot.
                if (payment.startRefresh) startDetached(refreshSnapshot());
                // `stateChanged` follows `settle` and not success: a payment that succeeds without
                // settling leaves the state as it was.
                return AnsweredWrite<WaiterPaymentResult>{.result = paymentResultOf(outcome, payment),
                                                          .stateChanged = payment.settle};
            },
        .unanswered = {.answer = WaiterPaymentResult::failure(std::nullopt, std::nullopt)},
        // Whatever became of the link, the caller learns what the master did with the money.
        .readLateAnswer =
            [](const RpcOutcome &outcome) {
                // Reads the answer and nothing more: no table or tab is touched on this path,
                // unlike in the apply step.
                return paymentResultOf(outcome, PaymentRequests::readPaymentAnswer(outcome.result));
            },
        .lateAnswerTaken =
            [this, tableId = in.tableId](const WriteResult<WaiterPaymentResult> &paid) {
                qCDebug(lcWrites).noquote()
                    << QStringLiteral(
                           "[ZelvoSatelliteClient] Payment %1 of table %2 taken by a master this link "
                           "left meanwhile: nothing settled here, a fresh snapshot is asked for")
                           .arg(paid.answer.ticketRef().value_or(QStringLiteral("?")), tableId);
                // The snapshot takes the place of the local settlement, so the table and its tab
                // change here when the refresh brings them.
                startDetached(refreshSnapshot());
            },
    });
}

QCoro::Task<WriteResult<CorrectionResult>>
ZelvoSatelliteClient::voidSentTableItem(CorrectionRequests::VoidItemInput in) {
    // Against the master, a void edits no lines here: the apply step reports the result and leaves
    // the tab to a refresh. The demo step does work on the state and hands back the change it
    // made.
    return _runWrite<CorrectionResult>({
        .demo =
            [this, in](MasterState &s) {
                DemoCorrections::Outcome outcome =
                    DemoCorrections::voidSentTableItem(s, _demo->sequence(), in, ZelvoClock::now());
                // The result is read and the change moved out of the same outcome; they are
                // separate members, so the move does not disturb the result.
                return demoCorrection(outcome.result, std::move(outcome.change));
            },
        .build = [this, in] { return CorrectionRequests::voidSentTableItem(in, deviceId()); },
        .apply =
            [this](const RpcOutcome &outcome) {
                const CorrectionRequests::VoidAnswer answer =
                    CorrectionRequests::readVoidAnswer(outcome.result);
                // Depends on the reading of the answer alone and not on success, so a refused void
                // can also bring a fresh snapshot.
                if (answer.startRefresh) startDetached(refreshSnapshot());
                return AnsweredWrite<CorrectionResult>{
                    .result = writeresult::of(outcome, answer.result.success, answer.result)};
            },
        .unanswered = {.answer = {.message = QStringLiteral("Échec de l'annulation."), .success = false}},
    });
}

QCoro::Task<WriteResult<CorrectionResult>>
ZelvoSatelliteClient::compTableItem(CorrectionRequests::CompItemInput in) {
    return _runWrite<CorrectionResult>({
        // The reason is asked for before anything else, in both modes.
        .answerAtOnce = [this, in]() -> std::optional<WriteResult<CorrectionResult>> {
            // The request function gives one of two things: a finished CorrectionResult when the
            // input alone settles the matter, or the RpcRequest to send. It runs here to find out
            // which, and again in the build step.
            const auto built = CorrectionRequests::compTableItem(in, deviceId());
            if (const auto *answered = std::get_if<CorrectionResult>(&built))
                return demoCorrection(*answered).result;
            // No early answer, so the write goes on. The build step relies on this check having
            // come first: its std::get throws std::bad_variant_access if the same input gives a
            // result in place of a request.
            return std::nullopt;
        },
        .demo = [in](MasterState &s) { return demoCorrection(DemoCorrections::compTableItem(s, in)); },
        .build = [this,
                  in] { return std::get<RpcRequest>(CorrectionRequests::compTableItem(in, deviceId())); },
        .apply =
            [this, tableId = in.tableId](const RpcOutcome &outcome) {
                const CorrectionRequests::CompAnswer answer =
                    CorrectionRequests::readCompAnswer(outcome.result);
                // Filled before the version check, so the caller gets the master's verdict even
                // when the answered lines are not stored.
                AnsweredWrite<CorrectionResult> comped{
                    .result = writeresult::of(outcome, answer.result.success, answer.result)};
                // A later event of the tab is already here: the newer tab stays, and the
                // refresh below (or the one asked for here) brings the master's state.
                const bool olderThanHeld = _state->holdsNewerTabThan(tableId, answer.tabVersion);
                // With tab version 7 held and an answer for version 5, neither the version nor the
                // lines of the answer are stored, as they would take the tab back.
                if (answer.result.success && olderThanHeld) {
                    // Skipped when `startRefresh` is set, because the last step then asks; one
                    // answer thus starts a single refresh.
                    if (answer.items && !answer.startRefresh) startDetached(refreshSnapshot());
                } else if (answer.result.success) {
                    // An answer without a version leaves the held one in place.
                    if (answer.tabVersion) _state->setTabVersion(tableId, *answer.tabVersion);
                    if (answer.items) {
                        _applyAnswer([&](MasterState &s) {
                            _storeAnsweredLines(s, tableId, *answer.items);
                            return StateChange{};
                        });
                        // Set when the answer carried lines; a new version number alone does not
                        // count as a change of state.
                        comped.stateChanged = true;
                    }
                }
                // Stands outside the branches so that a refused comp can ask for a snapshot too.
                if (answer.startRefresh) startDetached(refreshSnapshot());
                return comped;
            },
        .unanswered = {.answer = {.message = QStringLiteral("Échec de l'opération offert."),
                                  .success = false}},
    });
}

QCoro::Task<WriteResult<>> ZelvoSatelliteClient::billiardAction(QString action, QString operatorName,
                                                                QString tableId) {
    return _runWrite<NoWriteAnswer>({
        .demo =
            [this, action, operatorName, tableId](MasterState &s) {
                // The demo actions compare the word exactly, so it is normalized and the operator
                // resolved before the call.
                const QString word = BilliardActionRequests::normalizedAction(action);
                const QString who = BilliardActionRequests::operatorOrDevice(operatorName, deviceName());
                return writeresult::demo(
                    DemoBilliardActions::billiardAction(s, word, who, tableId, ZelvoClock::now()));
            },
        .build =
            [this, action, operatorName, tableId] {
                // The raw action and operator go in here, along with the device's id and name;
                // nothing is normalized in this function for the live path.
                return BilliardActionRequests::billiardAction(action, operatorName, tableId, deviceId(),
                                                              deviceName());
            },
        .apply =
            [this](const RpcOutcome &outcome) {
                const BilliardActionRequests::BilliardActionAnswer answer =
                    BilliardActionRequests::readBilliardActionAnswer(outcome.result);
                // A success without a session is still reported as taken; there is just nothing to
                // store.
                if (answer.success && answer.session) {
                    const QJsonValue session = *answer.session;
                    _applyAnswer(
                        [&session](MasterState &s) { return masterstate::applyBilliardUpdated(s, session); });
                }
                // `stateChanged` follows success alone, whether or not the answer carried a
                // session.
                return AnsweredWrite<NoWriteAnswer>{.result = writeresult::of(outcome, answer.success),
                                                    .stateChanged = answer.success};
            },
    });
}
