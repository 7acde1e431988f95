#pragma once

#include "ZelvoOverlay.h"
#include "media/CulinaryDishArtwork.h"
#include "rules/WaiterModifierRules.h"

#include <QCoro/QCoroTask>

#include <QList>

#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class ZelvoButton;
class ZelvoOverlayHost;
class WaiterModifierChip;
class WaiterModifierHoldRow;

// Configures one order line before it goes on a table's note, or changes an
// unsent line: the quantity, the options of each group, the course, the hold
// flag and a kitchen note with quick-note chips and an allergen warning.
// Ends with the finished line (`modifier_confirm_btn`); any dismissal ends
// with none. It neither talks to the master nor touches the note itself.
//
// Keys: `modifier_opt_<option id>`, `course_chip_<course>`,
// `modifier_hold_toggle` (and its `modifier_hold_switch`),
// `modifier_quick_note_<0..8>`, `modifier_note_field`,
// `modifier_allergen_notice`, `modifier_qty_minus_btn`, `modifier_qty_plus_btn`,
// `modifier_qty_text`, `modifier_unit_price_text`, `modifier_badge_<group id>`.
class WaiterModifierSheet : public ZelvoOverlay {
    Q_OBJECT
public:
    // At most this share of the window's height, never capped below 200.
    static constexpr qreal heightFraction = 0.9;
    static constexpr int heightFloor = 200;

    WaiterModifierSheet(QString currencySymbol, QList<ModifierGroup> groups,
                        MediaPathResolver resolveMediaPath, Product product, double basePrice,
                        std::optional<CartItem> existingItem = std::nullopt, QWidget *parent = nullptr);

    // Opens the sheet over `host` and waits for the line it ends with.
    static QCoro::Task<std::optional<CartItem>> show(ZelvoOverlayHost *host, QString currencySymbol,
                                                     QList<ModifierGroup> groups,
                                                     MediaPathResolver resolveMediaPath, Product product,
                                                     double basePrice,
                                                     std::optional<CartItem> existingItem = std::nullopt);

    const WaiterModifierSelection &selection() const { return _state; }

    // The taps: each plays its cue, changes the state and updates the widgets.
    void _toggleModifier(const ModifierGroup &group, const ProductModifier &option);
    void _toggleQuickNote(const QString &text);
    void _stepQuantity(int delta);
    void _selectCourse(CourseType course);
    void _setHeld(bool held);
    // Ends with the line when every group is satisfied; else does nothing.
    void _confirm();

    // The height the whole sheet wants at that width (the body unscrolled);
    // its layout itself never asks, so the sheet's frame can still make the
    // body scroll.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;

private:
    struct GroupSection {
        ModifierGroup group;
        QLabel *name = nullptr;
        QLabel *badge = nullptr;
        QList<WaiterModifierChip *> pills;
    };

    void _build(const MediaPathResolver &resolveMediaPath);
    QWidget *_buildModifierGroupSection(const ModifierGroup &group);
    // Brings every widget in line with the state and the theme.
    void _refresh();

    QString _currencySymbol;
    WaiterModifierSelection _state;

    QVBoxLayout *_column = nullptr;
    QWidget *_header = nullptr;
    CulinaryDishArtwork *_artwork = nullptr;
    QLabel *_title = nullptr;
    QLabel *_price = nullptr;
    ZelvoButton *_minus = nullptr;
    QLabel *_quantity = nullptr;
    ZelvoButton *_plus = nullptr;
    QWidget *_divider = nullptr;
    QScrollArea *_body = nullptr;
    QWidget *_bodyContent = nullptr;
    QList<GroupSection> _sections;
    QLabel *_courseCaption = nullptr;
    QScrollArea *_courseStrip = nullptr;
    QList<WaiterModifierChip *> _courseChips;
    WaiterModifierHoldRow *_holdRow = nullptr;
    QLabel *_quickCaption = nullptr;
    QList<WaiterModifierChip *> _quickChips;
    QLineEdit *_note = nullptr;
    QString _noteStyle;
    QString _scrollBarStyle;
    QWidget *_notice = nullptr;
    QLabel *_noticeIcon = nullptr;
    QLabel *_noticeText = nullptr;
    ZelvoButton *_confirmButton = nullptr;
};
