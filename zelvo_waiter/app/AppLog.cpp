/*
 * Defines the logging category that the app root's debug lines use.
 */
#include "AppLog.h"

Q_LOGGING_CATEGORY(lcWaiterApp, "zelvo.waiter.app")
