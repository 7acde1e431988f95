#pragma once

#include "ZelvoIcons.h"

#include <QAbstractButton>
#include <QColor>

#include <optional>

// A painted pill of the modifier sheet: an optional kit icon, a one-line
// label and an optional trailing text (an option's price). The option pills,
// the course chips and the quick-note chips are this control with their own
// looks. Narrower than its text, it elides the label.
class WaiterModifierChip : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QColor fill;
        QColor border;
        QColor ink;
        QColor iconInk;
        qreal borderWidth = 1;

        bool operator==(const Look &) const = default;
    };

    explicit WaiterModifierChip(QWidget *parent = nullptr);

    void setLook(const Look &look);
    const Look &look() const { return _look; }
    void setChipIcon(std::optional<ZelvoIcon> icon);
    std::optional<ZelvoIcon> chipIcon() const { return _icon; }
    void setLabel(const QString &label);
    void setTrailing(const QString &trailing);
    const QString &trailing() const { return _trailing; }
    // Whether it shows as chosen (its look says how).
    void setSelected(bool selected);
    bool isSelected() const { return _selected; }
    // At least 44; the option pills are 46.
    void setChipHeight(int height);

    // The width a chip of that content takes at its hint (it never elides
    // there): what lays out many chips without making them first.
    static int widthFor(const QString &label, bool withIcon, const QString &trailing, int height);
    // The same for a plain chip whose label is `labelAdvance` wide in `labelFont()`.
    static int widthForAdvance(qreal labelAdvance, int height);
    static const QFont &labelFont();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look _look;
    std::optional<ZelvoIcon> _icon;
    QString _trailing;
    bool _selected = false;
    int _height = 44;
};
