/*
 * Converts between a line's course and its text form, using one table of lower-case English and
 * French words for reading and the enum's own member name for writing.
 */
#include "models/orders/CourseType.h"

#include "utils/EnumText.h"
#include "utils/MapReader.h"

namespace CourseTypes {

CourseType fromString(const std::optional<QString> &text) {
    // "main" has no row and reaches its course through the fallback, as "plat" does; " dessert"
    // with its leading blank also gives main.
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

QString name(CourseType c) { return enumtext::name(c); }

} // namespace CourseTypes
