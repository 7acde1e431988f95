// The home screen's calls into the link client that are not plain getters.
#include "WaiterHomeScreen.h"

#include "ZelvoSatelliteClient.h"

#include <QPointer>

// The returned function may be called after the client is destroyed: its QPointer then reads null.
// It gives nullopt when the table opened, and otherwise an error text that may be empty.
WaiterHomeScreen::OpenTable WaiterHomeScreen::clientOpenTable(ZelvoSatelliteClient *client) {
    QPointer<ZelvoSatelliteClient> target(client);
    return [target](OpenTableRequest request) -> QCoro::Task<std::optional<QString>> {
        if (!target) co_return QString();
        const bool opened = co_await target->openTable({
            .tableId = request.tableId,
            .guestCount = request.guestCount,
            .supervisorPin = request.supervisorPin,
            .waiterId = request.waiterId,
            .waiterName = request.waiterName,
        });
        if (opened) co_return std::nullopt;
        // The client can go away while the answer is awaited, so the pointer is tested again
        // before its error is read.
        co_return target ? target->lastRpcError().value_or(QString()) : QString();
    };
}

VerifySupervisorPin WaiterHomeScreen::clientVerifySupervisorPin(ZelvoSatelliteClient *client) {
    QPointer<ZelvoSatelliteClient> target(client);
    return [target](QString pin) -> QCoro::Task<SupervisorPinCheck> {
        // With no client the check counts as failed, with an empty message.
        if (!target) co_return SupervisorPinCheck{false, QString()};
        const PinCheckRequests::SupervisorPinResult answer = co_await target->verifySupervisorPin(pin);
        pin.fill(QLatin1Char('0'));
        co_return SupervisorPinCheck{answer.success, answer.message};
    };
}
