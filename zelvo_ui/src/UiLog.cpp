/*
 * Defines the logging category through which the kit's warnings can be filtered.
 */
#include "UiLog.h"

Q_LOGGING_CATEGORY(lcZelvoUi, "zelvo.ui")
