#include "HospitalityCulinaryArt.h"

#include "utils/KeywordMatch.h"
#include "utils/ZelvoCategoryIcons.h"

using keywordmatch::containsAny;
using keywordmatch::containsAsciiWord;

// Keywords are matched on the lower-cased name as it is (not trimmed) and
// accents count: "entrée" does not match "entree" unless both are listed. The
// order of the tests is the precedence: the first match decides.

quint32 HospitalityCulinaryArt::accentForCategory(const QString &name) {
    const QString t = name.toLower();
    if (containsAny(t, {u"burger", u"smash", u"menu"})) return amber;
    if (containsAny(t, {u"pizza", u"grill", u"viande"})) return red;
    if (containsAny(t, {u"taco", u"wrap", u"snack"})) return orange;
    if (containsAny(t, {u"salade", u"poke", u"entrée"})) return green;
    if (containsAny(t, {u"boisson", u"eau", u"poisson"})) return skyBlue;
    if (containsAny(t, {u"café", u"cafe", u"bakery"})) return brown;
    if (containsAny(t, {u"dessert", u"glace", u"pâtiss"})) return violet;
    return blue;
}

CategoryIcon HospitalityCulinaryArt::iconForCategory(const QString &name) {
    const QString t = name.toLower();
    if (t.isEmpty() || t == u"tous" || t == u"all") return CategoryIcon::allCategories;

    if (containsAny(t, {u"burger", u"smash", u"sandwich"})) return CategoryIcon::burger;
    if (containsAny(t, {u"pizza", u"italien", u"pasta"})) return CategoryIcon::pizzaSlice;
    if (containsAny(t, {u"taco", u"wrap", u"shawarma", u"panini", u"kebab", u"burrito"}))
        return CategoryIcon::kebabSkewer;
    if (containsAny(t, {u"café", u"cafe", u"coffee", u"thé", u"petit-déj", u"bakery", u"boulangerie"}))
        return CategoryIcon::coffeeCup;
    if (containsAny(t, {u"boisson", u"soda", u"jus", u"cocktail"}) || containsAsciiWord(t, u"bar"))
        return CategoryIcon::cocktailGlass;
    // "gâteau" ends in "eau": cakes must be claimed before water is.
    if (t.contains(u"gâteau")) return CategoryIcon::iceCreamCone;
    if (t.contains(u"eau")) return CategoryIcon::cocktailGlass;
    if (containsAny(t, {u"dessert", u"glace", u"pâtiss", u"patiss", u"sucré", u"tiramisu"}))
        return CategoryIcon::iceCreamCone;
    if (containsAny(t, {u"salade", u"poke", u"healthy", u"bowl", u"végé", u"vegan"}))
        return CategoryIcon::noodleBowl;
    if (containsAny(t, {u"viande", u"grill", u"steak", u"bbq", u"poulet", u"rotisserie"}))
        return CategoryIcon::outdoorGrill;
    if (containsAny(t, {u"poisson", u"mer", u"sushi", u"seafood"})) return CategoryIcon::fishSetMeal;
    if (containsAny(t, {u"menu", u"formule", u"combo", u"box"})) return CategoryIcon::burgerMeal;
    if (containsAny(t, {u"entrée", u"entree", u"soupe"})) return CategoryIcon::soupPot;
    if (containsAny(t, {u"frite", u"snack", u"tapas"})) return CategoryIcon::tapasPlates;

    // No dish named: the shop table decides, on the name as it was given.
    return ZelvoCategoryIcons::forCategory(name);
}
