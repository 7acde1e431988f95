#pragma once

#include "utils/FieldValue.h"

#include "models/floor/TableEnums.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// A table of the floor plan with its live service state as the master last
// reported it. Immutable: local table operations patch it with copyWith.
class RestaurantTable {
public:
    // Every field by name; the defaults are those of an empty map.
    struct Args {
        QString id{};
        QString floorId{};
        QString numberOrName = QStringLiteral("T1");
        qint64 seats = 4;
        TableShape shape = TableShape::square;
        double posX = 100;
        double posY = 100;
        double width = 110;
        double height = 110;
        TableStatus status = TableStatus::free;
        std::optional<QString> activeOrderId{};
        std::optional<QString> activeOrderNumber{};
        std::optional<QString> waiterName{};
        std::optional<qint64> activeWaiterId{};
        std::optional<qint64> assignedWaiterId{};
        std::optional<QString> assignedWaiterName{};
        std::optional<QDateTime> seatedAt{};
        double totalAmount = 0;
        qint64 guestCount = 0;
        std::optional<QString> notes{};
        TableKind tableKind = TableKind::dining;
        BilliardBillingMode billiardBillingMode = BilliardBillingMode::hourly;
        double hourlyRate = 60;
        double nightHourlyRate = 0;
        double perGameRate = 10;
        BilliardRelayType relayType = BilliardRelayType::none;
        std::optional<QString> relayHost{};
        qint64 relayChannel = 1;
        BilliardRelayTriggerMode relayTriggerMode = BilliardRelayTriggerMode::lampOnOff;

        bool operator==(const Args &) const = default;
    };

    // What a local table operation changes. A field left empty keeps the
    // table's value; clearActiveOrder empties the open order and its
    // service fields (values given for them in the same call are ignored)
    // while the status still takes the given value.
    struct Changes {
        std::optional<TableStatus> status{};
        std::optional<QString> activeOrderId{};
        std::optional<QString> activeOrderNumber{};
        std::optional<QString> waiterName{};
        std::optional<qint64> activeWaiterId{};
        std::optional<qint64> guestCount{};
        std::optional<QDateTime> seatedAt{};
        std::optional<double> totalAmount{};
        bool clearActiveOrder = false;
    };

    RestaurantTable() = default;
    explicit RestaurantTable(Args args)
        : _fields(std::move(args)) {}

    // Throws MapReadError when a number field holds another kind.
    static RestaurantTable fromMap(const QJsonObject &m) { return fromFields(m); }
    // The one reader, over either reader's view of the map.
    static RestaurantTable fromFields(const FieldMap &m);
    RestaurantTable copyWith(const Changes &c) const;

    const QString &id() const { return _fields.id; }
    const QString &floorId() const { return _fields.floorId; }
    const QString &numberOrName() const { return _fields.numberOrName; }
    qint64 seats() const { return _fields.seats; }
    TableShape shape() const { return _fields.shape; }
    double posX() const { return _fields.posX; }
    double posY() const { return _fields.posY; }
    double width() const { return _fields.width; }
    double height() const { return _fields.height; }
    TableStatus status() const { return _fields.status; }
    const std::optional<QString> &activeOrderId() const { return _fields.activeOrderId; }
    const std::optional<QString> &activeOrderNumber() const { return _fields.activeOrderNumber; }
    const std::optional<QString> &waiterName() const { return _fields.waiterName; }
    std::optional<qint64> activeWaiterId() const { return _fields.activeWaiterId; }
    std::optional<qint64> assignedWaiterId() const { return _fields.assignedWaiterId; }
    const std::optional<QString> &assignedWaiterName() const { return _fields.assignedWaiterName; }
    const std::optional<QDateTime> &seatedAt() const { return _fields.seatedAt; }
    double totalAmount() const { return _fields.totalAmount; }
    qint64 guestCount() const { return _fields.guestCount; }
    const std::optional<QString> &notes() const { return _fields.notes; }
    TableKind tableKind() const { return _fields.tableKind; }
    BilliardBillingMode billiardBillingMode() const { return _fields.billiardBillingMode; }
    double hourlyRate() const { return _fields.hourlyRate; }
    double nightHourlyRate() const { return _fields.nightHourlyRate; }
    double perGameRate() const { return _fields.perGameRate; }
    BilliardRelayType relayType() const { return _fields.relayType; }
    const std::optional<QString> &relayHost() const { return _fields.relayHost; }
    qint64 relayChannel() const { return _fields.relayChannel; }
    BilliardRelayTriggerMode relayTriggerMode() const { return _fields.relayTriggerMode; }

    // An assigned id above 0, or else a non-blank assigned name.
    bool hasAssignedWaiter() const;
    bool isLeisureTable() const { return _fields.tableKind != TableKind::dining; }
    // Whole minutes since the guests sat down, truncated toward zero; 0 when
    // nobody is seated. Without `now` the clock is read.
    qint64 elapsedMinutes(const std::optional<QDateTime> &now = std::nullopt) const;

    const Args &fields() const { return _fields; }
    friend bool operator==(const RestaurantTable &, const RestaurantTable &) = default;

private:
    Args _fields;
};
