#pragma once

#include <QLoggingCategory>

// The pairing screen's developer lines ("zelvo.ui.pairing"). The pairing code
// and payload texts (which may carry it) never appear in them.
Q_DECLARE_LOGGING_CATEGORY(lcPairingScreen)
