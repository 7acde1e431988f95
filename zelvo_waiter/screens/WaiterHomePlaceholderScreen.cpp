/*
 * Builds a header row and a centred notice once, then only changes texts and colours in place.
 * _refresh fills the texts from the session and the client and runs again when either reports a
 * change; _restyle sets the colours and runs again on a theme change. Both use labels the
 * constructor creates, so it calls them last. The switch button only asks the session to lock, and
 * nothing on this screen changes until a signal comes back.
 */
#include "WaiterHomePlaceholderScreen.h"

#include "ZelvoButton.h"
#include "ZelvoSatelliteClient.h"
#include "ZelvoTypography.h"
#include "state/WaiterSessionController.h"
#include "theme/WaiterPalette.h"
#include "widgets/WaiterThemeToggle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

WaiterHomePlaceholderScreen::WaiterHomePlaceholderScreen(ZelvoSatelliteClient *client,
                                                         WaiterSessionController *session, QWidget *parent)
    : QWidget(parent)
    , _client(client)
    , _session(session) {
    setObjectName(QStringLiteral("waiter_home_screen"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(16);

    auto *top = new QHBoxLayout;
    _initials = new QLabel(this);
    _initials->setObjectName(QStringLiteral("waiter_home_initials"));
    _initials->setTextFormat(Qt::PlainText);
    _initials->setFixedSize(44, 44);
    _initials->setAlignment(Qt::AlignCenter);
    ZelvoTypography::style(16, QFont::Bold).applyTo(_initials);
    top->addWidget(_initials);
    auto *texts = new QVBoxLayout;
    _name = new QLabel(this);
    _name->setObjectName(QStringLiteral("waiter_home_name"));
    // A label guesses its format by default; plain text keeps a name containing markup characters
    // from being rendered as rich text.
    _name->setTextFormat(Qt::PlainText);
    ZelvoTypography::style(18, QFont::Bold).applyTo(_name);
    texts->addWidget(_name);
    _details = new QLabel(this);
    _details->setTextFormat(Qt::PlainText);
    ZelvoTypography::style(13.5).applyTo(_details);
    texts->addWidget(_details);
    top->addLayout(texts, 1);
    top->addWidget(new WaiterThemeToggle(session, this));
    auto *switchWaiter = new ZelvoButton(QStringLiteral("Changer serveur"), this);
    switchWaiter->setObjectName(QStringLiteral("waiter_switch_waiter_btn"));
    switchWaiter->setZelvoIcon(ZelvoIcon::logout);
    connect(switchWaiter, &QAbstractButton::clicked, this, [this] {
        if (_session) _session->lockWaiter();
    });
    top->addWidget(switchWaiter);
    column->addLayout(top);

    _note = new QLabel(QStringLiteral("Le plan de salle arrive sur ce terminal."), this);
    _note->setTextFormat(Qt::PlainText);
    _note->setAlignment(Qt::AlignCenter);
    ZelvoTypography::style(15).applyTo(_note);
    column->addWidget(_note, 1);

    // Either pointer may be null; the screen then simply gets no updates from that source.
    if (_client)
        connect(_client, &ZelvoSatelliteClient::changed, this, &WaiterHomePlaceholderScreen::_refresh);
    if (_session)
        connect(_session, &WaiterSessionController::changed, this, &WaiterHomePlaceholderScreen::_refresh);
    _restyle();
    _refresh();
}

bool WaiterHomePlaceholderScreen::event(QEvent *event) {
    if (event->type() == ZelvoPalette::themeChangeEvent()) _restyle();
    return QWidget::event(event);
}

void WaiterHomePlaceholderScreen::_refresh() {
    // Without a session the labels stay empty. Without a client only the store name is missing,
    // and the details end with the separator.
    if (!_session) return;
    _initials->setText(_session->waiterInitials());
    _name->setText(_session->waiterName().value_or(QStringLiteral("Serveur")));
    _details->setText(_session->roleLabel() + QStringLiteral(" · ") +
                      (_client ? _client->storeName() : QString()));
}

void WaiterHomePlaceholderScreen::_restyle() {
    // Changes one role in a copy of the widget's palette and sets it back, so its other colours
    // stay.
    auto setInk = [](QWidget *widget, const QColor &ink) {
        QPalette p = widget->palette();
        p.setColor(QPalette::WindowText, ink);
        widget->setPalette(p);
    };
    QPalette p = palette();
    p.setColor(QPalette::Window, WaiterPalette::canvas(this));
    setPalette(p);
    setInk(_name, WaiterPalette::inkPrimary(this));
    setInk(_details, WaiterPalette::inkSecondary(this));
    setInk(_note, WaiterPalette::inkMuted(this));
    setInk(_initials, WaiterPalette::accent(this));
    // Read after setInk has run, so the accent ink is kept when the badge's background is added to
    // the same palette.
    QPalette badge = _initials->palette();
    badge.setColor(QPalette::Window, WaiterPalette::accentSoft(this));
    _initials->setPalette(badge);
    // A plain label does not paint its Window colour unless this is on.
    _initials->setAutoFillBackground(true);
    // The button is not kept as a member but found by the object name given in the constructor;
    // the two names must stay equal or its colours are not set.
    if (auto *b = findChild<ZelvoButton *>(QStringLiteral("waiter_switch_waiter_btn")))
        b->setColors(WaiterPalette::secondaryButton(this));
}
