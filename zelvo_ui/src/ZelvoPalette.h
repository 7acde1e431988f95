#pragma once

#include "ZelvoTypography.h"

#include <QColor>
#include <QEvent>
#include <QFont>

#include <optional>

class QWidget;

// The colour scheme of a theme, in the Material manner: the roles a screen
// reads when it has no role of its own for a colour.
struct ZelvoColorScheme {
    bool dark = false;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary;
    QColor error, onError;
    QColor surface, onSurface, onSurfaceVariant;
    QColor outline, outlineVariant;
};

// One whole theme: the scheme, the fixed surfaces and the component looks the
// overlay host and the standard widgets need.
struct ZelvoTheme {
    ZelvoColorScheme scheme;
    QColor pageBackground, cardColor, dividerColor;
    struct AppBar {
        QColor background, foreground;
    } appBar;
    struct Panel {
        QColor background;
        int cornerRadius = 0;
    } bottomSheet, dialog;
    struct MessageBar {
        QColor background, text;
        qreal fontSize = 13.5;
        QFont::Weight fontWeight = QFont::DemiBold;
        int cornerRadius = 12;
        std::optional<QColor> border; // a 1 px inner border when set
    } messageBar;

    bool isDark() const { return scheme.dark; }
};

// The suite's base themes and the active theme of a window.
//
// The active theme is chosen by the app (its theme mode), never by the
// platform's appearance: it is stored on the top-level window, so every widget
// of that window (pages, sheets and dialogs are children of it) answers the same.
namespace ZelvoPalette {

ZelvoTheme lightTheme();
ZelvoTheme darkTheme();

// A colour of the given tone (0 black .. 100 white) in the hue and chroma of a
// seed: the tonal palette the base schemes are derived from.
QColor tone(const QColor &seed, int tone);

// True when the theme active in context's window is dark. A widget outside
// any themed window answers false (light).
bool isDark(const QWidget *context);

// Makes `theme` the active theme of `window`: stores its brightness, sets the
// window's QPalette from it (so standard widgets follow), and sends
// themeChangeEvent() to the window and every widget in it. Nothing is sent
// when the brightness and palette are unchanged.
void setActiveTheme(QWidget *window, const ZelvoTheme &theme);

// Sends themeChangeEvent() to `root` and every widget in it: what a widget
// tree moved into a themed window needs (the overlay host does it for the
// pages, sheets and dialogs it shows).
void notifyThemeChange(QWidget *root);

// The event type sent by setActiveTheme; widgets that paint with theme roles
// restyle themselves on it.
QEvent::Type themeChangeEvent();

// Same as ZelvoTypography::tabularFigures, weight first.
ZelvoTextStyle tabularFigures(QFont::Weight fontWeight, qreal fontSize, std::optional<QColor> color = {},
                              qreal letterSpacing = 0,
                              ZelvoTextDecoration decoration = ZelvoTextDecoration::none);

} // namespace ZelvoPalette
