#pragma once
// The cash calculator (TCashCalculatorForm) without widgets: twelve counts,
// one per denomination, each worth its count times the denomination, and
// their total.  The banking screen opens it from "Calculate" and, when it
// is accepted, takes the total less tomorrow's float as the counted cash.
//
//   CashCount count;
//   count.setCount(0, "3");    // three ten-cent coins: 0.30
//   count.setCount(7, "2");    // two twenty-dollar notes
//   count.dCalcTotal           // 40.30
//
// A count may have decimals and is not rounded; an empty count, one that
// is not above 0 and one that is not a number are worth 0.  "Accept" is
// refused, with a message, while a count is not a number (a lone "-" or
// "."), so a half-typed count never ends the count.
#include "endofday/Amounts.h"

#include <QString>

#include <array>

namespace brindle::endofday {

struct Denomination {
    const char* countField;   // the count box
    const char* valueField;   // the variable holding its value
    QString caption;
    qint64 centsEach;
};

inline constexpr int kDenominations = 12;
const std::array<Denomination, kDenominations>& denominations();

namespace CashCalculatorText {
inline const QString Caption = QStringLiteral("Cash Register cash calculator.");
inline const QString Heading =
    QStringLiteral("Include all cash in the till - tomorrow's float will be subtracted when you Accept");
inline const QString CountHeading = QStringLiteral("Denomination count");
inline const QString ValueHeading = QStringLiteral("Value ");
// A count that is not a number.
QString notACount(const QString& caption, const QString& text);
} // namespace CashCalculatorText

class CashCount {
public:
    explicit CashCount(QChar separator = QLatin1Char('.'));

    // Activation: every value 0, the labels "0.00", not accepted.
    void reset();
    // A change of the count of denomination i; false when the text is not a
    // number (its value is then 0).
    bool setCount(int i, const QString& text);

    // The first denomination whose count is not a number; -1 when none.
    int invalidCount() const;

    double value(int i) const;
    QString valueText(int i) const;   // "0.00"
    QString totalText() const;

    double dCalcTotal = 0;
    bool bAccepted = false;

private:
    QChar sep_;
    std::array<double, kDenominations> values_{};
    std::array<bool, kDenominations> invalid_{};
};

} // namespace brindle::endofday
