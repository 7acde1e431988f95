/*
 * Answers PIN checks locally in demo mode. Input is trimmed, then judged by its shape, and the
 * login also compares it with the demo waiter's own PIN. The refusal wording for supervisors is
 * shared, so a PIN check, a void and a comp read alike.
 */
#include "demo/DemoPinAnswers.h"

#include "writes/PinShape.h"

#include <QJsonArray>

namespace DemoPinAnswers {

QJsonObject waiterLogin(const QString &pin, const DemoWaiter &waiter) {
    const QString typed = pin.trimmed();
    // Without the empty test, blank input would match a waiter that has no PIN set.
    const bool isDemoPin = !waiter.pin.isEmpty() && typed == waiter.pin;
    if (!isDemoPin && !PinShape::isFourToEightAsciiDigits(typed)) {
        return QJsonObject{
            {QStringLiteral("success"), false},
            {QStringLiteral("error"),
             QStringLiteral("Veuillez saisir un code PIN à 4 chiffres (ex. %1).").arg(waiter.pin)}};
    }
    // Just the displayed name depends on which PIN was typed; user id, role and permissions are
    // the same for both.
    const QString name = isDemoPin ? waiter.name : waiter.otherPinName;
    return QJsonObject{
        {QStringLiteral("success"), true},
        {QStringLiteral("user_id"), waiter.userId},
        {QStringLiteral("name"), name},
        {QStringLiteral("waiter_name"), name},
        {QStringLiteral("staff_name"), name},
        {QStringLiteral("role"), waiter.role},
        {QStringLiteral("permissions"), QJsonArray::fromStringList(waiter.permissions)},
        {QStringLiteral("demo_mode"), true},
    };
}

PinCheckRequests::SupervisorPinResult supervisorCheck(const QString &pin) {
    if (!PinShape::isFourToEightAsciiDigits(pin.trimmed()))
        return {.message = invalidSupervisorPinText(), .success = false};
    return {.message = QStringLiteral("Accès superviseur autorisé (Démo)."),
            .success = true,
            .supervisorName = QStringLiteral("Superviseur Démo")};
}

QString invalidSupervisorPinText() {
    return QStringLiteral("Code PIN superviseur invalide (4 chiffres requis en mode démo).");
}

} // namespace DemoPinAnswers
