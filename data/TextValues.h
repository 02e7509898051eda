#pragma once

#include <QDate>
#include <QString>

// How field values are read from and written as text, shared by tables'
// fields and datasets.
namespace brindle::data {

// A double with up to 15 significant digits.
QString doubleText(double v);
// "dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd" or "yyyyMMdd"; invalid otherwise.
QDate dateFromText(const QString& text);
// T, Y, TRUE, YES, 1 or .T. (any case) are true; anything else false.
bool boolFromText(const QString& text);

} // namespace brindle::data
