/*
 * Defines the logging category that the updater's debug lines go to.
 */
#include "UpdaterLog.h"

Q_LOGGING_CATEGORY(lcZelvoUpdater, "zelvo.updater")
