/*
 * Keeps a dark and a light value for each colour role and builds the app's themes, overlay colours
 * and button colours from them. A widget's request passes through roleFor, which asks ZelvoPalette
 * whether the context is dark, and then through value to the table in valuesOf. Themes and
 * overlays take the dark flag directly instead, so they can be built before applyTheme makes a
 * theme active. The colours handed out are plain values, so a widget that stores them has to ask
 * again after a theme change.
 */
#include "WaiterPalette.h"

#include "ZelvoMetrics.h"
#include "ZelvoThemeFade.h"

#include <QWidget>

namespace {

struct RoleValues {
    QRgb dark;
    QRgb light;
};

// The switch has no default branch, so a compiler can warn when a new role has no case. A new role
// needs its pair here, its enum entry and its named function.
RoleValues valuesOf(WaiterPalette::Role role) {
    using R = WaiterPalette::Role;
    switch (role) {
    case R::canvas:
        return {0xFF0A0E15, 0xFFF7F8FA};
    case R::surface:
        return {0xFF131B27, 0xFFFFFFFF};
    case R::recessed:
        return {0xFF0E141F, 0xFFEEF1F6};
    case R::border:
        return {0xFF253347, 0xFFDDE3EC};
    case R::strongBorder:
        return {0xFF364964, 0xFFC4CEDD};
    case R::inkPrimary:
        return {0xFFF8FAFC, 0xFF0E1726};
    case R::inkSecondary:
        return {0xFFA6B6CC, 0xFF42526B};
    case R::inkMuted:
        return {0xFF8899B2, 0xFF56657D};
    case R::accent:
        return {0xFF14B8A6, 0xFF0F766E};
    case R::accentInk:
        return {0xFF04201E, 0xFFFFFFFF};
    case R::accentSoft:
        return {0xFF0E2B2A, 0xFFE6F4F1};
    case R::danger:
        return {0xFFEF4444, 0xFFDC2626};
    }
    // Reached only by a value outside the enum: plain black in the dark theme, plain white in the
    // light one.
    return {0xFF000000, 0xFFFFFFFF};
}

QColor roleFor(WaiterPalette::Role role, const QWidget *context) {
    return WaiterPalette::value(role, ZelvoPalette::isDark(context));
}

// Starts from the kit's theme for the same mode and overrides selected fields, so the ones not
// assigned here keep the kit's values. It reads the roles by flag and not through a widget,
// because the theme being built need not be the active one.
ZelvoTheme waiterTheme(bool dark) {
    using R = WaiterPalette::Role;
    auto v = [dark](R role) { return WaiterPalette::value(role, dark); };
    ZelvoTheme t = dark ? ZelvoPalette::darkTheme() : ZelvoPalette::lightTheme();
    t.pageBackground = v(R::canvas);
    t.cardColor = v(R::surface);
    t.dividerColor = v(R::border);
    ZelvoColorScheme &s = t.scheme;
    s.primary = v(R::accent);
    s.onPrimary = v(R::accentInk);
    // The secondary pair and the message bar colours are not roles, so both of their variants are
    // written out here and changing valuesOf does not touch them.
    s.secondary = dark ? QColor(0xFF60A5FA) : QColor(0xFF2563EB);
    s.onSecondary = dark ? QColor(0xFF0A1628) : QColor(Qt::white);
    s.error = v(R::danger);
    s.onError = Qt::white;
    s.surface = v(R::surface);
    s.onSurface = v(R::inkPrimary);
    s.onSurfaceVariant = v(R::inkSecondary);
    s.outline = v(R::border);
    t.appBar = {v(R::surface), v(R::inkPrimary)};
    t.bottomSheet = {v(R::surface), 20};
    t.dialog = {v(R::surface), 18};
    t.messageBar.background = dark ? QColor(0xFF1A2434) : QColor(0xFF0E1726);
    t.messageBar.text = dark ? QColor(0xFFF8FAFC) : QColor(Qt::white);
    t.messageBar.fontSize = 13.5;
    t.messageBar.fontWeight = QFont::DemiBold;
    t.messageBar.cornerRadius = 12;
    // Only the dark theme outlines the message bar, whose background there is close to the surface
    // colour (1A2434 against 131B27). In the light theme the bar is dark on a light page and has
    // no border.
    t.messageBar.border = dark ? std::optional<QColor>(QColor(0xFF364964)) : std::nullopt;
    return t;
}

} // namespace

namespace WaiterPalette {

// fromRgba keeps the top byte as alpha, whereas QColor's constructor from a QRgb ignores it. A
// translucent value in the table would therefore come through intact.
QColor value(Role role, bool dark) {
    const RoleValues values = valuesOf(role);
    return QColor::fromRgba(dark ? values.dark : values.light);
}

QColor canvas(const QWidget *c) { return roleFor(Role::canvas, c); }
QColor surface(const QWidget *c) { return roleFor(Role::surface, c); }
QColor recessed(const QWidget *c) { return roleFor(Role::recessed, c); }
QColor border(const QWidget *c) { return roleFor(Role::border, c); }
QColor strongBorder(const QWidget *c) { return roleFor(Role::strongBorder, c); }
QColor inkPrimary(const QWidget *c) { return roleFor(Role::inkPrimary, c); }
QColor inkSecondary(const QWidget *c) { return roleFor(Role::inkSecondary, c); }
QColor inkMuted(const QWidget *c) { return roleFor(Role::inkMuted, c); }
QColor accent(const QWidget *c) { return roleFor(Role::accent, c); }
QColor accentInk(const QWidget *c) { return roleFor(Role::accentInk, c); }
QColor accentSoft(const QWidget *c) { return roleFor(Role::accentSoft, c); }
QColor danger(const QWidget *c) { return roleFor(Role::danger, c); }

ZelvoTheme lightTheme() { return waiterTheme(false); }
ZelvoTheme darkTheme() { return waiterTheme(true); }

ZelvoOverlayColors overlayColors(bool dark) {
    const ZelvoTheme theme = dark ? darkTheme() : lightTheme();
    ZelvoOverlayColors colors =
        ZelvoOverlayColors::fromTheme(theme, value(Role::strongBorder, dark), value(Role::danger, dark));
    // Replaces the scrim that fromTheme set. The first byte is its opacity: 0xA0 is 160 of 255,
    // about 63 %, in the dark theme, and 0x73 is 115 of 255, about 45 %, in the light one.
    colors.scrim = QColor::fromRgba(dark ? 0xA0000000 : 0x73000000);
    return colors;
}

void applyTheme(QWidget *window, bool dark, bool fade) {
    if (!window) return;
    // The theme switch is handed over as a callback, so the fade code decides when it runs
    // relative to the old look. Without a fade the same path is taken with a duration of 0.
    ZelvoThemeFade::crossFade(
        window, [window, dark] { ZelvoPalette::setActiveTheme(window, dark ? darkTheme() : lightTheme()); },
        fade ? ZelvoMetrics::themeFadeMillis : 0);
}

// The values are positional: background, ink, optional border, then background and ink while
// disabled. The four looks share the last two, so a disabled button has the same fill and ink
// whichever look it has. They are resolved for the theme active now and have to be set again when
// it changes.
ZelvoButton::Colors primaryButton(const QWidget *c) {
    return {accent(c), accentInk(c), std::nullopt, recessed(c), inkMuted(c)};
}

ZelvoButton::Colors secondaryButton(const QWidget *c) {
    return {recessed(c), inkPrimary(c), border(c), recessed(c), inkMuted(c)};
}

ZelvoButton::Colors dangerButton(const QWidget *c) {
    return {danger(c), Qt::white, std::nullopt, recessed(c), inkMuted(c)};
}

ZelvoButton::Colors iconButton(const QWidget *c) {
    return {recessed(c), inkSecondary(c), border(c), recessed(c), inkMuted(c)};
}

// Alpha is written on the 0 to 255 scale, not as a fraction. Opaque 0xFF0F766E gives "#0f766e",
// while 0x73000000 gives "rgba(0,0,0,115)".
QString css(const QColor &color) {
    if (color.alpha() == 255) return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

} // namespace WaiterPalette
