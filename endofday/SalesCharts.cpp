/*
 * Turns sale records into the bars of three charts and keeps the selection behind each. A
 * selection is made by typing a code or by stepping a RecordNavigator; both end in found, which
 * copies the navigator's current row into the code and text and calls redraw. Redraw reads the
 * range for that code, stores the new series, counts the redraw and calls onRedraw. The three
 * charts share the date range and one lazily opened connection, while code, text, series and
 * navigator are kept per chart in arrays indexed by the SalesChart value.
 */
#include "endofday/SalesCharts.h"

#include "data/Table.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "endofday/DayTotals.h"
#include "endofday/ItemSalesReports.h"
#include "endofday/PeriodLines.h"
#include "endofday/ReportFrame.h"
#include "endofday/ReportLookups.h"

#include <QSet>

#include <algorithm>

namespace brindle::endofday {

namespace {

// The navigator's table decides which codes a chart can select and which fields chartRowText may
// read, so the two switches have to agree.
NavigatorTable chartTable(SalesChart chart)
{
    switch (chart) {
    case SalesChart::Item: return NavigatorTable::Items;
    case SalesChart::Cashier: return NavigatorTable::Cashiers;
    case SalesChart::Line: return NavigatorTable::StockLines;
    }
    return NavigatorTable::Items;
}

// The items of a sale line as every sales report counts them: a refund
// line lowers its bar.
double chartItems(data::sql::Query& q)
{
    // Needs the query to stand on a row and its statement to select all four of these columns; the
    // cashier statement does not, so its rows are valued differently.
    return signedQuantity(q.field(QStringLiteral("NETPRICE")).asFloat(), q.field(QStringLiteral("NOITEMS")).asFloat(),
                          q.field(QStringLiteral("PACKID")).asString(), q.field(QStringLiteral("PACKITEMS")).asFloat());
}

// Reads the navigator's current row, so it has to be called after a successful move or locate.
QString chartRowText(RecordNavigator& nav, SalesChart chart)
{
    switch (chart) {
    case SalesChart::Item: return nav.text(QStringLiteral("MATDESC"));
    case SalesChart::Cashier:
        return nav.text(QStringLiteral("FNAME")) + QLatin1Char(' ') + nav.text(QStringLiteral("LNAME"));
    case SalesChart::Line: return nav.text(QStringLiteral("STKDESC"));
    }
    return {};
}

} // namespace

DayStatement salesChartStatement(SalesChart chart, int coyCode, const QString& code, const QDate& from,
                                 const QDate& to)
{
    // These three values are common to all the statements; each case adds its own code under the
    // name its text uses. The parameter names here and in the SQL have to match.
    std::vector<std::pair<QString, QVariant>> params = {{QStringLiteral("iCoyCode"), coyCode},
                                                        {QStringLiteral("BegDate"), reportDate(from)},
                                                        {QStringLiteral("EndDate"), reportDate(to)}};
    switch (chart) {
    case SalesChart::Item:
        params.emplace_back(QStringLiteral("sMatCode"), code);
        // The date is renamed DAY so that redraw reads the same field name for item and cashier
        // rows. The ORDER BY is needed too, because foldPerDay merges only neighbouring rows.
        return {QStringLiteral("itemChart"),
                {QStringLiteral("SELECT SALEDATE AS DAY, SLIPNO, NOITEMS, NETPRICE, PACKID, PACKITEMS FROM SALESDET"),
                 QStringLiteral("WHERE COYCODE =:iCoyCode"), QStringLiteral("AND (SALEDATE BETWEEN :BegDate AND :EndDate)"),
                 QStringLiteral("AND MATCODE =:sMatCode"), QStringLiteral("ORDER BY SALEDATE")},
                params};
    case SalesChart::Cashier:
        params.emplace_back(QStringLiteral("sCashier"), code);
        params.emplace_back(QStringLiteral("sOpen"), QString());
        // Completed dockets only: one held or left open has no sale type.
        return {QStringLiteral("cashierChart"),
                {QStringLiteral("SELECT SLIPDATE AS DAY, SLIPNO, NETAMT AS VALUE FROM CSHSALES"),
                 QStringLiteral("WHERE COYCODE =:iCoyCode"), QStringLiteral("AND (SLIPDATE BETWEEN :BegDate AND :EndDate)"),
                 QStringLiteral("AND CASHIER =:sCashier"), QStringLiteral("AND SALETYPE <>:sOpen"),
                 QStringLiteral("ORDER BY SLIPDATE")},
                params};
    case SalesChart::Line:
        // The sale lines of the company's items of the line, of the company.
        params.emplace_back(QStringLiteral("sStkLine"), code);
        return {QStringLiteral("lineChart"),
                {QStringLiteral("SELECT S.SALEDATE AS DAY, S.NOITEMS, S.NETPRICE, S.PACKID, S.PACKITEMS FROM MATERIALS M, SALESDET S"),
                 QStringLiteral("WHERE M.STKLINE =:sStkLine AND S.MATCODE = M.MATCODE"),
                 QStringLiteral("AND M.COYCODE =:iCoyCode AND S.COYCODE =:iCoyCode"),
                 QStringLiteral("AND (S.SALEDATE BETWEEN :BegDate AND :EndDate)"),
                 QStringLiteral("ORDER BY S.SALEDATE, M.MATCODE")},
                params};
    }
    return {};
}

std::vector<ChartBar> foldPerDay(const std::vector<ChartBar>& rows)
{
    // Only the last bar is compared, so a day that came back after another would get a second bar.
    // Rows of 3 and -1 on one day and 4 on the next give two bars, 2 and 4. Days without rows get
    // no bar, and no rows give no bars.
    std::vector<ChartBar> days;
    for (const ChartBar& r : rows) {
        if (!days.empty() && days.back().day == r.day)
            days.back().value += r.value;
        else
            days.push_back(r);
    }
    return days;
}

SalesChartModel::SalesChartModel(QString dataFolder, int iCoyCode)
    : dataFolder_(std::move(dataFolder)), iCoyCode_(iCoyCode)
{
}

// Defined here because the header only declares RecordNavigator and Queries, and a unique_ptr
// needs the complete type to delete what it owns.
SalesChartModel::~SalesChartModel() = default;

RecordNavigator& SalesChartModel::navigator(SalesChart chart)
{
    // Made on first use and then kept, since prior and next depend on the position the navigator
    // has reached.
    auto& nav = navigators_[size_t(chart)];
    if (!nav)
        nav = std::make_unique<RecordNavigator>(dataFolder_, chartTable(chart), iCoyCode_);
    return *nav;
}

void SalesChartModel::start(const QDate& today)
{
    // The range is set before the loop because redraw reads it. Both ends count, so the charts
    // span 61 calendar days.
    from_ = today.addDays(-60);
    to_ = today;
    for (SalesChart chart : {SalesChart::Item, SalesChart::Cashier, SalesChart::Line}) {
        RecordNavigator& nav = navigator(chart);
        // With no first row the code stays as it was, empty on a new model, and the chart is still
        // redrawn so that the window gets its empty series.
        if (const auto code = nav.first()) {
            codes_[size_t(chart)] = code->trimmed();
            texts_[size_t(chart)] = chartRowText(nav, chart);
        }
        redraw(chart);
    }
}

void SalesChartModel::found(SalesChart chart)
{
    // Relies on the navigator already standing on the chosen row; the code is taken from that row
    // and not from what was typed.
    RecordNavigator& nav = navigator(chart);
    codes_[size_t(chart)] = nav.current().value_or(QString()).trimmed();
    texts_[size_t(chart)] = chartRowText(nav, chart);
    redraw(chart);
}

bool SalesChartModel::select(SalesChart chart, const QString& code)
{
    // Only the text is cleared. The code and its bars stay, so a later change of dates still draws
    // the previous selection.
    if (code.trimmed().isEmpty()) {
        texts_[size_t(chart)].clear();
        return false;
    }
    // A failed lookup leaves the code and series alone and does not call onRedraw; for a stock
    // line the message takes the place of the text.
    if (!navigator(chart).locate(code)) {
        if (chart == SalesChart::Line)
            texts_[size_t(chart)] = SalesChartText::LineNotFound;
        return false;
    }
    found(chart);
    return true;
}

// The navigator has already moved by the time this runs, as the move is evaluated as its argument.
// When there was no row, nothing is redrawn and the selection stays.
std::optional<QString> SalesChartModel::moved(SalesChart chart, std::optional<QString> code)
{
    if (code)
        found(chart);
    return code ? std::optional<QString>(code->trimmed()) : std::nullopt;
}

std::optional<QString> SalesChartModel::first(SalesChart chart)
{
    return moved(chart, navigator(chart).first());
}

std::optional<QString> SalesChartModel::prior(SalesChart chart)
{
    return moved(chart, navigator(chart).prior());
}

std::optional<QString> SalesChartModel::next(SalesChart chart)
{
    return moved(chart, navigator(chart).next());
}

std::optional<QString> SalesChartModel::last(SalesChart chart)
{
    return moved(chart, navigator(chart).last());
}

void SalesChartModel::setDates(const QDate& from, const QDate& to)
{
    from_ = from;
    to_ = to;
    for (SalesChart chart : {SalesChart::Item, SalesChart::Cashier, SalesChart::Line})
        redraw(chart);
}

// The connection is declared before the queries because members are built in that order and
// destroyed in reverse, so both queries are gone before the connection they were built on.
struct SalesChartModel::Queries {
    explicit Queries(const QString& folder) : db(folder), chart(db), items(db) {}
    data::sql::Connection db;
    data::sql::Query chart, items;
};

void SalesChartModel::redraw(SalesChart chart)
{
    // Rows are gathered locally and stored only at the end, so an exception while reading leaves
    // the last series and the redraw count as they were.
    std::vector<ChartBar> rows;
    const QString& code = codes_[size_t(chart)];
    // Without a code no table is opened, yet the code below still stores an empty series and
    // reports the redraw.
    if (!code.isEmpty()) {
        if (!queries_)
            queries_ = std::make_unique<Queries>(dataFolder_);
        // Built again for each redraw, so dockets paid since the last one are counted. The item
        // and stock line branches leave out rows whose slip number it contains.
        const UnpaidDockets unpaid(dataFolder_, QStringLiteral("CshSales.dbf"), iCoyCode_);
        if (chart == SalesChart::Cashier) {
            // The docket's sales value, as the cashier report gives it.
            const DocketSalesValues values(queries_->db, iCoyCode_);
            data::sql::Query& q = queries_->chart;
            openStatement(q, salesChartStatement(chart, iCoyCode_, code, from_, to_));
            for (q.first(); !q.eof(); q.next())
                rows.push_back({q.field(QStringLiteral("DAY")).asDate(),
                                values.of(q.field(QStringLiteral("SLIPNO")).asFloat(),
                                          q.field(QStringLiteral("VALUE")).asFloat())});
            q.close();
        } else if (chart == SalesChart::Item) {
            data::sql::Query& q = queries_->chart;
            openStatement(q, salesChartStatement(chart, iCoyCode_, code, from_, to_));
            for (q.first(); !q.eof(); q.next())
                if (!unpaid.contains(q.field(QStringLiteral("SLIPNO")).asFloat()))
                    rows.push_back({q.field(QStringLiteral("DAY")).asDate(), chartItems(q)});
            q.close();
        } else {
            // The company's items of the line, then the company's sale
            // lines of the range through the date tag, those of the line's
            // items kept.
            data::sql::Query& items = queries_->items;
            openStatement(items, {QStringLiteral("lineItems"),
                                  {QStringLiteral("SELECT MATCODE FROM MATERIALS"),
                                   QStringLiteral("WHERE COYCODE =:iCoyCode AND STKLINE =:sStkLine")},
                                  {{QStringLiteral("iCoyCode"), iCoyCode_}, {QStringLiteral("sStkLine"), code}}});
            // A set of trimmed codes makes the test for each sale line quick; the sale line's code
            // is trimmed as well, or padding would prevent a match.
            QSet<QString> codes;
            for (items.first(); !items.eof(); items.next())
                codes.insert(items.field(QStringLiteral("MATCODE")).asString().trimmed());
            items.close();
            struct LineBar {
                ChartBar bar;
                QString matCode;
            };
            std::vector<LineBar> bars;
            // A stock line without items cannot match any sale line, so the walk through the
            // period is skipped.
            if (!codes.isEmpty()) {
                PeriodLines lines(dataFolder_, QStringLiteral("SalesDet.dbf"));
                const int codeCol = lines.column(QStringLiteral("MATCODE"));
                const int dayCol = lines.column(QStringLiteral("SALEDATE"));
                const int noCol = lines.column(QStringLiteral("NOITEMS"));
                const int netCol = lines.column(QStringLiteral("NETPRICE"));
                // Either pack column may come back with a negative index; the walk then uses an
                // empty pack id and 0 pack items instead of reading the field.
                const int packCol = lines.column(QStringLiteral("PACKITEMS"));
                const int packIdCol = lines.column(QStringLiteral("PACKID"));
                const int slipCol = lines.column(QStringLiteral("SLIPNO"));
                lines.forEach(iCoyCode_, from_, to_, [&](const data::Table& t) {
                    // Kept beside the bar because the sort below needs the code as its second key,
                    // while ChartBar has no place for it.
                    QString matCode = t.field(codeCol).asString().trimmed();
                    if (!codes.contains(matCode) || unpaid.contains(t.field(slipCol).asFloat()))
                        return;
                    bars.push_back({{t.field(dayCol).asDate(),
                                     signedQuantity(t.field(netCol).asFloat(), t.field(noCol).asFloat(),
                                                    packIdCol >= 0 ? t.field(packIdCol).asString() : QString(),
                                                    packCol >= 0 ? t.field(packCol).asFloat() : 0)},
                                    std::move(matCode)});
                });
            }
            // By day, then item code; an item's lines of one day as stored
            // (the walk gives them in date order, each day as written).
            std::stable_sort(bars.begin(), bars.end(), [](const LineBar& a, const LineBar& b) {
                return a.bar.day != b.bar.day ? a.bar.day < b.bar.day : a.matCode < b.matCode;
            });
            for (const LineBar& b : bars)
                rows.push_back(b.bar);
        }
    }
    // The stock line chart keeps one bar per sale line, so two sales on one day stay two bars; the
    // others are summed per day.
    series_[size_t(chart)] = chart == SalesChart::Line ? std::move(rows) : foldPerDay(rows);
    ++redraws_[size_t(chart)];
    // Called last, so a handler that asks for series or redraws gets the new values. An unset
    // handler is skipped.
    if (onRedraw)
        onRedraw(chart);
}

} // namespace brindle::endofday
