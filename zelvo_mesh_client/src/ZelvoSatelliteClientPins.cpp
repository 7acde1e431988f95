// The facade's PIN checks: the waiter login and the supervisor check, live
// through the request path or answered by the demo. Neither changes the state.
#include "ClientWriteFlow.h"

#include "demo/DemoPinAnswers.h"
#include "writes/PinCheckRequests.h"

#include "utils/MapReader.h"

using namespace Qt::Literals::StringLiterals;

namespace {

using SupervisorPinResult = PinCheckRequests::SupervisorPinResult;

// Nothing judged the PIN (the client went, or the answer came from a master
// left since): the login says it could not be checked, not that it is wrong.
QJsonObject notAnswered() {
    return QJsonObject{
        {QStringLiteral("success"), false},
        {QStringLiteral("error"), QStringLiteral("Le code PIN n'a pas pu être vérifié. Réessayez.")}};
}

bool loginTaken(const QJsonObject &answer) {
    return mapread::flagTrueOnlyForTrue(mapread::get(answer, QStringLiteral("success")));
}

// A check the demo (or the input alone) decided; a refusal says why in its text.
DemoWrite<SupervisorPinResult> decidedCheck(const SupervisorPinResult &check) {
    DemoWrite<SupervisorPinResult> decided =
        writeresult::demo(check.success, check, std::optional<QString>(check.message));
    decided.stateChanged = false;
    return decided;
}

} // namespace

QCoro::Task<WriteResult<QJsonObject>> ZelvoSatelliteClient::authenticateWaiterPin(QString pin) {
    return _runWrite<QJsonObject>({
        .demo =
            [this, pin](MasterState &) {
                // Demo mode is only entered through the demo, which holds its waiter.
                const std::optional<DemoWaiter> &waiter = _demo->waiter();
                const QJsonObject answer = waiter ? DemoPinAnswers::waiterLogin(pin, *waiter) : notAnswered();
                DemoWrite<QJsonObject> login = writeresult::demo(
                    loginTaken(answer), answer, mapread::trimmedText(mapread::get(answer, "error"_L1)));
                login.stateChanged = false;
                return login;
            },
        .build = [this, pin] { return PinCheckRequests::waiterLogin(pin, deviceId(), deviceName()); },
        .apply =
            [](const RpcOutcome &outcome) {
                const QJsonObject answer = PinCheckRequests::readWaiterLoginAnswer(outcome.result);
                return AnsweredWrite<QJsonObject>{.result =
                                                      writeresult::of(outcome, loginTaken(answer), answer)};
            },
        .unanswered = {.answer = notAnswered()},
    });
}

QCoro::Task<WriteResult<SupervisorPinResult>> ZelvoSatelliteClient::verifySupervisorPin(QString pin) {
    // Nothing judged the PIN (the client went, or its answer came from a
    // master left since): the check could not be made, the PIN is not wrong.
    const SupervisorPinResult notMade{
        .message = QStringLiteral("Le code PIN superviseur n'a pas pu être vérifié. Réessayez."),
        .success = false};
    return _runWrite<SupervisorPinResult>({
        // A blank PIN is answered at once, in every mode.
        .answerAtOnce = [this, pin]() -> std::optional<WriteResult<SupervisorPinResult>> {
            const auto built = PinCheckRequests::supervisorCheck(pin, deviceId(), deviceName());
            if (const auto *answered = std::get_if<SupervisorPinResult>(&built))
                return decidedCheck(*answered).result;
            return std::nullopt;
        },
        .demo = [pin](MasterState &) { return decidedCheck(DemoPinAnswers::supervisorCheck(pin)); },
        .build =
            [this, pin] {
                return std::get<RpcRequest>(PinCheckRequests::supervisorCheck(pin, deviceId(), deviceName()));
            },
        .apply =
            [](const RpcOutcome &outcome) {
                const SupervisorPinResult check = PinCheckRequests::readSupervisorCheckAnswer(outcome.result);
                return AnsweredWrite<SupervisorPinResult>{.result =
                                                              writeresult::of(outcome, check.success, check)};
            },
        .unanswered = {.answer = notMade},
    });
}
