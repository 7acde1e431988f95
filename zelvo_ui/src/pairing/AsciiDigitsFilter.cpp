#include "AsciiDigitsFilter.h"

#include <QLineEdit>

#include <optional>

AsciiDigitsFilter::AsciiDigitsFilter(QLineEdit *field, int maxLength)
    : QObject(field)
    , _field(field)
    , _maxLength(maxLength)
    , _current(field->text()) {
    // textEdited (the user's own edits only) and textChanged (every change)
    // come in an order Qt does not promise, and a change made inside
    // textEdited is followed by a textChanged carrying the edit it replaced:
    // the field's own text is read each time.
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

void AsciiDigitsFilter::_onTextChanged(const QString &) {
    const QString actual = _field->text();
    if (actual == _current) return;
    _before = _current;
    _current = actual;
}

void AsciiDigitsFilter::_onTextEdited(const QString &text) {
    const std::optional<QString> cleaned = clean(text, _maxLength);
    if (cleaned && *cleaned == text) return;
    const int cursor = _field->cursorPosition();
    // The text before this edit, whichever signal came first.
    const QString previous = _current == text ? _before : _current;
    const QString restored = cleaned ? *cleaned : previous;
    const int shift = int(text.size() - restored.size());
    _field->setText(restored);
    _field->setCursorPosition(qBound(0, cursor - shift, int(restored.size())));
}
