#pragma once

#include "ZelvoButton.h"

class QTimer;

// A button of the pairing screen, on the kit's painted button: filled (the
// accent or red, with their contrast ink), outlined (a 1-pixel line that
// becomes a 2-pixel accent border over an accent tint while it holds the
// keyboard focus), or a text button. While spinning, a small progress ring
// takes the icon's place and the text stays.
class PairingButton : public ZelvoButton {
    Q_OBJECT
public:
    enum class Kind { filled, outlined, text };

    PairingButton(Kind kind, const QString &text, QWidget *parent = nullptr);

    // filled: the fill colour; outlined: the resting background (panel, field
    // or rail colour) and the tint opacity while focused.
    void setFill(const QColor &fill);
    void setOutlinedLook(const QColor &restingBackground, double focusTint = 0.18);
    void setInk(const QColor &ink);
    // The icon in its own colour (the demo button's accent play icon).
    void setIconInk(const QColor &iconInk);
    void setSpinning(bool spinning);
    bool isSpinning() const { return _spinning; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind _kind;
    QColor _fill;
    QColor _resting;
    QColor _ink;
    std::optional<QColor> _iconInk;
    double _focusTint = 0.18;
    bool _spinning = false;
    int _angle = 0;
    QTimer *_spin = nullptr;
};
