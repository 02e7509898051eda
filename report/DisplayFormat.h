// Display formats of printed values, in the notation the report layouts
// use: numbers as "0.00", "$0.00", "#,##0.00" (with optional positive;
// negative;zero sections), dates as "d mmmm yyyy", "dd/mm/yyyy", times with
// "hh:nn:ss".  A negative number keeps its minus sign in front of any
// prefix: -5 through "$0.00" gives "-$5.00".
#pragma once

#include <QString>
#include <QVariant>

namespace brindle::report {

QString formatNumber(double value, const QString& format);
QString formatDateTime(const QDateTime& value, const QString& format);
// A value through a format; without a format numbers print in their
// shortest form (1234, 12.5) and dates in the system's short date format.
QString formatValue(const QVariant& value, const QString& format = {});

}  // namespace brindle::report
