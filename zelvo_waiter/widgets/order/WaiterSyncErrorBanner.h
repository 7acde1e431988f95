#pragma once

#include <QWidget>

class QLabel;
class ZelvoButton;

// The band under the order screen's title bar while the note could not be
// written (`waiter_sync_error_banner`): the failure text, "Réessayer"
// (`waiter_sync_retry_btn`) and "Quitter" (`waiter_sync_force_exit_btn`).
class WaiterSyncErrorBanner : public QWidget {
    Q_OBJECT
public:
    explicit WaiterSyncErrorBanner(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;
    void setRetryEnabled(bool enabled);

signals:
    void retryRequested();
    void forceExitRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void _restyle();

    QWidget *_icon = nullptr;
    QLabel *_text = nullptr;
    ZelvoButton *_retry = nullptr;
    ZelvoButton *_quit = nullptr;
};
