/*
 * Shows why a table is locked and, if the access decision allows an override, takes a manager PIN
 * and has the client check it. prompt() opens the dialog and awaits a string; the button and the
 * Enter key both lead to _unlock(), which suspends during the check and then either finishes with
 * the PIN or shows an error. _verifying blocks a second check and any closing meanwhile. The PIN
 * widgets exist only when an override is allowed, so the helpers test those pointers for null.
 */
#include "WaiterManagerPinDialog.h"

#include "ZelvoButton.h"
#include "ZelvoMetrics.h"
#include "ZelvoOverlayHost.h"
#include "ZelvoPalette.h"
#include "ZelvoSatelliteClient.h"
#include "ZelvoTypography.h"
#include "theme/WaiterPalette.h"
#include "utils/Lifetime.h"
#include "widgets/WaiterGlyphs.h"
#include "widgets/WaiterLabels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using WaiterLabels::plainLabel;
using WaiterLabels::setInk;

namespace {

const QColor kLockOrange(0xFFEA580C);

// The colour is one constant outside the theme, so _restyle() has nothing to do for this widget.
class LockMark : public QWidget {
public:
    explicit LockMark(QWidget *parent)
        : QWidget(parent) {
        setFixedSize(24, 24);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        WaiterGlyphs::paint(p, WaiterGlyph::lock, QRectF(rect()), kLockOrange);
    }
};

} // namespace

// Compares against '0' to '9' directly because QChar::isDigit() also accepts digits of other
// scripts. "12a34" becomes "1234", and of 15 digits the first 12 are kept.
QString WaiterManagerPinDialog::digitsOnly(const QString &text) {
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9' && digits.size() < maxDigits) digits.append(c);
    }
    return digits;
}

WaiterManagerPinDialog::WaiterManagerPinDialog(const RestaurantTable &table,
                                               const TableAccessDecision &decision,
                                               ZelvoSatelliteClient *client, QWidget *parent)
    : ZelvoOverlay(parent)
    , _client(client)
    , _canOverride(decision.canManagerOverride()) {
    setObjectName(QStringLiteral("locked_table_manager_dialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 18);
    column->setSpacing(12);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    _lockMark = new LockMark(this);
    titleRow->addWidget(_lockMark);
    _title = plainLabel(this, QStringLiteral("locked_table_manager_title"),
                        table.numberOrName() + QStringLiteral(" verrouillée"));
    _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ZelvoTypography::style(18, QFont::Bold).applyTo(_title);
    titleRow->addWidget(_title, 1);
    column->addLayout(titleRow);

    // A missing reason and one made of blanks both end up empty here and give way to the general
    // sentence below.
    const QString reason = decision.lockReason().value_or(QString()).trimmed();
    _body =
        plainLabel(this, QStringLiteral("locked_table_manager_reason"),
                   reason.isEmpty() ? QStringLiteral("Cette table appartient à un autre serveur.") : reason);
    _body->setWordWrap(true);
    ZelvoTypography::style(14).applyTo(_body);
    column->addWidget(_body);

    // When this is false, _fieldLabel, _field, _error and later _unlockButton stay null for the
    // dialog's whole life.
    if (_canOverride) {
        _fieldLabel = plainLabel(this, QStringLiteral("locked_table_manager_pin_label"),
                                 QStringLiteral("Code PIN Responsable (dérogation)"));
        ZelvoTypography::style(13, QFont::DemiBold).applyTo(_fieldLabel);
        column->addWidget(_fieldLabel);
        _field = new QLineEdit(this);
        _field->setObjectName(QStringLiteral("locked_table_manager_pin_field"));
        _field->setEchoMode(QLineEdit::Password);
        _field->setPlaceholderText(QStringLiteral("Saisir le PIN manager…"));
        _field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                    Qt::ImhNoAutoUppercase);
        _field->setLayoutDirection(Qt::LeftToRight);
        _field->setMinimumHeight(ZelvoMetrics::minControlHeight + 4);
        _field->setContextMenuPolicy(Qt::NoContextMenu);
        // The mask is the bullet everywhere, whatever the style's own choice.
        _field->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
        ZelvoTypography::tabularFigures(std::nullopt, 18).applyTo(_field);
        // textEdited fires for user edits but not for setText(), so writing the filtered text back
        // does not call this again. Unchanged text is left alone because setText() would move the
        // cursor to the end.
        connect(_field, &QLineEdit::textEdited, this, [this](const QString &text) {
            const QString digits = digitsOnly(text);
            if (digits != text) _field->setText(digits);
        });
        // The returned task is dropped; the coroutine carries on without it, which is why
        // _unlock() watches the dialog's lifetime itself.
        connect(_field, &QLineEdit::returnPressed, this, [this] {
            if (!_verifying) _unlock();
        });
        column->addWidget(_field);
        _error = plainLabel(this, QStringLiteral("locked_table_manager_error"));
        _error->setWordWrap(true);
        _error->hide();
        ZelvoTypography::style(13, QFont::DemiBold).applyTo(_error);
        column->addWidget(_error);
    }

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    _close = new ZelvoButton(QStringLiteral("Fermer"), this);
    _close->setObjectName(QStringLiteral("locked_table_manager_close_btn"));
    connect(_close, &QAbstractButton::clicked, this, [this] {
        if (!_verifying) dismiss();
    });
    buttons->addWidget(_close);
    if (_canOverride) {
        _unlockButton = new ZelvoBusyButton(QStringLiteral("Déverrouiller"), this);
        _unlockButton->setObjectName(QStringLiteral("locked_table_manager_unlock_btn"));
        _unlockButton->setFixedHeight(ZelvoMetrics::minControlHeight);
        _unlockButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        _unlockButton->setMinimumWidth(150);
        connect(_unlockButton, &QAbstractButton::clicked, this, [this] {
            if (!_verifying) _unlock();
        });
        buttons->addWidget(_unlockButton);
    }
    column->addLayout(buttons);

    // The PIN lives no longer than the dialog.
    connect(this, &ZelvoOverlay::finished, this, [this] {
        // The field is null when no override was offered.
        if (_field) _field->clear();
    });
    _restyle();
    if (_field) _field->setFocus();
}

// Table and decision are taken by value so the coroutine holds its own copies. None stands for a
// null host as well as for a closed dialog.
QCoro::Task<std::optional<QString>> WaiterManagerPinDialog::prompt(ZelvoOverlayHost *host,
                                                                   RestaurantTable table,
                                                                   TableAccessDecision decision,
                                                                   ZelvoSatelliteClient *client) {
    if (!host) co_return std::nullopt;
    auto *dialog = new WaiterManagerPinDialog(table, decision, client);
    co_return co_await host->showDialog<QString>(dialog);
}

QString WaiterManagerPinDialog::errorText() const {
    // isVisible() is also false while the dialog itself is not on screen, so the result is then
    // empty even if an error was set.
    return _error && _error->isVisible() ? _error->text() : QString();
}

QCoro::Task<> WaiterManagerPinDialog::_unlock() {
    // Repeats the callers' _verifying test, so that no path can start a second check or one on a
    // finished dialog.
    if (!_field || _verifying || isFinished()) co_return;
    const QString pin = _field->text().trimmed();
    // Three digits are refused here without asking the client; 4 up to maxDigits go on to the
    // check.
    if (pin.size() < 4) {
        _setError(QStringLiteral("Saisissez un PIN responsable valide."));
        co_return;
    }
    // Held in this frame: the client may go away during the check.
    QPointer<ZelvoSatelliteClient> client = _client;
    if (!client) {
        _setError(QStringLiteral("Code PIN superviseur invalide."));
        co_return;
    }
    const LifetimeGuard self(this);
    // Locks the dialog before the suspension below, since clicks and key presses are still
    // delivered while the check runs.
    _setVerifying(true);
    _setError(QString());
    const WriteResult<PinCheckRequests::SupervisorPinResult> check =
        co_await client->verifySupervisorPin(pin);
    // The dialog may have been destroyed or ended during the wait. gone() must be tested first, as
    // isFinished() needs a living object, and no member may be touched before this line.
    if (self.gone() || self->isFinished()) co_return;
    if (check.ok()) {
        // pin is a local copy, so clearing the field when the dialog finishes does not affect the
        // result. The controls stay locked on this path.
        self->finish<QString>(pin);
        co_return;
    }
    // The check's own text: the master's, the demo's, or why it could not be made.
    const QString text = check.answer.message.trimmed();
    // Unlocks before showing the error so that the user can correct the PIN and try again. The
    // trimmed text only decides whether there is a message; the message is shown as received.
    self->_setVerifying(false);
    self->_setError(text.isEmpty() ? QStringLiteral("Code PIN superviseur invalide.") : check.answer.message);
}

// Switches every way out and in together: outside dismissal, both buttons and the field. A new
// control that can end the dialog or start a check belongs here too.
void WaiterManagerPinDialog::_setVerifying(bool verifying) {
    _verifying = verifying;
    setDismissible(!verifying);
    _close->setEnabled(!verifying);
    if (_unlockButton) {
        _unlockButton->setEnabled(!verifying);
        _unlockButton->setBusy(verifying);
    }
    // Read-only rather than disabled, because a disabled field would lose the keyboard focus.
    if (_field) _field->setReadOnly(verifying);
}

// An empty text hides the label, so it takes no room in the layout; without the PIN widgets the
// call does nothing.
void WaiterManagerPinDialog::_setError(const QString &text) {
    if (!_error) return;
    _error->setText(text);
    _error->setVisible(!text.isEmpty());
}

bool WaiterManagerPinDialog::event(QEvent *event) {
    if (event->type() == ZelvoPalette::themeChangeEvent()) _restyle();
    return ZelvoOverlay::event(event);
}

void WaiterManagerPinDialog::_restyle() {
    setInk(_title, WaiterPalette::inkPrimary(this));
    setInk(_body, WaiterPalette::inkSecondary(this));
    if (_fieldLabel) setInk(_fieldLabel, WaiterPalette::inkSecondary(this));
    if (_field) {
        // Edits a copy of the field's palette so that the roles not named here are kept.
        QPalette p = _field->palette();
        p.setColor(QPalette::Base, WaiterPalette::recessed(this));
        p.setColor(QPalette::Text, WaiterPalette::inkPrimary(this));
        p.setColor(QPalette::PlaceholderText, WaiterPalette::inkMuted(this));
        _field->setPalette(p);
    }
    if (_error) setInk(_error, WaiterPalette::danger(this));
    _close->setColors(WaiterPalette::secondaryButton(this));
    if (_unlockButton) _unlockButton->setColors(WaiterPalette::primaryButton(this));
}
