#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class ZelvoDesktopUpdatePill;
class ZelvoDesktopUpdater;

// Wraps the screen the app chose (page 0 of the overlay host) and lays the
// update pill over it, 12 px from the left and 8 px from the top, at most half
// the window wide, whenever the updater has an offer to show. It follows every notification of the
// updater; the pill opens the update dialog. Pages, sheets and dialogs opened
// above page 0 cover the pill.
class ZelvoDesktopUpdateHost : public QWidget {
    Q_OBJECT
public:
    static constexpr int pillLeft = 12;
    static constexpr int pillTop = 8;

    // Takes ownership of `child`.
    ZelvoDesktopUpdateHost(ZelvoDesktopUpdater *updater, QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return _child; }
    ZelvoDesktopUpdater *updater() const { return _updater; }
    ZelvoDesktopUpdatePill *pill() const { return _pill; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _rebuild();
    void _placePill();
    QCoro::Task<> _openDialog();

    QPointer<ZelvoDesktopUpdater> _updater;
    QPointer<QWidget> _child;
    ZelvoDesktopUpdatePill *_pill = nullptr;
    bool _dialogOpen = false;
};
