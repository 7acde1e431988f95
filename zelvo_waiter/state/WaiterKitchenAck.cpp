/*
 * Works out which lines of a note a kitchen fire covered and returns a new list with those marked
 * as sent. Each line is reduced to the names it may go by, and these are looked up in the skipped,
 * dispatched and restricting sets. One matching name is enough.
 */
#include "WaiterKitchenAck.h"

namespace {

// The names a line may go by in the master's lists: its identifier, its
// trimmed id (when it has one) and its signature.
struct LineNames {
    QString identifier;
    QString trimmedId;
    QString signature;

    explicit LineNames(const CartItem &line)
        : identifier(WaiterKitchenAck::lineIdentifierFor(line))
        , trimmedId(line.lineId().value_or(QString()).trimmed())
        , signature(line.hospitalitySignature()) {}

    bool anyIn(const QSet<QString> &names) const {
        // An empty id is never looked up, or a blank entry in a list would match lines without an
        // id.
        return names.contains(identifier) || (!trimmedId.isEmpty() && names.contains(trimmedId)) ||
               names.contains(signature);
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

QList<CartItem> applyDispatchedAck(const QList<CartItem> &lines, bool includeHeld,
                                   std::optional<CourseType> onlyCourse,
                                   const std::optional<QStringList> &dispatched, const QStringList &skipped,
                                   const std::optional<QSet<QString>> &onlyIdentifiers) {
    // An absent list must stay distinct from an empty one: absent skips the dispatched test below,
    // empty fails it for every line.
    const std::optional<QSet<QString>> sent =
        dispatched ? std::optional<QSet<QString>>(toSet(*dispatched)) : std::nullopt;
    const QSet<QString> skippedSet = toSet(skipped);

    QList<CartItem> result;
    result.reserve(lines.size());
    for (const CartItem &line : lines) {
        const LineNames names(line);
        const bool unchanged = (onlyCourse && line.course() != *onlyCourse) ||
                               (line.isHeld() && !includeHeld) || names.anyIn(skippedSet) ||
                               isNoneStationProduct(line.product()) || (sent && !names.anyIn(*sent)) ||
                               (onlyIdentifiers && !names.anyIn(*onlyIdentifiers));
        if (unchanged) {
            result.append(line);
            continue;
        }
        // The full quantity is set, not added: a line of 3 with 1 already sent becomes 3 sent.
        CartItem::Changes changes{.sentToKitchenQty = line.quantity()};
        // Without includeHeld, held lines were already kept unchanged above, so there is no hold
        // to clear.
        if (includeHeld) changes.isHeld = false;
        result.append(line.copyWith(changes));
    }
    return result;
}

} // namespace WaiterKitchenAck
