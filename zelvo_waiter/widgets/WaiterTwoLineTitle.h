#pragma once

#include <QLabel>
#include <QString>

// A title on at most two lines, the second elided when the text runs longer
// (a dish's or a set menu's name in a sheet's header). Shown as plain text.
class WaiterTwoLineTitle : public QLabel {
    Q_OBJECT
public:
    WaiterTwoLineTitle(const QString &text, QWidget *parent = nullptr);
    const QString &fullText() const { return _full; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString _twoLines(int width) const;

    QString _full;
};
