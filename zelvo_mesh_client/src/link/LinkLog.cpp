/*
 * Defines the logging category shared by the link's authentication and event stream.
 */
#include "link/LinkLog.h"

Q_LOGGING_CATEGORY(lcLink, "zelvo.link")
