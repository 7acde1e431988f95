/*
 * Checks how a restaurant's kiosk branding is read from JSON maps, filled in with defaults,
 * clamped, copied and written back. Most tests turn a JSON literal into a QJsonObject with obj(),
 * read it with fromMap and compare getters, while the round-trip tests also send toMap output
 * through fromMap again. Where a slot has a twin ending in _data, Qt Test calls the twin first and
 * then runs the slot once per row. A banner without an id gets one from the clock, so tests that
 * look at such an id pin ZelvoClock before reading. The rest of the file covers the lookup of
 * badge icons by key.
 */
#include "models/branding/KioskBadgeIcon.h"
#include "models/branding/KioskPromoBanner.h"
#include "models/branding/RestaurantVisualIdentity.h"
#include "utils/MapReader.h"
#include "utils/ZelvoClock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTest>

namespace {
// Text that isn't valid JSON gives a null document, and its object() is empty. A typo in a literal
// is therefore read as {} and ends up testing the defaults instead of stopping the test.
QJsonObject obj(const QString &json) { return QJsonDocument::fromJson(json.toUtf8()).object(); }

KioskPromoBanner banner(const QString &json) { return KioskPromoBanner::fromMap(obj(json)); }

// Keeps the order of the list, so comparing the result with a QStringList checks the order of the
// banners as well as which ones are present.
QStringList bannerIds(const RestaurantVisualIdentity &identity) {
    QStringList ids;
    for (const KioskPromoBanner &b : identity.promoBanners()) ids << b.id();
    return ids;
}

// Expected ids, in display order, wherever reading falls back to the built-in banners.
const QStringList builtInIds = {"promo_signature_menu", "promo_chef_special", "promo_fast_pickup"};
} // namespace

class TestVisualIdentity : public QObject {
    Q_OBJECT
private slots:
    // The comparison with defaults() alone would still pass if a default changed, since both sides
    // would change together. The literals below fix the actual values.
    void emptyMapIsDefaults() {
        const RestaurantVisualIdentity v = RestaurantVisualIdentity::fromMap({});
        QVERIFY(v == RestaurantVisualIdentity::defaults());
        // A null and an empty QString compare equal, so this accepts either one as "no brand
        // name".
        QCOMPARE(v.brandName(), QString());
        QCOMPARE(v.brandSlogan(), QString("Commandez facilement sur la borne et retirez au comptoir"));
        // The logo path is an optional: absent means no value at all, which is different from an
        // empty path.
        QVERIFY(!v.logoPath());
        QCOMPARE(v.primaryColorHex(), QString("#E11D48"));
        QCOMPARE(v.secondaryColorHex(), QString("#F59E0B"));
        QCOMPARE(v.cardBorderRadius(), 20.0);
        QCOMPARE(v.carouselIntervalSeconds(), qint64(5));
        QCOMPARE(v.attractOverlayOpacity(), 0.45);
        QCOMPARE(v.takeawayTitle(), QString("À EMPORTER"));
        QCOMPARE(v.upsellTitle(), QString("Complétez votre commande en un geste"));
        QCOMPARE(v.attractLayout(), QString("cinemaFullscreen"));
        QCOMPARE(v.tvTickerMessage(),
                 QString("Bienvenue • Suivez l'avancement de votre commande à l'écran et "
                         "présentez votre ticket au comptoir."));
        QVERIFY(v.showAttractCarousel() && v.showCatalogTopBanner() && v.showCaloriesOrPrepTime() &&
                v.upsellEnabled() && v.showBrandNameUnderLogo() && v.tvUseBrandIdentity());
        QVERIFY(v.categoryEmojis().isEmpty() && v.categorySubtitles().isEmpty() &&
                v.productBadges().isEmpty());
        QCOMPARE(bannerIds(v), builtInIds);
    }

    void builtInBanners() {
        // The size is compared before any indexing. A failed QCOMPARE leaves the slot, so b[1] and
        // b[2] are never reached on a shorter list.
        const QList<KioskPromoBanner> &b = RestaurantVisualIdentity::defaultPromoBanners();
        QCOMPARE(b.size(), 3);
        QCOMPARE(b[1].title(), QString("CRÉATION DU CHEF"));
        QCOMPARE(b[1].badgeText(), QString("NOUVEAUTÉ"));
        QCOMPARE(b[1].priceText(), QString("Édition Limitée"));
        QCOMPARE(b[1].gradientStartHex(), QString("#EA580C"));
        QCOMPARE(b[1].gradientEndHex(), QString("#7C2D12"));
        QCOMPARE(b[2].transitionStyle(), QString("slide"));
        QCOMPARE(b[2].titleAnimation(), QString("shimmer"));
        QCOMPARE(
            b[0].subtitle(),
            QString("Préparé à la commande avec ingrédients frais, accompagnement croustillant et boisson"));
        // Values the three built-in banners have in common. None of them carries an image, a
        // category or a product link.
        for (const KioskPromoBanner &x : b) {
            QVERIFY(x.isActive());
            QCOMPARE(x.mediaType(), QString("auto"));
            QCOMPARE(x.durationSeconds(), 6);
            QCOMPARE(x.overlayDarkness(), 0.48);
            QCOMPARE(x.mediaFit(), QString("cover"));
            QCOMPARE(x.mediaAlignment(), QString("center"));
            QCOMPARE(x.badgeIcon(), QString("auto"));
            QCOMPARE(x.priceIcon(), QString("none"));
            QVERIFY(!x.imagePath() && !x.linkedCategory() && !x.linkedProductId());
        }
    }

    // The fallback depends on the raw JSON value, not on how many banners come out of it. An
    // absent key, an empty list or a non-list gives the built-ins, but a list with entries of
    // which none is a map gives no banners at all.
    void bannerList_data() {
        QTest::addColumn<QString>("map");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("absent") << R"({})" << builtInIds;
        QTest::newRow("empty list") << R"({"promo_banners":[]})" << builtInIds;
        QTest::newRow("not a list") << R"({"promo_banners":"promo"})" << builtInIds;
        QTest::newRow("list of texts: none") << R"({"promo_banners":["a","b"]})" << QStringList{};
        // The 7 is skipped without disturbing its neighbours, and b2 stays ahead of b1, so the ids
        // are not sorted.
        QTest::newRow("maps kept in order")
            << R"({"promo_banners":[{"id":"b2"},7,{"id":"b1"}]})" << QStringList{"b2", "b1"};
        // The number in the id is the instant pinned in bannerList(), in milliseconds. Changing
        // one means changing the other.
        QTest::newRow("missing id from the clock")
            << R"({"promo_banners":[{"title":"Été"}]})" << QStringList{"banner_1715353200000"};
    }
    void bannerList() {
        QFETCH(QString, map);
        QFETCH(QStringList, ids);
        // Must come before fromMap, because the id is taken from the clock while the map is read.
        ZelvoClock::Pin pin(QDateTime::fromMSecsSinceEpoch(1715353200000));
        QCOMPARE(bannerIds(RestaurantVisualIdentity::fromMap(obj(map))), ids);
    }

    // Fixes the defaults of a banner read from a map, which are not those of the built-in ones:
    // the gradient here starts at #B91C1C, while the second built-in starts at #EA580C. The pinned
    // instant ends in 123 to show that the id keeps its milliseconds.
    void bannerOfTitleOnly() {
        ZelvoClock::Pin pin(QDateTime::fromMSecsSinceEpoch(1715353200123));
        const KioskPromoBanner b = banner(R"({"title":"Été"})");
        QCOMPARE(b.id(), QString("banner_1715353200123"));
        QCOMPARE(b.title(), QString("Été"));
        QVERIFY(b.isActive());
        QCOMPARE(b.durationSeconds(), 6);
        QCOMPARE(b.overlayDarkness(), 0.48);
        QCOMPARE(b.gradientStartHex(), QString("#B91C1C"));
        QCOMPARE(b.gradientEndHex(), QString("#7F1D1D"));
        QCOMPARE(b.transitionStyle(), QString("kenBurns"));
        QCOMPARE(b.titleAnimation(), QString("slideUp"));
        QCOMPARE(b.mediaFit(), QString("cover"));
        QCOMPARE(b.mediaAlignment(), QString("center"));
        QCOMPARE(b.badgeIcon(), QString("auto"));
        QCOMPARE(b.priceIcon(), QString("none"));
    }

    // Out-of-range numbers are pulled to the nearest bound and never rejected: a duration of 1
    // becomes 3 and 60 becomes 20, a darkness of -0.2 becomes 0 and 1 becomes 0.85.
    void clamps_data() {
        QTest::addColumn<QString>("map");
        QTest::addColumn<int>("duration");
        QTest::addColumn<double>("darkness");
        QTest::newRow("defaults") << R"({})" << 6 << 0.48;
        QTest::newRow("low") << R"({"duration_seconds":1,"overlay_darkness":-0.2})" << 3 << 0.0;
        QTest::newRow("high") << R"({"duration_seconds":60,"overlay_darkness":1})" << 20 << 0.85;
        // The fraction is cut off, not rounded: 7.9 gives 7, where rounding would give 8.
        QTest::newRow("real truncated") << R"({"duration_seconds":7.9,"overlay_darkness":0.5})" << 7 << 0.5;
        // 1e300 fits no integer type, and converting such a double directly is undefined in C++.
        // The result still has to be the upper bound, 20.
        QTest::newRow("huge") << R"({"duration_seconds":1e300})" << 20 << 0.48;
    }
    void clamps() {
        QFETCH(QString, map);
        QFETCH(int, duration);
        QFETCH(double, darkness);
        const KioskPromoBanner b = banner(map);
        QCOMPARE(b.durationSeconds(), duration);
        QCOMPARE(b.overlayDarkness(), darkness);
    }

    // The opacity is clamped to 0 and 0.85 like a banner's darkness, but the interval and the
    // radius are taken as sent, even when negative or zero.
    void identityNumbers() {
        QCOMPARE(RestaurantVisualIdentity::fromMap(obj(R"({"attract_overlay_opacity":0.9})"))
                     .attractOverlayOpacity(),
                 0.85);
        QCOMPARE(RestaurantVisualIdentity::fromMap(obj(R"({"attract_overlay_opacity":-1})"))
                     .attractOverlayOpacity(),
                 0.0);
        const RestaurantVisualIdentity v = RestaurantVisualIdentity::fromMap(
            obj(R"({"carousel_interval_seconds":-3.7,"card_border_radius":0})"));
        // Truncation goes towards zero, so -3.7 gives -3; rounding down would give -4. The
        // negative value is kept.
        QCOMPARE(v.carouselIntervalSeconds(), qint64(-3));
        // A radius of 0 is a real setting and must not be mistaken for a missing one, which would
        // give 20.
        QCOMPARE(v.cardBorderRadius(), 0.0);
    }

    // A number field holding another type throws instead of taking its default, even when the text
    // looks like a number. The last two rows show that one bad banner makes the reading of the
    // whole identity fail.
    void readFailures_data() {
        QTest::addColumn<QString>("map");
        QTest::newRow("interval text") << R"({"carousel_interval_seconds":"5"})";
        QTest::newRow("radius text") << R"({"card_border_radius":"20"})";
        QTest::newRow("opacity bool") << R"({"attract_overlay_opacity":true})";
        QTest::newRow("banner duration text") << R"({"promo_banners":[{"duration_seconds":"6"}]})";
        QTest::newRow("banner darkness text") << R"({"promo_banners":[{"overlay_darkness":"0.4"}]})";
    }
    void readFailures() {
        QFETCH(QString, map);
        QVERIFY_THROWS_EXCEPTION(MapReadError, RestaurantVisualIdentity::fromMap(obj(map)));
    }

    // The same JSON value is read by two different rules. The identity switches go off only for a
    // real false, so 0 leaves them on, while a banner's is_active goes off for a numeric zero too.
    // Texts and null leave both on.
    void switches_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("identityOn");
        QTest::addColumn<bool>("bannerActive");
        QTest::newRow("false") << "false" << false << false;
        QTest::newRow("0") << "0" << true << false;
        QTest::newRow("0.0") << "0.0" << true << false;
        QTest::newRow("text false") << "\"false\"" << true << true;
        QTest::newRow("text 0") << "\"0\"" << true << true;
        QTest::newRow("1") << "1" << true << true;
        QTest::newRow("null") << "null" << true << true;
    }
    void switches() {
        QFETCH(QString, value);
        QFETCH(bool, identityOn);
        QFETCH(bool, bannerActive);
        // The value goes in as raw JSON, replacing both %1 marks. That is why the text rows bring
        // their own quotes.
        const RestaurantVisualIdentity v = RestaurantVisualIdentity::fromMap(
            obj(QString(R"({"show_attract_carousel":%1,"tv_use_brand_identity":%1})").arg(value)));
        QCOMPARE(v.showAttractCarousel(), identityOn);
        QCOMPARE(v.tvUseBrandIdentity(), identityOn);
        // This key is not in the map, so it must keep its default whatever the other two switches
        // do.
        QVERIFY(v.upsellEnabled());
        QCOMPARE(banner(QString(R"({"is_active":%1})").arg(value)).isActive(), bannerActive);
    }

    // Each word field has its own matching rule and its own fallback. Fit falls back to cover,
    // alignment to center, badge icon to auto and price icon to none.
    void bannerWords_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fit cover in capitals") << "media_fit"
                                               << "\"COVER\""
                                               << "cover";
        // The capital W survives, so an accepted fit is not written back in lower case.
        QTest::newRow("fit fitWidth kept") << "media_fit"
                                           << "\"fitWidth\""
                                           << "fitWidth";
        QTest::newRow("fit contain") << "media_fit"
                                     << "\"contain\""
                                     << "contain";
        // Blanks count here: " fill" is not a known fit and falls back to cover, whereas the badge
        // icon below ignores blanks around its word.
        QTest::newRow("fit not trimmed") << "media_fit"
                                         << "\" fill\""
                                         << "cover";
        QTest::newRow("fit number") << "media_fit"
                                    << "3"
                                    << "cover";
        // Alignment is case-sensitive: "Top" is unknown and gives center, not top.
        QTest::newRow("alignment Top") << "media_alignment"
                                       << "\"Top\""
                                       << "center";
        QTest::newRow("alignment bottom") << "media_alignment"
                                          << "\"bottom\""
                                          << "bottom";
        QTest::newRow("badge fire with blanks") << "badge_icon"
                                                << "\"  fire \""
                                                << "fire";
        // Only blanks are forgiven for icons, not case: "  fire " is read as fire, but "Fire"
        // falls back to auto.
        QTest::newRow("badge Fire") << "badge_icon"
                                    << "\"Fire\""
                                    << "auto";
        QTest::newRow("badge empty") << "badge_icon"
                                     << "\"\""
                                     << "auto";
        QTest::newRow("badge unknown") << "badge_icon"
                                       << "\"flamme\""
                                       << "auto";
        QTest::newRow("badge none") << "badge_icon"
                                    << "\" none\""
                                    << "none";
        QTest::newRow("badge diamond") << "badge_icon"
                                       << "\"diamond\""
                                       << "diamond";
        // The unknown word used for the badge above gives none here instead of auto, so the two
        // icon fields can't share one fallback.
        QTest::newRow("price unknown") << "price_icon"
                                       << "\"flamme\""
                                       << "none";
        QTest::newRow("price auto") << "price_icon"
                                    << "\"auto\""
                                    << "auto";
        QTest::newRow("price sell") << "price_icon"
                                    << "\"sell\""
                                    << "sell";
        QTest::newRow("price AUTO") << "price_icon"
                                    << "\"AUTO\""
                                    << "none";
    }
    void bannerWords() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        // The two-argument arg() fills both marks in one pass, and the value goes in unquoted so
        // that the 3 of the "fit number" row stays a JSON number.
        const QJsonObject m = obj(QString(R"({"%1":%2})").arg(key, value));
        // Going through toMap lets one slot look up all four fields by their JSON key, and checks
        // the written word along with the read one.
        const QJsonObject written = KioskPromoBanner::fromMap(m).toMap();
        QCOMPARE(written.value(key).toString(), expected);
    }

    void textMaps() {
        const RestaurantVisualIdentity v = RestaurantVisualIdentity::fromMap(obj(
            R"({"category_emojis":{"Burgers":"🍔","Vide":"","Nul":null,"Num":5},"category_subtitles":["x"]})"));
        // An empty text is kept, a null entry is dropped and the number 5 becomes the text "5".
        // The subtitles are sent as a list, which gives an empty map and no exception.
        const QMap<QString, QString> expected{{"Burgers", "🍔"}, {"Vide", ""}, {"Num", "5"}};
        QCOMPARE(v.categoryEmojis(), expected);
        QVERIFY(v.categorySubtitles().isEmpty());
    }

    void productBadges() {
        const RestaurantVisualIdentity v = RestaurantVisualIdentity::fromMap(
            obj(R"({"product_badges":{"12":"Nouveau","x":"Top","13":"","14":null," 15 ":"  ","16":7}})"));
        // Keys must read as integers, so " 15 " becomes 15 and "x" is dropped. Unlike the emojis
        // above, an empty badge is dropped as well, but one made of blanks is kept because the
        // text is not trimmed.
        const QMap<qint64, QString> expected{{12, "Nouveau"}, {15, "  "}, {16, "7"}};
        QCOMPARE(v.productBadges(), expected);
        const QJsonObject written = v.toMap().value("product_badges").toObject();
        // Keys are written back from the integer, so the blanks around 15 are gone.
        QCOMPARE(written, obj(R"({"12":"Nouveau","15":"  ","16":"7"})"));
        QVERIFY(
            RestaurantVisualIdentity::fromMap(obj(R"({"product_badges":[1]})")).productBadges().isEmpty());
    }

    void roundTrip() {
        // The values differ from the defaults, so a key lost in writing or reading would come back
        // as its default and break the equality below.
        const RestaurantVisualIdentity v = RestaurantVisualIdentity::fromMap(obj(
            R"({"brand_name":"Chez Nour","logo_path":"media/logo.png","card_border_radius":12.5,)"
            R"("show_catalog_top_banner":false,"carousel_interval_seconds":9,"upsell_category":"Boissons",)"
            R"("attract_background_image_path":"media/bg.jpg","attract_overlay_opacity":0.3,)"
            R"("category_emojis":{"Plats":"🍲"},"category_subtitles":{"Plats":"Faits maison"},)"
            R"("product_badges":{"3":"Top"},)"
            R"("promo_banners":[{"id":"b1","title":"Été","image_path":"media/ete.mp4","linked_category":"Glaces",)"
            R"("linked_product_id":"8","is_active":0,"duration_seconds":10,"overlay_darkness":0.25,)"
            R"("media_fit":"fill","media_alignment":"top","badge_icon":"icecream","price_icon":"sell"}]})"));
        const QJsonObject map = v.toMap();
        // Fixes the number of keys written for an identity and for a banner. A field added to
        // either toMap changes these totals.
        QCOMPARE(map.size(), 36);
        QCOMPARE(map.value("promo_banners").toArray().at(0).toObject().size(), 20);
        QCOMPARE(map.value("upsell_category").toString(), QString("Boissons"));
        QVERIFY(RestaurantVisualIdentity::fromMap(map) == v);
        QVERIFY(RestaurantVisualIdentity::fromMap(RestaurantVisualIdentity::defaults().toMap()) ==
                RestaurantVisualIdentity::defaults());

        // Optional fields left out are written as null.
        const QJsonObject defaultsMap = RestaurantVisualIdentity::defaults().toMap();
        // A missing key gives an undefined value, for which isNull() is false. The key therefore
        // has to be present and hold null.
        QVERIFY(defaultsMap.value("logo_path").isNull());
        QVERIFY(defaultsMap.value("promo_banners")
                    .toArray()
                    .at(0)
                    .toObject()
                    .value("linked_product_id")
                    .isNull());

        // The JSON text holds the same map, with accents as themselves.
        const QString text = v.toJsonText();
        QCOMPARE(QJsonDocument::fromJson(text.toUtf8()).object(), map);
        QVERIFY(text.contains(QStringLiteral("À EMPORTER")));
    }

    // An identity without banners does not survive a round trip: [1] is read as no banners, yet
    // reading the written map brings the built-ins back. Equality after a round trip needs at
    // least one banner.
    void roundTripWithoutBannersGivesBuiltIns() {
        const RestaurantVisualIdentity none =
            RestaurantVisualIdentity::fromMap(obj(R"({"promo_banners":[1]})"));
        QVERIFY(none.promoBanners().isEmpty());
        QCOMPARE(bannerIds(RestaurantVisualIdentity::fromMap(none.toMap())), builtInIds);
    }

    void copyWithReplacesOnlyGivenFields() {
        const RestaurantVisualIdentity read = RestaurantVisualIdentity::fromMap(
            obj(R"({"brand_name":"A","logo_path":"l.png","brand_slogan":"S"})"));
        const KioskPromoBanner own = banner(R"({"id":"demo_1","title":"Démo"})");
        // Designated initializers must follow the order in which the struct declares its fields.
        // The banner list is replaced as a whole, so the three built-ins give way to demo_1 alone.
        const RestaurantVisualIdentity v = read.copyWith({.brandName = QStringLiteral("Démo"),
                                                          .primaryColorHex = QStringLiteral("#112233"),
                                                          .promoBanners = QList<KioskPromoBanner>{own}});
        QCOMPARE(v.brandName(), QString("Démo"));
        QCOMPARE(v.primaryColorHex(), QString("#112233"));
        QCOMPARE(bannerIds(v), QStringList{"demo_1"});
        QCOMPARE(v.brandSlogan(), QString("S"));
        QCOMPARE(v.logoPath(), std::optional<QString>("l.png"));
        QCOMPARE(v.secondaryColorHex(), read.secondaryColorHex());
        QVERIFY(read.copyWith({}) == read);
    }

    // The lookup takes the key exactly as given, without trimming or changing case. The words auto
    // and none are valid in a banner field but have no icon of their own.
    void resolveIconByKey_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("icon"); // -1 for none
        QTest::newRow("fire") << "fire" << int(KioskBadgeIcon::flame);
        QTest::newRow("diamond") << "diamond" << int(KioskBadgeIcon::diamond);
        QTest::newRow("fastfood") << "fastfood" << int(KioskBadgeIcon::burgerWithDrink);
        QTest::newRow("auto") << "auto" << -1;
        QTest::newRow("none") << "none" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("FIRE") << "FIRE" << -1;
        QTest::newRow("not trimmed") << " fire" << -1;
    }
    void resolveIconByKey() {
        QFETCH(QString, key);
        QFETCH(int, icon);
        const std::optional<KioskBadgeIcon> found = KioskPromoBanner::resolveIconByKey(key);
        // The optional is flattened to an int to match the column, with -1 for no icon. This
        // relies on no enumerator having the value -1.
        QCOMPARE(found ? int(*found) : -1, icon);
    }

    void iconTable() {
        const QList<KioskBadgeIconOption> &options = KioskBadgeIcons::options();
        QCOMPARE(options.size(), 52);
        // Sets drop duplicates, so reaching 52 in both means that no key and no icon appears twice
        // in the table.
        QSet<QString> keys;
        QSet<int> icons;
        QMap<QString, int> perGroup;
        for (const KioskBadgeIconOption &o : options) {
            keys.insert(o.key);
            icons.insert(int(o.icon));
            ++perGroup[o.group];
            // Each key has to lead back to the icon of its own row, which ties the lookup to this
            // table.
            QCOMPARE(KioskPromoBanner::resolveIconByKey(o.key), std::optional<KioskBadgeIcon>(o.icon));
            QVERIFY(!KioskBadgeIcons::name(o.icon).isEmpty());
        }
        QCOMPARE(keys.size(), 52);
        QCOMPARE(icons.size(), 52);
        // The group counts add up to the 52 options: 10 + 12 + 10 + 10 + 10. An option added or
        // moved changes a count here.
        const QMap<QString, int> expectedGroups{
            {"Promos", 10}, {"Plats", 12}, {"Boissons", 10}, {"Service", 10}, {"Qualité", 10}};
        QCOMPARE(perGroup, expectedGroups);
        // Labels are checked by position, so reordering the table fails here even when its content
        // is unchanged.
        QCOMPARE(options.first().label, QString("Star / Chaud"));
        QCOMPARE(options.at(39).label, QString("Cœur"));
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestVisualIdentity)
#include "tst_visualidentity.moc"
