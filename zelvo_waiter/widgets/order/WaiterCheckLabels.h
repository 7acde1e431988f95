#pragma once

#include <QLabel>

// One line of master text (`Qt::PlainText`), cut with an ellipsis to the
// width it gets: the note's header, the fire-course sheet's title.
class WaiterElidingLabel : public QLabel {
    Q_OBJECT
public:
    explicit WaiterElidingLabel(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One line drawn at its font's size, scaled down as a whole when the width
// is too small for it (the totals): never cut, never wrapped.
class WaiterFitLabel : public QLabel {
    Q_OBJECT
public:
    explicit WaiterFitLabel(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    // The scale the text is drawn at (1 when it fits).
    qreal fitScale() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
