/*
 * Shows a failure text cut to two lines beside two buttons whose clicks leave as signals. The
 * label holds the cut version, so the full text is kept in a property on it, which text() returns.
 * A resize cuts again from that property, and a theme change recolours the band.
 */
#include "WaiterSyncErrorBanner.h"

#include "ZelvoButton.h"
#include "ZelvoIcons.h"
#include "ZelvoPalette.h"
#include "ZelvoTypography.h"
#include "theme/WaiterPalette.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

// At most two lines, cut with an ellipsis.
QString twoLines(const QString &text, const QFontMetrics &metrics, int width) {
    // No usable width to measure against: the text passes through uncut.
    if (width <= 0) return text;
    int cut = 0;
    int used = 0;
    // Finds the last space that still fits. If ten characters of equal width fit, "Erreur de
    // synchro" stops at index 10 with `cut` at 9, which gives "Erreur de" and "synchro".
    for (int i = 0; i < text.size(); ++i) {
        used = metrics.horizontalAdvance(text.left(i + 1));
        if (used > width) break;
        if (text.at(i).isSpace()) cut = i;
    }
    // A text that fits comes back whole. Without a break point, as when the first word alone is
    // too wide, the result is a single line with an ellipsis.
    if (used <= width || cut == 0) return metrics.elidedText(text, Qt::ElideRight, width);
    return text.left(cut) + QLatin1Char('\n') +
           metrics.elidedText(text.mid(cut + 1), Qt::ElideRight, width);
}

} // namespace

WaiterSyncErrorBanner::WaiterSyncErrorBanner(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("waiter_sync_error_banner"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 10, 9);
    row->setSpacing(10);
    auto *icon = new QLabel(this);
    _icon = icon;
    _icon->setFixedSize(22, 22);
    row->addWidget(_icon, 0, Qt::AlignVCenter);
    _text = new QLabel(this);
    _text->setObjectName(QStringLiteral("waiter_sync_error_text"));
    _text->setTextFormat(Qt::PlainText);
    _text->setWordWrap(true);
    ZelvoTypography::style(13, QFont::DemiBold).applyTo(_text);
    row->addWidget(_text, 1);
    _retry = new ZelvoButton(QStringLiteral("Réessayer"), this);
    _retry->setObjectName(QStringLiteral("waiter_sync_retry_btn"));
    connect(_retry, &QAbstractButton::clicked, this, &WaiterSyncErrorBanner::retryRequested);
    row->addWidget(_retry);
    _quit = new ZelvoButton(QStringLiteral("Quitter"), this);
    _quit->setObjectName(QStringLiteral("waiter_sync_force_exit_btn"));
    connect(_quit, &QAbstractButton::clicked, this, &WaiterSyncErrorBanner::forceExitRequested);
    row->addWidget(_quit);
    _restyle();
}

void WaiterSyncErrorBanner::setText(const QString &text) {
    _text->setToolTip(text);
    _text->setProperty("fullText", text);
    // The band's width less 260, but at least 120: 800 gives 540, and 300 gives 120.
    const int width = qMax(120, this->width() - 260);
    _text->setText(twoLines(text, _text->fontMetrics(), width));
}

QString WaiterSyncErrorBanner::text() const { return _text->property("fullText").toString(); }

void WaiterSyncErrorBanner::setRetryEnabled(bool enabled) { _retry->setEnabled(enabled); }

bool WaiterSyncErrorBanner::event(QEvent *event) {
    if (event->type() == ZelvoPalette::themeChangeEvent()) _restyle();
    // The cut depends on the width. Starting from the full text lets a wider band bring back words
    // that a narrow one had dropped.
    if (event->type() == QEvent::Resize) setText(text());
    return QWidget::event(event);
}

void WaiterSyncErrorBanner::_restyle() {
    const QColor danger = WaiterPalette::danger(this);
    static_cast<QLabel *>(_icon)->setPixmap(ZelvoIcons::pixmap(ZelvoIcon::cloudOff, danger, 22, devicePixelRatioF()));
    QPalette p = _text->palette();
    p.setColor(QPalette::WindowText, danger);
    _text->setPalette(p);
    _retry->setColors(WaiterPalette::dangerButton(this));
    _quit->setColors(WaiterPalette::secondaryButton(this));
    update();
}

void WaiterSyncErrorBanner::paintEvent(QPaintEvent *) {
    QPainter p(this);
    QColor fill = WaiterPalette::danger(this);
    fill.setAlphaF(0.12);
    // The danger tint is 12 % opaque, so the canvas colour has to be painted under it first.
    p.fillRect(rect(), WaiterPalette::canvas(this));
    p.fillRect(rect(), fill);
    QColor line = WaiterPalette::danger(this);
    line.setAlphaF(0.40);
    p.fillRect(QRect(0, height() - 1, width(), 1), line);
}
