/*
 * Builds the payment summary and the payment detail report for a day or a period. For each report
 * a read function fetches the day rows, the business name and the time, a second function computes
 * the figures from just those three, and a layout function turns the result into pages. The
 * summary is a fixed list of amounts taken from the day totals. The detail sorts dockets, pay-out
 * lines and payment rows into sections, and the section totals feed the closing lines at its end.
 */
#include "endofday/PaymentTypeReport.h"

#include "data/sql/Connection.h"
#include "endofday/ReportDialogs.h"
#include "endofday/ReportFrame.h"
#include "endofday/SaleTypes.h"
#include "platform/Clock.h"
#include "pos/Money.h"
#include "pos/SaleRecords.h"
#include "report/ReportLayout.h"
#include "report/ReportModel.h"
#include "report/ReportDataSource.h"
#include "shell/CompanyControl.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <memory>

namespace brindle::endofday {

QString periodHeading(const PaymentPeriod& period)
{
    // For a single day only the start date is used and period.to is ignored.
    if (!period.range)
        return PaymentTypeText::SalesOn + reportLongDayText(period.from);
    return PaymentTypeText::SalesBetween + reportLongDayText(period.from) + QStringLiteral("  and  ")
        + reportLongDayText(period.to);
}

std::vector<DayStatement> paymentSummaryStatements(int coyCode, const PaymentPeriod& period)
{
    // Takes the same DayRange::everything() as readPaymentSummary(), so the statements listed
    // cover the range the report reads. Change the two together.
    return dayStatements(coyCode, DayRange::everything(period));
}

// Depends only on its arguments: the clock and the business name are passed in, so the same rows
// give the same figures each time.
PaymentSummaryData paymentSummaryOf(const DayRows& rows, const QString& busName, const QDateTime& printed)
{
    const DayTotals t = totalsOf(rows);
    PaymentSummaryData d;
    d.busName = busName;
    d.period = rows.range.period;
    d.printed = printed;
    // Added in whole cents so that no fraction of a cent creeps in: 100.10 and 20.20 become 10010
    // + 2020 = 12030 cents, or 120.30.
    d.dCashin = pos::Money::dollars(pos::Money::cents(t.cashIn) + pos::Money::cents(t.refundCash));
    d.dCheques = t.cheques;
    d.dTravChq = t.travCheques;
    d.dCashOut = t.cashOut;
    d.dChange = t.change;
    d.dCouponAmt = t.coupons;
    d.dOffline = t.offline;
    // The EFTPOS total includes the credit cards, which print on a line of their own, so they come
    // off here to avoid showing the same money twice. With 250.00 in all and 80.00 by credit card,
    // this line shows 170.00.
    d.dTotEFTPOS = pos::Money::dollars(pos::Money::cents(t.eftpos) - pos::Money::cents(t.creditCards));
    d.dTotCrCard = t.creditCards;
    d.payOuts = t.payOuts;
    return d;
}

PaymentSummaryData readPaymentSummary(data::sql::Connection& db, const QString& dataFolder, int coyCode,
                                      const PaymentPeriod& period)
{
    return paymentSummaryOf(readDayRows(db, coyCode, DayRange::everything(period)),
                            shell::CompanyControl(dataFolder).businessName(coyCode), platform::appClock().now());
}

namespace {
// The height of one text line in millimetres. Positions and band heights in the summary are
// multiples of it.
constexpr double kPaymentSummaryLine = 5.0;
}

report::PageList layOutPaymentSummary(const PaymentSummaryData& d)
{
    using namespace report;
    Report r;
    r.title = QString::fromUtf8(reportDialog(QStringLiteral("TSaleTypeSumDia")).reportTitle);
    // The page is only 80 wide, so item widths are worked out from the printable width and not
    // written as fixed numbers.
    r.page = PageSetup::custom(80, 297, 10, 0, 0, 10);
    r.printTime = d.printed;
    const double w = r.page.printableWidth();
    const FontSpec plain = FontSpec::arial(9);
    const FontSpec bold = FontSpec::arial(9, true);

    Band& header = r.addPageHeader(kPaymentSummaryLine);
    header.add(Item::label(QStringLiteral("printedOn"), {0, 0, w, kPaymentSummaryLine},
                           QStringLiteral("Printed on : ") + reportShortDateText(d.printed.date()), plain));

    // The band is four lines, 20 mm. The name starts at 0 and the period at 10, which leaves room
    // for a long business name to wrap to a second line.
    Band& title = r.addTitle(kPaymentSummaryLine * 4);
    Item busName = Item::label(QStringLiteral("title"), {0, 0, w, kPaymentSummaryLine},
                               PaymentTypeText::SummaryTitle + d.busName, bold, Align::Centre);
    busName.wordWrap = busName.stretch = true;
    title.add(busName);
    Item when = Item::label(QStringLiteral("period"), {0, kPaymentSummaryLine * 2, w, kPaymentSummaryLine},
                            periodHeading(d.period), plain, Align::Centre);
    when.wordWrap = when.stretch = true;
    title.add(when);

    // The name identifies the amount's item, and with "Caption" added the item beside it, so it
    // must differ from line to line.
    struct SummaryLine {
        const char* name;
        const char* caption;
        double amount;
        bool bold;
    };
    // Lines print in this order. The two bold totals are computed by PaymentSummaryData when this
    // list is built; the others are stored figures.
    const SummaryLine lines[] = {
        {"dCashin", "Cash tendered :", d.dCashin, false},
        {"dCheques", "Cheques :", d.dCheques, false},
        {"dTravChq", "Travellers cheques :", d.dTravChq, false},
        {"dCashOut", "Minus Cash out :", d.dCashOut, false},
        {"dChange", "Minus Change :", d.dChange, false},
        {"dTotCash", "Total cash payments :", d.dTotCash(), true},
        {"dCouponAmt", "Coupon value redeemed : ", d.dCouponAmt, false},
        {"dOffline", "Offline EFTPOS", d.dOffline, false},
        {"dTotEFTPOS", "EFTPOS :", d.dTotEFTPOS, false},
        {"dTotCrCard", "Credit card :", d.dTotCrCard, false},
        {"dTotBanking", "Total banking :", d.dTotBanking(), true},
        {"payOuts", "Cash Payments (to journal):", d.payOuts, false},
    };
    // There is no data source, as each figure is a fixed label. The height starts at 0 and is set
    // once the lines have been placed.
    Band& detail = r.setDetail(nullptr, 0);
    detail.name = QStringLiteral("figures");
    double y = 0;
    for (const SummaryLine& l : lines) {
        const QString name = QString::fromLatin1(l.name);
        // Caption and amount split the width 65 to 35, and the amount starts exactly where the
        // caption ends.
        detail.add(Item::label(name + QStringLiteral("Caption"), {0, y, w * 0.65, kPaymentSummaryLine},
                               QString::fromLatin1(l.caption), l.bold ? bold : plain));
        detail.add(Item::label(name, {w * 0.65, y, w * 0.35, kPaymentSummaryLine}, reportAmount(l.amount),
                               l.bold ? bold : plain, Align::Right));
        y += kPaymentSummaryLine * 1.2;
    }
    // Twelve lines at 5 × 1.2 = 6 mm each come to 72 mm. Taking the height from y keeps the band
    // right when a line is added or removed.
    detail.heightMm = y;
    return layoutReport(r);
}

// --- the detail report ------------------------------------------------------

namespace {

// Ties a section kind to its heading and to the key that prefixes the names of its bands and items
// in the layout, so each key must be unique.
struct DetailSectionSpec {
    PaymentSectionKind kind;
    const char* key;
    const char* heading;
};
// Sections are built and printed in this order. A new kind needs an entry here and a case in both
// switches of paymentDetailOf().
const DetailSectionSpec kDetailSections[] = {
    {PaymentSectionKind::Cash, "cash", "Sales with cash component :"},
    {PaymentSectionKind::Cheques, "cheque", "Cheques :"},
    {PaymentSectionKind::Travellers, "travellers", "Travelers cheques :"},
    {PaymentSectionKind::PayOuts, "payOut", "Cash pay outs"},
    {PaymentSectionKind::Eftpos, "eftpos", "EFTPOS payments"},
    {PaymentSectionKind::CreditCards, "creditCard", "Credit Cards:"},
    {PaymentSectionKind::Coupons, "coupon", "Coupons and cash/coupons combined"},
};

// A section's row and footer, the footer summed to the cent.
void addDetailRow(PaymentDetailSection& s, const PaymentDetailRow& r)
{
    // Rows and footer sums grow together here, so a row pushed onto the section directly would be
    // missing from its footer.
    s.rows.push_back(r);
    addToTotal(s.tendered, r.tendered);
    addToTotal(s.cashOut, r.cashOut);
    addToTotal(s.change, r.change);
    addToTotal(s.refunds, r.refund);
    // A section whose net was reset has no net footer, but its rows still carry their own net
    // amounts.
    if (s.net)
        addToTotal(*s.net, r.net);
}

// The net amount is passed in because sections count different parts of the same docket: the
// drawer cash, the whole tendered amount or the card money.
PaymentDetailRow detailRow(const QString& number, const DayDocket& d, double net)
{
    return {number, d.slipDate, d.cashier, d.tendered, d.cashOut, d.change, d.refunded(), net};
}

} // namespace

std::vector<DayStatement> paymentDetailStatements(int coyCode, const PaymentPeriod& p)
{
    return dayStatements(coyCode, DayRange::everything(p));
}

// Returns null for a kind with no rows, because paymentDetailOf() leaves empty sections out. The
// pointer leads into sections and is valid only while that vector is unchanged.
const PaymentDetailSection* PaymentDetailData::section(PaymentSectionKind kind) const
{
    for (const PaymentDetailSection& s : sections)
        if (s.kind == kind)
            return &s;
    return nullptr;
}

// Adds the float of each cashier's run, so a cashier with two separate runs counts twice. The
// result is 0 when there are no float rows.
double PaymentDetailData::floatAmounts() const
{
    double sum = 0;
    for (const AuditFloatFooter& f : floatBalances)
        sum += f.cashFloat;
    return sum;
}

// Works in three steps: order the floats and cut them into runs, index the dockets by printed
// number and by slip, then fill each section and carry its net into the report totals.
PaymentDetailData paymentDetailOf(const DayRows& rows, const QString& busName, const QDateTime& printed)
{
    PaymentDetailData d;
    d.busName = busName;
    d.period = rows.range.period;
    d.printed = printed;
    // The float rows in date order, a heading and balances for each run of
    // one cashier's rows.
    std::vector<DayFloat> floats = rows.floats;
    // A stable sort keeps rows of the same date in the order they were read. That matters because
    // runs depend on neighbours: cashiers A, A, B, A make three runs, not two.
    std::stable_sort(floats.begin(), floats.end(),
                     [](const DayFloat& a, const DayFloat& b) { return a.floatDate < b.floatDate; });
    floatRuns(floats, d.floats, d.floatBalances);

    // Each docket's number as printed, made once.
    std::vector<QString> numbers;
    // numbers runs parallel to rows.dockets: entry i is the printed number of docket i, which the
    // number() helper below relies on.
    numbers.reserve(rows.dockets.size());
    // Both hashes point into rows.dockets, which must not change while they are in use. If a key
    // repeats, the later docket replaces the earlier one.
    QHash<QString, const DayDocket*> byNumber;
    QHash<QString, const DayDocket*> bySlip;
    for (const DayDocket& k : rows.dockets) {
        numbers.push_back(pos::docketNumberText(k.slipNo));
        byNumber.insert(numbers.back(), &k);
        bySlip.insert(k.slipCoy, &k);
    }
    // Finds the index from the docket's address, so k must be the element inside rows.dockets and
    // not a copy. The loops below therefore iterate by reference; the third docket gives index 2.
    const auto number = [&](const DayDocket& k) -> const QString& { return numbers[size_t(&k - rows.dockets.data())]; };
    std::vector<PaymentDetailSection> sections;
    for (const DetailSectionSpec& spec : kDetailSections) {
        // Each section starts with a net total of zero and a change column. The cases that lack
        // one switch it off before adding rows.
        PaymentDetailSection sec{spec.kind, QString::fromLatin1(spec.key), QString::fromUtf8(spec.heading), {}, 0, 0, 0, 0,
                                 std::optional<double>(0.0), true};
        switch (spec.kind) {
        case PaymentSectionKind::Cash:
            // Every docket that moved cash in or out of the drawer, at its
            // drawer part.
            for (const DayDocket& k : rows.dockets)
                if (k.hasCashComponent())
                    addDetailRow(sec, detailRow(number(k), k, k.drawerCash()));
            break;
        case PaymentSectionKind::PayOuts:
            // The pay-out lines, with their docket: the amount left the drawer.
            for (const DayLine& l : rows.lines) {
                if (!l.isPayOut())
                    continue;
                // Null when the pay-out's docket is not among those read; the row is still listed
                // and counted, with the cashier left blank.
                const DayDocket* k = bySlip.value(l.slipCoy);
                // The amount shows as cash out and goes into the net with its sign turned: a
                // pay-out of 20.00 prints 20.00 and -20.00.
                addDetailRow(sec, {pos::docketNumberText(l.slipNo), l.saleDate, k ? k->cashier : QString(), 0,
                                   l.netPrice, 0, 0, -l.netPrice});
            }
            break;
        case PaymentSectionKind::Cheques:
        case PaymentSectionKind::Travellers: {
            const QString type =
                spec.kind == PaymentSectionKind::Cheques ? chequeSaleType() : travellersChequeSaleType();
            // Dockets are chosen by sale type alone and enter the net at their full tendered
            // amount.
            for (const DayDocket& k : rows.dockets)
                if (k.saleType == type)
                    addDetailRow(sec, detailRow(number(k), k, k.tendered));
            break;
        }
        case PaymentSectionKind::Eftpos:
        case PaymentSectionKind::CreditCards: {
            // The card money of each payment row: EFTPOS not paid by credit
            // card in the first, credit cards and offline cards in the
            // second.  The cash-out is shown; the drawer paid it (the cash
            // section takes it off).
            sec.hasChange = false;
            const bool cards = spec.kind == PaymentSectionKind::CreditCards;
            for (const DayPayment& p : rows.payments) {
                // A payment with 120.00 EFTPOS, 50.00 of it by credit card, and 10.00 offline
                // gives 70.00 in the EFTPOS section and 60.00 among the cards. Together that is
                // 130.00, each part counted once.
                const double amount = cards ? p.cc1 + p.offline : p.eftpos - p.cc1;
                // A payment can land in both card sections or in one, so each amount is tested by
                // itself. Comparing cents keeps rounding residue from producing a row of 0.00.
                if (pos::Money::cents(amount) == 0)
                    continue;
                // Receipt numbers are matched as text, so they must be written the way
                // docketNumberText() writes them. Without a match the payment still counts, only
                // with no cashier.
                const DayDocket* k = byNumber.value(p.receiptNo);
                // A negative amount also appears, turned positive, in the refund column: -15.00
                // gives tendered -15.00, refund 15.00 and net -15.00.
                addDetailRow(sec, {p.receiptNo, p.recDate, k ? k->cashier : QString(), amount, p.cashOut, 0,
                                   amount < 0 ? -amount : 0, amount});
            }
            break;
        }
        case PaymentSectionKind::Coupons: {
            // Must come before the rows are added, since addDetailRow() sums the net only while it
            // is set. Coupons add to none of the totals below either, so the missing value is not
            // read there.
            sec.net.reset();
            const QStringList coupons = couponSaleTypes();   // coupons alone, then with cash
            for (const DayDocket& k : rows.dockets)
                if (k.saleType == coupons.value(0) || k.saleType == coupons.value(1))
                    addDetailRow(sec, detailRow(number(k), k, k.cardMoney()));
            break;
        }
        }
        // An empty section is dropped with its heading, and the totals below are left untouched.
        if (sec.rows.empty())
            continue;
        // Cash and pay-outs share one total. Pay-out nets are negative, so they reduce it: 500.00
        // in cash and 40.00 paid out leave 460.00.
        switch (spec.kind) {
        case PaymentSectionKind::Cash: d.cashNet += *sec.net; break;
        case PaymentSectionKind::PayOuts: d.cashNet += *sec.net; break;
        case PaymentSectionKind::Cheques: d.dTotCheq = *sec.net; break;
        case PaymentSectionKind::Travellers: d.dTotTC = *sec.net; break;
        case PaymentSectionKind::Eftpos: d.dTotEFT = *sec.net; break;
        case PaymentSectionKind::CreditCards: d.dTotCC = *sec.net; break;
        case PaymentSectionKind::Coupons: break;
        }
        // The section is moved away here, so its net has to be read first.
        sections.push_back(std::move(sec));
    }
    d.sections = std::move(sections);
    return d;
}

// Reads through the same DayRange::everything() as the summary, so both reports work from the same
// selection of rows for a given company and period.
PaymentDetailData readPaymentDetail(data::sql::Connection& db, const QString& dataFolder, int coyCode,
                                    const PaymentPeriod& period)
{
    return paymentDetailOf(readDayRows(db, coyCode, DayRange::everything(period)),
                           shell::CompanyControl(dataFolder).businessName(coyCode), platform::appClock().now());
}

namespace {

// The height of one text line in the detail report, in millimetres, on which its bands and offsets
// are based.
constexpr double kDetailLine = 5.0;

// One column of the page: the field it shows, its left edge and width in millimetres, and its
// alignment.
struct DetailColumn {
    const char* field;
    double x, w;
    report::Align align;
};
// The last column ends at 232 + 45 = 277, which is the 297 page width less 10 on each side. A
// wider column must take its space from another.
const DetailColumn kDetailColumns[] = {
    {"NUMBER", 0, 26, report::Align::Left},      {"DATE", 26, 30, report::Align::Left},      {"CASHIER", 58, 40, report::Align::Left},
    {"TENDERED", 100, 30, report::Align::Right}, {"CASHOUT", 134, 28, report::Align::Right}, {"CHANGE", 166, 28, report::Align::Right},
    {"REFUND", 198, 30, report::Align::Right},   {"NET", 232, 45, report::Align::Right},
};
// From TENDERED on, positions and widths equal those of kDetailColumns, so float figures line up
// under the same captions. The first 100 mm hold four narrower columns instead of three.
const DetailColumn kDetailFloatColumns[] = {
    {"DATE", 0, 24, report::Align::Left},        {"CASHFLOAT", 24, 24, report::Align::Right}, {"CASHIN", 48, 24, report::Align::Right},
    {"CASHIER", 76, 22, report::Align::Left},    {"TENDERED", 100, 30, report::Align::Right}, {"CASHOUT", 134, 28, report::Align::Right},
    {"CHANGE", 166, 28, report::Align::Right},   {"REFUND", 198, 30, report::Align::Right},   {"NET", 232, 45, report::Align::Right},
};

template <size_t N>
QStringList detailFields(const DetailColumn (&columns)[N])
{
    // Fields come out in column order, and addRow() fills them by position, so reordering a column
    // array means reordering the values of its rows as well.
    QStringList names;
    for (const DetailColumn& c : columns)
        names << QString::fromLatin1(c.field);
    return names;
}

// Cells are placed by field name, so their order doesn't matter. A column without a cell stays
// blank, and a name that matches no column adds nothing.
template <size_t N>
void addDetailCells(report::Band& band, const DetailColumn (&columns)[N], const QString& prefix,
                    const std::vector<std::pair<const char*, QString>>& cells, const report::FontSpec& font)
{
    for (const auto& [field, text] : cells)
        for (const DetailColumn& c : columns)
            if (QLatin1String(c.field) == QLatin1String(field))
                band.add(report::Item::label(prefix + QString::fromLatin1(field), {c.x, 0, c.w, kDetailLine}, text,
                                             font, c.align));
}

} // namespace

report::PageList layOutPaymentDetail(const PaymentDetailData& d)
{
    using namespace report;
    Report r;
    r.title = QString::fromUtf8(reportDialog(QStringLiteral("TSaleTypeSumDia")).reportTitle);
    r.page = PageSetup::custom(297, 210, 10, 10, 10, 10);
    r.printTime = d.printed;
    const double w = r.page.printableWidth();
    const FontSpec plain = FontSpec::arial(9);
    const FontSpec bold = FontSpec::arial(9, true);
    FontSpec boldUnder = bold;
    boldUnder.underline = true;

    Band& title = r.addTitle(kDetailLine * 3);
    title.add(Item::label(QStringLiteral("title"), {0, 0, w, kDetailLine * 1.4}, PaymentTypeText::DetailTitle + d.busName,
                          FontSpec::arial(12, true), Align::Centre));
    title.add(Item::label(QStringLiteral("period"), {0, kDetailLine * 1.6, w, kDetailLine}, periodHeading(d.period),
                          FontSpec::arial(10), Align::Centre));
    Band& columns = r.addColumnHeader(kDetailLine * 1.4);
    const std::pair<const char*, const char*> captions[] = {
        {"NUMBER", "Transaction No."}, {"CASHIER", "Cashier"}, {"TENDERED", "Total tendered"}, {"CASHOUT", "Cash out"},
        {"CHANGE", "Change"},          {"REFUND", "Refunds"},  {"NET", "Net pay amount"},
    };
    // Each caption takes its place and alignment from the column of the same name, so moving a
    // column moves its heading too.
    for (const auto& [field, caption] : captions)
        addDetailCells(columns, kDetailColumns, QStringLiteral("col"), {{field, QString::fromLatin1(caption)}},
                       boldUnder);

    // A source with a single row, so the master band of height 0 occurs once. It serves to carry
    // the float and section bands as its sub-details.
    auto company = std::make_shared<MemoryDataSource>(QStringList{QStringLiteral("BUSNAME")});
    company->addRow({d.busName});
    Band& master = r.setDetail(company, 0);
    master.name = QStringLiteral("company");

    if (!d.floats.empty()) {
        // "Float :" before each cashier's run, "Float balances :" after it.
        auto rows = std::make_shared<MemoryDataSource>(detailFields(kDetailFloatColumns) << QStringLiteral("RUN"));
        int run = 0;
        for (size_t i = 0; i < d.floats.size(); ++i) {
            const AuditFloatRow& f = d.floats[i];
            // Runs are numbered from 0 and change with the cashier, so that a number is also the
            // index of the run's entry in floatBalances. Cashiers A, A, B, A get 0, 0, 1, 2.
            if (i > 0 && d.floats[i - 1].cashier != f.cashier)
                ++run;
            rows->addRow({reportDayText(f.date), reportAmount(f.cashFloat), reportAmount(f.cashIn), f.cashier,
                          reportAmount(f.tendered), reportAmount(f.cashOut), reportAmount(f.change),
                          reportAmount(f.totRefunds), reportAmount(f.inTill()), run});
        }
        DataBand& sec = r.detail.addSubDetail(QStringLiteral("floatRow"), rows, kDetailLine);
        for (const DetailColumn& c : kDetailFloatColumns)
            sec.band.add(Item::dataField(QStringLiteral("float") + QString::fromLatin1(c.field), {c.x, 0, c.w, kDetailLine},
                                         QString::fromLatin1(c.field), {}, plain, c.align));
        // Grouping by RUN prints one heading and one balance footer per run, even when the same
        // cashier comes back later.
        Group& g = sec.addGroup(QStringLiteral("cashier"), QStringLiteral("RUN"));
        Band head(QStringLiteral("floatHeading"), BandKind::GroupHeader, kDetailLine * 2.4);
        head.add(Item::label(QStringLiteral("floatHeadingText"), {0, 0, 60, kDetailLine}, PaymentTypeText::FloatHeading,
                             bold));
        head.add(Item::label(QStringLiteral("floatAmountCaption"), {24, kDetailLine * 1.2, 24, kDetailLine},
                             QStringLiteral("Float amount"), bold, Align::Right));
        head.add(Item::label(QStringLiteral("cashInCaption"), {48, kDetailLine * 1.2, 24, kDetailLine},
                             QStringLiteral("Cash in"), bold, Align::Right));
        g.header = head;
        Band foot(QStringLiteral("floatBalances"), BandKind::GroupFooter, kDetailLine * 1.4);
        foot.add(Item::label(QStringLiteral("floatBalancesCaption"), {0, 0, 24, kDetailLine},
                             PaymentTypeText::FloatBalances, bold));
        // Makes a footer function for one figure. It looks up the run when the footer prints, not
        // now, and holds its own copy of the balances. A run number outside the list prints as
        // blank.
        const auto balance = [balances = d.floatBalances](std::function<double(const AuditFloatFooter&)> member) {
            return [balances, member](const PrintContext& c) -> QVariant {
                const int i = c.value(QStringLiteral("RUN")).toInt();
                return i >= 0 && size_t(i) < balances.size() ? reportAmount(member(balances[size_t(i)])) : QString();
            };
        };
        const std::pair<const char*, std::function<double(const AuditFloatFooter&)>> sums[] = {
            {"CASHFLOAT", [](const AuditFloatFooter& f) { return f.cashFloat; }},
            {"CASHIN", [](const AuditFloatFooter& f) { return f.cashIn; }},
            {"TENDERED", [](const AuditFloatFooter& f) { return f.tendered; }},
            {"CASHOUT", [](const AuditFloatFooter& f) { return f.cashOut; }},
            {"CHANGE", [](const AuditFloatFooter& f) { return f.change; }},
            {"REFUND", [](const AuditFloatFooter& f) { return f.totRefunds; }},
            {"NET", [](const AuditFloatFooter& f) { return f.inTill; }},
        };
        // Footer figures take the place of the float column with the same name, so they stand
        // directly below the amounts they total.
        for (const auto& [field, member] : sums)
            for (const DetailColumn& c : kDetailFloatColumns)
                if (QLatin1String(c.field) == QLatin1String(field))
                    foot.add(Item::computed(QStringLiteral("floatBalances") + QString::fromLatin1(field),
                                            {c.x, 0, c.w, kDetailLine}, balance(member), {}, bold, c.align));
        g.footer = foot;
    }

    for (const PaymentDetailSection& s : d.sections) {
        auto rows = std::make_shared<MemoryDataSource>(detailFields(kDetailColumns));
        // Coupon change goes through QString::number() and not reportAmount(), so 2.5 prints as
        // "2.5" and zero as "0". Sections without change print an empty cell.
        const bool plainChange = s.kind == PaymentSectionKind::Coupons;
        for (const PaymentDetailRow& row : s.rows)
            rows->addRow({row.number, reportDayText(row.date), row.cashier, reportAmount(row.tendered),
                          reportAmount(row.cashOut),
                          !s.hasChange ? QString() : plainChange ? QString::number(row.change) : reportAmount(row.change),
                          reportAmount(row.refund), reportAmount(row.net)});
        // The section's key starts each name here and below, which keeps the bands and items of
        // different sections apart in the one report.
        DataBand& sec = r.detail.addSubDetail(s.key + QStringLiteral("Row"), rows, kDetailLine);
        for (const DetailColumn& c : kDetailColumns)
            sec.band.add(Item::dataField(s.key + QString::fromLatin1(c.field), {c.x, 0, c.w, kDetailLine},
                                         QString::fromLatin1(c.field), {}, plain, c.align));
        Band head(s.key + QStringLiteral("Heading"), BandKind::Detail, kDetailLine * 1.4);
        head.add(Item::label(s.key + QStringLiteral("HeadingText"), {0, 0, w, kDetailLine}, s.heading, bold));
        sec.header = head;
        Band foot(s.key + QStringLiteral("Footer"), BandKind::Detail, kDetailLine * 1.4);
        std::vector<std::pair<const char*, QString>> cells = {{"TENDERED", reportAmount(s.tendered)},
                                                              {"CASHOUT", reportAmount(s.cashOut)},
                                                              {"REFUND", reportAmount(s.refunds)}};
        // Leaving a cell out leaves that footer column blank, which differs from printing a zero:
        // cards have no change figure and coupons no net.
        if (s.hasChange)
            cells.push_back({"CHANGE", reportAmount(s.change)});
        if (s.net)
            cells.push_back({"NET", reportAmount(*s.net)});
        addDetailCells(foot, kDetailColumns, s.key + QStringLiteral("Footer"), cells, bold);
        sec.footer = foot;
    }

    // An empty period prints the title and the column headings only.
    Band& closing = r.addSummary(0);
    closing.name = QStringLiteral("closing");
    closing.visible = !d.floats.empty() || !d.sections.empty();
    double y = kDetailLine;
    // Adds one closing line and moves y down 6.5 mm, so the order of the calls is the order on the
    // page. Without an amount only the caption prints, as for the heading line. Amounts share the
    // position and width of the NET column.
    const auto line = [&](const char* name, const QString& caption, std::optional<double> amount, bool strong,
                          double x = 100) {
        const FontSpec f = strong ? bold : plain;
        closing.add(Item::label(QString::fromLatin1(name) + QStringLiteral("Caption"), {x, y, 130, kDetailLine}, caption,
                                f));
        if (amount)
            closing.add(Item::label(QString::fromLatin1(name), {232, y, 45, kDetailLine}, reportAmount(*amount), f,
                                    Align::Right));
        y += kDetailLine * 1.3;
    };
    line("payments", QStringLiteral("Non-EFT-POS/Credit Card payments :"), std::nullopt, true);
    line("cashInclFloats", QStringLiteral("Cash (incl. current floats) :"), d.cashInclFloats(), false);
    line("cashExclFloats", QStringLiteral("Cash (excl. current floats) :"), d.cashNet, false);
    line("totalCheques", QStringLiteral("Total cheques :"), d.dTotCheq, false);
    line("totalTravellers", QStringLiteral("Total travelers cheques :"), d.dTotTC, false);
    // The sections keep EFTPOS and credit cards apart, so they are joined only here, for the
    // combined line.
    line("totalCards", QStringLiteral("Total EFTPOS and credit cards :"), d.dTotEFT + d.dTotCC, false);
    line("totalInclFloat", QStringLiteral("Total payments (incl current float) : "), d.totalInclFloat(), true);
    line("totalExclFloat", QStringLiteral("(excl current float)"), d.totalExclFloat(), true, 150);
    // A 5 mm gap and eight lines of 6.5 mm come to 57 mm. The height must be set after the last
    // line() call, or later lines would fall outside the band.
    closing.heightMm = y;
    return layoutReport(r);
}

} // namespace brindle::endofday
