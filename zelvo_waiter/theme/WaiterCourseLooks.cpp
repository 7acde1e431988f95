/*
 * Answers what a service course looks like from one constant table, indexed by the numeric value
 * of the course. Each public function reads a single field of the row that lookOf picks, so a
 * course's words, colour and icons are edited together in one row.
 */
#include "WaiterCourseLooks.h"

namespace {

struct CourseLook {
    const char16_t *label;
    quint32 color;
    ZelvoIcon chipIcon;
    const char16_t *fireTitle;
    ZelvoIcon fireIcon;
};

// In CourseType's order: drinks, starter, main, dessert, side.
constexpr CourseLook kLooks[] = {
    {u"Boisson", 0xFF0284C7, ZelvoIcon::localBar, u"Boissons", ZelvoIcon::wineBar},
    {u"Entrée", 0xFF059669, ZelvoIcon::soupKitchen, u"Entrées", ZelvoIcon::tapas},
    {u"Plat", 0xFFD97706, ZelvoIcon::dinnerDining, u"Plats", ZelvoIcon::dinnerDining},
    {u"Dessert", 0xFF9333EA, ZelvoIcon::icecream, u"Desserts", ZelvoIcon::icecream},
    {u"Accomp.", 0xFF475569, ZelvoIcon::riceBowl, u"Accompagnements", ZelvoIcon::riceBowl},
};

// The rows must stay in the enum's order, because the value itself is the index. The cast to
// std::size_t turns a negative value into a huge one, so a single comparison covers both ends.
// With five rows, 4 is the last valid index, and 7 falls back to the main course, "Plat".
const CourseLook &lookOf(CourseType course) {
    const auto index = static_cast<std::size_t>(course);
    return index < std::size(kLooks) ? kLooks[index] : kLooks[static_cast<std::size_t>(CourseType::main)];
}

} // namespace

namespace WaiterCourseLooks {

QString label(CourseType course) { return QString::fromUtf16(lookOf(course).label); }
QColor color(CourseType course) { return QColor::fromRgba(lookOf(course).color); }
ZelvoIcon chipIcon(CourseType course) { return lookOf(course).chipIcon; }
QString fireTitle(CourseType course) { return QString::fromUtf16(lookOf(course).fireTitle); }
ZelvoIcon fireIcon(CourseType course) { return lookOf(course).fireIcon; }

} // namespace WaiterCourseLooks
