#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>

// Plain keyword tests used to derive things (course, colour, icon) from the
// names the master gives. Case is the caller's business: lower-case the text
// first with QString::toLower (locale-free), keywords are written lower-case.
namespace keywordmatch {

// True when one of the keywords occurs anywhere in the text.
bool containsAny(QStringView text, std::initializer_list<QStringView> keywords);

// True when the word occurs with no ASCII letter, digit or underscore directly
// before or after it. Accented letters count as separators, so "barà" holds
// the word "bar" while "barbecue" does not.
bool containsAsciiWord(QStringView text, QStringView word);

} // namespace keywordmatch
