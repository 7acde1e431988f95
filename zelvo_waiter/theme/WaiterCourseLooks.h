#pragma once

#include "ZelvoIcons.h"
#include "models/orders/CourseType.h"

#include <QColor>
#include <QString>

// How a service course reads on the waiter screens: the line's course chip,
// the course chips of the modifier sheet, the course messages of the kitchen
// sends and the fire-course sheet all take their words and colours here.
namespace WaiterCourseLooks {

// "Boisson", "Entrée", "Plat", "Dessert", "Accomp.".
QString label(CourseType course);
QColor color(CourseType course);
// The course chip's glyph: bar glass, soup pot, dinner plate, ice cream, rice bowl.
ZelvoIcon chipIcon(CourseType course);

// The fire-course sheet's tiles (the side course has none): "Boissons",
// "Entrées", "Plats", "Desserts", with their own glyphs.
QString fireTitle(CourseType course);
ZelvoIcon fireIcon(CourseType course);

} // namespace WaiterCourseLooks
