/*
 * Plain rules over single stored values; each function works from its arguments, and only the
 * locale for amounts and typed numbers comes from outside. The rules build on one another:
 * onSpecial asks withinDays, which asks dateSet about all three dates, and rowLook asks
 * needsReorder before rowColours turns its result into colours. The key builders join their parts
 * without trimming or checking them, so two keys match only when their codes are written
 * identically.
 */
#include "stock/StockValues.h"

#include "platform/TypedNumber.h"

#include <QLocale>

#include <cmath>

namespace brindle::stock {

QString localAmountText(double value)
{
    QLocale l;
    // Without this option 1234.5 would come out as "1,234.50" in an English locale instead of
    // "1234.50".
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(value, 'f', 2);
}

std::optional<double> localNumber(const QString& text)
{
    return platform::readTypedNumber(text).value;
}

bool dateSet(const QDate& date)
{
    return date.isValid() && date != dayZero();
}

bool withinDays(const QDate& day, const QDate& first, const QDate& last)
{
    // Day zero is a valid QDate, so without the dateSet tests an unset first day would open the
    // window for every later day up to last.
    return dateSet(day) && dateSet(first) && dateSet(last) && first <= day && day <= last;
}

bool onSpecial(double warnPer, const QDate& itemDate, const QDate& lastOrd, const QDate& today)
{
    return numberFlagOn(warnPer) && withinDays(today, itemDate, lastOrd);
}

bool needsReorder(double noItems, double itemWarn)
{
    return itemWarn != 0 && noItems <= itemWarn;
}

QString matCodeCoy(const QString& matCode, int coyCode)
{
    return matCode + QLatin1Char('-') + QString::number(coyCode);
}

QString stkCoy(const QString& lineCode, int coyCode)
{
    return lineCode + QLatin1Char('-') + QString::number(coyCode);
}

QString suppCoy(int coyCode, const QString& suppCode)
{
    return QString::number(coyCode) + QLatin1Char('-') + suppCode;
}

QString stockCode(const QString& matCode, const QString& suppCode)
{
    return matCode + QLatin1Char('-') + suppCode;
}

RowLook rowLook(int matActive, double itemWarn, double noItems, const QString& subGroup)
{
    if (matActive == 0)
        return RowLook::Discontinued;
    // Any minimum level settles the look here, so a PACKAGE item with minimum 3 and 10 on hand is
    // Stocked, not Package.
    if (itemWarn != 0)
        return needsReorder(noItems, itemWarn) ? RowLook::Reorder : RowLook::Stocked;
    if (subGroup == ItemKind::Package)
        return RowLook::Package;
    if (!subGroup.isEmpty())
        return RowLook::Combo;
    return RowLook::Plain;
}

RowColours rowColours(RowLook look)
{
    switch (look) {
    case RowLook::Discontinued:
        return {Qt::yellow, Qt::black};
    case RowLook::Reorder:
        return {Qt::red, Qt::white};
    case RowLook::Package:
        return {kPackageColour, Qt::black};
    case RowLook::Combo:
        return {kComboColour, Qt::black};
    case RowLook::Stocked:
    case RowLook::Plain:
        break;
    }
    return {kMoneyGreen, Qt::black};
}

std::optional<QString> numberKeyRefusal(const QString& text, QChar key, int caret, QChar decimalSeparator)
{
    if (key == QChar(8) || (key >= QLatin1Char('0') && key <= QLatin1Char('9')))
        return std::nullopt;
    if (key == decimalSeparator)
        return text.contains(key) ? std::optional(NumberKeyText::NotANumber) : std::nullopt;
    if (key == QLatin1Char('-')) {
        // Tested before the caret, so a second "-" gets NotANumber wherever it is typed.
        if (text.contains(key))
            return NumberKeyText::NotANumber;
        return caret != 0 ? std::optional(NumberKeyText::MinusAtStart) : std::nullopt;
    }
    return NumberKeyText::NotANumber;
}

} // namespace brindle::stock
