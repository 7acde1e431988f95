#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

// The labels every waiter screen builds, made in one place.
namespace WaiterLabels {

// A label that never reads its text as HTML: much of what it shows comes from the master.
QLabel *plainLabel(QWidget *parent, const QString &key = {}, const QString &text = {});

// The ink of a label (its WindowText), set in one place; a missing widget is skipped.
void setInk(QWidget *widget, const QColor &ink);

} // namespace WaiterLabels
