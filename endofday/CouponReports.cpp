/*
 * Takes a CouponChoice to a laid-out coupon sales report in two stages. readCouponReport() picks a
 * variant from the choice, runs the SELECT built from that variant's table and column names, and
 * then fills each docket with its SALESDET lines. layOutCouponReport() works from the finished
 * CouponReportData alone and touches no database. The choice travels inside that data, so the
 * heading is worded by the same variant that selected the rows. Statements go through
 * openStatement() from DayTotals, on one query object that is closed before it is used again.
 */
#include "endofday/CouponReports.h"

#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "endofday/ReportDialogs.h"
#include "endofday/ReportFrame.h"
#include "endofday/SaleTypes.h"
#include "platform/Clock.h"
#include "pos/SaleRecords.h"
#include "report/ReportDataSource.h"
#include "report/ReportLayout.h"
#include "report/ReportModel.h"
#include "shell/CompanyControl.h"

#include <memory>

namespace brindle::endofday {

// The order of the entries is a rule: couponVariant() picks them by position, 0 for all payments
// and 1 for one customer. The table is built on the first call and then kept, so the returned
// references stay good.
const std::vector<CouponVariant>& couponVariants()
{
    static const std::vector<CouponVariant> variants = {
        {"TCouponSalesReportForm", "RECEIPT", "RECDATE", "RECEIPTNO", true, false},
        {"TClientCouponSalesReportForm", "CSHSALES", "SLIPDATE", "SLIPNO", false, true},
    };
    return variants;
}

const CouponVariant& couponVariant(const CouponChoice& choice)
{
    // forCustomer() trims the code first, so a cliCode of two blanks picks entry 0 and " C12 "
    // picks entry 1.
    return couponVariants()[choice.forCustomer() ? 1 : 0];
}

// Adds text and parameters side by side, so a placeholder put into the lines gets its value under
// the same name. The company condition comes first because it carries the WHERE; the later
// conditions start with AND.
DayStatement couponRowsStatement(int coyCode, const CouponChoice& c)
{
    const CouponVariant& v = couponVariant(c);
    // A parameter can stand for a value but not for a table or column name, so these go into the
    // text itself. They come from the fixed variant table; what the user chose is passed as
    // parameters.
    const QString table = QString::fromLatin1(v.rowsTable), date = QString::fromLatin1(v.dateColumn);
    DayStatement s{QStringLiteral("rows"), {QStringLiteral("SELECT * FROM ") + table}, {}};
    // The parameter's type follows the column's: company 1 is passed as the text "1" for RECEIPT
    // and as the number 1 for CSHSALES.
    if (v.textCompany) {
        s.lines << QStringLiteral("WHERE COYCODE =:sCoyCode");
        s.params.emplace_back(QStringLiteral("sCoyCode"), QString::number(coyCode));
    } else {
        s.lines << QStringLiteral("WHERE COYCODE =:iCoyCode");
        s.params.emplace_back(QStringLiteral("iCoyCode"), coyCode);
    }
    if (v.perCustomer) {
        // The sale types the payment-method screen writes for coupons.
        QStringList alternatives;
        const QStringList types = couponSaleTypes();
        for (int i = 0; i < types.size(); ++i) {
            const QString name = QStringLiteral("sSaleType%1").arg(i);
            alternatives << QStringLiteral("SALETYPE =:") + name;
            s.params.emplace_back(name, types[i]);
        }
        // The brackets are needed because AND binds tighter than OR; without them a docket of
        // another customer or company could match on its sale type. Two types give "AND (SALETYPE
        // =:sSaleType0 OR SALETYPE =:sSaleType1)". The list must hold at least one type for the
        // condition to be complete.
        s.lines << QStringLiteral("AND (") + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')')
                << QStringLiteral("AND CLICODE =:sCliCode");
        s.params.emplace_back(QStringLiteral("sCliCode"), c.cliCode.trimmed());
    } else {
        // Every payment with a coupon: a docket paid by coupon alone redeems
        // no loyalty points (REDEMPTION 0) and is a coupon sale all the same.
        s.lines << QStringLiteral("AND COUPON <>:dCoupon");
        s.params.emplace_back(QStringLiteral("dCoupon"), 0.0);
    }
    // Without a start date there is no lower bound. With one, BETWEEN includes both end days.
    if (c.from) {
        s.lines << QStringLiteral("AND (%1 BETWEEN :StartDate AND :EndDate)").arg(date);
        s.params.emplace_back(QStringLiteral("StartDate"), reportDate(*c.from));
    } else {
        s.lines << QStringLiteral("AND %1 <=:EndDate").arg(date);
    }
    // Both forms of the date condition use EndDate, so it is added once, after the branch.
    s.params.emplace_back(QStringLiteral("EndDate"), reportDate(c.upTo));
    s.lines << QStringLiteral("ORDER BY ") + date;
    return s;
}

namespace {

// A docket number stored as text: its whole number, or none.
std::optional<int> couponDocketNumber(const QString& text)
{
    // toInt() clears ok for empty text, for letters and for a number beyond int. "1042 " gives
    // 1042; "A17" gives none, and the docket then prints without lines.
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace

// Works in two passes: first the rows that make up the report, then for each of them its sale type
// (where the row has none) and its lines. The dockets keep the date order of the first statement.
CouponReportData readCouponReport(data::sql::Connection& db, const QString& dataFolder, int coyCode,
                                  const CouponChoice& choice)
{
    CouponReportData d;
    d.busName = shell::CompanyControl(dataFolder).businessName(coyCode);
    d.choice = choice;
    d.printed = platform::appClock().now();
    const CouponVariant& v = couponVariant(choice);
    data::sql::Query q(db);
    if (v.perCustomer) {
        openStatement(q, {QStringLiteral("customer"),
                          {QStringLiteral("SELECT FULLNAME FROM CLIENTS"), QStringLiteral("WHERE COYCODE =:sCoyCode"),
                           QStringLiteral("AND CLICODE =:sCliCode")},
                          {{QStringLiteral("sCoyCode"), QString::number(coyCode)},
                           {QStringLiteral("sCliCode"), choice.cliCode.trimmed()}}});
        // An unknown code leaves customerName empty and the report goes on.
        if (!q.eof())
            d.customerName = q.field(QStringLiteral("FULLNAME")).asString().trimmed();
        q.close();
    }
    // The rows are gathered in full before any lines are read, because the second pass reopens the
    // same query and would lose its place in this result. The optional beside each docket is the
    // slip number to look up, or none.
    std::vector<std::pair<CouponDocket, std::optional<int>>> rows;
    openStatement(q, couponRowsStatement(coyCode, choice));
    for (q.first(); !q.eof(); q.next()) {
        CouponDocket k;
        std::optional<int> slip;
        if (v.perCustomer) {
            // SLIPNO is numeric, so a customer's row has a slip to look up whatever it holds, and
            // its sale type is already in the row.
            const double n = q.field(QStringLiteral("SLIPNO")).asFloat();
            k.number = pos::docketNumberText(n);
            k.saleType = q.field(QStringLiteral("SALETYPE")).asString().trimmed();
            slip = int(n);
        } else {
            k.number = q.field(QStringLiteral("RECEIPTNO")).asString().trimmed();
            // The receipt number is printed as stored; the parsed number serves only for the
            // lookups below.
            slip = couponDocketNumber(k.number);
        }
        rows.emplace_back(k, slip);
    }
    q.close();
    // A docket's lines by its key, which the lines' index has.
    const QStringList lineSql = {QStringLiteral("SELECT * FROM SALESDET"), QStringLiteral("WHERE COYCODE =:iCoyCode"),
                                 QStringLiteral("AND SLIPCOY =:sSlipCoy")};
    for (auto& [k, slip] : rows) {
        // A RECEIPT row has its sale type looked up in CSHSALES by slip number. When no docket
        // matches, the sale type stays blank, but the lines are still looked up.
        if (slip && !v.perCustomer) {
            openStatement(q, {QStringLiteral("docket"),
                              {QStringLiteral("SELECT * FROM CSHSALES"), QStringLiteral("WHERE COYCODE =:iCoyCode"),
                               QStringLiteral("AND SLIPNO =:iSlipNo")},
                              {{QStringLiteral("iCoyCode"), coyCode}, {QStringLiteral("iSlipNo"), *slip}}});
            if (!q.eof())
                k.saleType = q.field(QStringLiteral("SALETYPE")).asString().trimmed();
            q.close();
        }
        if (slip) {
            openStatement(q, {QStringLiteral("lines"), lineSql,
                              {{QStringLiteral("iCoyCode"), coyCode},
                               {QStringLiteral("sSlipCoy"), pos::docketKey(*slip, coyCode)}}});
            for (q.first(); !q.eof(); q.next()) {
                CouponLine l{q.field(QStringLiteral("MATCODE")).asString().trimmed(),
                             q.field(QStringLiteral("SALEDESC")).asString().trimmed(),
                             q.field(QStringLiteral("NETPRICE")).asFloat()};
                // The total is the NETPRICE of the lines listed, not the coupon amounts. A docket
                // of 30.00 paid with a 10.00 coupon and 20.00 cash adds 30.00, and a negative line
                // takes its amount off.
                d.total += l.netPrice;
                k.lines.push_back(l);
            }
            q.close();
        }
        d.dockets.push_back(std::move(k));
    }
    return d;
}

namespace {
// The height of one text line in millimetres, as the A4 page size below is given. Band heights and
// vertical offsets are multiples of it, so the title band is 3 x 5 = 15 mm high.
constexpr double kCouponLine = 5.0;
}

// Builds a report of one docket band with a line band nested in it, and lays it out before
// returning. That order matters, as the line band's callback holds a reference to d.
report::PageList layOutCouponReport(const CouponReportData& d)
{
    using namespace report;
    Report r;
    r.title = QString::fromUtf8(reportDialog(QStringLiteral("TCouponSalesForm")).reportTitle);
    r.page = PageSetup::custom(210, 297, 12.7, 12.7, 12.7, 12.7);
    r.printTime = d.printed;
    r.printIfEmpty = false;
    const double w = r.page.printableWidth();
    const FontSpec plain = FontSpec::arial(9);
    const FontSpec bold = FontSpec::arial(9, true);

    Band& title = r.addTitle(kCouponLine * 3);
    title.add(Item::label(QStringLiteral("title"), {0, 0, w, kCouponLine * 1.4}, CouponText::Title + d.busName,
                          FontSpec::arial(12, true), Align::Centre));
    QString sub;
    const QString upTo = reportShortDateText(d.choice.upTo);
    if (couponVariant(d.choice).perCustomer) {
        sub = QStringLiteral("Sales to :  ") + d.customerName + QStringLiteral(".  ");
        sub += d.choice.from ? QStringLiteral("From : ") + reportShortDateText(*d.choice.from) + QStringLiteral(" up to ")
                + upTo
                             : QStringLiteral("up to ") + upTo;
    } else {
        sub = d.choice.from ? QStringLiteral("Sales from : ") + reportShortDateText(*d.choice.from)
                + QStringLiteral(" up to ") + upTo
                            : QStringLiteral("Sales up to : ") + upTo;
    }
    title.add(Item::label(QStringLiteral("period"), {0, kCouponLine * 1.6, w, kCouponLine}, sub, FontSpec::arial(10),
                          Align::Centre));

    Band& heads = r.addColumnHeader(kCouponLine * 1.4);
    heads.add(Item::label(QStringLiteral("colReceipt"), {0, 0, 30, kCouponLine}, QStringLiteral("Receipt #"), bold));
    heads.add(Item::label(QStringLiteral("colCode"), {32, 0, 35, kCouponLine}, QStringLiteral("Code"), bold));
    heads.add(Item::label(QStringLiteral("colDesc"), {69, 0, 80, kCouponLine}, QStringLiteral("Description"), bold));
    heads.add(Item::label(QStringLiteral("colSale"), {w - 30, 0, 30, kCouponLine}, QStringLiteral("Sale "), bold,
                          Align::Right));

    // IDX is not printed. It carries the docket's position in d.dockets, so that the line band can
    // find the lines of the docket being printed.
    auto dockets = std::make_shared<MemoryDataSource>(QStringList{"IDX", "NUMBER", "SALETYPE"});
    for (size_t i = 0; i < d.dockets.size(); ++i)
        dockets->addRow({int(i), d.dockets[i].number, d.dockets[i].saleType});
    Band& docket = r.setDetail(dockets, kCouponLine * 1.2);
    docket.name = QStringLiteral("docket");
    docket.add(Item::dataField(QStringLiteral("number"), {0, kCouponLine * 0.2, 30, kCouponLine},
                               QStringLiteral("NUMBER"), {}, bold));
    docket.add(Item::dataField(QStringLiteral("saleType"), {32, kCouponLine * 0.2, 60, kCouponLine},
                               QStringLiteral("SALETYPE"), {}, plain));

    auto lines = std::make_shared<MemoryDataSource>(QStringList{"MATCODE", "SALEDESC", "NETPRICE"});
    DataBand& lineBand = r.detail.addSubDetail(QStringLiteral("docketLine"), lines, kCouponLine);
    // One line source serves all the dockets and is refilled before the band opens for each.
    // Without the clear(), a docket would also print the lines of those before it. The sources are
    // captured by value, as shared pointers, and d by reference.
    lineBand.beforeOpen = [&d, dockets, lines](PrintContext& c) {
        lines->clear();
        for (const CouponLine& l : d.dockets[size_t(c.value(*dockets, QStringLiteral("IDX")).toInt())].lines)
            lines->addRow({l.matCode, l.saleDesc, reportAmount(l.netPrice)});
    };
    lineBand.band.add(Item::dataField(QStringLiteral("matCode"), {32, 0, 35, kCouponLine}, QStringLiteral("MATCODE"),
                                      {}, plain));
    // The width ends the description at w - 32, 2 mm short of the price column at w - 30. The
    // header labels use the same left edges (32, 69 and w - 30), so a column must be moved in both
    // places.
    lineBand.band.add(Item::dataField(QStringLiteral("saleDesc"), {69, 0, w - 69 - 32, kCouponLine},
                                      QStringLiteral("SALEDESC"), {}, plain));
    lineBand.band.add(Item::dataField(QStringLiteral("netPrice"), {w - 30, 0, 30, kCouponLine},
                                      QStringLiteral("NETPRICE"), {}, plain, Align::Right));

    // The total comes ready summed from the data; the layout adds nothing up itself.
    Band& sums = r.addSummary(kCouponLine * 2);
    sums.name = QStringLiteral("total");
    sums.add(Item::label(QStringLiteral("totalCaption"), {69, kCouponLine * 0.6, w - 69 - 32, kCouponLine},
                         CouponText::Total, bold, Align::Right));
    sums.add(Item::label(QStringLiteral("totalSales"), {w - 30, kCouponLine * 0.6, 30, kCouponLine},
                         reportAmount(d.total), bold, Align::Right));
    addPageNumberFooter(r, plain, kCouponLine, QStringLiteral("Page "));
    return layoutReport(r);
}

} // namespace brindle::endofday
