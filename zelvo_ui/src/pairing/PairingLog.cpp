/*
 * Defines the logging category that the pairing screen's code shares.
 */
#include "PairingLog.h"

Q_LOGGING_CATEGORY(lcPairingScreen, "zelvo.ui.pairing")
