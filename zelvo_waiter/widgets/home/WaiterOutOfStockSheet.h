#pragma once

#include "ZelvoOverlay.h"

#include "models/catalogue/Product.h"

#include <QList>

// "Articles Épuisés · 86 Cuisine (<n>)": the products marked 86, in catalogue
// order, each with its category. No buttons; it closes by the usual dismissals.
class WaiterOutOfStockSheet : public ZelvoOverlay {
    Q_OBJECT
public:
    explicit WaiterOutOfStockSheet(const QList<Product> &products, QWidget *parent = nullptr);

    static QString titleFor(int count);

protected:
    bool event(QEvent *event) override;

private:
    void _restyle();
};
