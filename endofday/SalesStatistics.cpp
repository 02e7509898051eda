#include "endofday/SalesStatistics.h"

#include "data/Table.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "endofday/ItemSalesReports.h"
#include "endofday/PeriodLines.h"
#include "endofday/ReportDialogs.h"
#include "endofday/ReportFrame.h"
#include "endofday/ReportRows.h"
#include "endofday/SaleTypes.h"
#include "platform/Clock.h"
#include "shell/CompanyControl.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace brindle::endofday {

const std::vector<SalesStatsForm>& salesStatsForms()
{
    using C = StatsCoverage;
    static const std::vector<SalesStatsForm> forms = {
        // form, coverage, summary, library, lines, status line, own connection
        {"TSalesStatsAllForm", C::Cash, false, false, "SALESDET", true, false},
        {"TSalesStatsAllSumForm", C::Cash, true, false, "SALESDET", true, false},
        {"TLibSalesStatsAllForm", C::Cash, false, true, "RSALESDET", false, true},
        {"TLibSalesStatsAllSumForm", C::Cash, true, true, "RSALESDET", true, true},
        {"TSalesStatsInvAllForm", C::Invoiced, false, false, "INVDETAIL", false, false},
        {"TSalesStatsInvSumForm", C::Invoiced, true, false, "INVDETAIL", false, false},
        {"TLibStatsInvAllForm", C::Invoiced, false, true, "INVDETAIL", false, true},
        {"TLibSalesStatsInvSumForm", C::Invoiced, true, true, "INVDETAIL", false, true},
    };
    return forms;
}

const SalesStatsForm& salesStatsForm(const QString& form)
{
    for (const SalesStatsForm& f : salesStatsForms())
        if (form == QLatin1String(f.form))
            return f;
    throw std::out_of_range("no sales statistics report " + form.toStdString());
}

const SalesStatsForm* chosenStatsForm(int coverageIndex, bool summary, bool library)
{
    if (coverageIndex != 0 && coverageIndex != 1)
        return nullptr;
    const StatsCoverage coverage = coverageIndex == 0 ? StatsCoverage::Cash : StatsCoverage::Invoiced;
    for (const SalesStatsForm& f : salesStatsForms())
        if (f.coverage == coverage && f.summary == summary && f.library == library)
            return &f;
    return nullptr;
}

double sharePercent(double part, double total)
{
    return total == 0 ? 0 : part / total * 100.0;
}

DayStatement salesStatsStatement(const SalesStatsForm& f, const SalesStatsRequest& q)
{
    if (f.coverage == StatsCoverage::Invoiced)
        return {QString::fromLatin1(f.form),
                {QStringLiteral("SELECT I.INVOICENO, I.INVDATE, D.STOCKNO, D.LINEUNITS, D.NETAMT"),
                 QStringLiteral("FROM INVDETAIL D, JXINVOICE I"), QStringLiteral("WHERE D.COYCODE =:iCoyCode"),
                 QStringLiteral("AND I.COYCODE =:sCoyCode"), QStringLiteral("AND I.INVOICENO = D.INVNUM"),
                 QStringLiteral("AND D.STOCKNO <>:sStockNo"),
                 QStringLiteral("AND (I.INVDATE BETWEEN :StartDate AND :Enddate)")},
                {{QStringLiteral("iCoyCode"), q.coyCode},
                 {QStringLiteral("sCoyCode"), QString::number(q.coyCode)},
                 {QStringLiteral("sStockNo"), QString()},
                 {QStringLiteral("StartDate"), reportDate(q.from)},
                 {QStringLiteral("Enddate"), reportDate(q.to)}}};
    return {QString::fromLatin1(f.form),
            // The item code is an expression, which also makes the result
            // read-only: its rows are kept as read, not re-read one record
            // at a time from a live table.  The summary prints no lines and
            // reads no dates; every form reads the docket numbers, to pass
            // over the lines of dockets not completed.
            {(f.summary ? QStringLiteral("SELECT SLIPNO, ") : QStringLiteral("SELECT SLIPNO, SALEDATE, "))
                 + QStringLiteral("CAST(MATCODE AS SQL_CHAR) AS ITEMCODE, NOITEMS, PACKID, PACKITEMS, NETPRICE FROM ")
                 + QLatin1String(f.lineTable),
             QStringLiteral("WHERE COYCODE =:iCoyCode"), QStringLiteral("AND MATCODE <>:sCashout"),
             QStringLiteral("AND MATCODE <>:sPayment"), QStringLiteral("AND MATCODE <>:sPayout"),
             QStringLiteral("AND CLICODE =:sCliCode"), QStringLiteral("AND (SALEDATE BETWEEN :BegDate AND :EndDate)")},
            {{QStringLiteral("iCoyCode"), q.coyCode},
             {QStringLiteral("sCashout"), StatsText::CashOut},
             {QStringLiteral("sPayment"), StatsText::Payment},
             {QStringLiteral("sPayout"), payOutLineCode()},
             {QStringLiteral("sCliCode"), QString()},
             {QStringLiteral("BegDate"), reportDate(q.from)},
             {QStringLiteral("EndDate"), reportDate(q.to)}}};
}

namespace {

// The company's items by code, read once for every item heading: the
// description, and whether the item is active.
QHash<QString, std::pair<QString, bool>> statsItemHeadings(data::sql::Connection& db, const SalesStatsForm& f,
                                                           int coyCode)
{
    const bool cash = f.coverage == StatsCoverage::Cash;
    data::sql::Query item(db);
    openStatement(item, {QStringLiteral("items"),
                         {cash ? QStringLiteral("SELECT MATCODE, MATDESC, MATACTIVE FROM MATERIALS")
                               : QStringLiteral("SELECT MATCODE, MATDESC FROM MATERIALS"),
                          QStringLiteral("WHERE COYCODE =:iCoyCode")},
                         {{QStringLiteral("iCoyCode"), coyCode}}});
    QHash<QString, std::pair<QString, bool>> out;
    for (item.first(); !item.eof(); item.next()) {
        const QString code = item.field(0).asString();
        if (!out.contains(code))   // the first row of a code, as a look-up by code finds it
            out.insert(code, {item.field(1).asString().trimmed(), cash && item.field(2).asInteger() == 1});
    }
    return out;
}

} // namespace

SalesStatsData readSalesStats(data::sql::Connection& db, const SalesStatsForm& f, const SalesStatsRequest& q,
                              const SalesStatsProgress& progress)
{
    SalesStatsData d;
    d.form = &f;
    d.busName = shell::CompanyControl(db.folder()).businessName(q.coyCode);
    const bool cash = f.coverage == StatsCoverage::Cash;
    d.heading = {(cash ? QStringLiteral("Sales analysis for :  ") : QStringLiteral("Invoiced sales analysis for :  "))
                     + d.busName,
                 QStringLiteral("Sales between : ") + reportLongDayText(q.from) + QStringLiteral(" and ")
                     + reportLongDayText(q.to)};
    d.printed = platform::appClock().now();

    // The item figures of each group before its shares: the signed count
    // (the quantity rule) and the value.  The lines are grouped by code as
    // they are read; sorting a year of lines in the statement would cost
    // several times the reading.
    std::vector<double> signedCounts;
    QHash<QString, int> groupOfCode;
    // One line into its item's group; line() gives the printed line, made
    // only for the forms that print lines.
    const auto add = [&](const QString& code, double count, double value, double signedCount, auto&& line) {
        auto at = groupOfCode.find(code);
        if (at == groupOfCode.end()) {
            at = groupOfCode.insert(code, int(d.groups.size()));
            SalesStatsGroup g;
            g.code = code;
            d.groups.push_back(std::move(g));
            signedCounts.push_back(0);
        }
        const size_t gi = size_t(*at);
        SalesStatsGroup& g = d.groups[gi];
        // Counter lines count by the quantity rule, as every sales report
        // counts them: a refund line (positive NOITEMS, negative value)
        // takes its items off.  Invoice lines count their units as stored
        // (a credit note's are negative).
        const double counted = cash ? signedCount : count;
        d.totalCount += counted;
        d.totalValue += value;
        g.footValue += value;
        g.footCount += counted;
        signedCounts[gi] += signedCount;
        if (!f.summary)
            g.lines.push_back(line());
    };
    if (cash) {
        // The period's counter lines through the date tag, as the item
        // sales summary reads them: the rows of salesStatsStatement, each
        // read once.
        PeriodLines lines(db.folder(), lineTableFileOf(QLatin1String(f.lineTable)));
        const UnpaidDockets unpaid(db.folder(), headerTableOf(QLatin1String(f.lineTable)), q.coyCode);
        const int slipCol = lines.column(QStringLiteral("SLIPNO"));
        const int codeCol = lines.column(QStringLiteral("MATCODE"));
        const int cliCol = lines.column(QStringLiteral("CLICODE"));
        const int countCol = lines.column(QStringLiteral("NOITEMS"));
        const int valueCol = lines.column(QStringLiteral("NETPRICE"));
        const int dateCol = lines.column(QStringLiteral("SALEDATE"));
        const int packCol = lines.column(QStringLiteral("PACKITEMS"));
        const int packIdCol = lines.column(QStringLiteral("PACKID"));
        const QString payOut = payOutLineCode();
        lines.forEach(q.coyCode, q.from, q.to, [&](const data::Table& t) {
            if (unpaid.contains(t.field(slipCol).asFloat()))
                return;
            if (cliCol >= 0 && !t.field(cliCol).asString().trimmed().isEmpty())
                return;   // a customer's account sale
            const QString code = t.field(codeCol).asString().trimmed();
            if (code == StatsText::CashOut || code == StatsText::Payment || code == payOut)
                return;
            const double count = t.field(countCol).asFloat();
            const double value = t.field(valueCol).asFloat();
            const double signedCount =
                signedQuantity(value, count, packIdCol >= 0 ? t.field(packIdCol).asString() : QString(),
                               packCol >= 0 ? t.field(packCol).asFloat() : 0);
            add(code, count, value, signedCount, [&] {
                return SalesStatsLine{t.field(slipCol).asString().trimmed(), t.field(dateCol).asDate(), signedCount,
                                      value};
            });
        });
    } else {
        data::sql::Query lines(db);
        openStatement(lines, salesStatsStatement(f, q));
        const int codeCol = lines.fieldIndex(QStringLiteral("STOCKNO"));
        const int countCol = lines.fieldIndex(QStringLiteral("LINEUNITS"));
        const int valueCol = lines.fieldIndex(QStringLiteral("NETAMT"));
        const int refCol = lines.fieldIndex(QStringLiteral("INVOICENO"));
        const int dateCol = lines.fieldIndex(QStringLiteral("INVDATE"));
        for (lines.first(); !lines.eof(); lines.next()) {
            const double count = lines.field(countCol).asFloat();
            const double value = lines.field(valueCol).asFloat();
            add(lines.field(codeCol).asString().trimmed(), count, value, signedQuantity(value, count, QString(), 0),
                [&] {
                    return SalesStatsLine{lines.field(refCol).asString().trimmed(), lines.field(dateCol).asDate(),
                                          count, value};
                });
        }
    }
    // Items in code order (as the text's bytes compare), each item's lines
    // in date order, lines of one day in the order they were written.
    const std::vector<size_t> order = codeOrder(d.groups.size(), [&](size_t i) { return d.groups[i].code; });
    reorder(d.groups, order);
    reorder(signedCounts, order);
    for (SalesStatsGroup& g : d.groups)
        std::stable_sort(g.lines.begin(), g.lines.end(),
                         [](const SalesStatsLine& a, const SalesStatsLine& b) { return a.date < b.date; });

    // The shares, against the period figures fixed above; then the item
    // headings, one look-up per item.
    const QHash<QString, std::pair<QString, bool>> headings = statsItemHeadings(db, f, q.coyCode);
    for (size_t i = 0; i < d.groups.size(); ++i) {
        SalesStatsGroup& g = d.groups[i];
        // The invoiced detail shares its units as stored; every other
        // member shares the signed count.
        const double shared = !cash && !f.summary ? g.footCount : signedCounts[i];
        g.countPercent = sharePercent(shared, d.totalCount);
        g.valuePercent = sharePercent(g.footValue, d.totalValue);
        const auto heading = headings.constFind(g.code);
        const bool found = heading != headings.cend();
        g.description = found ? heading->first : QString();
        if (f.statusLine)
            g.status = found && heading->second ? ItemSalesText::Active : ItemSalesText::Discontinued;
        if (progress)
            progress(int(i + 1));
    }
    return d;
}

report::PageList layOutSalesStats(const SalesStatsData& d)
{
    const SalesStatsForm& f = *d.form;
    const bool cash = f.coverage == StatsCoverage::Cash;
    ReportRows r;
    r.title = QString::fromUtf8(
        reportDialog(f.library ? QStringLiteral("TLibSalesStatsDiaForm") : QStringLiteral("TSalesStatsDiaForm"))
            .reportTitle);
    r.heading = d.heading;
    r.printedOn = true;
    r.printed = d.printed;
    if (cash && !f.summary)
        r.columns = {QStringLiteral("Receipt"), QStringLiteral("Date"), QString(), QStringLiteral("No. of Items"),
                     QStringLiteral("Sale Value")};
    for (const SalesStatsGroup& g : d.groups) {
        if (cash) {
            r.rows.push_back({RowStyle::Bold, QStringLiteral("itemHeader"), {g.code, g.description}});
        } else {
            r.rows.push_back(
                {RowStyle::Bold, QStringLiteral("itemHeader"), {QStringLiteral("Stock Code :"), g.code, g.description}});
            if (!f.summary)
                r.rows.push_back({RowStyle::BoldUnderlined, QStringLiteral("itemColumns"),
                                  {QStringLiteral("Invoice"), QStringLiteral("Date"), QString(),
                                   QStringLiteral("No. of Items"), QStringLiteral("Sale Value")}});
        }
        if (!g.status.isEmpty())
            r.rows.push_back({RowStyle::Plain, QStringLiteral("itemStatus"), {g.status}});
        for (const SalesStatsLine& l : g.lines)
            r.rows.push_back({RowStyle::Plain, QStringLiteral("line"),
                              {l.ref, reportDayText(l.date), QString(), reportAmount(l.count), reportAmount(l.value)}});
        const QString footCaption = !cash && f.summary ? QStringLiteral("Totals this stock item :") : QString();
        r.rows.push_back({RowStyle::BoldUnderlined, QStringLiteral("itemFooter"),
                          {footCaption, QString(), QString(), reportAmount(g.footCount), reportAmount(g.footValue)}});
        r.rows.push_back({RowStyle::Bold, QStringLiteral("itemShare"),
                          {cash ? StatsText::CountShareCash : StatsText::CountShareInvoiced, QString(), QString(),
                           reportAmount(g.countPercent)}});
        r.rows.push_back({RowStyle::Bold, QStringLiteral("itemShare"),
                          {cash ? StatsText::ValueShareCash : StatsText::ValueShareInvoiced, QString(), QString(),
                           QString(), reportAmount(g.valuePercent)}});
    }
    r.rows.push_back({cash ? RowStyle::BoldItalic : RowStyle::Bold, QStringLiteral("totals"),
                      {cash ? StatsText::CashTotals : StatsText::InvoicedTotals, QString(), QString(),
                       reportAmount(d.totalCount), reportAmount(d.totalValue)}});
    return layOutReportRows(r);
}

} // namespace brindle::endofday
