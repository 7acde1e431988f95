#pragma once

#include <QLayout>
#include <QList>

// Lays its items out in a row aligned to the right, each at its preferred
// width; those that do not fit go on to the next row (also right-aligned).
// The height follows the width.
class RightAlignedWrapLayout : public QLayout {
public:
    explicit RightAlignedWrapLayout(int spacing, QWidget *parent = nullptr);
    ~RightAlignedWrapLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem *itemAt(int index) const override { return _items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return _place(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // The height the items take in `rect`'s width; places them when asked.
    int _place(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> _items;
    int _gap;
};
