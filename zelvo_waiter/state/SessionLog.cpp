/*
 * Holds the one definition of the category its header declares.
 */
#include "SessionLog.h"

Q_LOGGING_CATEGORY(lcWaiterSession, "zelvo.waiter.session")
