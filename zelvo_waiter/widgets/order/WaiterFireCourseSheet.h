#pragma once

#include "ZelvoOverlay.h"
#include "models/orders/CartItem.h"
#include "models/orders/CourseType.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <optional>

class QLabel;
class WaiterElidingLabel;
class WaiterTableActionTile;
class ZelvoOverlayHost;

// "Lancer par Cours · <table>": one tile per course (`fire_course_drinks`,
// `fire_course_starter`, `fire_course_main`, `fire_course_dessert`), each
// saying how many units of that course are left to send. Every tile can be
// tapped, whatever its count, and ends the sheet with its course; any other
// way of closing ends it with none.
class WaiterFireCourseSheet : public ZelvoOverlay {
    Q_OBJECT
public:
    // The courses that have a tile, in their order (the side course has none).
    static constexpr CourseType courses[] = {CourseType::drinks, CourseType::starter, CourseType::main,
                                             CourseType::dessert};

    WaiterFireCourseSheet(const QString &tableName, const QList<CartItem> &items, QWidget *parent = nullptr);

    // Opens the sheet over `host` and waits for the course chosen.
    static QCoro::Task<std::optional<CourseType>> show(ZelvoOverlayHost *host, QString tableName,
                                                       QList<CartItem> items);

    // The units of that course still to send, held lines included, each line
    // taken up to the next whole number.
    static int unsentCount(const QList<CartItem> &items, CourseType course);
    static QString subtitleFor(int unsent);

protected:
    bool event(QEvent *event) override;

private:
    void _restyle();

    WaiterElidingLabel *_title = nullptr;
    QLabel *_hint = nullptr;
    QList<WaiterTableActionTile *> _tiles;
};
