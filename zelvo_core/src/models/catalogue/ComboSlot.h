#pragma once

#include "utils/FieldValue.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// One choice of a set menu: the guest picks one product among those listed by
// id, or, when no id is listed, among the products of a category.
class ComboSlot {
public:
    // An empty map: "Choix", required, no category and no ids.
    ComboSlot() = default;

    // Throws MapReadError when quantity is not a number or allowed_product_ids
    // is not a list.
    static ComboSlot fromMap(const QJsonObject &map) { return fromFields(map); }
    // The one reader, over either reader's view of the map.
    static ComboSlot fromFields(const FieldMap &map);

    const QString &name() const { return _name; }
    const std::optional<QString> &allowedCategory() const { return _allowedCategory; }
    // Positive ids in the master's order, repeats kept; when not empty they
    // take precedence over the category.
    const QList<qint64> &allowedProductIds() const { return _allowedProductIds; }
    bool isRequired() const { return _isRequired; }

    friend bool operator==(const ComboSlot &, const ComboSlot &) = default;

private:
    QString _name = QStringLiteral("Choix");
    std::optional<QString> _allowedCategory;
    QList<qint64> _allowedProductIds;
    bool _isRequired = true;
};
