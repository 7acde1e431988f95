#pragma once

#include <QWidget>

// A 1-pixel line in the theme's border colour, across its parent.
class WaiterDivider : public QWidget {
public:
    explicit WaiterDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
