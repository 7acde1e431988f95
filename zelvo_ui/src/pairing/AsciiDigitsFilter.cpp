#include "AsciiDigitsFilter.h"

#include <QLineEdit>

#include <optional>

AsciiDigitsFilter::AsciiDigitsFilter(QLineEdit *field, int maxLength)
    : QObject(field)
    , _field(field)
    , _maxLength(maxLength)
    , _current(field->text()) {
    // textChanged comes first for every change, textEdited after it only for
    // the user's own.
    connect(field, &QLineEdit::textChanged, this, &AsciiDigitsFilter::_onTextChanged);
    connect(field, &QLineEdit::textEdited, this, &AsciiDigitsFilter::_onTextEdited);
}

std::optional<QString> AsciiDigitsFilter::clean(const QString &text, int maxLength) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            out.append(c);
        } else if (c.isSpace() || c == u'-') {
            continue;
        } else {
            return std::nullopt;
        }
    }
    if (out.size() > maxLength) return std::nullopt;
    return out;
}

void AsciiDigitsFilter::_onTextChanged(const QString &text) {
    _before = _current;
    _current = text;
}

void AsciiDigitsFilter::_onTextEdited(const QString &text) {
    const std::optional<QString> cleaned = clean(text, _maxLength);
    if (cleaned && *cleaned == text) return;
    const int cursor = _field->cursorPosition();
    const QString restored = cleaned ? *cleaned : _before;
    const int shift = int(text.size() - restored.size());
    _field->setText(restored);
    _field->setCursorPosition(qBound(0, cursor - shift, int(restored.size())));
}
