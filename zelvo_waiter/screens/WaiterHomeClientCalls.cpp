// The home screen's calls into the link client that are not plain getters.
#include "WaiterHomeScreen.h"

#include "ZelvoSatelliteClient.h"

#include <QPointer>

WaiterHomeScreen::OpenTable WaiterHomeScreen::clientOpenTable(ZelvoSatelliteClient *client) {
    QPointer<ZelvoSatelliteClient> target(client);
    return [target](OpenTableRequest request) -> QCoro::Task<std::optional<QString>> {
        // The client's table opening is not on this terminal yet; once it is:
        //   if (co_await target->openTable(request.tableId, request.guestCount, request.waiterName,
        //                                  request.waiterId, request.supervisorPin))
        //       co_return std::nullopt;
        //   co_return target ? target->lastRpcError().value_or(QString()) : QString();
        Q_UNUSED(target);
        Q_UNUSED(request);
        co_return QStringLiteral("L'ouverture de table n'est pas encore disponible sur ce terminal.");
    };
}

VerifySupervisorPin WaiterHomeScreen::clientVerifySupervisorPin(ZelvoSatelliteClient *client) {
    QPointer<ZelvoSatelliteClient> target(client);
    return [target](QString pin) -> QCoro::Task<SupervisorPinCheck> {
        // The client's supervisor check is not on this terminal yet; once it is:
        //   const auto answer = co_await target->verifySupervisorPin(pin);
        //   co_return SupervisorPinCheck{answer.success, answer.message};
        Q_UNUSED(target);
        pin.fill(QLatin1Char('0'));
        co_return SupervisorPinCheck{false,
                                     QStringLiteral("La vérification du PIN responsable n'est pas encore "
                                                    "disponible sur ce terminal.")};
    };
}
