#pragma once

#include "demo/DemoSequence.h"
#include "writes/PaymentRequests.h"
#include "WaiterPaymentResult.h"

#include <QDateTime>

class MasterState;

// The payment of demo mode: the checks a master makes, then the table settled
// on the client's own state. A refusal changes nothing.
namespace DemoPayment {

// The payment reference takes the next demo number (increment then take).
WaiterPaymentResult payTable(MasterState &state, DemoSequence &sequence,
                             const PaymentRequests::PayTableInput &in, const QDateTime &now);

} // namespace DemoPayment
