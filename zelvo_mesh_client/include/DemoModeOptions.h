#pragma once

#include "models/settings/TableAccessConfig.h"
#include "models/settings/WaiterPayConfig.h"

#include <optional>

// The named arguments of entering demo mode. The pairing screen's demo button
// passes none of them, so the demo runs with all table access and with waiter
// payment off. The kiosk settings are accepted for the suite's shared call and
// have no effect on this terminal.
struct DemoModeOptions {
    // Kept within 1..120 minutes.
    int kdsWarningMinutes = 8;
    int kdsUrgentMinutes = 15;
    bool kioskAllowCounterPay = true;
    int kioskAutoResetSeconds = 45;
    bool kioskRequireTentNumber = false;
    bool kioskTpeEnabled = false;
    // None gives the shared default value.
    std::optional<TableAccessConfig> tableAccessConfig{};
    std::optional<WaiterPayConfig> waiterPayConfig{};
};
