/*
 * Lines and identities sit in two parallel lists matched by index, so an edit here changes both
 * lists or keeps their length; an index out of range or a list of another length changes nothing.
 */
#include "WaiterNote.h"

std::optional<CartItem> WaiterNote::line(Key key) const {
    const qsizetype at = indexOf(key);
    if (at < 0) return std::nullopt;
    return _lines.at(at);
}

void WaiterNote::append(Key key, CartItem line) {
    _lines.append(std::move(line));
    _keys.append(key);
}

void WaiterNote::replace(qsizetype index, CartItem line) {
    if (index < 0 || index >= _lines.size()) return;
    _lines[index] = std::move(line);
}

void WaiterNote::removeAt(qsizetype index) {
    if (index < 0 || index >= _lines.size()) return;
    _lines.removeAt(index);
    _keys.removeAt(index);
}

void WaiterNote::replaceLines(QList<CartItem> lines) {
    if (lines.size() != _lines.size()) return;
    _lines = std::move(lines);
}
