#pragma once

#include <QLayout>
#include <QList>

// Lays its items out in rows that wrap, in their order, each item at its
// preferred width (never wider than the row); every row keeps to the left or
// to the right. The height follows the width.
class ZelvoFlowLayout : public QLayout {
public:
    enum class RowAlignment { left, right };

    explicit ZelvoFlowLayout(int spacing, RowAlignment alignment = RowAlignment::left, QWidget *parent = nullptr);
    ~ZelvoFlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem *itemAt(int index) const override { return _items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return _place(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    // Every item on one row.
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // The height the items take in `rect`'s width; places them when asked.
    int _place(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> _items;
    int _gap;
    RowAlignment _alignment;
};
