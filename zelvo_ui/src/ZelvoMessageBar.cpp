/*
 * Shows one short text over the parent widget and hides it again when a single-shot timer runs
 * out. present() stores the look and margins, fills the label, then places, shows and raises the
 * bar. place() works only from the parent's size and the stored margins, so it can be run again
 * after a resize while a message is up.
 */
#include "ZelvoMessageBar.h"

#include "ZelvoMetrics.h"
#include "ZelvoTypography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

ZelvoMessageBar::ZelvoMessageBar(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("zelvo_message_bar"));
    // Clicks pass through to the controls beneath, so a message never blocks them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    _label = new QLabel(this);
    _label->setObjectName(QStringLiteral("zelvo_message_text"));
    _label->setTextFormat(Qt::PlainText);
    _label->setWordWrap(true);
    row->addWidget(_label);
    _timer = new QTimer(this);
    _timer->setSingleShot(true);
    _timer->setInterval(ZelvoMetrics::messageBarMillis);
    connect(_timer, &QTimer::timeout, this, &ZelvoMessageBar::dismiss);
    hide();
}

void ZelvoMessageBar::present(const QString &text, bool failure, const ZelvoOverlayColors &colors,
                              std::optional<Margins> margins) {
    dismiss();
    _failure = failure;
    _margins = margins;
    const ZelvoTheme::MessageBar &look = colors.message;
    _background = failure ? colors.dangerBackground : look.background;
    _border = failure ? std::nullopt : look.border;
    _radius = look.cornerRadius;
    ZelvoTextStyle style;
    style.fontSize = look.fontSize;
    style.fontWeight = look.fontWeight;
    style.color = failure ? colors.dangerText : look.text;
    style.applyTo(_label);
    _label->setText(text);
    place();
    show();
    raise();
    _timer->start();
}

void ZelvoMessageBar::dismiss() {
    _timer->stop();
    hide();
}

// Empty also while an ancestor is hidden, since isVisible() covers the whole parent chain.
QString ZelvoMessageBar::text() const { return isVisible() ? _label->text() : QString(); }

void ZelvoMessageBar::place() {
    QWidget *host = parentWidget();
    if (!host) return;
    const int margin = _margins ? _margins->side : ZelvoMetrics::messageBarMargin;
    const int bottom = _margins ? _margins->bottom : ZelvoMetrics::messageBarMargin + 8;
    // With the default margin a host 400 wide gives 368; one 1000 wide gives 968, capped at 560
    // and centred at x = 220.
    const int width = qMin(host->width() - 2 * margin, ZelvoMetrics::messageBarMaxWidth);
    if (width <= 0) return;
    // The label wraps, so the height depends on the width chosen above.
    const int height = qMax(heightForWidth(width), sizeHint().height());
    setGeometry((host->width() - width) / 2, host->height() - height - bottom, width, height);
}

void ZelvoMessageBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Inset by half a pixel so the 1 px border pen is not cut off at the widget's edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), _radius, _radius);
    p.fillPath(path, _background);
    if (_border) {
        p.setPen(QPen(*_border, 1));
        p.drawPath(path);
    }
}
