#pragma once

#include "RpcRequest.h"
#include "WriteInputs.h"
#include "WriteResult.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <variant>

// Requests and answers of the supervised corrections of sent lines: the void
// and the comp. Neither is queued nor keyed.
namespace CorrectionRequests {

// The refusal of a comp without a reason, in live and demo mode alike.
CorrectionResult missingCompReason();

RpcRequest voidSentTableItem(const VoidItemInput &in, const QString &deviceId);
// A blank reason is refused before anything else, when offering or removing.
std::variant<RpcRequest, CorrectionResult> compTableItem(const CompItemInput &in, const QString &deviceId);

struct VoidAnswer {
    CorrectionResult result{};
    // The lines and the kitchen come back with a refreshed snapshot.
    bool startRefresh = false;
};
VoidAnswer readVoidAnswer(const QJsonObject &result);

struct CompAnswer {
    CorrectionResult result{};
    std::optional<qint64> tabVersion{};
    // The tab's lines: replace the table's lines and notify.
    std::optional<QJsonArray> items{};
    // A success without lines: start a refresh instead.
    bool startRefresh = false;
};
CompAnswer readCompAnswer(const QJsonObject &result);

} // namespace CorrectionRequests
