#pragma once

#include "utils/FieldValue.h"

#include "models/catalogue/Product.h"
#include "models/catalogue/ProductModifier.h"
#include "models/orders/CourseType.h"
#include "models/orders/DiscountType.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One order line of a table's open tab. An immutable value: every change makes
// a new line through the constructor or copyWith, so the constructor's
// normalisations (serial list, discount completion) hold for every line. Lines
// have no equality: they are matched by lineId or by hospitalitySignature.
class CartItem {
public:
    // The constructor's named arguments, each with its field's default.
    struct Args {
        // Replaces the product's priceTtc as the unit price.
        std::optional<double> customUnitPriceTtc{};
        double discountPercent = 0;
        double discountAmount = 0;
        DiscountType discountType = DiscountType::percentage;
        std::optional<QString> serialNumber{};
        QStringList serialNumbers{};
        std::optional<qint64> variantId{};
        std::optional<QString> variantLabel{};
        std::optional<qint64> lotId{};
        std::optional<QString> lotNumber{};
        std::optional<QString> note{};
        CourseType course = CourseType::main;
        QList<ProductModifier> selectedModifiers{};
        double sentToKitchenQty = 0;
        bool isHeld = false;
        std::optional<qint64> seatNumber{};
        std::optional<double> vatRateOverride{};
        bool isComp = false;
        std::optional<QString> compReason{};
        std::optional<QString> lineId{};
    };

    // What copyWith may replace; none keeps the current value. A line id
    // cannot be cleared; the note only through clearNote.
    struct Changes {
        // The line leaves without a note (`note` is then ignored).
        bool clearNote = false;
        std::optional<CourseType> course{};
        std::optional<double> customUnitPriceTtc{};
        std::optional<bool> isHeld{};
        std::optional<QString> lineId{};
        std::optional<QString> note{};
        std::optional<double> quantity{};
        std::optional<QList<ProductModifier>> selectedModifiers{};
        std::optional<double> sentToKitchenQty{};
    };

    CartItem(Product product, double quantity);
    CartItem(Product product, double quantity, Args args);

    // Reads a line of the master's map form; the caller resolves the product
    // from product_id. Throws MapReadError when quantity or unit_price_ttc is
    // missing or not a number, or another numeric key holds a non-number.
    static CartItem fromMap(const QJsonObject &m, const Product &product) { return fromFields(m, product); }
    // The one reader, over either reader's view of the map.
    static CartItem fromFields(const FieldMap &m, const Product &product);
    QJsonObject toMap() const;
    QJsonObject toJson() const { return toMap(); }
    CartItem copyWith(const Changes &changes) const;

    const Product &product() const { return _product; }
    double quantity() const { return _quantity; }
    double unitPriceTtc() const { return _unitPriceTtc; }
    double discountPercent() const { return _discountPercent; }
    double discountAmount() const { return _discountAmount; }
    DiscountType discountType() const { return _discountType; }
    const std::optional<QString> &singleSerialNumber() const { return _singleSerialNumber; }
    const QStringList &serialNumbers() const { return _serialNumbers; }
    const std::optional<qint64> &variantId() const { return _variantId; }
    const std::optional<QString> &variantLabel() const { return _variantLabel; }
    const std::optional<qint64> &lotId() const { return _lotId; }
    const std::optional<QString> &lotNumber() const { return _lotNumber; }
    const std::optional<QString> &note() const { return _note; }
    const QList<ProductModifier> &selectedModifiers() const { return _selectedModifiers; }
    CourseType course() const { return _course; }
    double sentToKitchenQty() const { return _sentToKitchenQty; }
    bool isHeld() const { return _isHeld; }
    const std::optional<qint64> &seatNumber() const { return _seatNumber; }
    const std::optional<double> &vatRateOverride() const { return _vatRateOverride; }
    bool isComp() const { return _isComp; }
    const std::optional<QString> &compReason() const { return _compReason; }
    const std::optional<QString> &lineId() const { return _lineId; }

    // The first serial of the list, else the single serial.
    std::optional<QString> serialNumber() const;
    QStringList effectiveSerialNumbers() const;

    // Unit price TTC after the discount: 0 for an offered line; a negative unit
    // price is kept as it is; a discount never takes a price below 0. No value
    // of the line is rounded: whoever shows or adds them up rounds.
    double unitPriceDiscountedTtc() const;
    double totalTtc() const;
    double totalHt() const;
    double totalVat() const;
    double unsentKitchenQty() const;
    bool isFullySentToKitchen() const;

    // The line's identity without a master id, and the key for merging a new
    // line into an unsent one: the same dish prepared the same way. Price,
    // quantity, discount and serials are not part of it.
    QString hospitalitySignature() const;

private:
    Product _product;
    double _quantity = 0;
    double _unitPriceTtc = 0;
    double _discountPercent = 0;
    double _discountAmount = 0;
    DiscountType _discountType = DiscountType::percentage;
    std::optional<QString> _singleSerialNumber;
    QStringList _serialNumbers;
    std::optional<qint64> _variantId;
    std::optional<QString> _variantLabel;
    std::optional<qint64> _lotId;
    std::optional<QString> _lotNumber;
    std::optional<QString> _note;
    QList<ProductModifier> _selectedModifiers;
    CourseType _course = CourseType::main;
    double _sentToKitchenQty = 0;
    bool _isHeld = false;
    std::optional<qint64> _seatNumber;
    std::optional<double> _vatRateOverride;
    bool _isComp = false;
    std::optional<QString> _compReason;
    std::optional<QString> _lineId;
};
