/*
 * Holds the one definition behind the storage log category its header declares.
 */
#include "storage/StorageLog.h"

Q_LOGGING_CATEGORY(lcStorage, "zelvo.storage")
