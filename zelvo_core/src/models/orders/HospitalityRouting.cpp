#include "models/orders/HospitalityRouting.h"

#include "utils/KeywordMatch.h"

using keywordmatch::containsAny;

namespace {

// White space as the master's pattern language sees it (not only ASCII);
// word boundaries stay ASCII-only, so accented letters are separators.
QString whiteSpaceRun() {
    return QStringLiteral("[\\s\\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}"
                          "\\x{205F}\\x{3000}\\x{FEFF}]+");
}

QString teaKinds() { return QStringLiteral("(?:vert|noir|menthe|glac|chaud|citron|infus|marocain|à|a)"); }

// "the" followed by a tea kind, as an English-spelled menu line writes it.
const QRegularExpression &spelledTeaPattern() {
    static const QRegularExpression re(QStringLiteral("\\bthe") + whiteSpaceRun() + teaKinds() +
                                       QStringLiteral("\\b"));
    return re;
}

// "eau" counts unless it is only the end of "gâteau" / "gateau".
bool containsWater(const QString &text) {
    static const QString cakeAccented = QStringLiteral("gâteau");
    static const QString cake = QStringLiteral("gateau");
    for (qsizetype at = text.indexOf(u"eau"); at >= 0; at = text.indexOf(u"eau", at + 1)) {
        const qsizetype start = at - 3;
        if (start >= 0) {
            const QStringView word = QStringView(text).mid(start, 6);
            if (word == cakeAccented || word == cake) continue;
        }
        return true;
    }
    return false;
}

} // namespace

CourseType HospitalityRouting::inferCourseForProduct(const Product &product) {
    const QString course = product.defaultCourse().value_or(QString()).trimmed();
    if (!course.isEmpty()) return CourseTypes::fromString(course);

    const QString text = (product.category() + QLatin1Char(' ') + product.label()).toLower();

    if (containsAny(text, {u"boisson", u"soda", u"jus"}) || containsWater(text) ||
        containsAny(text, {u"café", u"cafe", u"espresso", u"expresso", u"cappuccino", u"latte"}) ||
        _isTeaDrink(text) ||
        containsAny(text, {u"citronnade", u"limonade", u"milkshake", u"smoothie", u"mojito", u"cocktail",
                           u"drink"})) {
        return CourseType::drinks;
    }
    if (containsAny(text, {u"dessert", u"glace", u"tiramisu", u"gâteau", u"gateau", u"crêpe", u"crepe",
                           u"gaufre", u"pâtisserie", u"patisserie"})) {
        return CourseType::dessert;
    }
    if (containsAny(text, {u"entrée", u"entree", u"soupe", u"tapas", u"starter"})) return CourseType::starter;
    if (containsAny(text, {u"accompagnement", u"frite", u"garniture"})) return CourseType::side;
    return CourseType::main;
}

bool HospitalityRouting::_isTeaDrink(const QString &text) {
    if (text.contains(u"thé")) return true;
    if (spelledTeaPattern().match(text).hasMatch()) return true;
    // A bare "the" is tea only when the text never uses "the " otherwise
    // (which would rather be the end of a word such as "menthe").
    if (_frenchTeaPattern().match(text).hasMatch()) return !text.contains(u"the ");
    return false;
}

const QRegularExpression &HospitalityRouting::_frenchTeaPattern() {
    static const QRegularExpression re(QStringLiteral("\\bth[eé]\\b(?:") + whiteSpaceRun() + teaKinds() +
                                       QStringLiteral(")?"));
    return re;
}
