#pragma once

#include "widgets/WaiterGlyphs.h"

#include "models/floor/TableEnums.h"
#include "models/kitchen/KitchenEnums.h"

#include <QColor>
#include <QString>

// The labels and colours of the table statuses, the look of the table kinds
// and the kitchen station labels: one table each for the whole app (cards,
// banners, the order screen's title bar).
namespace WaiterTableLooks {

QString statusLabel(TableStatus status);
QColor statusColor(TableStatus status);

// A table with a dish waiting at the pass (strip and border).
QColor readyColor();
// The background of every "PRÊT AU PASSE" band or tag.
QColor readyBannerColor();

WaiterGlyph kindGlyph(TableKind kind);
QColor kindColor(TableKind kind);
QString kindLabel(TableKind kind);

QString stationLabel(KitchenStation station);

} // namespace WaiterTableLooks
