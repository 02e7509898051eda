#pragma once
// The sales graphs (TTCStockSalesGraph) without their window: three bar
// charts over one date range -- the items sold per day of one stock item,
// the sales value per day of one cashier, and each sales line of the items
// of one stock line -- with the selections that choose them.
//
//   SalesChartModel m(dataFolder, 1);
//   m.onRedraw = [&](SalesChart c) { window.draw(c, m.series(c)); };
//   m.start(today);                   // first item, cashier and line; the last 60 days
//   m.select(SalesChart::Item, "BREAD");   // redrawn when the code is found
//   m.setDates(from, to);             // all three redrawn
//
// A typed code is looked up exactly (blanks around it aside) among the
// company's items, all users and the company's stock lines.  A code found
// sets the selection and its text (MATDESC; FNAME and LNAME; STKDESC) and
// redraws that chart; a code not found changes nothing (a stock line shows
// "Cannot find that line code."); an empty code clears the text.  Only the
// company's sale lines count, in every chart.  Both ends of the range are
// whole days.  Reading a table that cannot be read throws data::DataError.
#include <QDate>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brindle::endofday {

class RecordNavigator;

namespace SalesChartText {
inline const QString LineNotFound = QStringLiteral("Cannot find that line code.");
inline const QString ItemTitle = QStringLiteral("Item sales");
inline const QString CashierTitle = QStringLiteral("Cashier sales");
inline const QString LineTitle = QStringLiteral("Sales by stock line");
} // namespace SalesChartText

enum class SalesChart { Item = 0, Cashier = 1, Line = 2 };

struct ChartBar {
    QDate day;
    double value = 0;
};

struct DayStatement;

// The statement of a chart: rows of DAY in date order, with SLIPNO and
// VALUE (the cashier chart's NETAMT, of which the sales value is taken by
// DocketSalesValues, as the cashier report takes it) or a sale line's NOITEMS, NETPRICE and PACKITEMS,
// which count by the quantity rule of every sales report (a refund line
// lowers its bar; signedQuantity in ItemSalesReports.h).  The
// stock line chart reads the same rows in two steps rather than by this
// join: the line's items, then the range's lines through the date tag
// (PeriodLines.h), those of the line's items kept.
DayStatement salesChartStatement(SalesChart chart, int coyCode, const QString& code, const QDate& from,
                                 const QDate& to);

// Rows in date order folded into one bar per day holding their sum.
std::vector<ChartBar> foldPerDay(const std::vector<ChartBar>& rows);

class SalesChartModel {
public:
    SalesChartModel(QString dataFolder, int iCoyCode);
    ~SalesChartModel();
    SalesChartModel(const SalesChartModel&) = delete;
    SalesChartModel& operator=(const SalesChartModel&) = delete;

    // The first showing: the first item, the first user and the company's
    // first stock line selected, the range today - 60 to today; every chart
    // drawn.
    void start(const QDate& today);

    // A code typed into a selection; true when its chart was redrawn.
    bool select(SalesChart chart, const QString& code);
    // The navigators: the code of the row reached (its chart redrawn), or
    // nothing when the table has no row.
    std::optional<QString> first(SalesChart chart);
    std::optional<QString> prior(SalesChart chart);
    std::optional<QString> next(SalesChart chart);
    std::optional<QString> last(SalesChart chart);

    // A change of either day redraws every chart.
    void setDates(const QDate& from, const QDate& to);
    QDate from() const { return from_; }
    QDate to() const { return to_; }

    QString code(SalesChart chart) const { return codes_[size_t(chart)]; }
    QString text(SalesChart chart) const { return texts_[size_t(chart)]; }
    // The bars last drawn: per day for the item and the cashier, one per
    // sales line for the stock line.
    const std::vector<ChartBar>& series(SalesChart chart) const { return series_[size_t(chart)]; }
    int redraws(SalesChart chart) const { return redraws_[size_t(chart)]; }

    // Called after each redraw of a chart.
    std::function<void(SalesChart)> onRedraw;

private:
    RecordNavigator& navigator(SalesChart chart);
    std::optional<QString> moved(SalesChart chart, std::optional<QString> code);
    void found(SalesChart chart);
    void redraw(SalesChart chart);

    QString dataFolder_;
    int iCoyCode_;
    QDate from_, to_;
    std::array<QString, 3> codes_;
    std::array<QString, 3> texts_;
    std::array<std::vector<ChartBar>, 3> series_;
    std::array<int, 3> redraws_{};
    std::array<std::unique_ptr<RecordNavigator>, 3> navigators_;
    // One connection and its statements, prepared once and run again with
    // each redraw's values.
    struct Queries;
    std::unique_ptr<Queries> queries_;
};

} // namespace brindle::endofday
