#pragma once

#include "ZelvoOverlay.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <optional>

class QLabel;
class QProgressBar;
class QScrollArea;
class QVBoxLayout;
class ZelvoButton;
class ZelvoDesktopUpdater;

// The update dialog, opened from the pill: the offer (title, current
// version, changelog), and the install button
// (`zelvo_desktop_update_install_btn`) that downloads, verifies, installs and
// restarts, with a progress bar and a status line meanwhile. "Plus tard"
// closes it. A mandatory offer leaves only the install button and cannot be
// closed by a tap outside. Closing it during a download does not stop the
// download; no restart follows then.
//
// It rebuilds on its own state changes only and reads the updater at each
// rebuild. The manifest's texts are shown as plain text.
class ZelvoDesktopUpdateDialog : public ZelvoOverlay {
    Q_OBJECT
public:
    struct State {
        bool installing = false;
        double progress = 0;
        std::optional<QString> message;
        bool isError = false;
    };

    explicit ZelvoDesktopUpdateDialog(ZelvoDesktopUpdater *updater, QWidget *parent = nullptr);

    // Opens the dialog over the window of `from`; ends when it closes.
    using QWidget::show;
    static QCoro::Task<> show(QWidget *from, ZelvoDesktopUpdater *updater);

    const State &state() const { return _state; }
    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;

private:
    QCoro::Task<> _installAndRestart();
    void _rebuild();
    void _fillOffer();
    void _restyle();

    QPointer<ZelvoDesktopUpdater> _updater;
    State _state;
    // The offer the texts show ("<version>+<build>").
    QString _shownOffer;
    QWidget *_content = nullptr;
    QLabel *_title = nullptr;
    QLabel *_currentVersion = nullptr;
    QLabel *_offerTitle = nullptr;
    QScrollArea *_changelog = nullptr;
    QWidget *_changelogLines = nullptr;
    QVBoxLayout *_changelogColumn = nullptr;
    QProgressBar *_progressBar = nullptr;
    QLabel *_message = nullptr;
    ZelvoButton *_later = nullptr;
    ZelvoButton *_install = nullptr;
};
