/*
 * Shows a page with a back button, the table's name and a fixed message that ordering is coming to
 * this terminal. The constructor creates and names the widgets, then calls _restyle, which finds
 * them by those names and colours them. A theme change event runs _restyle again, and paintEvent
 * fills the background from the same palette.
 */
#include "WaiterTablePlaceholderPage.h"

#include "ZelvoButton.h"
#include "ZelvoPalette.h"
#include "ZelvoTypography.h"
#include "theme/WaiterPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

WaiterTablePlaceholderPage::WaiterTablePlaceholderPage(const QString &tableId, const QString &tableName,
                                                       QWidget *parent)
    : ZelvoOverlay(parent)
    , _tableId(tableId) {
    setObjectName(QStringLiteral("table_order_placeholder"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);
    auto *bar = new QHBoxLayout;
    auto *back = new ZelvoButton(QStringLiteral("Retour"), this);
    back->setObjectName(QStringLiteral("table_order_back_btn"));
    connect(back, &QAbstractButton::clicked, this, [this] { dismiss(); });
    bar->addWidget(back);
    auto *title = new QLabel(tableName, this);
    title->setObjectName(QStringLiteral("table_order_title"));
    // Plain text shows the name literally; the label's default format would render markup found in
    // it.
    title->setTextFormat(Qt::PlainText);
    ZelvoTypography::style(20, QFont::Bold).applyTo(title);
    bar->addWidget(title, 1);
    column->addLayout(bar);
    auto *note = new QLabel(QStringLiteral("La prise de commande arrive sur ce terminal."), this);
    note->setObjectName(QStringLiteral("table_order_note"));
    note->setTextFormat(Qt::PlainText);
    note->setAlignment(Qt::AlignCenter);
    ZelvoTypography::style(15).applyTo(note);
    column->addWidget(note, 1);
    // Must come after the widgets are built, since the lookup by object name finds only children
    // that already exist.
    _restyle();
}

bool WaiterTablePlaceholderPage::event(QEvent *event) {
    // The base class still receives the event once the colours are redone.
    if (event->type() == ZelvoPalette::themeChangeEvent()) _restyle();
    return ZelvoOverlay::event(event);
}

void WaiterTablePlaceholderPage::_restyle() {
    auto setInk = [](QWidget *w, const QColor &ink) {
        // findChild gives null when no child has the name.
        if (!w) return;
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, ink);
        w->setPalette(p);
    };
    setInk(findChild<QLabel *>(QStringLiteral("table_order_title")), WaiterPalette::inkPrimary(this));
    setInk(findChild<QLabel *>(QStringLiteral("table_order_note")), WaiterPalette::inkMuted(this));
    if (auto *b = findChild<ZelvoButton *>(QStringLiteral("table_order_back_btn")))
        b->setColors(WaiterPalette::secondaryButton(this));
    update();
}

void WaiterTablePlaceholderPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), WaiterPalette::canvas(this));
}
