#pragma once

#include "utils/FieldValue.h"

#include "models/kitchen/KitchenEnums.h"
#include "models/kitchen/KitchenOrderItem.h"
#include "utils/ZelvoClock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One sending of order lines to the kitchen: its order and table, who sent
// it and when, its progress, its lines and the station that prepares it.
class KitchenOrder {
public:
    struct Args {
        QString id{};
        QString orderNumber = QStringLiteral("#01");
        QString orderType = QStringLiteral("dineIn");
        std::optional<QString> tableId{};
        std::optional<QString> tableName{};
        std::optional<QString> floorName{};
        QString serverName = QStringLiteral("Serveur");
        QDateTime createdAt = ZelvoClock::now();
        KitchenStatus status = KitchenStatus::pending;
        QList<KitchenOrderItem> items{};
        std::optional<QString> tentNumber{};
        std::optional<QString> generalNotes{};
        qint64 guestCount = 0;
        // None lets resolvedStation decide from the lines.
        std::optional<KitchenStation> station{};
        bool isVoidNotice = false;
        std::optional<QString> voidReason{};
        bool isPaid = false;
        std::optional<QString> saleId{};
        std::optional<qint64> dailyCallNumber{};
        bool showOnTv = false;

        bool operator==(const Args &) const = default;
    };

    struct Changes {
        std::optional<QList<KitchenOrderItem>> items{};
        std::optional<KitchenStatus> status{};
    };

    KitchenOrder() = default;
    explicit KitchenOrder(Args args)
        : _fields(std::move(args)) {}

    // Throws MapReadError when guest_count, daily_call_number or a number of
    // one of the lines holds another kind.
    static KitchenOrder fromMap(const QJsonObject &m) { return fromFields(m); }
    // The one reader, over either reader's view of the map.
    static KitchenOrder fromFields(const FieldMap &m);
    // The ticket without its lines.
    QJsonObject toMap() const;
    // The ticket with its lines under "items".
    QJsonObject toNetworkMap() const;
    KitchenOrder copyWith(const Changes &c) const;

    const QString &id() const { return _fields.id; }
    const QString &orderNumber() const { return _fields.orderNumber; }
    const QString &orderType() const { return _fields.orderType; }
    const std::optional<QString> &tableId() const { return _fields.tableId; }
    const std::optional<QString> &tableName() const { return _fields.tableName; }
    const std::optional<QString> &floorName() const { return _fields.floorName; }
    const QString &serverName() const { return _fields.serverName; }
    const QDateTime &createdAt() const { return _fields.createdAt; }
    KitchenStatus status() const { return _fields.status; }
    const QList<KitchenOrderItem> &items() const { return _fields.items; }
    const std::optional<QString> &tentNumber() const { return _fields.tentNumber; }
    const std::optional<QString> &generalNotes() const { return _fields.generalNotes; }
    qint64 guestCount() const { return _fields.guestCount; }
    std::optional<KitchenStation> station() const { return _fields.station; }
    bool isVoidNotice() const { return _fields.isVoidNotice; }
    const std::optional<QString> &voidReason() const { return _fields.voidReason; }
    bool isPaid() const { return _fields.isPaid; }
    const std::optional<QString> &saleId() const { return _fields.saleId; }
    std::optional<qint64> dailyCallNumber() const { return _fields.dailyCallNumber; }
    bool showOnTv() const { return _fields.showOnTv; }

    // The ticket's own station unless it is none or all; else the station
    // shared by every line; else all.
    KitchenStation resolvedStation() const;
    // Whole minutes since the ticket was sent, truncated toward zero. Without
    // `now` the clock is read.
    qint64 elapsedMinutes(const std::optional<QDateTime> &now = std::nullopt) const;

    const Args &fields() const { return _fields; }
    friend bool operator==(const KitchenOrder &, const KitchenOrder &) = default;

private:
    Args _fields;
};
