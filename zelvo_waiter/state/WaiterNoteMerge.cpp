/*
 * Combines the waiter's copy of a note with the master's lines. mergeRemoteSent pairs each sent
 * remote line with a local one, by id and then by signature, and adjusts its quantity by what was
 * last written. adoptMasterIds changes only ids. Both work on a copy and return it, leaving their
 * inputs untouched.
 */
#include "WaiterNoteMerge.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

constexpr double kQtyEpsilon = 1e-6;

QString trimmedId(const CartItem &line) { return line.lineId().value_or(QString()).trimmed(); }

// The quantity the master held for a local line when the note was last
// written or loaded: by id, else (a line written before the master named it)
// by signature among the written lines without an id, each used once.
double lastWrittenQuantity(const CartItem &line, const QList<CartItem> &written, QSet<int> &usedWritten) {
    // A line whose id is not among the written ones still falls through to the signature search,
    // since it may have been written before it got that id.
    const QString id = trimmedId(line);
    if (!id.isEmpty()) {
        for (int i = 0; i < written.size(); ++i) {
            if (trimmedId(written[i]) == id) return written[i].quantity();
        }
    }
    const QString signature = line.hospitalitySignature();
    for (int i = 0; i < written.size(); ++i) {
        if (usedWritten.contains(i) || !trimmedId(written[i]).isEmpty()) continue;
        if (written[i].hospitalitySignature() == signature) {
            usedWritten.insert(i);
            return written[i].quantity();
        }
    }
    return 0;
}

} // namespace

namespace WaiterNoteMerge {

QList<CartItem> mergeRemoteSent(const QList<CartItem> &local, const QList<CartItem> &remote,
                                const QList<CartItem> &lastWritten) {
    QList<CartItem> result = local;
    // Fixed before anything is appended, so remote lines added below are never candidates for a
    // later match.
    const int indexed = int(result.size());
    QHash<QString, int> byId;
    for (int i = 0; i < indexed; ++i) {
        const QString id = trimmedId(result[i]);
        if (!id.isEmpty()) byId.insert(id, i);
    }
    QSet<int> matched;
    QSet<int> usedWritten;
    for (const CartItem &r : remote) {
        if (r.sentToKitchenQty() <= kQtyEpsilon) continue;
        int position = -1;
        const QString remoteId = trimmedId(r);
        if (!remoteId.isEmpty()) {
            const auto found = byId.constFind(remoteId);
            // An id whose local line is already taken falls through to the signature search.
            if (found != byId.cend() && !matched.contains(*found)) position = *found;
        }
        if (position < 0) {
            const QString signature = r.hospitalitySignature();
            for (int i = 0; i < indexed; ++i) {
                if (matched.contains(i) || !trimmedId(result[i]).isEmpty()) continue;
                if (result[i].hospitalitySignature() == signature) {
                    position = i;
                    break;
                }
            }
        }
        if (position < 0) {
            result.append(r.copyWith({}));
            continue;
        }
        matched.insert(position);
        const CartItem &l = result[position];
        const double written = lastWrittenQuantity(l, lastWritten, usedWritten);
        const double sent = r.sentToKitchenQty();
        // With 3 on the master of which 2 are sent, 4 local and 2 last written, the result is 3 +
        // 4 - 2 = 5. If the waiter cut a written 3 to 1 while the master has all 3 sent, the sum
        // gives 1 and the sent quantity lifts it back to 3.
        const double quantity = std::max(sent, r.quantity() + l.quantity() - written);
        CartItem::Changes changes{.quantity = quantity, .sentToKitchenQty = sent};
        if (trimmedId(l).isEmpty() && r.lineId()) changes.lineId = r.lineId();
        result[position] = l.copyWith(changes);
    }
    return result;
}

QList<CartItem> adoptMasterIds(const QList<CartItem> &local, const QList<CartItem> &master) {
    // Ids already in use, extended as they are handed out, so two identical dishes cannot take the
    // same one.
    QSet<QString> held;
    for (const CartItem &line : local) {
        const QString id = trimmedId(line);
        if (!id.isEmpty()) held.insert(id);
    }
    QList<CartItem> result = local;
    for (CartItem &line : result) {
        if (!trimmedId(line).isEmpty()) continue;
        const QString signature = line.hospitalitySignature();
        for (const CartItem &m : master) {
            const QString id = trimmedId(m);
            if (id.isEmpty() || held.contains(id) || m.hospitalitySignature() != signature) continue;
            held.insert(id);
            line = line.copyWith({.lineId = m.lineId()});
            break;
        }
    }
    return result;
}

} // namespace WaiterNoteMerge
