#pragma once

#include <QString>

#include <optional>

// The named arguments of writing a table's whole list of lines.
struct SyncTableItemsOptions {
    // The tab version the screen was based on; none: the version the client holds.
    std::optional<qint64> baseVersion{};
    int guestCount = 0;
    std::optional<QString> supervisorPin{};
    std::optional<qint64> waiterId{};
    QString waiterName{};
};
