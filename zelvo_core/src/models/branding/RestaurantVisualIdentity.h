#pragma once

#include "utils/FieldValue.h"

#include "models/branding/KioskPromoBanner.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QtGlobal>

#include <optional>

// The restaurant's brand as the master defines it for every screen of the
// suite: names, logo, colours, kiosk and TV texts and layouts, promotional
// banners, per-category emojis and subtitles, per-product badges. The waiter
// terminal shows only the brand name; the rest is carried whole so that the
// shared record always holds the master's full identity. Colours are the
// master's "#RRGGBB" texts, kept as they came.
class RestaurantVisualIdentity {
public:
    struct Changes {
        std::optional<QString> brandName = {};
        std::optional<QString> brandSlogan = {};
        std::optional<QString> primaryColorHex = {};
        std::optional<QString> secondaryColorHex = {};
        std::optional<QList<KioskPromoBanner>> promoBanners = {};
        std::optional<QString> tvTickerMessage = {};
    };

    // Every field at its default, with the three built-in banners.
    RestaurantVisualIdentity() = default;

    // The identity the client starts with; equal to the reading of an empty map.
    static const RestaurantVisualIdentity &defaults();
    // The built-in banners shown until the master sends its own.
    static const QList<KioskPromoBanner> &defaultPromoBanners();

    // Throws MapReadError when card_border_radius, carousel_interval_seconds
    // or attract_overlay_opacity is not a number, or when a banner fails to
    // read. Keys not listed are ignored.
    static RestaurantVisualIdentity fromMap(const QJsonObject &map) { return fromFields(map); }
    // The one reader, over either reader's view of the map.
    static RestaurantVisualIdentity fromFields(const FieldMap &map);
    // The 36 keys; product badges under their ids as decimal texts.
    QJsonObject toMap() const;
    // toMap as compact JSON text.
    QString toJsonText() const;
    RestaurantVisualIdentity copyWith(const Changes &changes) const;

    const QString &brandName() const { return _brandName; }
    const QString &brandSlogan() const { return _brandSlogan; }
    const std::optional<QString> &logoPath() const { return _logoPath; }
    const QString &presetId() const { return _presetId; }
    const QString &primaryColorHex() const { return _primaryColorHex; }
    const QString &secondaryColorHex() const { return _secondaryColorHex; }
    const QString &backgroundStyle() const { return _backgroundStyle; }
    double cardBorderRadius() const { return _cardBorderRadius; }
    const QString &welcomeHeadline() const { return _welcomeHeadline; }
    const QString &ctaButtonText() const { return _ctaButtonText; }
    const QString &dineInTitle() const { return _dineInTitle; }
    const QString &dineInSubtitle() const { return _dineInSubtitle; }
    const QString &takeawayTitle() const { return _takeawayTitle; }
    const QString &takeawaySubtitle() const { return _takeawaySubtitle; }
    bool showAttractCarousel() const { return _showAttractCarousel; }
    bool showCatalogTopBanner() const { return _showCatalogTopBanner; }
    // Not bounded: the kiosk decides what it does with odd values.
    qint64 carouselIntervalSeconds() const { return _carouselIntervalSeconds; }
    const QList<KioskPromoBanner> &promoBanners() const { return _promoBanners; }
    const QMap<QString, QString> &categoryEmojis() const { return _categoryEmojis; }
    const QMap<QString, QString> &categorySubtitles() const { return _categorySubtitles; }
    const QMap<qint64, QString> &productBadges() const { return _productBadges; }
    bool showCaloriesOrPrepTime() const { return _showCaloriesOrPrepTime; }
    bool upsellEnabled() const { return _upsellEnabled; }
    const QString &upsellTitle() const { return _upsellTitle; }
    const std::optional<QString> &upsellCategory() const { return _upsellCategory; }
    const QString &logoFrameStyle() const { return _logoFrameStyle; }
    const QString &logoScale() const { return _logoScale; }
    bool showBrandNameUnderLogo() const { return _showBrandNameUnderLogo; }
    const QString &attractLayout() const { return _attractLayout; }
    const QString &kioskMenuLayout() const { return _kioskMenuLayout; }
    const QString &typographyStyle() const { return _typographyStyle; }
    const QString &ctaButtonStyle() const { return _ctaButtonStyle; }
    const std::optional<QString> &attractBackgroundImagePath() const { return _attractBackgroundImagePath; }
    // Within 0..0.85.
    double attractOverlayOpacity() const { return _attractOverlayOpacity; }
    bool tvUseBrandIdentity() const { return _tvUseBrandIdentity; }
    const QString &tvTickerMessage() const { return _tvTickerMessage; }

    friend bool operator==(const RestaurantVisualIdentity &, const RestaurantVisualIdentity &) = default;

private:
    QString _brandName;
    QString _brandSlogan = QStringLiteral("Commandez facilement sur la borne et retirez au comptoir");
    std::optional<QString> _logoPath;
    QString _presetId = QStringLiteral("burger_red_gold");
    QString _primaryColorHex = QStringLiteral("#E11D48");
    QString _secondaryColorHex = QStringLiteral("#F59E0B");
    QString _backgroundStyle = QStringLiteral("warm_dark");
    double _cardBorderRadius = 20;
    QString _welcomeHeadline = QStringLiteral("BIENVENUE");
    QString _ctaButtonText = QStringLiteral("TOUCHER POUR COMMANDER");
    QString _dineInTitle = QStringLiteral("SUR PLACE");
    QString _dineInSubtitle = QStringLiteral("Service à table ou sur plateau");
    QString _takeawayTitle = QStringLiteral("À EMPORTER");
    QString _takeawaySubtitle = QStringLiteral("Commande emballée prête à partir");
    bool _showAttractCarousel = true;
    bool _showCatalogTopBanner = true;
    qint64 _carouselIntervalSeconds = 5;
    QList<KioskPromoBanner> _promoBanners = defaultPromoBanners();
    QMap<QString, QString> _categoryEmojis;
    QMap<QString, QString> _categorySubtitles;
    QMap<qint64, QString> _productBadges;
    bool _showCaloriesOrPrepTime = true;
    bool _upsellEnabled = true;
    QString _upsellTitle = QStringLiteral("Complétez votre commande en un geste");
    std::optional<QString> _upsellCategory;
    QString _logoFrameStyle = QStringLiteral("none");
    QString _logoScale = QStringLiteral("large");
    bool _showBrandNameUnderLogo = true;
    QString _attractLayout = QStringLiteral("cinemaFullscreen");
    QString _kioskMenuLayout = QStringLiteral("leftRail");
    QString _typographyStyle = QStringLiteral("modern");
    QString _ctaButtonStyle = QStringLiteral("solid");
    std::optional<QString> _attractBackgroundImagePath;
    double _attractOverlayOpacity = 0.45;
    bool _tvUseBrandIdentity = true;
    QString _tvTickerMessage =
        QStringLiteral("Bienvenue • Suivez l'avancement de votre commande à l'écran et "
                       "présentez votre ticket au comptoir.");
};
