/*
 * Lays out the home screen's top bar and keeps its texts, sizes and colours current. The owner
 * pushes in the identity and the compact and narrow states; the header does not measure itself to
 * choose them. Theme changes arrive through event() and lead to _restyle(), which inks the labels
 * and recolours the switch button, while the background, avatar square and dot are drawn in paint
 * handlers. A click on the switch button is only passed on as a signal.
 */
#include "WaiterHomeHeader.h"

#include "ZelvoMetrics.h"
#include "ZelvoPalette.h"
#include "ZelvoTypography.h"
#include "theme/WaiterPalette.h"
#include "widgets/WaiterGlyphButton.h"
#include "widgets/WaiterLabels.h"
#include "widgets/WaiterThemeToggle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using WaiterLabels::plainLabel;
using WaiterLabels::setInk;

namespace {

const QColor kOnlineGreen(0xFF059669);

// The 7 px green dot before the store name.
class OnlineDot : public QWidget {
public:
    explicit OnlineDot(QWidget *parent)
        : QWidget(parent) {
        setFixedSize(7, 7);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kOnlineGreen);
        p.drawEllipse(rect());
    }
};

// The rounded accent square behind the initials.
class AvatarSquare : public QWidget {
public:
    explicit AvatarSquare(QWidget *parent)
        : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(WaiterPalette::accent(this));
        p.drawRoundedRect(rect(), 10, 10);
    }
};

// One line of master text, cut with an ellipsis to the width it gets.
class ElidingLabel : public QLabel {
public:
    explicit ElidingLabel(QWidget *parent)
        : QLabel(parent) {
        // Names come from outside, so markup in them must show as typed rather than be
        // interpreted.
        setTextFormat(Qt::PlainText);
    }

protected:
    // The text is cut only while painting. text() keeps the full string, so setIdentity() can
    // compare against it and a wider header shows more without setting the text again.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

} // namespace

WaiterHomeHeader::WaiterHomeHeader(WaiterSessionController *session, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("waiter_home_header"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(10);

    _avatar = new AvatarSquare(this);
    _avatar->setObjectName(QStringLiteral("waiter_home_avatar"));
    // The initials are a child laid out over the whole square, so they stay centred when
    // setCompact() resizes it.
    auto *avatarLayout = new QVBoxLayout(_avatar);
    avatarLayout->setContentsMargins(0, 0, 0, 0);
    _initials = plainLabel(_avatar, QStringLiteral("waiter_home_initials"));
    _initials->setAlignment(Qt::AlignCenter);
    avatarLayout->addWidget(_initials);
    row->addWidget(_avatar);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    _name = new ElidingLabel(this);
    _name->setObjectName(QStringLiteral("waiter_home_name"));
    // With the Ignored policy a long name does not widen the header; it gets the space left over
    // and is elided to it.
    _name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ZelvoTypography::style(16, QFont::Bold).applyTo(_name);
    texts->addWidget(_name);
    auto *storeRow = new QHBoxLayout;
    storeRow->setSpacing(6);
    storeRow->addWidget(new OnlineDot(this), 0, Qt::AlignVCenter);
    _store = new ElidingLabel(this);
    _store->setObjectName(QStringLiteral("waiter_home_store"));
    // The text's own width is ignored here too, so this floor keeps a little of the store name
    // visible in a tight row.
    _store->setMinimumWidth(40);
    _store->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ZelvoTypography::style(12.5, QFont::Medium).applyTo(_store);
    storeRow->addWidget(_store, 1);
    texts->addLayout(storeRow);
    row->addLayout(texts, 1);

    row->addWidget(new WaiterThemeToggle(session, this));
    _switch = new WaiterGlyphButton(WaiterGlyph::lock, QStringLiteral("Changer serveur"), this);
    _switch->setObjectName(QStringLiteral("switch_waiter_btn"));
    _switch->setGlyph(WaiterGlyph::lock, 18);
    _switch->setTextPixelSize(14, QFont::DemiBold);
    _switch->setToolTip(QStringLiteral("Changer serveur"));
    _switch->setAccessibleName(QStringLiteral("Changer serveur"));
    connect(_switch, &QAbstractButton::clicked, this, &WaiterHomeHeader::switchWaiterClicked);
    row->addWidget(_switch);

    // Gives the avatar its 38 px side and the initials their font, neither of which is set above.
    setCompact(false);
    _restyle();
}

// Writes only what differs, so repeated calls with the same identity cause no relayout. The
// tooltip carries the full store name, since the label may show it cut.
void WaiterHomeHeader::setIdentity(const QString &initials, const QString &waiterName,
                                   const QString &storeName) {
    if (_initials->text() != initials) _initials->setText(initials);
    if (_name->text() != waiterName) _name->setText(waiterName);
    if (_store->text() != storeName) {
        _store->setText(storeName);
        _store->setToolTip(storeName);
    }
}

// Has no early return for an unchanged value, unlike setNarrow(): the constructor calls it with
// false, already the field's default, and skipping that call would leave the avatar unsized.
void WaiterHomeHeader::setCompact(bool compact) {
    _compact = compact;
    const int side = compact ? 34 : 38;
    _avatar->setFixedSize(side, side);
    ZelvoTypography::style(compact ? 13 : 14.5, QFont::Bold).applyTo(_initials);
    _restyle();
}

// The early return is fine here because the button is built in its wide form, matching the initial
// false. A size of 0 turns the square form off again.
void WaiterHomeHeader::setNarrow(bool narrow) {
    if (narrow == _narrow) return;
    _narrow = narrow;
    _switch->setSquare(narrow ? ZelvoMetrics::iconButtonSize : 0);
}

bool WaiterHomeHeader::event(QEvent *event) {
    if (event->type() == ZelvoPalette::themeChangeEvent()) _restyle();
    return QWidget::event(event);
}

void WaiterHomeHeader::_restyle() {
    setInk(_initials, WaiterPalette::accentInk(this));
    setInk(_name, WaiterPalette::inkPrimary(this));
    setInk(_store, WaiterPalette::inkSecondary(this));
    _switch->setColors(WaiterPalette::secondaryButton(this));
    // Repaints the background and border line, and with them the children lying over them, such as
    // the avatar, which reads its accent colour while painting.
    update();
}

void WaiterHomeHeader::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), WaiterPalette::surface(this));
    // The separator is the header's own last pixel row: at a height of 54 it is drawn at y = 53.
    p.fillRect(QRect(0, height() - 1, width(), 1), WaiterPalette::border(this));
}
