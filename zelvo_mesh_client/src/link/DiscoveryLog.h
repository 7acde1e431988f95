#pragma once

#include <QLoggingCategory>

// Developer output of master discovery and the subnet scan. Lines start with
// "[ZelvoSatelliteClient] " like the rest of the link client's output; they
// carry addresses and Qt's error texts, never a header or a body.
Q_DECLARE_LOGGING_CATEGORY(lcLinkDiscovery)
