/*
 * Builds an option group from a map and decides which products it applies to. Reading turns
 * loosely typed id input into a list without repeats and keeps the category filter as text, which
 * is split and normalised again at each match. Matching and sorting share the same two tests,
 * listed id and category token, so a change to either test affects both whether a group applies
 * and where it is placed.
 */
#include "models/catalogue/ModifierGroup.h"

#include "utils/MapReader.h"

#include <QRegularExpression>

#include <utility>

using namespace Qt::StringLiterals;

using namespace mapread;

namespace {

void offerProductId(const FieldValue &v, QList<qint64> &out) {
    if (isAbsent(v)) return;
    std::optional<qint64> id;
    if (isNumber(v)) {
        id = integerOr(v, 0, "product_ids"_L1);
    } else {
        id = parseIntegerText(textForm(v));
    }
    // The check runs against the ids gathered so far, so a repeat is dropped wherever it occurs
    // and the first position stands.
    if (id && !out.contains(*id)) out.append(*id);
}

// Ids in a text are separated by runs of commas, semicolons, bars and white
// space (Unicode white space, as the master's own splitter sees it).
const QRegularExpression &idSeparators() {
    static const QRegularExpression re(QStringLiteral("[,;|\\s]+"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

} // namespace

ModifierGroup::ModifierGroup(Fields fields)
    : _f(std::move(fields)) {}

ModifierGroup ModifierGroup::fromFields(const FieldMap &m, QList<ProductModifier> modifiers) {
    Fields f;
    f.id = textOr(get(m, "id"_L1), QString());
    f.name = textOr(get(m, "name"_L1), QString());
    f.categoryFilter = trimmedText(get(m, "category_filter"_L1));
    f.productIds = parseProductIds(first(m, {"product_ids"_L1, "productIds"_L1}));
    f.isRequired = flagTrueUnlessZeroStrict(get(m, "is_required"_L1), "is_required"_L1);
    f.minSelections = integerOr(get(m, "min_selections"_L1), 0, "min_selections"_L1);
    f.maxSelections = integerOr(get(m, "max_selections"_L1), 1, "max_selections"_L1);
    f.modifiers = std::move(modifiers);
    return ModifierGroup(std::move(f));
}

QList<qint64> ModifierGroup::parseProductIds(const FieldValue &v) {
    QList<qint64> ids;
    if (isAbsent(v)) return ids;
    if (v.isArray()) {
        for (const FieldValue &e : v.toArray()) offerProductId(e, ids);
        return ids;
    }
    if (isNumber(v)) {
        offerProductId(v, ids);
        return ids;
    }
    // Brackets go before the split, as they are not separators: "[12, 15;12 | 7]" becomes "12,
    // 15;12 | 7", splits into 12, 15, 12, 7 and yields 12, 15, 7.
    QString t = textForm(v).trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')) && t.size() >= 2) {
        t = t.mid(1, t.size() - 2).trimmed();
    }
    if (t.isEmpty()) return ids;
    for (const QString &piece : t.split(idSeparators())) offerProductId(QJsonValue(piece), ids);
    return ids;
}

bool ModifierGroup::hasCategoryFilter() const {
    // A filter of white space counts as none, so such a group without ids is global.
    return _f.categoryFilter && !_f.categoryFilter->trimmed().isEmpty();
}

bool ModifierGroup::matchesProduct(const QString &category, qint64 productId) const {
    if (isGlobal()) return true;
    if (_f.productIds.contains(productId)) return true;
    return hasCategoryFilter() && _matchesCategoryTokens(category);
}

QList<ModifierGroup> ModifierGroup::sortForProduct(const QList<ModifierGroup> &groups,
                                                   const QString &category, qint64 productId) {
    // Nothing is filtered out: global and non-matching groups both land in the last class. A group
    // that matches by id and by category is placed once, by id.
    QList<ModifierGroup> byId;
    QList<ModifierGroup> byCategory;
    QList<ModifierGroup> others;
    for (const ModifierGroup &g : groups) {
        if (g._f.productIds.contains(productId)) {
            byId.append(g);
        } else if (g.hasCategoryFilter() && g._matchesCategoryTokens(category)) {
            byCategory.append(g);
        } else {
            others.append(g);
        }
    }
    return byId + byCategory + others;
}

bool ModifierGroup::_matchesCategoryTokens(const QString &category) const {
    const QString filter = _f.categoryFilter.value_or(QString()).trimmed();
    if (filter.isEmpty()) return false;
    const QString cat = _normalizeCatToken(category);
    // Every string contains the empty one, so without this check a blank category would match any
    // token; blank tokens, as in "a,,b", are skipped below for the same reason.
    if (cat.isEmpty()) return false;
    // White space does not separate here, so "Plats du jour" stays one token.
    static const QRegularExpression separators(QStringLiteral("[,;|]"));
    for (const QString &piece : filter.split(separators)) {
        const QString token = _normalizeCatToken(piece);
        if (token.isEmpty()) continue;
        // Containment counts both ways: token "boissons" matches "boissons chaudes", and token
        // "pizzas" matches "pizza".
        if (token == cat || cat.contains(token) || token.contains(cat)) return true;
    }
    return false;
}

QString ModifierGroup::_normalizeCatToken(const QString &text) {
    // Lower-casing comes first because the table holds only small letters: "Entrées" and "ENTRÉES"
    // both become "entrees".
    QString t = text.trimmed().toLower();
    // The accents that French menu names carry; other letters stay as they are.
    static constexpr std::pair<char16_t, char16_t> folds[] = {
        {u'é', u'e'}, {u'è', u'e'}, {u'ê', u'e'}, {u'à', u'a'}, {u'â', u'a'}, {u'ô', u'o'},
        {u'û', u'u'}, {u'ù', u'u'}, {u'ç', u'c'}, {u'î', u'i'}, {u'ï', u'i'},
    };
    for (const auto &[from, to] : folds) t.replace(QChar(from), QChar(to));
    return t;
}
