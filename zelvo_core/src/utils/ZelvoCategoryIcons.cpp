/*
 * Picks an icon by testing groups of keywords from top to bottom on a cleaned copy of the name and
 * returning at the first hit. It keeps no state, so calls do not affect one another.
 */
#include "ZelvoCategoryIcons.h"

#include "utils/KeywordMatch.h"

using keywordmatch::containsAny;

CategoryIcon ZelvoCategoryIcons::forCategory(const QString &name) {
    // The comparisons and keywords are in lower case, so " TOUS " has to become "tous" before it
    // can match.
    const QString t = name.trimmed().toLower();
    if (t.isEmpty() || t == u"tous" || t == u"all") return CategoryIcon::allCategories;

    // First match wins: the order below is part of the table.
    if (containsAny(t, {u"smartphone", u"téléphone", u"iphone"})) return CategoryIcon::smartphone;
    if (containsAny(t, {u"audio", u"casque", u"écouteur"})) return CategoryIcon::headphones;
    if (containsAny(t, {u"gaming", u"console", u"ps5"})) return CategoryIcon::gameController;
    if (containsAny(t, {u"montre", u"watch"})) return CategoryIcon::wristWatch;
    if (containsAny(t, {u"photo", u"vidéo", u"caméra"})) return CategoryIcon::photoCamera;
    if (containsAny(t, {u"réseau", u"wifi", u"smart home"})) return CategoryIcon::networkRouter;
    if (containsAny(t, {u"service", u"sav", u"réparation"})) return CategoryIcon::wrenchCircleOutlined;
    if (containsAny(t, {u"stockage", u"ssd", u"usb"})) return CategoryIcon::storageDrive;
    if (containsAny(t, {u"auto", u"voiture", u"support"})) return CategoryIcon::car;
    if (containsAny(t, {u"tablette", u"pc", u"ordinateur"})) return CategoryIcon::laptop;
    if (containsAny(t, {u"énergie", u"solaire", u"batterie"})) return CategoryIcon::lightningBolt;
    // "Chargeur batterie" does not get this far: "batterie" in the row above has already given the
    // lightning bolt.
    if (containsAny(t, {u"accessoire", u"câble", u"chargeur"})) return CategoryIcon::cablePlug;
    return CategoryIcon::restaurantMenu;
}
