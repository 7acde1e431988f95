#pragma once

#include "utils/FieldValue.h"

#include <QJsonObject>
#include <QString>

// One menu category and its place in the menu. The master's category maps carry
// more (ids, colour, picture, sync data); the terminal keeps only these two.
class PosCategory {
public:
    PosCategory() = default;
    PosCategory(QString name, qint64 displayOrder);

    // Never fails: a display order that is not a number reads as 0.
    static PosCategory fromMap(const QJsonObject &m) { return fromFields(m); }
    // The one reader, over either reader's view of the map.
    static PosCategory fromFields(const FieldMap &m);

    const QString &name() const { return _name; }
    qint64 displayOrder() const { return _displayOrder; }

private:
    QString _name;
    qint64 _displayOrder = 0;
};
