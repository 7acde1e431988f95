/*
 * Defines the logging category that linkRecoveryDebug writes its lines to.
 */
#include "LinkRecoveryLog.h"

Q_LOGGING_CATEGORY(lcLinkRecovery, "zelvo.link.recovery")
