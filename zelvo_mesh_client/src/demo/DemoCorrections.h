#pragma once

#include "demo/DemoSequence.h"
#include "state/StateChange.h"
#include "writes/CorrectionRequests.h"

#include <QDateTime>
#include <QList>

#include <optional>

class CartItem;
class MasterState;

// The void and the comp of demo mode, on the client's own state. Any PIN of
// 4 to 8 ASCII digits stands for the supervisor. A refusal changes nothing.
namespace DemoCorrections {

// The line a correction names: by line id (trimmed), else by signature,
// else by its index, which counts only when the product id is below 1 or is
// that line's product. None when nothing matches.
std::optional<qsizetype> findLine(const QList<CartItem> &lines, const std::optional<QString> &lineId,
                                  const QString &itemSignature, qint64 itemIndex, qint64 productId);

struct Outcome {
    CorrectionRequests::CorrectionResult result{};
    // The void notice for the kitchen, for its announcement.
    StateChange change{};
};

// The void notice takes a demo number (take then increment).
Outcome voidSentTableItem(MasterState &state, DemoSequence &sequence,
                          const CorrectionRequests::VoidItemInput &in, const QDateTime &now);
// The reason is checked by the caller, before the PIN.
CorrectionRequests::CorrectionResult compTableItem(MasterState &state,
                                                   const CorrectionRequests::CompItemInput &in);

} // namespace DemoCorrections
