#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QLabel;
class QScrollArea;
class WaiterPinDots;
class WaiterPinPad;
class WaiterSessionController;
class WaiterThemeToggle;
class ZelvoBusyButton;
class ZelvoButton;
class ZelvoIconTile;
class ZelvoSatelliteClient;
class ZelvoSurface;

// The PIN screen, shown while the link is up and no waiter is logged in. The
// waiter types 4 to 8 digits on the pad or the keyboard (ASCII digits only);
// the PIN goes to the session's login. A header shows the store and the
// master's address, switches the theme and opens the network sheet.
//
// The PIN lives only in this screen: never logged, never shown (dots only),
// wiped when the screen goes.
class WaiterPinScreen : public QWidget {
    Q_OBJECT
public:
    WaiterPinScreen(ZelvoSatelliteClient *client, WaiterSessionController *session,
                    QWidget *parent = nullptr);
    ~WaiterPinScreen() override;

    // At least 640 wide and less than 500 high: the pad beside the dots.
    static bool isCompactSize(const QSize &size);
    bool isCompact() const { return _compact; }
    bool isSubmitting() const { return _isSubmitting; }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _appendDigit(QChar digit);
    void _backspace();
    void _clearPin();
    QCoro::Task<> _submitPin();
    QCoro::Task<> _openNetworkSheet();
    // True when the key was one of the screen's (handled even when it did nothing).
    bool _handleKeyEvent(QKeyEvent *event);

    ZelvoSurface *_buildTopHeader();
    void _arrange(bool compact);
    void _refresh();
    void _refreshHeader();
    void _restyle();

    ZelvoSatelliteClient *_client;
    WaiterSessionController *_session;
    QString _pin;
    std::optional<QString> _errorText;
    bool _isSubmitting = false;
    bool _compact = false;
    bool _arranged = false;

    ZelvoSurface *_header = nullptr;
    ZelvoIconTile *_headerTile = nullptr;
    QLabel *_storeName = nullptr;
    ZelvoSurface *_linkDot = nullptr;
    QLabel *_linkStatus = nullptr;
    WaiterThemeToggle *_themeToggle = nullptr;
    ZelvoButton *_networkButton = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_body = nullptr;
    QWidget *_intro = nullptr;
    QWidget *_padPanel = nullptr;
    ZelvoIconTile *_badge = nullptr;
    QLabel *_title = nullptr;
    QLabel *_subtitle = nullptr;
    WaiterPinDots *_dots = nullptr;
    ZelvoSurface *_errorBanner = nullptr;
    ZelvoIconTile *_errorIcon = nullptr;
    QLabel *_errorLabel = nullptr;
    WaiterPinPad *_pad = nullptr;
    ZelvoBusyButton *_submit = nullptr;
};
