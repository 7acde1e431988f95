#pragma once

#include "ZelvoButton.h"
#include "widgets/WaiterGlyphs.h"

// A kit button that shows one of the app's painted glyphs (with or without
// its text): the lock of "Changer serveur", the × of a banner, the steppers.
class WaiterGlyphButton : public ZelvoButton {
    Q_OBJECT
public:
    WaiterGlyphButton(WaiterGlyph glyph, const QString &text = {}, QWidget *parent = nullptr);

    void setGlyph(WaiterGlyph glyph, int size = 20);
    // A square of this side with only the glyph.
    void setSquare(int side);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WaiterGlyph _glyph;
    int _glyphSize = 20;
    int _square = 0;
};
