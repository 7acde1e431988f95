/*
 * Builds a sheet listing products under a title that carries their number. The constructor creates
 * the widgets once from the list it is given, so a later change to the products does not show in
 * an open sheet. Colours are kept apart from the structure: _restyle applies them at the end of
 * construction and again on each theme change, finding its targets by object name.
 */
#include "WaiterOutOfStockSheet.h"

#include "ZelvoPalette.h"
#include "ZelvoSurface.h"
#include "ZelvoTypography.h"
#include "theme/WaiterPalette.h"
#include "widgets/WaiterGlyphs.h"
#include "widgets/WaiterLabels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using WaiterLabels::plainLabel;
using WaiterLabels::setInk;

namespace {

const QColor kRed(0xFFDC2626);

class BlockMark : public QWidget {
public:
    explicit BlockMark(QWidget *parent)
        : QWidget(parent) {
        setFixedSize(26, 26);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        WaiterGlyphs::paint(p, WaiterGlyph::block, QRectF(rect()), kRed);
    }
};

} // namespace

QString WaiterOutOfStockSheet::titleFor(int count) {
    // For example 3 gives a title ending in "(3)"; an empty list gives "(0)" above no rows.
    return QStringLiteral("Articles Épuisés · 86 Cuisine (%1)").arg(count);
}

WaiterOutOfStockSheet::WaiterOutOfStockSheet(const QList<Product> &products, QWidget *parent)
    : ZelvoOverlay(parent) {
    setObjectName(QStringLiteral("waiter_home_86_sheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 20);
    column->setSpacing(12);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addWidget(new BlockMark(this), 0, Qt::AlignTop);
    auto *title = plainLabel(this, QStringLiteral("waiter_home_86_title"), titleFor(int(products.size())));
    title->setWordWrap(true);
    // Leaves room for two wrapped lines. The font measured here has to match the style applied on
    // the next line, or the limit no longer fits the text.
    title->setMaximumHeight(QFontMetrics(ZelvoTypography::font(18, QFont::Bold)).lineSpacing() * 2 + 2);
    ZelvoTypography::style(18, QFont::Bold).applyTo(title);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);

    auto *list = new QVBoxLayout;
    list->setSpacing(6);
    for (const Product &product : products) {
        auto *row = new ZelvoSurface(this);
        row->setObjectName(QStringLiteral("waiter_home_86_row"));
        row->setMinimumHeight(44);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(14, 8, 14, 8);
        auto *label = plainLabel(row, QStringLiteral("waiter_home_86_label"), product.label());
        // With the Ignored policy a long product name does not widen the sheet; the label takes
        // what the category, at most 120 wide, leaves over.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        ZelvoTypography::style(14.5, QFont::DemiBold).applyTo(label);
        auto *category = plainLabel(row, QStringLiteral("waiter_home_86_category"), product.category());
        category->setMaximumWidth(120);
        category->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ZelvoTypography::style(12.5, QFont::Medium).applyTo(category);
        rowLayout->addWidget(label, 1);
        rowLayout->addWidget(category);
        list->addWidget(row);
    }
    column->addLayout(list);
    // Has to come last, because it searches for the rows and labels created above.
    _restyle();
}

bool WaiterOutOfStockSheet::event(QEvent *event) {
    if (event->type() == ZelvoPalette::themeChangeEvent()) _restyle();
    return ZelvoOverlay::event(event);
}

void WaiterOutOfStockSheet::_restyle() {
    // Works on a copy, so the shared red used by the mark keeps its full opacity.
    QColor faintRed = kRed;
    faintRed.setAlphaF(0.25);
    // The object names are the only link to the constructor: rename one there and the lookup here
    // finds nothing, without any error.
    for (auto *row : findChildren<ZelvoSurface *>(QStringLiteral("waiter_home_86_row")))
        row->setLook({.background = WaiterPalette::recessed(this), .cornerRadius = 12, .border = faintRed});
    for (auto *l : findChildren<QLabel *>(QStringLiteral("waiter_home_86_label")))
        setInk(l, WaiterPalette::inkPrimary(this));
    for (auto *l : findChildren<QLabel *>(QStringLiteral("waiter_home_86_category")))
        setInk(l, WaiterPalette::inkMuted(this));
    if (auto *t = findChild<QLabel *>(QStringLiteral("waiter_home_86_title")))
        setInk(t, WaiterPalette::inkPrimary(this));
}
