#pragma once

#include "ZelvoOverlayColors.h"

#include <QPointer>
#include <QWidget>

class QScrollArea;
class ZelvoOverlay;

// The chrome of one sheet or dialog: a scrim over the whole host and a panel
// holding the content in a scroll area (with the drag handle for a sheet).
// Used only by ZelvoOverlayHost.
class ZelvoModalFrame : public QWidget {
    Q_OBJECT
public:
    enum class Shape { sheet, dialog };

    ZelvoModalFrame(Shape shape, ZelvoOverlay *content, const ZelvoOverlayColors &colors, QWidget *parent);

    void setColors(const ZelvoOverlayColors &colors);
    // Places the panel for the frame's current size.
    void layoutPanel();
    QWidget *panel() const { return _panel; }
    Shape shape() const { return _shape; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _dismissIfAllowed();
    int _contentHeightFor(int width) const;

    Shape _shape;
    QPointer<ZelvoOverlay> _content;
    ZelvoOverlayColors _colors;
    QWidget *_panel = nullptr;
    QWidget *_handleArea = nullptr;
    QScrollArea *_scroll = nullptr;
    int _dragStartY = -1;
};
