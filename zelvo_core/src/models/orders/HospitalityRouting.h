#pragma once

#include "models/catalogue/Product.h"
#include "models/orders/CourseType.h"

#include <QRegularExpression>
#include <QString>

// Picks the course of a new order line from its product: the product's own
// default course when it has one, else keywords in its category and label.
// The result only preselects the course; the waiter may change it.
class HospitalityRouting {
public:
    HospitalityRouting() = delete;

    // Never fails; main when nothing decides.
    static CourseType inferCourseForProduct(const Product &product);

private:
    // Given the lower-cased text: whether it names a tea.
    static bool _isTeaDrink(const QString &text);
    // "thé"/"the" as a word, optionally followed by a tea kind; compiled once.
    static const QRegularExpression &_frenchTeaPattern();
};
