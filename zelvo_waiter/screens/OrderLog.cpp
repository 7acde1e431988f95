/*
 * Defines the logging category `zelvo.waiter.order`, once for the program.
 */
#include "OrderLog.h"

Q_LOGGING_CATEGORY(lcWaiterOrder, "zelvo.waiter.order")
