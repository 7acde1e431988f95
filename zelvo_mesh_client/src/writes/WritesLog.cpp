/*
 * Defines the category zelvo.writes, which code logs to through lcWrites.
 */
#include "writes/WritesLog.h"

Q_LOGGING_CATEGORY(lcWrites, "zelvo.writes")
