// The sale-type table against what the counter and the payment-method
// screen write: a docket of every type they write lands in exactly the
// banking figures and audit sections the table lists for it.
#include "day_fixture.h"

#include "data/sql/Connection.h"
#include "endofday/AuditReport.h"
#include "endofday/BankingFigures.h"
#include "endofday/DayTotals.h"
#include "endofday/SaleTypes.h"

#include <gtest/gtest.h>

#include <set>

using namespace brindle;
using namespace brindle::endofday;
using brindle::testing::TestDay;
namespace Counter = brindle::pos::TenderCode;
namespace PT = brindle::payment::PayMethodSaleType;

namespace {

using DocketWriter = std::function<double(TestDay&, uint32_t till)>;

// One sale type with its writers. A type may have several, and the figures and sections its table
// row lists are those of all its writers taken together.
struct TypeDockets {
    QString saleType;
    std::vector<DocketWriter> dockets;   // each path that writes the type
};

// Each writer puts one docket on the day it is given and returns the slip number, by which the
// docket is found again. The amounts have to agree with each other: the EFTPOS sale of 25 with 40
// cash out takes 65 on the card, and the cash refund of 12.36 hands over 12.40.
std::vector<TypeDockets> writtenTypes()
{
    return {
        {pos::SaleType::Cash, {[](TestDay& d, uint32_t t) { return d.counterSale(1, t, Counter::Cash, 12.34, {.cash = 20}); }}},
        {pos::SaleType::Eftpos,
         {[](TestDay& d, uint32_t t) { return d.counterSale(1, t, Counter::Eftpos, 25, {.eftpos = 65, .cashOut = 40}); },
          [](TestDay& d, uint32_t t) { return d.counterSale(1, t, Counter::Eftpos, -20, {.eftpos = -20}); },
          [](TestDay& d, uint32_t t) { return d.payMethod(1, t, -15, {}, 0, 0, "EFTPOS"); }}},
        {pos::SaleType::CreditCard,
         {[](TestDay& d, uint32_t t) { return d.counterSale(1, t, Counter::CreditCard, 30, {.eftpos = 30}); }}},
        {pos::SaleType::CashEftpos,
         {[](TestDay& d, uint32_t t) {
             // 20 in cash and 40 by card make 60, which covers the sale of 50 and the 10 handed
             // back.
             return d.counterSale(1, t, Counter::CashEftpos, 50, {.cash = 20, .eftpos = 40, .cashOut = 10});
         }}},
        {pos::SaleType::Refund,
         {[](TestDay& d, uint32_t t) { return d.counterSale(1, t, Counter::Cash, -12.36, {.cash = 12.40}); },
          [](TestDay& d, uint32_t t) { return d.payMethod(1, t, -8.04, {}, 0, 0, "CASH"); }}},
        {pos::SaleType::Payout, {[](TestDay& d, uint32_t) { return d.payOut(1, 20, "Milk"); }}},
        {pos::SaleType::Free, {[](TestDay& d, uint32_t) { return d.freeSale(1); }}},
        {PT::EftposCoupon, {[](TestDay& d, uint32_t t) { return d.payMethod(1, t, 20, "EFTCOUPON", 5, 15); }}},
        {PT::Offline, {[](TestDay& d, uint32_t t) { return d.payMethod(1, t, 33.50, "MANEFTCC", 33.50); }}},
        {PT::CashCoupon, {[](TestDay& d, uint32_t t) { return d.payMethod(1, t, 17.50, "CASHCOUPON", 5, 20); }}},
        {PT::Coupon, {[](TestDay& d, uint32_t t) { return d.payMethod(1, t, 7.50, "COUPON", 10); }}},
        {PT::CreditNote, {[](TestDay& d, uint32_t t) { return d.payMethod(1, t, -9, {}, 0, 0, "CREDIT"); }}},
    };
}

// Folds the figures into one mask, a bit for each that is not zero. A figure whose amounts cancel
// out to zero therefore counts as not entered, so a docket used here needs amounts that don't.
unsigned figuresEntered(const BankingFigures& f)
{
    unsigned bits = 0;
    for (Figure figure : allFigures())
        if (f.value(figure) != 0)
            bits |= unsigned(figure);
    return bits;
}

// Coupon rows are kept apart from the sections and carry the docket number as receiptNo, so they
// are searched separately and set the Coupons bit themselves.
unsigned sectionsListing(const AuditData& a, const QString& slip)
{
    unsigned bits = 0;
    for (const AuditSectionData& s : a.sections)
        for (const AuditRow& r : s.rows)
            if (r.slipNo == slip)
                bits |= unsigned(s.section);
    for (const AuditCouponRow& c : a.coupons)
        if (c.receiptNo == slip)
            bits |= unsigned(AuditSection::Coupons);
    return bits;
}

// Turns a mask back into names in the order of allFigures(), so that a failed comparison shows
// which figure differs instead of two numbers.
QStringList names(unsigned figures)
{
    QStringList out;
    for (Figure f : allFigures())
        if (figures & unsigned(f))
            out << figureName(f);
    return out;
}

} // namespace

// Compares the two lists both ways: a row that claims a writer must have a docket in
// writtenTypes(), and a written type must have a row that claims a writer. A new sale type needs
// an entry in both.
TEST(SaleTypeTable, ListsEveryTypeTheCounterAndThePaymentScreenWrite)
{
    std::set<QString> written;
    for (const TypeDockets& t : writtenTypes())
        written.insert(t.saleType);
    std::set<QString> listed;
    for (const SaleTypeRow& row : saleTypeTable()) {
        // The insert reports false in second when the type is in the set already, which is how a
        // duplicate row shows up.
        EXPECT_TRUE(listed.insert(row.saleType).second) << "listed twice: " << row.saleType.toStdString();
        if (row.writer != Writer::Nothing) {
            EXPECT_TRUE(written.count(row.saleType)) << row.saleType.toStdString();
        }
    }
    for (const QString& type : written) {
        const SaleTypeRow* row = saleTypeRow(type);
        ASSERT_NE(row, nullptr) << type.toStdString();
        EXPECT_NE(row->writer, Writer::Nothing) << type.toStdString();
        // A type that enters no banking figure is allowed, but its row has to carry a note with
        // the reason.
        if (row->figures == 0) {
            EXPECT_FALSE(row->note.isEmpty()) << type.toStdString() << " is in no figure without saying why";
        }
    }
    // The types the statements compare but nothing writes stay listed.
    for (const char* compared : {"Cheque", "MOBEFT", "MOBCASH", "Cash/Visa", "CASHCRRED", "Coupon Redptn"})
        EXPECT_NE(saleTypeRow(QString::fromLatin1(compared)), nullptr) << compared;
    // QStringList compares element by element, so these lines fix the order of the types as well
    // as which ones belong to the section.
    EXPECT_EQ(saleTypesIn(AuditSection::Eftpos), (QStringList{"EFTPOS", "Cash/EFTPOS", "EFTPOS/Coupon"}));
    EXPECT_EQ(saleTypesIn(AuditSection::Coupons), (QStringList{"EFTPOS/Coupon", "Cash/Coupon", "Coupon"}));
    EXPECT_EQ(saleTypesIn(AuditSection::Mobile), (QStringList{"MOBEFT", "MOBCASH"}));
}

TEST(SaleTypeTable, EachWrittenTypeLandsInItsFiguresAndSections)
{
    for (const TypeDockets& type : writtenTypes()) {
        const SaleTypeRow* row = saleTypeRow(type.saleType);
        ASSERT_NE(row, nullptr);
        unsigned figures = 0, sections = 0;
        for (const DocketWriter& write : type.dockets) {
            // A new day for each docket keeps the figures of one writer out of the next one's
            // result.
            TestDay day;
            const uint32_t till = day.openFloat(1, "101", 150);
            const double slip = write(day, till);
            EXPECT_EQ(day.records(1).header(slip)->saleType, type.saleType);
            data::sql::Connection db(day.dataDir);
            const unsigned f = figuresEntered(BankingFigures::of(readDayTotals(db, 1, day.today()), 0));
            // Leaves the bits that were entered but aren't in the row: entered 0110 against listed
            // 0010 gives 0100. Checked for each docket, it points to the writer that went wrong.
            EXPECT_EQ(f & ~row->figures, 0u) << type.saleType.toStdString() << " entered "
                                             << names(f & ~row->figures).join(", ").toStdString();
            // One writer need not reach everything the row lists, so the masks are joined and
            // compared for equality only after the last docket of the type.
            figures |= f;
            sections |= sectionsListing(readAudit(db, day.dataDir, 1, day.today()), pos::docketNumberText(slip));
        }
        EXPECT_EQ(names(figures), names(row->figures)) << type.saleType.toStdString();
        EXPECT_EQ(sections, row->sections) << type.saleType.toStdString();
    }
}
