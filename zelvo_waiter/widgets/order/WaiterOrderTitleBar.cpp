/*
 * Builds a fixed-height row of labels and buttons and fills it from one View value at a time.
 * setView stores the view, writes the texts and button states, then calls _restyle, which reads
 * the stored view for the status and clock colours; the view therefore has to be stored first. A
 * theme change runs _restyle again without new data. Clicks leave as signals, so no navigation
 * happens here.
 */
#include "WaiterOrderTitleBar.h"

#include "ZelvoButton.h"
#include "ZelvoIcons.h"
#include "ZelvoPalette.h"
#include "ZelvoTypography.h"
#include "theme/WaiterPalette.h"
#include "widgets/WaiterTableLooks.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kBarHeight = 58;
}

WaiterOrderTitleBar::WaiterOrderTitleBar(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("waiter_order_title_bar"));
    setFixedHeight(kBarHeight);
    auto *row = new QHBoxLayout(this);
    // The bottom margin is one pixel larger than the top one, for the divider that paintEvent
    // draws on the last row: 58 - 6 - 7 leaves 45 for the content.
    row->setContentsMargins(6, 6, 12, 7);
    row->setSpacing(8);

    _back = new ZelvoButton(QString(), this);
    _back->setObjectName(QStringLiteral("table_order_back_btn"));
    _back->setIconOnly(true);
    _back->setToolTip(QStringLiteral("Retour aux salles"));
    _back->setAccessibleName(QStringLiteral("Retour aux salles"));
    connect(_back, &QAbstractButton::clicked, this, &WaiterOrderTitleBar::backRequested);
    row->addWidget(_back);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("table_order_title"));
    _title->setTextFormat(Qt::PlainText);
    // An explicit minimum replaces the text's own width as the layout's lower bound, so a long
    // name can be squeezed down to 40 before it pushes the chip and the buttons aside.
    _title->setMinimumWidth(40);
    ZelvoTypography::style(18, QFont::Bold).applyTo(_title);
    first->addWidget(_title, 0);
    _status = new QLabel(this);
    _status->setObjectName(QStringLiteral("table_order_status_chip"));
    _status->setTextFormat(Qt::PlainText);
    ZelvoTypography::style(11, QFont::Bold).applyTo(_status);
    first->addWidget(_status, 0, Qt::AlignVCenter);
    first->addStretch(1);
    titles->addLayout(first);
    auto *second = new QHBoxLayout;
    second->setSpacing(10);
    _covers = new QLabel(this);
    _covers->setObjectName(QStringLiteral("table_order_covers"));
    _covers->setTextFormat(Qt::PlainText);
    ZelvoTypography::style(12).applyTo(_covers);
    second->addWidget(_covers);
    _clock = new QLabel(this);
    _clock->setObjectName(QStringLiteral("table_order_billiard_clock"));
    _clock->setTextFormat(Qt::PlainText);
    // Digits of equal width keep the text from shifting sideways as the time changes.
    ZelvoTypography::tabularFigures(std::nullopt, 12, {.fontWeight = QFont::DemiBold}).applyTo(_clock);
    second->addWidget(_clock);
    second->addStretch(1);
    titles->addLayout(second);
    row->addLayout(titles, 1);

    _actions = new ZelvoButton(QStringLiteral("Actions"), this);
    _actions->setObjectName(QStringLiteral("table_actions_btn"));
    connect(_actions, &QAbstractButton::clicked, this, &WaiterOrderTitleBar::actionsRequested);
    row->addWidget(_actions);
    _restyle();
}

void WaiterOrderTitleBar::setView(const View &view) {
    _view = view;
    _title->setText(fontMetrics().elidedText(view.tableName, Qt::ElideRight, qMax(60, width() / 2)));
    _title->setToolTip(view.tableName);
    _status->setText(QStringLiteral(" %1 ").arg(WaiterTableLooks::statusLabel(view.status)));
    _covers->setText(QStringLiteral("%1 couv.").arg(view.guestCount));
    // The elapsed time is read during this call and no timer runs here, so the clock moves on when
    // the caller sets the view again. A table without a session hides the label.
    if (view.billiard) {
        _clock->setText(BilliardSession::formatClock(view.billiard->elapsedDuration(), true));
        _clock->show();
    } else {
        _clock->hide();
    }
    _back->setEnabled(view.backEnabled);
    _actions->setEnabled(view.actionsEnabled);
    _restyle();
}

bool WaiterOrderTitleBar::event(QEvent *event) {
    if (event->type() == ZelvoPalette::themeChangeEvent()) _restyle();
    return QWidget::event(event);
}

void WaiterOrderTitleBar::_restyle() {
    auto ink = [](QLabel *label, const QColor &color) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, color);
        label->setPalette(p);
    };
    ink(_title, WaiterPalette::inkPrimary(this));
    ink(_covers, WaiterPalette::inkSecondary(this));
    // The chip writes its text in the full status colour over the same colour at 14 % opacity.
    const QColor status = WaiterTableLooks::statusColor(_view.status);
    QColor fill = status;
    fill.setAlphaF(0.14);
    _status->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 2px 6px; }")
                               .arg(WaiterPalette::css(status), WaiterPalette::css(fill)));
    // Without a session the clock is hidden by setView, so its old colour can stay.
    if (_view.billiard) ink(_clock, WaiterTableLooks::kindColor(_view.billiard->tableKind()));
    _back->setColors(WaiterPalette::iconButton(this));
    _back->setZelvoIcon(ZelvoIcon::arrowBack, 22);
    _actions->setColors(WaiterPalette::secondaryButton(this));
    // The bar's own background and divider are looked up in paintEvent, so they need a repaint
    // besides the child updates above.
    update();
}

void WaiterOrderTitleBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), WaiterPalette::surface(this));
    p.fillRect(QRect(0, height() - 1, width(), 1), WaiterPalette::border(this));
}
