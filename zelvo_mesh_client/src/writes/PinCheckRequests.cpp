/*
 * Builds the two PIN checks and reads their answers. Both send the same body to different
 * endpoints, and both answers pass through authorizedAllows, so a reply that reports success but
 * denies authorization still ends as a refusal. The login keeps the answer as a map, while the
 * supervisor check condenses it into a result with a text to show.
 */
#include "PinCheckRequests.h"

#include "RpcResultFields.h"

#include "utils/MapReader.h"

namespace PinCheckRequests {

namespace {

const QString kAuthorized = QStringLiteral("authorized");
const QString kSuccess = QStringLiteral("success");

QJsonObject pinBody(const QString &pin, const QString &deviceId, const QString &deviceName) {
    return QJsonObject{{QStringLiteral("pin"), pin.trimmed()},
                       {QStringLiteral("device_id"), deviceId},
                       {QStringLiteral("device_name"), deviceName}};
}

} // namespace

RpcRequest waiterLogin(const QString &pin, const QString &deviceId, const QString &deviceName) {
    return RpcRequest{.path = QStringLiteral("/api/waiter/auth"), .body = pinBody(pin, deviceId, deviceName)};
}

std::variant<RpcRequest, SupervisorPinResult> supervisorCheck(const QString &pin, const QString &deviceId,
                                                              const QString &deviceName) {
    if (pin.trimmed().isEmpty())
        return SupervisorPinResult{.message = QStringLiteral("Veuillez saisir le code PIN superviseur."),
                                   .success = false};
    return RpcRequest{.path = QStringLiteral("/api/kiosk/verify-supervisor-pin"),
                      .body = pinBody(pin, deviceId, deviceName)};
}

// Sorted by JSON type, so the number 1 and the text "1" both allow, while the text "yes" refuses.
bool authorizedAllows(const QJsonValue &authorized) {
    switch (authorized.type()) {
    case QJsonValue::Undefined:
    case QJsonValue::Null:
        return true;
    case QJsonValue::Bool:
        return authorized.toBool();
    case QJsonValue::Double:
        return authorized.toDouble() != 0;
    case QJsonValue::String: {
        const QString word = authorized.toString().trimmed().toLower();
        return word == QLatin1String("true") || word == QLatin1String("1");
    }
    // Lists and objects leave the switch and are refused below, whatever they contain.
    case QJsonValue::Array:
    case QJsonValue::Object:
        break;
    }
    return false;
}

QJsonObject readWaiterLoginAnswer(const QJsonObject &result) {
    if (authorizedAllows(result.value(kAuthorized))) return result;
    // Works on a copy that changes only the success flag, so the other fields of the answer still
    // reach the caller.
    QJsonObject refused = result;
    refused.insert(kSuccess, false);
    return refused;
}

SupervisorPinResult readSupervisorCheckAnswer(const QJsonObject &result) {
    SupervisorPinResult check;
    check.success = RpcResultFields::succeeded(result) && authorizedAllows(result.value(kAuthorized));
    // Success must be set before this, because it picks the default text.
    check.message = RpcResultFields::messageElseError(result).value_or(
        check.success ? QStringLiteral("Accès superviseur autorisé.")
                      : QStringLiteral("Code PIN superviseur invalide."));
    check.supervisorName = mapread::trimmedText(result.value(QLatin1String("supervisor_name")));
    return check;
}

} // namespace PinCheckRequests
