#pragma once

#include "utils/FieldValue.h"

#include "models/kitchen/KitchenEnums.h"
#include "models/orders/CourseType.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// One line of a kitchen ticket: what to prepare, how much, at which station,
// and how far the kitchen has got with it.
class KitchenOrderItem {
public:
    struct Args {
        QString id{};
        QString kitchenOrderId{};
        qint64 productId = 0;
        QString productRef{};
        QString productLabel{};
        double quantity = 1;
        CourseType course = CourseType::main;
        KitchenStatus status = KitchenStatus::pending;
        // Chosen options, as printed.
        QStringList modifiers{};
        std::optional<QString> notes{};
        KitchenStation station = KitchenStation::hotKitchen;
        std::optional<QDateTime> preparedAt{};

        bool operator==(const Args &) const = default;
    };

    KitchenOrderItem() = default;
    explicit KitchenOrderItem(Args args)
        : _fields(std::move(args)) {}

    // Throws MapReadError when product_id or quantity holds a non-number.
    static KitchenOrderItem fromMap(const QJsonObject &m) { return fromFields(m); }
    // The one reader, over either reader's view of the map.
    static KitchenOrderItem fromFields(const FieldMap &m);
    QJsonObject toMap() const;
    // A new status; preparedAt replaces the current one only when given (it
    // cannot be cleared this way).
    KitchenOrderItem copyWith(KitchenStatus status,
                              const std::optional<QDateTime> &preparedAt = std::nullopt) const;

    const QString &id() const { return _fields.id; }
    const QString &kitchenOrderId() const { return _fields.kitchenOrderId; }
    qint64 productId() const { return _fields.productId; }
    const QString &productRef() const { return _fields.productRef; }
    const QString &productLabel() const { return _fields.productLabel; }
    double quantity() const { return _fields.quantity; }
    CourseType course() const { return _fields.course; }
    KitchenStatus status() const { return _fields.status; }
    const QStringList &modifiers() const { return _fields.modifiers; }
    const std::optional<QString> &notes() const { return _fields.notes; }
    KitchenStation station() const { return _fields.station; }
    const std::optional<QDateTime> &preparedAt() const { return _fields.preparedAt; }

    const Args &fields() const { return _fields; }
    friend bool operator==(const KitchenOrderItem &, const KitchenOrderItem &) = default;

private:
    Args _fields;
};
