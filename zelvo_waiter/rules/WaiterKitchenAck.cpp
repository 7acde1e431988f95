/*
 * Works out how much of each line a kitchen fire took and marks the note accordingly.
 * firedQuantities comes first, on the lines as the master held them when the fire left; its result
 * then goes to applyDispatchedAck with the note as it stands now. The two snapshots are tied
 * together by line names, which is why a line is looked up under several of them.
 */
#include "WaiterKitchenAck.h"

#include <algorithm>

namespace {

// The names a line may go by in the master's lists: its identifier, its
// trimmed id (when it has one) and its signature.
struct LineNames {
    QString identifier;
    QString trimmedId;
    QString signature;

    // For a line with an id the identifier is that id, and the signature still finds it in lists
    // made before it had one.
    explicit LineNames(const CartItem &line)
        : identifier(WaiterKitchenAck::lineIdentifierFor(line))
        , trimmedId(line.lineId().value_or(QString()).trimmed())
        , signature(line.hospitalitySignature()) {}

    bool anyIn(const QSet<QString> &names) const {
        // Without the emptiness test, an empty entry in a list would match each line that has no
        // id.
        return names.contains(identifier) || (!trimmedId.isEmpty() && names.contains(trimmedId)) ||
               names.contains(signature);
    }

    std::optional<double> in(const WaiterKitchenAck::FiredQuantities &fired) const {
        for (const QString *name : {&identifier, &trimmedId, &signature}) {
            if (name->isEmpty()) continue;
            const auto found = fired.constFind(*name);
            // The first name found decides, so a quantity stored under the id goes before one
            // stored under the signature.
            if (found != fired.cend()) return *found;
        }
        return std::nullopt;
    }
};

QSet<QString> toSet(const QStringList &list) { return QSet<QString>(list.cbegin(), list.cend()); }

} // namespace

namespace WaiterKitchenAck {

QString lineIdentifierFor(const CartItem &line) {
    const QString id = line.lineId().value_or(QString()).trimmed();
    return id.isEmpty() ? line.hospitalitySignature() : id;
}

bool isNoneStationProduct(const Product &product) {
    const std::optional<QString> &station = product.kitchenStation();
    return station && station->trimmed().toLower() == QLatin1String("none");
}

FiredQuantities firedQuantities(const QList<CartItem> &heldWhenFired,
                                const std::optional<QList<CartItem>> &answered) {
    QHash<QString, double> sentByMaster;
    if (answered) {
        for (const CartItem &line : *answered)
            sentByMaster.insert(lineIdentifierFor(line), line.sentToKitchenQty());
    }
    FiredQuantities fired;
    for (const CartItem &line : heldWhenFired) {
        const QString identifier = lineIdentifierFor(line);
        // A line held at 3 counts as 2 when the answer reports 2 sent, and as 3 when the answer
        // does not contain it.
        fired.insert(identifier, sentByMaster.value(identifier, line.quantity()));
    }
    return fired;
}

// With 2 units gone out, a line now at 3 becomes quantity 3 with 2 sent, so one is left to send; a
// line cut to 1 meanwhile goes back to 2.
QList<CartItem> applyDispatchedAck(const QList<CartItem> &lines, bool includeHeld,
                                   std::optional<CourseType> onlyCourse,
                                   const std::optional<QStringList> &dispatched, const QStringList &skipped,
                                   const FiredQuantities &fired) {
    // None and an empty set must stay distinct: none skips the dispatched test below, while an
    // empty set fails it for each line.
    const std::optional<QSet<QString>> sent =
        dispatched ? std::optional<QSet<QString>>(toSet(*dispatched)) : std::nullopt;
    const QSet<QString> skippedSet = toSet(skipped);

    QList<CartItem> result;
    result.reserve(lines.size());
    for (const CartItem &line : lines) {
        const LineNames names(line);
        const std::optional<double> wentOut = names.in(fired);
        // The test for a missing quantity must stand before the one that reads it. Amounts up to
        // 1e-6 count as nothing sent and leave the line's sent quantity alone.
        const bool unchanged = (onlyCourse && line.course() != *onlyCourse) ||
                               (line.isHeld() && !includeHeld) || names.anyIn(skippedSet) ||
                               isNoneStationProduct(line.product()) || (sent && !names.anyIn(*sent)) ||
                               !wentOut || *wentOut <= 1e-6;
        if (unchanged) {
            result.append(line);
            continue;
        }
        // The kitchen may hold more than the note shows (a unit taken off
        // while the fire was out): the line never shows fewer than were sent.
        CartItem::Changes changes{.quantity = std::max(line.quantity(), *wentOut),
                                  .sentToKitchenQty = *wentOut};
        // Without includeHeld there is no hold to clear, since held lines were passed over above.
        if (includeHeld) changes.isHeld = false;
        result.append(line.copyWith(changes));
    }
    return result;
}

} // namespace WaiterKitchenAck
