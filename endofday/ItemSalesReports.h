#pragma once
// The item sales reports ("Cash sales" of the sales reports menu and of the
// library menu), the sales margin report ("Margin analysis") and the linked
// items report ("Linked items - alternate code"): docket lines grouped by
// item code, each group headed by the item's description, supplier and
// status, with quantities and values per item and for the period.
//
//   ItemSalesRequest q{1, std::nullopt, today, std::nullopt};
//   ItemSalesData d = readItemSales(db, dataFolder, itemSalesMember("TSaleSummaryReportForm"), q);
//   report::PageList pages = layOutItemSales(d);
//
// The seven item sales reports are one family: itemSalesMembers() holds
// what each member changes (the lines it reads, which of them, the item
// header look-up, heading texts, footer captions and totals), and one
// reader and one layout serve them all.  The margin and linked items
// reports share the family's item header and quantity rule.  The readers
// return plain data with every printed figure worked out; a table that
// cannot be read throws data::DataError before anything is laid out.  A
// reader may be given a progress callback; it is called between items
// with the items done so far, so a window can stay responsive.
//
// How the grouped reports read (the item sales family and the margin
// report): the report groups the period's lines by item code, in code
// order and each item's lines in date order, and the summaries total each
// item's lines.  Ordering a year's lines by code and reading each item's
// lines again per item would read and sort the year several times over, so
// the reader reads the period's lines once through the date tag
// (PeriodLines.h), which gives them in date order, and groups them by code
// as they come: an item's lines stay in date order (the lines of one day
// in the order written), only the items are sorted, and each item's totals
// are summed on the way.  The item headers come from one reading of the
// company's items; only a code that is no item's is looked up on its own
// (the "contains" look-up).  The figures are those the report's per-item
// statements give: the live summary totals every line of the period whose
// code is the item's in any letter case (so two codes differing only in
// case print the same totals), the free-items summary the item's free
// lines.
#include "endofday/DayTotals.h"
#include "report/PageList.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace brindle::data::sql {
class Connection;
}

namespace brindle::endofday {

// --- the rules ------------------------------------------------------------------

// The quantity a docket line counts for in every sales report: the units
// it moved its item's stock counters by, by the counter's own rule
// (pos::lineStockUnits, pos/SaleRecords.h): a refund line's (a negative
// NETPRICE over a positive NOITEMS) taken off, a line of a negative
// NOITEMS as it stands, and a package component (PACKID set) its PACKITEMS,
// the units of that component over every package of the docket, a
// refunded package's negative (its NOITEMS holds one package's).
double signedQuantity(double netPrice, double noItems, const QString& packId = {}, double packItems = 0);

// The GST content of a GST-inclusive amount: amount / (100 / rate + 1) when
// the company is registered for GST (and the rate is not 0), else 0.
double gstContent(double amount, bool gstEnabled, double gstPercent);

// A report heading: "<period text><from> to<to>" when the report runs from
// a date, else "<to text><to>"; dates "d mmmm yyyy".
QString periodHeading(const QString& periodText, const QString& toText, const std::optional<QDate>& from,
                      const QDate& to);

// --- the family -----------------------------------------------------------------

enum class LineTable { Live, Library };          // SalesDet.dbf, RSalesDet.dbf
enum class HeaderLookup { Code, Library, None }; // code then contains; code then bar code; no header
enum class CodeMatch { Exact, CaseBlind };
enum class ItemTotals { Detail, Summary, Payout, LibrarySummary };

struct ItemSalesMember {
    const char* form;             // "TSaleReportForm"
    LineTable lines;
    bool freeOnly;                // only the free lines (NETPRICE 0)
    CodeMatch itemMatch;          // how "for selected stock item" picks the lines by the code edit's text
    HeaderLookup lookup;
    CodeMatch lookupMatch;        // the header's look-up by code (before "contains" or the bar code)
    bool foldedTotals;            // an item's totals: every line of its code in any letter case
    bool statusLine;              // the header prints the item's status
    const char* periodText;
    const char* toText;
    ItemTotals totals;
    const char* noCaption;        // before the item quantity (empty: none)
    const char* valueCaption;     // before the item value (empty: none)
    const char* periodCaption;    // summary band
    const char* pageCaption;      // page footer
};

// The seven members: live detail, live summary, free detail, free summary,
// pay-outs, library detail, library summary.
const std::vector<ItemSalesMember>& itemSalesMembers();
// The member of that form; std::out_of_range when there is none.
const ItemSalesMember& itemSalesMember(const QString& form);

// What a report runs over.  from empty: 1 January 1900.
struct ItemSalesRequest {
    int coyCode = 1;
    std::optional<QDate> from;
    QDate to;
    std::optional<QString> itemCode;   // "for selected stock item" with the code edit's text
};

struct ItemSalesLine {
    double quantity = 0;    // signed by the quantity rule
    double value = 0;       // NETPRICE (on the pay-out report the amount paid out)
    QDate date;
    QString reason;         // SALEDESC of a pay-out line
};

// One item header and the lines and totals under it.
struct ItemSalesGroup {
    QString code;           // the code printed after "Stock Item : "
    QString lineCode;       // the code of the lines
    QString description;
    QString supplier;
    QString status;         // "Active.", "Discontinued.", "Not a stock sale." or empty
    QString buyText;        // the margin report's "Current buy price :" figure or "No buy price"
    QString marginText;     // the margin report's margin, or "No buy price"
    std::vector<ItemSalesLine> lines;   // printed lines (none on the summaries)
    double quantity = 0;
    double value = 0;
    double valueNoGst = 0;  // the margin report's ex-GST value: the value less its lines' own GST
};

struct ItemSalesData {
    const ItemSalesMember* member = nullptr;   // null on the margin and linked items reports
    QString busName;
    QString heading;
    QDateTime printed;
    std::vector<ItemSalesGroup> groups;
    double quantity = 0;    // of the period
    double value = 0;
    bool linesPrinted = true;
};

using ItemSalesProgress = std::function<void(int itemsDone)>;

ItemSalesData readItemSales(data::sql::Connection& db, const QString& dataFolder, const ItemSalesMember& m,
                            const ItemSalesRequest& q, const ItemSalesProgress& progress = {});
report::PageList layOutItemSales(const ItemSalesData& d);

// --- the item sales dialog's switches -----------------------------------------

enum class SalesSwitch { Summary, SelectedItem, FreeOnly, PayoutsOnly };

struct SalesDialogSwitches {
    bool summary = true;
    bool selectedItem = false;
    bool freeOnly = false;
    bool payoutsOnly = false;
    bool itemBoxShown() const { return selectedItem; }
};

// The switches after the user sets one of them: ticking "for selected
// stock item" unticks "Cash payouts only"; ticking "Cash payouts only"
// unticks "Summary", "for selected stock item" and "Free items only".
SalesDialogSwitches setSalesSwitch(SalesDialogSwitches s, SalesSwitch which, bool on);
// The report form Preview and Print make.
const ItemSalesMember& chosenItemSalesMember(const SalesDialogSwitches& s, bool library);

// --- the margin report ----------------------------------------------------------

struct MarginRequest {
    ItemSalesRequest period;
    bool excludeGst = false;
};

struct MarginData {
    ItemSalesData items;      // groups with the buy and margin texts
    bool excludeGst = false;
    double totalBuy = 0;
    double totalBuyNoGst = 0;
    double valueNoGst = 0;    // of the period: its value less its lines' own GST
};

// The per-item figures of the margin report.
struct MarginFigures {
    double buyShown = 0;      // MATBUY, ex GST when excluding
    double itemBuy = 0;       // MATBUY x quantity (0 with no buy price)
    double itemBuyNoGst = 0;
    double valueNoGst = 0;
    double margin = 0;
    bool hasMargin = false;   // MATBUY above 0
};
// lineGst: the GST its lines carry (GSTAMT), which the value ex GST leaves
// out; the buy price's GST is its content at the company's rate.
MarginFigures marginFigures(double matBuy, double quantity, double value, double lineGst, bool excludeGst,
                            bool gstEnabled, double gstPercent);

MarginData readMargin(data::sql::Connection& db, const QString& dataFolder, const MarginRequest& q,
                      const ItemSalesProgress& progress = {});
report::PageList layOutMargin(const MarginData& d);

// --- the linked items report ------------------------------------------------------

// Every item of the company whose SRCHNAME is the linking code, with its
// lines of the period.
ItemSalesData readLinked(data::sql::Connection& db, const QString& dataFolder, const QString& altCode,
                         const ItemSalesRequest& q);
report::PageList layOutLinked(const ItemSalesData& d);

// What the linked items dialog shows for a typed code: the description
// line, the linking label and the linking code Preview and Print report
// on.  A code that is not found, or an empty code, clears the linking code,
// so the reports never run on the code of an item found before.
struct LinkedLookup {
    QString description;
    QString linkLabel;
    QString altCode;
};
LinkedLookup linkedItemLookup(data::sql::Connection& db, int coyCode, const QString& code);

namespace ItemSalesText {
inline const QString StockItem = QStringLiteral("Stock Item : ");
inline const QString Supplier = QStringLiteral("Supplier :  ");
inline const QString Active = QStringLiteral("Active.");
inline const QString Discontinued = QStringLiteral("Discontinued.");
inline const QString NotStock = QStringLiteral("Not a stock sale.");
inline const QString ItemTotals = QStringLiteral("Item Totals :");
inline const QString NoBuyPrice = QStringLiteral("No buy price");
inline const QString PayoutCode = QStringLiteral("EXPENSE");
inline const QString NoStockItems = QStringLiteral("No stock items.");
inline const QString LinkingCode = QStringLiteral("Linking (alternate) code is: ");
inline const QString NoLinkingCode = QStringLiteral("No linked alternate code.");
inline const QString NoAltCode = QStringLiteral("The selected stock item does not have an alternate code set up.");
} // namespace ItemSalesText

} // namespace brindle::endofday
