#pragma once

#include <QMetaEnum>
#include <QString>

// The names of enumeration members, from Qt's meta-object: each enumeration
// is declared with Q_ENUM_NS in the namespace of its helpers, so a name is the
// member as written and one helper serves them all. Texts that are not the
// member's name (wire codes, French labels) keep a switch of their own, which
// the compiler checks for every member.
namespace enumtext {

// The member's name ("kitchenSent"); empty for a value that is no member.
template <typename E> QString name(E value) {
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(static_cast<int>(value)));
}

// The enumeration's name, a dot and the member's ("TableStatus.kitchenSent"),
// for logs.
template <typename E> QString logText(E value) {
    QString text = QString::fromLatin1(QMetaEnum::fromType<E>().enumName());
    text += QLatin1Char('.');
    text += name(value);
    return text;
}

} // namespace enumtext
