/*
 * Chooses dark or white ink for a background by reducing its colour to one luminance value and
 * comparing that with a fixed limit.
 */
#include "ZelvoColorUtils.h"

#include <cmath>

namespace {

// Takes a channel from 0 to 1 and keeps both ends: 0 stays 0, 1 stays 1.
double linearised(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

namespace ZelvoColorUtils {

double relativeLuminance(const QColor &color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * linearised(rgb.redF()) + 0.7152 * linearised(rgb.greenF()) +
           0.0722 * linearised(rgb.blueF());
}

QColor inkForLuminance(double luminance) { return luminance > 0.42 ? QColor(0xFF0F172A) : QColor(Qt::white); }

QColor contrastInkOn(const QColor &background) { return inkForLuminance(relativeLuminance(background)); }

} // namespace ZelvoColorUtils
