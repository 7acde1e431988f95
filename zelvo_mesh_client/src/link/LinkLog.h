#pragma once

#include <QLoggingCategory>

// Developer output of the link to the master (authentication, event stream,
// heartbeat). Lines keep the "[ZelvoSatelliteClient] " prefix the link client
// has always written. Callers pass only texts free of secrets: no lease token
// (also masked in its percent-encoded form, see LinkRedaction.h), PIN,
// request body or Authorization header.
Q_DECLARE_LOGGING_CATEGORY(lcLink)
