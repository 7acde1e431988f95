#pragma once

#include "RpcRequest.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// Request and answer of an action on a leisure table's session (start,
// pause, resume, add_game, stop). Not queued, no key.
namespace BilliardActionRequests {

// Trimmed and lower-cased.
QString normalizedAction(const QString &action);
// The operator trimmed, or the device's name when that is blank.
QString operatorOrDevice(const QString &operatorName, const QString &deviceName);

RpcRequest billiardAction(const QString &action, const QString &operatorName, const QString &tableId,
                          const QString &deviceId, const QString &deviceName);

struct BilliardActionAnswer {
    bool success = false;
    // One session for the billiard applier (a success without it still
    // notifies; the session then comes with the master's next event).
    std::optional<QJsonObject> session{};
};
BilliardActionAnswer readBilliardActionAnswer(const QJsonObject &result);

} // namespace BilliardActionRequests
