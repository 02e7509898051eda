/*
 * Builds the banking audit of one company's day and lays it out for print. readAudit fetches the
 * unbanked rows, auditOf sorts them into floats, docket sections, coupons and a summary, and
 * layOutAudit turns that result into pages without reading the database. The summary is taken from
 * the section footers, so the sections must be complete before it is worked out. The layout in
 * turn relies on the order of the sections and on the float footers matching the runs of cashiers.
 */
#include "endofday/AuditReport.h"

#include <tuple>

#include "data/sql/Connection.h"
#include "endofday/Amounts.h"
#include "platform/Clock.h"
#include "pos/Money.h"
#include "pos/SaleRecords.h"
#include "report/ReportDataSource.h"
#include "report/ReportLayout.h"
#include "report/ReportModel.h"
#include "shell/CompanyControl.h"

#include <QHash>

#include <memory>

namespace brindle::endofday {

std::vector<DayStatement> auditStatements(int coyCode, const QDate& day)
{
    // The audit lists the very rows the banking screen totals.
    return bankingStatements(coyCode, day);
}

// dPayOut is held as a positive amount and subtracted here. With cash 500, pay-outs 40, floats
// 100, cheques 50 and EFT 200, the drawer is 460, cash with floats 560, banking without the float
// 710 and with it 810.
double AuditSummary::drawer() const { return dTotCash - dPayOut; }
double AuditSummary::cashInclFloats() const { return floats + drawer(); }
double AuditSummary::cashMinusFloats() const { return drawer(); }
double AuditSummary::totalBankingInclFloat() const { return floats + totalBankingExclFloat(); }
double AuditSummary::totalBankingExclFloat() const { return drawer() + dTotCheq + dTotEFT; }

// Null means the section had no rows, because auditOf keeps only filled sections. The pointer
// leads into the sections vector and is lost when that vector changes.
const AuditSectionData* AuditData::section(AuditSection s) const
{
    for (const AuditSectionData& d : sections)
        if (d.section == s)
            return &d;
    return nullptr;
}

// Copies the floats to rows and closes one footer per run of equal cashiers. The floats must come
// sorted by cashier, or a cashier who turns up again gets a second footer; both output vectors
// must come in empty, since the last row is taken as the previous float. Cashiers A, A, B give
// three rows and two footers.
void floatRuns(const std::vector<DayFloat>& floats, std::vector<AuditFloatRow>& rows,
               std::vector<AuditFloatFooter>& footers)
{
    AuditFloatFooter run;
    for (const DayFloat& d : floats) {
        AuditFloatRow f{d.floatDate, d.cashier, d.cashFloat, d.cashIn, d.tendered, d.cashOut, d.change, d.totRefunds};
        // Tested before the new row is added, while rows.back() is still the previous float; after
        // the push the two cashiers would always be equal.
        if (!rows.empty() && rows.back().cashier != f.cashier) {
            footers.push_back(run);
            run = {};
        }
        rows.push_back(f);
        run.cashier = f.cashier;
        addToTotal(run.cashFloat, f.cashFloat);
        addToTotal(run.cashIn, f.cashIn);
        addToTotal(run.tendered, f.tendered);
        addToTotal(run.cashOut, f.cashOut);
        addToTotal(run.change, f.change);
        addToTotal(run.totRefunds, f.totRefunds);
        addToTotal(run.inTill, f.inTill());
    }
    // The last run has no following cashier to close it. Without floats there is no footer at all.
    if (!rows.empty())
        footers.push_back(run);
}

namespace {

// A docket as the sections print it; pay is worked out by the caller.
AuditRow docketRow(const DayDocket& d)
{
    AuditRow r;
    r.slipNo = pos::docketNumberText(d.slipNo);
    r.date = d.slipDate;
    r.cashier = d.cashier;
    r.tendered = d.tendered;
    r.cashOut = d.cashOut;
    r.change = d.change;
    r.refund = d.refunded();
    return r;
}

// The footer is the sum of the rows, amount by amount.
void addToFooter(AuditSectionData& s, const AuditRow& r)
{
    s.rows.push_back(r);
    addToTotal(s.tendered, r.tendered);
    addToTotal(s.cashOut, r.cashOut);
    addToTotal(s.change, r.change);
    addToTotal(s.refunds, r.refund);
    addToTotal(s.payAmount, r.payAmount);
}

} // namespace

AuditData auditOf(const DayRows& rows, const QString& busName, const QDateTime& printed)
{
    AuditData a;
    a.busName = busName;
    a.day = rows.range.period.from;
    a.printed = printed;
    AuditSummary& m = a.summary;

    // Floats, cashier by cashier.
    std::vector<DayFloat> floats = rows.floats;
    // Sorting by cashier first gives floatRuns one unbroken run for each cashier. The stable sort
    // keeps floats of the same cashier and date in the order they were read.
    std::stable_sort(floats.begin(), floats.end(), [](const DayFloat& x, const DayFloat& y) {
        return x.cashier != y.cashier ? x.cashier < y.cashier : x.floatDate < y.floatDate;
    });
    floatRuns(floats, a.floats, a.floatFooters);
    // Only the float itself counts towards the summary; cash in and the other sums stay in the
    // footers.
    for (const AuditFloatFooter& f : a.floatFooters)
        addToTotal(m.floats, f.cashFloat);

    // Each docket section: the dockets it lists and what each adds.
    const auto docketSection = [&](AuditSection section, const QString& heading, auto listed, auto pay) {
        AuditSectionData sec{section, heading, {}};
        // Credit card and mobile sections carry no change column: the layout leaves the change of
        // their rows blank and omits its total.
        sec.hasChange = section != AuditSection::CreditCards && section != AuditSection::Mobile;
        // Each section goes through all dockets with its own test, so a docket may be listed in
        // more than one. An EFTPOS docket with a cash component stands in the cash section with
        // its drawer cash and in the EFTPOS section with its card money.
        for (const DayDocket& d : rows.dockets) {
            if (!listed(d))
                continue;
            AuditRow r = docketRow(d);
            r.hasChange = sec.hasChange;
            r.payAmount = pay(d);
            addToFooter(sec, r);
        }
        return sec;
    };
    const auto ofType = [](AuditSection section) {
        // The sale types are looked up once, when the test is made, and kept inside it, not
        // fetched again for each docket.
        return [types = saleTypesIn(section)](const DayDocket& d) { return types.contains(d.saleType); };
    };
    const auto cardMoney = [](const DayDocket& d) { return d.cardMoney(); };
    std::vector<AuditSectionData> sections;
    // Every docket that moved cash in or out of the drawer: its cash taken
    // less change and cash-out, whatever else paid it.
    sections.push_back(docketSection(AuditSection::Cash, AuditText::CashHeading,
                                     [](const DayDocket& d) { return d.hasCashComponent(); },
                                     [](const DayDocket& d) { return d.drawerCash(); }));
    sections.push_back(docketSection(AuditSection::Cheques, AuditText::ChequeHeading,
                                     [](const DayDocket& d) { return d.saleType == chequeSaleType(); },
                                     [](const DayDocket& d) { return d.tendered; }));
    // The pay-outs are the counter's pay-out lines, with their docket: the
    // amount leaves the drawer.
    {
        // Holds pointers into rows.dockets, which stays unchanged for the life of this block. If
        // two dockets share a slipCoy, the later one replaces the earlier.
        QHash<QString, const DayDocket*> bySlip;
        for (const DayDocket& d : rows.dockets)
            bySlip.insert(d.slipCoy, &d);
        AuditSectionData sec{AuditSection::PayOuts, AuditText::PayOutHeading, {}};
        for (const DayLine& l : rows.lines) {
            if (!l.isPayOut())
                continue;
            // Null when no docket matches the line; the pay-out is still listed, with a blank
            // cashier and zero tendered and change.
            const DayDocket* d = bySlip.value(l.slipCoy);
            AuditRow r;
            r.slipNo = pos::docketNumberText(l.slipNo);
            r.date = l.saleDate;
            r.cashier = d ? d->cashier : QString();
            r.tendered = d ? d->tendered : 0;
            r.change = d ? d->change : 0;
            // The same amount goes in twice with opposite signs: a pay-out of 40 shows 40 as
            // cash-out and -40 as pay. The summary turns the section's pay total back to a
            // positive 40.
            r.cashOut = l.netPrice;
            r.payAmount = -l.netPrice;
            addToFooter(sec, r);
        }
        sections.push_back(std::move(sec));
    }
    sections.push_back(docketSection(AuditSection::Eftpos, AuditText::EftposHeading, ofType(AuditSection::Eftpos),
                                     cardMoney));
    sections.push_back(docketSection(AuditSection::Offline, AuditText::OfflineHeading, ofType(AuditSection::Offline),
                                     cardMoney));
    sections.push_back(docketSection(AuditSection::CreditCards, AuditText::CreditCardHeading,
                                     ofType(AuditSection::CreditCards), cardMoney));
    sections.push_back(docketSection(AuditSection::Mobile, AuditText::MobileHeading, ofType(AuditSection::Mobile),
                                     cardMoney));
    // Empty sections are dropped and the rest keep the order in which they were built, which
    // layOutAudit needs to place the coupons. The local vector's moved entries must not be read
    // after this.
    for (AuditSectionData& sec : sections)
        if (!sec.rows.empty())
            a.sections.push_back(std::move(sec));

    // Coupons: every payment with a coupon part.
    for (const DayPayment& p : rows.payments) {
        // Compared in cents, so a remainder too small to make a cent does not produce a coupon
        // row.
        if (pos::Money::cents(p.coupon) == 0)
            continue;
        a.coupons.push_back({p.receiptNo, p.recDate, p.coupon});
        addToTotal(a.couponTotal, p.coupon);
        // The EFTPOS section's dockets include their coupons.
        if (pos::Money::cents(p.eftpos) != 0)
            addToTotal(m.eftposCoupons, p.coupon);
    }

    // A section that was dropped for having no rows counts as zero. This reads a.sections, so it
    // can only be used once the filled sections have been moved there.
    const auto payOf = [&](AuditSection s) {
        const AuditSectionData* sec = a.section(s);
        return sec ? sec->payAmount : 0.0;
    };
    m.dTotCash = payOf(AuditSection::Cash);
    m.dPayOut = -payOf(AuditSection::PayOuts);
    m.dTotCheq = payOf(AuditSection::Cheques);
    m.eftposNet = payOf(AuditSection::Eftpos);
    m.dTotCC = payOf(AuditSection::Offline) + payOf(AuditSection::CreditCards);
    m.dTotMobEFT = payOf(AuditSection::Mobile);
    // Only coupons on payments with an EFTPOS part are taken off. EFTPOS 300 with 20 of such
    // coupons, cards 100 and mobile 50 give 300 - 20 + 100 + 50 = 430.
    m.dTotEFT = m.eftposNet - m.eftposCoupons + m.dTotCC + m.dTotMobEFT;
    return a;
}

// The range holds the rows not yet banked for the day, and the print time is fixed here, so laying
// out the same data again shows the same time.
AuditData readAudit(data::sql::Connection& db, const QString& dataFolder, int coyCode, const QDate& day)
{
    const QString busName = shell::CompanyControl(dataFolder).businessName(coyCode);
    return auditOf(readDayRows(db, coyCode, DayRange::unbanked(day)), busName, platform::appClock().now());
}

// --- layout -------------------------------------------------------------------

namespace {

using namespace report;

// Height of one text line in millimetres; band heights and vertical offsets are multiples of it.
constexpr double kAuditLine = 5.0;

// The columns of the docket sections, millimetres across the printable
// width of 277 mm.
struct Column {
    // The field name both selects the value in the data source and serves as the key by which
    // captions and footer cells find their column.
    const char* field;
    double x, w;
    Align align;
};
const Column kDocketColumns[] = {
    {"SLIPNO", 0, 26, Align::Left},       {"DATE", 26, 30, Align::Left},      {"CASHIER", 58, 40, Align::Left},
    {"TENDERED", 100, 30, Align::Right},  {"CASHOUT", 134, 28, Align::Right}, {"CHANGE", 166, 28, Align::Right},
    {"REFUND", 198, 30, Align::Right},    {"PAY", 232, 40, Align::Right},
};
// A float row's date and cashier stand in the dockets' date and cashier
// columns, and its float and cash in where no docket field stands, so that
// an exported column holds one kind of value.
const Column kFloatColumns[] = {
    {"CASHFLOAT", 0, 24, Align::Right},   {"DATE", 26, 30, Align::Left},       {"CASHIER", 58, 16, Align::Left},
    {"CASHIN", 74, 24, Align::Right},     {"TENDERED", 100, 30, Align::Right}, {"CASHOUT", 134, 28, Align::Right},
    {"CHANGE", 166, 28, Align::Right},    {"REFUND", 198, 30, Align::Right},   {"PAY", 232, 40, Align::Right},
};
// Number, date and pay amount use the positions of the docket columns, so coupons line up under
// the common column header.
const Column kCouponColumns[] = {
    {"SLIPNO", 0, 26, Align::Left}, {"DATE", 26, 30, Align::Left}, {"PAY", 232, 40, Align::Right},
};

QString money(double v) { return amounts::text(v, amounts::localeSeparator()); }
QString shortDate(const QDate& d) { return d.toString(QStringLiteral("d MMM yyyy")); }
QString longDate(const QDate& d) { return d.toString(QStringLiteral("d MMMM yyyy")); }

QStringList fieldNames(const Column* begin, const Column* end)
{
    // The names come out in table order, and the values of every addRow call must follow that same
    // order.
    QStringList names;
    for (const Column* c = begin; c != end; ++c)
        names << QString::fromLatin1(c->field);
    return names;
}

// All sections read fields of the same names, so the prefix keeps their items apart: "cash" and
// "cheque" give cashPAY and chequePAY, both reading PAY.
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
        // The float table serves docket and coupon footers too, because TENDERED, CASHOUT, CHANGE,
        // REFUND and PAY have the same place and width in both tables. Move one of these columns
        // in one table and the footers no longer stand under their rows. A field that is not in
        // this table, such as SLIPNO, prints nothing.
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
    // The column tables are measured for this page's printable width; another paper or orientation
    // needs new positions.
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
        {"Transaction No.", "SLIPNO"}, {"Date", "DATE"}, {"Cashier", "CASHIER"}, {"Total tendered", "TENDERED"},
        {"Cash out", "CASHOUT"},
        {"Change", "CHANGE"},          {"Refunds", "REFUND"},  {"Pay amount", "PAY"},
    };
    // Place, width and alignment come from the docket table, so a column moved there takes its
    // caption along.
    for (const auto& [caption, field] : captions)
        for (const Column& c : kDocketColumns)
            if (QLatin1String(c.field) == QLatin1String(field))
                columns.add(Item::label(QStringLiteral("col") + QString::fromLatin1(field), {c.x, 0, c.w, kAuditLine},
                                        QString::fromLatin1(caption), boldUnder, c.align));

    // The company's pass: one row, and the sections as its sub-details.
    auto company = std::make_shared<MemoryDataSource>(QStringList{QStringLiteral("BUSNAME")});
    company->addRow({a.busName});
    // The height is zero because the company row prints nothing of its own and only carries the
    // sub-details.
    Band& master = r.setDetail(company, 0);
    master.name = QStringLiteral("company");

    // Floats, grouped by cashier, the footer after each cashier's last row.
    if (!a.floats.empty()) {
        // FOOTER is an extra last column without a printed item; it holds the index of the row's
        // footer in a.floatFooters.
        auto rows = std::make_shared<MemoryDataSource>(
            fieldNames(std::begin(kFloatColumns), std::end(kFloatColumns)) << QStringLiteral("FOOTER"));
        size_t footer = 0;
        for (size_t i = 0; i < a.floats.size(); ++i) {
            const AuditFloatRow& f = a.floats[i];
            // Must break at the same places as floatRuns, since this number picks the footer.
            // Cashiers A, A, B get 0, 0, 1, which are the two footers in order.
            if (i > 0 && a.floats[i - 1].cashier != f.cashier)
                ++footer;
            // In the order of kFloatColumns.
            rows->addRow({money(f.cashFloat), shortDate(f.date), f.cashier, money(f.cashIn), money(f.tendered),
                          money(f.cashOut), money(f.change), money(f.totRefunds), money(f.inTill()), int(footer)});
        }
        DataBand& sec = r.detail.addSubDetail(QStringLiteral("floatRow"), rows, kAuditLine);
        addColumns(sec.band, kFloatColumns, QStringLiteral("float"), plain);
        Band head = heading(QStringLiteral("floatHeading"), AuditText::FloatHeading, bold);
        // Makes room for a second line of captions: they start at 6 mm and end at 11 mm in a band
        // of 12 mm.
        head.heightMm = kAuditLine * 2.4;
        // These two fields are missing from the page's column header, so they are captioned here;
        // the remaining float columns stand under the docket captions.
        for (const auto& [name, field, caption] : {std::tuple{"floatAmountCaption", "CASHFLOAT", "Float amount"},
                                                   std::tuple{"cashInCaption", "CASHIN", "Cash in"}})
            for (const Column& c : kFloatColumns)
                if (QLatin1String(c.field) == QLatin1String(field))
                    head.add(Item::label(QLatin1String(name), {c.x, kAuditLine * 1.2, c.w, kAuditLine},
                                         QString::fromLatin1(caption), bold, Align::Right));
        sec.header = head;
        // Grouping by the footer index and not by the cashier's name lets one value both end the
        // group and find its sums.
        Group& g = sec.addGroup(QStringLiteral("cashier"), QStringLiteral("FOOTER"));
        Band foot(QStringLiteral("floatFooter"), BandKind::GroupFooter, kAuditLine * 1.4);
        // Under the date column: the float total stands at the left edge.
        foot.add(Item::label("floatFooterCaption", {26, 0, 30, kAuditLine}, AuditText::FloatFooter, bold));
        // Makes the function that fetches one sum when the footer prints. The footers are copied
        // into it, so it does not depend on the lifetime of the audit data.
        const auto footerValue = [footers = a.floatFooters](double AuditFloatFooter::*member) {
            return [footers, member](const PrintContext& c) -> QVariant {
                const int i = c.value(QStringLiteral("FOOTER")).toInt();
                // An index outside the footers prints blank instead of reading past the end.
                return i >= 0 && size_t(i) < footers.size() ? money(footers[size_t(i)].*member) : QString();
            };
        };
        // Ties each float column to its footer sum; the PAY column carries the in-till amount
        // here.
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
        // Card and mobile sections write the month in full, the others in short form.
        const bool longDates = s.section == AuditSection::CreditCards || s.section == AuditSection::Mobile;
        // The values follow the order of kDocketColumns. Change is left blank, not shown as 0.00,
        // where the section has no such column.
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
        // Adding CHANGE after PAY does not affect its place, since textRow positions each cell by
        // field name.
        if (s.hasChange)
            cells.push_back({"CHANGE", money(s.change)});
        sec.footer = textRow(key + QStringLiteral("Footer"), {}, cells, bold);
    };
    // The key starts the names of the section's bands and items, so each section needs its own.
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
        // Lets the callers below ask for the coupons without checking whether there are any.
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
        // The first card or mobile section triggers the coupons and the flag prevents a second
        // print. With EFTPOS, credit card and mobile sections they stand between the first two;
        // without credit cards they stand before mobile.
        if (!couponsDone && (s.section == AuditSection::CreditCards || s.section == AuditSection::Mobile)) {
            couponSection();
            couponsDone = true;
        }
        docketSection(s, keyOf(s.section));
    }
    // Neither a card nor a mobile section came up, so the coupons close the list, for example on a
    // day with cash only.
    if (!couponsDone)
        couponSection();

    // The summary.
    const AuditSummary& m = a.summary;
    // The height is unknown until the lines are placed, so it starts at zero and is set from y at
    // the end.
    Band& summary = r.addSummary(0);
    summary.name = QStringLiteral("summary");
    double y = kAuditLine;
    // Adds one summary line at y and moves y down, so the order of the calls is the order in
    // print. Without an amount only the caption is printed.
    const auto line = [&](const char* name, const QString& caption, std::optional<double> amount, bool strong) {
        FontSpec f = strong ? bold : plain;
        summary.add(Item::label(QString::fromLatin1(name) + QStringLiteral("Caption"), {100, y, 130, kAuditLine}, caption, f));
        if (amount) {
            // A copy of the caption's font, so that a strong line underlines its amount but not
            // its caption.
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
    // By now y has passed the top margin and every line: 5 mm plus seven lines of 6.5 mm give 50.5
    // mm. A further line call must come before this.
    summary.heightMm = y;
    return layoutReport(r);
}

} // namespace brindle::endofday
