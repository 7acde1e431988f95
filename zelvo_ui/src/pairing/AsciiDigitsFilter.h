#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

// Keeps a field to ASCII digits "0"-"9", at most `maxLength` of them, on the
// user's own edits (typing, pasting, dropping). Spaces and dashes of an edit
// are dropped; an edit that still holds anything else (another script's
// digits, letters) or would go past the limit is refused whole and the field
// goes back to its text before it: a paste is kept entirely or not at all.
// Texts that the program writes into the field are left as they are.
//
// A QValidator would refuse a whole paste that only needs its spaces removed,
// and QChar::isDigit accepts Arabic-Indic digits: hence this filter.
class AsciiDigitsFilter : public QObject {
    Q_OBJECT
public:
    AsciiDigitsFilter(QLineEdit *field, int maxLength);

    // The edit cleaned, or none when it is refused.
    static std::optional<QString> clean(const QString &text, int maxLength);

private:
    void _onTextChanged(const QString &text);
    void _onTextEdited(const QString &text);

    QLineEdit *_field;
    int _maxLength;
    QString _before;
    QString _current;
};
