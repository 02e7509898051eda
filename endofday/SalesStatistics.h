#pragma once
// The sales statistics ("Sales statistics" of the sales reports menu and of
// the library menu): for every item sold in a period, its count and value
// and their shares of the period's count and value, over counter dockets
// (cash coverage, SalesDet.dbf or the library's RSalesDet.dbf) or over the
// accounting product's invoice lines (invoiced coverage, InvDetail.DBF
// joined to JXInvoice.DBF, read only), each as a detail report (every line
// under its item) or a summary (one block per item).
//
//   const SalesStatsForm& f = chosenStatsForm(0, true, false);   // cash summary
//   SalesStatsData d = readSalesStats(db, f, {1, from, to});
//   report::PageList pages = layOutSalesStats(d);
//
// The eight report forms are one family: salesStatsForms() is the table of
// what each member changes (coverage, summary, live or library lines, the
// status line) and the one reader and one layout serve them all.  The reader
// runs one statement over the period and works every printed figure out
// from its rows, the period figures before anything is laid out, the item
// figures per item.  Chosen where the rules leave it or fault:
//  - pay-out lines (code "EXPENSE") are left out with "CASH OUT" and
//    "PAYMENT": a pay-out is no sale of an item;
//  - the cash summary's item figures come from the same counter-sale
//    selection as the period figures, so an item's share never passes 100 %;
//  - items come in code order, an item's lines in date order (lines of one
//    day, or of one invoice date, in the order they were written);
//  - the period count of the cash reports ("Sales Totals :") counts each
//    line by the quantity rule (signedQuantity in ItemSalesReports.h), as
//    the item footers do: the counter writes a refund line with a positive
//    NOITEMS, which counted as stored would make a refund a sale.
// A statement that fails throws data::DataError before anything is laid out.
#include "endofday/DayTotals.h"
#include "report/PageList.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace brindle::data::sql {
class Connection;
}

namespace brindle::endofday {

enum class StatsCoverage { Cash, Invoiced };

// One report form of the family.  The library twins differ from the live
// forms only where this table says.
struct SalesStatsForm {
    const char* form;          // "TSalesStatsAllSumForm"
    StatsCoverage coverage;
    bool summary;
    bool library;              // opened from the library statistics dialog
    const char* lineTable;     // "SALESDET", "RSALESDET" or "INVDETAIL"
    bool statusLine;           // "Active." / "Discontinued." under the item heading
    bool ownConnection;        // the form connects its own database connection
};

const std::vector<SalesStatsForm>& salesStatsForms();
// The member of that form; std::out_of_range when there is none.
const SalesStatsForm& salesStatsForm(const QString& form);
// What Print and Preview make: coverage index 0 cash, 1 invoiced; nullptr
// for any other index (nothing runs).
const SalesStatsForm* chosenStatsForm(int coverageIndex, bool summary, bool library);

struct SalesStatsRequest {
    int coyCode = 1;
    QDate from;   // both ends included
    QDate to;
};

// The member's statement over the period, with its parameters.
DayStatement salesStatsStatement(const SalesStatsForm& f, const SalesStatsRequest& q);

// A share in percent: part / total x 100, 0 when the total is 0.
double sharePercent(double part, double total);

struct SalesStatsLine {
    QString ref;        // docket (SLIPNO) or invoice number
    QDate date;
    double count = 0;   // as printed: cash lines signed by the quantity rule, invoice units as stored
    double value = 0;
};

struct SalesStatsGroup {
    QString code;
    QString description;   // blank when no item has the code
    QString status;        // "Active.", "Discontinued." or empty (no status line)
    std::vector<SalesStatsLine> lines;   // printed lines (none on the summaries)
    double footCount = 0;  // the footer's count
    double footValue = 0;  // the footer's value
    double countPercent = 0;
    double valuePercent = 0;
};

struct SalesStatsData {
    const SalesStatsForm* form = nullptr;
    QString busName;
    QStringList heading;   // the title band's two lines
    QDateTime printed;
    std::vector<SalesStatsGroup> groups;
    double totalCount = 0; // the period count: counter lines by the quantity rule, invoice units as stored
    double totalValue = 0;
};

using SalesStatsProgress = std::function<void(int itemsDone)>;

SalesStatsData readSalesStats(data::sql::Connection& db, const SalesStatsForm& f, const SalesStatsRequest& q,
                              const SalesStatsProgress& progress = {});
report::PageList layOutSalesStats(const SalesStatsData& d);

namespace StatsText {
inline const QString CashOut = QStringLiteral("CASH OUT");
inline const QString Payment = QStringLiteral("PAYMENT");
inline const QString CashTotals = QStringLiteral("Sales Totals :");
inline const QString InvoicedTotals = QStringLiteral("Total invoiced sales :");
inline const QString CountShareCash = QStringLiteral("Percent of cash sales :");
inline const QString ValueShareCash = QStringLiteral("Percent of cash sales value :");
inline const QString CountShareInvoiced = QStringLiteral("Percent of number sold :");
inline const QString ValueShareInvoiced = QStringLiteral("Percent of total sales value :");
} // namespace StatsText

} // namespace brindle::endofday
