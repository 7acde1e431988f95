/*
 * Builds and paints one fixed-height row for a leisure session. View::from() turns the session
 * into finished texts for a given moment, setView() stores them and asks for a repaint if they
 * differ, and paintEvent() draws from the stored view. No timer runs here, so the clock and the
 * amount advance only when the owner passes in a newer view.
 */
#include "WaiterBilliardCheckLine.h"

#include "ZelvoPalette.h"
#include "theme/WaiterPalette.h"
#include "utils/ZelvoCurrency.h"
#include "widgets/WaiterFonts.h"
#include "widgets/WaiterGlyphs.h"
#include "widgets/WaiterTableLooks.h"

#include <QPainter>
#include <QPainterPath>

WaiterBilliardCheckLine::View WaiterBilliardCheckLine::View::from(const BilliardSession &session,
                                                                  const QString &currencySymbol,
                                                                  const QDateTime &now) {
    // One `now` serves the label, the clock and the amount, so the three describe the same moment.
    View v;
    v.kind = session.tableKind();
    v.label = session.buildReceiptLineLabel(now);
    v.clockText = QStringLiteral("Chrono ") + BilliardSession::formatClock(session.elapsedDuration(now));
    v.amountText = ZelvoCurrency::format(session.calculateCurrentAmount(now), currencySymbol);
    return v;
}

WaiterBilliardCheckLine::WaiterBilliardCheckLine(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("check_billiard_line"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(lineHeight);
}

bool WaiterBilliardCheckLine::setView(const View &view) {
    if (view == _view) return false;
    _view = view;
    setAccessibleName(_view.label + QStringLiteral(" · ") + _view.clockText);
    update();
    return true;
}

bool WaiterBilliardCheckLine::event(QEvent *event) {
    // Colours are looked up while painting, so a theme change needs no more than a repaint.
    if (event->type() == ZelvoPalette::themeChangeEvent()) update();
    return QWidget::event(event);
}

void WaiterBilliardCheckLine::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor kind = WaiterTableLooks::kindColor(_view.kind);
    QColor fill = kind;
    fill.setAlphaF(0.11);
    QColor border = kind;
    border.setAlphaF(0.45);
    QPainterPath card;
    // Half a pixel inward puts the 1 px border on whole pixels instead of smearing it over two.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(card, fill);
    p.setPen(QPen(border, 1));
    p.drawPath(card);

    const int pad = 12;
    const int icon = 24;
    WaiterGlyphs::paint(p, WaiterTableLooks::kindGlyph(_view.kind),
                        QRectF(pad, height() / 2.0 - icon / 2.0, icon, icon), kind);

    const QFont &amountFont = WaiterFonts::font(15, QFont::Bold);
    // Measured first and never shortened; the label and the clock share what is left.
    const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(_view.amountText) + 2;
    const QRect amount(width() - pad - amountWidth, 0, amountWidth, height());
    p.setFont(amountFont);
    p.setPen(WaiterPalette::inkPrimary(this));
    p.drawText(amount, Qt::AlignRight | Qt::AlignVCenter, _view.amountText);

    const int textLeft = pad + icon + 10;
    // At width 320 an amount 60 wide starts at 248, which leaves 248 - 10 - 46 = 192 for the
    // texts. A very narrow row gives 0, not a negative width.
    const int textWidth = std::max(0, amount.left() - 10 - textLeft);
    const QFont &labelFont = WaiterFonts::font(14, QFont::Bold);
    p.setFont(labelFont);
    // Drawn with the primary ink still set for the amount, so it must come before the pen changes
    // for the clock.
    p.drawText(QRect(textLeft, 12, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(labelFont).elidedText(_view.label, Qt::ElideRight, textWidth));
    const QFont &clockFont = WaiterFonts::font(13, QFont::DemiBold);
    p.setFont(clockFont);
    p.setPen(kind);
    // The label takes 12 to 32 and the clock 34 to 52, which leaves 12 free above and below in the
    // height of 64.
    p.drawText(QRect(textLeft, 34, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(clockFont).elidedText(_view.clockText, Qt::ElideRight, textWidth));
}
