/*
 * Reads completed dockets from the sales table, groups them by cashier and lays the groups out as
 * nested bands. A statement builder gives the pre-check and the report the same conditions, so
 * both look at the same dockets. Reading first walks the sorted dockets to build groups and
 * totals, then adds names and, if wanted, docket lines in a second pass. The layout needs no
 * database: as each band opens, it copies its rows from the finished data, finding its parent
 * through the IDX column.
 */
#include "endofday/CashierReport.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "endofday/ReportDialogs.h"
#include "endofday/ReportFrame.h"
#include "platform/Clock.h"
#include "pos/SaleRecords.h"
#include "report/ReportDataSource.h"
#include "report/ReportLayout.h"
#include "report/ReportModel.h"
#include "shell/CompanyControl.h"

#include <QByteArray>
#include <QHash>

#include <algorithm>
#include <memory>
#include <optional>

namespace brindle::endofday {

// Used for the query only. The heading looks at from itself, so a report without a start date says
// "to" a day instead of naming the epoch.
QDate CashierChoice::beginDate() const
{
    return from.value_or(reportEpoch());
}

namespace {

// Each condition is added together with its parameter, so the text and the parameter list must be
// changed in step.
DayStatement cashierDocketStatement(const char* name, const QString& select, int coyCode, const CashierChoice& c,
                                    bool ordered)
{
    DayStatement s{QString::fromLatin1(name), {select, QStringLiteral("WHERE COYCODE =:iCoycode")},
                   {{QStringLiteral("iCoycode"), coyCode}}};
    // A blank selection adds no condition at all, which is what makes the report cover every
    // cashier.
    if (!c.cashier.trimmed().isEmpty()) {
        s.lines << QStringLiteral("AND CASHIER =:sCashier");
        s.params.emplace_back(QStringLiteral("sCashier"), c.cashier.trimmed());
    }
    // Completed dockets only: one held or left open has no sale type.
    s.lines << QStringLiteral("AND SALETYPE <>:sOpen");
    s.params.emplace_back(QStringLiteral("sOpen"), QString());
    s.lines << QStringLiteral("AND (SLIPDATE BETWEEN :BegDate AND :EndDate)");
    // readCashierReport relies on this order to form its groups. The pre-check only asks whether a
    // row exists and does without the sort.
    if (ordered)
        s.lines << QStringLiteral("ORDER BY CASHIER, SLIPDATE");
    s.params.emplace_back(QStringLiteral("BegDate"), reportDate(c.beginDate()));
    s.params.emplace_back(QStringLiteral("EndDate"), reportDate(c.to));
    return s;
}

// The lines of each docket by the docket's key, which the lines' index has:
// the company's live rows whose SLIPCOY is the key, in MATCODE order (as
// the text's bytes compare, an empty code first), the lines of one code in
// the order they were written.  The table is opened once for the report.
class DocketLines {
public:
    // Column positions are looked up once, so reading a docket needs no search by name, and a
    // missing column throws here before any line is read.
    DocketLines(const QString& folder, int coyCode) : coyCode_(coyCode)
    {
        table_.open(folder, QStringLiteral("SalesDet.dbf"));
        coy_ = column("COYCODE");
        code_ = column("MATCODE");
        desc_ = column("SALEDESC");
        net_ = column("NETPRICE");
    }

    std::vector<CashierLine> of(int slipNo)
    {
        // The buffer is a member so that its memory is reused from docket to docket; it must be
        // emptied first or the previous docket's lines would show up again.
        found_.clear();
        table_.forEachEqual(QStringLiteral("SLIPCOY"), pos::docketKey(slipNo, coyCode_), [&](const data::Table& t) {
            // The company is checked again on the row itself, so a row without a company, or with
            // another one under the same key, is left out.
            const data::Field coy = t.field(coy_);
            if (coy.isNull() || coy.asInteger() != coyCode_)
                return;
            const data::Field code = t.field(code_);
            const QString text = code.asString();
            // The leading byte 1 keeps a null code apart from an empty one: null gives a key of no
            // bytes, an empty code gives one byte, and "A" gives two. The key is made from the
            // untrimmed code; trimming applies only to what is printed.
            found_.push_back({code.isNull() ? QByteArray() : QByteArray(1, '\1') + text.toUtf8(),
                              {text.trimmed(), t.field(desc_).asString().trimmed(), t.field(net_).asFloat()}});
        });
        // The sort has to be stable, since equal codes keep the order in which the table delivered
        // them.
        std::stable_sort(found_.begin(), found_.end(),
                         [](const Found& a, const Found& b) { return a.key < b.key; });
        std::vector<CashierLine> lines;
        lines.reserve(found_.size());
        // The lines are moved out, leaving hollow entries in found_ that the next call clears.
        for (Found& f : found_)
            lines.push_back(std::move(f.line));
        return lines;
    }

private:
    int column(const char* name) const
    {
        const int at = table_.fieldIndex(QString::fromLatin1(name));
        if (at < 0)
            throw data::DataError("The table " + table_.tableName().toStdString() + " has no " + name + ".");
        return at;
    }

    struct Found {
        QByteArray key;   // the code as compared: null before empty before any text
        CashierLine line;
    };
    data::Table table_;
    int coyCode_;
    int coy_ = -1, code_ = -1, desc_ = -1, net_ = -1;
    std::vector<Found> found_;
};

DayStatement cashierNameStatement(const QString& userNo)
{
    return {QStringLiteral("name"),
            {QStringLiteral("SELECT FNAME, LNAME FROM VUXPWORD"), QStringLiteral("WHERE USERNO =:sUserNo")},
            {{QStringLiteral("sUserNo"), userNo}}};
}

} // namespace

// Callers pick by position: the pre-check takes the front and the report takes the back, so the
// order of the two must not change.
std::vector<DayStatement> cashierStatements(int coyCode, const CashierChoice& choice)
{
    return {cashierDocketStatement("precheck", QStringLiteral("SELECT CASHIER FROM CSHSALES"), coyCode, choice, false),
            cashierDocketStatement("dockets", QStringLiteral("SELECT * FROM CSHSALES"), coyCode, choice, true)};
}

bool cashierEntriesExist(data::sql::Connection& db, int coyCode, const CashierChoice& choice)
{
    data::sql::Query q(db);
    openStatement(q, cashierStatements(coyCode, choice).front());
    return !q.eof();
}

CashierReportData readCashierReport(data::sql::Connection& db, const QString& dataFolder, int coyCode,
                                    const CashierChoice& choice)
{
    CashierReportData d;
    d.busName = shell::CompanyControl(dataFolder).businessName(coyCode);
    d.choice = choice;
    d.printed = platform::appClock().now();
    data::sql::Query q(db);
    const DocketSalesValues values(db, coyCode);
    openStatement(q, cashierStatements(coyCode, choice).back());
    for (q.first(); !q.eof(); q.next()) {
        const QString cashier = q.field(QStringLiteral("CASHIER")).asString().trimmed();
        // Only the last group is compared, which works because the rows come sorted by cashier.
        // Rows for 3, 3, 7 make two groups; unsorted rows 3, 7, 3 would make three and split the
        // total of cashier 3.
        if (d.cashiers.empty() || d.cashiers.back().userNo != cashier)
            d.cashiers.push_back({cashier, {}, {}, 0});
        // The reference is taken after the push_back, which may move the groups in memory.
        CashierGroup& g = d.cashiers.back();
        const double netAmt =
            values.of(q.field(QStringLiteral("SLIPNO")).asFloat(), q.field(QStringLiteral("NETAMT")).asFloat());
        // The total grows for each docket even when the dockets themselves are not kept, so it is
        // the same with or without the docket list.
        g.total += netAmt;
        if (choice.dockets)
            g.dockets.push_back({pos::docketNumberText(q.field(QStringLiteral("SLIPNO")).asFloat()),
                                 q.field(QStringLiteral("SLIPDATE")).asDate(), netAmt, {}});
    }
    q.close();

    data::sql::Query look(db);
    // The lines table is opened only when lines will be printed; a report without them does not
    // depend on that file.
    std::optional<DocketLines> lines;
    if (choice.linesShown())
        lines.emplace(db.folder(), coyCode);
    for (CashierGroup& g : d.cashiers) {
        // One query object serves all cashiers in turn, and it is closed at the end of each round
        // before the next statement is opened.
        openStatement(look, cashierNameStatement(g.userNo));
        if (!look.eof())
            g.name = look.field(QStringLiteral("FNAME")).asString().trimmed() + QLatin1Char(' ')
                + look.field(QStringLiteral("LNAME")).asString().trimmed();
        look.close();
        if (!choice.linesShown())
            continue;
        // The docket number goes back from its printed text to an integer to form the key. The
        // text must therefore stay a plain whole number, because toInt gives 0 for anything else.
        for (CashierDocket& k : g.dockets)
            k.lines = lines->of(k.slipNo.toInt());
    }
    return d;
}

namespace {
constexpr double kCashierLine = 5.0;
}

// The bands are nested as cashier, then docket, then line, with the cashier's total as a second
// child of the cashier band. The band callbacks hold a reference to d, which is sound because
// layoutReport runs before this function returns.
report::PageList layOutCashierReport(const CashierReportData& d)
{
    using namespace report;
    Report r;
    r.title = QString::fromUtf8(reportDialog(QStringLiteral("TCashierRptDiaForm")).reportTitle);
    r.page = PageSetup::custom(210, 297, 10, 10, 10, 10);
    r.printTime = d.printed;
    r.printIfEmpty = false;
    const double w = r.page.printableWidth();
    const FontSpec plain = FontSpec::arial(9);
    const FontSpec bold = FontSpec::arial(9, true);

    Band& header = r.addPageHeader(kCashierLine);
    header.add(Item::label(QStringLiteral("printedOn"), {0, 0, w, kCashierLine},
                           QStringLiteral("Printed on :  ") + reportShortDateText(d.printed.date()), plain));
    Band& title = r.addTitle(kCashierLine * 3);
    title.add(Item::label(QStringLiteral("title"), {0, 0, w, kCashierLine * 1.4}, d.busName,
                          FontSpec::arial(12, true), Align::Centre));
    const QString period = d.choice.from
        ? CashierText::ForPeriod + reportShortDateText(*d.choice.from) + QStringLiteral(" to ")
            + reportShortDateText(d.choice.to)
        : CashierText::UpTo + reportShortDateText(d.choice.to);
    title.add(Item::label(QStringLiteral("period"), {0, kCashierLine * 1.6, w, kCashierLine}, period,
                          FontSpec::arial(10), Align::Centre));

    // Cashiers, each with its dockets (each with its lines), then its total.
    auto cashiers = std::make_shared<MemoryDataSource>(QStringList{QStringLiteral("IDX"), QStringLiteral("NAME")});
    // IDX is the position in d.cashiers. The child bands read it back to find their group, so rows
    // must be added in the same order and without gaps.
    for (size_t i = 0; i < d.cashiers.size(); ++i)
        cashiers->addRow({int(i), CashierText::Cashier + QLatin1Char(' ') + d.cashiers[i].name});
    Band& cashier = r.setDetail(cashiers, kCashierLine * 1.4);
    cashier.name = QStringLiteral("cashier");
    cashier.add(Item::dataField(QStringLiteral("cashierName"), {0, kCashierLine * 0.4, w, kCashierLine},
                                QStringLiteral("NAME"), {}, bold));

    const QStringList docketFields = {QStringLiteral("IDX"), QStringLiteral("SLIPNO"), QStringLiteral("SLIPDATE"),
                                      QStringLiteral("NETAMT")};
    auto dockets = std::make_shared<MemoryDataSource>(docketFields);
    DataBand& docketBand = r.detail.addSubDetail(QStringLiteral("docket"), dockets, kCashierLine);
    docketBand.band.visible = d.choice.dockets;
    // Runs for the current cashier before the docket rows are read. One source is shared by all
    // cashiers, so the rows of the previous one are cleared first. Without "Include dockets" the
    // group has no dockets and the source stays empty.
    docketBand.beforeOpen = [&d, cashiers, dockets](PrintContext& c) {
        dockets->clear();
        const CashierGroup& g = d.cashiers[size_t(c.value(*cashiers, QStringLiteral("IDX")).toInt())];
        for (size_t k = 0; k < g.dockets.size(); ++k)
            dockets->addRow({int(k), g.dockets[k].slipNo, reportDayText(g.dockets[k].slipDate),
                             reportAmount(g.dockets[k].netAmt)});
    };
    docketBand.band.add(Item::dataField(QStringLiteral("slipNo"), {10, 0, 30, kCashierLine}, QStringLiteral("SLIPNO"),
                                        {}, plain));
    docketBand.band.add(Item::dataField(QStringLiteral("slipDate"), {42, 0, 40, kCashierLine},
                                        QStringLiteral("SLIPDATE"), {}, plain));
    docketBand.band.add(Item::dataField(QStringLiteral("netAmt"), {w - 40, 0, 40, kCashierLine},
                                        QStringLiteral("NETAMT"), {}, plain, Align::Right));

    auto lines = std::make_shared<MemoryDataSource>(
        QStringList{QStringLiteral("MATCODE"), QStringLiteral("SALEDESC"), QStringLiteral("NETPRICE")});
    DataBand& lineBand = docketBand.addSubDetail(QStringLiteral("docketLine"), lines, kCashierLine);
    lineBand.band.visible = d.choice.linesShown();
    // Two lookups are needed, since a docket's IDX counts from 0 again within each cashier: docket
    // 0 of cashier 2 is found only through both current rows.
    lineBand.beforeOpen = [&d, cashiers, dockets, lines](PrintContext& c) {
        lines->clear();
        const CashierGroup& g = d.cashiers[size_t(c.value(*cashiers, QStringLiteral("IDX")).toInt())];
        const CashierDocket& k = g.dockets[size_t(c.value(*dockets, QStringLiteral("IDX")).toInt())];
        for (const CashierLine& l : k.lines)
            lines->addRow({l.matCode, l.saleDesc, reportAmount(l.netPrice)});
    };
    lineBand.band.add(Item::dataField(QStringLiteral("matCode"), {20, 0, 35, kCashierLine},
                                      QStringLiteral("MATCODE"), {}, plain));
    // The width leaves 2 mm before the price, which starts at w - 60. The price ends at w - 42,
    // again 2 mm short of the column of docket amounts and totals at w - 40.
    lineBand.band.add(Item::dataField(QStringLiteral("saleDesc"), {57, 0, w - 57 - 62, kCashierLine},
                                      QStringLiteral("SALEDESC"), {}, plain));
    lineBand.band.add(Item::dataField(QStringLiteral("netPrice"), {w - 60, 0, 18, kCashierLine},
                                      QStringLiteral("NETPRICE"), {}, plain, Align::Right));

    // Added after the docket band, so the total follows the cashier's dockets. The source holds a
    // single row, refilled for each cashier with the sum made while reading, so hidden dockets do
    // not affect it.
    auto total = std::make_shared<MemoryDataSource>(QStringList{QStringLiteral("TOTAL")});
    DataBand& totalBand = r.detail.addSubDetail(QStringLiteral("cashierTotal"), total, kCashierLine * 1.4);
    totalBand.beforeOpen = [&d, cashiers, total](PrintContext& c) {
        total->clear();
        total->addRow({reportAmount(d.cashiers[size_t(c.value(*cashiers, QStringLiteral("IDX")).toInt())].total)});
    };
    totalBand.band.add(Item::label(QStringLiteral("totalCaption"), {w - 100, 0, 58, kCashierLine},
                                   CashierText::Total, bold, Align::Right));
    totalBand.band.add(Item::dataField(QStringLiteral("cashierTotal"), {w - 40, 0, 40, kCashierLine},
                                       QStringLiteral("TOTAL"), {}, bold, Align::Right));

    addPageNumberFooter(r, plain, kCashierLine, QStringLiteral("Page :  "));
    return layoutReport(r);
}

} // namespace brindle::endofday
