/*
 * Shows counts and a total that the caller may refresh at will. setView rewrites the texts on each
 * call, but sets margins and heights just on the first call or when `compact` changes. The
 * constructor makes that first call with zeros, so the bar has its geometry before real data
 * arrives. Colours follow a separate path: _restyle runs at the end of construction and on a theme
 * change.
 */
#include "WaiterPhoneOrderBar.h"

#include "ZelvoButton.h"
#include "ZelvoIcons.h"
#include "ZelvoPalette.h"
#include "theme/WaiterPalette.h"
#include "utils/ZelvoCurrency.h"
#include "widgets/order/WaiterCheckLabels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QColor amber() { return QColor::fromRgba(0xFFD97706); }

// The amber "+<k>" pill.
class Badge : public QLabel {
public:
    explicit Badge(QWidget *parent)
        : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignCenter);
        setContentsMargins(8, 1, 8, 1);
        ZelvoPalette::tabularFigures(QFont::Bold, 12, Qt::white).applyTo(this);
    }

protected:
    void paintEvent(QPaintEvent *event) override {
        {
            // The inner scope ends this painter before QLabel::paintEvent opens its own, as two
            // painters may not be active on one widget at once. The pill goes first so that the
            // text lands on top of it.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(amber());
            // Half the height as radius makes both ends full half circles, whatever the font's
            // height.
            p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        }
        QLabel::paintEvent(event);
    }
};

} // namespace

WaiterPhoneOrderBar::WaiterPhoneOrderBar(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("phone_order_bar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setSpacing(12);

    auto *left = new QVBoxLayout;
    left->setSpacing(0);
    auto *counts = new QHBoxLayout;
    counts->setSpacing(8);
    _articles = new QLabel(this);
    _articles->setObjectName(QStringLiteral("phone_article_count"));
    _articles->setTextFormat(Qt::PlainText);
    ZelvoPalette::tabularFigures(QFont::DemiBold, 13).applyTo(_articles);
    _badge = new Badge(this);
    _badge->setObjectName(QStringLiteral("phone_unsent_badge"));
    counts->addWidget(_articles);
    counts->addWidget(_badge);
    counts->addStretch(1);
    left->addLayout(counts);
    _total = new WaiterFitLabel(this);
    _total->setObjectName(QStringLiteral("phone_total_text"));
    ZelvoPalette::tabularFigures(QFont::Black, 21).applyTo(_total);
    left->addWidget(_total);
    row->addLayout(left, 1);

    _open = new ZelvoButton(QStringLiteral("Panier & Envoi"), this);
    _open->setObjectName(QStringLiteral("phone_open_check_btn"));
    _open->setZelvoIcon(ZelvoIcon::receiptLong, 20);
    _open->setTextPixelSize(15, QFont::Bold);
    _open->setMaximumWidth(210);
    _open->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(_open, &QAbstractButton::clicked, this, &WaiterPhoneOrderBar::openCheck);
    row->addWidget(_open, 0, Qt::AlignVCenter);

    setView(0, 0, 0, QString(), false);
    _restyle();
}

void WaiterPhoneOrderBar::setView(int articleCount, int unsentAllCount, double grandTotal,
                                  const QString &currencySymbol, bool compact) {
    _articles->setText(QStringLiteral("%1 art.").arg(articleCount));
    // At zero the badge is hidden and its last text stays unseen; 3 shows "+3".
    _badge->setVisible(unsentAllCount > 0);
    if (unsentAllCount > 0) _badge->setText(QStringLiteral("+%1").arg(unsentAllCount));
    const QString total = ZelvoCurrency::format(grandTotal, currencySymbol);
    _total->setText(total);
    // _compact starts as false, so without _hasView a first call with `compact` false would return
    // here and leave the margins and heights unset.
    if (_hasView && compact == _compact) return;
    _hasView = true;
    _compact = compact;
    const int vertical = compact ? 5 : 7;
    // The top margin also covers the shadow strip. Compact gives 8 + 5 = 13 above and 5 below, and
    // 5 + 46 + 5 fills the 56 under the strip. Regular gives 15 above and 7 below, and 7 + 50 + 7
    // = 64.
    layout()->setContentsMargins(14, shadowHeight + vertical, 14, vertical);
    setMinimumHeight(shadowHeight + (compact ? 56 : 64));
    _open->setFixedHeight(compact ? 46 : 50);
}

bool WaiterPhoneOrderBar::event(QEvent *event) {
    if (event->type() == ZelvoPalette::themeChangeEvent()) _restyle();
    return QWidget::event(event);
}

void WaiterPhoneOrderBar::_restyle() {
    auto ink = [](QWidget *w, const QColor &c) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, c);
        w->setPalette(p);
    };
    ink(_articles, WaiterPalette::inkSecondary(this));
    ink(_total, WaiterPalette::inkPrimary(this));
    _open->setColors(WaiterPalette::primaryButton(this));
    update();
}

void WaiterPhoneOrderBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const bool dark = ZelvoPalette::isDark(this);
    // The strip runs from clear at the top to black at alpha 28, or 70 in a dark theme, at y = 8.
    // The surface fill starts below the strip and leaves it uncovered; the border comes last
    // because it lies on the surface's first row.
    QLinearGradient shadow(0, 0, 0, shadowHeight);
    shadow.setColorAt(0, QColor(0, 0, 0, 0));
    shadow.setColorAt(1, QColor(0, 0, 0, dark ? 70 : 28));
    p.fillRect(QRect(0, 0, width(), shadowHeight), shadow);
    p.fillRect(QRect(0, shadowHeight, width(), height() - shadowHeight), WaiterPalette::surface(this));
    p.fillRect(QRect(0, shadowHeight, width(), 1), WaiterPalette::border(this));
}
