/*
 * Defines the logging category that master discovery and the subnet scan write to.
 */
#include "DiscoveryLog.h"

Q_LOGGING_CATEGORY(lcLinkDiscovery, "zelvo.link.discovery")
