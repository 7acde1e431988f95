#pragma once

#include "utils/CategoryIcon.h"

#include <QString>
#include <QtGlobal>

// Menu categories carry no colour or picture of their own on the terminal:
// both come from keywords in the category's name. Pure functions, nothing is
// remembered between calls.
class HospitalityCulinaryArt {
public:
    HospitalityCulinaryArt() = delete;

    // Opaque ARGB (0xFFRRGGBB) accent of a category; blue when no keyword
    // matches, the empty name included.
    static quint32 accentForCategory(const QString &name);

    // Food icon of a category; a name without a food keyword gets the shop
    // table's icon (ZelvoCategoryIcons::forCategory).
    static CategoryIcon iconForCategory(const QString &name);

    // The accent colours, named for the screens that pick them directly.
    static constexpr quint32 amber = 0xFFD97706;
    static constexpr quint32 red = 0xFFDC2626;
    static constexpr quint32 orange = 0xFFEA580C;
    static constexpr quint32 green = 0xFF059669;
    static constexpr quint32 skyBlue = 0xFF0284C7;
    static constexpr quint32 brown = 0xFF92400E;
    static constexpr quint32 violet = 0xFF7C3AED;
    static constexpr quint32 blue = 0xFF2563EB;
};
