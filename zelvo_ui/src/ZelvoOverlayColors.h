#pragma once

#include "ZelvoPalette.h"

#include <QColor>
#include <QFont>

#include <optional>

// The colours and shapes of the overlay host's chrome, given by the app from
// its theme roles (no widget of the host picks a colour of its own).
struct ZelvoOverlayColors {
    QColor scrim = QColor::fromRgba(0x8A000000);
    QColor sheetBackground = Qt::white;
    int sheetCornerRadius = 20;
    QColor sheetHandle = QColor(0xFFC4CEDD);
    QColor dialogBackground = Qt::white;
    int dialogCornerRadius = 18;
    ZelvoTheme::MessageBar message;
    // Failures: the bar takes this background and ink.
    QColor dangerBackground = QColor(0xFFDC2626);
    QColor dangerText = Qt::white;

    // Sheet, dialog and message looks of a theme, with the handle and danger colours.
    static ZelvoOverlayColors fromTheme(const ZelvoTheme &theme, const QColor &handle, const QColor &danger);
};
