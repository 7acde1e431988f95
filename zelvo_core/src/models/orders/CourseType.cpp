#include "models/orders/CourseType.h"

#include "utils/MapReader.h"

namespace CourseTypes {

CourseType fromString(const std::optional<QString> &text) {
    return mapread::enumFromText<CourseType>(text, false,
                                             {{"drinks", CourseType::drinks},
                                              {"boissons", CourseType::drinks},
                                              {"starter", CourseType::starter},
                                              {"entree", CourseType::starter},
                                              {"dessert", CourseType::dessert},
                                              {"side", CourseType::side},
                                              {"accompagnement", CourseType::side}},
                                             CourseType::main);
}

QString name(CourseType c) {
    switch (c) {
    case CourseType::drinks:
        return QStringLiteral("drinks");
    case CourseType::starter:
        return QStringLiteral("starter");
    case CourseType::main:
        return QStringLiteral("main");
    case CourseType::dessert:
        return QStringLiteral("dessert");
    case CourseType::side:
        return QStringLiteral("side");
    }
    return QStringLiteral("main");
}

} // namespace CourseTypes
