#pragma once

#include "utils/FieldValue.h"

#include "models/catalogue/ProductModifier.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// A set of options offered when a product is ordered. A group applies to every
// product (global), to the products it lists by id, or to the products whose
// category matches one of its category tokens.
class ModifierGroup {
public:
    struct Fields {
        QString id{};
        QString name{};
        // Category tokens separated by ",", ";" or "|".
        std::optional<QString> categoryFilter{};
        QList<qint64> productIds{};
        bool isRequired = true;
        qint64 minSelections = 0;
        qint64 maxSelections = 1;
        QList<ProductModifier> modifiers{};
    };

    ModifierGroup() = default;
    explicit ModifierGroup(Fields fields);

    // The options are read by the caller (from the group map's "modifiers")
    // and handed in. Throws MapReadError on a value of the wrong kind.
    static ModifierGroup fromMap(const QJsonObject &m, QList<ProductModifier> modifiers) { return fromFields(m, std::move(modifiers)); }
    // The one reader, over either reader's view of the map.
    static ModifierGroup fromFields(const FieldMap &m, QList<ProductModifier> modifiers);

    // Product ids from a list, a number or a text such as "[12, 15;12 | 7]":
    // first order kept, repeats and unparsable pieces dropped. Never fails.
    static QList<qint64> parseProductIds(const FieldValue &v);

    bool hasCategoryFilter() const;
    bool hasProductFilter() const { return !_f.productIds.isEmpty(); }
    bool isGlobal() const { return !hasCategoryFilter() && !hasProductFilter(); }
    bool matchesProduct(const QString &category, qint64 productId) const;

    // The groups listing the product first, then those matching its category,
    // then the rest, each class in the given order.
    static QList<ModifierGroup> sortForProduct(const QList<ModifierGroup> &groups, const QString &category,
                                               qint64 productId);

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &name() const { return _f.name; }
    const std::optional<QString> &categoryFilter() const { return _f.categoryFilter; }
    const QList<qint64> &productIds() const { return _f.productIds; }
    bool isRequired() const { return _f.isRequired; }
    qint64 minSelections() const { return _f.minSelections; }
    qint64 maxSelections() const { return _f.maxSelections; }
    const QList<ProductModifier> &modifiers() const { return _f.modifiers; }

private:
    bool _matchesCategoryTokens(const QString &category) const;
    static QString _normalizeCatToken(const QString &text);

    Fields _f;
};
