#pragma once

#include "widgets/WaiterGlyphs.h"

#include <QAbstractButton>
#include <QColor>

#include <optional>

// A painted pill at least 44 high: an optional glyph, a label and an
// optional count beside it. The floor pills, the status filter chips and the
// "86" chip of the home screen are all this one control with their own looks.
class WaiterChip : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QColor fill;
        QColor border;
        QColor label;
        QColor count;
        qreal borderWidth = 1;
        bool boldLabel = false;

        bool operator==(const Look &) const = default;
    };

    explicit WaiterChip(QWidget *parent = nullptr);

    void setLook(const Look &look);
    const Look &look() const { return _look; }
    void setGlyph(std::optional<WaiterGlyph> glyph);
    // None: no count shown.
    void setCount(std::optional<int> count);
    std::optional<int> count() const { return _count; }
    // Sets the label (the button's text) only when it differs.
    void setLabel(const QString &label);
    // Whether it shows as the chosen one (its look says how).
    void setSelected(bool selected) { _selected = selected; }
    bool isSelected() const { return _selected; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look _look;
    std::optional<WaiterGlyph> _glyph;
    std::optional<int> _count;
    bool _selected = false;
};
