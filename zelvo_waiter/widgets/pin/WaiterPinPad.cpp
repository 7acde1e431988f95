/*
 * Draws a PIN keypad and a row of progress dots, and stores no digits in either. A tap on a key
 * leaves the pad as a signal, while the dots know only the count and error flag last given to
 * setState. Neither widget refers to the other, so whoever receives the signals has to keep the
 * PIN and pass its length on. Colours are looked up during painting rather than cached, which is
 * why a repaint is enough to pick up a new theme.
 */
#include "WaiterPinPad.h"

#include "ZelvoIcons.h"
#include "ZelvoPalette.h"
#include "ZelvoTypography.h"
#include "theme/WaiterPalette.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

// One key of the pad: a digit or an icon, with the secondary look for the two
// edit keys. Announced to accessibility as a button with its label.
class PinKeyTile : public QAbstractButton {
public:
    PinKeyTile(const QString &label, std::optional<ZelvoIcon> icon, const QString &spokenLabel,
               bool secondary, QWidget *parent)
        : QAbstractButton(parent)
        , _icon(icon)
        , _secondary(secondary) {
        setText(label);
        // An icon key has no text, so it needs a spoken label; digit keys pass none and are
        // announced by their digit.
        setAccessibleName(spokenLabel.isEmpty() ? label : spokenLabel);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {88, height()}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor background = _secondary ? WaiterPalette::recessed(this) : WaiterPalette::surface(this);
        // The pressed colour replaces the background of both key styles, so this test comes after
        // the secondary one.
        if (isDown()) background = WaiterPalette::accentSoft(this);
        const QColor ink = _secondary ? WaiterPalette::inkSecondary(this) : WaiterPalette::inkPrimary(this);
        QPainterPath path;
        // The half-pixel inset centres the 1 px outline on whole pixels and keeps it from being
        // cut off at the widget's edge.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        p.fillPath(path, background);
        p.setPen(QPen(WaiterPalette::border(this), 1));
        p.drawPath(path);
        if (_icon) {
            const int size = 24;
            p.drawPixmap((width() - size) / 2, (height() - size) / 2,
                         ZelvoIcons::pixmap(*_icon, ink, size, devicePixelRatioF()));
            return;
        }
        // The digit shrinks with the key: the default height of 60 gives 24, a height of 55 gives
        // 20.
        const qreal fontSize = height() >= 56 ? 24 : 20;
        p.setFont(ZelvoTypography::tabularFigures(ink, fontSize, {.fontWeight = QFont::DemiBold}).font());
        p.setPen(ink);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    std::optional<ZelvoIcon> _icon;
    bool _secondary;
};

constexpr int kDotSize = 14;
constexpr int kDotGap = 14;

} // namespace

WaiterPinPad::WaiterPinPad(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("waiter_pin_pad"));
    // A grid layout mirrors its columns in right-to-left locales, which would swap 1 and 3.
    setLayoutDirection(Qt::LeftToRight);
    _grid = new QGridLayout(this);
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setSpacing(10);
    const QString digits = QStringLiteral("123456789");
    for (int i = 0; i < digits.size(); ++i) {
        const QChar digit = digits.at(i);
        auto *key = new PinKeyTile(QString(digit), std::nullopt, {}, false, this);
        key->setObjectName(QStringLiteral("pin_key_%1").arg(digit));
        connect(key, &QAbstractButton::clicked, this, [this, digit] { emit digitPressed(digit); });
        // Row and column come from the index, not the digit: 6 has index 5 and lands in row 1,
        // column 2.
        _grid->addWidget(key, i / 3, i % 3);
        _keys << key;
    }
    auto *clear =
        new PinKeyTile(QStringLiteral("C"), std::nullopt, QStringLiteral("Effacer tout"), true, this);
    clear->setObjectName(QStringLiteral("pin_key_clear"));
    connect(clear, &QAbstractButton::clicked, this, &WaiterPinPad::clearPressed);
    auto *zero = new PinKeyTile(QStringLiteral("0"), std::nullopt, {}, false, this);
    zero->setObjectName(QStringLiteral("pin_key_0"));
    connect(zero, &QAbstractButton::clicked, this, [this] { emit digitPressed(QLatin1Char('0')); });
    auto *erase = new PinKeyTile(QString(), ZelvoIcon::backspace, QStringLiteral("Effacer"), true, this);
    erase->setObjectName(QStringLiteral("pin_key_backspace"));
    connect(erase, &QAbstractButton::clicked, this, &WaiterPinPad::backspacePressed);
    _grid->addWidget(clear, 3, 0);
    _grid->addWidget(zero, 3, 1);
    _grid->addWidget(erase, 3, 2);
    _keys << clear << zero << erase;
    // Runs last because it only reaches keys already in _keys; a key added later would keep its
    // own height.
    setKeyHeight(60);
}

void WaiterPinPad::setKeyHeight(int height) {
    for (QAbstractButton *key : std::as_const(_keys)) key->setFixedHeight(height);
}

void WaiterPinPad::restyle() {
    for (QAbstractButton *key : std::as_const(_keys)) key->update();
}

bool WaiterPinPad::event(QEvent *event) {
    if (event->type() == ZelvoPalette::themeChangeEvent()) restyle();
    return QWidget::event(event);
}

WaiterPinDots::WaiterPinDots(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("waiter_pin_dots"));
    setLayoutDirection(Qt::LeftToRight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(56);
    _animation = new QVariantAnimation(this);
    _animation->setDuration(140);
    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _progress = value.toReal();
        update();
    });
}

void WaiterPinDots::setState(int entered, bool error) {
    // Repeating the current state must not restart the animation.
    if (entered == _entered && error == _error) return;
    // Saved before the overwrite, since painting compares the two counts to tell an added digit
    // from a removed one.
    _previous = _entered;
    _entered = entered;
    _error = error;
    if (_previous != _entered) {
        _progress = 0.0;
        // Starting a running animation does nothing, so it is stopped first to let fast typing
        // restart the fade from zero.
        _animation->stop();
        _animation->start();
    }
    updateGeometry();
    update();
}

// Clamped at both ends: 0 entered gives 4 dots, 6 gives 6, and 9 still gives 8.
int WaiterPinDots::dotCount() const { return qBound(4, _entered, 8); }

// Reserves the widest case whatever the current count: 112 for eight dots, 98 for seven gaps and
// 48 of margin make 258.
QSize WaiterPinDots::sizeHint() const { return {8 * kDotSize + 7 * kDotGap + 48, 56}; }

void WaiterPinDots::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setBrush(WaiterPalette::surface(this));
    p.setPen(_error ? QPen(WaiterPalette::danger(this), 1.5) : QPen(WaiterPalette::border(this), 1));
    p.drawRoundedRect(frame, 16, 16);

    const int count = dotCount();
    // There is one gap fewer than dots: four dots take 56 + 42 = 98, so in a width of 258 the row
    // starts at x = 80.
    const qreal total = count * kDotSize + (count - 1) * kDotGap;
    qreal x = (width() - total) / 2.0;
    const qreal y = (height() - kDotSize) / 2.0;
    const QColor filled = WaiterPalette::accent(this);
    const QColor ring = WaiterPalette::strongBorder(this);
    // The dot that changed last eases between its two looks.
    const int changed = _entered > _previous ? _entered - 1 : _entered;
    for (int i = 0; i < count; ++i) {
        const QRectF dot(x, y, kDotSize, kDotSize);
        const bool isFilled = i < _entered;
        qreal fill = isFilled ? 1.0 : 0.0;
        // Going from 2 to 3 entered, dot 2 is filled and its fill follows _progress; going from 3
        // to 2, the same dot is empty and fades from 1 to 0. Clearing 4 to 0 fades only dot 0, and
        // the others switch at once.
        if (i == changed && _progress < 1.0) fill = isFilled ? _progress : 1.0 - _progress;
        if (fill > 0.0) {
            QColor c = filled;
            c.setAlphaF(fill);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(dot);
        }
        // Not an else: in mid-fade both shapes are drawn with complementary opacity, so at a fill
        // of 0.25 the ring has 0.75.
        if (fill < 1.0) {
            QColor c = ring;
            c.setAlphaF(1.0 - fill);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(c, 2));
            // Inset by half the 2 px pen, so the ring's outer edge matches the filled disc and the
            // dot keeps its size as it changes.
            p.drawEllipse(dot.adjusted(1, 1, -1, -1));
        }
        x += kDotSize + kDotGap;
    }
}
