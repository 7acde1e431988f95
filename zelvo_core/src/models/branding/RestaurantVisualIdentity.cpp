/*
 * Reads a restaurant's whole visual identity from a field map, writes it back as JSON and makes
 * changed copies of it. fromFields starts from a default object and replaces its fields one by
 * one, using the small readers above it for banners, text maps and badges. Each banner is read and
 * written by KioskPromoBanner's own code, so its rules also hold inside an identity. toMap writes
 * the same 36 keys that fromFields reads, and toJsonText builds on it. The defaults and the
 * built-in banners are shared read-only objects created on first use.
 */
#include "models/branding/RestaurantVisualIdentity.h"

#include "utils/MapReader.h"

#include <QJsonArray>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// One constant for each stored field, used by both fromFields and toMap. A new field needs a
// constant here and a line in each of those two functions, or it is lost when an identity is saved
// and read again.
constexpr auto keyBrandName = "brand_name"_L1;
constexpr auto keyBrandSlogan = "brand_slogan"_L1;
constexpr auto keyLogoPath = "logo_path"_L1;
constexpr auto keyPresetId = "preset_id"_L1;
constexpr auto keyPrimaryColorHex = "primary_color_hex"_L1;
constexpr auto keySecondaryColorHex = "secondary_color_hex"_L1;
constexpr auto keyBackgroundStyle = "background_style"_L1;
constexpr auto keyCardBorderRadius = "card_border_radius"_L1;
constexpr auto keyWelcomeHeadline = "welcome_headline"_L1;
constexpr auto keyCtaButtonText = "cta_button_text"_L1;
constexpr auto keyDineInTitle = "dine_in_title"_L1;
constexpr auto keyDineInSubtitle = "dine_in_subtitle"_L1;
constexpr auto keyTakeawayTitle = "takeaway_title"_L1;
constexpr auto keyTakeawaySubtitle = "takeaway_subtitle"_L1;
constexpr auto keyShowAttractCarousel = "show_attract_carousel"_L1;
constexpr auto keyShowCatalogTopBanner = "show_catalog_top_banner"_L1;
constexpr auto keyCarouselIntervalSeconds = "carousel_interval_seconds"_L1;
constexpr auto keyPromoBanners = "promo_banners"_L1;
constexpr auto keyCategoryEmojis = "category_emojis"_L1;
constexpr auto keyCategorySubtitles = "category_subtitles"_L1;
constexpr auto keyProductBadges = "product_badges"_L1;
constexpr auto keyShowCaloriesOrPrepTime = "show_calories_or_prep_time"_L1;
constexpr auto keyUpsellEnabled = "upsell_enabled"_L1;
constexpr auto keyUpsellTitle = "upsell_title"_L1;
constexpr auto keyUpsellCategory = "upsell_category"_L1;
constexpr auto keyLogoFrameStyle = "logo_frame_style"_L1;
constexpr auto keyLogoScale = "logo_scale"_L1;
constexpr auto keyShowBrandNameUnderLogo = "show_brand_name_under_logo"_L1;
constexpr auto keyAttractLayout = "attract_layout"_L1;
constexpr auto keyKioskMenuLayout = "kiosk_menu_layout"_L1;
constexpr auto keyTypographyStyle = "typography_style"_L1;
constexpr auto keyCtaButtonStyle = "cta_button_style"_L1;
constexpr auto keyAttractBackgroundImagePath = "attract_background_image_path"_L1;
constexpr auto keyAttractOverlayOpacity = "attract_overlay_opacity"_L1;
constexpr auto keyTvUseBrandIdentity = "tv_use_brand_identity"_L1;
constexpr auto keyTvTickerMessage = "tv_ticker_message"_L1;

// The identity's switches are only ever turned off by an explicit false.
bool onUnlessFalse(const FieldValue &v) { return mapread::flagFalseOnlyForFalse(v, false); }

// A non-empty list gives exactly its map items (possibly none); a missing,
// empty or malformed value keeps the built-in banners on screen.
QList<KioskPromoBanner> readBanners(const FieldValue &v) {
    // The array test comes first, so a text or an object in this field also leads to the built-in
    // banners. As an empty array does too, an identity saved with no banners shows the built-in
    // three after it is read back.
    if (!v.isArray() || v.toArray().isEmpty()) return RestaurantVisualIdentity::defaultPromoBanners();
    QList<KioskPromoBanner> banners;
    for (const FieldValue &item : v.toArray()) {
        // Items that are not maps are dropped silently: a list holding one map and one number
        // gives one banner, and a list holding only numbers gives none. A map whose duration or
        // darkness is not a number makes fromFields throw, and since nothing here catches it, the
        // whole identity read ends.
        if (item.isObject()) banners.append(KioskPromoBanner::fromFields(item.toObject()));
    }
    return banners;
}

// Entries with a present value, key and value in their text forms; empty
// texts are kept. Anything but a map gives no entries.
QMap<QString, QString> readTextMap(const FieldValue &v) {
    // QMap orders its entries by key, so the order of the source map is not kept.
    QMap<QString, QString> result;
    if (!v.isObject()) return result;
    for (const auto &[key, value] : v.toObject().fields()) {
        // An absent value leaves the key out altogether, so a lookup can tell "nothing given" from
        // an empty text, which is stored.
        if (mapread::isAbsent(value)) continue;
        result.insert(key, mapread::textForm(value));
    }
    return result;
}

// Keys that are product ids (decimal text, blanks allowed) with a non-empty
// badge text; other entries are skipped.
QMap<qint64, QString> readBadgeMap(const FieldValue &v) {
    QMap<qint64, QString> result;
    if (!v.isObject()) return result;
    for (const auto &[key, value] : v.toObject().fields()) {
        // With blanks allowed, "42" and " 42 " are the same id 42, and the one read later replaces
        // the other. A key such as "abc" gives no id and its entry is skipped.
        const std::optional<qint64> id = mapread::parseIntegerText(key);
        if (!id || mapread::isAbsent(value)) continue;
        const QString text = mapread::textForm(value);
        // An empty text counts as no badge here, unlike in readTextMap, where it is kept.
        if (!text.isEmpty()) result.insert(*id, text);
    }
    return result;
}

// Writes the emoji and subtitle maps; an empty map becomes an empty object, not null. The badges
// have their own loop in toMap because their keys are numbers.
QJsonObject textMapToJson(const QMap<QString, QString> &map) {
    QJsonObject o;
    for (auto it = map.begin(); it != map.end(); ++it) o.insert(it.key(), it.value());
    return o;
}

// Display texts come as QString because they hold French accents. The const char pointers are read
// as Latin-1, one character for each byte, so they must stay plain ASCII: an accented letter in
// UTF-8 would come out as two wrong characters.
KioskPromoBanner builtIn(const char *id, const QString &title, const QString &subtitle,
                         const QString &badgeText, const QString &priceText, const char *gradientStart,
                         const char *gradientEnd, const char *transition, const char *titleAnimation) {
    // The constructor checks nothing, so these values must already satisfy the rules of
    // KioskPromoBanner::fromFields. The 6 seconds, the 0.48 darkness and the words "auto",
    // "cover", "center" and "none" are the same ones it falls back to. The three empty optionals
    // are the image, the linked category and the linked product, and true makes the banner active.
    return KioskPromoBanner(QLatin1String(id), title, subtitle, badgeText, priceText, std::nullopt,
                            QLatin1String(gradientStart), QLatin1String(gradientEnd), std::nullopt, true,
                            QStringLiteral("auto"), QLatin1String(transition), QLatin1String(titleAnimation),
                            6, 0.48, std::nullopt, QStringLiteral("cover"), QStringLiteral("center"),
                            QStringLiteral("auto"), QStringLiteral("none"));
}
} // namespace

// Default-constructed once and then shared. fromFields takes its fallback texts and numbers from
// this object, so changing a default also changes how stored maps that lack the field are read.
const RestaurantVisualIdentity &RestaurantVisualIdentity::defaults() {
    static const RestaurantVisualIdentity value;
    return value;
}

// Built once, on the first call. Callers get a reference to the constant list; readBanners returns
// it by value, so an identity holds its own list and cannot alter this one.
const QList<KioskPromoBanner> &RestaurantVisualIdentity::defaultPromoBanners() {
    static const QList<KioskPromoBanner> banners = {
        builtIn("promo_signature_menu", QStringLiteral("MENU SIGNATURE XL"),
                QStringLiteral("Préparé à la commande avec ingrédients frais, accompagnement croustillant et "
                               "boisson"),
                QStringLiteral("OFFRE SIGNATURE"), QStringLiteral("Menu Complet"), "#DC2626", "#7F1D1D",
                "kenBurns", "slideUp"),
        builtIn("promo_chef_special", QStringLiteral("CRÉATION DU CHEF"),
                QStringLiteral("Personnalisez votre recette avec nos sauces maison et suppléments affinés"),
                QStringLiteral("NOUVEAUTÉ"), QStringLiteral("Édition Limitée"), "#EA580C", "#7C2D12",
                "zoomFade", "popImpact"),
        builtIn("promo_fast_pickup", QStringLiteral("COMMANDE EXPRESS SUR BORNE"),
                QStringLiteral("Commandez en quelques secondes sans file d'attente et suivez votre numéro à "
                               "l'écran"),
                QStringLiteral("ZÉRO ATTENTE"), QStringLiteral("Sur Place & À Emporter"), "#059669",
                "#064E3B", "slide", "shimmer"),
    };
    return banners;
}

// No field is required, so an empty map gives a usable identity with the default texts and the
// built-in banners. The calls to numberOr and integerOr are given the field's key besides its
// fallback, and a banner inside the map can throw MapReadError. The result is returned only after
// every field has been read, so a failed read leaves no half-filled identity behind.
RestaurantVisualIdentity RestaurantVisualIdentity::fromFields(const FieldMap &map) {
    using mapread::get;
    using mapread::optText;
    using mapread::textOr;
    const RestaurantVisualIdentity &d = defaults();
    RestaurantVisualIdentity r;
    r._brandName = textOr(get(map, keyBrandName), d._brandName);
    r._brandSlogan = textOr(get(map, keyBrandSlogan), d._brandSlogan);
    // Optional fields take nothing from the defaults: here, for the upsell category and for the
    // attract background image, the result of optText is stored as it is.
    r._logoPath = optText(get(map, keyLogoPath));
    r._presetId = textOr(get(map, keyPresetId), d._presetId);
    r._primaryColorHex = textOr(get(map, keyPrimaryColorHex), d._primaryColorHex);
    r._secondaryColorHex = textOr(get(map, keySecondaryColorHex), d._secondaryColorHex);
    r._backgroundStyle = textOr(get(map, keyBackgroundStyle), d._backgroundStyle);
    // Stored as read, with no range applied, unlike the overlay opacity further down.
    r._cardBorderRadius =
        mapread::numberOr(get(map, keyCardBorderRadius), d._cardBorderRadius, keyCardBorderRadius);
    r._welcomeHeadline = textOr(get(map, keyWelcomeHeadline), d._welcomeHeadline);
    r._ctaButtonText = textOr(get(map, keyCtaButtonText), d._ctaButtonText);
    r._dineInTitle = textOr(get(map, keyDineInTitle), d._dineInTitle);
    r._dineInSubtitle = textOr(get(map, keyDineInSubtitle), d._dineInSubtitle);
    r._takeawayTitle = textOr(get(map, keyTakeawayTitle), d._takeawayTitle);
    r._takeawaySubtitle = textOr(get(map, keyTakeawaySubtitle), d._takeawaySubtitle);
    // The switches do not consult the default object; their rule sits in onUnlessFalse, so a
    // missing switch reads as on.
    r._showAttractCarousel = onUnlessFalse(get(map, keyShowAttractCarousel));
    r._showCatalogTopBanner = onUnlessFalse(get(map, keyShowCatalogTopBanner));
    // This interval belongs to the identity and is separate from each banner's own duration; the
    // 3..20 limit of the banners is not applied to it.
    r._carouselIntervalSeconds = mapread::integerOr(get(map, keyCarouselIntervalSeconds),
                                                    d._carouselIntervalSeconds, keyCarouselIntervalSeconds);
    r._promoBanners = readBanners(get(map, keyPromoBanners));
    r._categoryEmojis = readTextMap(get(map, keyCategoryEmojis));
    r._categorySubtitles = readTextMap(get(map, keyCategorySubtitles));
    r._productBadges = readBadgeMap(get(map, keyProductBadges));
    r._showCaloriesOrPrepTime = onUnlessFalse(get(map, keyShowCaloriesOrPrepTime));
    r._upsellEnabled = onUnlessFalse(get(map, keyUpsellEnabled));
    r._upsellTitle = textOr(get(map, keyUpsellTitle), d._upsellTitle);
    r._upsellCategory = optText(get(map, keyUpsellCategory));
    r._logoFrameStyle = textOr(get(map, keyLogoFrameStyle), d._logoFrameStyle);
    r._logoScale = textOr(get(map, keyLogoScale), d._logoScale);
    r._showBrandNameUnderLogo = onUnlessFalse(get(map, keyShowBrandNameUnderLogo));
    r._attractLayout = textOr(get(map, keyAttractLayout), d._attractLayout);
    r._kioskMenuLayout = textOr(get(map, keyKioskMenuLayout), d._kioskMenuLayout);
    r._typographyStyle = textOr(get(map, keyTypographyStyle), d._typographyStyle);
    r._ctaButtonStyle = textOr(get(map, keyCtaButtonStyle), d._ctaButtonStyle);
    r._attractBackgroundImagePath = optText(get(map, keyAttractBackgroundImagePath));
    // The clamp surrounds the fallback too, so a default outside 0..0.85 would also be limited. A
    // stored 1.0 becomes 0.85, the same ceiling as a banner's darkness.
    r._attractOverlayOpacity =
        std::clamp(mapread::numberOr(get(map, keyAttractOverlayOpacity), d._attractOverlayOpacity,
                                     keyAttractOverlayOpacity),
                   0.0, 0.85);
    r._tvUseBrandIdentity = onUnlessFalse(get(map, keyTvUseBrandIdentity));
    r._tvTickerMessage = textOr(get(map, keyTvTickerMessage), d._tvTickerMessage);
    return r;
}

QJsonObject RestaurantVisualIdentity::toMap() const {
    using mapread::orNull;
    // The nested values are built before the main object, because inserting an array or object
    // stores its content at that moment; items added afterwards would not appear in it.
    QJsonArray banners;
    for (const KioskPromoBanner &b : _promoBanners) banners.append(b.toMap());
    QJsonObject badges;
    for (auto it = _productBadges.begin(); it != _productBadges.end(); ++it) {
        // JSON keys must be text, so the id 42 is written as "42", which readBadgeMap parses back
        // to 42.
        badges.insert(QString::number(it.key()), it.value());
    }

    QJsonObject m;
    m.insert(keyBrandName, _brandName);
    m.insert(keyBrandSlogan, _brandSlogan);
    // An unset logo path is written as null and not left out, as are the other two optional
    // fields, so the set of keys is the same for every identity.
    m.insert(keyLogoPath, orNull(_logoPath));
    m.insert(keyPresetId, _presetId);
    m.insert(keyPrimaryColorHex, _primaryColorHex);
    m.insert(keySecondaryColorHex, _secondaryColorHex);
    m.insert(keyBackgroundStyle, _backgroundStyle);
    m.insert(keyCardBorderRadius, _cardBorderRadius);
    m.insert(keyWelcomeHeadline, _welcomeHeadline);
    m.insert(keyCtaButtonText, _ctaButtonText);
    m.insert(keyDineInTitle, _dineInTitle);
    m.insert(keyDineInSubtitle, _dineInSubtitle);
    m.insert(keyTakeawayTitle, _takeawayTitle);
    m.insert(keyTakeawaySubtitle, _takeawaySubtitle);
    m.insert(keyShowAttractCarousel, _showAttractCarousel);
    m.insert(keyShowCatalogTopBanner, _showCatalogTopBanner);
    m.insert(keyCarouselIntervalSeconds, _carouselIntervalSeconds);
    m.insert(keyPromoBanners, banners);
    m.insert(keyCategoryEmojis, textMapToJson(_categoryEmojis));
    m.insert(keyCategorySubtitles, textMapToJson(_categorySubtitles));
    m.insert(keyProductBadges, badges);
    m.insert(keyShowCaloriesOrPrepTime, _showCaloriesOrPrepTime);
    m.insert(keyUpsellEnabled, _upsellEnabled);
    m.insert(keyUpsellTitle, _upsellTitle);
    m.insert(keyUpsellCategory, orNull(_upsellCategory));
    m.insert(keyLogoFrameStyle, _logoFrameStyle);
    m.insert(keyLogoScale, _logoScale);
    m.insert(keyShowBrandNameUnderLogo, _showBrandNameUnderLogo);
    m.insert(keyAttractLayout, _attractLayout);
    m.insert(keyKioskMenuLayout, _kioskMenuLayout);
    m.insert(keyTypographyStyle, _typographyStyle);
    m.insert(keyCtaButtonStyle, _ctaButtonStyle);
    m.insert(keyAttractBackgroundImagePath, orNull(_attractBackgroundImagePath));
    m.insert(keyAttractOverlayOpacity, _attractOverlayOpacity);
    m.insert(keyTvUseBrandIdentity, _tvUseBrandIdentity);
    m.insert(keyTvTickerMessage, _tvTickerMessage);
    return m;
}

// Works from toMap, so the text and the map cannot differ in their fields.
QString RestaurantVisualIdentity::toJsonText() const { return mapread::compactJson(toMap()); }

// Copies the whole identity and then overwrites six fields, leaving this object untouched. The
// other fields, such as the logo path and the switches, cannot be changed this way.
RestaurantVisualIdentity RestaurantVisualIdentity::copyWith(const Changes &changes) const {
    RestaurantVisualIdentity r = *this;
    // Only an unset change keeps the current value. A change that is set to an empty text replaces
    // the old text.
    r._brandName = changes.brandName.value_or(_brandName);
    r._brandSlogan = changes.brandSlogan.value_or(_brandSlogan);
    r._primaryColorHex = changes.primaryColorHex.value_or(_primaryColorHex);
    r._secondaryColorHex = changes.secondaryColorHex.value_or(_secondaryColorHex);
    // Replaces the whole list and does not merge by banner id. A set but empty list removes the
    // banners, since the fallback in readBanners applies only when reading a map.
    r._promoBanners = changes.promoBanners.value_or(_promoBanners);
    r._tvTickerMessage = changes.tvTickerMessage.value_or(_tvTickerMessage);
    return r;
}
