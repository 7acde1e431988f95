/*
 * Models one line of an order: a product with its quantity, price, discount, serial numbers,
 * options and kitchen state. The constructor brings serials and discount into a consistent form,
 * and both fromFields() and copyWith() build their result through it. Totals are computed on
 * demand from the unit price, discount, quantity and VAT rate, and toMap() writes them next to the
 * stored fields. The kitchen methods compare the ordered quantity with the sent one, and
 * hospitalitySignature() condenses what sets a line apart into one text.
 */
#include "models/orders/CartItem.h"

#include "utils/DecimalText.h"
#include "utils/MapReader.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

using namespace mapread;

namespace {

// Tolerance for quantities built up in fractions: 0.1 added ten times falls just short of 1, and
// the line should still count as sent.
constexpr double quantityEpsilon = 0.000001;
// A VAT rate sent with the line replaces the product's only when it really differs.
constexpr double vatRateEpsilon = 0.001;

// Appends a serial trimmed, unless empty or already taken (case counts).
void addSerial(QStringList &list, const QString &serial) {
    const QString t = serial.trimmed();
    if (!t.isEmpty() && !list.contains(t)) list.append(t);
}

// A list, or a text holding a JSON list; anything else (undecodable text
// included) gives no serials.
QStringList readSerialList(const FieldValue &v) {
    // Both forms go through addSerial(), so a list of " A1 ", "A1" and "a1" gives A1 and a1.
    // Unlike with the options below, an unusable entry does not discard the others.
    QStringList serials;
    if (v.isArray()) {
        for (const FieldValue &e : v.toArray()) addSerial(serials, textForm(e));
    } else if (v.isString()) {
        const QString t = v.toString().trimmed();
        if (t.isEmpty()) return serials;
        const NestedJson nested(v, t);
        if (nested.value().isArray()) {
            for (const FieldValue &e : nested.value().toArray()) addSerial(serials, textForm(e));
        }
    }
    return serials;
}

// The options travel as JSON text. All or nothing: an element that is not a
// map means the text is not an option list at all.
QList<ProductModifier> readModifiers(const FieldValue &v) {
    if (isAbsent(v)) return {};
    const NestedJson nested(v);
    const FieldValue &decoded = nested.value();
    if (!decoded.isArray()) return {};
    const FieldList items = decoded.toArray();
    // All elements are checked before the first option is built, so a list with one map and one
    // number gives no options and not a partial set.
    for (const FieldValue &e : items) {
        if (!e.isObject()) return {};
    }
    QList<ProductModifier> modifiers;
    modifiers.reserve(items.size());
    for (const FieldValue &e : items) modifiers.append(ProductModifier::fromFields(e.toObject()));
    return modifiers;
}

// Compares UTF-16 code units and not by language rules, so the order is the same under every
// system locale. A text that is the beginning of another sorts first.
bool utf16Less(const QString &a, const QString &b) {
    return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
}

} // namespace

CartItem::CartItem(Product product, double quantity)
    : CartItem(std::move(product), quantity, Args{}) {}

// The initialiser list moves several members out of args. The body may therefore read just those
// that were left alone: the custom price and the two serial arguments.
CartItem::CartItem(Product product, double quantity, Args args)
    : _product(std::move(product))
    , _quantity(quantity)
    , _discountPercent(args.discountPercent)
    , _discountAmount(args.discountAmount)
    , _discountType(args.discountType)
    , _variantId(args.variantId)
    , _variantLabel(std::move(args.variantLabel))
    , _lotId(args.lotId)
    , _lotNumber(std::move(args.lotNumber))
    , _note(std::move(args.note))
    , _selectedModifiers(std::move(args.selectedModifiers))
    , _course(args.course)
    , _sentToKitchenQty(args.sentToKitchenQty)
    , _isHeld(args.isHeld)
    , _seatNumber(args.seatNumber)
    , _vatRateOverride(args.vatRateOverride)
    , _isComp(args.isComp)
    , _compReason(std::move(args.compReason))
    , _lineId(std::move(args.lineId)) {
    // Only a missing custom price falls back to the product's; a custom price of 0 is kept.
    _unitPriceTtc = args.customUnitPriceTtc.value_or(_product.priceTtc());

    const QString single = args.serialNumber.value_or(QString()).trimmed();
    if (!single.isEmpty()) _singleSerialNumber = single;
    for (const QString &s : std::as_const(args.serialNumbers)) addSerial(_serialNumbers, s);
    // A single serial that is not in the list yet goes to the front, so that serialNumber()
    // returns it: "B2" with the list "A1" gives B2, A1. One already in the list keeps its place.
    if (!single.isEmpty() && !_serialNumbers.contains(single)) _serialNumbers.prepend(single);

    // Fill in the discount field that the other one implies, so that both
    // always describe the same discount on the unit price.
    if (_discountType == DiscountType::amount && _discountAmount > 0 && _discountPercent == 0 &&
        _unitPriceTtc > 0) {
        // An amount of 5 on a price of 50 gives 10 %, and an amount of 80 is held at 100 %. The
        // check for a price above zero keeps the division defined.
        _discountPercent = std::clamp(_discountAmount / _unitPriceTtc * 100, 0.0, 100.0);
    } else if (_discountType == DiscountType::percentage && _discountPercent > 0 && _discountAmount == 0) {
        // The reverse case: 10 % on a price of 50 gives an amount of 5. When both fields arrive
        // filled, neither branch runs and both are kept as given.
        _discountAmount = _unitPriceTtc * _discountPercent / 100;
    }
}

// The product comes from the caller; the product columns and totals that toMap() writes are not
// read back. Quantity and unit price are required fields, while the discounts and the sent
// quantity fall back to 0.
CartItem CartItem::fromFields(const FieldMap &m, const Product &product) {
    Args a;
    a.discountType = enumFromField(get(m, "discount_type"_L1), &DiscountTypes::fromString);
    // Kept apart from vat_rate_override: this rate may alter the line's copy of the product below,
    // while the override is stored on the line itself.
    const std::optional<double> vatRate = optNumber(get(m, "vat_rate"_L1), "vat_rate"_L1);
    a.vatRateOverride = optNumber(get(m, "vat_rate_override"_L1), "vat_rate_override"_L1);
    a.selectedModifiers = readModifiers(get(m, "modifiers_json"_L1));
    a.lineId = trimmedText(first(m, {"line_id"_L1, "lineId"_L1}));
    a.serialNumber = trimmedText(first(m, {"serial_number"_L1, "serialNumber"_L1}));
    a.serialNumbers = readSerialList(first(m, {"serial_numbers"_L1, "serialNumbers"_L1}));
    a.variantId = integerOrIntegerText(first(m, {"variant_id"_L1, "variantId"_L1}));
    a.variantLabel = trimmedText(first(m, {"variant_label"_L1, "variantLabel"_L1}));
    a.lotId = integerOrIntegerText(first(m, {"lot_id"_L1, "lotId"_L1}));
    a.lotNumber = trimmedText(first(m, {"lot_number"_L1, "lotNumber"_L1}));
    const double quantity = requiredNumber(get(m, "quantity"_L1), "quantity"_L1);
    // Stored as the custom price, so the line keeps the price it was saved with even if the
    // product's has changed since.
    a.customUnitPriceTtc = requiredNumber(get(m, "unit_price_ttc"_L1), "unit_price_ttc"_L1);
    a.discountPercent = numberOr(get(m, "discount_percent"_L1), 0, "discount_percent"_L1);
    a.discountAmount = numberOr(get(m, "discount_amount"_L1), 0, "discount_amount"_L1);
    a.note = optText(get(m, "note"_L1));
    a.course = enumFromField(get(m, "course"_L1), &CourseTypes::fromString);
    a.sentToKitchenQty = numberOr(get(m, "sent_to_kitchen_qty"_L1), 0, "sent_to_kitchen_qty"_L1);
    a.isHeld = flagOneOrTrue(get(m, "is_held"_L1));
    a.seatNumber = optInteger(get(m, "seat_number"_L1), "seat_number"_L1);
    a.isComp = flagOneOrTrue(get(m, "is_comp"_L1));
    a.compReason = optText(get(m, "comp_reason"_L1));

    // The line's own VAT rate wins over the catalogue's; the HT price follows
    // it. A rate of -100 % or below has no HT price and keeps the TTC one.
    if (vatRate && std::fabs(*vatRate - product.vatRate()) > vatRateEpsilon) {
        const double rate = *vatRate;
        const double divisor = 1 + rate / 100;
        // The TTC price stays and the HT price is derived from it: 11.00 TTC with a line rate of
        // 10 % gives 11 / 1.1 = 10.00 HT.
        const double priceHt = rate == 0 || divisor <= 0 ? product.priceTtc() : product.priceTtc() / divisor;
        return CartItem(product.copyWith({.priceHt = priceHt, .vatRate = rate}), quantity, std::move(a));
    }
    return CartItem(product, quantity, std::move(a));
}

// Some optional keys (line id, serial list, variant, lot) are left out when empty, while others
// such as note, seat_number and comp_reason are written as null.
QJsonObject CartItem::toMap() const {
    QJsonObject m;
    const QString lineId = _lineId.value_or(QString()).trimmed();
    if (!lineId.isEmpty()) m.insert(QStringLiteral("line_id"), lineId);
    m.insert(QStringLiteral("product_id"), _product.id());
    m.insert(QStringLiteral("product_ref"), _product.ref());
    m.insert(QStringLiteral("product_label"), _product.label());
    m.insert(QStringLiteral("product_category"), _product.category());
    m.insert(QStringLiteral("quantity"), _quantity);
    m.insert(QStringLiteral("unit_price_ttc"), _unitPriceTtc);
    m.insert(QStringLiteral("discount_percent"), _discountPercent);
    m.insert(QStringLiteral("discount_amount"), _discountAmount);
    m.insert(QStringLiteral("discount_type"), DiscountTypes::name(_discountType));
    m.insert(QStringLiteral("total_ttc"), totalTtc());
    m.insert(QStringLiteral("total_ht"), totalHt());
    m.insert(QStringLiteral("total_vat"), totalVat());
    // This is the rate in effect, so with an override of 10 on a product at 20 both vat_rate and
    // vat_rate_override say 10.
    m.insert(QStringLiteral("vat_rate"), _vatRateOverride.value_or(_product.vatRate()));
    m.insert(QStringLiteral("is_service"), _product.isService());
    m.insert(QStringLiteral("serial_number"), orNull(serialNumber()));
    const QStringList serials = effectiveSerialNumbers();
    if (!serials.isEmpty()) m.insert(QStringLiteral("serial_numbers"), QJsonArray::fromStringList(serials));
    if (_variantId) m.insert(QStringLiteral("variant_id"), *_variantId);
    const QString variantLabel = _variantLabel.value_or(QString()).trimmed();
    if (!variantLabel.isEmpty()) m.insert(QStringLiteral("variant_label"), variantLabel);
    if (_lotId) m.insert(QStringLiteral("lot_id"), *_lotId);
    const QString lotNumber = _lotNumber.value_or(QString()).trimmed();
    if (!lotNumber.isEmpty()) m.insert(QStringLiteral("lot_number"), lotNumber);
    m.insert(QStringLiteral("note"), orNull(_note));
    m.insert(QStringLiteral("course"), CourseTypes::name(_course));
    m.insert(QStringLiteral("sent_to_kitchen_qty"), _sentToKitchenQty);
    m.insert(QStringLiteral("is_held"), flagToInt(_isHeld));
    m.insert(QStringLiteral("seat_number"), orNull(_seatNumber));
    m.insert(QStringLiteral("vat_rate_override"), orNull(_vatRateOverride));
    m.insert(QStringLiteral("is_comp"), flagToInt(_isComp));
    m.insert(QStringLiteral("comp_reason"), orNull(_compReason));
    QJsonArray modifiers;
    for (const ProductModifier &mod : _selectedModifiers) modifiers.append(mod.toMap());
    // The options are written as JSON text inside a string value, the form readModifiers()
    // decodes. A line without options gets the text of an empty array.
    m.insert(QStringLiteral("modifiers_json"), compactJson(modifiers));
    return m;
}

// Goes through the constructor again, with the current unit price passed as the custom one so that
// the product's price is not picked up. Discount, serials, variant, lot, seat and comp data are
// carried over unchanged. An unset note means keep the old one, which is why removing it needs
// clearNote; clearNote wins when both are given.
CartItem CartItem::copyWith(const Changes &changes) const {
    return CartItem(_product, changes.quantity.value_or(_quantity),
                    Args{
                        .customUnitPriceTtc = changes.customUnitPriceTtc.value_or(_unitPriceTtc),
                        .discountPercent = _discountPercent,
                        .discountAmount = _discountAmount,
                        .discountType = _discountType,
                        .serialNumber = _singleSerialNumber,
                        .serialNumbers = _serialNumbers,
                        .variantId = _variantId,
                        .variantLabel = _variantLabel,
                        .lotId = _lotId,
                        .lotNumber = _lotNumber,
                        .note = changes.clearNote ? std::optional<QString>()
                                : changes.note    ? changes.note
                                                  : _note,
                        .course = changes.course.value_or(_course),
                        .selectedModifiers = changes.selectedModifiers.value_or(_selectedModifiers),
                        .sentToKitchenQty = changes.sentToKitchenQty.value_or(_sentToKitchenQty),
                        .isHeld = changes.isHeld.value_or(_isHeld),
                        .seatNumber = _seatNumber,
                        .vatRateOverride = _vatRateOverride,
                        .isComp = _isComp,
                        .compReason = _compReason,
                        .lineId = changes.lineId ? changes.lineId : _lineId,
                    });
}

// With several serials the first one stands for the line; the single field is used when the list
// is empty.
std::optional<QString> CartItem::serialNumber() const {
    if (!_serialNumbers.isEmpty()) return _serialNumbers.first();
    return _singleSerialNumber;
}

QStringList CartItem::effectiveSerialNumbers() const {
    if (!_serialNumbers.isEmpty()) {
        QStringList out;
        for (const QString &s : _serialNumbers) {
            const QString t = s.trimmed();
            if (!t.isEmpty()) out.append(t);
        }
        return out;
    }
    const QString single = _singleSerialNumber.value_or(QString()).trimmed();
    if (!single.isEmpty()) return {single};
    return {};
}

// The order of the tests matters. A comp line is free whatever its price, and a negative price has
// to leave before the clamp below, since std::clamp is undefined when its upper bound lies under
// its lower one. It is returned without any discount.
double CartItem::unitPriceDiscountedTtc() const {
    if (_isComp) return 0;
    if (_unitPriceTtc < 0) return _unitPriceTtc;
    if (_discountType == DiscountType::amount) {
        // A discount of 10 on a price of 8 gives 0, and a negative discount cannot lift the price
        // above 8.
        return std::clamp(_unitPriceTtc - _discountAmount, 0.0, _unitPriceTtc);
    }
    // A percentage above 100 would turn the dish into a credit on the bill.
    return std::max(0.0, _unitPriceTtc * (1 - _discountPercent / 100));
}

// The discount applies to each unit: a price of 10 less 2, times 3, gives 24. Nothing is rounded
// here.
double CartItem::totalTtc() const { return unitPriceDiscountedTtc() * _quantity; }

// Worked back from the discounted total and not from the product's HT price: 12.00 at 20 % gives
// 10.00. An override of 0 counts as set, and a rate of 0 or below makes HT equal to TTC.
double CartItem::totalHt() const {
    const double rate = _vatRateOverride.value_or(_product.vatRate());
    const double ttc = totalTtc();
    return rate > 0 ? ttc / (1 + rate / 100) : ttc;
}

// Taken as the difference, so that HT and VAT add up to the TTC total; 12.00 at 20 % gives 2.00.
double CartItem::totalVat() const { return totalTtc() - totalHt(); }

// With 5 ordered and 3 sent, 2 remain; with 6 sent the result is 0, and a sent quantity of -1
// still gives no more than 5.
double CartItem::unsentKitchenQty() const {
    // Bounded to [0, quantity]; a negative quantity (never made on this
    // terminal) has nothing left to send.
    return std::max(0.0, std::min(_quantity - _sentToKitchenQty, _quantity));
}

// A line with a quantity of zero or less has nothing left to send, yet it is not reported as sent.
bool CartItem::isFullySentToKitchen() const {
    return _quantity > quantityEpsilon && unsentKitchenQty() <= quantityEpsilon;
}

// Two lines get the same text when product, course, options, trimmed note, held state, seat and
// comp state agree. Quantity, unit price, discount and serials are not part of it, so lines that
// differ just in those cannot be told apart by it. A missing seat and seat 0 look the same.
QString CartItem::hospitalitySignature() const {
    QStringList options;
    options.reserve(_selectedModifiers.size());
    for (const ProductModifier &mod : _selectedModifiers) {
        options.append(mod.id() + QLatin1Char(':') + mod.name() + QLatin1Char(':') +
                       DecimalText::twoDecimals(mod.priceDelta()));
    }
    // Sorted so that the order in which the options were picked does not change the signature.
    std::sort(options.begin(), options.end(), utf16Less);

    const QString sep = QStringLiteral("::");
    QString sig = QString::number(_product.id()) + sep + CourseTypes::name(_course) + sep +
                  options.join(QLatin1Char('|')) + sep + _note.value_or(QString()).trimmed() + sep +
                  (_isHeld ? QLatin1Char('1') : QLatin1Char('0')) + sep +
                  QString::number(_seatNumber.value_or(0)) + sep +
                  (_isComp ? QLatin1Char('1') : QLatin1Char('0'));
    // Added only when a variant or a lot is set, so other lines keep the shorter form. Variant 7
    // without a lot appends "::v7::l0".
    if (_variantId || _lotId) {
        sig += sep + QLatin1Char('v') + QString::number(_variantId.value_or(0)) + sep + QLatin1Char('l') +
               QString::number(_lotId.value_or(0));
    }
    return sig;
}
