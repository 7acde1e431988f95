/*
 * Shows one ready kitchen order as a raised card with a bell, two lines of text, a view button and
 * a close button. setOrder turns the order into title and subtitle through the static helpers and
 * writes them to the labels. Outward there are only two signals: a click on the card or on the
 * view button emits viewRequested, the close button emits closeRequested. The banner does not hide
 * itself; that is left to whoever receives the signal.
 */
#include "WaiterReadyBanner.h"

#include "ZelvoTypography.h"
#include "widgets/WaiterGlyphButton.h"
#include "widgets/WaiterGlyphs.h"
#include "widgets/WaiterTableLooks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

class BellMark : public QWidget {
public:
    explicit BellMark(QWidget *parent)
        : QWidget(parent) {
        setFixedSize(36, 36);
        // Lets clicks on the bell reach the banner, which handles them in mouseReleaseEvent.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 40));
        p.drawEllipse(rect());
        WaiterGlyphs::paint(p, WaiterGlyph::bellRinging, QRectF(rect()).adjusted(7, 7, -7, -7), Qt::white);
    }
};

QLabel *whiteLabel(QWidget *parent, const QString &key, qreal size, QFont::Weight weight) {
    auto *label = new QLabel(parent);
    label->setObjectName(key);
    // Plain text keeps a table name containing markup characters from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    // Ignored width means a long title is cut by the layout instead of widening the banner.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    ZelvoTypography::style(size, weight, QColor(Qt::white)).applyTo(label);
    return label;
}

ZelvoButton::Colors onGreen(bool filled) {
    // `filled` changes only the first colour: white at alpha 46 out of 255, or fully transparent.
    // The other colours are the same for both buttons.
    return {filled ? QColor(255, 255, 255, 46) : QColor(Qt::transparent), Qt::white, std::nullopt,
            QColor(255, 255, 255, 30), QColor(255, 255, 255, 160)};
}

} // namespace

WaiterReadyBanner::WaiterReadyBanner(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ready_order_live_banner"));
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(10);
    row->addWidget(new BellMark(this));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    _title = whiteLabel(this, QStringLiteral("ready_banner_title"), 15, QFont::Bold);
    _subtitle = whiteLabel(this, QStringLiteral("ready_banner_subtitle"), 12.5, QFont::Medium);
    texts->addWidget(_title);
    texts->addWidget(_subtitle);
    row->addLayout(texts, 1);
    auto *view = new ZelvoButton(QStringLiteral("Voir"), this);
    view->setObjectName(QStringLiteral("ready_banner_view_btn"));
    view->setMinimumSize(52, 44);
    view->setColors(onGreen(true));
    connect(view, &QAbstractButton::clicked, this, &WaiterReadyBanner::viewRequested);
    row->addWidget(view);
    // The button has no text, so the tooltip and accessible name set below are what tells its
    // purpose in words.
    auto *close = new WaiterGlyphButton(WaiterGlyph::close, QString(), this);
    close->setObjectName(QStringLiteral("ready_banner_close_btn"));
    close->setSquare(44);
    close->setGlyph(WaiterGlyph::close, 18);
    close->setToolTip(QStringLiteral("Fermer la notification"));
    close->setAccessibleName(QStringLiteral("Fermer la notification"));
    close->setColors(onGreen(false));
    connect(close, &QAbstractButton::clicked, this, &WaiterReadyBanner::closeRequested);
    row->addWidget(close);
}

QString WaiterReadyBanner::titleFor(const KitchenOrder &order) {
    // A missing name and one of blanks only are treated alike: both fall back to the order number.
    // A name " 12 " becomes "Table 12 · Prêt au passe".
    const QString table = order.tableName().value_or(QString()).trimmed();
    if (table.isEmpty()) return order.orderNumber() + QStringLiteral(" · Prêt au passe");
    return QStringLiteral("Table ") + table + QStringLiteral(" · Prêt au passe");
}

QString WaiterReadyBanner::subtitleFor(const KitchenOrder &order) {
    return WaiterTableLooks::stationLabel(order.resolvedStation());
}

void WaiterReadyBanner::setOrder(const KitchenOrder &order) {
    const QString title = titleFor(order);
    const QString subtitle = subtitleFor(order);
    // Comparing first makes repeated calls with the same order cheap, as the labels are left
    // alone.
    if (_title->text() != title) _title->setText(title);
    if (_subtitle->text() != subtitle) _subtitle->setText(subtitle);
    setAccessibleName(title);
}

QString WaiterReadyBanner::title() const { return _title->text(); }
QString WaiterReadyBanner::subtitle() const { return _subtitle->text(); }

void WaiterReadyBanner::mouseReleaseEvent(QMouseEvent *event) {
    // Releasing outside the card abandons the click. The event is accepted in either case, so it
    // does not travel on to the parent.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit viewRequested();
    event->accept();
}

void WaiterReadyBanner::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Keeps 3 pixels free at the bottom; the shadow, shifted down by 2.5, ends within them instead
    // of being cut off by the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0, 0, 0, -3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40)); // a soft shadow under the raised card
    p.drawRoundedRect(box.translated(0, 2.5), 14, 14);
    p.setBrush(WaiterTableLooks::readyBannerColor());
    p.drawRoundedRect(box, 14, 14);
}
