#pragma once

#include "utils/FieldValue.h"

#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

// One catalogue item as the master describes it. Prices are tax included (TTC)
// and excluded (HT); the HT price is the master's own, never derived here.
//
// Its fields are shared between copies (they never change after the
// constructor): every order line holds its product, and copying one costs a
// reference count, not 29 fields.
class Product {
public:
    // Every field, for building a product by name. What a builder leaves out is
    // 0, false or none; the category and VAT rate take the reader's defaults.
    struct Fields {
        qint64 id = 0;
        QString ref{};
        QString label{};
        std::optional<QString> barcode{};
        double priceTtc = 0;
        double priceHt = 0;
        double vatRate = 20;
        double costPriceHt = 0;
        double stockReel = 0;
        qint64 isService = 0;
        QString category = QStringLiteral("Général");
        std::optional<QString> subcategory{};
        std::optional<QString> subsubcategory{};
        std::optional<QString> colorHex{};
        std::optional<QString> imagePath{};
        std::optional<qint64> supplierId{};
        std::optional<QString> supplierName{};
        std::optional<qint64> warehouseId{};
        // "none" (any case, blanks ignored) marks a product never sent to the kitchen.
        std::optional<QString> kitchenStation{};
        std::optional<QString> defaultCourse{};
        bool is86 = false;
        double minStockAlert = 0;
        double priceWholesale = 0;
        std::optional<QString> packBarcode{};
        double packQty = 0;
        double packPriceTtc = 0;
        bool trackImei = false;
        bool trackLots = false;
        bool hasVariants = false;
    };

    // Fields that copyWith may replace; none keeps the current value. Nothing
    // is recomputed: a new TTC price leaves the HT price as it was.
    struct Changes {
        std::optional<bool> is86{};
        std::optional<QString> label{};
        std::optional<double> priceHt{};
        std::optional<double> priceTtc{};
        std::optional<double> stockReel{};
        std::optional<double> vatRate{};
    };

    Product();
    explicit Product(Fields fields);
    // Copies only: a moved-from product must still read as a product.
    Product(const Product &) = default;
    Product &operator=(const Product &) = default;

    // Reads the master's map, with the ERP's second names (tva_tx, pmp,
    // fk_product_type). Prices and amounts also accept numeric text.
    static Product fromMap(const QJsonObject &m) { return fromFields(m); }
    // The one reader, over either reader's view of the map.
    static Product fromFields(const FieldMap &m);
    // All 29 keys, always written; flags as 1/0, optional fields as null.
    QJsonObject toMap() const;
    QJsonObject toJson() const { return toMap(); }
    Product copyWith(const Changes &changes) const;

    // The trimmed path, or none when blank or one of the bundled product
    // pictures of the master ("assets/images/products/…"), which this terminal
    // does not have.
    static std::optional<QString> resolveImagePath(const std::optional<QString> &path);
    std::optional<QString> effectiveImagePath() const { return resolveImagePath(_f->imagePath); }

    const Fields &fields() const { return *_f; }

    qint64 id() const { return _f->id; }
    const QString &ref() const { return _f->ref; }
    const QString &label() const { return _f->label; }
    const std::optional<QString> &barcode() const { return _f->barcode; }
    double priceTtc() const { return _f->priceTtc; }
    double priceHt() const { return _f->priceHt; }
    double vatRate() const { return _f->vatRate; }
    double costPriceHt() const { return _f->costPriceHt; }
    double stockReel() const { return _f->stockReel; }
    qint64 isService() const { return _f->isService; }
    const QString &category() const { return _f->category; }
    const std::optional<QString> &subcategory() const { return _f->subcategory; }
    const std::optional<QString> &subsubcategory() const { return _f->subsubcategory; }
    const std::optional<QString> &colorHex() const { return _f->colorHex; }
    const std::optional<QString> &imagePath() const { return _f->imagePath; }
    const std::optional<qint64> &supplierId() const { return _f->supplierId; }
    const std::optional<QString> &supplierName() const { return _f->supplierName; }
    const std::optional<qint64> &warehouseId() const { return _f->warehouseId; }
    const std::optional<QString> &kitchenStation() const { return _f->kitchenStation; }
    const std::optional<QString> &defaultCourse() const { return _f->defaultCourse; }
    bool is86() const { return _f->is86; }
    double minStockAlert() const { return _f->minStockAlert; }
    double priceWholesale() const { return _f->priceWholesale; }
    const std::optional<QString> &packBarcode() const { return _f->packBarcode; }
    double packQty() const { return _f->packQty; }
    double packPriceTtc() const { return _f->packPriceTtc; }
    bool trackImei() const { return _f->trackImei; }
    bool trackLots() const { return _f->trackLots; }
    bool hasVariants() const { return _f->hasVariants; }

private:
    std::shared_ptr<const Fields> _f;
};
