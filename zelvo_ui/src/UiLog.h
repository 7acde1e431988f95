#pragma once

#include <QLoggingCategory>

// The visual kit's developer lines ("zelvo.ui").
Q_DECLARE_LOGGING_CATEGORY(lcZelvoUi)
