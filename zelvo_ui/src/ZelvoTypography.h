#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QWidget;

enum class ZelvoTextDecoration { none, underline, lineThrough };

// A text style: font size in logical pixels, weight, spacing, decoration and
// an optional colour (none: the widget's own text colour is kept).
struct ZelvoTextStyle {
    std::optional<QColor> color{};
    qreal fontSize = 14;
    QFont::Weight fontWeight = QFont::Normal;
    qreal letterSpacing = 0;
    ZelvoTextDecoration decoration = ZelvoTextDecoration::none;
    // Digits of equal advance width (the kit's font has them by default).
    bool tabularFigures = false;

    QFont font() const;
    // Sets the widget's font and, when a colour is given, its text colours.
    void applyTo(QWidget *widget) const;
};

// The suite's typeface and its text styles.
//
// Qt 6.4 has no switch for OpenType features, so "tnum" cannot be turned on:
// the kit bundles Roboto (Apache 2.0, see zelvo_ui/resources/README.md), whose
// default digits are already tabular, and uses it for every text.
namespace ZelvoTypography {

struct Options {
    QFont::Weight fontWeight = QFont::Normal;
    qreal letterSpacing = 0;
    ZelvoTextDecoration decoration = ZelvoTextDecoration::none;
};

// A plain text style.
ZelvoTextStyle style(qreal fontSize, QFont::Weight fontWeight = QFont::Normal,
                     std::optional<QColor> color = {});
// The style for money, counts, clocks, addresses and PIN keys.
ZelvoTextStyle tabularFigures(std::optional<QColor> color, qreal fontSize, Options options = {});

// Registers the bundled font files with Qt, once. True when the family is available.
bool ensureFontsLoaded();
// "Roboto".
QString familyName();
// The kit's font at a size in logical pixels (fractions kept).
QFont font(qreal pixelSize, QFont::Weight weight = QFont::Normal);

} // namespace ZelvoTypography
