#pragma once

#include "models/orders/CartItem.h"

#include <QList>
#include <QtGlobal>

#include <optional>

// The order screen's note: the table's lines in display order, each with the
// local identity it keeps for its whole life on the screen. A line gets its
// identity when it enters the note and keeps it when the master names it, so
// that an edit, a sheet or an acknowledgement finds the same line again
// however the note moved meanwhile. Identities are never reused.
class WaiterNote {
public:
    using Key = quint64;

    // Hands out the identities of one screen, each once.
    class Keys {
    public:
        Key take() { return _next++; }

    private:
        Key _next = 1;
    };

    const QList<CartItem> &lines() const { return _lines; }
    const QList<Key> &keys() const { return _keys; }
    qsizetype size() const { return _lines.size(); }
    bool isEmpty() const { return _lines.isEmpty(); }
    const CartItem &at(qsizetype index) const { return _lines.at(index); }
    Key keyAt(qsizetype index) const { return _keys.at(index); }
    // -1 when no line of the note has that identity.
    qsizetype indexOf(Key key) const { return _keys.indexOf(key); }
    std::optional<CartItem> line(Key key) const;

    void append(Key key, CartItem line);
    // The line at `index` changes; its identity stays.
    void replace(qsizetype index, CartItem line);
    void removeAt(qsizetype index);
    // New values for every line, same count and order (the identities stay);
    // a list of another length leaves the note as it is.
    void replaceLines(QList<CartItem> lines);

private:
    QList<CartItem> _lines;
    QList<Key> _keys;
};
