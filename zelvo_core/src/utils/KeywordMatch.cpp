/*
 * Searches a name for keywords, either anywhere in it or standing as a whole ASCII word, by exact,
 * case-sensitive comparison.
 */
#include "KeywordMatch.h"

namespace keywordmatch {

namespace {
bool isAsciiWordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}
} // namespace

bool containsAny(QStringView text, std::initializer_list<QStringView> keywords) {
    for (QStringView k : keywords) {
        if (text.contains(k)) return true;
    }
    return false;
}

bool containsAsciiWord(QStringView text, QStringView word) {
    if (word.isEmpty()) return false;
    // The search resumes one character after a rejected hit: in "barbe bar" the hit at 0 fails on
    // the following "b", the one at 6 passes.
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
        const qsizetype end = at + word.size();
        const bool boundaryBefore = at == 0 || !isAsciiWordChar(text.at(at - 1));
        const bool boundaryAfter = end == text.size() || !isAsciiWordChar(text.at(end));
        if (boundaryBefore && boundaryAfter) return true;
    }
    return false;
}

} // namespace keywordmatch
