#include "endofday/AuditReport.h"

#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "endofday/Amounts.h"
#include "platform/Clock.h"
#include "pos/SaleRecords.h"
#include "report/ReportDataSource.h"
#include "report/ReportLayout.h"
#include "report/ReportModel.h"
#include "shell/CompanyControl.h"

#include <memory>

namespace brindle::endofday {

namespace {

using Params = std::vector<std::pair<QString, QVariant>>;

// "(SALETYPE =:sType0 OR SALETYPE =:sType1 ...)" with its parameters, for
// the types the sale-type table puts in a section.
QString typeCondition(AuditSection section, const QString& qualifier, Params& params)
{
    QStringList terms;
    const QStringList types = saleTypesIn(section);
    for (int i = 0; i < types.size(); ++i) {
        const QString name = QStringLiteral("sType%1").arg(i);
        terms << qualifier + QStringLiteral("SALETYPE =:") + name;
        params.emplace_back(name, types[i]);
    }
    return QStringLiteral("AND (") + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

DayStatement dockets(const QString& name, int coyCode, const QDate& day, const QString& condition, Params params,
                     bool unbankedOnly)
{
    params.emplace_back(QStringLiteral("iCoyCode"), coyCode);
    params.emplace_back(QStringLiteral("BegDate"), day);
    QStringList lines = {QStringLiteral("SELECT * FROM CSHSALES"), QStringLiteral("WHERE COYCODE =:iCoyCode"), condition,
                         QStringLiteral("AND SLIPDATE =:BegDate")};
    if (unbankedOnly) {
        lines << QStringLiteral("AND BANKED =:iBanked");
        params.emplace_back(QStringLiteral("iBanked"), 0);
    }
    lines << QStringLiteral("ORDER BY SLIPDATE, SLIPNO");
    return {name, lines, params};
}

} // namespace

std::vector<DayStatement> auditStatements(int coyCode, const QDate& day)
{
    const QVariant sCoy(QString::number(coyCode));
    Params eftpos, mobile, coupons;
    const QString eftposTypes = typeCondition(AuditSection::Eftpos, {}, eftpos);
    const QString mobileTypes = typeCondition(AuditSection::Mobile, {}, mobile);
    const QString couponTypes = typeCondition(AuditSection::Coupons, QStringLiteral("C."), coupons);
    coupons.insert(coupons.end(), {{"sCoyCode", sCoy}, {"BegDate", day}});
    return {
        {QStringLiteral("floats"),
         {QStringLiteral("SELECT * FROM JXFLOAT"), QStringLiteral("WHERE COYCODE =:iCoyCode"),
          QStringLiteral("AND DEPOSITED =:iDeposited"), QStringLiteral("AND FLOATDATE =:Begdate"),
          QStringLiteral("ORDER BY CASHIER, FLOATDATE")},
         {{"iCoyCode", coyCode}, {"iDeposited", 0}, {"Begdate", day}}},
        // Cash refunds are listed with the cash: the payment-method screen
        // writes no CASHIN for the cash it hands back.
        dockets(QStringLiteral("cash"), coyCode, day, QStringLiteral("AND (CASHIN <>:dCashIn OR SALETYPE =:sRefund)"),
                {{"dCashIn", 0.0}, {"sRefund", refundSaleType()}}, false),
        dockets(QStringLiteral("cheques"), coyCode, day, QStringLiteral("AND SALETYPE =:sType"),
                {{"sType", chequeSaleType()}}, false),
        // The pay-outs are the counter's pay-out lines, with their docket.
        {QStringLiteral("payOuts"),
         {QStringLiteral("SELECT D.SLIPNO, D.SALEDATE, D.NETPRICE, C.CASHIER, C.TENDERED, C.CHANGE, C.NETAMT"),
          QStringLiteral("FROM SALESDET D, CSHSALES C"), QStringLiteral("WHERE D.COYCODE =:iCoyCode"),
          QStringLiteral("AND D.MATCODE =:sMatCode"), QStringLiteral("AND D.SALEDATE =:BegDate"),
          QStringLiteral("AND C.SLIPCOY = D.SLIPCOY"), QStringLiteral("ORDER BY D.SLIPNO")},
         {{"iCoyCode", coyCode}, {"sMatCode", payOutLineCode()}, {"BegDate", day}}},
        {QStringLiteral("eftposCoupons"),
         {QStringLiteral("SELECT SUM(COUPON) FROM RECEIPT"), QStringLiteral("WHERE COYCODE =:sCoyCode"),
          QStringLiteral("AND EFTPOS <>:dEFTPOS"), QStringLiteral("AND COUPON <>:dCoupon"),
          QStringLiteral("AND BANKED =:iBanked"), QStringLiteral("AND RECDATE =:BegDate")},
         {{"sCoyCode", sCoy}, {"dEFTPOS", 0.0}, {"dCoupon", 0.0}, {"iBanked", 0}, {"BegDate", day}}},
        dockets(QStringLiteral("eftpos"), coyCode, day, eftposTypes, eftpos, false),
        dockets(QStringLiteral("offline"), coyCode, day, QStringLiteral("AND SALETYPE =:sManEFTPOS"),
                {{"sManEFTPOS", saleTypesIn(AuditSection::Offline).value(0)}}, true),
        dockets(QStringLiteral("creditCards"), coyCode, day, QStringLiteral("AND SALETYPE =:sCCType"),
                {{"sCCType", saleTypesIn(AuditSection::CreditCards).value(0)}}, true),
        // A payment row joins its docket of the same company by the docket
        // number as text, as the counter writes it in RECEIPTNO.  The
        // docket's conditions all name the payment row, so the day's payment
        // rows are read first and each finds its docket through the tag of
        // its number (the condition on SLIPNO); the docket's company is
        // compared as text, so that no condition on its COYCODE tag (every
        // docket of the company) is taken to find it instead.
        {QStringLiteral("coupons"),
         {QStringLiteral("SELECT R.RECDATE, R.RECEIPTNO, R.COUPON, C.SLIPNO FROM RECEIPT R, CSHSALES C"),
          QStringLiteral("WHERE R.COYCODE =:sCoyCode"), QStringLiteral("AND CAST(C.COYCODE as SQL_char)= R.COYCODE"),
          QStringLiteral("AND CAST(C.SLIPNO as SQL_char)= R.RECEIPTNO"),
          QStringLiteral("AND C.SLIPNO = CAST(R.RECEIPTNO as SQL_DOUBLE)"), couponTypes,
          QStringLiteral("AND R.RECDATE =:BegDate"), QStringLiteral("ORDER BY R.RECDATE, C.SLIPNO")},
         coupons},
        dockets(QStringLiteral("mobile"), coyCode, day, mobileTypes, mobile, false),
    };
}

double AuditSummary::cashInclFloats() const { return floats + dTotCash - eftposCashOut - dPayOut; }
double AuditSummary::cashMinusFloats() const { return dTotCash - eftposCashOut - dPayOut - dCCOut; }
double AuditSummary::totalBankingInclFloat() const
{
    return floats - eftposCoupons + dTotCash + dTotCC + dTotMobEFT - eftposCashOut + dTotCheq + eftposNet - dPayOut;
}
double AuditSummary::totalBankingExclFloat() const
{
    return dTotCash - eftposCashOut + dTotCheq + dTotTC + dTotCC + dTotMobEFT + (eftposNet - eftposCoupons) - dPayOut;
}

const AuditSectionData* AuditData::section(AuditSection s) const
{
    for (const AuditSectionData& d : sections)
        if (d.section == s)
            return &d;
    return nullptr;
}

namespace {

double num(data::sql::Query& q, const char* field)
{
    return q.field(QString::fromLatin1(field)).asFloat();
}

// A docket row as the sections print it, its date and cash-out taken from
// the columns named; pay is worked out by the caller.
AuditRow docketRow(data::sql::Query& q, const char* dateField = "SLIPDATE", const char* cashOutField = "CASHOUT")
{
    AuditRow r;
    r.slipNo = pos::docketNumberText(num(q, "SLIPNO"));
    r.date = q.field(QString::fromLatin1(dateField)).asDate();
    r.cashier = q.field(QStringLiteral("CASHIER")).asString().trimmed();
    r.tendered = num(q, "TENDERED");
    r.cashOut = num(q, cashOutField);
    r.change = num(q, "CHANGE");
    const double net = num(q, "NETAMT");
    r.refund = net < 0 ? -net : 0;
    return r;
}

void addToFooter(AuditSectionData& s, const AuditRow& r)
{
    s.rows.push_back(r);
    s.tendered += r.tendered;
    s.cashOut += r.cashOut;
    s.change += r.change;
    s.refunds += r.refund;
}

} // namespace

void readFloatRuns(data::sql::Query& q, std::vector<AuditFloatRow>& rows, std::vector<AuditFloatFooter>& footers)
{
    AuditFloatFooter run;
    for (q.first(); !q.eof(); q.next()) {
        AuditFloatRow f;
        f.date = q.field(QStringLiteral("FLOATDATE")).asDate();
        f.cashier = q.field(QStringLiteral("CASHIER")).asString().trimmed();
        f.cashFloat = num(q, "CASHFLOAT");
        f.cashIn = num(q, "CASHIN");
        f.tendered = num(q, "TENDERED");
        f.cashOut = num(q, "CASHOUT");
        f.change = num(q, "CHANGE");
        f.totRefunds = num(q, "TOTREFUNDS");
        if (!rows.empty() && rows.back().cashier != f.cashier)
            footers.push_back(run);
        rows.push_back(f);
        run.cashier = f.cashier;
        run.cashFloat += f.cashFloat;
        run.cashIn += f.cashIn;
        run.tendered += f.tendered;
        run.cashOut += f.cashOut;
        run.change += f.change;
        run.totRefunds += f.totRefunds;
        run.inTill = run.tendered - (run.cashOut + run.change);
    }
    if (!rows.empty())
        footers.push_back(run);
}

AuditData readAudit(data::sql::Connection& db, const QString& dataFolder, int coyCode, const QDate& day)
{
    AuditData a;
    a.busName = shell::CompanyControl(dataFolder).businessName(coyCode);
    a.day = day;
    a.printed = platform::appClock().now();
    AuditSummary& m = a.summary;
    data::sql::Query q(db);
    double cashInSum = 0;   // SUM(CASHIN) of the section being read
    for (const DayStatement& s : auditStatements(coyCode, day)) {
        openStatement(q, s);
        const QString& n = s.name;
        if (n == QLatin1String("floats")) {
            readFloatRuns(q, a.floats, a.floatFooters);
            m.floats = a.floatFooters.empty() ? 0 : a.floatFooters.back().cashFloat;
        } else if (n == QLatin1String("eftposCoupons")) {
            m.eftposCoupons = q.eof() ? 0 : q.fieldValue(0).toDouble();
        } else if (n == QLatin1String("coupons")) {
            for (q.first(); !q.eof(); q.next()) {
                AuditCouponRow c;
                c.recDate = q.field(QStringLiteral("RECDATE")).asDate();
                c.receiptNo = q.field(QStringLiteral("RECEIPTNO")).asString().trimmed();
                c.coupon = num(q, "COUPON");
                a.couponTotal += c.coupon;
                a.coupons.push_back(c);
            }
        } else if (n == QLatin1String("payOuts")) {
            AuditSectionData sec{AuditSection::PayOuts, AuditText::PayOutHeading, {}};
            for (q.first(); !q.eof(); q.next()) {
                // The pay-out line's amount as the cash out; no refund.
                AuditRow r = docketRow(q, "SALEDATE", "NETPRICE");
                r.refund = 0;
                r.payAmount = num(q, "NETAMT");
                addToFooter(sec, r);
                sec.payAmount += r.payAmount;
            }
            if (!sec.rows.empty()) {
                m.dTotTC = sec.tendered;
                m.dPayOut = sec.cashOut;
                a.sections.push_back(std::move(sec));
            }
        } else {
            // The docket sections.
            static const struct {
                const char* name;
                AuditSection section;
                const QString* heading;
            } kinds[] = {
                {"cash", AuditSection::Cash, &AuditText::CashHeading},
                {"cheques", AuditSection::Cheques, &AuditText::ChequeHeading},
                {"eftpos", AuditSection::Eftpos, &AuditText::EftposHeading},
                {"offline", AuditSection::Offline, &AuditText::OfflineHeading},
                {"creditCards", AuditSection::CreditCards, &AuditText::CreditCardHeading},
                {"mobile", AuditSection::Mobile, &AuditText::MobileHeading},
            };
            const auto* kind = std::find_if(std::begin(kinds), std::end(kinds),
                                            [&](const auto& k) { return n == QLatin1String(k.name); });
            AuditSectionData sec{kind->section, *kind->heading, {}};
            const bool cards = sec.section == AuditSection::CreditCards || sec.section == AuditSection::Mobile;
            sec.hasChange = !cards;
            cashInSum = 0;
            double netSum = 0;
            for (q.first(); !q.eof(); q.next()) {
                AuditRow r = docketRow(q);
                r.hasChange = !cards;
                const double cashIn = num(q, "CASHIN");
                cashInSum += cashIn;
                netSum += num(q, "NETAMT");
                switch (sec.section) {
                case AuditSection::Cash:
                    r.payAmount = r.tendered >= 0 ? cashIn - (r.change + r.cashOut + r.refund) : r.tendered;
                    break;
                case AuditSection::Cheques:
                    r.payAmount = num(q, "NETAMT");
                    break;
                default:
                    r.payAmount = r.tendered - cashIn;
                    break;
                }
                addToFooter(sec, r);
            }
            if (sec.rows.empty()) {
                q.close();
                continue;
            }
            switch (sec.section) {
            case AuditSection::Cash:
                for (const AuditRow& r : sec.rows)
                    sec.payAmount += r.payAmount;
                m.dTotCash = sec.payAmount;
                break;
            case AuditSection::Cheques:
                sec.payAmount = netSum;
                m.dTotCheq = sec.tendered;
                break;
            case AuditSection::Eftpos:
                sec.payAmount = sec.tendered - cashInSum;
                m.eftposCashOut = sec.cashOut;
                m.eftposNet = sec.payAmount;
                m.dTotEFT = m.eftposNet - m.eftposCoupons;
                break;
            case AuditSection::Offline:
                sec.payAmount = sec.tendered - cashInSum - sec.cashOut - sec.change;
                m.dCCOut = sec.cashOut;
                m.dTotCC = sec.payAmount;
                m.dTotEFT += m.dTotCC;
                break;
            case AuditSection::CreditCards:
                // Each card row is added once, to the card total and to
                // "Total EFTPOS".
                for (const AuditRow& r : sec.rows) {
                    m.dTotCC += r.payAmount;
                    m.dTotEFT += r.payAmount;
                }
                sec.payAmount = sec.tendered - sec.change - sec.cashOut;
                m.dCCOut += sec.cashOut;
                break;
            case AuditSection::Mobile:
                for (const AuditRow& r : sec.rows)
                    m.dTotEFT += r.payAmount;
                sec.payAmount = sec.tendered - cashInSum;
                m.dTotMobEFT = sec.payAmount;
                break;
            default:
                break;
            }
            a.sections.push_back(std::move(sec));
        }
        q.close();
    }
    return a;
}

// --- layout -------------------------------------------------------------------

namespace {

using namespace report;

constexpr double kAuditLine = 5.0;

// The columns of the docket sections, millimetres across the printable
// width of 277 mm.
struct Column {
    const char* field;
    double x, w;
    Align align;
};
const Column kDocketColumns[] = {
    {"SLIPNO", 0, 26, Align::Left},       {"DATE", 26, 30, Align::Left},      {"CASHIER", 58, 40, Align::Left},
    {"TENDERED", 100, 30, Align::Right},  {"CASHOUT", 134, 28, Align::Right}, {"CHANGE", 166, 28, Align::Right},
    {"REFUND", 198, 30, Align::Right},    {"PAY", 232, 40, Align::Right},
};
const Column kFloatColumns[] = {
    {"DATE", 0, 24, Align::Left},         {"CASHFLOAT", 24, 24, Align::Right}, {"CASHIN", 48, 24, Align::Right},
    {"CASHIER", 76, 22, Align::Left},     {"TENDERED", 100, 30, Align::Right}, {"CASHOUT", 134, 28, Align::Right},
    {"CHANGE", 166, 28, Align::Right},    {"REFUND", 198, 30, Align::Right},   {"PAY", 232, 40, Align::Right},
};
const Column kCouponColumns[] = {
    {"SLIPNO", 0, 26, Align::Left}, {"DATE", 26, 30, Align::Left}, {"PAY", 232, 40, Align::Right},
};

QString money(double v) { return amounts::text(v, amounts::localeSeparator()); }
QString shortDate(const QDate& d) { return d.toString(QStringLiteral("d MMM yyyy")); }
QString longDate(const QDate& d) { return d.toString(QStringLiteral("d MMMM yyyy")); }

QStringList fieldNames(const Column* begin, const Column* end)
{
    QStringList names;
    for (const Column* c = begin; c != end; ++c)
        names << QString::fromLatin1(c->field);
    return names;
}

template <size_t N>
void addColumns(Band& band, const Column (&columns)[N], const QString& prefix, const FontSpec& font)
{
    for (const Column& c : columns)
        band.add(Item::dataField(prefix + QString::fromLatin1(c.field), {c.x, 0, c.w, kAuditLine},
                                 QString::fromLatin1(c.field), {}, font, c.align));
}

// A band of fixed texts in the docket columns: the footer of a section.
Band textRow(const QString& name, const QString& caption, const std::vector<std::pair<const char*, QString>>& cells,
             const FontSpec& font)
{
    Band b(name, BandKind::Detail, kAuditLine * 1.4);
    if (!caption.isEmpty())
        b.add(Item::label(name + QStringLiteral("Caption"), {0, 0, 98, kAuditLine}, caption, font));
    for (const auto& [field, text] : cells) {
        for (const Column& c : kFloatColumns) {
            if (QLatin1String(c.field) == QLatin1String(field)) {
                b.add(Item::label(name + QString::fromLatin1(field), {c.x, 0, c.w, kAuditLine}, text, font, c.align));
                break;
            }
        }
    }
    return b;
}

Band heading(const QString& name, const QString& text, const FontSpec& font)
{
    Band b(name, BandKind::Detail, kAuditLine * 1.4);
    b.add(Item::label(name + QStringLiteral("Text"), {0, 0, 277, kAuditLine}, text, font));
    return b;
}

} // namespace

report::PageList layOutAudit(const AuditData& a)
{
    Report r;
    r.title = QStringLiteral("Banking audit");
    r.page = PageSetup::of(Paper::A4Landscape);
    r.printTime = a.printed;
    const double w = r.page.printableWidth();
    const FontSpec plain = FontSpec::arial(9);
    FontSpec bold = FontSpec::arial(9, true);
    FontSpec boldUnder = bold;
    boldUnder.underline = true;
    FontSpec titleFont = FontSpec::arial(12, true);
    titleFont.underline = true;

    Band& title = r.addTitle(kAuditLine * 3);
    title.add(Item::label("title", {0, 0, w, kAuditLine * 1.4}, AuditText::Title + a.busName, titleFont, Align::Centre));
    title.add(Item::label("salesOn", {0, kAuditLine * 1.6, w, kAuditLine},
                          AuditText::SalesOn + QLocale().toString(a.day, QLocale::ShortFormat), FontSpec::arial(10),
                          Align::Centre));

    Band& columns = r.addColumnHeader(kAuditLine * 1.4);
    const std::pair<const char*, const char*> captions[] = {
        {"Transaction No.", "SLIPNO"}, {"Cashier", "CASHIER"}, {"Total tendered", "TENDERED"}, {"Cash out", "CASHOUT"},
        {"Change", "CHANGE"},          {"Refunds", "REFUND"},  {"Pay amount", "PAY"},
    };
    for (const auto& [caption, field] : captions)
        for (const Column& c : kDocketColumns)
            if (QLatin1String(c.field) == QLatin1String(field))
                columns.add(Item::label(QStringLiteral("col") + QString::fromLatin1(field), {c.x, 0, c.w, kAuditLine},
                                        QString::fromLatin1(caption), boldUnder, c.align));

    // The company's pass: one row, and the sections as its sub-details.
    auto company = std::make_shared<MemoryDataSource>(QStringList{QStringLiteral("BUSNAME")});
    company->addRow({a.busName});
    Band& master = r.setDetail(company, 0);
    master.name = QStringLiteral("company");

    // Floats, grouped by cashier, the footer after each cashier's last row.
    if (!a.floats.empty()) {
        auto rows = std::make_shared<MemoryDataSource>(
            fieldNames(std::begin(kFloatColumns), std::end(kFloatColumns)) << QStringLiteral("FOOTER"));
        size_t footer = 0;
        for (size_t i = 0; i < a.floats.size(); ++i) {
            const AuditFloatRow& f = a.floats[i];
            if (i > 0 && a.floats[i - 1].cashier != f.cashier)
                ++footer;
            rows->addRow({shortDate(f.date), money(f.cashFloat), money(f.cashIn), f.cashier, money(f.tendered),
                          money(f.cashOut), money(f.change), money(f.totRefunds), money(f.inTill()), int(footer)});
        }
        DataBand& sec = r.detail.addSubDetail(QStringLiteral("floatRow"), rows, kAuditLine);
        addColumns(sec.band, kFloatColumns, QStringLiteral("float"), plain);
        Band head = heading(QStringLiteral("floatHeading"), AuditText::FloatHeading, bold);
        head.heightMm = kAuditLine * 2.4;
        head.add(Item::label("floatAmountCaption", {24, kAuditLine * 1.2, 24, kAuditLine}, QStringLiteral("Float amount"), bold,
                             Align::Right));
        head.add(Item::label("cashInCaption", {48, kAuditLine * 1.2, 24, kAuditLine}, QStringLiteral("Cash in"), bold, Align::Right));
        sec.header = head;
        Group& g = sec.addGroup(QStringLiteral("cashier"), QStringLiteral("FOOTER"));
        Band foot(QStringLiteral("floatFooter"), BandKind::GroupFooter, kAuditLine * 1.4);
        foot.add(Item::label("floatFooterCaption", {0, 0, 24, kAuditLine}, AuditText::FloatFooter, bold));
        const auto footerValue = [footers = a.floatFooters](double AuditFloatFooter::*member) {
            return [footers, member](const PrintContext& c) -> QVariant {
                const int i = c.value(QStringLiteral("FOOTER")).toInt();
                return i >= 0 && size_t(i) < footers.size() ? money(footers[size_t(i)].*member) : QString();
            };
        };
        const std::pair<const char*, double AuditFloatFooter::*> sums[] = {
            {"CASHFLOAT", &AuditFloatFooter::cashFloat}, {"CASHIN", &AuditFloatFooter::cashIn},
            {"TENDERED", &AuditFloatFooter::tendered},   {"CASHOUT", &AuditFloatFooter::cashOut},
            {"CHANGE", &AuditFloatFooter::change},       {"REFUND", &AuditFloatFooter::totRefunds},
            {"PAY", &AuditFloatFooter::inTill},
        };
        for (const auto& [field, member] : sums)
            for (const Column& c : kFloatColumns)
                if (QLatin1String(c.field) == QLatin1String(field))
                    foot.add(Item::computed(QStringLiteral("floatFooter") + QString::fromLatin1(field),
                                            {c.x, 0, c.w, kAuditLine}, footerValue(member), {}, bold, c.align));
        g.footer = foot;
    }

    const auto docketSection = [&](const AuditSectionData& s, const QString& key) {
        auto rows = std::make_shared<MemoryDataSource>(fieldNames(std::begin(kDocketColumns), std::end(kDocketColumns)));
        const bool longDates = s.section == AuditSection::CreditCards || s.section == AuditSection::Mobile;
        for (const AuditRow& row : s.rows)
            rows->addRow({row.slipNo, longDates ? longDate(row.date) : shortDate(row.date), row.cashier,
                          money(row.tendered), money(row.cashOut), row.hasChange ? money(row.change) : QString(),
                          money(row.refund), money(row.payAmount)});
        DataBand& sec = r.detail.addSubDetail(key + QStringLiteral("Row"), rows, kAuditLine);
        addColumns(sec.band, kDocketColumns, key, plain);
        sec.header = heading(key + QStringLiteral("Heading"), s.heading, bold);
        std::vector<std::pair<const char*, QString>> cells = {
            {"TENDERED", money(s.tendered)}, {"CASHOUT", money(s.cashOut)}, {"REFUND", money(s.refunds)},
            {"PAY", money(s.payAmount)}};
        if (s.hasChange)
            cells.push_back({"CHANGE", money(s.change)});
        sec.footer = textRow(key + QStringLiteral("Footer"), {}, cells, bold);
    };
    const auto keyOf = [](AuditSection s) {
        switch (s) {
        case AuditSection::Cash: return QStringLiteral("cash");
        case AuditSection::Cheques: return QStringLiteral("cheque");
        case AuditSection::PayOuts: return QStringLiteral("payOut");
        case AuditSection::Eftpos: return QStringLiteral("eftpos");
        case AuditSection::Offline: return QStringLiteral("offline");
        case AuditSection::CreditCards: return QStringLiteral("creditCard");
        case AuditSection::Mobile: return QStringLiteral("mobile");
        default: return QStringLiteral("section");
        }
    };
    // Coupons print after the offline cards, before the credit cards.
    const auto couponSection = [&] {
        if (a.coupons.empty())
            return;
        auto rows = std::make_shared<MemoryDataSource>(fieldNames(std::begin(kCouponColumns), std::end(kCouponColumns)));
        for (const AuditCouponRow& c : a.coupons)
            rows->addRow({c.receiptNo, shortDate(c.recDate), money(c.coupon)});
        DataBand& sec = r.detail.addSubDetail(QStringLiteral("couponRow"), rows, kAuditLine);
        addColumns(sec.band, kCouponColumns, QStringLiteral("coupon"), plain);
        sec.header = heading(QStringLiteral("couponHeading"), AuditText::CouponHeading, bold);
        sec.footer = textRow(QStringLiteral("couponFooter"), {}, {{"PAY", money(a.couponTotal)}}, bold);
    };
    bool couponsDone = false;
    for (const AuditSectionData& s : a.sections) {
        if (!couponsDone && (s.section == AuditSection::CreditCards || s.section == AuditSection::Mobile)) {
            couponSection();
            couponsDone = true;
        }
        docketSection(s, keyOf(s.section));
    }
    if (!couponsDone)
        couponSection();

    // The summary.
    const AuditSummary& m = a.summary;
    Band& summary = r.addSummary(0);
    summary.name = QStringLiteral("summary");
    double y = kAuditLine;
    const auto line = [&](const char* name, const QString& caption, std::optional<double> amount, bool strong) {
        FontSpec f = strong ? bold : plain;
        summary.add(Item::label(QString::fromLatin1(name) + QStringLiteral("Caption"), {100, y, 130, kAuditLine}, caption, f));
        if (amount) {
            FontSpec af = f;
            af.underline = strong;
            summary.add(Item::label(QString::fromLatin1(name), {232, y, 40, kAuditLine}, money(*amount), af, Align::Right));
        }
        y += kAuditLine * 1.3;
    };
    line("toBank", QStringLiteral("Non-EFT-POS/Credit Card to bank :"), std::nullopt, true);
    line("cashInclFloats", QStringLiteral("Cash (incl. current floats) :"), m.cashInclFloats(), false);
    line("cashMinusFloats", QStringLiteral("Cash (minus current floats and EFTPOS cashouts) :"), m.cashMinusFloats(), false);
    line("totalCheques", QStringLiteral("Total cheques :"), m.dTotCheq, false);
    line("totalEftpos", QStringLiteral("Total EFTPOS (excl Coupons tendered with payment) :"), m.dTotEFT, false);
    line("totalBankingIncl", QStringLiteral("Total banking (incl current float) : "), m.totalBankingInclFloat(), true);
    line("totalBankingExcl", QStringLiteral("(excl current float)"), m.totalBankingExclFloat(), true);
    summary.heightMm = y;
    return layoutReport(r);
}

} // namespace brindle::endofday
