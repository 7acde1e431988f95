#pragma once

// The one shape of the facade's writes and PIN checks: an answer the input
// alone decides, the demo branch, the request built (or refused), posted,
// read and applied, and the write's result fed to the getters. Included by the
// files of the facade that define writes.

#include "ZelvoSatelliteClient.h"

#include "WriteResult.h"
#include "demo/DemoMode.h"
#include "link/LinkSession.h"
#include "requests/RequestPath.h"
#include "state/MasterState.h"
#include "state/StateChange.h"
#include "writes/RpcRequest.h"
#include "writes/RpcResultFields.h"

#include <functional>
#include <optional>
#include <utility>

class MasterState;

// A demo write done on the client's own state: its result, what it changed
// for the streams (new tickets), and whether the screens are notified (a write
// taken that changed the state).
template <typename Answer> struct DemoWrite {
    WriteResult<Answer> result{};
    StateChange change{};
    bool stateChanged = false;
};

// A live write's answer read and applied: its result, and whether the state
// changed (the client then notifies once).
template <typename Answer> struct AnsweredWrite {
    WriteResult<Answer> result{};
    bool stateChanged = false;
};

template <typename Answer> struct WriteSteps {
    using Result = WriteResult<Answer>;
    // The answer the input alone decides (a blank reason or PIN), before
    // anything else and in every mode; none goes on.
    std::function<std::optional<Result>()> answerAtOnce{};
    // Demo mode: the write on the client's own state.
    std::function<DemoWrite<Answer>(MasterState &)> demo{};
    // The request, or the client's refusal to send it.
    std::function<BuiltRequest()> build{};
    // Reads the master's answer (for this link) and applies it to the state.
    std::function<AnsweredWrite<Answer>(const RpcOutcome &)> apply{};
    // What the write gives when no answer speaks for this link (the client
    // was disposed, or the answer came from a master left since).
    Result unanswered{};
    // An answer that must reach the caller whatever became of the link (the
    // payment's: money may have changed hands): read without touching the
    // client. None: such an answer is dropped and `unanswered` given.
    std::function<Result(const RpcOutcome &)> readLateAnswer{};
    // A late answer read above that says the write was taken, while the
    // client is still there.
    std::function<void(const Result &)> lateAnswerTaken{};
};

namespace writeresult {

inline WriteStatus statusOf(RpcDelivery delivery, bool taken) {
    switch (delivery) {
    case RpcDelivery::answered:
        return taken ? WriteStatus::done : WriteStatus::refused;
    case RpcDelivery::refused:
        return WriteStatus::refused;
    case RpcDelivery::queued:
        return WriteStatus::queuedOffline;
    case RpcDelivery::failed:
        break;
    }
    return WriteStatus::failed;
}

// The result of an answer the write's reader judged (`taken`); the text is the
// request path's.
template <typename Answer = NoWriteAnswer>
WriteResult<Answer> of(const RpcOutcome &outcome, bool taken, Answer answer = {}) {
    WriteResult<Answer> result{.status = statusOf(outcome.delivery, taken),
                               .message = outcome.lastRpcError,
                               .answer = std::move(answer)};
    if (result.status == WriteStatus::refused)
        result.errorCode = RpcResultFields::refusalCode(outcome.result);
    return result;
}

// A demo write's result: taken, or refused with the demo's own text.
template <typename Answer = NoWriteAnswer>
DemoWrite<Answer> demo(bool taken, Answer answer = {}, std::optional<QString> refusal = std::nullopt,
                       StateChange change = {}) {
    return DemoWrite<Answer>{
        .result = {.status = taken ? WriteStatus::done : WriteStatus::refused,
                   .message = taken ? std::nullopt : std::move(refusal),
                   .answer = std::move(answer)},
        .change = std::move(change),
        .stateChanged = taken,
    };
}

} // namespace writeresult

template <typename Answer>
void ZelvoSatelliteClient::_noteWrite(const WriteResult<Answer> &result, bool ofThisLink) {
    _lastWriteQueuedOffline = result.queuedOffline();
    _noteAnswer(result.answer);
    // A late answer of a master that was left does not speak for the current one.
    if (ofThisLink) _lastRpcError = result.message;
}

template <typename Answer>
QCoro::Task<WriteResult<Answer>> ZelvoSatelliteClient::_runWrite(WriteSteps<Answer> steps) {
    using Result = WriteResult<Answer>;
    const LifetimeGuard self(this);
    if (steps.answerAtOnce) {
        if (std::optional<Result> answered = steps.answerAtOnce()) {
            if (!self.gone()) _noteWrite(*answered, true);
            co_return *std::move(answered);
        }
    }
    if (self.gone()) co_return steps.unanswered;

    if (isDemoMode()) {
        Result result = steps.unanswered;
        bool stateChanged = false;
        _applyToState([&steps, &result, &stateChanged](MasterState &s) {
            DemoWrite<Answer> done = steps.demo(s);
            result = std::move(done.result);
            stateChanged = done.stateChanged;
            return std::move(done.change);
        });
        _noteWrite(result, true);
        if (stateChanged) _safeNotifyListeners();
        co_return result;
    }

    BuiltRequest built = steps.build();
    if (const auto *refused = std::get_if<RefusedRequest>(&built)) {
        Result result = steps.unanswered;
        result.status = WriteStatus::refused;
        result.message = refused->error;
        _noteWrite(result, true);
        co_return result;
    }
    RpcRequest request = std::get<RpcRequest>(std::move(built));
    const quint64 epoch = _session->masterEpoch();
    // Only named values in the await expression: GCC 12 destroys its temporaries twice.
    RpcOptions options{.idempotencyKey = std::move(request.idempotencyKey),
                       .queueOnNetworkFailure = request.queueOnNetworkFailure};
    const RpcOutcome outcome =
        co_await _postRpc(std::move(request.path), std::move(request.body), std::move(options));
    if (self.gone()) co_return steps.readLateAnswer ? steps.readLateAnswer(outcome) : steps.unanswered;
    // The link moved on while the request was out (demo mode, another master,
    // a disconnect): the answer never lands in the state of another link. A
    // reconnect to the same master keeps its answers.
    if (self->_session->masterEpoch() != epoch) {
        const Result late = steps.readLateAnswer ? steps.readLateAnswer(outcome) : steps.unanswered;
        self->_noteWrite(late, false);
        if (late.ok() && steps.lateAnswerTaken) steps.lateAnswerTaken(late);
        co_return late;
    }
    const AnsweredWrite<Answer> answered = steps.apply(outcome);
    self->_noteWrite(answered.result, true);
    if (answered.stateChanged) self->_safeNotifyListeners();
    co_return answered.result;
}
