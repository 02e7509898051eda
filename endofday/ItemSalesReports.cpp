#include "endofday/ItemSalesReports.h"

#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "endofday/ReportDialogs.h"
#include "endofday/ReportFrame.h"
#include "platform/Clock.h"
#include "report/ReportDataSource.h"
#include "report/ReportLayout.h"
#include "report/ReportModel.h"

#include <memory>
#include <stdexcept>

namespace brindle::endofday {

double signedQuantity(double netPrice, double noItems)
{
    return netPrice < 0 ? -noItems : noItems;
}

double gstContent(double amount, bool gstEnabled, double gstPercent)
{
    if (!gstEnabled || gstPercent == 0)
        return 0;
    return amount / (100.0 / gstPercent + 1.0);
}

QString periodHeading(const QString& periodText, const QString& toText, const std::optional<QDate>& from,
                      const QDate& to)
{
    if (from)
        return periodText + reportLongDayText(*from) + QStringLiteral(" to") + reportLongDayText(to);
    return toText + reportLongDayText(to);
}

const std::vector<ItemSalesMember>& itemSalesMembers()
{
    static const std::vector<ItemSalesMember> members = {
        {"TSaleReportForm", LineTable::Live, "SELECT * FROM SALESDET S", "",
         "AND UPPER(S.MATCODE) = UPPER(:sMatCode)", HeaderLookup::Code, "AND upper(MATCODE) = upper(:sMatCode)", "",
         true, "Detailed sales report for the period  ", "Detailed sales report to  ", ItemTotals::Detail, "No.:",
         "Value :", "Period totals : ", "Page :"},
        {"TSaleSummaryReportForm", LineTable::Live, "SELECT * FROM SALESDET S", "",
         "AND upper(S.MATCODE) = UPPER(:sMatCode)", HeaderLookup::Code, "AND MATCODE =:sMatCode",
         "AND UPPER(MATCODE) = UPPER(:sMatCode)", true, "Summary of sales for the period  ", "Summary of sales to  ",
         ItemTotals::Summary, "No.", "Value:", "Period totals :", "Page :"},
        {"TFreeSaleReportForm", LineTable::Live, "SELECT * FROM SALESDET S", "AND NETPRICE =:dNetAMt",
         "AND S.MATCODE =:sMatCode", HeaderLookup::Code, "AND MATCODE =:sMatCode", "", true,
         "Detailed sales report (free items only) for the period  ", "Detailed sales report (free items only) to  ",
         ItemTotals::Detail, "", "", "Period totals : ", "Page #"},
        {"TFreeSaleSummaryReportForm", LineTable::Live, "SELECT * FROM SALESDET S", "AND NETPRICE =:dNetAmt",
         "AND S.MATCODE =:sMatCode", HeaderLookup::Code, "AND MATCODE =:sMatCode", "AND MATCODE =:sMatCode", true,
         "Summary of sales for the period  ", "Summary of sales to  ", ItemTotals::Summary, "", "",
         "Period totals : ", "Page #"},
        {"TPayoutReportForm", LineTable::Live, "SELECT * FROM SALESDET S", "", "", HeaderLookup::None, "", "", false,
         "Pay outs report for the period  ", "Pay outs report to  ", ItemTotals::Payout, "", "", "Period totals : ",
         "Page :"},
        {"TLibSaleReportForm", LineTable::Library, "SELECT * FROM RSALESDET S", "", "AND S.MATCODE =:sMatCode",
         HeaderLookup::Library, "AND MATCODE =:sMatCode", "", true, "For the period  ", "To  ", ItemTotals::Detail, "",
         "", "Period totals : ", "Page :"},
        {"TLibSaleSummaryReportForm", LineTable::Library, "SELECT * FROM RSALESDET S", "", "AND S.MATCODE =:sMatCode",
         HeaderLookup::Library, "AND MATCODE =:sMatCode", "AND MATCODE =:sMatCode", false, "For the period  ", "To  ",
         ItemTotals::LibrarySummary, "", "", "Period totals : ", "Page :"},
    };
    return members;
}

const ItemSalesMember& itemSalesMember(const QString& form)
{
    for (const ItemSalesMember& m : itemSalesMembers())
        if (form == QLatin1String(m.form))
            return m;
    throw std::out_of_range("no item sales report " + form.toStdString());
}

namespace {

QString itemSalesParamName(const char* line)
{
    // The parameter a statement line names after its ":".
    const QString text = QString::fromLatin1(line);
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    qsizetype end = colon + 1;
    while (end < text.size() && (text[end].isLetterOrNumber() || text[end] == QLatin1Char('_')))
        ++end;
    return text.mid(colon + 1, end - colon - 1);
}

QDate itemSalesFrom(const ItemSalesRequest& q)
{
    return q.from.value_or(reportEpoch());
}

// The statements a report runs once per item, each prepared once:
// openStatement() runs a query whose statement is unchanged again with the
// item's values.
struct ItemSalesQueries {
    explicit ItemSalesQueries(data::sql::Connection& db)
        : header(db), headerLike(db), rows(db), sum(db)
    {
    }
    data::sql::Query header, headerLike, rows, sum;
};

// The company's name and GST settings.
struct ItemSalesCompany {
    QString busName;
    bool gstEnabled = false;
    double gstPercent = 0;
};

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

ItemSalesItemRow readItemSalesRow(data::sql::Query& q, bool withCode, bool withBuy)
{
    ItemSalesItemRow r;
    q.first();
    if (q.eof())
        return r;
    r.found = true;
    if (withCode)
        r.code = q.field(QStringLiteral("MATCODE")).asString().trimmed();
    r.description = q.field(QStringLiteral("MATDESC")).asString().trimmed();
    r.supplier = q.field(QStringLiteral("SUPPCODE")).asString().trimmed();
    if (q.fieldIndex(QStringLiteral("MATACTIVE")) >= 0)
        r.active = q.field(QStringLiteral("MATACTIVE")).asInteger() == 1;
    if (withBuy)
        r.buy = q.field(QStringLiteral("MATBUY")).asFloat();
    return r;
}

// The header look-up of the item code of a run of lines.
ItemSalesItemRow lookUpItemSalesHeader(ItemSalesQueries& queries, const ItemSalesMember& m, int coyCode,
                                       const QString& code)
{
    data::sql::Query& q = queries.header;
    const QVariant coy(coyCode);
    if (m.lookup == HeaderLookup::Library) {
        const QString select = m.statusLine ? QStringLiteral("SELECT MATCODE, MATDESC, SUPPCODE, MATACTIVE FROM MATERIALS")
                                            : QStringLiteral("SELECT MATCODE, MATDESC, SUPPCODE FROM MATERIALS");
        const char* const codeLines[] = {"AND MATCODE =:sMatCode", "AND BARCODE =:sMatCode"};
        data::sql::Query* const byLine[] = {&queries.header, &queries.headerLike};
        for (int k = 0; k < 2; ++k) {
            data::sql::Query& each = *byLine[k];
            openStatement(each, {QStringLiteral("item"),
                              {select, QStringLiteral("WHERE COYCODE =:iCoyCode"), QString::fromLatin1(codeLines[k])},
                              {{QStringLiteral("iCoyCode"), coy}, {QStringLiteral("sMatCode"), code}}});
            ItemSalesItemRow r = readItemSalesRow(each, true, false);
            if (r.found)
                return r;
        }
        return {};
    }
    const QString select = QStringLiteral("SELECT MATDESC, SUPPCODE, MATACTIVE FROM MATERIALS");
    openStatement(q, {QStringLiteral("item"),
                      {select, QStringLiteral("WHERE COYCODE =:iCoyCode"), QString::fromLatin1(m.lookupCodeLine)},
                      {{QStringLiteral("iCoyCode"), coy}, {QStringLiteral("sMatCode"), code}}});
    ItemSalesItemRow r = readItemSalesRow(q, false, false);
    if (r.found)
        return r;
    openStatement(queries.headerLike,
                           {QStringLiteral("item"),
                            {select, QStringLiteral("WHERE COYCODE =:iCoyCode"),
                             QStringLiteral("AND UPPER(MATCODE) LIKE UPPER(:sMatCode)")},
                            {{QStringLiteral("iCoyCode"), coy},
                             {QStringLiteral("sMatCode"), QStringLiteral("%") + code + QStringLiteral("%")}}});
    return readItemSalesRow(queries.headerLike, false, false);
}

ItemSalesGroup itemSalesGroupFor(ItemSalesQueries& queries, const ItemSalesMember& m, int coyCode,
                                 const QString& code)
{
    ItemSalesGroup g;
    g.lineCode = code;
    g.code = code;
    if (m.lookup == HeaderLookup::None)
        return g;
    const ItemSalesItemRow item = lookUpItemSalesHeader(queries, m, coyCode, code);
    g.description = item.description;
    g.supplier = item.supplier;
    if (m.lookup == HeaderLookup::Library) {
        g.code = item.code;   // blank when neither the code nor the bar code matched
        if (m.statusLine)
            g.status = item.active ? ItemSalesText::Active : ItemSalesText::Discontinued;
    } else {
        g.status = !item.found ? ItemSalesText::NotStock
                   : item.active ? ItemSalesText::Active
                                 : ItemSalesText::Discontinued;
    }
    return g;
}

// The summaries' per-item statements: the item's rows counted by the
// quantity rule, then (live) its value summed apart.
void countItemSalesSummary(ItemSalesQueries& queries, const ItemSalesMember& m, const ItemSalesRequest& q,
                           ItemSalesGroup& g, ItemSalesData& d)
{
    const QString table = m.lines == LineTable::Library ? QStringLiteral("RSALESDET") : QStringLiteral("SALESDET");
    QStringList where = {QStringLiteral("WHERE COYCODE =:iCoyCode"), QString::fromLatin1(m.perItemCodeLine),
                         QStringLiteral("AND (SALEDATE BETWEEN :BegDate AND :EndDate)")};
    std::vector<std::pair<QString, QVariant>> params = {{QStringLiteral("iCoyCode"), q.coyCode},
                                                        {QStringLiteral("sMatCode"), g.lineCode},
                                                        {QStringLiteral("BegDate"), reportDate(itemSalesFrom(q))},
                                                        {QStringLiteral("EndDate"), reportDate(q.to)}};
    if (*m.valueLine) {
        // The free-items summary counts the item's free lines only, as its
        // item list holds.
        where << QString::fromLatin1(m.valueLine);
        params.emplace_back(itemSalesParamName(m.valueLine), 0.0);
    }
    data::sql::Query& rows = queries.rows;
    openStatement(rows, {QStringLiteral("item lines"),
                                  QStringList{QStringLiteral("SELECT MATCODE, NETPRICE, NOITEMS FROM ") + table} + where,
                                  params});
    double value = 0;
    for (rows.first(); !rows.eof(); rows.next()) {
        const double net = rows.field(QStringLiteral("NETPRICE")).asFloat();
        g.quantity += signedQuantity(net, rows.field(QStringLiteral("NOITEMS")).asFloat());
        value += net;
    }
    if (m.totals == ItemTotals::Summary) {
        data::sql::Query& sum = queries.sum;
        openStatement(sum, {QStringLiteral("item value"),
                                     QStringList{QStringLiteral("SELECT SUM(NETPRICE) FROM ") + table} + where, params});
        sum.first();
        value = sum.eof() ? 0 : sum.field(0).asFloat();
    }
    g.value = value;
    d.quantity += g.quantity;
    d.value += value;
}

} // namespace

DayStatement itemSalesStatement(const ItemSalesMember& m, const ItemSalesRequest& q)
{
    DayStatement s{QString::fromLatin1(m.form),
                   {QString::fromLatin1(m.selectFrom), QStringLiteral("WHERE S.COYCODE =:iCoyCode")},
                   {{QStringLiteral("iCoyCode"), q.coyCode}}};
    if (m.totals == ItemTotals::Payout) {
        s.lines << QStringLiteral("AND S.MATCODE =:sMatCode");
        s.params.emplace_back(QStringLiteral("sMatCode"), ItemSalesText::PayoutCode);
    } else {
        if (*m.valueLine) {
            s.lines << QString::fromLatin1(m.valueLine);
            s.params.emplace_back(itemSalesParamName(m.valueLine), 0.0);
        }
        if (q.itemCode) {
            s.lines << QString::fromLatin1(m.itemLine);
            s.params.emplace_back(QStringLiteral("sMatCode"), *q.itemCode);
        }
    }
    s.lines << QStringLiteral("AND (S.SALEDATE BETWEEN :StartDate AND :EndDate)");
    s.lines << (m.totals == ItemTotals::Payout ? QStringLiteral("ORDER BY S.SALEDATE")
                                               : QStringLiteral("ORDER BY S.MATCODE, S.SALEDATE"));
    s.params.emplace_back(QStringLiteral("StartDate"), reportDate(itemSalesFrom(q)));
    s.params.emplace_back(QStringLiteral("EndDate"), reportDate(q.to));
    return s;
}

ItemSalesData readItemSales(data::sql::Connection& db, const QString& dataFolder, const ItemSalesMember& m,
                            const ItemSalesRequest& q, const ItemSalesProgress& progress)
{
    (void)dataFolder;
    ItemSalesData d;
    d.member = &m;
    d.busName = readItemSalesCompany(db, q.coyCode).busName;
    d.heading = periodHeading(QString::fromLatin1(m.periodText), QString::fromLatin1(m.toText), q.from, q.to);
    d.printed = platform::appClock().now();
    const bool summary = m.totals == ItemTotals::Summary || m.totals == ItemTotals::LibrarySummary;
    d.linesPrinted = !summary;

    data::sql::Query lines(db);
    openStatement(lines, itemSalesStatement(m, q));
    if (m.totals == ItemTotals::Payout) {
        ItemSalesGroup g;
        for (lines.first(); !lines.eof(); lines.next()) {
            ItemSalesLine l;
            l.value = lines.field(QStringLiteral("CASHOUT")).asFloat();
            l.date = lines.field(QStringLiteral("SALEDATE")).asDate();
            l.reason = lines.field(QStringLiteral("SALEDESC")).asString().trimmed();
            g.value += l.value;
            g.lines.push_back(l);
        }
        d.value = g.value;
        if (!g.lines.empty())
            d.groups.push_back(std::move(g));
        return d;
    }

    ItemSalesQueries queries(db);
    ItemSalesGroup* current = nullptr;
    const auto closeItemSalesGroup = [&] {
        if (current && summary)
            countItemSalesSummary(queries, m, q, *current, d);
        if (current && progress)
            progress(int(d.groups.size()));
    };
    for (lines.first(); !lines.eof(); lines.next()) {
        const QString code = lines.field(QStringLiteral("MATCODE")).asString().trimmed();
        if (!current || current->lineCode != code) {
            closeItemSalesGroup();
            d.groups.push_back(itemSalesGroupFor(queries, m, q.coyCode, code));
            current = &d.groups.back();
        }
        if (summary)
            continue;
        ItemSalesLine l;
        l.value = lines.field(QStringLiteral("NETPRICE")).asFloat();
        l.quantity = signedQuantity(l.value, lines.field(QStringLiteral("NOITEMS")).asFloat());
        l.date = lines.field(QStringLiteral("SALEDATE")).asDate();
        current->quantity += l.quantity;
        current->value += l.value;
        d.quantity += l.quantity;
        d.value += l.value;
        current->lines.push_back(l);
    }
    closeItemSalesGroup();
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

MarginFigures marginFigures(double matBuy, double quantity, double value, bool excludeGst, bool gstEnabled,
                            double gstPercent)
{
    MarginFigures f;
    const double buyNoGst = matBuy - gstContent(matBuy, gstEnabled, gstPercent);
    f.buyShown = excludeGst ? buyNoGst : matBuy;
    f.valueNoGst = value - gstContent(value, gstEnabled, gstPercent);
    if (matBuy != 0) {
        f.itemBuy = matBuy * quantity;
        if (excludeGst)
            f.itemBuyNoGst = buyNoGst * quantity;
    }
    f.hasMargin = matBuy > 0;
    if (f.itemBuy != 0)
        f.margin = excludeGst ? f.valueNoGst - f.itemBuyNoGst : value - f.itemBuy;
    return f;
}

MarginData readMargin(data::sql::Connection& db, const QString& dataFolder, const MarginRequest& q,
                      const ItemSalesProgress& progress)
{
    (void)dataFolder;
    MarginData out;
    out.excludeGst = q.excludeGst;
    ItemSalesData& d = out.items;
    const ItemSalesRequest& p = q.period;
    const ItemSalesCompany company = readItemSalesCompany(db, p.coyCode);
    d.busName = company.busName;
    d.heading = periodHeading(QStringLiteral("For the period  "), QStringLiteral("To  "), p.from, p.to);
    d.printed = platform::appClock().now();
    d.linesPrinted = false;

    DayStatement main{QStringLiteral("margin"),
                      {QStringLiteral("SELECT * FROM SALESDET S"), QStringLiteral("WHERE S.COYCODE =:iCoyCode")},
                      {{QStringLiteral("iCoyCode"), p.coyCode}}};
    if (p.itemCode) {
        main.lines << QStringLiteral("AND S.MATCODE =:sMatCode");
        main.params.emplace_back(QStringLiteral("sMatCode"), *p.itemCode);
    }
    if (p.from) {
        main.lines << QStringLiteral("AND (S.SALEDATE BETWEEN :StartDate AND :EndDate)");
        main.params.emplace_back(QStringLiteral("StartDate"), reportDate(*p.from));
    } else {
        main.lines << QStringLiteral("AND S.SALEDATE <=:EndDate");
    }
    main.params.emplace_back(QStringLiteral("EndDate"), reportDate(p.to));
    main.lines << QStringLiteral("ORDER BY S.MATCODE, S.SALEDATE");

    data::sql::Query lines(db);
    openStatement(lines, main);
    ItemSalesQueries queries(db);
    ItemSalesGroup* current = nullptr;
    double matBuy = 0;
    const auto closeMarginGroup = [&] {
        if (!current)
            return;
        // The item's quantity, counted over its lines of the period.
        data::sql::Query& rows = queries.rows;
        openStatement(rows, {QStringLiteral("item lines"),
                             {QStringLiteral("SELECT MATCODE, NETPRICE, NOITEMS FROM SALESDET"),
                              QStringLiteral("WHERE COYCODE =:iCoyCode"), QStringLiteral("AND MATCODE =:sMatCode"),
                              QStringLiteral("AND (SALEDATE BETWEEN :BegDate AND :EndDate)")},
                             {{QStringLiteral("iCoyCode"), p.coyCode},
                              {QStringLiteral("sMatCode"), current->lineCode},
                              {QStringLiteral("BegDate"), reportDate(itemSalesFrom(p))},
                              {QStringLiteral("EndDate"), reportDate(p.to)}}});
        for (rows.first(); !rows.eof(); rows.next())
            current->quantity += signedQuantity(rows.field(QStringLiteral("NETPRICE")).asFloat(),
                                                rows.field(QStringLiteral("NOITEMS")).asFloat());
        d.quantity += current->quantity;
        const MarginFigures f = marginFigures(matBuy, current->quantity, current->value, q.excludeGst,
                                              company.gstEnabled, company.gstPercent);
        current->buyText = matBuy == 0 ? ItemSalesText::NoBuyPrice : reportAmount(f.buyShown);
        current->marginText = f.hasMargin ? reportAmount(f.margin) : ItemSalesText::NoBuyPrice;
        current->valueNoGst = f.valueNoGst;
        out.totalBuy += f.itemBuy;
        out.totalBuyNoGst += f.itemBuyNoGst;
        d.value += current->value;
        if (progress)
            progress(int(d.groups.size()));
    };
    for (lines.first(); !lines.eof(); lines.next()) {
        const QString code = lines.field(QStringLiteral("MATCODE")).asString().trimmed();
        if (!current || current->lineCode != code) {
            closeMarginGroup();
            ItemSalesGroup g;
            g.code = g.lineCode = code;
            data::sql::Query& item = queries.header;
            openStatement(item, {QStringLiteral("item"),
                                 {QStringLiteral("SELECT MATDESC, SUPPCODE, MATACTIVE, MATBUY FROM MATERIALS"),
                                  QStringLiteral("WHERE COYCODE =:iCoyCode"), QStringLiteral("AND MATCODE =:sMatCode")},
                                 {{QStringLiteral("iCoyCode"), p.coyCode}, {QStringLiteral("sMatCode"), code}}});
            const ItemSalesItemRow row = readItemSalesRow(item, false, true);
            g.description = row.description;
            g.supplier = row.supplier;
            g.status = row.active ? ItemSalesText::Active : ItemSalesText::Discontinued;
            matBuy = row.buy;
            d.groups.push_back(g);
            current = &d.groups.back();
        }
        current->value += lines.field(QStringLiteral("NETPRICE")).asFloat();
    }
    closeMarginGroup();
    out.valueNoGst = d.value - gstContent(d.value, company.gstEnabled, company.gstPercent);
    return out;
}

// --- the linked items report ------------------------------------------------------------

ItemSalesData readLinked(data::sql::Connection& db, const QString& dataFolder, const QString& altCode,
                         const ItemSalesRequest& q)
{
    (void)dataFolder;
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
    if (d.groups.empty()) {
        ItemSalesGroup none;
        none.status = ItemSalesText::NotStock;
        d.groups.push_back(none);
        return d;
    }
    data::sql::Query lines(db);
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
            ItemSalesLine l;
            l.value = lines.field(QStringLiteral("NETPRICE")).asFloat();
            l.quantity = signedQuantity(l.value, lines.field(QStringLiteral("NOITEMS")).asFloat());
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
    std::vector<QStringList> summary;
    std::function<QStringList(const ItemSalesGroup&)> headerExtra;
};

const double kItemSalesColumnX[] = {0, 45, 90};
const double kItemSalesColumnW[] = {40, 40, 60};

report::PageList layOutItemSalesGroups(const ItemSalesData& d, const ItemSalesLayout& how)
{
    using namespace report;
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
    detail.beforePrint = [](BandContext& c) { c.print = c.value(QStringLiteral("HASLINE")).toBool(); };

    const auto groupOf = [data](const PrintContext& c) -> const ItemSalesGroup& {
        return data->groups[size_t(c.value(QStringLiteral("GRP")).toInt())];
    };
    Group& group = r.detail.addGroup(QStringLiteral("item"), QStringLiteral("GRP"));
    if (how.headerShown) {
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
    how.footer = [&m](const ItemSalesGroup& g) { return std::vector<QStringList>{itemSalesFooterLine(m, g)}; };
    const QString period = QString::fromLatin1(m.periodCaption);
    if (how.payout)
        how.summary = {{period, QString(), reportAmount(d.value)}};
    else
        how.summary = {{period, reportAmount(d.quantity), reportAmount(d.value)}};
    return layOutItemSalesGroups(d, how);
}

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

report::PageList layOutMargin(const MarginData& m)
{
    ItemSalesLayout how;
    how.title = QStringLiteral("Sales margin report");
    how.pageCaption = QStringLiteral("Page :");
    how.headerExtra = [](const ItemSalesGroup& g) {
        return QStringList{QStringLiteral("Current buy price :"), g.buyText};
    };
    const bool excl = m.excludeGst;
    how.footer = [excl](const ItemSalesGroup& g) {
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
    if (excl) {
        how.summary.push_back({QStringLiteral("Total buy value (excl G.S.T.) : "), reportAmount(m.totalBuyNoGst), {}});
        how.summary.push_back({QStringLiteral("Total sales value (excl G.S.T.) : "), reportAmount(m.valueNoGst), {}});
    }
    return layOutItemSalesGroups(m.items, how);
}

} // namespace brindle::endofday
