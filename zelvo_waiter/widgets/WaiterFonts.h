#pragma once

#include <QFont>

// The kit's font at a size and weight, made once and kept: paint code asks
// for its fonts on every paint, and making one resolves the family again.
namespace WaiterFonts {

const QFont &font(qreal pixelSize, QFont::Weight weight = QFont::Normal);

} // namespace WaiterFonts
