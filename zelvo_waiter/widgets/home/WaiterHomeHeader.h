#pragma once

#include <QWidget>

class QLabel;
class WaiterGlyphButton;
class WaiterSessionController;

// The home screen's header: the waiter's initials in an accent square, the
// name over a green dot and the store name, the theme toggle and "Changer
// serveur" (key `switch_waiter_btn`; a 44 x 44 lock button when narrow).
class WaiterHomeHeader : public QWidget {
    Q_OBJECT
public:
    explicit WaiterHomeHeader(WaiterSessionController *session, QWidget *parent = nullptr);

    void setIdentity(const QString &initials, const QString &waiterName, const QString &storeName);
    void setCompact(bool compact);
    // Narrower than 420: "Changer serveur" becomes an icon button.
    void setNarrow(bool narrow);

signals:
    void switchWaiterClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void _restyle();

    QWidget *_avatar = nullptr;
    QLabel *_initials = nullptr;
    QLabel *_name = nullptr;
    QLabel *_store = nullptr;
    WaiterGlyphButton *_switch = nullptr;
    bool _compact = false;
    bool _narrow = false;
};
