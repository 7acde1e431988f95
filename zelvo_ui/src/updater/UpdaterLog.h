#pragma once

#include <QLoggingCategory>

// The desktop updater's developer lines ("zelvo.updater").
Q_DECLARE_LOGGING_CATEGORY(lcZelvoUpdater)
