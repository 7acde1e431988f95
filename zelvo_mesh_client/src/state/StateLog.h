#pragma once

#include <QLoggingCategory>

// Developer output of the master's state (snapshot and live events). Lines
// keep the "[ZelvoSatelliteClient] " prefix the link client has always
// written; they never carry a secret.
Q_DECLARE_LOGGING_CATEGORY(lcState)
