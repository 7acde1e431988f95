#pragma once

#include <QColor>

// The ink (text and icon colour) that reads on a coloured background.
namespace ZelvoColorUtils {

// WCAG relative luminance: sRGB channels linearised, then 0.2126 R + 0.7152 G + 0.0722 B.
double relativeLuminance(const QColor &color);
// Dark ink 0xFF0F172A above a luminance of 0.42, white at 0.42 or below.
QColor inkForLuminance(double luminance);
QColor contrastInkOn(const QColor &background);

} // namespace ZelvoColorUtils
