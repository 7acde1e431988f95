#pragma once

#include "widgets/order/WaiterDishCardView.h"

#include <QWidget>

class QAbstractButton;

// One dish of the menu grid (key `dish_card_<id>`): paint-only, drawn from its
// view value. The grid keeps the cards of the rows on screen and hands each a
// new view on a refresh; an equal view repaints nothing. Child widgets exist
// only where a key is needed: the options button (`dish_options_btn_<id>`,
// not on an 86 card) and, on an 86 card, an empty child keyed
// `dish_86_badge_<id>` over the painted badge.
//
// A tap anywhere on the card emits tapped, an 86 card included (whoever adds
// the dish refuses it); the options button emits optionsTapped.
class WaiterDishCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int pictureHeight = 82;
    static constexpr int radius = 14;

    explicit WaiterDishCard(QWidget *parent = nullptr);

    // False (and nothing repainted) when the view is the one shown.
    bool setView(const WaiterDishCardView &view);
    const WaiterDishCardView &view() const { return _view; }
    // Back to no dish: the card is kept aside for another one and carries no key.
    void clear();
    // The user's text scale, already clamped by the grid.
    void setTextScale(double scale);

signals:
    void tapped(qint64 productId);
    void optionsTapped(qint64 productId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRectF _badge86Rect() const;
    void _placeChildren();

    WaiterDishCardView _view;
    double _textScale = 1.0;
    bool _pressed = false;
    QAbstractButton *_optionsButton = nullptr;
    QWidget *_badge86 = nullptr;
};
