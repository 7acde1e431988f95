#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// A set of ids that remembers the order in which they were first added, so
// that what the screens list (ready tables) does not depend on hashing.
class OrderedIdSet {
public:
    OrderedIdSet() = default;
    OrderedIdSet(std::initializer_list<QString> ids) {
        for (const QString &id : ids) insert(id);
    }

    void insert(const QString &id) {
        if (!_ids.contains(id)) _ids.append(id);
    }
    void remove(const QString &id) { _ids.removeAll(id); }
    bool contains(const QString &id) const { return _ids.contains(id); }
    void clear() { _ids.clear(); }
    bool isEmpty() const { return _ids.isEmpty(); }
    qsizetype size() const { return _ids.size(); }
    // Keeps only the ids that are also in `keep`, in their order.
    void intersect(const QSet<QString> &keep) {
        _ids.removeIf([&keep](const QString &id) { return !keep.contains(id); });
    }
    const QStringList &values() const { return _ids; }

private:
    QStringList _ids;
};
