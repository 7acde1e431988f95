/*
 * Collects a waiter's PIN and hands it to the session's login. Pad signals and key presses end in
 * the same few methods, which change _pin, _errorText and _isSubmitting and then call _refresh to
 * bring the dots, banner and button in line. While _isSubmitting is set, edits and further submits
 * are refused. Layout, colours and header text are kept apart in _arrange, _restyle and
 * _refreshHeader, so a resize, a theme change or a client signal leaves the typed digits alone.
 */
#include "WaiterPinScreen.h"

#include "ZelvoButton.h"
#include "ZelvoIcons.h"
#include "ZelvoOverlayHost.h"
#include "ZelvoSatelliteClient.h"
#include "ZelvoSoundCue.h"
#include "ZelvoSurface.h"
#include "ZelvoTypography.h"
#include "state/WaiterSessionController.h"
#include "theme/WaiterPalette.h"
#include "utils/Lifetime.h"
#include "widgets/WaiterLabels.h"
#include "widgets/WaiterThemeToggle.h"
#include "widgets/pin/WaiterNetworkSheet.h"
#include "widgets/pin/WaiterPinPad.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using WaiterLabels::plainLabel;
using WaiterLabels::setInk;

namespace {

const QColor kLinkGreen(0xFF059669);
constexpr int kMaxDigits = 8;
// Checked twice: by _refresh to enable the button and by _submitPin itself, since the Return key
// does not go through the button.
constexpr int kMinDigits = 4;

// The ASCII digit a key event types, if any (main row or numeric keypad).
// Other scripts' digits are refused: the app runs in ar_MA too.
std::optional<QChar> asciiDigitOf(const QKeyEvent *event) {
    // When the event carries one character, that character alone decides: an Arabic-Indic digit is
    // refused here, whatever its key code.
    const QString text = event->text();
    if (text.size() == 1) {
        const char16_t c = text.at(0).unicode();
        if (c >= u'0' && c <= u'9') return text.at(0);
        return std::nullopt;
    }
    // Events without text fall back on the key code: Key_7 minus Key_0 is 7, which added to u'0'
    // gives '7'.
    if (text.isEmpty() && event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9) {
        return QChar(u'0' + (event->key() - Qt::Key_0));
    }
    return std::nullopt;
}

} // namespace

// The parts are built first, then _arrange, _restyle and _refresh run, because those three use the
// widgets without null checks. A new widget used by one of them must be created above these calls.
WaiterPinScreen::WaiterPinScreen(ZelvoSatelliteClient *client, WaiterSessionController *session,
                                 QWidget *parent)
    : QWidget(parent)
    , _client(client)
    , _session(session) {
    setObjectName(QStringLiteral("waiter_pin_screen"));
    // The screen itself takes the keyboard focus; the scroll area and the submit button refuse it,
    // so that typed digits keep arriving in keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    _header = _buildTopHeader();
    root->addWidget(_header);

    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    // The body grows to fill the viewport, which gives its stretches room to share, and scrolls
    // once its contents need more height.
    _scroll->setWidgetResizable(true);
    _scroll->setFocusPolicy(Qt::NoFocus);
    // Created without a parent because setWidget below takes ownership.
    _body = new QWidget;
    _body->setObjectName(QStringLiteral("waiter_pin_body"));
    _scroll->setWidget(_body);
    root->addWidget(_scroll, 1);

    _intro = new QWidget(_body);
    auto *introColumn = new QVBoxLayout(_intro);
    introColumn->setContentsMargins(0, 0, 0, 0);
    introColumn->setSpacing(10);
    _badge = new ZelvoIconTile(ZelvoIcon::badge, 64, 34, _intro);
    _badge->setObjectName(QStringLiteral("waiter_pin_badge"));
    _badge->setCornerRadius(20);
    introColumn->addWidget(_badge, 0, Qt::AlignHCenter);
    _title = plainLabel(_intro, QStringLiteral("waiter_pin_title"));
    _title->setText(QStringLiteral("Accès Serveur"));
    _title->setAlignment(Qt::AlignCenter);
    ZelvoTypography::style(26, QFont::Bold).applyTo(_title);
    introColumn->addWidget(_title);
    _subtitle = plainLabel(_intro, QStringLiteral("waiter_pin_subtitle"));
    _subtitle->setText(QStringLiteral("Saisissez votre code PIN (4 à 8 chiffres)"));
    _subtitle->setAlignment(Qt::AlignCenter);
    _subtitle->setWordWrap(true);
    ZelvoTypography::style(15).applyTo(_subtitle);
    introColumn->addWidget(_subtitle);
    introColumn->addSpacing(8);
    _dots = new WaiterPinDots(_intro);
    introColumn->addWidget(_dots);

    _errorBanner = new ZelvoSurface(_intro);
    _errorBanner->setObjectName(QStringLiteral("waiter_pin_error_banner"));
    auto *bannerRow = new QHBoxLayout(_errorBanner);
    bannerRow->setContentsMargins(14, 10, 14, 10);
    bannerRow->setSpacing(10);
    _errorIcon = new ZelvoIconTile(ZelvoIcon::errorFilled, 22, 22, _errorBanner);
    bannerRow->addWidget(_errorIcon, 0, Qt::AlignTop);
    _errorLabel = plainLabel(_errorBanner, QStringLiteral("waiter_pin_error_text"));
    _errorLabel->setWordWrap(true);
    ZelvoTypography::style(14, QFont::Medium).applyTo(_errorLabel);
    bannerRow->addWidget(_errorLabel, 1);
    introColumn->addWidget(_errorBanner);
    _errorBanner->hide();

    _padPanel = new QWidget(_body);
    auto *padColumn = new QVBoxLayout(_padPanel);
    padColumn->setContentsMargins(0, 0, 0, 0);
    padColumn->setSpacing(14);
    _pad = new WaiterPinPad(_padPanel);
    padColumn->addWidget(_pad);
    _submit = new ZelvoBusyButton(QStringLiteral("Connexion"), _padPanel);
    _submit->setObjectName(QStringLiteral("waiter_pin_submit_btn"));
    _submit->setZelvoIcon(ZelvoIcon::login);
    _submit->setFocusPolicy(Qt::NoFocus);
    padColumn->addWidget(_submit);

    connect(_pad, &WaiterPinPad::digitPressed, this, &WaiterPinScreen::_appendDigit);
    connect(_pad, &WaiterPinPad::clearPressed, this, &WaiterPinScreen::_clearPin);
    connect(_pad, &WaiterPinPad::backspacePressed, this, &WaiterPinScreen::_backspace);
    connect(_submit, &QAbstractButton::clicked, this, [this] { _submitPin(); });
    if (_client) connect(_client, &ZelvoSatelliteClient::changed, this, &WaiterPinScreen::_refreshHeader);

    // Starts with the single column so the body has a layout at once; resizeEvent changes it when
    // the real size calls for two.
    _arrange(false);
    _restyle();
    _refresh();
}

WaiterPinScreen::~WaiterPinScreen() {
    // Overwrite the digits before the memory goes back to the allocator.
    _pin.fill(QLatin1Char('0'));
    _pin.clear();
}

// 800 by 480 is compact. 800 by 500 is not, having the height for one column, and 600 by 480 is
// not, being too narrow for two.
bool WaiterPinScreen::isCompactSize(const QSize &size) { return size.width() >= 640 && size.height() < 500; }

// Creates the header and stores its parts in members, so _refreshHeader and _restyle can run only
// after it.
ZelvoSurface *WaiterPinScreen::_buildTopHeader() {
    auto *header = new ZelvoSurface(this);
    header->setObjectName(QStringLiteral("waiter_pin_header"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    _headerTile = new ZelvoIconTile(ZelvoIcon::restaurant, 44, 24, header);
    row->addWidget(_headerTile);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    _storeName = plainLabel(header, QStringLiteral("waiter_pin_store_name"));
    ZelvoTypography::style(16, QFont::Bold).applyTo(_storeName);
    // The label's text no longer counts towards the header's minimum width, so a long store name
    // is cut off instead of pushing the buttons out.
    _storeName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(_storeName);
    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(6);
    _linkDot = new ZelvoSurface(header);
    _linkDot->setFixedSize(8, 8);
    // A radius of 4 on an 8 by 8 square makes a round dot.
    _linkDot->setLook({.background = kLinkGreen, .cornerRadius = 4});
    statusRow->addWidget(_linkDot);
    _linkStatus = plainLabel(header, QStringLiteral("waiter_pin_link_status"));
    ZelvoTypography::tabularFigures(kLinkGreen, 12.5, {.fontWeight = QFont::DemiBold}).applyTo(_linkStatus);
    _linkStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusRow->addWidget(_linkStatus, 1);
    texts->addLayout(statusRow);
    row->addLayout(texts, 1);

    _themeToggle = new WaiterThemeToggle(_session, header);
    row->addWidget(_themeToggle);
    _networkButton = new ZelvoButton(QStringLiteral("Réseau"), header);
    _networkButton->setObjectName(QStringLiteral("waiter_pin_network_btn"));
    _networkButton->setZelvoIcon(ZelvoIcon::settings);
    _networkButton->setToolTip(QStringLiteral("Réseau"));
    // Keeps a name for assistive tools when resizeEvent reduces the button to its icon.
    _networkButton->setAccessibleName(QStringLiteral("Réseau"));
    connect(_networkButton, &QAbstractButton::clicked, this, [this] { _openNetworkSheet(); });
    row->addWidget(_networkButton);
    _refreshHeader();
    return header;
}

// Moves the same two panels between one column and two; the widgets are kept, only the layout that
// holds them is rebuilt.
void WaiterPinScreen::_arrange(bool compact) {
    // _compact starts as false, so without _arranged the constructor's first call would look like
    // no change and build nothing.
    if (_arranged && compact == _compact) return;
    _arranged = true;
    _compact = compact;
    // A widget accepts a new layout only once the old one is gone. Deleting a layout leaves its
    // widgets alive, and on the first call the pointer is null, which delete ignores.
    delete _body->layout();
    _intro->setMaximumWidth(compact ? 360 : 400);
    _padPanel->setMaximumWidth(compact ? 340 : 360);
    _pad->setKeyHeight(compact ? 46 : 60);
    _submit->setFixedHeight(compact ? 46 : 54);
    _header->setFixedHeight(compact ? 58 : 68);
    _badge->setVisible(!compact || height() >= 420);
    if (compact) {
        auto *row = new QHBoxLayout(_body);
        row->setContentsMargins(24, 16, 24, 16);
        row->setSpacing(40);
        row->addStretch(1);
        row->addWidget(_intro, 1, Qt::AlignVCenter);
        row->addWidget(_padPanel, 1, Qt::AlignVCenter);
        row->addStretch(1);
    } else {
        auto *column = new QVBoxLayout(_body);
        column->setContentsMargins(20, 24, 20, 24);
        column->setSpacing(0);
        // Spare height is shared 2:1:2, so 100 spare pixels become 40 above, 20 between the panels
        // and 40 below, the fixed 24 between them not counted.
        column->addStretch(2);
        column->addWidget(_intro, 0, Qt::AlignHCenter);
        column->addStretch(1);
        column->addSpacing(24);
        column->addWidget(_padPanel, 0, Qt::AlignHCenter);
        column->addStretch(2);
        // A centred widget gets only its preferred width, so a minimum widens it. The 40 is both
        // side margins: a screen 360 wide gives each panel 320.
        _intro->setMinimumWidth(qMin(400, qMax(0, width() - 40)));
        _padPanel->setMinimumWidth(qMin(360, qMax(0, width() - 40)));
    }
}

// Runs _arrange first, then sets the minimum widths on every resize, since _arrange returns early
// while the arrangement stays the same.
void WaiterPinScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const bool compact = isCompactSize(size());
    _arrange(compact);
    if (compact) {
        // Two equal columns, each at most its width.
        const int column = qMax(0, (width() - 88) / 2);
        // The 88 is the two 24 margins plus the 40 gap. At 700 wide each column gets (700 - 88) /
        // 2 = 306; at 900 it would be 406, so the caps of 360 and 340 apply.
        _intro->setMinimumWidth(qMin(360, column));
        _padPanel->setMinimumWidth(qMin(340, column));
    } else {
        // Also replaces the minimums left by the two-column form, which would otherwise persist
        // after a rotation.
        _intro->setMinimumWidth(qMin(400, qMax(0, width() - 40)));
        _padPanel->setMinimumWidth(qMin(360, qMax(0, width() - 40)));
    }
    _networkButton->setIconOnly(width() < 420);
}

void WaiterPinScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Lets a keyboard type the PIN as soon as the screen appears, without a click first.
    setFocus(Qt::OtherFocusReason);
}

// The theme event is also passed on to QWidget, so restyling here does not swallow it.
bool WaiterPinScreen::event(QEvent *event) {
    if (event->type() == ZelvoPalette::themeChangeEvent()) _restyle();
    return QWidget::event(event);
}

// Asks the palette for each colour again, so it can be run at any time after construction and
// holds no theme state of its own.
void WaiterPinScreen::_restyle() {
    const QColor accent = WaiterPalette::accent(this);
    QColor faintAccent = accent;
    faintAccent.setAlphaF(0.12);
    QPalette page = palette();
    page.setColor(QPalette::Window, WaiterPalette::canvas(this));
    setPalette(page);
    // The body covers the scroll area's viewport, so it needs the canvas colour itself and must
    // fill its background.
    _body->setPalette(page);
    _body->setAutoFillBackground(true);
    _header->setLook({.background = WaiterPalette::surface(this),
                      .border = WaiterPalette::border(this),
                      .bottomEdgeOnly = true});
    _headerTile->setColors(faintAccent, accent);
    _badge->setColors(faintAccent, accent);
    setInk(_storeName, WaiterPalette::inkPrimary(this));
    setInk(_title, WaiterPalette::inkPrimary(this));
    setInk(_subtitle, WaiterPalette::inkSecondary(this));
    const QColor danger = WaiterPalette::danger(this);
    QColor softDanger = danger;
    softDanger.setAlphaF(ZelvoPalette::isDark(this) ? 0.16 : 0.08);
    QColor dangerEdge = danger;
    dangerEdge.setAlphaF(0.35);
    _errorBanner->setLook({.background = softDanger, .cornerRadius = 12, .border = dangerEdge});
    setInk(_errorLabel, danger);
    _errorIcon->setColors(Qt::transparent, danger);
    _networkButton->setColors(WaiterPalette::iconButton(this));
    _submit->setColors(WaiterPalette::primaryButton(this));
    _dots->update();
    _pad->restyle();
}

void WaiterPinScreen::_refreshHeader() {
    if (!_client) return;
    _storeName->setText(_client->storeName());
    const std::optional<QString> ip = _client->masterIp();
    // A missing address and a blank one both give the general wording, so the line never ends in a
    // bare separator.
    _linkStatus->setText(ip && !ip->trimmed().isEmpty() ? QStringLiteral("Master LAN · ") + *ip
                                                        : QStringLiteral("Master LAN connecté"));
}

// The one place where the PIN's state reaches the widgets: every change to _pin, _errorText or
// _isSubmitting made while the screen is in use must be followed by a call. The dots receive the
// number of digits, not the digits.
void WaiterPinScreen::_refresh() {
    _dots->setState(int(_pin.size()), _errorText.has_value());
    _errorBanner->setVisible(_errorText.has_value());
    _errorLabel->setText(_errorText.value_or(QString()));
    _submit->setBusy(_isSubmitting);
    // Three digits leave the button off and the fourth turns it on; a login under way turns it off
    // whatever the length.
    _submit->setEnabled(!_isSubmitting && _pin.size() >= kMinDigits);
}

void WaiterPinScreen::_appendDigit(QChar digit) {
    // A ninth digit is dropped before the sound plays, so the waiter gets no feedback for a press
    // that had no effect.
    if (_isSubmitting || _pin.size() >= kMaxDigits) return;
    ZelvoSoundCue::tapWithHaptic();
    _pin.append(digit);
    _errorText.reset();
    _refresh();
}

void WaiterPinScreen::_backspace() {
    if (_isSubmitting || _pin.isEmpty()) return;
    ZelvoSoundCue::click();
    _pin.chop(1);
    _errorText.reset();
    _refresh();
}

void WaiterPinScreen::_clearPin() {
    // A refused login has already emptied _pin, so clearing then changes nothing and the error
    // message stays until a digit is typed.
    if (_isSubmitting || _pin.isEmpty()) return;
    ZelvoSoundCue::click();
    // clear() alone would release the buffer with the digits still in it, so they are overwritten
    // first.
    _pin.fill(QLatin1Char('0'));
    _pin.clear();
    _errorText.reset();
    _refresh();
}

// Runs a login from start to finish: checks the length, locks the input, awaits the session, then
// unlocks and shows the result. An empty optional from the session means success; a string is the
// message for the banner.
QCoro::Task<> WaiterPinScreen::_submitPin() {
    if (_isSubmitting) co_return;
    // Reached with the Return key, as the button is disabled below four digits.
    if (_pin.size() < kMinDigits) {
        _errorText = QStringLiteral("Saisissez un code PIN entre 4 et 8 chiffres.");
        _refresh();
        co_return;
    }
    // Set before the await: it blocks a second login and also stops the editing methods from
    // changing _pin while the session is using it.
    _isSubmitting = true;
    _errorText.reset();
    _refresh();
    const LifetimeGuard self(this);
    const std::optional<QString> error = co_await _session->loginWithPin(_pin);
    // Logged in, the root has already replaced this screen: nothing to do.
    if (self.gone() || self->isHidden()) co_return;
    self->_isSubmitting = false;
    // The refused PIN is wiped, so the next attempt starts from empty dots, while the message
    // remains until the next digit.
    if (error) {
        ZelvoSoundCue::alert();
        self->_errorText = *error;
        self->_pin.fill(QLatin1Char('0'));
        self->_pin.clear();
    }
    self->_refresh();
}

// Opens the sheet and carries out the action picked there. Without an overlay host there is
// nowhere to show it, so nothing happens after the click sound.
QCoro::Task<> WaiterPinScreen::_openNetworkSheet() {
    ZelvoSoundCue::click();
    ZelvoOverlayHost *host = ZelvoOverlayHost::of(this);
    if (!host) co_return;
    const LifetimeGuard self(this);
    // The sheet can stay open for a long time, and the client or session may be gone when it
    // closes; these pointers then read as null.
    QPointer<ZelvoSatelliteClient> client(_client);
    QPointer<WaiterSessionController> session(_session);
    const std::optional<WaiterNetworkAction> action =
        co_await host->showSheet<WaiterNetworkAction>(new WaiterNetworkSheet(_client));
    // An empty action means the sheet closed without a choice.
    if (self.gone() || self->isHidden() || !action || !client) co_return;
    if (*action == WaiterNetworkAction::refreshSnapshot) {
        client->refreshSnapshot(); // not awaited: nothing is reported here
        co_return;
    }
    // Any action other than refreshSnapshot lands here. The waiter is locked before the link is
    // dropped, so the session is not left open during the wait.
    if (session) session->lockWaiter();
    // Nothing after this await uses the screen, so no second lifetime check is needed.
    co_await client->disconnect();
}

// Keys the screen does not claim go to QWidget, which leaves them unaccepted so that a parent can
// handle them.
void WaiterPinScreen::keyPressEvent(QKeyEvent *event) {
    if (_handleKeyEvent(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Returns true for repeats and for presses that change nothing, such as Backspace on an empty PIN,
// so they do not travel on to a parent widget.
bool WaiterPinScreen::_handleKeyEvent(QKeyEvent *event) {
    const int key = event->key();
    const bool ours = key == Qt::Key_Backspace || key == Qt::Key_Escape || key == Qt::Key_Return ||
                      key == Qt::Key_Enter || asciiDigitOf(event).has_value();
    if (!ours) return false;
    // Combinations such as Ctrl+1 are left for shortcuts. Shift is not in the list because some
    // layouts need it to type digits, nor is the keypad modifier, which numeric keypad keys carry.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    // Held keys repeat: only the first press acts.
    if (event->isAutoRepeat()) return true;
    if (key == Qt::Key_Backspace) {
        _backspace();
    } else if (key == Qt::Key_Escape) {
        _clearPin();
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        _submitPin();
    } else if (const auto digit = asciiDigitOf(event)) {
        _appendDigit(*digit);
    }
    return true;
}
