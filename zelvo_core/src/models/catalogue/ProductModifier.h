#pragma once

#include "utils/FieldValue.h"

#include <QJsonObject>
#include <QString>

// One option of a modifier group (a cooking, a sauce, an extra) with the amount
// TTC it adds to the line's unit price.
class ProductModifier {
public:
    struct Fields {
        QString id{};
        QString groupId{};
        QString name{};
        double priceDelta = 0;
        // Chosen in advance on a new line.
        bool isDefault = true;
        qint64 maxQty = 1;
    };

    ProductModifier() = default;
    explicit ProductModifier(Fields fields);

    // Throws MapReadError when price_delta or max_qty is not a number, or
    // is_default is not an integer (the client turns booleans into 1/0 first).
    static ProductModifier fromMap(const QJsonObject &m) { return fromFields(m); }
    // The one reader, over either reader's view of the map.
    static ProductModifier fromFields(const FieldMap &m);
    // id, group_id, name, price_delta, is_default (1/0), max_qty.
    QJsonObject toMap() const;

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &groupId() const { return _f.groupId; }
    const QString &name() const { return _f.name; }
    double priceDelta() const { return _f.priceDelta; }
    bool isDefault() const { return _f.isDefault; }
    qint64 maxQty() const { return _f.maxQty; }

private:
    Fields _f;
};
