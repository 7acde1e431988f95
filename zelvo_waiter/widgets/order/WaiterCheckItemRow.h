#pragma once

#include "widgets/order/WaiterCheckItemRowView.h"

#include <QList>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <optional>

class ZelvoButton;

// One line of the note panel: a card painted from its view (label, kitchen
// and course chips, amount, options, note, offer reason) with real buttons
// for the line's actions: "Options" (`check_options_<productId>`, while not
// fully sent), "Annuler" (`check_void_<productId>`, once something was sent),
// "Offert" (`check_comp_<productId>`) and the steppers "−" / "+"
// (`check_dec_<productId>`, `check_inc_<productId>`), each at least 44 x 44.
// An offered line carries an empty child keyed `check_comp_badge_<productId>`
// over its "OFFERT" chip. The panel reuses one row per index.
class WaiterCheckItemRow : public QWidget {
    Q_OBJECT
public:
    explicit WaiterCheckItemRow(QWidget *parent = nullptr);

    // False (and nothing redone) when the view is the one shown.
    bool setView(const WaiterCheckItemRowView &view);
    const WaiterCheckItemRowView &view() const { return _view; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void increment();
    void decrement();
    void edit();
    void voidLine();
    void comp();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Colours are the theme's business: the geometry keeps what each piece is.
    enum class Piece { kitchen, course, comp, options, note, compReason };
    struct Text {
        Piece piece;
        QRect rect;
        QString text;
    };
    // Where everything goes at one width.
    struct Geometry {
        int width = -1;
        int height = 0;
        QStringList titleLines;
        QRect titleRect;
        QList<Text> chips;
        QRect amountRect;
        QList<Text> subLines;
        QRect options, voidButton, compButton, decrement, quantity, increment;
        QRect compChip;
    };

    const Geometry &_geometryFor(int width) const;
    void _placeChildren();
    void _restyle();

    WaiterCheckItemRowView _view;
    mutable Geometry _geometry;
    ZelvoButton *_options = nullptr;
    ZelvoButton *_void = nullptr;
    ZelvoButton *_comp = nullptr;
    ZelvoButton *_decrement = nullptr;
    ZelvoButton *_increment = nullptr;
    QWidget *_compBadge = nullptr;
};
