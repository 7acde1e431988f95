/*
 * Builds the style sheet for thin scroll bars, with the handle colour as its only variable part.
 * The colour goes through WaiterPalette::css, so a translucent handle keeps its alpha.
 */
#include "WaiterScrollBars.h"

#include "theme/WaiterPalette.h"

namespace WaiterScrollBars {

QString sheetStyle(const QColor &handle) {
    // The radius of 3 is half the 6 px thickness, which rounds the handle's ends fully. The 24 px
    // minimum keeps the handle large enough to grab when the content is very long.
    return QStringLiteral("QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
                          "QScrollBar:horizontal { height: 6px; background: transparent; margin: 0; }"
                          "QScrollBar::handle { background: %1; border-radius: 3px; }"
                          "QScrollBar::handle:vertical { min-height: 24px; }"
                          "QScrollBar::handle:horizontal { min-width: 24px; }"
                          "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
                          "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
        .arg(WaiterPalette::css(handle));
}

} // namespace WaiterScrollBars
