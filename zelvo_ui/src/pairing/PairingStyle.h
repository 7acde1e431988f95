#pragma once

#include "ZelvoTypography.h"

#include <QColor>

class QLabel;
class QWidget;

// The pairing screen's one fixed dark look: it never follows the app's theme.
namespace pairingstyle {

inline const QColor page{0xFF090D14};
inline const QColor accent{0xFF0D9488};
inline const QColor panel{0xFF151D2B};
inline const QColor rail{0xFF0F1520};
inline const QColor field{0xFF0D131D};
inline const QColor line{0xFF243146};
inline const QColor ink{0xFFF8FAFC};
inline const QColor inkSecondary{0xFFA9B8CE};
inline const QColor muted{0xFF8395B0};
inline const QColor highlightedCard{0xFF1C2638};
inline const QColor connected{0xFF10B981};
inline const QColor pairing{0xFFF59E0B};
inline const QColor danger{0xFFEF4444};

// The colour at an opacity of `opacity` (0..1).
QColor faded(const QColor &color, double opacity);

// A label for text that may come from the network: always plain text, never
// rich text, whatever it looks like.
QLabel *plainLabel(const QString &text, const ZelvoTextStyle &style, QWidget *parent);
// The small bold letter-spaced capitals of section and rail labels.
ZelvoTextStyle capsStyle(const QColor &color = muted);

} // namespace pairingstyle
