/*
 * Reads the period's sales per stock line into plain data, lays that data out as report pages, and
 * holds the state behind the stock line picker of the dialogs. Each report runs in two steps: a
 * read function turns a LineReportRequest into lines and totals, and a layout function formats
 * them without touching the database. Both readers fetch the lines first, then the company's
 * items, then one pass over the sale lines, and join the three in memory by code. Every total is
 * added up in the readers, so the layouts only place figures.
 */
#include "endofday/LineSalesReports.h"

#include "data/Table.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "endofday/ItemSalesReports.h"
#include "endofday/PeriodLines.h"
#include "endofday/ReportDialogs.h"
#include "endofday/ReportFrame.h"
#include "endofday/ReportLookups.h"
#include "endofday/ReportRows.h"
#include "platform/Clock.h"
#include "pos/Money.h"

#include <QSet>

namespace brindle::endofday {

// --- the stock-line selection -------------------------------------------------------

StockLineSelection::StockLineSelection(data::sql::Connection& db, int coyCode)
{
    data::sql::Query q(db);
    openStatement(q, {QStringLiteral("stock lines"),
                      {QStringLiteral("SELECT CNTRLCODE, STKDESC FROM STKLINE"),
                       QStringLiteral("WHERE COYCODE =:iCoyCode")},
                      {{QStringLiteral("iCoyCode"), coyCode}}});
    // Codes are trimmed because setText() compares them whole, and a code padded with spaces would
    // not equal a typed one.
    for (q.first(); !q.eof(); q.next())
        lines_.push_back({q.field(QStringLiteral("CNTRLCODE")).asString().trimmed(),
                          q.field(QStringLiteral("STKDESC")).asString().trimmed()});
}

void StockLineSelection::activated()
{
    // Goes through setChecked(), which leaves current_, text_ and label_ as they were, so the next
    // tick starts from the line the browser last stood on.
    setChecked(false);
}

void StockLineSelection::setChecked(bool on)
{
    checked_ = on;
    // Unticking keeps the code and its label. request() then leaves the code out, though it still
    // passes the label on.
    if (!on)
        return;
    // The browser's current line into the code box; its description follows.
    if (lines_.empty()) {
        // With no stock lines there is nothing at current_ to index, so the code and the label
        // both go blank.
        setText(QString());
        return;
    }
    // Both fields come straight from current_, so no look-up runs and the browser stays where it
    // is.
    text_ = lines_[size_t(current_)].code;
    label_ = lines_[size_t(current_)].description;
}

void StockLineSelection::setText(const QString& text)
{
    text_ = text;
    if (text.isEmpty()) {
        label_.clear();
        return;
    }
    // A code that isn't found leaves current_ alone, so the navigator carries on from the last
    // match. The typed text is kept too, and request() passes it on as it stands.
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].code == text) {   // exact: letter case counts
            current_ = int(i);
            label_ = lines_[i].description;
            return;
        }
    label_ = LookupText::LineNotFound;
}

void StockLineSelection::step(LineStep s)
{
    // Without this return, last would be -1 and the final line would index an empty vector.
    if (lines_.empty())
        return;
    // Signed arithmetic lets Prior compute -1 before max() brings it back to 0. With three lines
    // last is 2, so Next at 2 gives min(2, 3) = 2 and stays put.
    const int last = int(lines_.size()) - 1;
    switch (s) {
    case LineStep::First: current_ = 0; break;
    case LineStep::Prior: current_ = std::max(0, current_ - 1); break;
    case LineStep::Next: current_ = std::min(last, current_ + 1); break;
    case LineStep::Last: current_ = last; break;
    }
    setText(lines_[size_t(current_)].code);
}

LineReportRequest StockLineSelection::request(int coyCode, const QDate& from, const QDate& to) const
{
    LineReportRequest q{coyCode, from, to, std::nullopt, label_};
    // An unset line, not an empty one, means all stock lines. A ticked box with an empty code
    // still sets the option, and reportedLines() then filters on that empty code.
    if (checked_)
        q.line = text_;
    return q;
}

// --- one pass over the period ------------------------------------------------------------

bool soldAmount(double value)
{
    // Going through whole cents drops the residue of adding doubles: 0.1 + 0.2 - 0.3 leaves about
    // 5.6e-17, which is 0 cents.
    return pos::Money::cents(value) != 0;
}

bool ItemPeriodSums::sold() const
{
    // Either test is enough. Two sold and two refunded at one price give value 0 and net 0, so not
    // sold; a component with no price and 3 units out is sold on its count alone.
    return soldAmount(value) || netItems() != 0;
}

DayStatement PeriodItemSales::statement(const QString& lineTable, int coyCode, const QDate& from, const QDate& to)
{
    // The table name is joined into the text because SQL can't bind a name as a parameter; the
    // company and dates are bound. BETWEEN takes in both end dates.
    return {QStringLiteral("item sums"),
            // The folded code is an expression, which also makes the result
            // read-only: its rows are kept as read, not re-read one record
            // at a time from a live table.
            {QStringLiteral("SELECT MATCODE, NETPRICE, NOITEMS, PACKID, PACKITEMS, UPPER(MATCODE) AS FOLDED, SLIPNO FROM ") + lineTable,
             QStringLiteral("WHERE COYCODE =:iCoyCode"),
             QStringLiteral("AND (SALEDATE BETWEEN :StartDate AND :EndDate)")},
            {{QStringLiteral("iCoyCode"), coyCode},
             {QStringLiteral("StartDate"), reportDate(from)},
             {QStringLiteral("EndDate"), reportDate(to)}}};
}

PeriodItemSales PeriodItemSales::read(data::sql::Connection& db, const QString& lineTable, bool foldCase, int coyCode,
                                      const QDate& from, const QDate& to)
{
    PeriodItemSales s;
    // of() folds its argument by this same flag, so it must match the way the keys are built in
    // the loop below, or look-ups would miss.
    s.foldCase_ = foldCase;
    // The period's lines through the date tag, as the item sales summary
    // reads them: the rows of statement(), each read once.
    PeriodLines lines(db.folder(), lineTableFileOf(lineTable));
    // A line whose slip number is in this set is skipped before it adds value or items. The set is
    // built from the header table that goes with lineTable, so the live and library reports each
    // check their own dockets.
    const UnpaidDockets unpaid(db.folder(), headerTableOf(lineTable), coyCode);
    const int slip = lines.column(QStringLiteral("SLIPNO"));
    const int code = lines.column(QStringLiteral("MATCODE"));
    const int net = lines.column(QStringLiteral("NETPRICE"));
    const int no = lines.column(QStringLiteral("NOITEMS"));
    // The two package columns may come back negative, which the callback tests before reading
    // them. The other four are read without a test, so the table must have them.
    const int pack = lines.column(QStringLiteral("PACKITEMS"));
    const int packId = lines.column(QStringLiteral("PACKID"));
    lines.forEach(coyCode, from, to, [&](const data::Table& t) {
        if (unpaid.contains(t.field(slip).asFloat()))
            return;
        const QString matCode = t.field(code).asString().trimmed();
        // The first line of an item creates a zero entry and later ones add to it. With folding
        // on, "ab1" and "AB1" share one entry.
        ItemPeriodSums& sums = s.sums_[foldCase ? matCode.toUpper() : matCode];
        const double value = t.field(net).asFloat();
        const double items = signedQuantity(value, t.field(no).asFloat(),
                                            packId >= 0 ? t.field(packId).asString() : QString(),
                                            pack >= 0 ? t.field(pack).asFloat() : 0);
        sums.value += value;
        // Value is summed with its sign, but items are split by theirs, so that reports can choose
        // sold, refunded or net. Lines of 3 and -1 give soldItems 3, refundItems 1 and netItems()
        // 2.
        if (items < 0)
            sums.refundItems -= items;   // a refund line's items come negated
        else
            sums.soldItems += items;
    });
    return s;
}

ItemPeriodSums PeriodItemSales::of(const QString& matCode) const
{
    // value() returns zero sums for an unknown code and adds nothing to the hash. The code is not
    // trimmed here, while the keys are, so callers must pass it trimmed.
    return sums_.value(foldCase_ ? matCode.toUpper() : matCode);
}

namespace {

// One row of MATERIALS. The code finds the item's sums in PeriodItemSales; line and group together
// place it under a heading.
struct LineReportItem {
    QString code;
    QString description;
    QString line;
    QString group;
};

// The company's items in record order, read once for every line and group.
std::vector<LineReportItem> lineReportItems(data::sql::Connection& db, int coyCode)
{
    data::sql::Query q(db);
    openStatement(q, {QStringLiteral("items"),
                      {QStringLiteral("SELECT MATCODE, MATDESC, STKLINE, STKGROUP FROM MATERIALS"),
                       QStringLiteral("WHERE COYCODE =:iCoyCode")},
                      {{QStringLiteral("iCoyCode"), coyCode}}});
    std::vector<LineReportItem> items;
    // Fields are read by position, so the order of the SELECT list must match the order of the
    // struct's members.
    for (q.first(); !q.eof(); q.next())
        items.push_back({q.field(0).asString().trimmed(), q.field(1).asString().trimmed(),
                         q.field(2).asString().trimmed(), q.field(3).asString().trimmed()});
    return items;
}

QString lineReportKey(const QString& code, bool foldCase)
{
    // itemsByGroup() builds its keys here and readLineGroupSales() looks them up through here.
    // Both must pass the same foldCase, or groups would seem to have no items.
    return foldCase ? code.toUpper() : code;
}

// The company's items by their line and group (folded or exact), each
// list in record order.
QHash<QPair<QString, QString>, std::vector<size_t>> itemsByGroup(const std::vector<LineReportItem>& items, bool foldCase)
{
    QHash<QPair<QString, QString>, std::vector<size_t>> by;
    // The lists hold positions in items, not copies, so they are only good for that same vector,
    // unchanged.
    for (size_t i = 0; i < items.size(); ++i)
        by[{lineReportKey(items[i].line, foldCase), lineReportKey(items[i].group, foldCase)}].push_back(i);
    return by;
}

struct LineReportLine {
    QString code;
    QString description;
};

// The stock lines a report covers, in table order: all the company's, or
// those whose code is the typed one (exactly).
std::vector<LineReportLine> reportedLines(data::sql::Connection& db, const LineReportRequest& q)
{
    DayStatement s{QStringLiteral("stock lines"),
                   {QStringLiteral("SELECT CNTRLCODE, STKDESC FROM STKLINE"), QStringLiteral("WHERE COYCODE =:iCoyCode")},
                   {{QStringLiteral("iCoyCode"), q.coyCode}}};
    // The clause and its parameter must be added together. A code that matches no line gives an
    // empty list, and both readers then return just the heading and print time.
    if (q.line) {
        s.lines << QStringLiteral("AND CNTRLCODE =:sCntrlCode");
        s.params.emplace_back(QStringLiteral("sCntrlCode"), *q.line);
    }
    data::sql::Query lines(db);
    openStatement(lines, s);
    std::vector<LineReportLine> out;
    for (lines.first(); !lines.eof(); lines.next())
        out.push_back({lines.field(0).asString().trimmed(), lines.field(1).asString().trimmed()});
    return out;
}

QString linePeriodText(const LineReportRequest& q)
{
    return QStringLiteral("Sales between : ") + reportShortDateText(q.from) + QStringLiteral(" and ")
           + reportShortDateText(q.to);
}

} // namespace

// --- the line and group report --------------------------------------------------------

const std::vector<LineGroupMember>& lineGroupMembers()
{
    // The order matters: lineGroupMember() takes index 0 for the live report and 1 for the
    // library. The vector is static, so references into it stay valid while the program runs.
    static const std::vector<LineGroupMember> members = {
        {"TGroupSalesForm", "TLineGrpsDiaForm", false, "SALESDET", true, "Select a stock line"},
        {"TLibGroupSalesForm", "TLibLineGrpsDiaForm", true, "RSALESDET", false, "Selected stock line"},
    };
    return members;
}

const LineGroupMember& lineGroupMember(bool library)
{
    return lineGroupMembers()[library ? 1 : 0];
}

LineGroupData readLineGroupSales(data::sql::Connection& db, const LineGroupMember& m, const LineReportRequest& q)
{
    LineGroupData d;
    d.heading = {q.line ? QStringLiteral("Selected stock line sales report for line :") + *q.line + QLatin1Char(' ')
                              + q.lineLabel
                        : QStringLiteral("Sales for all stock lines and groups."),
                 linePeriodText(q)};
    d.printed = platform::appClock().now();
    const std::vector<LineReportLine> lines = reportedLines(db, q);
    // The heading and print time are already set, so an empty report can still be laid out, and
    // the reads of items and sales are skipped.
    if (lines.empty())
        return d;
    const std::vector<LineReportItem> items = lineReportItems(db, q.coyCode);
    const auto byGroup = itemsByGroup(items, m.foldCase);
    const PeriodItemSales sales =
        PeriodItemSales::read(db, QString::fromLatin1(m.lineTable), m.foldCase, q.coyCode, q.from, q.to);
    data::sql::Query groups(db);
    for (const LineReportLine& l : lines) {
        LineSalesRow line{l.code, l.description, {}, 0, 0, false};
        openStatement(groups, {QStringLiteral("groups"),
                               {QStringLiteral("SELECT STKGRP, GRPDESC FROM STCKGRP"),
                                QStringLiteral("WHERE COYCODE =:iCoyCode"), QStringLiteral("AND CNTRLCODE =:sCntrlCode")},
                               {{QStringLiteral("iCoyCode"), q.coyCode}, {QStringLiteral("sCntrlCode"), l.code}}});
        for (groups.first(); !groups.eof(); groups.next()) {
            GroupSalesRow g{groups.field(0).asString().trimmed(), groups.field(1).asString().trimmed(), 0, 0};
            // The key pairs the line with the group, so the same group code under two lines
            // gathers separate items.
            const auto members = byGroup.constFind({lineReportKey(l.code, m.foldCase), lineReportKey(g.code, m.foldCase)});
            const bool hasItems = members != byGroup.cend();
            // hasItems guards the dereference, since an end iterator must not be read. The chosen
            // vector is a temporary that lives until the loop ends.
            for (size_t i : hasItems ? *members : std::vector<size_t>{}) {
                const ItemPeriodSums s = sales.of(items[i].code);
                if (!s.sold())
                    continue;
                g.value += s.value;
                // Items count before refunds: 5 sold and 2 refunded add 5 here, while the value
                // above is net of the refund. An item that fails sold() adds neither.
                g.items += s.soldItems;
            }
            // A group with items but no sales is kept and prints zeros; only a group without items
            // is dropped.
            if (!hasItems)
                continue;
            line.value += g.value;
            line.items += g.items;
            line.groups.push_back(g);
        }
        // Decided on the line's full total, so it must follow the group loop. If the groups'
        // values cancel out there is no footer, even when items were sold.
        line.footer = soldAmount(line.value);
        d.lines.push_back(std::move(line));
    }
    return d;
}

report::PageList layOutLineGroupSales(const LineGroupData& d)
{
    ReportRows r;
    r.title = QStringLiteral("Group Sales Report");
    r.heading = d.heading;
    r.printed = d.printed;
    r.pageCaption = QStringLiteral("Page :");
    for (const LineSalesRow& l : d.lines) {
        r.rows.push_back({RowStyle::Heading, QStringLiteral("lineBand"), {LineReportText::StockLine, l.code, l.description}});
        for (const GroupSalesRow& g : l.groups) {
            r.rows.push_back({RowStyle::Plain, QStringLiteral("groupBand"), {QStringLiteral("Group :"), g.code, g.description}});
            // Amounts sit in the third and fifth cells here and in the line footer below, so blank
            // cells must stay in place to keep them in the same positions.
            r.rows.push_back({RowStyle::Plain, QStringLiteral("groupFigures"),
                              {QString(), QStringLiteral("Total sale value : "), reportAmount(g.value),
                               QStringLiteral("Total items sold :"), reportAmount(g.items)}});
        }
        if (l.footer)
            r.rows.push_back({RowStyle::Bold, QStringLiteral("lineFooter"),
                              {QStringLiteral("Stock line totals :"), QString(), reportAmount(l.value), QString(),
                               reportAmount(l.items)}});
    }
    return layOutReportRows(r);
}

// --- the stock line sales reports ----------------------------------------------------------

LineSalesData readLineSales(data::sql::Connection& db, bool detail, const LineReportRequest& q)
{
    LineSalesData d;
    d.detail = detail;
    if (q.line)
        d.heading = {(detail ? QStringLiteral("Detail sales report for stock line :")
                             : QStringLiteral("Selected stock line sales report for line :"))
                     + *q.line + QLatin1Char(' ') + q.lineLabel};
    else
        d.heading = {detail ? QStringLiteral("Detail sales for all stock lines.")
                            : QStringLiteral("Sales for all stock lines.")};
    d.heading << linePeriodText(q);
    d.printed = platform::appClock().now();
    const std::vector<LineReportLine> lines = reportedLines(db, q);
    // Totals stay at zero and the heading is already filled, so the layout still has a complete,
    // if empty, report to print.
    if (lines.empty())
        return d;
    const std::vector<LineReportItem> items = lineReportItems(db, q.coyCode);
    QHash<QString, std::vector<size_t>> byLine;   // the item's line equals the line's code exactly
    for (size_t i = 0; i < items.size(); ++i)
        byLine[items[i].line].push_back(i);
    // Item codes are folded although the line match above is exact. Sales written as "ap1" count
    // for item "AP1", but an item filed under "fruit" does not appear under line "FRUIT".
    const PeriodItemSales sales = PeriodItemSales::read(db, QStringLiteral("SALESDET"), true, q.coyCode, q.from, q.to);
    for (const LineReportLine& l : lines) {
        LineBlock block{l.code, l.description, false, {}, 0, 0, 0};
        // Each item once, even where the company's items repeat a code.
        QSet<QString> seen;
        for (size_t i : byLine.value(l.code)) {
            const LineReportItem& item = items[i];
            // Set before the tests below, so a line whose items all went unsold still prints its
            // totals, as zeros.
            block.hasItems = true;
            if (seen.contains(item.code))
                continue;
            seen.insert(item.code);
            const ItemPeriodSums s = sales.of(item.code);
            // Two sold and two returned at one price make this false: the summary still adds those
            // 2 to its refunds, while the detail adds nothing.
            const bool sold = s.sold();
            // The summary counts every item's refunded items; the detail
            // those of the items it prints.
            if (sold || !detail)
                block.refunds += s.refundItems;
            if (!sold)
                continue;
            // With 5 sold and 2 refunded the row holds 3 items and 2 refunds.
            const LineItemRow row{item.code, item.description, s.value, s.netItems(), s.refundItems};
            block.value += row.value;
            block.count += row.items;
            block.items.push_back(row);
        }
        d.value += block.value;
        d.count += block.count;
        d.refunds += block.refunds;
        d.lines.push_back(std::move(block));
    }
    return d;
}

report::PageList layOutLineSales(const LineSalesData& d)
{
    ReportRows r;
    r.title = QStringLiteral("Line sales report");
    r.heading = d.heading;
    r.printed = d.printed;
    r.pageCaption = QStringLiteral("Page :");
    // Captions go with the item rows, which share their five-cell shape. The summary needs none,
    // since its bands carry captions in their own cells.
    if (d.detail)
        r.columns = {QStringLiteral("Stock item"), QString(), QStringLiteral("Total value"), QString(),
                     QStringLiteral("Total items")};
    for (const LineBlock& l : d.lines) {
        r.rows.push_back({RowStyle::Heading, QStringLiteral("lineBand"), {LineReportText::StockLine, l.code, l.description}});
        if (!l.hasItems)
            continue;
        if (d.detail) {
            // An item's own refunds are not printed; they show only in the footer, as part of the
            // line's sum.
            for (const LineItemRow& item : l.items)
                r.rows.push_back({RowStyle::Plain, QStringLiteral("itemBand"),
                                  {item.description, QString(), reportAmount(item.value), QString(),
                                   reportAmount(item.items)}});
            r.rows.push_back({RowStyle::Bold, QStringLiteral("itemsFooter"),
                              {QStringLiteral("No. of refunds: ") + reportAmount(l.refunds),
                               QStringLiteral("Total value : "), reportAmount(l.value), QStringLiteral("Total items :"),
                               reportAmount(l.count)}});
        } else {
            r.rows.push_back({RowStyle::Plain, QStringLiteral("totalsBand"),
                              {QStringLiteral("Items refunded : ") + reportAmount(l.refunds),
                               QStringLiteral("Net sale value : "), reportAmount(l.value),
                               QStringLiteral("Net items sold :"), reportAmount(l.count)}});
        }
    }
    // The closing totals are added outside the loop, so they print even when no line was found.
    if (d.detail) {
        r.rows.push_back({RowStyle::Bold, QStringLiteral("summary"), {QStringLiteral("Stock line totals :")}});
        r.rows.push_back({RowStyle::BoldUnderlined, QStringLiteral("summary"),
                          {QStringLiteral("Total refunds:  ") + reportAmount(d.refunds),
                           QStringLiteral("Net sales value:  ") + reportAmount(d.value), QString(), QString(),
                           QStringLiteral("Net items sold:  ") + reportAmount(d.count)}});
    } else {
        r.rows.push_back({RowStyle::BoldUnderlined, QStringLiteral("summary"),
                          {QStringLiteral("All stock line totals :"), QString(), reportAmount(d.value), QString(),
                           reportAmount(d.count)}});
        r.rows.push_back({RowStyle::BoldUnderlined, QStringLiteral("summary"),
                          {QStringLiteral("Total items refunded: ") + reportAmount(d.refunds)}});
    }
    return layOutReportRows(r);
}

} // namespace brindle::endofday
