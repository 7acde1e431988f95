#pragma once

#include <QWidget>

class QAbstractButton;
class QGridLayout;

// The PIN pad: 1 2 3 / 4 5 6 / 7 8 9 / C 0 erase. Keys `pin_key_0` to
// `pin_key_9`, `pin_key_clear` and `pin_key_backspace`. The keys never take
// the keyboard focus (the PIN screen reads the keyboard itself) and keep
// their left-to-right order in every locale.
class WaiterPinPad : public QWidget {
    Q_OBJECT
public:
    explicit WaiterPinPad(QWidget *parent = nullptr);

    void setKeyHeight(int height);
    void restyle();

signals:
    void digitPressed(QChar digit);
    void clearPressed();
    void backspacePressed();

protected:
    bool event(QEvent *event) override;

private:
    QList<QAbstractButton *> _keys;
    QGridLayout *_grid = nullptr;
};

// The PIN dots: 4 to 8 dots (one per digit from the fifth on), the entered
// ones filled with the accent, the others rings in the strong border colour,
// in a frame whose border turns danger (1.5 px) while an error shows.
class WaiterPinDots : public QWidget {
    Q_OBJECT
public:
    explicit WaiterPinDots(QWidget *parent = nullptr);

    void setState(int entered, bool error);
    int dotCount() const;
    int filledCount() const { return _entered; }
    bool showsError() const { return _error; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _entered = 0;
    int _previous = 0;
    bool _error = false;
    qreal _progress = 1.0; // of the dot that changed last, over 140 ms
    class QVariantAnimation *_animation = nullptr;
};
