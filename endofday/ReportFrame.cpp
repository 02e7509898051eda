/*
 * Turns report dates and amounts into the values and text the reports print, and adds a page
 * footer that numbers each page.
 */
#include "endofday/ReportFrame.h"

#include "endofday/Amounts.h"
#include "report/ReportModel.h"

#include <QLocale>

namespace brindle::endofday {

QVariant reportDate(const QDate& day)
{
    return QVariant(day);
}

QString reportAmount(double amount)
{
    return amounts::text(amount, amounts::localeSeparator());
}

QString reportDayText(const QDate& day)
{
    return day.toString(QStringLiteral("d MMM yyyy"));
}

QString reportLongDayText(const QDate& day)
{
    return day.toString(QStringLiteral("d MMMM yyyy"));
}

// Follows the default QLocale, unlike the fixed patterns above.
QString reportShortDateText(const QDate& day)
{
    return QLocale().toString(day, QLocale::ShortFormat);
}

report::Band& addPageNumberFooter(report::Report& r, const report::FontSpec& font, double heightMm,
                                  const QString& caption)
{
    using namespace report;
    Band& footer = r.addPageFooter(heightMm);
    footer.name = QStringLiteral("pageFooter");
    // The text is worked out at print time, when the page number is known; caption is captured by
    // copy because the lambda outlives this call.
    footer.add(Item::computed(
        QStringLiteral("pageNumber"), {0, 0, r.page.printableWidth(), heightMm - 1},
        [caption](const PrintContext& c) { return QVariant(caption + QString::number(c.pageNumber())); },
        {}, font, Align::Left));
    return footer;
}

} // namespace brindle::endofday
