#pragma once

#include "media/CulinaryDishArtwork.h"
#include "models/catalogue/ComboMenu.h"
#include "models/catalogue/ModifierGroup.h"
#include "models/catalogue/Product.h"
#include "rules/WaiterCatalogueIndex.h"
#include "widgets/order/WaiterDishCardView.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QAction;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class WaiterDishGrid;

// The product side of the table order screen: the search field, the category
// pills, the strip of the active set menus and the dish grid. It keeps the
// search text and the selected pill; the note and what a tap does belong to
// the screen, which hands in the catalogue and the note's quantities and
// hears the taps (an 86 dish included: the screen refuses it).
class WaiterCataloguePane : public QWidget {
    Q_OBJECT
public:
    struct Catalogue {
        QList<Product> products;
        QStringList categories;
        QList<ModifierGroup> modifierGroups;
        QList<ComboMenu> combos;
        QString currencySymbol;
        // None: the product's list price.
        std::function<double(const Product &)> effectivePrice;
        MediaPathResolver resolveMediaPath;
    };

    explicit WaiterCataloguePane(QWidget *parent = nullptr);

    // The client changed: the search text and the selected pill stay (the
    // filter stays in force even when that pill is gone).
    void setCatalogue(Catalogue catalogue);
    // The note changed (product id -> units): only changed cards repaint.
    void setCartQuantities(QHash<qint64, int> counts);
    // The screen is less than 460 high: everything in one vertical scroll.
    void setCompact(bool compact);
    bool isCompact() const { return _compact; }
    void setTextScale(qreal scale);

    // "" and "__ALL__" at start.
    QString searchQuery() const { return _searchQuery; }
    QString selectedCategory() const { return _selectedCategory; }
    // As if typed in the field.
    void setSearchQuery(const QString &text);
    void setSelectedCategory(const QString &value);

    QStringList availableCategories() const { return _categories; }
    QList<Product> filteredProducts() const;
    QList<ComboMenu> activeCombos() const { return _activeCombos; }
    QList<ModifierGroup> matchingModifierGroups(const Product &product) const;
    WaiterDishGrid *grid() const { return _grid; }

signals:
    void productTapped(const Product &product, bool forceOptions);
    void comboTapped(const ComboMenu &combo);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _buildSearchField();
    void _rebuildPills();
    void _rebuildCombos();
    void _refilter(bool fromTop = false);
    void _restyle();
    void _applyCompact();
    void _updateCompactBand();
    WaiterDishCardView _viewForCell(int cell) const;
    bool _hasRequiredOptions(const Product &product) const;
    void _onGridTap(qint64 productId, bool forceOptions);

    Catalogue _catalogue;
    WaiterCatalogueIndex _index;
    QHash<qint64, int> _positionById;
    // Positions in the catalogue of the products shown, in grid order.
    QList<int> _shown;
    QStringList _categories;
    QList<ComboMenu> _activeCombos;
    QHash<qint64, int> _cartCounts;
    // Per catalogue, filled for the cards that were drawn.
    mutable QHash<qint64, bool> _requiredOptions;
    QString _searchQuery;
    QString _selectedCategory;
    bool _compact = false;

    QVBoxLayout *_column = nullptr;
    QWidget *_top = nullptr;
    QWidget *_body = nullptr;
    QVBoxLayout *_bodyLayout = nullptr;
    QScrollArea *_compactScroll = nullptr;
    QLineEdit *_searchField = nullptr;
    QAction *_searchIcon = nullptr;
    QAction *_clearAction = nullptr;
    QScrollArea *_pillsScroll = nullptr;
    QWidget *_pillsRow = nullptr;
    QList<QAbstractButton *> _pills;
    QScrollArea *_combosStrip = nullptr;
    QWidget *_combosRow = nullptr;
    QList<QAbstractButton *> _comboCards;
    WaiterDishGrid *_grid = nullptr;
    QLabel *_emptyText = nullptr;
};
