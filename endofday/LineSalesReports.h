#pragma once
// The stock line reports: the line and group sales report ("Stock lines and
// groups", and "Lines and groups" of the library menu) totals the period's
// sales of each stock group's items under each stock line; the stock line
// sales reports ("By stock line") total them per line, as a summary or with
// every item listed.  Also the stock-line selection the three dialogs
// share.
//
//   StockLineSelection sel(db, 1);
//   sel.activated();                       // box cleared, the line fields hidden
//   sel.setChecked(true);                  // the browser's line fills the code box
//   sel.setText("FRUIT");                  // exact look-up, the label follows
//   LineReportRequest q = sel.request(1, from, to);
//   report::PageList pages = layOutLineGroupSales(readLineGroupSales(db, lineGroupMember(false), q));
//
// How an item's figures are worked out: the reports value every item of a
// line with two sums over the period's sale lines (value and items, then
// the items of the lines below zero).  Running them per item would read the
// period once per item, so PeriodItemSales reads the period once and keeps
// the sums per item code (letter case folded for the live reports, exact
// for the library); each item's figures are then those the per-item sums
// give.  A line's items are its units as every sales report counts them
// (signedQuantity, ItemSalesReports.h: a package component's PACKITEMS);
// the counter writes a refund line with a positive item count, so the
// items of the lines below zero are the refunded items.  The line and
// group reports count the items sold (refunded items left out, the live
// report and its library twin alike); the stock line reports' "Net items
// sold" are the items sold less the items refunded.  An item's value counts as zero when it rounds to 0.00, so an
// item sold and refunded for the same amount adds nothing whatever the
// floating sums leave behind.  A statement that fails throws
// data::DataError before anything is laid out.
#include "endofday/DayTotals.h"
#include "report/PageList.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace brindle::data::sql {
class Connection;
}

namespace brindle::endofday {

// --- the stock-line selection -------------------------------------------------------

// What the report reads from a line dialog.
struct LineReportRequest {
    int coyCode = 1;
    QDate from;   // both ends included
    QDate to;
    std::optional<QString> line;   // the typed code when "Select a stock line" is ticked
    QString lineLabel;             // the text beside it (a description or "Could not find this stock line.")
};

enum class LineStep { First, Prior, Next, Last };

// The stock-line selection of the line dialogs, without widgets: the check
// box, the code box, the label beside it and the browser over the company's
// stock lines (record order).  Activation is explicit: the dialog calls
// activated() when it is first shown and when a preview it opened closes,
// never when its modal picker returns.
class StockLineSelection {
public:
    // Reads the company's stock lines; DataError when they cannot be read.
    StockLineSelection(data::sql::Connection& db, int coyCode);

    // Every activation: the box cleared, the line fields hidden.
    void activated();
    // The check box clicked: shown with the browser's line, or hidden.
    void setChecked(bool on);
    // The code box's text changed (typed, navigator, picker): an exact,
    // case-sensitive look-up moves the browser and sets the label.
    void setText(const QString& text);
    // A navigator button: the line reached goes into the code box.
    void step(LineStep s);
    // A line chosen in the picker.
    void picked(const QString& code) { setText(code); }

    bool checked() const { return checked_; }
    bool fieldsShown() const { return checked_; }   // Label3, Label4, edStkLine, DBNavigator1
    const QString& text() const { return text_; }
    const QString& label() const { return label_; }
    LineReportRequest request(int coyCode, const QDate& from, const QDate& to) const;

private:
    struct Line {
        QString code;
        QString description;
    };
    std::vector<Line> lines_;
    int current_ = 0;
    bool checked_ = false;
    QString text_;
    QString label_;
};

// --- one pass over the period ------------------------------------------------------------

struct ItemPeriodSums {
    double value = 0;         // SUM(NETPRICE)
    double soldItems = 0;     // the items of the lines that took stock out (a sale, a package sold)
    double refundItems = 0;   // the items of the lines that gave stock back (a refund, a package returned)
    double netItems() const { return soldItems - refundItems; }
    // The item counts in the period: its value is not zero in cents, or its
    // stock moved (a package's component, sold for no amount of its own).
    bool sold() const;
};

// An amount the reports treat as sold: not zero in cents.
bool soldAmount(double value);

class PeriodItemSales {
public:
    // Reads the company's lines of the period from SALESDET or RSALESDET.
    static PeriodItemSales read(data::sql::Connection& db, const QString& lineTable, bool foldCase, int coyCode,
                                const QDate& from, const QDate& to);
    // The statement it runs.
    static DayStatement statement(const QString& lineTable, int coyCode, const QDate& from, const QDate& to);
    // The sums of an item's code (zero when it sold nothing).
    ItemPeriodSums of(const QString& matCode) const;

private:
    bool foldCase_ = true;
    QHash<QString, ItemPeriodSums> sums_;
};

// --- the line and group report --------------------------------------------------------

// What the library twin changes.
struct LineGroupMember {
    const char* form;            // "TGroupSalesForm"
    const char* dialog;          // "TLineGrpsDiaForm"
    bool library;
    const char* lineTable;       // "SALESDET" or "RSALESDET"
    bool foldCase;               // items of a group and codes in the sums matched without regard to case
    const char* checkCaption;    // "Select a stock line"
};
const std::vector<LineGroupMember>& lineGroupMembers();
const LineGroupMember& lineGroupMember(bool library);

struct GroupSalesRow {
    QString code;          // STKGRP
    QString description;   // GRPDESC
    double value = 0;
    double items = 0;
};

struct LineSalesRow {
    QString code;          // CNTRLCODE
    QString description;   // STKDESC
    std::vector<GroupSalesRow> groups;   // groups with items (a group without items prints nothing)
    double value = 0;
    double items = 0;
    bool footer = false;   // "Stock line totals :" prints: the line's value is not zero
};

struct LineGroupData {
    QStringList heading;
    QDateTime printed;
    std::vector<LineSalesRow> lines;
};

LineGroupData readLineGroupSales(data::sql::Connection& db, const LineGroupMember& m, const LineReportRequest& q);
report::PageList layOutLineGroupSales(const LineGroupData& d);

// --- the stock line sales reports ----------------------------------------------------------

struct LineItemRow {
    QString code;
    QString description;
    double value = 0;
    double items = 0;      // net: the items sold less the items refunded
    double refunds = 0;    // the items refunded
};

struct LineBlock {
    QString code;
    QString description;
    bool hasItems = false;            // the totals band (summary) or the items' footer (detail) prints
    std::vector<LineItemRow> items;   // the items that print (detail) or count (summary): value not zero
    double value = 0;
    double count = 0;                 // net items sold
    double refunds = 0;               // the sum of its items' refunded items, each item once
};

struct LineSalesData {
    bool detail = false;
    QStringList heading;
    QDateTime printed;
    std::vector<LineBlock> lines;
    double value = 0;
    double count = 0;
    double refunds = 0;
};

LineSalesData readLineSales(data::sql::Connection& db, bool detail, const LineReportRequest& q);
report::PageList layOutLineSales(const LineSalesData& d);

namespace LineReportText {
inline const QString StockLine = QStringLiteral("Stock line :");
} // namespace LineReportText

} // namespace brindle::endofday
