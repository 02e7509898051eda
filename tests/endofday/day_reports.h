#pragma once
// Every end-of-day figure of one company and day of a test day, read the
// way each screen and report reads it and brought to one shape
// (MoneyFigures), so that the figures can be compared with each other and
// with what the day's events say; and each report's totals checked against
// the rows they stand under.
//
//   DayReports r = readDayReports(day, 1, day.today());
//   for (const ReportFigures& f : r.figures) ... f.report, f.money.cash ...
//   for (const QString& fault : r.footerFaults) ADD_FAILURE() << fault.toStdString();
//
// To hold another report to the day, add it in reportFigures() below: its
// name and what it shows of each amount (an amount it does not show is left
// empty, and is not compared).
#include "day_fixture.h"

#include "data/sql/Connection.h"
#include "endofday/AuditReport.h"
#include "endofday/BankingScreen.h"
#include "endofday/CashUpSummary.h"
#include "endofday/CashierReport.h"
#include "endofday/ItemSalesReports.h"
#include "endofday/PaymentTypeReport.h"
#include "endofday/SalesStatistics.h"
#include "pos/Money.h"
#include "report/ReportExport.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>
#include <vector>

namespace brindle::testing {

// The money of a day as a report shows it, in cents.
struct MoneyFigures {
    std::optional<qint64> cash;          // cash taken, cash refunds taken off, before change
    std::optional<qint64> change;        // change given
    std::optional<qint64> cards;         // card money: EFTPOS, credit and offline cards, cash-out included
    std::optional<qint64> cheques;
    std::optional<qint64> refunds;       // value refunded, as a positive amount
    std::optional<qint64> cashOuts;      // cash handed out with card payments and cash-out lines
    std::optional<qint64> payOuts;
    std::optional<qint64> drawer;        // cash the drawer gained, the float left out
    std::optional<qint64> drawerWithFloats;
    std::optional<qint64> totalBanking;  // everything to bank
    std::optional<qint64> sales;         // value of the dockets (cashier report)
    std::optional<qint64> goods;         // value of the items sold (cash-out and pay-out lines left out)
};

struct ReportFigures {
    QString report;
    MoneyFigures money;
};

struct DayReports {
    endofday::BankingFigures screen;
    endofday::SummaryValues summary;
    endofday::SummaryTotals summaryTotals;
    endofday::AuditData audit;
    endofday::PaymentSummaryData paymentSummary;
    endofday::PaymentDetailData paymentDetail;
    endofday::CashierReportData cashier;
    endofday::SalesStatsData statistics;
    endofday::ItemSalesData itemSales;   // the summary of sales
    std::vector<ReportFigures> figures;
    QStringList footerFaults;   // a total that is not the sum of what it stands under
    QStringList exportFaults;   // a CSV or spreadsheet export that is not the report's table
};

namespace day_reports {

inline qint64 c(double dollars) { return pos::Money::cents(dollars); }

inline void sumCheck(QStringList& faults, const QString& where, double total, qint64 sum)
{
    if (c(total) != sum)
        faults << QStringLiteral("%1: %2 printed under rows that add up to %3")
                      .arg(where, pos::Money::textOfCents(c(total)), pos::Money::textOfCents(sum));
}

// The last column of a row and of its footer: the audit's pay amount, the
// detail's net (a section without one has no net total).
inline double lastOf(const endofday::AuditRow& r) { return r.payAmount; }
inline double lastOf(const endofday::PaymentDetailRow& r) { return r.net; }
inline std::optional<double> lastOf(const endofday::AuditSectionData& s) { return s.payAmount; }
inline std::optional<double> lastOf(const endofday::PaymentDetailSection& s) { return s.net; }

// A docket section's footer against its rows, column by column.
template <class Section>
void sectionFaults(QStringList& faults, const QString& where, const Section& s)
{
    qint64 tendered = 0, cashOut = 0, change = 0, refunds = 0, last = 0;
    for (const auto& r : s.rows) {
        tendered += c(r.tendered);
        cashOut += c(r.cashOut);
        change += c(r.change);
        refunds += c(r.refund);
        last += c(lastOf(r));
    }
    sumCheck(faults, where + " tendered", s.tendered, tendered);
    sumCheck(faults, where + " cash out", s.cashOut, cashOut);
    sumCheck(faults, where + " change", s.change, change);
    sumCheck(faults, where + " refunds", s.refunds, refunds);
    if (const std::optional<double> total = lastOf(s))
        sumCheck(faults, where + " pay amount", *total, last);
}

// The balances after each run of one cashier's float rows.
inline void floatFaults(QStringList& faults, const QString& where, const std::vector<endofday::AuditFloatRow>& floats,
                        const std::vector<endofday::AuditFloatFooter>& footers)
{
    size_t run = 0;
    qint64 cashFloat = 0, tendered = 0, inTill = 0;
    for (size_t i = 0; i < floats.size(); ++i) {
        cashFloat += c(floats[i].cashFloat);
        tendered += c(floats[i].tendered);
        inTill += c(floats[i].inTill());
        if (i + 1 < floats.size() && floats[i + 1].cashier == floats[i].cashier)
            continue;
        if (run >= footers.size()) {
            faults << QStringLiteral("%1: no balances after cashier %2").arg(where, floats[i].cashier);
            return;
        }
        const endofday::AuditFloatFooter& f = footers[run++];
        sumCheck(faults, where + " balances " + f.cashier + " float", f.cashFloat, cashFloat);
        sumCheck(faults, where + " balances " + f.cashier + " tendered", f.tendered, tendered);
        sumCheck(faults, where + " balances " + f.cashier + " in till", f.inTill, inTill);
        cashFloat = tendered = inTill = 0;
    }
}

inline void auditFaults(const endofday::AuditData& a, QStringList& faults)
{
    for (const endofday::AuditSectionData& s : a.sections)
        sectionFaults(faults, QStringLiteral("audit \"%1\"").arg(s.heading), s);
    floatFaults(faults, QStringLiteral("audit floats"), a.floats, a.floatFooters);
    qint64 coupons = 0;
    for (const endofday::AuditCouponRow& r : a.coupons)
        coupons += c(r.coupon);
    sumCheck(faults, "audit coupons", a.couponTotal, coupons);
}

inline void detailFaults(const endofday::PaymentDetailData& d, QStringList& faults)
{
    for (const endofday::PaymentDetailSection& s : d.sections)
        sectionFaults(faults, QStringLiteral("payment type detail \"%1\"").arg(s.heading), s);
    floatFaults(faults, QStringLiteral("payment type detail floats"), d.floats, d.floatBalances);
}

} // namespace day_reports

// What each report shows of the day's money.  Add a report here: its name
// and the amounts it shows (one it does not show stays empty).
inline std::vector<ReportFigures> reportFigures(const DayReports& r)
{
    using namespace endofday;
    using day_reports::c;
    std::vector<ReportFigures> all;

    const BankingFigures& f = r.screen;
    MoneyFigures& screen = all.emplace_back(ReportFigures{QStringLiteral("banking screen"), {}}).money;
    screen.cash = f.cashTendered;
    screen.change = f.change;
    screen.cards = f.electronic + f.offline;
    screen.cheques = f.cheques;
    screen.refunds = f.refunded;
    screen.cashOuts = f.cashOut;
    screen.payOuts = f.payOuts;
    screen.drawer = f.expectedDrawer;
    screen.totalBanking = f.totalBanking;

    const SummaryValues& v = r.summary;
    MoneyFigures& summary = all.emplace_back(ReportFigures{QStringLiteral("cash-up summary"), {}}).money;
    summary.cash = c(v.dCashin);
    summary.change = c(v.dChange);
    summary.cards = c(v.dTotEFTPOS) + c(v.dCrCTot) + c(v.dManEFT);
    summary.cheques = c(v.dCheques);
    summary.cashOuts = c(v.dCashOut);
    summary.payOuts = c(v.dPayOuts);
    summary.drawer = c(r.summaryTotals.dTotCash) - c(v.dCheques);
    summary.totalBanking = c(r.summaryTotals.dTotBanking);

    const AuditData& a = r.audit;
    const AuditSectionData* cash = a.section(AuditSection::Cash);
    MoneyFigures& audit = all.emplace_back(ReportFigures{QStringLiteral("audit"), {}}).money;
    audit.cash = cash ? c(cash->payAmount) + c(cash->change) + c(cash->cashOut) : 0;
    audit.change = cash ? c(cash->change) : 0;
    audit.cards = c(a.summary.dTotEFT);
    audit.cheques = c(a.summary.dTotCheq);
    audit.refunds = 0;
    for (const AuditSectionData& s : a.sections)
        *audit.refunds += c(s.refunds);
    audit.cashOuts = cash ? c(cash->cashOut) : 0;
    audit.payOuts = c(a.summary.dPayOut);
    audit.drawer = c(a.summary.cashMinusFloats());
    audit.drawerWithFloats = c(a.summary.cashInclFloats());
    audit.totalBanking = c(a.summary.totalBankingExclFloat());

    const PaymentSummaryData& s = r.paymentSummary;
    MoneyFigures& payments = all.emplace_back(ReportFigures{QStringLiteral("payment type summary"), {}}).money;
    payments.cash = c(s.dCashin);
    payments.change = c(s.dChange);
    payments.cards = c(s.dTotEFTPOS) + c(s.dTotCrCard) + c(s.dOffline);
    payments.cheques = c(s.dCheques);
    payments.cashOuts = c(s.dCashOut);
    payments.payOuts = c(s.payOuts);
    payments.drawer = c(s.dTotCash()) - c(s.dCheques) - c(s.dTravChq);
    payments.totalBanking = c(s.dTotBanking());

    const PaymentDetailData& d = r.paymentDetail;
    const PaymentDetailSection* dc = d.section(PaymentSectionKind::Cash);
    const PaymentDetailSection* dp = d.section(PaymentSectionKind::PayOuts);
    MoneyFigures& detail = all.emplace_back(ReportFigures{QStringLiteral("payment type detail"), {}}).money;
    detail.cash = dc ? c(*dc->net) + c(dc->change) + c(dc->cashOut) : 0;
    detail.change = dc ? c(dc->change) : 0;
    detail.cards = c(d.dTotEFT) + c(d.dTotCC);
    detail.cheques = c(d.dTotCheq);
    detail.refunds = 0;
    for (const PaymentDetailSection& sec : d.sections)
        *detail.refunds += c(sec.refunds);
    detail.cashOuts = dc ? c(dc->cashOut) : 0;
    detail.payOuts = dp ? c(dp->cashOut) : 0;
    detail.drawer = c(d.cashNet);
    detail.drawerWithFloats = c(d.cashInclFloats());
    detail.totalBanking = c(d.totalExclFloat());

    // Its "Total sales value": the goods, as every report's sales value.
    MoneyFigures& cashier = all.emplace_back(ReportFigures{QStringLiteral("cashier report"), {}}).money;
    cashier.goods = 0;
    for (const CashierGroup& g : r.cashier.cashiers)
        *cashier.goods += c(g.total);

    MoneyFigures& items = all.emplace_back(ReportFigures{QStringLiteral("item sales summary"), {}}).money;
    items.goods = c(r.itemSales.value);

    MoneyFigures& statistics = all.emplace_back(ReportFigures{QStringLiteral("sales statistics"), {}}).money;
    statistics.goods = c(r.statistics.totalValue);
    return all;
}

namespace day_reports {

// What a CSV or spreadsheet export of a table report must be: rows as wide
// as each other; no page furniture; every amount (a number with cents) in a
// column where some other row holds an amount too, so a total stands under
// the amounts it sums, not under the docket numbers or the dates.
inline void exportFaults(QStringList& faults, const QString& report, const report::PageList& pages)
{
    const QList<QStringList> rows = report::exportRows(pages);
    if (rows.isEmpty())
        return;   // nothing to export: an empty day
    static const QRegularExpression amount(QStringLiteral("^-?[0-9,]*\\.[0-9]{2}$"));
    const qsizetype width = rows.first().size();
    std::vector<int> amounts(size_t(width), 0);
    for (const QStringList& row : rows) {
        if (row.size() != width)
            faults << report + ": a row of " + QString::number(row.size()) + " cells where the first has "
                          + QString::number(width) + ": " + row.join(u',');
        for (qsizetype i = 0; i < row.size() && i < width; ++i) {
            if (row[i].contains(QStringLiteral("Page #")))
                faults << report + ": the page number is exported: " + row.join(u',');
            if (amount.match(row[i].trimmed()).hasMatch())
                ++amounts[size_t(i)];
        }
    }
    // A report of no lines (totals of 0.00 alone) has no column to hold to.
    const int rowsWithAmounts = int(std::count_if(rows.begin(), rows.end(), [&](const QStringList& row) {
        return std::any_of(row.begin(), row.end(), [&](const QString& c) { return amount.match(c.trimmed()).hasMatch(); });
    }));
    for (const QStringList& row : rows)
        for (qsizetype i = 0; i < row.size() && i < width && rowsWithAmounts > 1; ++i)
            if (amount.match(row[i].trimmed()).hasMatch() && amounts[size_t(i)] < 2)
                faults << report + ": the amount " + row[i] + " stands alone in its column: " + row.join(u',');
}

} // namespace day_reports

// Reads every report of the company's day.  The banking screen is driven
// as the manager drives it (activation, "Sales on", "Refresh", "Banking
// summary"); the others are read as their dialogs read them.
inline DayReports readDayReports(TestDay& day, int coy, const QDate& on)
{
    using namespace endofday;
    DayReports r;
    BankingSeams seams;
    std::optional<SummaryRequest> summary;
    seams.summary = [&](const SummaryRequest& s) { summary = s; };
    BankingScreen screen(day.dataDir, coy, false, seams, QLatin1Char('.'));
    screen.FormActivate();
    screen.setSalesOn(on);
    screen.BitBtn6Click();
    screen.BitBtn5Click();
    r.screen = screen.figures();
    r.summary = summary ? summary->values : SummaryValues{};
    r.summaryTotals = summaryTotals(r.summary);

    data::sql::Connection db(day.dataDir);
    r.audit = readAudit(db, day.dataDir, coy, on);
    r.paymentSummary = readPaymentSummary(db, day.dataDir, coy, PaymentPeriod::oneDay(on));
    r.paymentDetail = readPaymentDetail(db, day.dataDir, coy, PaymentPeriod::oneDay(on));
    CashierChoice choice;
    choice.from = on;
    choice.to = on;
    choice.dockets = true;
    r.cashier = readCashierReport(db, day.dataDir, coy, choice);
    r.statistics = readSalesStats(db, *chosenStatsForm(0, true, false), {coy, on, on});
    r.itemSales = readItemSales(db, day.dataDir, itemSalesMember("TSaleSummaryReportForm"), {coy, on, on, std::nullopt});

    using day_reports::c;
    day_reports::auditFaults(r.audit, r.footerFaults);
    day_reports::detailFaults(r.paymentDetail, r.footerFaults);
    for (const CashierGroup& g : r.cashier.cashiers) {
        qint64 sum = 0;
        for (const CashierDocket& k : g.dockets)
            sum += c(k.netAmt);
        day_reports::sumCheck(r.footerFaults, "cashier report " + g.userNo, g.total, sum);
    }
    qint64 itemValues = 0;
    for (const SalesStatsGroup& g : r.statistics.groups)
        itemValues += c(g.footValue);
    day_reports::sumCheck(r.footerFaults, "sales statistics \"Sales Totals :\"", r.statistics.totalValue, itemValues);
    const SummaryValues& v = r.summary;
    day_reports::sumCheck(r.footerFaults, "cash-up summary \"Total cash banking :\"", r.summaryTotals.dTotCash,
                          c(v.dCashin) + c(v.dCheques) - c(v.dCashOut) - c(v.dChange) - c(v.dPayOuts));
    day_reports::sumCheck(r.footerFaults, "cash-up summary \"Total banking :\"", r.summaryTotals.dTotBanking,
                          c(r.summaryTotals.dTotCash) + c(v.dTotEFTPOS) + c(v.dCrCTot) + c(v.dManEFT));
    const PaymentSummaryData& s = r.paymentSummary;
    day_reports::sumCheck(r.footerFaults, "payment type summary \"Total cash payments :\"", s.dTotCash(),
                          c(s.dCashin) + c(s.dCheques) + c(s.dTravChq) - c(s.dCashOut) - c(s.dChange) - c(s.payOuts));
    day_reports::sumCheck(r.footerFaults, "payment type summary \"Total banking :\"", s.dTotBanking(),
                          c(s.dTotCash()) + c(s.dTotEFTPOS) + c(s.dTotCrCard) + c(s.dOffline));
    day_reports::exportFaults(r.exportFaults, "audit", layOutAudit(r.audit));
    day_reports::exportFaults(r.exportFaults, "payment type detail", layOutPaymentDetail(r.paymentDetail));
    day_reports::exportFaults(r.exportFaults, "cashier report", layOutCashierReport(r.cashier));
    // The statistics' summary is blocks of captions and figures, not a
    // table: the detailed form's export is held to the rule.
    day_reports::exportFaults(r.exportFaults, "sales statistics (detail)",
                              layOutSalesStats(readSalesStats(db, *chosenStatsForm(0, false, false), {coy, on, on})));
    r.figures = reportFigures(r);
    return r;
}

} // namespace brindle::testing
