#pragma once

#include <QColor>
#include <QString>

namespace WaiterScrollBars {

// The thin scroll bars of the sheets (6 px, no arrows), their handle in
// `handle` (the theme's strong border colour): a style sheet for a QScrollBar.
QString sheetStyle(const QColor &handle);

} // namespace WaiterScrollBars
