#pragma once

#include "widgets/WaiterGlyphs.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <optional>

// One bottom tab: a glyph above a one-line label, a soft pill behind the
// glyph when selected, and a count badge over the glyph's corner.
class WaiterNavTab : public QAbstractButton {
    Q_OBJECT
public:
    WaiterNavTab(WaiterGlyph glyph, const QString &label, QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return _selected; }
    void setBadge(int count, std::optional<QColor> color, bool urgent);
    int badgeCount() const { return _badgeCount; }
    // "" without a badge, the count up to 99, "99+" from 100.
    QString badgeText() const;
    static QString badgeTextFor(int count);
    QColor badgeColor() const;
    void setCompact(bool compact);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    WaiterGlyph _glyph;
    bool _selected = false;
    int _badgeCount = 0;
    std::optional<QColor> _badgeColor;
    bool _urgent = false;
    bool _compact = false;
};

// The bottom navigation of the home screen: "Salles", "Mes Tables" and
// "Passe Prêt" (keys `nav_tab_salles`, `nav_tab_mes_tables`,
// `nav_tab_passe_pret`), 68 high, 54 when compact.
class WaiterNavBar : public QWidget {
    Q_OBJECT
public:
    explicit WaiterNavBar(QWidget *parent = nullptr);

    void setCurrentIndex(int index);
    void setCounts(int myTablesCount, int readyCount);
    void setCompact(bool compact);
    WaiterNavTab *tab(int index) const;

signals:
    void tabClicked(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WaiterNavTab *_tabs[3] = {};
};
