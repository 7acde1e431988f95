#pragma once

#include <QLineEdit>

// A text field of the pairing screen: the field colour, a 1-pixel line border
// that becomes an accent border while it holds the focus, typed text in the
// main colour in tabular figures, the hint muted. Addresses, ports and codes
// read left to right in every locale.
class PairingTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit PairingTextField(QWidget *parent = nullptr);

    void setFocusBorderWidth(qreal width) { _focusBorder = width; }
    void setTextSize(qreal pixelSize, QFont::Weight weight = QFont::Normal, qreal letterSpacing = 0);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal _focusBorder = 1.6;
};
