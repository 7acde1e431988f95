#pragma once

#include <QLoggingCategory>

// The home screen and its flows.
Q_DECLARE_LOGGING_CATEGORY(lcWaiterHome)
