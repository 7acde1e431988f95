/*
 * Converts catalogue items between the master's field maps and the immutable Product value.
 * Reading fills a plain Fields struct key by key through small local helpers, which settle second
 * key names, numeric text and the ERP's way of writing a missing barcode. The finished struct is
 * then moved behind a shared const pointer. Changes never touch that shared struct: copyWith edits
 * a private copy and wraps it in a new Product. Writing uses one key name per field, and the
 * reader accepts each of them.
 */
#include "models/catalogue/Product.h"

#include "utils/MapReader.h"

#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

using namespace mapread;

namespace {

// A real that may also come as numeric text; absent or unparsable gives def.
double real(const FieldMap &m, QLatin1StringView key, double def) {
    return lenientNumberOr(get(m, key), def);
}

// A key chain for a real: a number under any of the keys wins, in key order;
// only then is the text of the first present key parsed.
double realChain(const FieldMap &m, std::initializer_list<QLatin1StringView> keys, double def) {
    // Numbers are looked for under all the keys before any text is considered. With price_ht
    // "12.5" (text) and price 10 (number) the result is 10, although price_ht comes first.
    for (const QLatin1StringView k : keys) {
        const FieldValue v = get(m, k);
        if (isNumber(v)) return v.toDouble();
    }
    // Only one text gets a chance: if the first present key holds unreadable text, def is returned
    // and the later keys are not tried.
    return lenientNumberOr(first(m, keys), def);
}

// The ERP writes a missing barcode as the text NULL.
std::optional<QString> barcodeText(const FieldValue &v) {
    std::optional<QString> t = trimmedText(v);
    // The text is already trimmed and is compared in lower case, so " Null " counts as missing
    // too.
    if (t && t->toLower() == QLatin1String("null")) return std::nullopt;
    return t;
}

// The ERP's product type: 1 (number or the text "1") is a service.
bool isTypeOne(const FieldValue &v) {
    if (v.isString()) return v.textEquals("1"_L1);
    return isNumber(v) && v.toDouble() == 1.0;
}

// A numeric is_service wins over the product type, even when it is 0: is_service 0 with
// fk_product_type 1 is not a service. Numeric text under is_service does not count as a number, so
// the type keys decide then.
qint64 readIsService(const FieldMap &m) {
    const FieldValue v = get(m, "is_service"_L1);
    if (isNumber(v)) return integerOr(v, 0, "is_service"_L1);
    return isTypeOne(get(m, "fk_product_type"_L1)) || isTypeOne(get(m, "type"_L1)) ? 1 : 0;
}

std::optional<QString> text(const FieldMap &m, QLatin1StringView key) { return optText(get(m, key)); }

} // namespace

namespace {

// One default struct, built on first use and shared by every default-constructed Product, so an
// empty product costs no allocation of its own. Sharing works because the fields are const.
const std::shared_ptr<const Product::Fields> &defaultFields() {
    static const auto fields = std::make_shared<const Product::Fields>();
    return fields;
}

} // namespace

// Points at the shared defaults rather than at nothing: the accessors dereference _f without a
// check, so it must never be null.
Product::Product()
    : _f(defaultFields()) {}

Product::Product(Fields fields)
    : _f(std::make_shared<const Fields>(std::move(fields))) {}

// An unreadable id becomes 0, whereas an unreadable supplier or warehouse id stays none.
Product Product::fromFields(const FieldMap &m) {
    Fields f;
    f.id = integerOrIntegerText(get(m, "id"_L1)).value_or(0);
    f.ref = textOr(get(m, "ref"_L1), QString());
    f.label = textOr(get(m, "label"_L1), QString());
    f.barcode = barcodeText(get(m, "barcode"_L1));
    f.priceTtc = real(m, "price_ttc"_L1, 0);
    f.priceHt = realChain(m, {"price_ht"_L1, "price"_L1}, 0);
    // The fallback of 20 repeats the default in Product::Fields, as "Général" does for the
    // category below. Change both places together, or a product read from a map and one built by
    // name will differ.
    f.vatRate = realChain(m, {"vat_rate"_L1, "tva_tx"_L1}, 20);
    f.costPriceHt = realChain(m, {"cost_price_ht"_L1, "cost_price"_L1, "pmp"_L1}, 0);
    f.stockReel = real(m, "stock_reel"_L1, 0);
    f.isService = readIsService(m);
    f.category = textOr(get(m, "category"_L1), QStringLiteral("Général"));
    f.subcategory = text(m, "subcategory"_L1);
    f.subsubcategory = text(m, "subsubcategory"_L1);
    f.colorHex = text(m, "color_hex"_L1);
    // Resolved while reading, so a bundled picture path is never stored from a map. The Fields
    // constructor stores paths untouched, which is why effectiveImagePath resolves again.
    f.imagePath = resolveImagePath(text(m, "image_path"_L1));
    f.supplierId = integerOrIntegerText(get(m, "supplier_id"_L1));
    f.supplierName = text(m, "supplier_name"_L1);
    f.warehouseId = integerOrIntegerText(get(m, "warehouse_id"_L1));
    f.kitchenStation = text(m, "kitchen_station"_L1);
    f.defaultCourse = text(m, "default_course"_L1);
    f.is86 = flagOneOrTrue(get(m, "is_86"_L1));
    f.minStockAlert = real(m, "min_stock_alert"_L1, 0);
    f.priceWholesale = real(m, "price_wholesale"_L1, 0);
    f.packBarcode = barcodeText(get(m, "pack_barcode"_L1));
    f.packQty = real(m, "pack_qty"_L1, 0);
    f.packPriceTtc = real(m, "pack_price_ttc"_L1, 0);
    f.trackImei = flagOneOrTrue(get(m, "track_imei"_L1));
    f.trackLots = flagOneOrTrue(get(m, "track_lots"_L1));
    f.hasVariants = flagOneOrTrue(get(m, "has_variants"_L1));
    return Product(std::move(f));
}

QJsonObject Product::toMap() const {
    QJsonObject m;
    m.insert(QStringLiteral("id"), _f->id);
    m.insert(QStringLiteral("ref"), _f->ref);
    m.insert(QStringLiteral("label"), _f->label);
    m.insert(QStringLiteral("barcode"), orNull(_f->barcode));
    m.insert(QStringLiteral("price_ttc"), _f->priceTtc);
    m.insert(QStringLiteral("price_ht"), _f->priceHt);
    m.insert(QStringLiteral("vat_rate"), _f->vatRate);
    m.insert(QStringLiteral("cost_price_ht"), _f->costPriceHt);
    m.insert(QStringLiteral("stock_reel"), _f->stockReel);
    // Written as the stored integer, not through flagToInt as the boolean flags are, so the value
    // read from is_service goes back unchanged.
    m.insert(QStringLiteral("is_service"), _f->isService);
    m.insert(QStringLiteral("category"), _f->category);
    m.insert(QStringLiteral("subcategory"), orNull(_f->subcategory));
    m.insert(QStringLiteral("subsubcategory"), orNull(_f->subsubcategory));
    m.insert(QStringLiteral("color_hex"), orNull(_f->colorHex));
    m.insert(QStringLiteral("image_path"), orNull(_f->imagePath));
    m.insert(QStringLiteral("supplier_id"), orNull(_f->supplierId));
    m.insert(QStringLiteral("supplier_name"), orNull(_f->supplierName));
    m.insert(QStringLiteral("warehouse_id"), orNull(_f->warehouseId));
    m.insert(QStringLiteral("kitchen_station"), orNull(_f->kitchenStation));
    m.insert(QStringLiteral("default_course"), orNull(_f->defaultCourse));
    m.insert(QStringLiteral("is_86"), flagToInt(_f->is86));
    m.insert(QStringLiteral("min_stock_alert"), _f->minStockAlert);
    m.insert(QStringLiteral("price_wholesale"), _f->priceWholesale);
    m.insert(QStringLiteral("pack_barcode"), orNull(_f->packBarcode));
    m.insert(QStringLiteral("pack_qty"), _f->packQty);
    m.insert(QStringLiteral("pack_price_ttc"), _f->packPriceTtc);
    m.insert(QStringLiteral("track_imei"), flagToInt(_f->trackImei));
    m.insert(QStringLiteral("track_lots"), flagToInt(_f->trackLots));
    m.insert(QStringLiteral("has_variants"), flagToInt(_f->hasVariants));
    return m;
}

// Copies the whole struct first, because other products may share the current one. Each test asks
// whether a change was given, not whether it is true or non-zero, so is86 = false and stockReel =
// 0 do replace the old values.
Product Product::copyWith(const Changes &changes) const {
    Fields f = *_f;
    if (changes.is86) f.is86 = *changes.is86;
    if (changes.label) f.label = *changes.label;
    if (changes.priceHt) f.priceHt = *changes.priceHt;
    if (changes.priceTtc) f.priceTtc = *changes.priceTtc;
    if (changes.stockReel) f.stockReel = *changes.stockReel;
    if (changes.vatRate) f.vatRate = *changes.vatRate;
    return Product(std::move(f));
}

std::optional<QString> Product::resolveImagePath(const std::optional<QString> &path) {
    if (!path) return std::nullopt;
    const QString t = path->trimmed();
    // Tested on the trimmed text, so leading blanks cannot hide the prefix; the match is
    // case-sensitive. Resolving a path that was already resolved returns it unchanged.
    if (t.isEmpty() || t.startsWith(QLatin1String("assets/images/products/"))) return std::nullopt;
    return t;
}
