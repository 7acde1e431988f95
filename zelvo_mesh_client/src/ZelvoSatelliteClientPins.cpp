// The facade's PIN checks: the waiter login and the supervisor check, live
// through the request path or answered by the demo.
#include "ZelvoSatelliteClient.h"

#include "demo/DemoPinAnswers.h"

namespace {

// Nothing judged the PIN (the client went, or the answer came from a master
// left since): the login says it could not be checked, not that it is wrong.
QJsonObject notAnswered() {
    return QJsonObject{
        {QStringLiteral("success"), false},
        {QStringLiteral("error"), QStringLiteral("Le code PIN n'a pas pu être vérifié. Réessayez.")}};
}

} // namespace

QCoro::Task<QJsonObject> ZelvoSatelliteClient::authenticateWaiterPin(QString pin) {
    Self self(this);
    if (_disposed) co_return notAnswered();
    if (isDemoMode()) {
        // Demo mode is only entered through the demo, which holds its waiter.
        const std::optional<DemoWaiter> &waiter = _demo->waiter();
        co_return waiter ? DemoPinAnswers::waiterLogin(pin, *waiter) : notAnswered();
    }
    RpcRequest request = PinCheckRequests::waiterLogin(pin, deviceId(), deviceName());
    const std::optional<QJsonObject> result = co_await _postCurrentLink(std::move(request));
    if (!result) co_return notAnswered();
    co_return PinCheckRequests::readWaiterLoginAnswer(*result);
}

QCoro::Task<PinCheckRequests::SupervisorPinResult> ZelvoSatelliteClient::verifySupervisorPin(QString pin) {
    using Result = PinCheckRequests::SupervisorPinResult;
    Self self(this);
    auto built = PinCheckRequests::supervisorCheck(pin, deviceId(), deviceName());
    if (const Result *answered = std::get_if<Result>(&built)) co_return *answered;
    // Nothing judged the PIN (the client went, or its answer came from a
    // master left since): the check could not be made, the PIN is not wrong.
    const auto notMade = [] {
        return Result{.message =
                          QStringLiteral("Le code PIN superviseur n'a pas pu être vérifié. Réessayez."),
                      .success = false};
    };
    if (_disposed) co_return notMade();
    if (isDemoMode()) co_return DemoPinAnswers::supervisorCheck(pin);

    RpcRequest request = std::get<RpcRequest>(std::move(built));
    const std::optional<QJsonObject> result = co_await _postCurrentLink(std::move(request));
    if (!result) co_return notMade();
    co_return PinCheckRequests::readSupervisorCheckAnswer(*result);
}
