/*
 * Builds the light and dark themes from a seed colour and applies a theme to a window. baseTheme()
 * joins the given surfaces with the scheme that deriveScheme() computes, largely through tone(),
 * and qtPaletteOf() maps the result to Qt's palette roles. setActiveTheme() stores the dark flag
 * as a property of the window, sets the palette and then sends a custom event through the widget
 * tree. A widget handling that event can call isDark(), which reads the same property.
 */
#include "ZelvoPalette.h"

#include "ZelvoColorUtils.h"

#include <QCoreApplication>
#include <QPalette>
#include <QVariant>
#include <QWidget>

namespace {

// Written by setActiveTheme() and read by isDark(), on the top-level window only.
const char *const kDarkProperty = "zelvo_theme_dark";

// Light and dark use the same hues at roughly mirrored tones: the primary container is tone 90
// with ink at 10 in light, and tone 30 with ink at 90 in dark.
ZelvoColorScheme deriveScheme(const QColor &seed, bool dark, const QColor &surface) {
    // Neutral tones keep a trace of the seed's hue, as Material's neutral palette does.
    QColor neutral = seed.toHsl();
    // Saturation runs to 255 here, so 24 leaves under a tenth of it.
    neutral.setHsl(neutral.hslHue(), 24, neutral.lightness());

    ZelvoColorScheme s;
    s.dark = dark;
    s.primary = seed;
    s.onPrimary = ZelvoColorUtils::contrastInkOn(seed);
    s.primaryContainer = ZelvoPalette::tone(seed, dark ? 30 : 90);
    s.onPrimaryContainer = ZelvoPalette::tone(seed, dark ? 90 : 10);
    QColor secondarySeed = seed.toHsl();
    secondarySeed.setHsl(secondarySeed.hslHue(), secondarySeed.hslSaturation() / 3,
                         secondarySeed.lightness());
    s.secondary = ZelvoPalette::tone(secondarySeed, dark ? 80 : 40);
    s.onSecondary = ZelvoPalette::tone(secondarySeed, dark ? 20 : 100);
    s.error = dark ? QColor(0xFFFFB4AB) : QColor(0xFFBA1A1A);
    s.onError = dark ? QColor(0xFF690005) : QColor(Qt::white);
    s.surface = surface;
    s.onSurface = ZelvoPalette::tone(neutral, dark ? 90 : 10);
    s.onSurfaceVariant = ZelvoPalette::tone(neutral, dark ? 80 : 30);
    s.outline = ZelvoPalette::tone(neutral, dark ? 60 : 50);
    s.outlineVariant = ZelvoPalette::tone(neutral, dark ? 30 : 80);
    return s;
}

ZelvoTheme baseTheme(const QColor &seed, bool dark, const QColor &surface, const QColor &page,
                     const QColor &card, const QColor &divider) {
    ZelvoTheme t;
    t.scheme = deriveScheme(seed, dark, surface);
    t.pageBackground = page;
    t.cardColor = card;
    t.dividerColor = divider;
    t.appBar = {surface, t.scheme.onSurface};
    t.bottomSheet = {surface, 20};
    t.dialog = {surface, 18};
    // The bar inverts the surface so it stands out: dark with white text in the light theme, light
    // with surface-coloured text in the dark one.
    t.messageBar.background = dark ? t.scheme.onSurface : ZelvoPalette::tone(seed, 20);
    t.messageBar.text = dark ? surface : QColor(Qt::white);
    return t;
}

QPalette qtPaletteOf(const ZelvoTheme &theme) {
    const ZelvoColorScheme &s = theme.scheme;
    QPalette p;
    p.setColor(QPalette::Window, theme.pageBackground);
    p.setColor(QPalette::WindowText, s.onSurface);
    p.setColor(QPalette::Base, theme.cardColor);
    p.setColor(QPalette::AlternateBase, theme.pageBackground);
    p.setColor(QPalette::Text, s.onSurface);
    p.setColor(QPalette::PlaceholderText, s.onSurfaceVariant);
    p.setColor(QPalette::Button, theme.cardColor);
    p.setColor(QPalette::ButtonText, s.onSurface);
    p.setColor(QPalette::Highlight, s.primary);
    p.setColor(QPalette::HighlightedText, s.onPrimary);
    p.setColor(QPalette::ToolTipBase, theme.messageBar.background);
    p.setColor(QPalette::ToolTipText, theme.messageBar.text);
    p.setColor(QPalette::Light, theme.cardColor.lighter(110));
    p.setColor(QPalette::Mid, theme.dividerColor);
    p.setColor(QPalette::Dark, s.outline);
    p.setColor(QPalette::Link, s.primary);
    // Set for the Disabled group after the general colours, which cover every group and would
    // otherwise overwrite it.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, s.onSurfaceVariant);
    }
    return p;
}

} // namespace

namespace ZelvoPalette {

ZelvoTheme lightTheme() {
    return baseTheme(QColor(0xFF0F766E), false, QColor(Qt::white), QColor(0xFFF1F5F9), QColor(Qt::white),
                     QColor(0xFFE2E8F0));
}

ZelvoTheme darkTheme() {
    return baseTheme(QColor(0xFF14B8A6), true, QColor(0xFF141C27), QColor(0xFF0B0F17), QColor(0xFF141C27),
                     QColor(0xFF263345));
}

// Uses the tone, 0 to 100, as HSL lightness and keeps hue and saturation. Tone 30 becomes 30 * 255
// / 100 = 76 in integer division, 0 is black, 100 is white, and values outside the range are
// clamped. Greys report hue -1, which is replaced by 0.
QColor tone(const QColor &seed, int toneValue) {
    const QColor hsl = seed.toHsl();
    const int lightness = qBound(0, toneValue * 255 / 100, 255);
    return QColor::fromHsl(hsl.hslHue() < 0 ? 0 : hsl.hslHue(), hsl.hslSaturation(), lightness).toRgb();
}

// False without a widget, and also before any theme was set, since an unset property converts to
// false.
bool isDark(const QWidget *context) {
    if (!context) return false;
    const QWidget *window = context->window();
    return window && window->property(kDarkProperty).toBool();
}

void setActiveTheme(QWidget *window, const ZelvoTheme &theme) {
    if (!window) return;
    const QPalette palette = qtPaletteOf(theme);
    const QVariant stored = window->property(kDarkProperty);
    // Skips the event round when nothing changes. The isValid() test matters for a first light
    // theme: an unset flag also reads as false and would look equal.
    if (stored.isValid() && stored.toBool() == theme.isDark() && window->palette() == palette) return;
    // The flag must be stored before the event goes out, or handlers calling isDark() would read
    // the old theme.
    window->setProperty(kDarkProperty, theme.isDark());
    window->setPalette(palette);
    notifyThemeChange(window);
}

// Delivery is synchronous: the root first, then its descendants at every depth. The list holds
// plain pointers, so a handler must not delete widgets of this tree directly.
void notifyThemeChange(QWidget *root) {
    if (!root) return;
    QEvent event(themeChangeEvent());
    QCoreApplication::sendEvent(root, &event);
    const QList<QWidget *> children = root->findChildren<QWidget *>();
    for (QWidget *child : children) {
        QEvent childEvent(themeChangeEvent());
        QCoreApplication::sendEvent(child, &childEvent);
    }
}

QEvent::Type themeChangeEvent() {
    // Registered once, on the first call, and the same for the whole process. The number is known
    // only at run time, so compare against it with if, not as a case label.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// Forwards to ZelvoTypography with weight and size first, so a call can leave out the colour.
ZelvoTextStyle tabularFigures(QFont::Weight fontWeight, qreal fontSize, std::optional<QColor> color,
                              qreal letterSpacing, ZelvoTextDecoration decoration) {
    return ZelvoTypography::tabularFigures(
        std::move(color), fontSize,
        {.fontWeight = fontWeight, .letterSpacing = letterSpacing, .decoration = decoration});
}

} // namespace ZelvoPalette
