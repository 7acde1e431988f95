/*
 * Turns a product and its state in the order into the value a dish card paints, and tells whether
 * two such values would look alike.
 */
#include "WaiterDishCardView.h"

#include "rules/WaiterCatalogueRules.h"

bool WaiterDishCardView::operator==(const WaiterDishCardView &other) const {
    // A field added to the struct and painted by the card belongs here too; without it, a change
    // to that field alone compares equal and the card keeps its old pixels.
    return productId == other.productId && label == other.label && category == other.category &&
           imagePath == other.imagePath && price == other.price && isHappyHour == other.isHappyHour &&
           priceTtc == other.priceTtc && currencySymbol == other.currencySymbol &&
           quantityInCart == other.quantityInCart && hasRequiredOptions == other.hasRequiredOptions &&
           is86 == other.is86;
}

WaiterDishCardView WaiterDishCardView::from(const Product &product, double price,
                                            const QString &currencySymbol, int quantityInCart,
                                            bool hasRequiredOptions, MediaPathResolver resolver) {
    // The happy hour flag is derived by comparing the effective price with the product's own.
    // Designated initialisers must follow the order in which the struct declares its fields.
    return WaiterDishCardView{
        .productId = product.id(),
        .label = product.label(),
        .category = product.category(),
        .imagePath = product.effectiveImagePath(),
        .price = price,
        .isHappyHour = WaiterCatalogueRules::isHappyHour(price, product.priceTtc()),
        .priceTtc = product.priceTtc(),
        .currencySymbol = currencySymbol,
        .quantityInCart = quantityInCart,
        .hasRequiredOptions = hasRequiredOptions,
        .is86 = product.is86(),
        .resolver = std::move(resolver),
    };
}
