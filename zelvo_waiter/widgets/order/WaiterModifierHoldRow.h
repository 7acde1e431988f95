#pragma once

#include <QAbstractButton>
#include <QColor>

// The switch of the hold row: a track with a knob, checked to the right.
class WaiterModifierSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit WaiterModifierSwitch(QWidget *parent = nullptr);

    void setColors(const QColor &onTrack, const QColor &offTrack, const QColor &knob);
    QSize sizeHint() const override { return {52, 44}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _onTrack, _offTrack, _knob;
};

// "En attente (Hold)": a pause icon, the title and its subtitle, and the
// switch. A tap on the row emits clicked (the sheet flips the flag); the
// switch emits its own `switched` with its new value.
class WaiterModifierHoldRow : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QColor fill;
        QColor border;
        QColor icon;
        QColor title;
        QColor subtitle;
        QColor switchOn;
        QColor switchOff;
        QColor knob;
    };

    explicit WaiterModifierHoldRow(QWidget *parent = nullptr);

    void setHeld(bool held);
    bool isHeld() const { return _held; }
    void setLook(const Look &look);
    WaiterModifierSwitch *holdSwitch() const { return _switch; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void switched(bool held);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    WaiterModifierSwitch *_switch = nullptr;
    Look _look;
    bool _held = false;
};
