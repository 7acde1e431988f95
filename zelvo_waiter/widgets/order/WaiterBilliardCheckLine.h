#pragma once

#include "models/floor/BilliardSession.h"
#include "models/floor/TableEnums.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

// The table's running leisure session at the top of the note: a card in the
// table kind's colour with its icon, the receipt label, "Chrono <h:mm:ss>"
// and the amount so far. Paint-only; it has no action.
class WaiterBilliardCheckLine : public QWidget {
    Q_OBJECT
public:
    struct View {
        TableKind kind = TableKind::dining;
        QString label;
        QString clockText;
        QString amountText;

        bool operator==(const View &) const = default;
        // The texts at `now` (the clock, the amount so far).
        static View from(const BilliardSession &session, const QString &currencySymbol, const QDateTime &now);
    };

    static constexpr int lineHeight = 64;

    explicit WaiterBilliardCheckLine(QWidget *parent = nullptr);

    // False (and nothing repainted) when the view is the one shown.
    bool setView(const View &view);
    const View &view() const { return _view; }

    QSize sizeHint() const override { return {320, lineHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    View _view;
};
