#pragma once

#include <QLoggingCategory>

// The waiter session's developer lines ("zelvo.waiter.session"). PINs never
// appear in them.
Q_DECLARE_LOGGING_CATEGORY(lcWaiterSession)
