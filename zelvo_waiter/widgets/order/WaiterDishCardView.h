#pragma once

#include "media/CulinaryDishArtwork.h"
#include "models/catalogue/Product.h"

#include <QString>

#include <optional>

// Everything a dish card draws. Two views that compare equal draw the same
// pixels (in one theme and at one text scale), so the grid repaints a card
// only when its view changed. The resolver is the client's for the life of
// the catalogue and takes no part in the comparison (a function has no
// equality); a picture it starts loading repaints its card by itself.
struct WaiterDishCardView {
    qint64 productId = 0;
    QString label;
    QString category;
    std::optional<QString> imagePath;
    double price = 0;
    bool isHappyHour = false;
    double priceTtc = 0;
    QString currencySymbol;
    int quantityInCart = 0;
    bool hasRequiredOptions = false;
    bool is86 = false;
    MediaPathResolver resolver;

    bool operator==(const WaiterDishCardView &other) const;

    // The card of a product at its effective price.
    static WaiterDishCardView from(const Product &product, double price, const QString &currencySymbol,
                                   int quantityInCart, bool hasRequiredOptions, MediaPathResolver resolver);
};
