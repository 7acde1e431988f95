/*
 * Limits a title to two lines and ends the second with an ellipsis when the text is longer. The
 * full title stays in _full and each fit starts from it, so a label that grows gets back the words
 * it had cut. Resizes and font changes both trigger a new fit.
 */
#include "WaiterTwoLineTitle.h"

#include <QEvent>
#include <QTextLayout>

WaiterTwoLineTitle::WaiterTwoLineTitle(const QString &text, QWidget *parent)
    : QLabel(parent)
    , _full(text) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    // Ignoring the width hint keeps a long title from forcing its layout wider.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setToolTip(text);
    setText(text);
}

void WaiterTwoLineTitle::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    const QString shown = _twoLines(width());
    // setText can start another layout pass and so another resize; skipping equal text keeps that
    // from repeating.
    if (shown != text()) setText(shown);
}

void WaiterTwoLineTitle::changeEvent(QEvent *event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) setText(_twoLines(width()));
}

QString WaiterTwoLineTitle::_twoLines(int width) const {
    // Before the label has a width there is nothing to fit, so the full text is kept.
    if (width <= 0) return _full;
    QTextLayout layout(_full, font());
    layout.beginLayout();
    QList<QTextLine> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << line;
        // A third line already proves the overflow, so the rest of a long title need not be laid
        // out.
        if (lines.size() > 2) break;
    }
    layout.endLayout();
    if (lines.size() <= 2) return _full;
    const int secondStart = lines.at(1).textStart();
    // Trimming drops the space left at the wrap point. The explicit line break below then holds
    // the first line where the layout broke it, and everything after it is elided to one line's
    // width.
    const QString first = _full.left(secondStart).trimmed();
    const QString rest = _full.mid(secondStart);
    return first + QLatin1Char('\n') + QFontMetrics(font()).elidedText(rest, Qt::ElideRight, width);
}
