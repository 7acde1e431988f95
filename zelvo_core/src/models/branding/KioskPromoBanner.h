#pragma once

#include "utils/FieldValue.h"

#include "models/branding/KioskBadgeIcon.h"

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <optional>

// One rotating promotional banner of the self-order kiosk and the TV board.
// The waiter terminal only carries it as part of the restaurant's identity.
class KioskPromoBanner {
public:
    // Takes every field as given, with no reading rule applied (the demo
    // identity is built this way).
    KioskPromoBanner(QString id, QString title, QString subtitle, QString badgeText, QString priceText,
                     std::optional<QString> imagePath, QString gradientStartHex, QString gradientEndHex,
                     std::optional<QString> linkedCategory, bool isActive, QString mediaType,
                     QString transitionStyle, QString titleAnimation, int durationSeconds,
                     double overlayDarkness, std::optional<qint64> linkedProductId, QString mediaFit,
                     QString mediaAlignment, QString badgeIcon, QString priceIcon);

    // Throws MapReadError when duration_seconds or overlay_darkness is not a
    // number. A missing id becomes "banner_" and the clock's milliseconds;
    // the duration is kept within 3..20 s and the darkness within 0..0.85;
    // unknown media fits, alignments and icon keys fall back.
    static KioskPromoBanner fromMap(const QJsonObject &map) { return fromFields(map); }
    // The one reader, over either reader's view of the map.
    static KioskPromoBanner fromFields(const FieldMap &map);
    // The 20 keys with the values as held, none as null.
    QJsonObject toMap() const;

    // The icon of a key of the badge icon table; none for "", "auto", "none"
    // and any key not in the table (compared exactly).
    static std::optional<KioskBadgeIcon> resolveIconByKey(const QString &key);

    const QString &id() const { return _id; }
    const QString &title() const { return _title; }
    const QString &subtitle() const { return _subtitle; }
    const QString &badgeText() const { return _badgeText; }
    // Free text shown in the price spot, not a number.
    const QString &priceText() const { return _priceText; }
    const std::optional<QString> &imagePath() const { return _imagePath; }
    const QString &gradientStartHex() const { return _gradientStartHex; }
    const QString &gradientEndHex() const { return _gradientEndHex; }
    const std::optional<QString> &linkedCategory() const { return _linkedCategory; }
    bool isActive() const { return _isActive; }
    const QString &mediaType() const { return _mediaType; }
    const QString &transitionStyle() const { return _transitionStyle; }
    const QString &titleAnimation() const { return _titleAnimation; }
    int durationSeconds() const { return _durationSeconds; }
    double overlayDarkness() const { return _overlayDarkness; }
    std::optional<qint64> linkedProductId() const { return _linkedProductId; }
    const QString &mediaFit() const { return _mediaFit; }
    const QString &mediaAlignment() const { return _mediaAlignment; }
    // A key of the badge icon table, "auto" or "none".
    const QString &badgeIcon() const { return _badgeIcon; }
    const QString &priceIcon() const { return _priceIcon; }

    friend bool operator==(const KioskPromoBanner &, const KioskPromoBanner &) = default;

private:
    // The trimmed text when it is "auto", "none" or a key of the table;
    // otherwise (none, blank, unknown) the fallback.
    static QString _normalizeIconKey(const std::optional<QString> &text, const QString &fallback);
    // "contain", "fill", "fitWidth", "fitHeight" or "cover" exactly; anything
    // else gives "cover".
    static QString _normalizeMediaFit(const std::optional<QString> &text);

    QString _id;
    QString _title;
    QString _subtitle;
    QString _badgeText;
    QString _priceText;
    std::optional<QString> _imagePath;
    QString _gradientStartHex;
    QString _gradientEndHex;
    std::optional<QString> _linkedCategory;
    bool _isActive;
    QString _mediaType;
    QString _transitionStyle;
    QString _titleAnimation;
    int _durationSeconds;
    double _overlayDarkness;
    std::optional<qint64> _linkedProductId;
    QString _mediaFit;
    QString _mediaAlignment;
    QString _badgeIcon;
    QString _priceIcon;
};
