/*
 * Reconciles the note on the screen with the master's lines of the table. Both entry points first
 * pair master lines with known identities through match, then build a fresh note, drawing a new
 * identity from the caller's Keys for each master line left unpaired. mirror takes the master's
 * values as they are, while merge weighs base, local and remote line by line. The notes and the
 * remote list passed in are only read; the Keys counter is the one argument that moves.
 */
#include "WaiterNoteMerge.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Quantities are doubles, so a difference of up to a millionth of a unit counts as no change.
constexpr double kQtyEpsilon = 1e-6;
// Prices less than half a hundredth apart are the same: 10.00 and 10.004 are, 10.00 and 10.01 are
// not.
constexpr double kMoneyEpsilon = 0.005;

// A missing id and a blank one both come out empty, which the matching reads as no id.
QString trimmedId(const CartItem &line) { return line.lineId().value_or(QString()).trimmed(); }

// Points into the caller's note, so it must not be used after that note changes or goes away.
struct Candidate {
    WaiterNote::Key key;
    const CartItem *line;
};

// The identity each master line goes with: by id, then by signature among the
// candidates without an id, each candidate once; 0 for none.
QList<WaiterNote::Key> match(const QList<Candidate> &candidates, const QList<CartItem> &remote) {
    // 0 can stand for none because Keys starts counting at 1.
    QList<WaiterNote::Key> keys(remote.size(), 0);
    QSet<int> taken;
    QHash<QString, int> byId;
    // Walks backwards because insert overwrites: the earliest candidate is written last.
    for (int i = int(candidates.size()) - 1; i >= 0; --i) {
        const QString id = trimmedId(*candidates.at(i).line);
        if (!id.isEmpty()) byId.insert(id, i); // the first candidate with that id wins
    }
    for (qsizetype j = 0; j < remote.size(); ++j) {
        const QString id = trimmedId(remote.at(j));
        if (id.isEmpty()) continue;
        const auto found = byId.constFind(id);
        if (found == byId.cend() || taken.contains(*found)) continue;
        taken.insert(*found);
        keys[j] = candidates.at(*found).key;
    }
    // A master line whose id matched nothing gets here too, and may be one this screen wrote
    // before it had an id. Two lines with equal signatures pair off in order, as each candidate is
    // taken once.
    for (qsizetype j = 0; j < remote.size(); ++j) {
        if (keys.at(j) != 0) continue;
        const QString signature = remote.at(j).hospitalitySignature();
        for (int i = 0; i < candidates.size(); ++i) {
            if (taken.contains(i) || !trimmedId(*candidates.at(i).line).isEmpty()) continue;
            if (candidates.at(i).line->hospitalitySignature() != signature) continue;
            taken.insert(i);
            keys[j] = candidates.at(i).key;
            break;
        }
    }
    return keys;
}

// The same line, none of its master id, `quantity` units and none sent: what
// the waiter keeps of a line the master took off.
CartItem asNewLine(const CartItem &line, double quantity) {
    CartItem::Args args;
    // The line's present unit price goes in as the custom price, so a price changed on the line
    // carries over.
    args.customUnitPriceTtc = line.unitPriceTtc();
    args.discountPercent = line.discountPercent();
    args.discountAmount = line.discountAmount();
    args.discountType = line.discountType();
    args.serialNumber = line.singleSerialNumber();
    args.serialNumbers = line.serialNumbers();
    args.variantId = line.variantId();
    args.variantLabel = line.variantLabel();
    args.lotId = line.lotId();
    args.lotNumber = line.lotNumber();
    args.note = line.note();
    args.course = line.course();
    args.selectedModifiers = line.selectedModifiers();
    args.isHeld = line.isHeld();
    args.seatNumber = line.seatNumber();
    args.vatRateOverride = line.vatRateOverride();
    args.isComp = line.isComp();
    args.compReason = line.compReason();
    return CartItem(line.product(), quantity, std::move(args));
}

} // namespace

namespace WaiterNoteMerge {

bool changedHere(const CartItem &before, const CartItem &now) {
    // Quantity and price have a tolerance; the discount fields are compared exactly.
    return std::abs(before.quantity() - now.quantity()) > kQtyEpsilon ||
           std::abs(before.unitPriceTtc() - now.unitPriceTtc()) > kMoneyEpsilon ||
           before.discountPercent() != now.discountPercent() ||
           before.discountAmount() != now.discountAmount() || before.discountType() != now.discountType() ||
           before.compReason() != now.compReason() ||
           before.hospitalitySignature() != now.hospitalitySignature();
}

WaiterNote mirror(const WaiterNote &local, const QList<CartItem> &remote, WaiterNote::Keys &keys) {
    QList<Candidate> candidates;
    candidates.reserve(local.size());
    for (qsizetype i = 0; i < local.size(); ++i) candidates.append({local.keyAt(i), &local.at(i)});
    // A local line that no master line matched is dropped here, so calling this with edits waiting
    // would lose them.
    const QList<WaiterNote::Key> matched = match(candidates, remote);
    WaiterNote out;
    for (qsizetype j = 0; j < remote.size(); ++j)
        out.append(matched.at(j) != 0 ? matched.at(j) : keys.take(), remote.at(j).copyWith({}));
    return out;
}

Merged merge(const WaiterNote &base, const WaiterNote &local, const QList<CartItem> &remote,
             WaiterNote::Keys &keys) {
    // The note's lines, then the base's lines the waiter removed here: a
    // master line of one of those is not a line added elsewhere.
    QList<Candidate> candidates;
    candidates.reserve(local.size() + base.size());
    for (qsizetype i = 0; i < local.size(); ++i) candidates.append({local.keyAt(i), &local.at(i)});
    // Base lines still in the note are skipped: they are candidates already, and a second entry
    // would let two master lines take one identity.
    for (qsizetype i = 0; i < base.size(); ++i) {
        if (local.indexOf(base.keyAt(i)) < 0) candidates.append({base.keyAt(i), &base.at(i)});
    }
    QList<WaiterNote::Key> matched = match(candidates, remote);
    QHash<WaiterNote::Key, qsizetype> remoteOf;
    for (qsizetype j = 0; j < remote.size(); ++j) {
        if (matched.at(j) == 0) matched[j] = keys.take();
        remoteOf.insert(matched.at(j), j);
    }

    Merged out;
    // The new base holds the master's values before any edit is applied, so edits still waiting
    // show up as differences next time.
    for (qsizetype j = 0; j < remote.size(); ++j) out.base.append(matched.at(j), remote.at(j));

    for (qsizetype i = 0; i < local.size(); ++i) {
        const WaiterNote::Key key = local.keyAt(i);
        const CartItem &l = local.at(i);
        const std::optional<CartItem> w = base.line(key);
        const auto found = remoteOf.constFind(key);
        if (found == remoteOf.cend()) {
            if (!w) {
                out.note.append(key, l); // new here
                continue;
            }
            // Taken off the master: gone too unless the waiter changed it here.
            if (!changedHere(*w, l)) continue;
            // With 3 units of which 1 is sent, 2 stay. The inner max keeps the upper bound from
            // falling below the lower one, which std::clamp does not allow.
            const double unsent =
                std::clamp(l.quantity() - l.sentToKitchenQty(), 0.0, std::max(0.0, l.quantity()));
            if (unsent > kQtyEpsilon) out.note.append(key, asNewLine(l, unsent));
            continue;
        }
        const CartItem &r = remote.at(*found);
        if (w && !changedHere(*w, l)) {
            out.note.append(key, r.copyWith({}));
            continue;
        }
        const double sent = r.sentToKitchenQty();
        // Base 2, here 3, master 4 gives 4 + 3 - 2 = 5, so both additions count. Base 3, here 1,
        // master 3 with 2 sent gives 1, raised to the 2 sent.
        const double quantity = std::max(sent, r.quantity() + l.quantity() - (w ? w->quantity() : 0.0));
        CartItem::Changes changes{.quantity = quantity, .sentToKitchenQty = sent};
        // Taking the id lets the next merge match this line by id instead of by signature.
        if (trimmedId(l).isEmpty() && r.lineId()) changes.lineId = r.lineId();
        out.note.append(key, l.copyWith(changes));
    }

    for (qsizetype j = 0; j < remote.size(); ++j) {
        const WaiterNote::Key key = matched.at(j);
        if (local.indexOf(key) >= 0) continue;
        const CartItem &r = remote.at(j);
        const std::optional<CartItem> w = base.line(key);
        if (!w) {
            out.note.append(key, r.copyWith({})); // added elsewhere
            continue;
        }
        // Removed here: what the kitchen holds, and units others added since, stay.
        const double quantity = std::max(r.sentToKitchenQty(), r.quantity() - w->quantity());
        // Base 2 and master 3 with none sent leaves 1; base 2 and master 2 with none sent leaves
        // 0, and the line goes.
        if (quantity > kQtyEpsilon) out.note.append(key, r.copyWith({.quantity = quantity}));
    }
    return out;
}

} // namespace WaiterNoteMerge
