#pragma once

#include "demo/DemoRestaurant.h"
#include "writes/PinCheckRequests.h"

#include <QJsonObject>
#include <QString>

// The demo's own answers to the PIN checks, made without any request. Any PIN
// of 4 to 8 ASCII digits is taken; the demo waiter's PIN gives its name.
namespace DemoPinAnswers {

// The login result map, with the keys the waiter session reads.
QJsonObject waiterLogin(const QString &pin, const DemoWaiter &waiter);

// The supervisor check of a PIN that is not blank (the blank one is answered
// before the mode is looked at).
PinCheckRequests::SupervisorPinResult supervisorCheck(const QString &pin);

// The refusal of a supervisor PIN in demo mode, shared with the void and the comp.
QString invalidSupervisorPinText();

} // namespace DemoPinAnswers
