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
// what each member changes (the lines it reads, its main statement, the
// item header look-up, heading texts, footer captions and totals), and one
// reader and one layout serve them all.  The margin and linked items
// reports share the family's item header and quantity rule.  The readers
// run each statement as the report runs it (per item, for the summaries)
// and return plain data with every printed figure worked out; a statement
// that fails throws data::DataError before anything is laid out.  A reader
// may be given a progress callback; it is called between items with the
// items done so far, so a window can stay responsive over a year of sales.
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

// The quantity a line counts for: NOITEMS, negated on a refund line (a
// negative NETPRICE).
double signedQuantity(double netPrice, double noItems);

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
enum class ItemTotals { Detail, Summary, Payout, LibrarySummary };

struct ItemSalesMember {
    const char* form;             // "TSaleReportForm"
    LineTable lines;
    const char* selectFrom;       // "SELECT * FROM SALESDET S"
    const char* valueLine;        // after the company line, free items only (empty: none)
    const char* itemLine;         // "for selected stock item" (empty: the switch plays no part)
    HeaderLookup lookup;
    const char* lookupCodeLine;   // first item look-up's code condition
    const char* perItemCodeLine;  // the summaries' per-item statements (empty: none)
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

// The member's main statement with its parameters.
DayStatement itemSalesStatement(const ItemSalesMember& m, const ItemSalesRequest& q);

struct ItemSalesLine {
    double quantity = 0;    // signed by the quantity rule
    double value = 0;       // NETPRICE, or CASHOUT on the pay-out report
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
    double valueNoGst = 0;  // the margin report's ex-GST value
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
    double valueNoGst = 0;    // of the period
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
MarginFigures marginFigures(double matBuy, double quantity, double value, bool excludeGst, bool gstEnabled,
                            double gstPercent);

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
