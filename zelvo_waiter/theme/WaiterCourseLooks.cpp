#include "WaiterCourseLooks.h"

namespace WaiterCourseLooks {

QString label(CourseType course) {
    switch (course) {
    case CourseType::drinks:
        return QStringLiteral("Boisson");
    case CourseType::starter:
        return QStringLiteral("Entrée");
    case CourseType::main:
        return QStringLiteral("Plat");
    case CourseType::dessert:
        return QStringLiteral("Dessert");
    case CourseType::side:
        return QStringLiteral("Accomp.");
    }
    return QStringLiteral("Plat");
}

QColor color(CourseType course) {
    switch (course) {
    case CourseType::drinks:
        return QColor::fromRgba(0xFF0284C7);
    case CourseType::starter:
        return QColor::fromRgba(0xFF059669);
    case CourseType::main:
        return QColor::fromRgba(0xFFD97706);
    case CourseType::dessert:
        return QColor::fromRgba(0xFF9333EA);
    case CourseType::side:
        return QColor::fromRgba(0xFF475569);
    }
    return QColor::fromRgba(0xFFD97706);
}

ZelvoIcon chipIcon(CourseType course) {
    switch (course) {
    case CourseType::drinks:
        return ZelvoIcon::localBar;
    case CourseType::starter:
        return ZelvoIcon::soupKitchen;
    case CourseType::main:
        return ZelvoIcon::dinnerDining;
    case CourseType::dessert:
        return ZelvoIcon::icecream;
    case CourseType::side:
        return ZelvoIcon::riceBowl;
    }
    return ZelvoIcon::dinnerDining;
}

QString fireTitle(CourseType course) {
    switch (course) {
    case CourseType::drinks:
        return QStringLiteral("Boissons");
    case CourseType::starter:
        return QStringLiteral("Entrées");
    case CourseType::main:
        return QStringLiteral("Plats");
    case CourseType::dessert:
        return QStringLiteral("Desserts");
    case CourseType::side:
        return QStringLiteral("Accompagnements");
    }
    return QStringLiteral("Plats");
}

ZelvoIcon fireIcon(CourseType course) {
    switch (course) {
    case CourseType::drinks:
        return ZelvoIcon::wineBar;
    case CourseType::starter:
        return ZelvoIcon::tapas;
    case CourseType::main:
        return ZelvoIcon::dinnerDining;
    case CourseType::dessert:
        return ZelvoIcon::icecream;
    case CourseType::side:
        return ZelvoIcon::riceBowl;
    }
    return ZelvoIcon::dinnerDining;
}

} // namespace WaiterCourseLooks
