/*
 * Defines the logging category that lcState refers to, named zelvo.state for filter rules.
 */
#include "state/StateLog.h"

Q_LOGGING_CATEGORY(lcState, "zelvo.state")
