// Price breaks and multi-item sets: the break price by quantity, the split
// of a set entry and every row of the re-pricing table, then the same rules
// through the counter on the fixture shop (BREAK, SETA and SETB).
#include "fixture_shop.h"
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "pos/LineCommands.h"
#include "pos/Refunds.h"
#include "pos/SaleEntry.h"
#include "pos/SetPricing.h"
#include "stock/DiscountSets.h"

#include <gtest/gtest.h>

#include <functional>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace set_pricing_test {

stock::PriceTableRow breakRow(double p1, double b1, double p2, double b2, double p3)
{
    stock::PriceTableRow r;
    r.price1 = p1;
    r.break1 = b1;
    r.price2 = p2;
    r.break2 = b2;
    r.price3 = p3;
    return r;
}

TEST(PriceBreaks, UnitPriceByQuantity)
{
    // PRICE1 9.00, BREAK1 10, PRICE2 8.00, BREAK2 50, PRICE3 7.00, MATPRICE 10.00.
    const BreakPrices b = GetPriceBreaks(breakRow(9, 10, 8, 50, 7));
    const struct {
        double q;
        double price;
    } cases[] = {{1, 10}, {2, 9}, {9, 9}, {10, 8}, {49, 8}, {50, 7}, {500, 7}, {0.5, 10}, {0.01, 10}, {0, 0}, {-2, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(GetJCUnitRate(b, c.q, 10), c.price) << c.q;
    // Without BREAK1 every quantity above 1 takes PRICE1.
    const BreakPrices single = GetPriceBreaks(breakRow(9, 0, 8, 50, 7));
    EXPECT_EQ(single.iBreak2, 0);
    for (double q : {2.0, 10.0, 50.0, 1000.0})
        EXPECT_DOUBLE_EQ(GetJCUnitRate(single, q, 10), 9) << q;
    EXPECT_DOUBLE_EQ(GetJCUnitRate(single, 1, 10), 10);
}

TEST(MultiItemSet, SplitTableRows)
{
    // Set size 3.  total, new units → E, R, set units B, normal units L.
    const struct {
        const char* row;
        double total, newUnits;
        double e;
        int r;
        qint64 b, l;
    } cases[] = {
        {"N = 0, R not 0", 5, 0, 5, 2, 3, 2},
        {"N = 0, R = 0", 6, 0, 6, 0, 6, 0},
        {"N not 0, t below U", 2, 1, 1, 2, 0, 1},
        {"N not 0, t from U, R not 0, n below R", 5, 1, 4, 2, 0, 1},
        {"N not 0, t from U, R not 0, n from R", 4, 4, 0, 1, 3, 1},
        {"N not 0, t from U, R = 0", 3, 1, 2, 0, 1, 0},
        {"units rounded to whole ones", 3.4, 1.4, 2, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const SetSplit s = splitSetEntry(c.total, c.newUnits, 3);
        EXPECT_DOUBLE_EQ(s.existing, c.e);
        EXPECT_EQ(s.remainder, c.r);
        EXPECT_EQ(s.setUnits, c.b);
        EXPECT_EQ(s.normalUnits, c.l);
    }
    EXPECT_EQ(splitTable().size(), 6u);
}

// The counter: SETA and SETB are set 7, 2 for 1.50 each, normal 2.00.
struct SetCounter {
    FixtureShop shop{ShopOptions::automaticEntry()};
    std::unique_ptr<CounterSession> counter = shop.openCounter();

    QString docket() const
    {
        QStringList out;
        for (const DocketLine& l : counter->lines())
            out << l.matCode + " " + QString::number(l.noItems) + " " + Money::text(l.netPrice);
        return out.join("; ");
    }
    double headerTotal() const { return counter->records().header(counter->dCurrSlipNo)->netAmt; }
};

TEST(MultiItemSet, TheSecondMemberCompletesTheSetAndRepricesTheFirst)
{
    SetCounter c;
    SaleEntry& e = c.counter->entry();
    e.MatCodeEditChange("SETA");
    EXPECT_EQ(c.docket(), "SETA 1 2.00") << "one unit is no set";
    e.MatCodeEditChange("SETB");
    EXPECT_EQ(c.docket(), "SETA 1 1.50; SETB 1 1.50");
    EXPECT_DOUBLE_EQ(c.headerTotal(), 3.00);
    EXPECT_EQ(c.counter->dueText(), "3.00");
    // The re-priced line carries the GST of its new amount.
    EXPECT_NEAR(c.counter->lines()[0].gstAmt, 1.50 * 15 / 115, 1e-9);
    EXPECT_NEAR(c.counter->records().header(c.counter->dCurrSlipNo)->gstAmt, 3.00 * 15 / 115, 1e-9);
}

// A set saved on the set screen is what the counter charges: the set
// screen's rules write the members' price rows, the counter's entry reads
// them; removed, the members sell at their own prices again.
TEST(MultiItemSet, ASetSavedOnTheSetScreenIsWhatTheCounterCharges)
{
    FixtureShop shop{ShopOptions::automaticEntry()};
    for (const char* name : {"WZBuckPr.dbf", "WZBuckCode.dbf"})
        data::createCatalogueTable(shop.dataDir, *data::schema::findTable(name), false);
    stock::DiscountSets sets(shop.dataDir, 1);
    const stock::SetWrite made = sets.saveSet(std::nullopt, "2", "1.00");
    ASSERT_TRUE(made.ok()) << made.message.toStdString();
    for (const char* member : {"PLAIN", "NOGST"}) {
        const stock::SetWrite linked = sets.link(made.bucketCode, member);
        ASSERT_TRUE(linked.ok()) << member << ": " << linked.message.toStdString();
    }
    const stock::SetWrite saved = sets.saveSet(made.bucketCode, "2", "1.00");
    ASSERT_TRUE(saved.ok()) << saved.message.toStdString();
    {
        std::unique_ptr<CounterSession> counter = shop.openCounter();
        SaleEntry& e = counter->entry();
        e.MatCodeEditChange("PLAIN");
        e.MatCodeEditChange("NOGST");
        ASSERT_EQ(counter->lines().size(), 2u);
        EXPECT_DOUBLE_EQ(counter->lines()[0].netPrice, 1.00);
        EXPECT_DOUBLE_EQ(counter->lines()[1].netPrice, 1.00);
        EXPECT_DOUBLE_EQ(counter->records().header(counter->dCurrSlipNo)->netAmt, 2.00);
    }
    ASSERT_FALSE(sets.removeSet(made.bucketCode));
    std::unique_ptr<CounterSession> counter = shop.openCounter();
    SaleEntry& e = counter->entry();
    e.MatCodeEditChange("PLAIN");
    e.MatCodeEditChange("NOGST");
    ASSERT_EQ(counter->lines().size(), 2u);
    EXPECT_DOUBLE_EQ(counter->lines()[0].netPrice, 2.50);
    EXPECT_DOUBLE_EQ(counter->lines()[1].netPrice, 3.00);
}

TEST(MultiItemSet, ThreeUnitsOfOneMemberAreOneSetAndOneAtItsPrice)
{
    SetCounter c;
    SaleEntry& e = c.counter->entry();
    e.setNoUnitsText("3");
    e.MatCodeEditChange("SETA");
    EXPECT_EQ(c.docket(), "SETA 3 5.00");
}

TEST(MultiItemSet, RemovingAMemberPutsTheRestAtTheRemovedItemsRrp)
{
    SetCounter c;
    SaleEntry& e = c.counter->entry();
    e.MatCodeEditChange("SETA");
    e.MatCodeEditChange("SETB");
    ASSERT_EQ(c.docket(), "SETA 1 1.50; SETB 1 1.50");
    e.selectedLine = c.counter->lines()[1];
    ASSERT_TRUE(e.voidSelectedLine());
    EXPECT_EQ(c.docket(), "SETA 1 2.00");
    EXPECT_DOUBLE_EQ(c.headerTotal(), 2.00);
    EXPECT_EQ(c.counter->dueText(), "2.00");
}

TEST(MultiItemSet, AMemberJoiningItsLineRepricesTheSet)
{
    SetCounter c;
    SaleEntry& e = c.counter->entry();
    e.MatCodeEditChange("SETA");
    e.MatCodeEditChange("SETA");
    EXPECT_EQ(c.docket(), "SETA 2 3.00");
    EXPECT_DOUBLE_EQ(c.headerTotal(), 3.00);
}

// An entry worked out but cleared leaves the set's lines as they were: they
// follow an entry when it is posted.
TEST(MultiItemSet, AClearedEntryLeavesTheSetAlone)
{
    FixtureShop shop;
    auto counter = shop.openCounter();
    SaleEntry& e = counter->entry();
    e.MatCodeEditChange("SETA");
    ASSERT_TRUE(e.UpDateEntry());
    e.MatCodeEditChange("SETB");
    EXPECT_DOUBLE_EQ(e.dCharge, 1.50);
    e.CancelSale();
    ASSERT_EQ(counter->lines().size(), 1u);
    EXPECT_DOUBLE_EQ(counter->lines()[0].netPrice, 2.00);
    EXPECT_DOUBLE_EQ(counter->records().header(counter->dCurrSlipNo)->netAmt, 2.00);
    // Entered again and accepted, the set is priced as a whole.
    e.MatCodeEditChange("SETB");
    ASSERT_TRUE(e.UpDateEntry());
    EXPECT_DOUBLE_EQ(counter->lines()[0].netPrice, 1.50);
    EXPECT_DOUBLE_EQ(counter->lines()[1].netPrice, 1.50);
    EXPECT_DOUBLE_EQ(counter->records().header(counter->dCurrSlipNo)->netAmt, 3.00);
}

// The back office's edit of the row of table whose field holds key.
void editRowOf(const QString& dataDir, const QString& table, const char* field, const QString& key,
               const std::function<void(data::Table&)>& change)
{
    data::Table t;
    t.open(dataDir, table);
    ASSERT_TRUE(t.locate({field}, {key}));
    t.editRow(change);
}

// The set numbers of the docket's items are read again for each entry: a
// member the back office takes out of the set between two entries no
// longer counts towards it.
TEST(MultiItemSet, AMemberTakenOutOfTheSetBetweenEntriesNoLongerCounts)
{
    FixtureShop shop;
    auto counter = shop.openCounter();
    SaleEntry& e = counter->entry();
    e.MatCodeEditChange("SETA");
    ASSERT_TRUE(e.UpDateEntry());
    editRowOf(shop.dataDir, "rizavaspl.DBF", "PRODCODE", "SETA",
              [](data::Table& row) { row.field("MINSTOCK").setFloat(9); });
    e.MatCodeEditChange("SETB");
    EXPECT_DOUBLE_EQ(e.dCharge, 2.00) << "SETB alone is no whole set";
    ASSERT_TRUE(e.UpDateEntry());
    ASSERT_EQ(counter->lines().size(), 2u);
    EXPECT_DOUBLE_EQ(counter->lines()[0].netPrice, 2.00);
    EXPECT_DOUBLE_EQ(counter->lines()[1].netPrice, 2.00);
    EXPECT_DOUBLE_EQ(counter->records().header(counter->dCurrSlipNo)->netAmt, 4.00);
}

// The pricing after an entry compares the lines with the header's totals
// as the entry's posting left them: a header left off its lines (by a lane
// that stopped between a line and its header's move) is put right by the
// next entry, whether the pricing rewrites lines (the set completed) or not.
TEST(MultiItemSet, AHeaderLeftOffItsLinesIsPutRightByTheNextEntry)
{
    for (const char* next : {"PLAIN", "SETB"}) {
        SCOPED_TRACE(next);
        FixtureShop shop;
        auto counter = shop.openCounter();
        SaleEntry& e = counter->entry();
        e.MatCodeEditChange("SETA");
        ASSERT_TRUE(e.UpDateEntry());
        editRowOf(shop.dataDir, kDocketHeaderTable, "SLIPCOY", docketKey(counter->dCurrSlipNo, 1),
                  [](data::Table& row) {
                      row.field("NETAMT").setFloat(7.00);
                      row.field("GSTAMT").setFloat(0.10);
                  });
        e.MatCodeEditChange(next);
        ASSERT_TRUE(e.UpDateEntry());
        const std::vector<DocketLine> lines = counter->records().lines(counter->dCurrSlipNo);
        ASSERT_EQ(lines.size(), 2u);
        const DocketHeader h = *counter->records().header(counter->dCurrSlipNo);
        EXPECT_EQ(Money::cents(h.netAmt), docketTotalCents(lines));
        EXPECT_NEAR(h.gstAmt, docketGst(lines), 1e-9);
        EXPECT_EQ(counter->dueText().toStdString(), Money::text(h.netAmt).toStdString());
    }
}

TEST(MultiItemSet, OnARefundTheChargeIsNegativeAndWaits)
{
    FixtureShop shop;
    auto counter = shop.openCounter();
    counter->bRefund = true;
    SaleEntry& e = counter->entry();
    e.MatCodeEditChange("SETA");
    e.setNoUnitsText("2");
    EXPECT_DOUBLE_EQ(e.dCharge, -3.00);
    EXPECT_TRUE(counter->lines().empty());
}

TEST(MultiItemSet, ASetOfNoSizeSellsAtTheNormalPrice)
{
    FixtureShop shop(ShopOptions::automaticEntry());
    shop.addItem({{"MATCODE", "ZEROSET"}, {"MATDESC", "Odd set"}, {"MATPRICE", 2.00}, {"NOITEMS", 5.0}});
    shop.insert("rizavaspl.DBF", {{"COYCODE", 1}, {"PRODCODE", "ZEROSET"}, {"AUTOORDER", 1}, {"PRICE1", 1.00},
                                  {"BREAK1", 0.0}, {"MINSTOCK", 8.0}});
    auto counter = shop.openCounter();
    SaleEntry& e = counter->entry();
    e.MatCodeEditChange("ZEROSET");
    EXPECT_FALSE(e.bBucketPrice);
    e.MatCodeEditChange("ZEROSET");
    ASSERT_EQ(counter->lines().size(), 1u);
    EXPECT_DOUBLE_EQ(counter->lines()[0].netPrice, 4.00);
}

// BREAK: MATPRICE 4.00, 3.80 from 2, 3.50 from 10, 3.00 from 20.
TEST(PriceBreaks, TheCounterChargesTheBreakPriceByQuantity)
{
    FixtureShop shop(ShopOptions::automaticEntry());
    auto counter = shop.openCounter();
    SaleEntry& e = counter->entry();
    e.MatCodeEditChange("BREAK");
    EXPECT_TRUE(e.bOverRide) << "never accepted by itself";
    EXPECT_EQ(e.unitPriceText, "4.00");
    EXPECT_DOUBLE_EQ(e.dCharge, 4.00);
    const struct {
        const char* q;
        const char* price;
        double charge;
    } steps[] = {{"2", "3.80", 7.60}, {"12", "3.50", 42.00}, {"20", "3.00", 60.00}, {"0.5", "4.00", 2.00}, {"3", "3.80", 11.40}};
    for (const auto& s : steps) {
        e.setNoUnitsText(s.q);
        EXPECT_EQ(e.unitPriceText, s.price) << s.q;
        EXPECT_DOUBLE_EQ(e.dCharge, s.charge) << s.q;
    }
    // A price typed over the break price leaves the charge alone.
    e.setUnitPriceText("1.00");
    EXPECT_DOUBLE_EQ(e.dCharge, 11.40);
    ASSERT_TRUE(e.UpDateEntry());
    ASSERT_EQ(counter->lines().size(), 1u);
    EXPECT_DOUBLE_EQ(counter->lines()[0].netPrice, 11.40);
    EXPECT_DOUBLE_EQ(counter->lines()[0].noItems, 3);
    EXPECT_FALSE(e.bPriceBreaks);
}

// Regression: 10 and then 2 joined one line of 12 charged 10 at 3.50 and 2
// at 3.80 (42.60); twelve sell at the price of twelve.
TEST(PriceBreaks, AJoinedLineIsPricedAtItsQuantity)
{
    FixtureShop shop;
    auto counter = shop.openCounter();
    SaleEntry& e = counter->entry();
    for (const char* q : {"10", "2"}) {
        e.MatCodeEditChange("BREAK");
        e.setNoUnitsText(q);
        ASSERT_TRUE(e.UpDateEntry()) << q;
    }
    ASSERT_EQ(counter->lines().size(), 1u);
    EXPECT_DOUBLE_EQ(counter->lines()[0].noItems, 12);
    EXPECT_DOUBLE_EQ(counter->lines()[0].netPrice, 42.00);
    EXPECT_NEAR(counter->lines()[0].gstAmt, 42.00 * 15 / 115, 1e-9);
    EXPECT_DOUBLE_EQ(counter->records().header(counter->dCurrSlipNo)->netAmt, 42.00);
    EXPECT_EQ(counter->dueText(), "42.00");
    EXPECT_DOUBLE_EQ(shop.inStock("BREAK"), 48);
}

// Regression: part of a unit of a break item was priced 0.00 and posted,
// its stock moved for nothing.
TEST(PriceBreaks, PartOfAUnitSellsAtTheUnitPrice)
{
    FixtureShop shop;
    auto counter = shop.openCounter();
    SaleEntry& e = counter->entry();
    e.MatCodeEditChange("BREAK");
    e.setNoUnitsText("0.5");
    EXPECT_EQ(e.unitPriceText, "4.00");
    EXPECT_DOUBLE_EQ(e.dCharge, 2.00);
    ASSERT_TRUE(LineCommands(*counter).SaveBtnClick());
    ASSERT_EQ(counter->lines().size(), 1u);
    EXPECT_DOUBLE_EQ(counter->lines()[0].netPrice, 2.00);
    EXPECT_DOUBLE_EQ(shop.inStock("BREAK"), 59.5);
    EXPECT_EQ(counter->dueText(), "2.00");
}

// A break item whose breaks and unit price give a quantity no price is
// refused, also where sales at no charge are allowed.
TEST(PriceBreaks, ABreakItemIsNeverPostedAtNothing)
{
    FixtureShop shop;
    shop.addItem({{"MATCODE", "NOPRICE"}, {"MATDESC", "Washers"}, {"MATPRICE", 0.0}, {"NOITEMS", 60.0}});
    shop.insert("rizavaspl.DBF", {{"COYCODE", 1}, {"PRODCODE", "NOPRICE"}, {"AUTOORDER", 0}, {"PRICE1", 0.30},
                                  {"BREAK1", 10.0}, {"PRICE2", 0.25}});
    auto counter = shop.openCounter();
    counter->bAllowZero = true;
    SaleEntry& e = counter->entry();
    e.MatCodeEditChange("NOPRICE");
    e.setNoUnitsText("0.5");
    EXPECT_DOUBLE_EQ(e.dCharge, 0);
    shop.dialogs.clearRecord();
    EXPECT_FALSE(LineCommands(*counter).SaveBtnClick());
    EXPECT_TRUE(counter->lines().empty());
    EXPECT_DOUBLE_EQ(shop.inStock("NOPRICE"), 60);
    EXPECT_EQ(shop.dialogs.texts(), QStringList{LineCommandText::NoUnitPrice});
    // Twelve of them have a price.
    e.setNoUnitsText("12");
    EXPECT_DOUBLE_EQ(e.dCharge, 3.00);
    ASSERT_TRUE(LineCommands(*counter).SaveBtnClick());
    ASSERT_EQ(counter->lines().size(), 1u);
    EXPECT_DOUBLE_EQ(counter->lines()[0].netPrice, 3.00);
}

// The break price is the rule's, not a discount the cashier gives: a
// cashier with a small discount limit still sells at it.
TEST(PriceBreaks, TheBreakPriceIsNoCashiersDiscount)
{
    FixtureShop shop;
    auto counter = shop.openCounter();
    counter->dDiscLimit = 0.10;
    SaleEntry& e = counter->entry();
    e.MatCodeEditChange("BREAK");
    e.setNoUnitsText("12");
    shop.dialogs.clearRecord();
    ASSERT_TRUE(LineCommands(*counter).SaveBtnClick());
    EXPECT_TRUE(shop.dialogs.texts().isEmpty());
    ASSERT_EQ(counter->lines().size(), 1u);
    EXPECT_DOUBLE_EQ(counter->lines()[0].netPrice, 42.00);
}

} // namespace set_pricing_test
