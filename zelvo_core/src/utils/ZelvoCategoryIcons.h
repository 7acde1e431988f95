#pragma once

#include "utils/CategoryIcon.h"

#include <QString>

// The suite's icon table for shop categories (phones, audio, accessories...).
// A menu category that names no dish falls back on it.
class ZelvoCategoryIcons {
public:
    ZelvoCategoryIcons() = delete;

    // The name is trimmed and lower-cased; blank, "tous" and "all" give the
    // grid, the first keyword found decides, and anything else is the
    // restaurant-menu icon.
    static CategoryIcon forCategory(const QString &name);
};
