#pragma once

#include "RpcRequest.h"
#include "WriteResult.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <variant>

// Requests and answers of the PIN checks: the waiter login and the supervisor
// check. Neither is queued nor keyed, neither changes the client's state.
// The PIN travels only in the body; nothing here writes it anywhere else.
namespace PinCheckRequests {

// POST /api/waiter/auth with the trimmed PIN, sent even when empty (the
// waiter session refuses short PINs before it calls).
RpcRequest waiterLogin(const QString &pin, const QString &deviceId, const QString &deviceName);

// POST /api/kiosk/verify-supervisor-pin; an empty or blank PIN is answered at
// once, in every mode, without a request.
std::variant<RpcRequest, SupervisorPinResult> supervisorCheck(const QString &pin, const QString &deviceId,
                                                              const QString &deviceName);

// Whether an answer's "authorized" lets the check through. Absent (missing or
// null) does; so do true, a number other than 0 and the texts "true" and "1"
// (trimmed, any case). Everything else refuses: false, 0, "false", "0", and
// any value this terminal cannot read as a yes.
bool authorizedAllows(const QJsonValue &authorized);

// The login result as the request path gave it, except that an answer whose
// "authorized" refuses (see above) has its "success" set to false.
QJsonObject readWaiterLoginAnswer(const QJsonObject &result);

// success: "success" is true and "authorized" allows; message: "message",
// else "error", trimmed, or the default text of the outcome; the name trimmed,
// none when blank.
SupervisorPinResult readSupervisorCheckAnswer(const QJsonObject &result);

} // namespace PinCheckRequests
