/*
 * Builds the request for an action on a table's session and reads the master's answer to it. The
 * action and operator name are normalized on the way into the body, while the ids go in as given.
 */
#include "BilliardActionRequests.h"

#include "RpcResultFields.h"

namespace BilliardActionRequests {

QString normalizedAction(const QString &action) { return action.trimmed().toLower(); }

// Only the operator's name is trimmed; the device name is returned as it stands.
QString operatorOrDevice(const QString &operatorName, const QString &deviceName) {
    const QString name = operatorName.trimmed();
    return name.isEmpty() ? deviceName : name;
}

RpcRequest billiardAction(const QString &action, const QString &operatorName, const QString &tableId,
                          const QString &deviceId, const QString &deviceName) {
    return RpcRequest{
        .path = QStringLiteral("/api/billiard/action"),
        .body = QJsonObject{{QStringLiteral("table_id"), tableId},
                            {QStringLiteral("action"), normalizedAction(action)},
                            {QStringLiteral("operator_name"), operatorOrDevice(operatorName, deviceName)},
                            {QStringLiteral("device_id"), deviceId}}};
}

BilliardActionAnswer readBilliardActionAnswer(const QJsonObject &result) {
    BilliardActionAnswer answer;
    answer.success = RpcResultFields::succeeded(result);
    const QJsonValue session = result.value(QLatin1String("session"));
    // A session sent with a failed answer is ignored, and one that is no object leaves the field
    // empty without turning the success into a failure.
    if (answer.success && session.isObject()) answer.session = session.toObject();
    return answer;
}

} // namespace BilliardActionRequests
