#pragma once

#include "ZelvoOverlayColors.h"

#include <QWidget>

#include <optional>

class QLabel;
class QTimer;

// The floating message of the overlay host: one short text above the content,
// centred near the bottom, for 3 s. Owned and placed by ZelvoOverlayHost.
class ZelvoMessageBar : public QWidget {
    Q_OBJECT
public:
    explicit ZelvoMessageBar(QWidget *parent);

    // Distances from the host's sides and bottom; none: the kit's default.
    struct Margins {
        int side = 16;
        int bottom = 16;
    };

    // Hides the message shown (if any), then shows this one for 3 s.
    void present(const QString &text, bool failure, const ZelvoOverlayColors &colors,
                 std::optional<Margins> margins = std::nullopt);
    void dismiss();
    QString text() const;
    bool isFailure() const { return _failure; }
    // Keeps the bar above the host's layers at its place.
    void place();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *_label = nullptr;
    QTimer *_timer = nullptr;
    QColor _background;
    std::optional<QColor> _border;
    int _radius = 12;
    bool _failure = false;
    std::optional<Margins> _margins;
};
