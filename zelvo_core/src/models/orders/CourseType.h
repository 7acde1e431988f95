#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace CourseTypes {
Q_NAMESPACE
// The service course of a line, in service order.
enum class CourseType { drinks, starter, main, dessert, side };
Q_ENUM_NS(CourseType)
// Reads a course: lower-cased, not trimmed; French aliases; main otherwise.
CourseType fromString(const std::optional<QString> &text);
QString name(CourseType c);
// All members in index order.
inline constexpr CourseType all[] = {CourseType::drinks, CourseType::starter, CourseType::main,
                                     CourseType::dessert, CourseType::side};
} // namespace CourseTypes
using CourseTypes::CourseType;
