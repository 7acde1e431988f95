#pragma once

#include "models/link/DiscoveredMasterPos.h"

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// The card of one discovered master: one painted surface that takes the
// keyboard focus; a click, or Enter or Space while focused, emits activated.
// It follows the pointer and the focus (highlighted while either holds) and
// animates its frame over 120 ms. While busy it runs nothing and takes no
// focus. In its compact form (a window below 440 wide, or less than 400
// offered to the card) the "Connecter" pill becomes a 44 x 44 arrow square.
//
// The store name comes from the network: it is painted as plain text.
class FocusableMasterCard : public QWidget {
    Q_OBJECT
public:
    FocusableMasterCard(const DiscoveredMasterPos &master, const QColor &accent, QWidget *parent = nullptr);

    // "zelvo_master_card_<ip>:<port>".
    static QString keyFor(const DiscoveredMasterPos &master);

    void setMaster(const DiscoveredMasterPos &master);
    const DiscoveredMasterPos &master() const { return _master; }
    void setBusy(bool busy);
    bool isBusy() const { return _busy; }
    void setWindowNarrow(bool narrow);
    bool isCompactForm() const;
    bool isFocused() const { return _focused; }
    bool isHovered() const { return _hovered; }
    bool isHighlighted() const { return _focused || _hovered; }
    // The frame's border width once its animation ends (2.4 focused, else 1).
    qreal targetBorderWidth() const;
    // Where the action chip is painted.
    QRect chipRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void activated();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct Frame {
        QColor color;
        qreal width = 1;
    };
    Frame _targetFrame() const;
    void _setFocused(bool focused);
    void _setHovered(bool hovered);
    void _restartFrameAnimation();
    void _syncAccessibility();

    DiscoveredMasterPos _master;
    QColor _accent;
    bool _busy = false;
    bool _windowNarrow = false;
    bool _focused = false;
    bool _hovered = false;
    bool _pressed = false;
    Frame _fromFrame;
    Frame _frame;
    QVariantAnimation *_frameAnimation = nullptr;
};
