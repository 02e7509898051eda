/*
 * Collects the figures of one day's banking and lays them out as a narrow receipt. makeSummary
 * gathers everything that has to be looked up or worked out, and layOutSummary then works from
 * that data and the look of the chosen width alone. The printed lines form one ordered table of
 * rows, which a single loop places from top to bottom, so the two widths share the same captions
 * and amounts.
 */
#include "endofday/CashUpSummary.h"

#include "platform/Clock.h"
#include "report/ReportLayout.h"
#include "report/ReportModel.h"
#include "shell/CompanyControl.h"

namespace brindle::endofday {

using namespace report;

const SummaryLook& summaryLook(SummaryWidth width)
{
    static const SummaryLook looks[] = {
        {SummaryWidth::Mm80, 80, 0, QStringLiteral("Cash sales on : "), Align::Left, true, false, Align::Right},
        {SummaryWidth::Mm57, 57, 5, QStringLiteral("Sales on : "), Align::Centre, false, true, Align::Left},
    };
    // The entries are picked by position, not by their width field, so the 80 mm entry must stay
    // first. A value other than Mm80 gets the 57 mm look.
    return looks[width == SummaryWidth::Mm80 ? 0 : 1];
}

SummaryData makeSummary(const QString& dataFolder, int coyCode, const QDate& day, const SummaryValues& values)
{
    SummaryData d;
    d.busName = shell::CompanyControl(dataFolder).businessName(coyCode);
    d.day = day;
    // The clock is read once here. The header line and the report's print time both use this
    // value, so they agree however often the data is laid out.
    d.printed = platform::appClock().now();
    d.values = values;
    d.totals = summaryTotals(values);
    return d;
}

namespace {

constexpr double kSummaryLine = 5.0;   // one line of Arial 10

// Rows are filled by position in layOutSummary, so a new field belongs at the end; one put between
// the flags would shift the values after it without a compile error.
struct Row {
    QString name;          // item name of the amount
    QString caption;
    double amount;
    bool captionBold = false;
    bool amountBold = false;
    bool amountUnderline = false;
    bool beside = false;   // the amount on the caption's line
    bool indent = false;
    bool italic = false;
    Align amountAlign = Align::Right;
    bool hasAmount = true;
};

} // namespace

report::PageList layOutSummary(const SummaryData& data, SummaryWidth width)
{
    const SummaryLook& look = summaryLook(width);
    Report r;
    r.title = width == SummaryWidth::Mm80 ? QStringLiteral("Daily banking summary") : QStringLiteral("Daily banking summary 57 mm");
    r.page = PageSetup::custom(look.pageWidthMm, 297, 10, look.topMarginMm, 0, 10);
    r.printTime = data.printed;
    const double w = r.page.printableWidth();
    const FontSpec plain = FontSpec::arial(10);
    const FontSpec bold = FontSpec::arial(10, true);

    Band& header = r.addPageHeader(kSummaryLine);
    header.add(Item::label("printedOn", {0, 0, w, kSummaryLine},
                           QStringLiteral("Printed on :") + QLatin1Char(' ')
                               + data.printed.date().toString(QStringLiteral("dd/MM/yyyy")),
                           plain, look.printedOnAlign));

    // The band is three lines high and the date sits on the third. The 5 mm between the two labels
    // leaves room for a business name that wraps.
    Band& title = r.addTitle(3 * kSummaryLine);
    Item busName = Item::label("busName", {0, 0, w, kSummaryLine},
                               QStringLiteral("Daily banking/cashup summary for :  ") + data.busName, bold, Align::Centre);
    busName.wordWrap = busName.stretch = true;
    title.add(busName);
    Item day = Item::label("salesOn", {0, 2 * kSummaryLine, w, kSummaryLine},
                           look.dayCaption + data.day.toString(QStringLiteral("d MMMM yyyy")), plain, Align::Centre);
    day.wordWrap = day.stretch = true;
    title.add(day);

    const SummaryValues& v = data.values;
    const SummaryTotals& t = data.totals;
    const bool beside = look.amountsBesideCaptions;
    // The order here is the printed order. Amounts print with the sign they arrive with; a caption
    // starting with "Minus" does not negate anything.
    std::vector<Row> rows = {
        {"dCashin", QStringLiteral("Cash tendered :"), v.dCashin},
        {"dCheques", QStringLiteral("Cheques :"), v.dCheques},
        {"dCashOut", QStringLiteral("Minus cash out :"), v.dCashOut},
        {"dChange", QStringLiteral("Minus change :"), v.dChange},
        {"dTotCash", QStringLiteral("Total cash banking :"), t.dTotCash, true, true, true},
        {"dCouponAmt", QStringLiteral("Coupon value redeemed : "), v.dCouponAmt},
        {"dManEFT", QStringLiteral("Offline EFTPOS/Credit cards"), v.dManEFT, false, false, false, false, false, false,
         look.offlineMobileAlign},
        {"electronic", QStringLiteral("Electronic transfers :"), 0, true, false, false, false, false, false, Align::Right,
         false},
        {"dTotEFTPOS", QStringLiteral("EFTPOS :"), v.dTotEFTPOS, false, false, false, beside, true},
        {"dCrCTot", QStringLiteral("Credit cards"), v.dCrCTot, false, false, false, beside, true},
        {"dMobEFTPOS", QStringLiteral("Mobile EFTPOS"), t.dMobEFTPOS, false, false, false, beside, true, false,
         look.offlineMobileAlign},
        {"dTotBanking", QStringLiteral("Total banking :"), t.dTotBanking, true, true, !look.totalBankingItalic, beside,
         false, look.totalBankingItalic},
        {"payOuts", QStringLiteral("Cash Payments (to journal):"), v.dPayOuts},
    };

    // The detail has no data source because its rows are fixed labels. Its height is unknown until
    // the loop has placed them, so it starts at 0 and is set afterwards.
    Band& detail = r.setDetail(nullptr, 0);
    detail.name = QStringLiteral("detail");
    double y = 0;
    for (const Row& row : rows) {
        FontSpec cf = row.captionBold ? bold : plain;
        cf.italic = row.italic;
        const double x = row.indent ? 5 : 0;
        detail.add(Item::label(row.name + QStringLiteral("Caption"), {x, y, w - x, kSummaryLine}, row.caption, cf));
        if (row.hasAmount) {
            // An amount that is not beside its caption moves down one line first. Such a row takes
            // 5 + 6 = 11 mm; a row with the amount beside, or with no amount, takes 6 mm. The 13
            // rows therefore need 118 mm on the 80 mm roll, where four amounts stand beside, and
            // 138 mm on the 57 mm roll.
            if (!row.beside)
                y += kSummaryLine;
            FontSpec af = row.amountBold ? bold : plain;
            af.underline = row.amountUnderline;
            af.italic = row.italic;
            detail.add(Item::label(row.name, {0, y, w, kSummaryLine}, amounts::text(row.amount, amounts::localeSeparator()), af, row.amountAlign));
        }
        y += kSummaryLine * 1.2;
    }
    detail.heightMm = y;
    return layoutReport(r);
}

} // namespace brindle::endofday
