/*
 * Reads a promotional banner from a field map, holds it as plain values and writes it back as
 * JSON. Reading goes through fromFields, which supplies defaults, limits the two numbers and
 * replaces unknown words before it calls the constructor. Icon choices are kept as text keys
 * checked against the badge icon table, and resolveIconByKey turns a key into an icon on request.
 * Writing applies no rules, so it returns what the constructor was given.
 */
#include "models/branding/KioskPromoBanner.h"

#include "utils/MapReader.h"
#include "utils/ZelvoClock.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
// Shared by fromFields and toMap, so a key is spelled once for reading and writing. Changing one
// of these texts makes maps stored under the old key read as if the field were missing.
constexpr auto keyId = "id"_L1;
constexpr auto keyTitle = "title"_L1;
constexpr auto keySubtitle = "subtitle"_L1;
constexpr auto keyBadgeText = "badge_text"_L1;
constexpr auto keyPriceText = "price_text"_L1;
constexpr auto keyImagePath = "image_path"_L1;
constexpr auto keyGradientStartHex = "gradient_start_hex"_L1;
constexpr auto keyGradientEndHex = "gradient_end_hex"_L1;
constexpr auto keyLinkedCategory = "linked_category"_L1;
constexpr auto keyIsActive = "is_active"_L1;
constexpr auto keyMediaType = "media_type"_L1;
constexpr auto keyTransitionStyle = "transition_style"_L1;
constexpr auto keyTitleAnimation = "title_animation"_L1;
constexpr auto keyDurationSeconds = "duration_seconds"_L1;
constexpr auto keyOverlayDarkness = "overlay_darkness"_L1;
constexpr auto keyLinkedProductId = "linked_product_id"_L1;
constexpr auto keyMediaFit = "media_fit"_L1;
constexpr auto keyMediaAlignment = "media_alignment"_L1;
constexpr auto keyBadgeIcon = "badge_icon"_L1;
constexpr auto keyPriceIcon = "price_icon"_L1;

// "auto" is the default media type as well as an icon choice; "none" is used for icons only.
const QString wordAuto = QStringLiteral("auto");
const QString wordNone = QStringLiteral("none");

// The comparison is exact and nothing is trimmed, so "Top" or " top" gives "center".
QString normalizedAlignment(const std::optional<QString> &text) {
    if (text && (*text == u"top" || *text == u"bottom" || *text == u"center")) return *text;
    return QStringLiteral("center");
}
} // namespace

// Many neighbouring parameters share the type QString, so a swapped pair compiles without
// complaint. Limits belong to fromFields: a duration of 60 stays 60 here but becomes 20 when read
// from a map.
KioskPromoBanner::KioskPromoBanner(QString id, QString title, QString subtitle, QString badgeText,
                                   QString priceText, std::optional<QString> imagePath,
                                   QString gradientStartHex, QString gradientEndHex,
                                   std::optional<QString> linkedCategory, bool isActive, QString mediaType,
                                   QString transitionStyle, QString titleAnimation, int durationSeconds,
                                   double overlayDarkness, std::optional<qint64> linkedProductId,
                                   QString mediaFit, QString mediaAlignment, QString badgeIcon,
                                   QString priceIcon)
    : _id(std::move(id))
    , _title(std::move(title))
    , _subtitle(std::move(subtitle))
    , _badgeText(std::move(badgeText))
    , _priceText(std::move(priceText))
    , _imagePath(std::move(imagePath))
    , _gradientStartHex(std::move(gradientStartHex))
    , _gradientEndHex(std::move(gradientEndHex))
    , _linkedCategory(std::move(linkedCategory))
    , _isActive(isActive)
    , _mediaType(std::move(mediaType))
    , _transitionStyle(std::move(transitionStyle))
    , _titleAnimation(std::move(titleAnimation))
    , _durationSeconds(durationSeconds)
    , _overlayDarkness(overlayDarkness)
    , _linkedProductId(linkedProductId)
    , _mediaFit(std::move(mediaFit))
    , _mediaAlignment(std::move(mediaAlignment))
    , _badgeIcon(std::move(badgeIcon))
    , _priceIcon(std::move(priceIcon)) {}

KioskPromoBanner KioskPromoBanner::fromFields(const FieldMap &map) {
    using mapread::get;
    using mapread::optText;
    using mapread::textOr;
    // Kept in a variable because it is examined twice, first for absence and then for its text.
    const FieldValue id = get(map, keyId);
    // Held as 64 bits until after the clamp to 3..20. Narrowing to int first could wrap a huge
    // value into the range: 4294967301 would become 5, whereas clamping first gives 20.
    const qint64 duration = mapread::integerOr(get(map, keyDurationSeconds), 6, keyDurationSeconds);
    // Clamped below to 0..0.85, so 1.0 is stored as 0.85 and -0.2 as 0.
    const double darkness = mapread::numberOr(get(map, keyOverlayDarkness), 0.48, keyOverlayDarkness);
    return KioskPromoBanner(
        // A banner made on the master without an id still needs one that is
        // unique enough to tell it from its neighbours.
        mapread::isAbsent(id) ? QStringLiteral("banner_") + QString::number(ZelvoClock::nowMs())
                              : mapread::textForm(id),
        textOr(get(map, keyTitle), QString()), textOr(get(map, keySubtitle), QString()),
        textOr(get(map, keyBadgeText), QString()), textOr(get(map, keyPriceText), QString()),
        optText(get(map, keyImagePath)), textOr(get(map, keyGradientStartHex), QStringLiteral("#B91C1C")),
        textOr(get(map, keyGradientEndHex), QStringLiteral("#7F1D1D")), optText(get(map, keyLinkedCategory)),
        mapread::flagFalseOnlyForFalse(get(map, keyIsActive), true), textOr(get(map, keyMediaType), wordAuto),
        textOr(get(map, keyTransitionStyle), QStringLiteral("kenBurns")),
        textOr(get(map, keyTitleAnimation), QStringLiteral("slideUp")),
        int(std::clamp<qint64>(duration, 3, 20)), std::clamp(darkness, 0.0, 0.85),
        mapread::integerOrIntegerText(get(map, keyLinkedProductId)),
        _normalizeMediaFit(optText(get(map, keyMediaFit))),
        normalizedAlignment(optText(get(map, keyMediaAlignment))),
        _normalizeIconKey(optText(get(map, keyBadgeIcon)), wordAuto),
        _normalizeIconKey(optText(get(map, keyPriceIcon)), wordNone));
}

QJsonObject KioskPromoBanner::toMap() const {
    using mapread::orNull;
    // QJsonObject keeps its keys sorted, so the order of the inserts has no effect on the output.
    QJsonObject m;
    m.insert(keyId, _id);
    m.insert(keyTitle, _title);
    m.insert(keySubtitle, _subtitle);
    m.insert(keyBadgeText, _badgeText);
    m.insert(keyPriceText, _priceText);
    // An unset optional is written as an explicit null, so the key is present in every saved
    // banner.
    m.insert(keyImagePath, orNull(_imagePath));
    m.insert(keyGradientStartHex, _gradientStartHex);
    m.insert(keyGradientEndHex, _gradientEndHex);
    m.insert(keyLinkedCategory, orNull(_linkedCategory));
    m.insert(keyIsActive, _isActive);
    m.insert(keyMediaType, _mediaType);
    m.insert(keyTransitionStyle, _transitionStyle);
    m.insert(keyTitleAnimation, _titleAnimation);
    m.insert(keyDurationSeconds, _durationSeconds);
    m.insert(keyOverlayDarkness, _overlayDarkness);
    m.insert(keyLinkedProductId, orNull(_linkedProductId));
    m.insert(keyMediaFit, _mediaFit);
    m.insert(keyMediaAlignment, _mediaAlignment);
    m.insert(keyBadgeIcon, _badgeIcon);
    m.insert(keyPriceIcon, _priceIcon);
    return m;
}

std::optional<KioskBadgeIcon> KioskPromoBanner::resolveIconByKey(const QString &key) {
    // The two reserved words mean a choice rather than an icon, so they leave before the scan.
    if (key.isEmpty() || key == wordNone || key == wordAuto) return std::nullopt;
    for (const KioskBadgeIconOption &option : KioskBadgeIcons::options()) {
        if (option.key == key) return option.icon;
    }
    return std::nullopt;
}

// For example " bolt " is stored as "bolt", while "flame" gives the fallback because it is an enum
// name and not a key.
QString KioskPromoBanner::_normalizeIconKey(const std::optional<QString> &text, const QString &fallback) {
    if (!text) return fallback;
    const QString key = text->trimmed();
    if (key.isEmpty()) return fallback;
    // Must come before the lookup, which finds no icon for either word. Without this line an
    // explicit "none" for the badge would turn into its fallback "auto".
    if (key == wordAuto || key == wordNone) return key;
    // Tests whether a result exists, not its value, so flame passes although it is the enum's zero
    // member.
    if (resolveIconByKey(key)) return key;
    return fallback;
}

// Unlike icon keys, the text is not trimmed: " fill" gives "cover".
QString KioskPromoBanner::_normalizeMediaFit(const std::optional<QString> &text) {
    if (text && (*text == u"contain" || *text == u"fill" || *text == u"fitWidth" || *text == u"fitHeight" ||
                 *text == u"cover")) {
        return *text;
    }
    return QStringLiteral("cover");
}
