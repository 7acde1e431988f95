#pragma once

#include "ZelvoButton.h"
#include "ZelvoOverlayColors.h"
#include "ZelvoPalette.h"

#include <QColor>

class QWidget;

// The waiter app's colours: twelve roles, each with a dark and a light value,
// and the app's two themes on top of the kit's base themes. A role answers
// for the theme active in the context's window (the session's theme mode),
// never for the platform's appearance.
namespace WaiterPalette {

enum class Role {
    canvas,
    surface,
    recessed,
    border,
    strongBorder,
    inkPrimary,
    inkSecondary,
    inkMuted,
    accent,
    accentInk,
    accentSoft,
    danger,
};

QColor value(Role role, bool dark);

QColor canvas(const QWidget *context);
QColor surface(const QWidget *context);
QColor recessed(const QWidget *context);
QColor border(const QWidget *context);
QColor strongBorder(const QWidget *context);
QColor inkPrimary(const QWidget *context);
QColor inkSecondary(const QWidget *context);
QColor inkMuted(const QWidget *context);
QColor accent(const QWidget *context);
QColor accentInk(const QWidget *context);
QColor accentSoft(const QWidget *context);
QColor danger(const QWidget *context);

ZelvoTheme lightTheme();
ZelvoTheme darkTheme();

// The overlay host's chrome for a theme: sheets and dialogs on the surface,
// handles in the strong border colour, the message bar of the theme, failures
// in the danger colour.
ZelvoOverlayColors overlayColors(bool dark);

// Makes the light or dark theme the window's active theme; with `fade`, the
// old look fades out over 200 ms.
void applyTheme(QWidget *window, bool dark, bool fade);

// The standard button looks.
ZelvoButton::Colors primaryButton(const QWidget *context);
ZelvoButton::Colors secondaryButton(const QWidget *context);
ZelvoButton::Colors dangerButton(const QWidget *context);
ZelvoButton::Colors iconButton(const QWidget *context);

// "#RRGGBB" or "rgba(r,g,b,a)" for style sheets.
QString css(const QColor &color);

} // namespace WaiterPalette
