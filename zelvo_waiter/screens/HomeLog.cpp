/*
 * Defines the category behind the home screen's debug messages.
 */
#include "HomeLog.h"

Q_LOGGING_CATEGORY(lcWaiterHome, "zelvo.waiter.home")
