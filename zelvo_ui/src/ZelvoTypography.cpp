/*
 * Builds the kit's fonts and text styles from sizes in logical pixels. A style's font() goes
 * through ZelvoTypography::font, which makes sure the bundled files are registered before it names
 * the family, and converts pixels to points. Styles themselves are plain values and touch a widget
 * only in applyTo.
 */
#include "ZelvoTypography.h"

#include "UiLog.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

namespace {

// Point size that renders as `pixels` logical pixels on this platform's logical DPI.
qreal pointsForPixels(qreal pixels) {
    // Used when there is no screen yet or it reports no usable DPI.
    qreal dpi = 96.0;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) dpi = screen->logicalDotsPerInchY();
    if (dpi <= 0) dpi = 96.0;
    // A point is 1/72 inch: 14 pixels give 10.5 points at 96 DPI and 14 points at 72 DPI. Points
    // are used because QFont's pixel size is an integer and would drop fractions.
    return pixels * 72.0 / dpi;
}

} // namespace

QFont ZelvoTextStyle::font() const {
    QFont f = ZelvoTypography::font(fontSize, fontWeight);
    if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    f.setUnderline(decoration == ZelvoTextDecoration::underline);
    f.setStrikeOut(decoration == ZelvoTextDecoration::lineThrough);
    return f;
}

void ZelvoTextStyle::applyTo(QWidget *widget) const {
    if (!widget) return;
    widget->setFont(font());
    if (color) {
        QPalette p = widget->palette();
        // Different widgets read different roles: labels use WindowText, text editors Text and
        // buttons ButtonText. Setting all three lets one style serve them all, while the rest of
        // the palette is kept.
        p.setColor(QPalette::WindowText, *color);
        p.setColor(QPalette::Text, *color);
        p.setColor(QPalette::ButtonText, *color);
        widget->setPalette(p);
    }
}

namespace ZelvoTypography {

ZelvoTextStyle style(qreal fontSize, QFont::Weight fontWeight, std::optional<QColor> color) {
    ZelvoTextStyle s;
    s.fontSize = fontSize;
    s.fontWeight = fontWeight;
    s.color = std::move(color);
    return s;
}

ZelvoTextStyle tabularFigures(std::optional<QColor> color, qreal fontSize, Options options) {
    ZelvoTextStyle style;
    style.color = std::move(color);
    style.fontSize = fontSize;
    style.fontWeight = options.fontWeight;
    style.letterSpacing = options.letterSpacing;
    style.decoration = options.decoration;
    style.tabularFigures = true;
    return style;
}

bool ensureFontsLoaded() {
    // The static initialiser runs on the first call only, and its result is kept, failure
    // included, so a failed load is not retried. One bad file is logged and the others are still
    // tried; the answer is true if at least one loads and the family is then found.
    static const bool loaded = [] {
        bool any = false;
        for (const char *file : {":/zelvo/fonts/Roboto-Regular.ttf", ":/zelvo/fonts/Roboto-Medium.ttf",
                                 ":/zelvo/fonts/Roboto-Bold.ttf"}) {
            if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) >= 0) {
                any = true;
            } else {
                qCWarning(lcZelvoUi) << "bundled font could not be loaded:" << file;
            }
        }
        // Asked once: the font database's lookup costs more than a card's
        // whole paint, and fonts are made on every paint of a card.
        return any && QFontDatabase::hasFamily(familyName());
    }();
    return loaded;
}

QString familyName() { return QStringLiteral("Roboto"); }

QFont font(qreal pixelSize, QFont::Weight weight) {
    // The result is not checked: if the family is missing, Qt substitutes another font.
    ensureFontsLoaded();
    QFont f(familyName());
    f.setPointSizeF(pointsForPixels(pixelSize));
    f.setWeight(weight);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

} // namespace ZelvoTypography
