/*
 * Paints and wires the bottom navigation: a bar that lays out three tab buttons and forwards their
 * clicks as an index. The tabs hold plain state (selected, badge, compact) and derive their look
 * from it in paintEvent, so the setters only store a value and schedule a repaint. A click travels
 * out through tabClicked; the selection does not change here until the owner answers with
 * setCurrentIndex. Counts come in through setCounts, which decides which tab gets which badge.
 */
#include "WaiterNavBar.h"

#include "ZelvoPalette.h"
#include "ZelvoTypography.h"
#include "theme/WaiterPalette.h"
#include "widgets/WaiterFonts.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {
const QColor kUrgentRed(0xFFDC2626);
}

WaiterNavTab::WaiterNavTab(WaiterGlyph glyph, const QString &label, QWidget *parent)
    : QAbstractButton(parent)
    , _glyph(glyph) {
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    // TabFocus leaves the tab reachable by keyboard, while a click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void WaiterNavTab::setSelected(bool selected) {
    // The bar calls this on all its tabs at each index change; the early return limits the repaint
    // to the tabs whose state flips.
    if (selected == _selected) return;
    _selected = selected;
    update();
}

void WaiterNavTab::setBadge(int count, std::optional<QColor> color, bool urgent) {
    if (count == _badgeCount && color == _badgeColor && urgent == _urgent) return;
    _badgeCount = count;
    _badgeColor = color;
    _urgent = urgent;
    update();
}

QString WaiterNavTab::badgeTextFor(int count) {
    // Zero and negative counts give an empty string, which paintEvent takes as "no badge". 99
    // gives "99", 100 gives "99+".
    if (count <= 0) return QString();
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

QString WaiterNavTab::badgeText() const { return badgeTextFor(_badgeCount); }

QColor WaiterNavTab::badgeColor() const {
    // Urgent wins over a given colour; without either, the accent is looked up at paint time and
    // so follows the theme.
    if (_urgent) return kUrgentRed;
    return _badgeColor.value_or(WaiterPalette::accent(this));
}

void WaiterNavTab::setCompact(bool compact) {
    if (compact == _compact) return;
    _compact = compact;
    update();
}

bool WaiterNavTab::event(QEvent *event) {
    // Colours are read from the palette in paintEvent and not cached, so a repaint is enough to
    // take on a new theme.
    if (event->type() == ZelvoPalette::themeChangeEvent()) update();
    return QAbstractButton::event(event);
}

void WaiterNavTab::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = _selected ? WaiterPalette::accent(this) : WaiterPalette::inkMuted(this);
    const qreal glyphSize = _compact ? 20 : 23;
    const qreal labelSize = _compact ? 10.5 : 11.5;
    const QFont labelFont = WaiterFonts::font(labelSize, _selected ? QFont::Bold : QFont::Medium);
    const qreal labelHeight = QFontMetricsF(labelFont).height();
    const qreal pillHeight = glyphSize + 8;
    // Pill, a gap of 2 and the label are centred as one block. Regular size: the glyph is 23, so
    // the pill is 31 high and 51 wide; compact gives 20, 28 and 48.
    const qreal block = pillHeight + 2 + labelHeight;
    const qreal top = (height() - block) / 2;
    const QRectF pill(width() / 2.0 - (glyphSize + 28) / 2, top, glyphSize + 28, pillHeight);
    if (_selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(WaiterPalette::accentSoft(this));
        p.drawRoundedRect(pill, pillHeight / 2, pillHeight / 2);
    }
    const QRectF glyphBox(width() / 2.0 - glyphSize / 2, top + 4, glyphSize, glyphSize);
    WaiterGlyphs::paint(p, _glyph, glyphBox, ink);
    p.setFont(labelFont);
    p.setPen(ink);
    const QRectF labelBox(4, pill.bottom() + 2, width() - 8, labelHeight);
    p.drawText(labelBox, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(labelFont).elidedText(text(), Qt::ElideRight, labelBox.width()));
    const QString badge = badgeText();
    if (!badge.isEmpty()) {
        const QFont f = WaiterFonts::font(11, QFont::Bold);
        // The minimum width equals the height of 19, so with the radius of 9.5 a single digit sits
        // in a circle and longer text stretches it to a pill.
        const qreal w = qMax<qreal>(19, QFontMetricsF(f).horizontalAdvance(badge) + 10);
        const QRectF box(glyphBox.right() - 6, glyphBox.top() - 8, w, 19);
        // The outline has the bar's own surface colour, which cuts the badge visibly out of the
        // glyph below it.
        p.setPen(QPen(WaiterPalette::surface(this), 1.5));
        p.setBrush(badgeColor());
        p.drawRoundedRect(box, 9.5, 9.5);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, badge);
    }
}

WaiterNavBar::WaiterNavBar(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("waiter_home_nav"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 1, 6, 0);
    row->setSpacing(0);
    // The order here fixes the indices used by tabClicked, setCurrentIndex and tab(); setCounts
    // relies on 1 and 2 as well.
    const struct {
        WaiterGlyph glyph;
        const char16_t *label;
        const char *key;
    } tabs[] = {{WaiterGlyph::grid, u"Salles", "nav_tab_salles"},
                {WaiterGlyph::serviceBell, u"Mes Tables", "nav_tab_mes_tables"},
                {WaiterGlyph::bellRinging, u"Passe Prêt", "nav_tab_passe_pret"}};
    for (int i = 0; i < 3; ++i) {
        _tabs[i] = new WaiterNavTab(tabs[i].glyph, QString::fromUtf16(tabs[i].label), this);
        _tabs[i]->setObjectName(QLatin1String(tabs[i].key));
        connect(_tabs[i], &QAbstractButton::clicked, this, [this, i] { emit tabClicked(i); });
        row->addWidget(_tabs[i], 1);
    }
    // Must follow the loop: it calls into each tab, and it also sets the initial fixed height.
    setCompact(false);
}

void WaiterNavBar::setCurrentIndex(int index) {
    // An index outside 0 to 2 matches no tab and leaves all of them unselected.
    for (int i = 0; i < 3; ++i) _tabs[i]->setSelected(i == index);
}

void WaiterNavBar::setCounts(int myTablesCount, int readyCount) {
    _tabs[1]->setBadge(myTablesCount, std::nullopt, false);
    _tabs[2]->setBadge(readyCount, kUrgentRed, readyCount > 0);
}

void WaiterNavBar::setCompact(bool compact) {
    setFixedHeight(compact ? 54 : 68);
    for (WaiterNavTab *tab : _tabs) tab->setCompact(compact);
}

WaiterNavTab *WaiterNavBar::tab(int index) const { return index >= 0 && index < 3 ? _tabs[index] : nullptr; }

void WaiterNavBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), WaiterPalette::surface(this));
    // The one-pixel top line falls in the layout's top margin of 1, so the tabs do not cover it.
    p.fillRect(QRect(0, 0, width(), 1), WaiterPalette::border(this));
}
