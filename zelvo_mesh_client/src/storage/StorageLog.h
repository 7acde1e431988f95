#pragma once

#include <QLoggingCategory>

// Developer output of the preference and secure stores. Never a stored value.
Q_DECLARE_LOGGING_CATEGORY(lcStorage)
