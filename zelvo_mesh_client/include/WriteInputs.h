/*
 * Holds plain aggregates that carry a write's arguments by name from a screen into the client,
 * which takes each by value. Nothing is checked here: a field left out takes its default, and an
 * optional left out stays none, distinct from an empty string or 0. C++ wants designated
 * initialisers in declaration order, so moving a field, or adding a constructor, stops callers
 * from compiling.
 */
#pragma once

#include "models/orders/CourseType.h"

#include <QString>

#include <optional>

// The inputs of ZelvoSatelliteClient's writes, as the screens fill them with
// designated initialisers. The requests they become are the client's own
// business.

namespace TableOperationRequests {

struct OpenTableInput {
    QString tableId{};
    int guestCount = 0;
    std::optional<QString> supervisorPin{};
    std::optional<qint64> waiterId{};
    QString waiterName{};
};

struct FreeTableInput {
    QString tableId{};
    QString operatorName{};
    QString reason{};
    std::optional<QString> supervisorPin{};
    std::optional<qint64> waiterId{};
};

// The PIN comes last here but before the waiter in OpenTableInput, so an initialiser list copied
// from one to the other may not compile.
struct PreBillInput {
    QString tableId{};
    std::optional<qint64> waiterId{};
    QString waiterName{};
    std::optional<QString> supervisorPin{};
};

struct SplitPreBillInput {
    QString tableId{};
    // Left out, the request is for two parts.
    int splitCount = 2;
    std::optional<QString> supervisorPin{};
    std::optional<qint64> waiterId{};
    QString waiterName{};
};

struct UpdateCoversInput {
    QString tableId{};
    int guestCount = 1;
    QString operatorName{};
    std::optional<qint64> waiterId{};
    std::optional<QString> supervisorPin{};
};

struct MergeTablesInput {
    QString sourceTableId{};
    QString targetTableId{};
    QString operatorName{};
    std::optional<QString> supervisorPin{};
    std::optional<qint64> waiterId{};
};

struct TransferTableInput {
    QString fromTableId{};
    QString toTableId{};
    QString operatorName{};
    std::optional<QString> supervisorPin{};
    std::optional<qint64> waiterId{};
};

} // namespace TableOperationRequests

// The named arguments of writing a table's whole list of lines.
struct SyncTableItemsOptions {
    // The tab version the screen was based on; none: the version the client holds.
    std::optional<qint64> baseVersion{};
    int guestCount = 0;
    std::optional<QString> supervisorPin{};
    std::optional<qint64> waiterId{};
    QString waiterName{};
};

namespace OrderWriteRequests {

struct FireTableInput {
    QString tableId{};
    bool includeHeld = false;
    QString serverName{};
    std::optional<QString> supervisorPin{};
    std::optional<qint64> waiterId{};
    // None means that no single course was named; it is not a CourseType value of its own.
    std::optional<CourseType> onlyCourse{};
};

} // namespace OrderWriteRequests

namespace PaymentRequests {

struct PayTableInput {
    // None tells an amount not given from a given 0; the card, cash and tip amounts below cannot
    // make that difference.
    std::optional<double> amountPaid{};
    std::optional<qint64> baseVersion{};
    QString idempotencyKey{};
    QString method{};
    bool printReceipt = false;
    std::optional<QString> supervisorPin{};
    QString tableId{};
    std::optional<qint64> waiterId{};
    QString waiterName{};
    double cardAmount = 0;
    double cashAmount = 0;
    double tipAmount = 0;
};

} // namespace PaymentRequests

namespace CorrectionRequests {

struct VoidItemInput {
    QString tableId{};
    // An index left out reads as 0, the same as an explicit 0.
    qint64 itemIndex = 0;
    QString itemSignature{};
    std::optional<QString> lineId{};
    QString operatorName{};
    qint64 productId = 0;
    double qtyToVoid = 0;
    QString reason{};
    // Not optional, unlike in the table operations: a PIN left out arrives as an empty string.
    QString supervisorPin{};
};

struct CompItemInput {
    QString tableId{};
    // Taking a comp back needs an explicit false.
    bool isComp = true;
    qint64 itemIndex = 0;
    QString itemSignature{};
    std::optional<QString> lineId{};
    QString operatorName{};
    qint64 productId = 0;
    QString reason{};
    QString supervisorPin{};
};

} // namespace CorrectionRequests
