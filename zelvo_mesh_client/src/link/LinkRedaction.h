#pragma once

#include <QString>

#include <optional>

// A text for a debug line with every trace of the secret masked as "***": as
// it is, and percent-encoded as it travels in a URL query.
QString redactedSecret(QString text, const std::optional<QString> &secret);
