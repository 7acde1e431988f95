#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QRect>
#include <QString>

class QLabel;
class WaiterModifierChip;

// The slots of the combo picker, each a title over its choices as chips that
// wrap over lines, in one vertical scroll. A slot may offer the whole menu,
// so the list is virtualised: it lays out every chip from its label's width
// but keeps chip widgets only for the band on screen (and a screen either
// side); a chip stays with its choice while that choice stays in the band.
//
// Chip keys: "waiter_combo_opt_<set menu id>_<slot index>_<product id>".
class WaiterComboChoiceList : public QAbstractScrollArea {
    Q_OBJECT
public:
    struct Choice {
        qint64 productId = 0;
        QString label;
    };
    struct Slot {
        QString title;
        QList<Choice> choices;
    };

    explicit WaiterComboChoiceList(QString comboId, QWidget *parent = nullptr);

    void setSlots(QList<Slot> slotList);
    // The chosen choice of each slot (slot index -> choice index).
    void setPicks(const QHash<int, int> &picks);

    // The height of every slot laid out at that width (the viewport's).
    int contentHeightForWidth(int width) const;
    // Null when the choice has no chip now (outside the band).
    WaiterModifierChip *chipFor(int slot, int choice) const;
    // Scrolls so that the choice's chip is on screen.
    void scrollToChoice(int slot, int choice);
    int materialisedCount() const { return int(_chips.size()); }
    QLabel *titleFor(int slot) const { return _titles.value(slot); }

signals:
    void choiceTapped(int slot, int choice);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Layout {
        QList<QRect> titles;
        QList<QList<QRect>> chips;
        int height = 0;
    };
    Layout _layoutFor(int width) const;
    void _relayout();
    void _materialise();
    void _styleChip(WaiterModifierChip *chip, bool selected) const;
    void _restyle();
    WaiterModifierChip *_takeSpare();
    // A label's width for the layout, from the advances of its characters.
    qreal _labelAdvance(const QString &label);
    static quint64 _keyOf(int slot, int choice) { return (quint64(quint32(slot)) << 32) | quint32(choice); }

    QString _comboId;
    QList<Slot> _slots;
    // Each choice's chip width, measured once per list of slots.
    QList<QList<int>> _widths;
    // The label font's advance of each character met (code point -> width).
    QHash<char32_t, qreal> _advances;
    QHash<int, int> _picks;
    Layout _layout;
    QList<QLabel *> _titles;
    QHash<quint64, WaiterModifierChip *> _chips;
    QList<WaiterModifierChip *> _spare;
};
