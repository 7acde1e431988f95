#pragma once

#include <QLoggingCategory>

// The app root's developer lines ("zelvo.waiter.app").
Q_DECLARE_LOGGING_CATEGORY(lcWaiterApp)
