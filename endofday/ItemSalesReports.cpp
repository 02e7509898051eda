/*
 * Reads and lays out the item sales reports for a period, including pay-outs, margins and linked
 * items. Work runs in two stages: readItemSales, readMargin or readLinked fills a plain data
 * structure from the tables, and the matching layOut function turns it into pages without reading
 * again. Item sales and margins share groupPeriodLines, and the three layouts end in
 * layOutItemSalesGroups, steered by an ItemSalesLayout. The differences between the item sales
 * reports sit in the table behind itemSalesMembers, from which chosenItemSalesMember picks by the
 * dialog's switches. Lines of dockets found in UnpaidDockets are left out of the figures.
 */
#include "endofday/ItemSalesReports.h"

#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "endofday/PeriodLines.h"
#include "endofday/ReportDialogs.h"
#include "endofday/ReportFrame.h"
#include "endofday/SalesStatistics.h"
#include "platform/Clock.h"
#include "pos/SaleRecords.h"
#include "report/ReportDataSource.h"
#include "report/ReportLayout.h"
#include "report/ReportModel.h"

#include <memory>
#include <stdexcept>

namespace brindle::endofday {

// Leaves the sign and the pack arithmetic to pos::lineStockUnits, so the reports count units by
// the same rule as other callers of that function. A line counts as a pack line when its pack id
// holds something other than blanks; a pack id of spaces is no pack.
double signedQuantity(double netPrice, double noItems, const QString& packId, double packItems)
{
    return pos::lineStockUnits(netPrice, noItems, !packId.trimmed().isEmpty(), packItems);
}

// Takes the tax out of a tax-inclusive amount. At 10 percent, 110.00 is divided by 100 / 10 + 1 =
// 11 and gives 10.00, leaving 100.00 before tax.
double gstContent(double amount, bool gstEnabled, double gstPercent)
{
    // The zero test also guards the division below, where a rate of 0 would be the divisor.
    if (!gstEnabled || gstPercent == 0)
        return 0;
    return amount / (100.0 / gstPercent + 1.0);
}

// Without a start date the heading uses toText and names the end day alone, although the lines are
// then read from reportEpoch on (itemSalesFrom).
QString periodHeading(const QString& periodText, const QString& toText, const std::optional<QDate>& from,
                      const QDate& to)
{
    if (from)
        return periodText + reportLongDayText(*from) + QStringLiteral(" to") + reportLongDayText(to);
    return toText + reportLongDayText(to);
}

// One row per report form. After the status line flag come the two heading texts, the kind of
// totals, and the captions for quantity, value, period totals and page. Rows are read by name
// through itemSalesMember, so their order is free, but the names must stay equal to those in
// chosenItemSalesMember.
const std::vector<ItemSalesMember>& itemSalesMembers()
{
    using C = CodeMatch;
    // Static, so a reference or pointer to a row stays valid for the rest of the program;
    // ItemSalesData::member relies on this.
    static const std::vector<ItemSalesMember> members = {
        // form, lines, free only, item match, header, header match, folded totals, status line, ...
        {"TSaleReportForm", LineTable::Live, false, C::CaseBlind, HeaderLookup::Code, C::CaseBlind, false, true,
         "Detailed sales report for the period  ", "Detailed sales report to  ", ItemTotals::Detail, "No.:",
         "Value :", "Period totals : ", "Page :"},
        {"TSaleSummaryReportForm", LineTable::Live, false, C::CaseBlind, HeaderLookup::Code, C::Exact, true, true,
         "Summary of sales for the period  ", "Summary of sales to  ", ItemTotals::Summary, "No.", "Value:",
         "Period totals :", "Page :"},
        {"TFreeSaleReportForm", LineTable::Live, true, C::Exact, HeaderLookup::Code, C::Exact, false, true,
         "Detailed sales report (free items only) for the period  ", "Detailed sales report (free items only) to  ",
         ItemTotals::Detail, "", "", "Period totals : ", "Page #"},
        {"TFreeSaleSummaryReportForm", LineTable::Live, true, C::Exact, HeaderLookup::Code, C::Exact, false, true,
         "Summary of sales for the period  ", "Summary of sales to  ", ItemTotals::Summary, "", "",
         "Period totals : ", "Page #"},
        {"TPayoutReportForm", LineTable::Live, false, C::Exact, HeaderLookup::None, C::Exact, false, false,
         "Pay outs report for the period  ", "Pay outs report to  ", ItemTotals::Payout, "", "", "Period totals : ",
         "Page :"},
        {"TLibSaleReportForm", LineTable::Library, false, C::Exact, HeaderLookup::Library, C::Exact, false, true,
         "For the period  ", "To  ", ItemTotals::Detail, "", "", "Period totals : ", "Page :"},
        {"TLibSaleSummaryReportForm", LineTable::Library, false, C::Exact, HeaderLookup::Library, C::Exact, false,
         false, "For the period  ", "To  ", ItemTotals::LibrarySummary, "", "", "Period totals : ", "Page :"},
    };
    return members;
}

// The name is compared exactly, letter case included. An unknown name throws std::out_of_range
// instead of falling back to some report, so a form renamed in the table alone shows up as soon as
// it is chosen.
const ItemSalesMember& itemSalesMember(const QString& form)
{
    for (const ItemSalesMember& m : itemSalesMembers())
        if (form == QLatin1String(m.form))
            return m;
    throw std::out_of_range("no item sales report " + form.toStdString());
}

namespace {

// An open start becomes a real date here, because both the line scan and the SQL BETWEEN need two
// bounds.
QDate itemSalesFrom(const ItemSalesRequest& q)
{
    return q.from.value_or(reportEpoch());
}

// The header table is derived from this name too (headerTableOf), so lines and their dockets come
// from the same side, live or library.
QString lineTableFile(LineTable t)
{
    return t == LineTable::Library ? QStringLiteral("RSalesDet.dbf") : QStringLiteral("SalesDet.dbf");
}

// The company's name and GST settings.
struct ItemSalesCompany {
    QString busName;
    bool gstEnabled = false;
    double gstPercent = 0;
};

// A company without a row gives a blank name and GST switched off; it is not an error.
ItemSalesCompany readItemSalesCompany(data::sql::Connection& db, int coyCode)
{
    data::sql::Query q(db);
    openStatement(q, {QStringLiteral("company"),
                      {QStringLiteral("SELECT BUSNAME, GSTENABLED, GSTPERCENT FROM JXCNTRL"),
                       QStringLiteral("WHERE COYCODE =:iCoyCode")},
                      {{QStringLiteral("iCoyCode"), coyCode}}});
    ItemSalesCompany c;
    q.first();
    if (!q.eof()) {
        c.busName = q.field(QStringLiteral("BUSNAME")).asString().trimmed();
        c.gstEnabled = q.field(QStringLiteral("GSTENABLED")).asInteger() == 1;
        // With GST off the rate is forced to 0 whatever the row holds, so gstContent returns 0 on
        // either of its two tests.
        c.gstPercent = c.gstEnabled ? q.field(QStringLiteral("GSTPERCENT")).asFloat() : 0;
    }
    return c;
}

// The item row a header shows.
struct ItemSalesItemRow {
    bool found = false;
    QString code;
    QString description;
    QString supplier;
    bool active = false;
    double buy = 0;
};

// Reads the fields by name and takes the first row alone. On an empty result the returned row has
// found false, blank texts and a buy price of 0, which callers may use without a test.
ItemSalesItemRow readItemSalesRow(data::sql::Query& q)
{
    ItemSalesItemRow r;
    q.first();
    if (q.eof())
        return r;
    r.found = true;
    r.code = q.field(QStringLiteral("MATCODE")).asString().trimmed();
    r.description = q.field(QStringLiteral("MATDESC")).asString().trimmed();
    r.supplier = q.field(QStringLiteral("SUPPCODE")).asString().trimmed();
    r.active = q.field(QStringLiteral("MATACTIVE")).asInteger() == 1;
    r.buy = q.field(QStringLiteral("MATBUY")).asFloat();
    return r;
}

// The company's items, read once for every item header: the first row of
// each code (exactly, and in any letter case) and of each bar code, in
// record order, as a look-up by the code finds it.
class ItemSalesItems {
public:
    // Reads the whole item table of the company up front, so heading a group costs a hash look-up
    // and not a query. Later changes to the items are not seen by this object, except through
    // containing, which does query.
    ItemSalesItems(data::sql::Connection& db, int coyCode) : db_(db), coyCode_(coyCode)
    {
        data::sql::Query q(db);
        openStatement(q, {QStringLiteral("items"),
                          {QStringLiteral("SELECT MATCODE, MATDESC, SUPPCODE, MATACTIVE, MATBUY, BARCODE FROM MATERIALS"),
                           QStringLiteral("WHERE COYCODE =:iCoyCode")},
                          {{QStringLiteral("iCoyCode"), coyCode}}});
        // Fields are read by position here, so the numbers 0 to 5 must follow the order of the
        // SELECT list above.
        for (q.first(); !q.eof(); q.next()) {
            ItemSalesItemRow r;
            r.found = true;
            r.code = q.field(0).asString();
            r.description = q.field(1).asString().trimmed();
            r.supplier = q.field(2).asString().trimmed();
            r.active = q.field(3).asInteger() == 1;
            r.buy = q.field(4).asFloat();
            const QString barCode = q.field(5).asString();
            // The index the row will have after the push_back at the end of the loop body; the
            // hashes hold positions, not pointers, so growth of rows_ does not upset them.
            const int at = int(rows_.size());
            byCode_.insert(r.code, at);          // first row of a code wins
            byFolded_.insert(r.code.toUpper(), at);
            // Items without a bar code stay out of the hash; otherwise a blank line code would
            // find one of them by its blank bar code.
            if (!barCode.isEmpty())
                byBarCode_.insert(barCode, at);
            r.code = r.code.trimmed();
            rows_.push_back(std::move(r));
        }
    }

    // The case-blind look-up folds the key with toUpper just as the constructor folded the stored
    // codes; both sides must fold the same way or nothing matches.
    ItemSalesItemRow byCode(const QString& code, CodeMatch match) const
    {
        return row(match == CodeMatch::Exact ? byCode_ : byFolded_,
                   match == CodeMatch::Exact ? code : code.toUpper());
    }
    ItemSalesItemRow byBarCode(const QString& code) const { return row(byBarCode_, code); }
    // The first item whose code contains the text, in any letter case.
    ItemSalesItemRow containing(const QString& code)
    {
        // The percent signs on both sides make this a search inside the code: a line code of 12
        // finds an item A123. The query object is a member and is reopened for each call.
        openStatement(like_, {QStringLiteral("item"),
                              {QStringLiteral("SELECT MATCODE, MATDESC, SUPPCODE, MATACTIVE, MATBUY FROM MATERIALS"),
                               QStringLiteral("WHERE COYCODE =:iCoyCode"),
                               QStringLiteral("AND UPPER(MATCODE) LIKE UPPER(:sMatCode)")},
                              {{QStringLiteral("iCoyCode"), coyCode_},
                               {QStringLiteral("sMatCode"), QStringLiteral("%") + code + QStringLiteral("%")}}});
        return readItemSalesRow(like_);
    }

private:
    // A miss gives a default row with found false, so the callers test found where the difference
    // matters and otherwise print blanks. The row is returned as a copy.
    ItemSalesItemRow row(const QHash<QString, int>& by, const QString& key) const
    {
        const auto it = by.constFind(key);
        return it == by.cend() ? ItemSalesItemRow{} : rows_[size_t(*it)];
    }

    // Held by reference, so the connection must outlive this object. It must also stay declared
    // before like_, which is built from it: members are initialised in the order of declaration.
    data::sql::Connection& db_;
    int coyCode_;
    std::vector<ItemSalesItemRow> rows_;
    QHash<QString, int> byCode_, byFolded_, byBarCode_;
    data::sql::Query like_{db_};
};

// The header of the item code of a group of lines.
void headItemSalesGroup(ItemSalesItems& items, const ItemSalesMember& m, ItemSalesGroup& g)
{
    if (m.lookup == HeaderLookup::None)
        return;
    if (m.lookup == HeaderLookup::Library) {
        // The library never falls back to a part of a code. An item found by its bar code is
        // printed under the item's own code, not under the code on the line.
        ItemSalesItemRow item = items.byCode(g.lineCode, CodeMatch::Exact);
        if (!item.found)
            item = items.byBarCode(g.lineCode);
        g.code = item.code;   // blank when neither the code nor the bar code matched
        g.description = item.description;
        g.supplier = item.supplier;
        // When nothing matched, active is false and the status reads as discontinued; the library
        // reports have no separate text for an unknown code.
        if (m.statusLine)
            g.status = item.active ? ItemSalesText::Active : ItemSalesText::Discontinued;
        return;
    }
    ItemSalesItemRow item = items.byCode(g.lineCode, m.lookupMatch);
    // On this path g.code keeps the code of the line, even when the description and supplier come
    // from another item that merely contains it. The status is NotStock only when this second
    // search fails as well.
    if (!item.found)
        item = items.containing(g.lineCode);
    g.description = item.description;
    g.supplier = item.supplier;
    g.status = !item.found ? ItemSalesText::NotStock : item.active ? ItemSalesText::Active : ItemSalesText::Discontinued;
}

// The period's lines grouped by code, as the grouped reports print them:
// the groups in code order (as the text's bytes compare), each group's
// lines in date order.
struct GroupedLines {
    std::vector<ItemSalesGroup> groups;
    std::vector<double> gst;   // per group: its lines' GSTAMT
    // Per code in upper case, over every line read: quantity and value.
    QHash<QString, std::pair<double, double>> folded;
};

// The defaults give live lines of every item, charged and free, with the printed lines kept;
// readMargin sets just the item and switches the lines off.
struct GroupChoice {
    LineTable lines = LineTable::Live;
    bool freeOnly = false;
    std::optional<QString> itemCode;
    CodeMatch itemMatch = CodeMatch::Exact;
    bool keepLines = true;     // the printed lines (the detailed reports)
    bool foldedTotals = false;
};

// One pass over the period's lines: each line is filtered, put into the group of its exact trimmed
// code and added to the sums, and the groups are sorted at the end. Codes differing in letter case
// form separate groups even when the item filter is case-blind.
GroupedLines groupPeriodLines(const QString& dataFolder, int coyCode, const QDate& from, const QDate& to,
                              const GroupChoice& c)
{
    GroupedLines out;
    PeriodLines lines(dataFolder, lineTableFile(c.lines));
    // Built once before the scan so that each line needs a membership test by slip number, not a
    // search of the headers.
    const UnpaidDockets unpaid(dataFolder, headerTableOf(lineTableFile(c.lines)), coyCode);
    // Column numbers are looked up once, outside the line callback. The pack and GST columns are
    // tested for a negative number before use and count as blank or 0 when absent; slip, code,
    // quantity, net price and date are read without a test, so the table must have them.
    const int slipCol = lines.column(QStringLiteral("SLIPNO"));
    const int codeCol = lines.column(QStringLiteral("MATCODE"));
    const int noCol = lines.column(QStringLiteral("NOITEMS"));
    const int packCol = lines.column(QStringLiteral("PACKITEMS"));
    const int packIdCol = lines.column(QStringLiteral("PACKID"));
    const int netCol = lines.column(QStringLiteral("NETPRICE"));
    const int gstCol = lines.column(QStringLiteral("GSTAMT"));
    const int dateCol = lines.column(QStringLiteral("SALEDATE"));
    // A chosen code is trimmed like the code on each line. An item code that is set but blank is
    // still a filter: it keeps just the lines with a blank code, while an unset one keeps every
    // code.
    const QString item = c.itemCode ? c.itemCode->trimmed() : QString();
    const QString itemFolded = item.toUpper();
    QHash<QString, int> groupOf;
    lines.forEach(coyCode, from, to, [&](const data::Table& t) {
        const double net = t.field(netCol).asFloat();
        // A free line is one whose net price is exactly 0. The test comes first, so the slip
        // number is not looked up for lines already ruled out.
        if ((c.freeOnly && net != 0) || unpaid.contains(t.field(slipCol).asFloat()))
            return;
        const QString code = t.field(codeCol).asString().trimmed();
        // Money paid out of the drawer is not goods sold: a pay-out and a
        // cash-out line stay out of the sales value (the pay-out report
        // lists pay-outs; the banking figures count both).
        if (code == pos::LineCode::CashOut || code == pos::LineCode::Expense || code == StatsText::Payment)
            return;
        if (c.itemCode
            && (c.itemMatch == CodeMatch::Exact ? code != item : code.toUpper() != itemFolded))
            return;
        // The first line of a code opens its group. The group's index is the size before the
        // push_back, so the third new code gets index 2.
        auto at = groupOf.constFind(code);
        if (at == groupOf.cend()) {
            at = groupOf.insert(code, int(out.groups.size()));
            ItemSalesGroup g;
            g.code = g.lineCode = code;
            out.groups.push_back(std::move(g));
            // Opens the GST sum with its group, which keeps the two vectors the same length.
            out.gst.push_back(0);
        }
        // The reference is taken after a possible push_back and not before, since growth of the
        // vector would leave an earlier one dangling.
        ItemSalesGroup& g = out.groups[size_t(*at)];
        const double quantity = signedQuantity(net, t.field(noCol).asFloat(),
                                               packIdCol >= 0 ? t.field(packIdCol).asString() : QString(),
                                               packCol >= 0 ? t.field(packCol).asFloat() : 0);
        g.quantity += quantity;
        g.value += net;
        out.gst[size_t(*at)] += gstCol >= 0 ? t.field(gstCol).asFloat() : 0;
        // Sums under the upper-case code, next to the group's own sums: 2 units on ab1 and 3 on
        // AB1 make two groups of 2 and 3, and one folded entry of 5.
        if (c.foldedTotals) {
            auto& f = out.folded[code.toUpper()];
            f.first += quantity;
            f.second += net;
        }
        if (c.keepLines)
            g.lines.push_back({quantity, net, t.field(dateCol).asDate(), QString()});
    });
    // The groups in code order.
    const std::vector<size_t> order =
        codeOrder(out.groups.size(), [&](size_t i) { return out.groups[i].lineCode; });
    // Both vectors are moved by the same order. After this the indexes in groupOf no longer fit,
    // so it must not be used past the scan.
    reorder(out.groups, order);
    reorder(out.gst, order);
    return out;
}

} // namespace

// Fills the data for one table row m. Pay-outs take a path of their own and return early; the
// others group the lines, head each group from the items and then add up the report totals. The
// progress callback gets the number of groups done, starting at 1, and may be empty.
ItemSalesData readItemSales(data::sql::Connection& db, const QString& dataFolder, const ItemSalesMember& m,
                            const ItemSalesRequest& q, const ItemSalesProgress& progress)
{
    ItemSalesData d;
    // Stores a pointer, so m must outlive the data; a row from itemSalesMembers does.
    // layOutItemSales follows this pointer.
    d.member = &m;
    d.busName = readItemSalesCompany(db, q.coyCode).busName;
    d.heading = periodHeading(QString::fromLatin1(m.periodText), QString::fromLatin1(m.toText), q.from, q.to);
    d.printed = platform::appClock().now();
    // Summary reports drop the single lines while reading, so their groups carry sums alone.
    const bool summary = m.totals == ItemTotals::Summary || m.totals == ItemTotals::LibrarySummary;
    d.linesPrinted = !summary;

    if (m.totals == ItemTotals::Payout) {
        // The pay-out lines: a pay-out's amount is its NETPRICE (the counter
        // leaves CASHOUT at 0 on them).
        data::sql::Query lines(db);
        // Reads the live table by SQL, with the lines already in date order. The item code of the
        // request plays no part here: the code is fixed to that of a pay-out.
        openStatement(lines, {QString::fromLatin1(m.form),
                              {QStringLiteral("SELECT * FROM SALESDET S"), QStringLiteral("WHERE S.COYCODE =:iCoyCode"),
                               QStringLiteral("AND S.MATCODE =:sMatCode"),
                               QStringLiteral("AND (S.SALEDATE BETWEEN :StartDate AND :EndDate)"),
                               QStringLiteral("ORDER BY S.SALEDATE")},
                              {{QStringLiteral("iCoyCode"), q.coyCode},
                               {QStringLiteral("sMatCode"), ItemSalesText::PayoutCode},
                               {QStringLiteral("StartDate"), reportDate(itemSalesFrom(q))},
                               {QStringLiteral("EndDate"), reportDate(q.to)}}});
        // The pay-outs form one group without a code, which suits a report that prints no item
        // header. Its quantity stays untouched, as the footer shows the amount alone.
        ItemSalesGroup g;
        const UnpaidDockets unpaid(dataFolder, headerTableOf(QStringLiteral("SalesDet.dbf")), q.coyCode);
        for (lines.first(); !lines.eof(); lines.next()) {
            if (unpaid.contains(lines.field(QStringLiteral("SLIPNO")).asFloat()))
                continue;
            ItemSalesLine l;
            l.value = lines.field(QStringLiteral("NETPRICE")).asFloat();
            l.date = lines.field(QStringLiteral("SALEDATE")).asDate();
            l.reason = lines.field(QStringLiteral("SALEDESC")).asString().trimmed();
            g.value += l.value;
            g.lines.push_back(l);
        }
        d.value = g.value;
        // A period without pay-outs gives no group, so no footer, while the period total still
        // prints. The value must be copied to d before the group is moved away.
        if (!g.lines.empty())
            d.groups.push_back(std::move(g));
        return d;
    }

    GroupChoice c;
    c.lines = m.lines;
    c.freeOnly = m.freeOnly;
    c.itemCode = q.itemCode;
    c.itemMatch = m.itemMatch;
    c.keepLines = !summary;
    c.foldedTotals = m.foldedTotals;
    GroupedLines grouped = groupPeriodLines(dataFolder, q.coyCode, itemSalesFrom(q), q.to, c);
    d.groups = std::move(grouped.groups);
    ItemSalesItems items(db, q.coyCode);
    for (size_t i = 0; i < d.groups.size(); ++i) {
        ItemSalesGroup& g = d.groups[i];
        headItemSalesGroup(items, m, g);
        // For the summary that folds codes, the group's figures are replaced by the sums over
        // every letter case of its code. This has to come before the report totals below, which
        // add up the figures as printed.
        if (m.foldedTotals) {
            const auto& f = grouped.folded.value(g.lineCode.toUpper());
            g.quantity = f.first;
            g.value = f.second;
        }
        d.quantity += g.quantity;
        d.value += g.value;
        if (progress)
            progress(int(i + 1));
    }
    return d;
}

// --- the dialog's switches ------------------------------------------------------------

SalesDialogSwitches setSalesSwitch(SalesDialogSwitches s, SalesSwitch which, bool on)
{
    switch (which) {
    case SalesSwitch::Summary:
        s.summary = on;
        break;
    case SalesSwitch::FreeOnly:
        s.freeOnly = on;
        break;
    case SalesSwitch::SelectedItem:
        s.selectedItem = on;
        if (on)
            s.payoutsOnly = false;
        break;
    case SalesSwitch::PayoutsOnly:
        s.payoutsOnly = on;
        if (on) {
            s.summary = false;
            s.selectedItem = false;
            s.freeOnly = false;
        }
        break;
    }
    return s;
}

// The order of the tests settles combinations the switches still allow: free items win over
// pay-outs, and pay-outs over summary. For the library, summary alone counts. The selected item
// has no say in the choice of form, as it narrows the lines and not the layout.
const ItemSalesMember& chosenItemSalesMember(const SalesDialogSwitches& s, bool library)
{
    if (library)
        return itemSalesMember(s.summary ? QStringLiteral("TLibSaleSummaryReportForm")
                                         : QStringLiteral("TLibSaleReportForm"));
    if (s.freeOnly)
        return itemSalesMember(s.summary ? QStringLiteral("TFreeSaleSummaryReportForm")
                                         : QStringLiteral("TFreeSaleReportForm"));
    if (s.payoutsOnly)
        return itemSalesMember(QStringLiteral("TPayoutReportForm"));
    return itemSalesMember(s.summary ? QStringLiteral("TSaleSummaryReportForm") : QStringLiteral("TSaleReportForm"));
}

// --- the margin report --------------------------------------------------------------

MarginFigures marginFigures(double matBuy, double quantity, double value, double lineGst, bool excludeGst,
                            bool gstEnabled, double gstPercent)
{
    MarginFigures f;
    // The buy price is taken as including GST, and its tax is worked out from the rate; the tax on
    // the sales comes from the lines instead.
    const double buyNoGst = matBuy - gstContent(matBuy, gstEnabled, gstPercent);
    f.buyShown = excludeGst ? buyNoGst : matBuy;
    // The lines' own GST: none on a GST-free item or a tax-exempt docket.
    f.valueNoGst = value - lineGst;
    if (matBuy != 0) {
        f.itemBuy = matBuy * quantity;
        if (excludeGst)
            f.itemBuyNoGst = buyNoGst * quantity;
    }
    // Decides whether a margin is printed at all; a buy price of 0 means none is known, not that
    // the goods were free.
    f.hasMargin = matBuy > 0;
    // With a quantity that nets to 0, after a sale and its return for instance, the cost is 0 and
    // the margin is left at its initial value.
    if (f.itemBuy != 0)
        f.margin = excludeGst ? f.valueNoGst - f.itemBuyNoGst : value - f.itemBuy;
    return f;
}

// Uses the same grouping as readItemSales, but on the live lines with the item matched exactly,
// and puts buy price and margin on each group as ready text. The totals are sums of the unrounded
// group figures, not of the printed texts.
MarginData readMargin(data::sql::Connection& db, const QString& dataFolder, const MarginRequest& q,
                      const ItemSalesProgress& progress)
{
    MarginData out;
    out.excludeGst = q.excludeGst;
    ItemSalesData& d = out.items;
    const ItemSalesRequest& p = q.period;
    const ItemSalesCompany company = readItemSalesCompany(db, p.coyCode);
    d.busName = company.busName;
    d.heading = periodHeading(QStringLiteral("For the period  "), QStringLiteral("To  "), p.from, p.to);
    d.printed = platform::appClock().now();
    d.linesPrinted = false;

    GroupChoice c;
    c.itemCode = p.itemCode;
    c.itemMatch = CodeMatch::Exact;
    c.keepLines = false;
    GroupedLines grouped = groupPeriodLines(dataFolder, p.coyCode, itemSalesFrom(p), p.to, c);
    d.groups = std::move(grouped.groups);
    ItemSalesItems items(db, p.coyCode);
    double lineGst = 0;
    for (size_t i = 0; i < d.groups.size(); ++i) {
        ItemSalesGroup& g = d.groups[i];
        // The item by its code alone; a code that is no item's reads as
        // discontinued, without a buy price.
        const ItemSalesItemRow row = items.byCode(g.lineCode, CodeMatch::Exact);
        g.description = row.description;
        g.supplier = row.supplier;
        g.status = row.active ? ItemSalesText::Active : ItemSalesText::Discontinued;
        // grouped.gst still lines up with d.groups here, because the groups were moved over whole
        // and in order.
        const MarginFigures f = marginFigures(row.buy, g.quantity, g.value, grouped.gst[i], q.excludeGst,
                                              company.gstEnabled, company.gstPercent);
        g.buyText = row.buy == 0 ? ItemSalesText::NoBuyPrice : reportAmount(f.buyShown);
        g.marginText = f.hasMargin ? reportAmount(f.margin) : ItemSalesText::NoBuyPrice;
        g.valueNoGst = f.valueNoGst;
        // Items without a buy price add nothing to the buy totals, though their sales do count in
        // the sales value.
        out.totalBuy += f.itemBuy;
        out.totalBuyNoGst += f.itemBuyNoGst;
        d.quantity += g.quantity;
        d.value += g.value;
        lineGst += grouped.gst[i];
        if (progress)
            progress(int(i + 1));
    }
    out.valueNoGst = d.value - lineGst;
    return out;
}

// --- the linked items report ------------------------------------------------------------

ItemSalesData readLinked(data::sql::Connection& db, const QString& dataFolder, const QString& altCode,
                         const ItemSalesRequest& q)
{
    ItemSalesData d;
    d.busName = readItemSalesCompany(db, q.coyCode).busName;
    d.heading = periodHeading(QStringLiteral("Detailed linked items report for the period  "),
                              QStringLiteral("Detailed linked items report to  "), q.from, q.to);
    d.printed = platform::appClock().now();
    data::sql::Query items(db);
    openStatement(items, {QStringLiteral("linked items"),
                          {QStringLiteral("SELECT MATCODE, MATDESC, SUPPCODE, MATACTIVE FROM MATERIALS"),
                           QStringLiteral("WHERE COYCODE =:iCoyCode"), QStringLiteral("AND SRCHNAME =:sAltCode")},
                          {{QStringLiteral("iCoyCode"), q.coyCode}, {QStringLiteral("sAltCode"), altCode}}});
    for (items.first(); !items.eof(); items.next()) {
        ItemSalesGroup g;
        g.code = g.lineCode = items.field(QStringLiteral("MATCODE")).asString().trimmed();
        g.description = items.field(QStringLiteral("MATDESC")).asString().trimmed();
        g.supplier = items.field(QStringLiteral("SUPPCODE")).asString().trimmed();
        g.status = items.field(QStringLiteral("MATACTIVE")).asInteger() == 1 ? ItemSalesText::Active
                                                                            : ItemSalesText::Discontinued;
        d.groups.push_back(g);
    }
    // No linked item gives a single blank group with the status NotStock, so the report prints an
    // explanation instead of an empty page. The lines are not queried.
    if (d.groups.empty()) {
        ItemSalesGroup none;
        none.status = ItemSalesText::NotStock;
        d.groups.push_back(none);
        return d;
    }
    // One query object serves every item and is reopened in the loop, while the unpaid dockets are
    // read once for all of them.
    data::sql::Query lines(db);
    const UnpaidDockets unpaid(dataFolder, headerTableOf(QStringLiteral("SalesDet.dbf")), q.coyCode);
    for (ItemSalesGroup& g : d.groups) {
        openStatement(lines, {QStringLiteral("linked lines"),
                              {QStringLiteral("SELECT * FROM SALESDET S"), QStringLiteral("WHERE S.COYCODE =:iCoyCode"),
                               QStringLiteral("AND S.MATCODE =:sMatCode"),
                               QStringLiteral("AND (S.SALEDATE BETWEEN :StartDate AND :EndDate)"),
                               QStringLiteral("ORDER BY S.MATCODE, S.SALEDATE")},
                              {{QStringLiteral("iCoyCode"), q.coyCode},
                               {QStringLiteral("sMatCode"), g.lineCode},
                               {QStringLiteral("StartDate"), reportDate(itemSalesFrom(q))},
                               {QStringLiteral("EndDate"), reportDate(q.to)}}});
        for (lines.first(); !lines.eof(); lines.next()) {
            if (unpaid.contains(lines.field(QStringLiteral("SLIPNO")).asFloat()))
                continue;
            ItemSalesLine l;
            // The value is set first because the quantity is worked out from it.
            l.value = lines.field(QStringLiteral("NETPRICE")).asFloat();
            l.quantity = signedQuantity(l.value, lines.field(QStringLiteral("NOITEMS")).asFloat(),
                                        lines.field(QStringLiteral("PACKID")).asString(),
                                        lines.field(QStringLiteral("PACKITEMS")).asFloat());
            l.date = lines.field(QStringLiteral("SALEDATE")).asDate();
            g.quantity += l.quantity;
            g.value += l.value;
            g.lines.push_back(l);
        }
        d.quantity += g.quantity;
        d.value += g.value;
    }
    return d;
}

// Answers for one typed code with a description and, when the item has one, the linking code for
// readLinked. An empty code returns a blank answer without a query; altCode stays blank for an
// unknown or unlinked item, so the caller can test it.
LinkedLookup linkedItemLookup(data::sql::Connection& db, int coyCode, const QString& code)
{
    LinkedLookup out;
    if (code.isEmpty())
        return out;
    data::sql::Query q(db);
    openStatement(q, {QStringLiteral("linked item"),
                      {QStringLiteral("SELECT MATCODE, MATDESC, MATACTIVE, SRCHNAME FROM MATERIALS"),
                       QStringLiteral("WHERE COYCODE =:iCoyCode"), QStringLiteral("AND MATCODE =:sMatCode")},
                      {{QStringLiteral("iCoyCode"), coyCode}, {QStringLiteral("sMatCode"), code}}});
    q.first();
    if (q.eof()) {
        // This second query separates two reasons for finding nothing: the company has no items at
        // all, or it has some but not this code.
        data::sql::Query any(db);
        openStatement(any, {QStringLiteral("items"),
                            {QStringLiteral("SELECT MATCODE FROM MATERIALS"), QStringLiteral("WHERE COYCODE =:iCoyCode")},
                            {{QStringLiteral("iCoyCode"), coyCode}}});
        any.open(1);
        any.first();
        out.description = any.eof() ? ItemSalesText::NoStockItems : QStringLiteral("Code not found.");
        return out;
    }
    out.description = q.field(QStringLiteral("MATDESC")).asString().trimmed();
    if (q.field(QStringLiteral("MATACTIVE")).asInteger() == 0)
        out.description += QStringLiteral(". Discontinued item.");
    out.altCode = q.field(QStringLiteral("SRCHNAME")).asString().trimmed();
    out.linkLabel = out.altCode.isEmpty() ? ItemSalesText::NoLinkingCode : ItemSalesText::LinkingCode + out.altCode;
    return out;
}

// --- layout -----------------------------------------------------------------------

namespace {

// Height of one text row. The bands and the positions inside them are multiples of it, so changing
// it scales the rows together, but not the column table below or the page footer.
constexpr double kItemSalesLine = 5.0;

// What differs between the grouped layouts.
struct ItemSalesLayout {
    QString title;                  // the preview window's title
    QStringList columns;            // headings of the three line columns (empty: none)
    QString pageCaption;
    bool pageInTitle = false;       // "Page :" in the title band too
    bool statusLine = true;
    bool headerShown = true;
    bool payout = false;
    // The footer's lines for a group, and the summary band's.
    std::function<std::vector<QStringList>(const ItemSalesGroup&)> footer;
    // Each entry is one row of the totals band, with up to three texts placed in thirds of the
    // page width; texts beyond the third are not printed.
    std::vector<QStringList> summary;
    // When set, adds one row to the item header and makes that band one row taller.
    std::function<QStringList(const ItemSalesGroup&)> headerExtra;
};

// Left edges and widths of the line columns, used for the headings and the lines alike so that
// they stay aligned. There is a gap of 5 between columns: the first ends at 40 and the second
// starts at 45.
const double kItemSalesColumnX[] = {0, 45, 90};
const double kItemSalesColumnW[] = {40, 40, 60};

// Builds the report from the outside in: title, column headings, one detail row per line, then the
// group header and footer, the totals and the page footer. Texts that depend on the group are
// computed while printing from the GRP number of the current row.
report::PageList layOutItemSalesGroups(const ItemSalesData& d, const ItemSalesLayout& how)
{
    using namespace report;
    // The computed items share this copy, so they do not depend on the lifetime of the caller's
    // data.
    auto data = std::make_shared<const ItemSalesData>(d);
    Report r;
    r.title = how.title;
    r.page = PageSetup::of(Paper::A4Portrait);
    r.printTime = d.printed;
    const double w = r.page.printableWidth();
    const FontSpec plain = FontSpec::arial(9);
    const FontSpec bold = FontSpec::arial(9, true);
    FontSpec titleFont = FontSpec::arial(12, true);
    titleFont.underline = true;

    // Four rows, 20 high: the name takes 0 to 7, the print date 8 to 13 and the heading 13.5 to
    // 18.5.
    Band& title = r.addTitle(kItemSalesLine * 4);
    title.name = QStringLiteral("title");
    title.add(Item::label(QStringLiteral("busName"), {0, 0, w, kItemSalesLine * 1.4}, d.busName, titleFont,
                          Align::Centre));
    title.add(Item::label(QStringLiteral("printedOn"), {0, kItemSalesLine * 1.6, w / 2, kItemSalesLine},
                          QStringLiteral("Printed on : ") + reportLongDayText(d.printed.date()), plain, Align::Left));
    if (how.pageInTitle)
        title.add(Item::computed(
            QStringLiteral("titlePage"), {w / 2, kItemSalesLine * 1.6, w / 2, kItemSalesLine},
            [](const PrintContext& c) { return QVariant(QStringLiteral("Page : ") + QString::number(c.pageNumber())); },
            {}, plain, Align::Right));
    title.add(Item::label(QStringLiteral("heading"), {0, kItemSalesLine * 2.7, w, kItemSalesLine}, d.heading, bold,
                          Align::Centre));

    if (!how.columns.isEmpty()) {
        Band& heads = r.addColumnHeader(kItemSalesLine * 1.4);
        heads.name = QStringLiteral("columns");
        FontSpec under = bold;
        under.underline = true;
        for (int i = 0; i < how.columns.size() && i < 3; ++i)
            heads.add(Item::label(QStringLiteral("col%1").arg(i),
                                  {kItemSalesColumnX[i], 0, kItemSalesColumnW[i], kItemSalesLine}, how.columns[i],
                                  under, i < 2 ? Align::Right : Align::Left));
    }

    // One row per printed line; a group without printed lines gets one
    // empty row so that its header and footer print.
    auto rows = std::make_shared<MemoryDataSource>(
        QStringList{QStringLiteral("GRP"), QStringLiteral("HASLINE"), QStringLiteral("COL0"), QStringLiteral("COL1"),
                    QStringLiteral("COL2")});
    // Rows are added group by group, so equal GRP values stand together, and each row must give
    // its five values in the order of the column names above.
    for (size_t gi = 0; gi < d.groups.size(); ++gi) {
        const ItemSalesGroup& g = d.groups[gi];
        if (g.lines.empty())
            rows->addRow({int(gi), false, QString(), QString(), QString()});
        for (const ItemSalesLine& l : g.lines) {
            if (how.payout)
                rows->addRow({int(gi), true, l.reason, reportAmount(l.value), reportDayText(l.date)});
            else
                rows->addRow({int(gi), true, reportAmount(l.quantity), reportAmount(l.value), reportDayText(l.date)});
        }
    }
    Band& detail = r.setDetail(rows, kItemSalesLine);
    detail.name = QStringLiteral("line");
    for (int i = 0; i < 3; ++i)
        detail.add(Item::dataField(QStringLiteral("col%1").arg(i),
                                   {kItemSalesColumnX[i], 0, kItemSalesColumnW[i], kItemSalesLine},
                                   QStringLiteral("COL%1").arg(i), {}, plain,
                                   (how.payout && i == 0) || i == 2 ? Align::Left : Align::Right));
    // Suppresses the filler row of a group without lines; its header and footer still print
    // because the row is there.
    detail.beforePrint = [](BandContext& c) { c.print = c.value(QStringLiteral("HASLINE")).toBool(); };

    const auto groupOf = [data](const PrintContext& c) -> const ItemSalesGroup& {
        return data->groups[size_t(c.value(QStringLiteral("GRP")).toInt())];
    };
    // Groups by index and not by item code: two library codes that match no item both print a
    // blank code, yet must stay separate groups.
    Group& group = r.detail.addGroup(QStringLiteral("item"), QStringLiteral("GRP"));
    if (how.headerShown) {
        // Code with description and supplier take two rows, and status and extra text add one
        // each. With the status alone the band is 3.4 rows, 17 high; with both it is 22.
        int lineCount = 2 + (how.statusLine ? 1 : 0) + (how.headerExtra ? 1 : 0);
        Band header(QStringLiteral("itemHeader"), BandKind::GroupHeader, kItemSalesLine * (lineCount + 0.4));
        header.add(Item::computed(
            QStringLiteral("stockItem"), {0, 0, w * 0.4, kItemSalesLine},
            [groupOf](const PrintContext& c) { return QVariant(ItemSalesText::StockItem + groupOf(c).code); }, {}, bold));
        header.add(Item::computed(
            QStringLiteral("description"), {w * 0.4, 0, w * 0.6, kItemSalesLine},
            [groupOf](const PrintContext& c) { return QVariant(groupOf(c).description); }, {}, plain));
        header.add(Item::computed(
            QStringLiteral("supplier"), {0, kItemSalesLine, w, kItemSalesLine},
            [groupOf](const PrintContext& c) { return QVariant(ItemSalesText::Supplier + groupOf(c).supplier); }, {},
            plain));
        // A running position, so the extra row moves up when there is no status line.
        double y = kItemSalesLine * 2;
        if (how.statusLine) {
            header.add(Item::computed(
                QStringLiteral("status"), {0, y, w, kItemSalesLine},
                [groupOf](const PrintContext& c) { return QVariant(groupOf(c).status); }, {}, plain));
            y += kItemSalesLine;
        }
        if (how.headerExtra) {
            auto extra = how.headerExtra;
            header.add(Item::computed(
                QStringLiteral("headerExtra"), {0, y, w, kItemSalesLine},
                [groupOf, extra](const PrintContext& c) { return QVariant(extra(groupOf(c)).join(QLatin1Char(' '))); },
                {}, plain));
        }
        group.header = header;
    }
    // The footer: one row of up to three texts per line.
    const std::vector<QStringList> sample = how.footer(d.groups.empty() ? ItemSalesGroup{} : d.groups.front());
    Band footer(QStringLiteral("itemFooter"), BandKind::GroupFooter, kItemSalesLine * (double(sample.size()) + 0.6));
    for (size_t line = 0; line < sample.size(); ++line)
        for (int col = 0; col < 3; ++col) {
            auto footerOf = how.footer;
            footer.add(Item::computed(
                QStringLiteral("footer%1_%2").arg(line).arg(col),
                {col * w / 3, double(line) * kItemSalesLine, w / 3 - 2, kItemSalesLine},
                [groupOf, footerOf, line, col](const PrintContext& c) {
                    // The whole footer is built again for each of its cells, so the footer
                    // function should stay cheap and free of side effects. A row or text that is
                    // not there gives an empty string instead of an index error.
                    const std::vector<QStringList> texts = footerOf(groupOf(c));
                    return QVariant(line < texts.size() ? texts[line].value(col) : QString());
                },
                {}, bold, col == 0 ? Align::Left : Align::Right));
        }
    group.footer = footer;

    Band& sums = r.addSummary(kItemSalesLine * (double(how.summary.size()) + 0.6));
    sums.name = QStringLiteral("totals");
    for (size_t line = 0; line < how.summary.size(); ++line)
        for (int col = 0; col < how.summary[line].size() && col < 3; ++col)
            sums.add(Item::label(QStringLiteral("total%1_%2").arg(line).arg(col),
                                 {col * w / 3, double(line) * kItemSalesLine + 1, w / 3 - 2, kItemSalesLine},
                                 how.summary[line][col], bold, col == 0 ? Align::Left : Align::Right));

    Band& pageFoot = r.addPageFooter(6.0);
    pageFoot.name = QStringLiteral("pageFooter");
    const QString caption = how.pageCaption;
    pageFoot.add(Item::computed(
        QStringLiteral("pageNumber"), {0, 0, w, 5},
        [caption](const PrintContext& c) { return QVariant(caption + QLatin1Char(' ') + QString::number(c.pageNumber())); },
        {}, plain, Align::Left));
    return layoutReport(r);
}

// The three texts of an item's footer row. An empty caption in the table prints the bare amount,
// without a leading blank; pay-outs leave the quantity cell empty.
QStringList itemSalesFooterLine(const ItemSalesMember& m, const ItemSalesGroup& g)
{
    const QString no = QString::fromLatin1(m.noCaption);
    const QString value = QString::fromLatin1(m.valueCaption);
    if (m.totals == ItemTotals::Payout)
        return {ItemSalesText::ItemTotals, QString(), reportAmount(g.value)};
    return {ItemSalesText::ItemTotals,
            no.isEmpty() ? reportAmount(g.quantity) : no + QLatin1Char(' ') + reportAmount(g.quantity),
            value.isEmpty() ? reportAmount(g.value) : value + QLatin1Char(' ') + reportAmount(g.value)};
}

} // namespace

// Needs data from readItemSales, which sets member; the data of readLinked and readMargin goes to
// the two layouts below. Captions and switches come from the table row, so a new variant mostly
// needs a new row there.
report::PageList layOutItemSales(const ItemSalesData& d)
{
    const ItemSalesMember& m = *d.member;
    ItemSalesLayout how;
    how.title = QStringLiteral("Sales report");
    how.payout = m.totals == ItemTotals::Payout;
    how.columns = how.payout ? QStringList{QStringLiteral("Reason for payout"), QStringLiteral("Cash out amount"),
                                           QStringLiteral("Date")}
                             : QStringList{QStringLiteral("No of Items"), QStringLiteral("Sale Price"),
                                           QStringLiteral("Date")};
    how.pageCaption = QString::fromLatin1(m.pageCaption);
    how.statusLine = m.statusLine;
    how.headerShown = m.lookup != HeaderLookup::None;
    // Captures the table row by reference, which holds because the row is static and not part of
    // this call.
    how.footer = [&m](const ItemSalesGroup& g) { return std::vector<QStringList>{itemSalesFooterLine(m, g)}; };
    const QString period = QString::fromLatin1(m.periodCaption);
    if (how.payout)
        how.summary = {{period, QString(), reportAmount(d.value)}};
    else
        how.summary = {{period, reportAmount(d.quantity), reportAmount(d.value)}};
    return layOutItemSalesGroups(d, how);
}

// Fixed captions in place of a table row. The header keeps its status line by default, and that is
// where the NotStock text of an empty result shows.
report::PageList layOutLinked(const ItemSalesData& d)
{
    ItemSalesLayout how;
    how.title = QStringLiteral("Linked items report");
    how.columns = {QStringLiteral("No of Items"), QStringLiteral("Sale Price"), QStringLiteral("Date")};
    how.pageCaption = QStringLiteral("Page #");
    how.pageInTitle = true;
    how.footer = [](const ItemSalesGroup& g) {
        return std::vector<QStringList>{{ItemSalesText::ItemTotals, reportAmount(g.quantity), reportAmount(g.value)}};
    };
    how.summary = {{QStringLiteral("Period totals : "), reportAmount(d.quantity), reportAmount(d.value)}};
    return layOutItemSalesGroups(d, how);
}

// Leaves the columns empty, so no column headings print, and the groups come without lines, which
// leaves header, footer and totals.
report::PageList layOutMargin(const MarginData& m)
{
    ItemSalesLayout how;
    how.title = QStringLiteral("Sales margin report");
    how.pageCaption = QStringLiteral("Page :");
    how.headerExtra = [](const ItemSalesGroup& g) {
        return QStringList{QStringLiteral("Current buy price :"), g.buyText};
    };
    // The flag is copied, so the footer function does not hold on to the margin data.
    const bool excl = m.excludeGst;
    how.footer = [excl](const ItemSalesGroup& g) {
        // Two rows in either case, as the layout sizes the band from the first group. The second
        // row carries an empty third text as a placeholder for the value without GST, which is
        // assigned by index below.
        std::vector<QStringList> lines = {
            {QStringLiteral("Item Totals  - items sold  :"), reportAmount(g.quantity),
             QStringLiteral("Value (incl G.S.T.) : ") + reportAmount(g.value)},
            {QString(),
             g.marginText == ItemSalesText::NoBuyPrice ? g.marginText : QStringLiteral("Margin : ") + g.marginText,
             QString()}};
        if (excl)
            lines[1][2] = QStringLiteral("Value (excl G.S.T.) : ") + reportAmount(g.valueNoGst);
        return lines;
    };
    how.summary = {{QStringLiteral("Total items: "), reportAmount(m.items.quantity), QString()},
                   {QStringLiteral("Total sales value (incl G.S.T.) : "), reportAmount(m.items.value), QString()},
                   {QStringLiteral("Total buy value (incl G.S.T.) : "), reportAmount(m.totalBuy), QString()}};
    // The two GST-free totals add rows, so the band grows from three rows, 18 high, to five, 28
    // high; the layout takes the height from the number of entries.
    if (excl) {
        how.summary.push_back({QStringLiteral("Total buy value (excl G.S.T.) : "), reportAmount(m.totalBuyNoGst), {}});
        how.summary.push_back({QStringLiteral("Total sales value (excl G.S.T.) : "), reportAmount(m.valueNoGst), {}});
    }
    return layOutItemSalesGroups(m.items, how);
}

} // namespace brindle::endofday
