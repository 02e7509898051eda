#include "endofday/PaymentTypeReport.h"

#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "endofday/ReportDialogs.h"
#include "endofday/ReportFrame.h"
#include "endofday/SaleTypes.h"
#include "platform/Clock.h"
#include "pos/SaleRecords.h"
#include "report/ReportLayout.h"
#include "report/ReportModel.h"
#include "report/ReportDataSource.h"
#include "shell/CompanyControl.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace brindle::endofday {

QString periodDateLine(const QString& column, const PaymentPeriod& period)
{
    if (period.range)
        return QStringLiteral("AND (%1 BETWEEN :BegDate AND :EndDate)").arg(column);
    return QStringLiteral("AND %1 =:BegDate").arg(column);
}

void addPeriodParams(std::vector<std::pair<QString, QVariant>>& params, const PaymentPeriod& period)
{
    params.emplace_back(QStringLiteral("BegDate"), reportDate(period.from));
    if (period.range)
        params.emplace_back(QStringLiteral("EndDate"), reportDate(period.to));
}

QString periodHeading(const PaymentPeriod& period)
{
    if (!period.range)
        return PaymentTypeText::SalesOn + reportLongDayText(period.from);
    return PaymentTypeText::SalesBetween + reportLongDayText(period.from) + QStringLiteral("  and  ")
        + reportLongDayText(period.to);
}

namespace {

// One summary statement: its select, the company condition (as number, or
// as text for Receipt.dbf), further conditions, then the date line.
DayStatement summaryStatement(const char* name, const QString& select, bool textCompany, int coyCode,
                              const QString& dateColumn, const PaymentPeriod& period,
                              const std::vector<std::pair<QString, QVariant>>& conditions = {},
                              const QStringList& conditionLines = {})
{
    DayStatement s{QString::fromLatin1(name), {select}, {}};
    if (textCompany) {
        s.lines << QStringLiteral("WHERE COYCODE =:sCoyCode");
        s.params.emplace_back(QStringLiteral("sCoyCode"), QString::number(coyCode));
    } else {
        s.lines << QStringLiteral("WHERE COYCODE =:iCoyCode");
        s.params.emplace_back(QStringLiteral("iCoyCode"), coyCode);
    }
    s.lines << conditionLines << periodDateLine(dateColumn, period);
    for (const auto& c : conditions)
        s.params.push_back(c);
    addPeriodParams(s.params, period);
    return s;
}

} // namespace

std::vector<DayStatement> paymentSummaryStatements(int coyCode, const PaymentPeriod& p)
{
    const QString docketSum = QStringLiteral("SELECT SUM(TENDERED) FROM CSHSALES");
    const QString slip = QStringLiteral("SLIPDATE");
    const auto byType = [&](const char* name, const char* param, const QString& type) {
        const QString par = QString::fromLatin1(param);
        return summaryStatement(name, docketSum, false, coyCode, slip, p, {{par, type}},
                                {QStringLiteral("AND SALETYPE =:") + par});
    };
    return {
        summaryStatement("coupons", QStringLiteral("SELECT SUM(COUPON) FROM RECEIPT"), true, coyCode,
                         QStringLiteral("RECDATE"), p),
        summaryStatement("cash", docketSum, false, coyCode, slip, p, {{QStringLiteral("sCash"), pos::SaleType::Cash}},
                         {QStringLiteral("AND UPPER(SALETYPE) =:sCash")}),
        summaryStatement("cashEftpos", QStringLiteral("SELECT SUM(TENDERED), SUM(CASHIN) FROM CSHSALES"), false,
                         coyCode, slip, p, {{QStringLiteral("sCashEFTPOS"), pos::SaleType::CashEftpos}},
                         {QStringLiteral("AND SALETYPE =:sCashEFTPOS")}),
        byType("eftpos", "sEFTPOS", pos::SaleType::Eftpos),
        byType("creditCard", "sCCType", pos::SaleType::CreditCard),
        byType("cheques", "sCheque", chequeSaleType()),
        byType("travCheques", "sTrav_Cheque", travellersChequeSaleType()),
        summaryStatement("cashOut", QStringLiteral("SELECT SUM(CASHOUT) FROM CSHSALES"), false, coyCode, slip, p),
        summaryStatement("change", QStringLiteral("SELECT SUM(CHANGE) FROM CSHSALES"), false, coyCode, slip, p),
        summaryStatement("offline", QStringLiteral("SELECT SUM(CC3) FROM RECEIPT"), true, coyCode,
                         QStringLiteral("RECDATE"), p, {{QStringLiteral("sManEFT"), offlineCardName()}},
                         {QStringLiteral("AND CC3NAME =:sManEFT")}),
        summaryStatement("payOuts", QStringLiteral("SELECT SUM(NETPRICE) FROM SALESDET"), false, coyCode,
                         QStringLiteral("SALEDATE"), p, {{QStringLiteral("sMatCode"), payOutLineCode()}},
                         {QStringLiteral("AND MATCODE =:sMatCode")}),
    };
}

PaymentSummaryData readPaymentSummary(data::sql::Connection& db, const QString& dataFolder, int coyCode,
                                      const PaymentPeriod& period)
{
    PaymentSummaryData d;
    d.busName = shell::CompanyControl(dataFolder).businessName(coyCode);
    d.period = period;
    d.printed = platform::appClock().now();
    data::sql::Query q(db);
    for (const DayStatement& s : paymentSummaryStatements(coyCode, period)) {
        openStatement(q, s);
        // A sum over no rows is NULL, read as 0.
        const double first = q.eof() ? 0 : q.fieldValue(0).toDouble();
        const double second = q.eof() || s.name != QLatin1String("cashEftpos") ? 0 : q.fieldValue(1).toDouble();
        q.close();
        const QString& n = s.name;
        if (n == QLatin1String("coupons"))
            d.dCouponAmt = first;
        else if (n == QLatin1String("cash"))
            d.dCashin += first;
        else if (n == QLatin1String("cashEftpos")) {
            // The cash part to cash, the rest to EFTPOS.
            d.dCashin += second;
            d.dTotEFTPOS += first - second;
        } else if (n == QLatin1String("eftpos"))
            d.dTotEFTPOS += first;
        else if (n == QLatin1String("creditCard"))
            d.dTotCrCard = first;
        else if (n == QLatin1String("cheques"))
            d.dCheques = first;
        else if (n == QLatin1String("travCheques"))
            d.dTravChq = first;
        else if (n == QLatin1String("cashOut"))
            d.dCashOut = first;
        else if (n == QLatin1String("change"))
            d.dChange = first;
        else if (n == QLatin1String("offline"))
            d.dOffline = first;
        else if (n == QLatin1String("payOuts"))
            d.payOuts = first;
    }
    return d;
}

namespace {
constexpr double kPaymentSummaryLine = 5.0;
}

report::PageList layOutPaymentSummary(const PaymentSummaryData& d)
{
    using namespace report;
    Report r;
    r.title = QString::fromUtf8(reportDialog(QStringLiteral("TSaleTypeSumDia")).reportTitle);
    r.page = PageSetup::custom(80, 297, 10, 0, 0, 10);
    r.printTime = d.printed;
    const double w = r.page.printableWidth();
    const FontSpec plain = FontSpec::arial(9);
    const FontSpec bold = FontSpec::arial(9, true);

    Band& header = r.addPageHeader(kPaymentSummaryLine);
    header.add(Item::label(QStringLiteral("printedOn"), {0, 0, w, kPaymentSummaryLine},
                           QStringLiteral("Printed on : ") + reportShortDateText(d.printed.date()), plain));

    Band& title = r.addTitle(kPaymentSummaryLine * 4);
    Item busName = Item::label(QStringLiteral("title"), {0, 0, w, kPaymentSummaryLine},
                               PaymentTypeText::SummaryTitle + d.busName, bold, Align::Centre);
    busName.wordWrap = busName.stretch = true;
    title.add(busName);
    Item when = Item::label(QStringLiteral("period"), {0, kPaymentSummaryLine * 2, w, kPaymentSummaryLine},
                            periodHeading(d.period), plain, Align::Centre);
    when.wordWrap = when.stretch = true;
    title.add(when);

    struct SummaryLine {
        const char* name;
        const char* caption;
        double amount;
        bool bold;
    };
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
    Band& detail = r.setDetail(nullptr, 0);
    detail.name = QStringLiteral("figures");
    double y = 0;
    for (const SummaryLine& l : lines) {
        const QString name = QString::fromLatin1(l.name);
        detail.add(Item::label(name + QStringLiteral("Caption"), {0, y, w * 0.65, kPaymentSummaryLine},
                               QString::fromLatin1(l.caption), l.bold ? bold : plain));
        detail.add(Item::label(name, {w * 0.65, y, w * 0.35, kPaymentSummaryLine}, reportAmount(l.amount),
                               l.bold ? bold : plain, Align::Right));
        y += kPaymentSummaryLine * 1.2;
    }
    detail.heightMm = y;
    return layoutReport(r);
}

// --- the detail report ------------------------------------------------------

namespace {

DayStatement detailDocketStatement(const char* name, int coyCode, const PaymentPeriod& p, const QStringList& conditions,
                                   const std::vector<std::pair<QString, QVariant>>& params,
                                   const QString& select = QStringLiteral("SELECT * FROM CSHSALES"),
                                   bool ordered = true)
{
    DayStatement s = summaryStatement(name, select, false, coyCode, QStringLiteral("SLIPDATE"), p, params, conditions);
    if (ordered)
        s.lines << QStringLiteral("ORDER BY SLIPDATE");
    return s;
}

struct DetailSectionSpec {
    PaymentSectionKind kind;
    const char* key;
    const char* heading;
};
const DetailSectionSpec kDetailSections[] = {
    {PaymentSectionKind::Cash, "cash", "Sales with cash component :"},
    {PaymentSectionKind::Cheques, "cheque", "Cheques :"},
    {PaymentSectionKind::Travellers, "travellers", "Travelers cheques :"},
    {PaymentSectionKind::Eftpos, "eftpos", "EFTPOS payments"},
    {PaymentSectionKind::CreditCards, "creditCard", "Credit Cards:"},
    {PaymentSectionKind::Coupons, "coupon", "Coupons and cash/coupons combined"},
};

double detailNumber(data::sql::Query& q, const char* field)
{
    return q.field(QString::fromLatin1(field)).asFloat();
}

} // namespace

std::vector<DayStatement> paymentDetailStatements(int coyCode, const PaymentPeriod& p)
{
    DayStatement floats = summaryStatement("floats", QStringLiteral("SELECT * FROM JXFLOAT"), false, coyCode,
                                           QStringLiteral("FLOATDATE"), p);
    floats.lines << QStringLiteral("ORDER BY FLOATDATE");
    DayStatement cards = summaryStatement("creditCard", QStringLiteral("SELECT * FROM RECEIPT"), true, coyCode,
                                          QStringLiteral("RECDATE"), p);
    cards.lines << QStringLiteral("AND CC1 <>:dCashIn") << QStringLiteral("ORDER BY RECDATE");
    cards.params.emplace_back(QStringLiteral("dCashIn"), 0.0);
    const QStringList coupons = couponSaleTypes();   // coupons alone, then with cash
    return {
        floats,
        detailDocketStatement("refunds", coyCode, p, {QStringLiteral("AND SALETYPE =:sRefund")},
                              {{QStringLiteral("sRefund"), refundSaleType()}},
                              QStringLiteral("SELECT SUM(CASHIN) FROM CSHSALES"), false),
        detailDocketStatement("cash", coyCode, p, {QStringLiteral("AND CASHIN <>:dCashIn")},
                              {{QStringLiteral("dCashIn"), 0.0}}),
        detailDocketStatement("cheque", coyCode, p, {QStringLiteral("AND SALETYPE =:sType")},
                              {{QStringLiteral("sType"), chequeSaleType()}}),
        detailDocketStatement("travellers", coyCode, p, {QStringLiteral("AND SALETYPE =:sType")},
                              {{QStringLiteral("sType"), travellersChequeSaleType()}}),
        detailDocketStatement("eftpos", coyCode, p, {QStringLiteral("AND SALETYPE =:sEFTPOS")},
                              {{QStringLiteral("sEFTPOS"), pos::SaleType::Eftpos}}),
        cards,
        detailDocketStatement("coupon", coyCode, p,
                              {QStringLiteral("AND (SALETYPE =:sCoupon OR SALETYPE =:sCashCoupon)")},
                              {{QStringLiteral("sCoupon"), coupons.value(0)},
                               {QStringLiteral("sCashCoupon"), coupons.value(1)}}),
    };
}

const PaymentDetailSection* PaymentDetailData::section(PaymentSectionKind kind) const
{
    for (const PaymentDetailSection& s : sections)
        if (s.kind == kind)
            return &s;
    return nullptr;
}

double PaymentDetailData::floatAmounts() const
{
    return floatBalances.empty() ? 0 : floatBalances.back().cashFloat;
}

double PaymentDetailData::floatNet() const
{
    return floatBalances.empty() ? 0 : floatBalances.back().net();
}

PaymentDetailData readPaymentDetail(data::sql::Connection& db, const QString& dataFolder, int coyCode,
                                    const PaymentPeriod& period)
{
    PaymentDetailData d;
    d.busName = shell::CompanyControl(dataFolder).businessName(coyCode);
    d.period = period;
    d.printed = platform::appClock().now();
    data::sql::Query q(db);
    data::sql::Query look(db);
    for (const DayStatement& s : paymentDetailStatements(coyCode, period)) {
        openStatement(q, s);
        const QString& n = s.name;
        if (n == QLatin1String("floats")) {
            readFloatRuns(q, d.floats, d.floatBalances);
            q.close();
            continue;
        }
        if (n == QLatin1String("refunds")) {
            d.dTotRefunds = q.eof() ? 0 : q.fieldValue(0).toDouble();
            q.close();
            continue;
        }
        const auto* spec = std::find_if(std::begin(kDetailSections), std::end(kDetailSections),
                                        [&](const DetailSectionSpec& k) { return n == QLatin1String(k.key); });
        PaymentDetailSection sec{spec->kind, n, QString::fromUtf8(spec->heading), {}, 0, 0, 0, 0, std::nullopt, true};
        double cashInSum = 0, netAmtSum = 0;
        const bool cards = spec->kind == PaymentSectionKind::CreditCards;
        sec.hasChange = !cards;
        for (q.first(); !q.eof(); q.next()) {
            PaymentDetailRow r;
            if (cards) {
                r.number = q.field(QStringLiteral("RECEIPTNO")).asString().trimmed();
                r.date = q.field(QStringLiteral("RECDATE")).asDate();
                r.tendered = detailNumber(q, "CC1");
                r.cashOut = detailNumber(q, "CASHOUT");
                r.refund = r.tendered < 0 ? -r.tendered : 0;
                r.net = r.tendered - r.cashOut;
                bool whole = false;
                const int slip = r.number.toInt(&whole);
                if (whole) {
                    openStatement(look, {QStringLiteral("cashier"),
                                         {QStringLiteral("SELECT CASHIER FROM CSHSALES"),
                                          QStringLiteral("WHERE COYCODE =:iCoyCode"),
                                          QStringLiteral("AND SLIPNO =:dReceiptNo")},
                                         {{QStringLiteral("iCoyCode"), coyCode}, {QStringLiteral("dReceiptNo"), slip}}});
                    if (!look.eof())
                        r.cashier = look.field(QStringLiteral("CASHIER")).asString().trimmed();
                    look.close();
                }
            } else {
                r.number = pos::docketNumberText(detailNumber(q, "SLIPNO"));
                r.date = q.field(QStringLiteral("SLIPDATE")).asDate();
                r.cashier = q.field(QStringLiteral("CASHIER")).asString().trimmed();
                r.tendered = detailNumber(q, "TENDERED");
                r.cashOut = detailNumber(q, "CASHOUT");
                r.change = detailNumber(q, "CHANGE");
                const double netAmt = detailNumber(q, "NETAMT");
                const double cashIn = detailNumber(q, "CASHIN");
                r.refund = netAmt < 0 ? -netAmt : 0;
                cashInSum += cashIn;
                netAmtSum += netAmt;
                switch (spec->kind) {
                case PaymentSectionKind::Cash: r.net = cashIn - (r.change + r.cashOut + r.refund); break;
                case PaymentSectionKind::Cheques:
                case PaymentSectionKind::Travellers: r.net = netAmt; break;
                default: r.net = r.tendered - cashIn; break;
                }
            }
            sec.tendered += r.tendered;
            sec.cashOut += r.cashOut;
            sec.change += r.change;
            sec.refunds += r.refund;
            sec.rows.push_back(r);
        }
        q.close();
        if (sec.rows.empty())
            continue;
        switch (spec->kind) {
        case PaymentSectionKind::Cash:
            sec.net = cashInSum - (sec.cashOut + sec.change + sec.refunds);
            d.cashNet = *sec.net;
            break;
        case PaymentSectionKind::Cheques:
            sec.net = netAmtSum;
            d.dTotCheq = sec.tendered;
            break;
        case PaymentSectionKind::Travellers:
            sec.net = netAmtSum;
            d.dTotTC = sec.tendered;
            break;
        case PaymentSectionKind::Eftpos:
            sec.net = sec.tendered - (cashInSum - sec.change - sec.cashOut);
            d.dTotEFT = *sec.net;
            break;
        case PaymentSectionKind::CreditCards:
            sec.net = sec.tendered - sec.cashOut;
            d.dTotCC = *sec.net;
            break;
        case PaymentSectionKind::Coupons: break;
        }
        d.sections.push_back(std::move(sec));
    }
    return d;
}

namespace {

constexpr double kDetailLine = 5.0;

struct DetailColumn {
    const char* field;
    double x, w;
    report::Align align;
};
const DetailColumn kDetailColumns[] = {
    {"NUMBER", 0, 26, report::Align::Left},      {"DATE", 26, 30, report::Align::Left},      {"CASHIER", 58, 40, report::Align::Left},
    {"TENDERED", 100, 30, report::Align::Right}, {"CASHOUT", 134, 28, report::Align::Right}, {"CHANGE", 166, 28, report::Align::Right},
    {"REFUND", 198, 30, report::Align::Right},   {"NET", 232, 45, report::Align::Right},
};
const DetailColumn kDetailFloatColumns[] = {
    {"DATE", 0, 24, report::Align::Left},        {"CASHFLOAT", 24, 24, report::Align::Right}, {"CASHIN", 48, 24, report::Align::Right},
    {"CASHIER", 76, 22, report::Align::Left},    {"TENDERED", 100, 30, report::Align::Right}, {"CASHOUT", 134, 28, report::Align::Right},
    {"CHANGE", 166, 28, report::Align::Right},   {"REFUND", 198, 30, report::Align::Right},   {"NET", 232, 45, report::Align::Right},
};

template <size_t N>
QStringList detailFields(const DetailColumn (&columns)[N])
{
    QStringList names;
    for (const DetailColumn& c : columns)
        names << QString::fromLatin1(c.field);
    return names;
}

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
    for (const auto& [field, caption] : captions)
        addDetailCells(columns, kDetailColumns, QStringLiteral("col"), {{field, QString::fromLatin1(caption)}},
                       boldUnder);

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
            if (i > 0 && d.floats[i - 1].cashier != f.cashier)
                ++run;
            rows->addRow({reportDayText(f.date), reportAmount(f.cashFloat), reportAmount(f.cashIn), f.cashier,
                          reportAmount(f.tendered), reportAmount(f.cashOut), reportAmount(f.change),
                          reportAmount(f.totRefunds), reportAmount(f.net()), run});
        }
        DataBand& sec = r.detail.addSubDetail(QStringLiteral("floatRow"), rows, kDetailLine);
        for (const DetailColumn& c : kDetailFloatColumns)
            sec.band.add(Item::dataField(QStringLiteral("float") + QString::fromLatin1(c.field), {c.x, 0, c.w, kDetailLine},
                                         QString::fromLatin1(c.field), {}, plain, c.align));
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
            {"NET", [](const AuditFloatFooter& f) { return f.net(); }},
        };
        for (const auto& [field, member] : sums)
            for (const DetailColumn& c : kDetailFloatColumns)
                if (QLatin1String(c.field) == QLatin1String(field))
                    foot.add(Item::computed(QStringLiteral("floatBalances") + QString::fromLatin1(field),
                                            {c.x, 0, c.w, kDetailLine}, balance(member), {}, bold, c.align));
        g.footer = foot;
    }

    for (const PaymentDetailSection& s : d.sections) {
        auto rows = std::make_shared<MemoryDataSource>(detailFields(kDetailColumns));
        const bool plainChange = s.kind == PaymentSectionKind::Coupons;
        for (const PaymentDetailRow& row : s.rows)
            rows->addRow({row.number, reportDayText(row.date), row.cashier, reportAmount(row.tendered),
                          reportAmount(row.cashOut),
                          !s.hasChange ? QString() : plainChange ? QString::number(row.change) : reportAmount(row.change),
                          reportAmount(row.refund), reportAmount(row.net)});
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
    line("totalCards", QStringLiteral("Total EFTPOS and credit cards :"), d.dTotEFT + d.dTotCC, false);
    line("totalInclFloat", QStringLiteral("Total payments (incl current float) : "), d.totalInclFloat(), true);
    line("totalExclFloat", QStringLiteral("(excl current float)"), d.totalExclFloat(), true, 150);
    closing.heightMm = y;
    return layoutReport(r);
}

} // namespace brindle::endofday
