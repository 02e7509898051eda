// The docket's lines as the cashier keys them on every road (an entry
// added, joined to a line, changed, discounted, refunded, sold by touch
// button, voided): each case ends with the lines, the total due and the
// stock the docket should leave, and every case is held to the rules that
// do not depend on the road -- the header's total and GST are its lines',
// a line's GST is that of its amount, and each item's counters moved by
// exactly what its lines record (lineStockUnits).
#include "fixture_shop.h"
#include "touch_fixture.h"
#include "pos/DocketDiscount.h"
#include "pos/LineCommands.h"
#include "pos/LineDialogs.h"
#include "pos/Refunds.h"
#include "pos/SaleCompletionFlow.h"
#include "pos/SaleEntry.h"
#include "pos/TouchButtons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace line_pricing_test {

// Items the cases need beyond the fixture shop's.
void stockShop(FixtureShop& shop)
{
    shop.addItem({{"MATCODE", "GOODS"}, {"MATDESC", "Goods"}, {"MATPRICE", 10.00}, {"NOITEMS", 10.0}});
    shop.addItem({{"MATCODE", "MORE"}, {"MATDESC", "More goods"}, {"MATPRICE", 15.00}, {"NOITEMS", 10.0}});
}

// The counter as the cashier works it.
struct Till {
    TouchShop& shop;
    std::unique_ptr<CounterSession> counter;
    LineCommands commands;
    double itemDisc = 0;
    bool dollarDisc = false;
    LineDialogs dialogs;

    explicit Till(TouchShop& s)
        : shop(s), counter(s.openCounter()), commands(*counter),
          dialogs(*counter, {[this](QtyDiscount& d) {
                                 if (dollarDisc)
                                     d.toggleDiscountType();
                                 d.edDiscountChange(QString::number(itemDisc));
                                 d.accept();
                             },
                             {}})
    {
    }
    SaleEntry& entry() { return counter->entry(); }
    std::vector<DocketLine> lines() const { return counter->lines(); }

    // Code, quantity, a typed unit price when given, "Accept item F4".
    bool sell(const QString& code, double qty, std::optional<double> price = std::nullopt)
    {
        entry().MatCodeEditChange(code);
        entry().setNoUnitsText(QString::number(qty));
        if (price)
            entry().setUnitPriceText(Money::text(*price));
        return commands.SaveBtnClick();
    }
    // "Refund / Credit F9", then the entry.
    bool refund(const QString& code, double qty, std::optional<double> price = std::nullopt)
    {
        if (!CounterRefunds(*counter).RefundCredit())
            return false;
        return sell(code, qty, price);
    }
    // "Change item F7" on the line, a new quantity, "Accept item F4".
    bool change(size_t line, double qty)
    {
        if (!commands.ChangeSale(lines().at(line)))
            return false;
        entry().setNoUnitsText(QString::number(qty));
        return commands.SaveBtnClick();
    }
    // "Item disc" on the line: a percentage, or dollars.
    bool discount(size_t line, double value, bool dollars = false)
    {
        itemDisc = value;
        dollarDisc = dollars;
        return dialogs.AdvSmoothButton10Click(lines().at(line));
    }
    bool docketDiscount(DiscountKind kind, double value)
    {
        DocketDiscount d(*counter);
        return d.approve() && d.IncludeVoucherDiscount(kind, value);
    }
    // The item's touch button on line BAKERY, in refund mode when asked.
    bool button(const QString& code, double qty, bool refund)
    {
        if (refund && !CounterRefunds(*counter).RefundCredit())
            return false;
        TouchButtons touch(*counter, nullptr);
        touch.DisplayCaptions();
        touch.DisplayItemButtons(1);
        touch.edQtyText = Money::text(qty);
        const size_t before = entryCount();
        for (const DrawnItemButton& b : touch.itemButtons)
            if (b.row.matCode == code)
                touch.StockItemsClicked(b.row.btnId);
        counter->bRefund = false;
        return entryCount() != before;
    }
    VoidOutcome voidLine(size_t line) { return commands.voidItem(lines().at(line)); }
    // A count that moves with every posting (lines or their amounts).
    size_t entryCount() const
    {
        size_t n = 0;
        for (const DocketLine& l : lines())
            n += size_t(std::llround(std::fabs(l.netPrice) * 100 + std::fabs(l.noItems) * 7)) + 1;
        return n;
    }
};

struct Line {
    QString code;
    double noItems;
    double netPrice;
};

struct Case {
    const char* name;
    const char* road;
    std::function<void(Till&)> keys;
    std::vector<Line> lines;                 // as the docket holds them, in order
    QString due;
    std::map<QString, double> stock;         // NOITEMS of the item rows after
};

const std::map<QString, double> kStockBefore = {{"PLAIN", 100}, {"BREAK", 60}, {"SETA", 20}, {"SETB", 20},
                                                {"FREEBIE", 10}, {"BURGER", 25}, {"FRIES", 25}, {"SPECPCT", 50},
                                                {"GOODS", 10}, {"MORE", 10}};

std::vector<Case> cases()
{
    return {
        // Fault 1: the refund's positive count made a second set unit.
        {"set member sold alone and returned", "refunded",
         [](Till& t) {
             ASSERT_TRUE(t.sell("SETA", 1));
             ASSERT_TRUE(t.refund("SETA", 1));
         },
         {{"SETA", 1, 2.00}, {"SETA", 1, -2.00}}, "0.00", {{"SETA", 20}}},
        {"set pair with one returned gives back what the pair lost", "refunded",
         [](Till& t) {
             ASSERT_TRUE(t.sell("SETA", 2));
             ASSERT_TRUE(t.refund("SETA", 1));
         },
         {{"SETA", 2, 3.00}, {"SETA", 1, -1.00}}, "2.00", {{"SETA", 19}}},
        // A price typed on a set line prices only its units beyond whole
        // sets: six typed at nothing are three sets, and the one returned
        // leaves two sets and one unit at nothing.
        {"set units typed at nothing, one returned gives back its set", "refunded",
         [](Till& t) {
             t.counter->bAllowZero = true;
             ASSERT_TRUE(t.sell("SETB", 6, 0.00));
             ASSERT_TRUE(t.refund("SETB", 1));
         },
         {{"SETB", 6, 9.00}, {"SETB", 1, -3.00}}, "6.00", {{"SETB", 15}}},
        {"set unit beyond whole sets returned at the price typed on its sale", "refunded",
         [](Till& t) {
             ASSERT_TRUE(t.sell("SETB", 7, 12.00));
             ASSERT_TRUE(t.refund("SETB", 1));
         },
         {{"SETB", 7, 21.00}, {"SETB", 1, -12.00}}, "9.00", {{"SETB", 14}}},
        // Fault 2: refunds given back at the list price.
        {"typed price refunded one at a time", "joined",
         [](Till& t) {
             ASSERT_TRUE(t.sell("PLAIN", 3, 1.00));
             ASSERT_TRUE(t.refund("PLAIN", 1));
             ASSERT_TRUE(t.refund("PLAIN", 1));
         },
         {{"PLAIN", 3, 3.00}, {"PLAIN", 2, -2.00}}, "1.00", {{"PLAIN", 99}}},
        {"price breaks refunded one at a time", "joined",
         [](Till& t) {
             ASSERT_TRUE(t.sell("BREAK", 12));
             ASSERT_TRUE(t.refund("BREAK", 1));
             ASSERT_TRUE(t.refund("BREAK", 1));
         },
         {{"BREAK", 12, 42.00}, {"BREAK", 2, -7.00}}, "35.00", {{"BREAK", 50}}},
        {"discounted service refunded beyond what was sold", "refunded",
         [](Till& t) {
             ASSERT_TRUE(t.sell("SERVICE", 1));
             ASSERT_TRUE(t.discount(0, 43));
             ASSERT_TRUE(t.refund("SERVICE", 3));
         },
         {{"SERVICE", 1, 8.55}, {"SERVICE", 3, -38.55}}, "-30.00", {}},
        {"discounted line, a second refund joins the refund line", "joined",
         [](Till& t) {
             ASSERT_TRUE(t.sell("PLAIN", 4));
             ASSERT_TRUE(t.discount(0, 20));
             ASSERT_TRUE(t.refund("PLAIN", 1));
             ASSERT_TRUE(t.refund("PLAIN", 1));
         },
         {{"PLAIN", 4, 8.00}, {"PLAIN", 2, -4.00}}, "4.00", {{"PLAIN", 98}}},
        {"discounted line refunded by touch button", "by button",
         [](Till& t) {
             ASSERT_TRUE(t.sell("PLAIN", 4));
             ASSERT_TRUE(t.discount(0, 20));
             ASSERT_TRUE(t.button("PLAIN", 2, true));
         },
         {{"PLAIN", 4, 8.00}, {"PLAIN", 2, -4.00}}, "4.00", {{"PLAIN", 98}}},
        // Fault 3: the docket discount follows the goods left.
        {"dollar discount over goods refunded on the docket", "refunded",
         [](Till& t) {
             ASSERT_TRUE(t.sell("GOODS", 1));
             ASSERT_TRUE(t.sell("MORE", 1));
             ASSERT_TRUE(t.docketDiscount(DiscountKind::Dollar, 20));
             ASSERT_TRUE(t.refund("MORE", 1));
         },
         {{"GOODS", 1, 10.00}, {"MORE", 1, 15.00}, {"VOUCHER", 0, -10.00}, {"MORE", 1, -15.00}}, "0.00",
         {{"GOODS", 9}, {"MORE", 10}}},
        {"percentage discount over goods refunded on the docket", "refunded",
         [](Till& t) {
             ASSERT_TRUE(t.sell("GOODS", 1));
             ASSERT_TRUE(t.sell("MORE", 1));
             ASSERT_TRUE(t.docketDiscount(DiscountKind::Percent, 10));
             ASSERT_TRUE(t.refund("MORE", 1));
         },
         {{"GOODS", 1, 10.00}, {"MORE", 1, 15.00}, {"VOUCHER", 0, -1.00}, {"MORE", 1, -15.00}}, "9.00",
         {{"GOODS", 9}, {"MORE", 10}}},
        // Fault 4: a change of a price-break line kept the old amount.
        {"price-break line changed 10 to 25", "changed",
         [](Till& t) {
             ASSERT_TRUE(t.sell("BREAK", 10));
             ASSERT_TRUE(t.change(0, 25));
         },
         {{"BREAK", 25, 75.00}}, "75.00", {{"BREAK", 35}}},
        {"price-break line changed 25 to 5", "changed",
         [](Till& t) {
             ASSERT_TRUE(t.sell("BREAK", 25));
             ASSERT_TRUE(t.change(0, 5));
         },
         {{"BREAK", 5, 19.00}}, "19.00", {{"BREAK", 55}}},
        {"price-break line changed 12 to 3", "changed",
         [](Till& t) {
             ASSERT_TRUE(t.sell("BREAK", 12));
             ASSERT_TRUE(t.change(0, 3));
         },
         {{"BREAK", 3, 11.40}}, "11.40", {{"BREAK", 57}}},
        // Fault 5: a change of a set line wrote no GST.
        {"set line changed 2 to 3", "changed",
         [](Till& t) {
             ASSERT_TRUE(t.sell("SETA", 2));
             ASSERT_TRUE(t.change(0, 3));
         },
         {{"SETA", 3, 5.00}}, "5.00", {{"SETA", 17}}},
        {"set refund line changed 2 to 3", "changed",
         [](Till& t) {
             ASSERT_TRUE(t.refund("SETA", 2));
             ASSERT_TRUE(t.change(0, 3));
         },
         {{"SETA", 3, -5.00}}, "-5.00", {{"SETA", 23}}},
        // Fault 6: a change of a line at 0.00 added a line.
        {"line at 0.00 changed 2 to 1", "changed",
         [](Till& t) {
             ASSERT_TRUE(t.sell("PLAIN", 2));
             ASSERT_TRUE(t.discount(0, 100));
             ASSERT_TRUE(t.change(0, 1));
         },
         {{"PLAIN", 1, 0.00}}, "0.00", {{"PLAIN", 99}}},
        // Fault 7: "Item disc" on a refund line changed the sale line.
        {"refund line discounted beside its sale", "discounted",
         [](Till& t) {
             ASSERT_TRUE(t.sell("PLAIN", 2));
             ASSERT_TRUE(t.refund("PLAIN", 1));
             ASSERT_TRUE(t.discount(1, 50));
         },
         {{"PLAIN", 2, 5.00}, {"PLAIN", 1, -1.25}}, "3.75", {{"PLAIN", 99}}},
        {"refund of an item not on the docket discounted", "discounted",
         [](Till& t) {
             ASSERT_TRUE(t.refund("PLAIN", 1));
             ASSERT_TRUE(t.discount(0, 50));
         },
         {{"PLAIN", 1, -1.25}}, "-1.25", {{"PLAIN", 101}}},
        // Fault 8: "Item disc" on a second line of an item went to the first.
        {"second set line discounted", "discounted",
         [](Till& t) {
             ASSERT_TRUE(t.sell("SETA", 1));
             ASSERT_TRUE(t.discount(0, 5, true));
             ASSERT_TRUE(t.sell("SETA", 4));
             ASSERT_TRUE(t.discount(1, 10));
         },
         {{"SETA", 1, 0.00}, {"SETA", 4, 5.85}}, "5.85", {{"SETA", 15}}},
        // Fault 9: the refused void of a line while another is open for
        // change (the tender that follows is in its own test below).
        {"void refused while a line is open for change", "voided",
         [](Till& t) {
             ASSERT_TRUE(t.sell("PLAIN", 4));
             ASSERT_TRUE(t.docketDiscount(DiscountKind::Dollar, 1));
             ASSERT_TRUE(t.commands.ChangeSale(t.lines().at(0)));
             EXPECT_EQ(t.voidLine(1), VoidOutcome::Refused);
             EXPECT_FALSE(t.counter->bRefund);
             t.entry().CancelSale();
         },
         {{"PLAIN", 4, 10.00}, {"VOUCHER", 0, -1.00}}, "9.00", {{"PLAIN", 96}}},
        // Fault 10: a package line changed while the package is also
        // returned on the docket; accepted again unchanged.
        {"package changed beside its return", "changed",
         [](Till& t) {
             ASSERT_TRUE(t.sell("PACK", 1));
             ASSERT_TRUE(t.refund("PACK", 1));
             ASSERT_TRUE(t.change(0, 3));
             ASSERT_TRUE(t.change(0, 3));
         },
         {{"PACK", 3, 36.00}, {"PLAIN", 1, 0}, {"SERVICE", 1, 0}, {"PACK", 1, -12.00}}, "24.00", {{"PLAIN", 98}}},
        // Fault 11: a combo component returned, and its return voided.
        {"combo component returned", "refunded",
         [](Till& t) { ASSERT_TRUE(t.refund("BURGER", 5)); },
         {{"BURGER", 5, -40.00}}, "-40.00", {{"BURGER", 30}}},
        {"combo component's return voided", "voided",
         [](Till& t) {
             ASSERT_TRUE(t.sell("PLAIN", 1));
             ASSERT_TRUE(t.refund("BURGER", 5));
             ASSERT_EQ(t.voidLine(1), VoidOutcome::Voided);
         },
         {{"PLAIN", 1, 2.50}}, "2.50", {{"BURGER", 25}, {"PLAIN", 99}}},
        // Fault 12: an item at 0.00 returned was recorded as sold.
        {"item at 0.00 returned", "refunded",
         [](Till& t) {
             t.counter->bAllowZero = true;
             ASSERT_TRUE(t.sell("PLAIN", 1));
             ASSERT_TRUE(t.refund("FREEBIE", 1));
         },
         {{"PLAIN", 1, 2.50}, {"FREEBIE", -1, 0}}, "2.50", {{"FREEBIE", 11}}},
        {"item at 0.00 returned twice joins its return", "joined",
         [](Till& t) {
             t.counter->bAllowZero = true;
             ASSERT_TRUE(t.refund("FREEBIE", 1));
             ASSERT_TRUE(t.refund("FREEBIE", 2));
         },
         {{"FREEBIE", -3, 0}}, "0.00", {{"FREEBIE", 13}}},
        {"return of an item at 0.00 voided", "voided",
         [](Till& t) {
             t.counter->bAllowZero = true;
             ASSERT_TRUE(t.sell("PLAIN", 1));
             ASSERT_TRUE(t.refund("FREEBIE", 1));
             ASSERT_EQ(t.voidLine(1), VoidOutcome::Voided);
         },
         {{"PLAIN", 1, 2.50}}, "2.50", {{"FREEBIE", 10}}},
    };
}

// What holds whatever the road: the header is its lines, a line's GST is
// that of its amount (none on GST-free goods), and each item's counters
// moved by what the docket's lines record.
void expectDocketHolds(Till& t, const std::map<QString, double>& stock)
{
    const std::vector<DocketLine> lines = t.lines();
    const std::optional<DocketHeader> h = t.counter->records().header(t.counter->dCurrSlipNo);
    qint64 net = 0;
    double gst = 0;
    std::map<QString, double> moved;
    for (const DocketLine& l : lines) {
        net += Money::cents(l.netPrice);
        gst += l.gstAmt;
        if (l.matCode != LineCode::Voucher)
            EXPECT_NEAR(l.gstAmt, t.counter->CalcGST(l.netPrice), 0.006) << l.matCode.toStdString();
        moved[l.matCode] += lineStockUnits(l);
    }
    EXPECT_EQ(t.counter->dueText(), Money::textOfCents(net));
    if (!lines.empty()) {
        ASSERT_TRUE(h);
        EXPECT_EQ(Money::cents(h->netAmt), net);
        EXPECT_NEAR(h->gstAmt, gst, 1e-6);
    }
    for (const auto& [code, after] : stock) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(t.shop.inStock(code), after);
        EXPECT_EQ(t.shop.inStock(code), kStockBefore.at(code) - moved[code]);
        EXPECT_EQ(t.shop.sold(code), moved[code]);
    }
}

// The lines, the total due and the stock the docket leaves, and the rules
// of expectDocketHolds.
void expectDocket(Till& t, const std::vector<Line>& want, const QString& due, const std::map<QString, double>& stock)
{
    const std::vector<DocketLine> lines = t.lines();
    ASSERT_EQ(lines.size(), want.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].matCode, want[i].code);
        if (want[i].code != LineCode::Voucher)
            EXPECT_DOUBLE_EQ(lines[i].noItems, want[i].noItems);
        EXPECT_DOUBLE_EQ(lines[i].netPrice, want[i].netPrice);
    }
    EXPECT_EQ(t.counter->dueText(), due);
    expectDocketHolds(t, stock);
}

void runCase(const Case& c)
{
    TouchShop shop;
    stockShop(shop);
    Till t(shop);
    c.keys(t);
    expectDocket(t, c.lines, c.due, c.stock);
}

TEST(LinePricing, EveryRoadPricesAndCountsByOneRule)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(std::string(c.road) + ": " + c.name);
        runCase(c);
    }
}

// Fault 9: a refused void left refund mode on, and the cash that followed
// was stored as a refund of 9.00.  No tender while a line is open for
// change; once the change is cleared the sale is stored as cash.
TEST(LinePricing, NoTenderWhileALineIsOpenForChange)
{
    TouchShop shop;
    Till t(shop);
    ASSERT_TRUE(t.sell("PLAIN", 4));
    ASSERT_TRUE(t.docketDiscount(DiscountKind::Dollar, 1));
    ASSERT_TRUE(t.commands.ChangeSale(t.lines().at(0)));
    EXPECT_EQ(t.voidLine(1), VoidOutcome::Refused);
    const double slip = t.counter->dCurrSlipNo;
    SaleCompletionFlow flow(*t.counter);
    shop.dialogs.clearRecord();
    flow.TenderKey(TenderCode::Cash);
    EXPECT_TRUE(shop.fakes.tenders.tenders.empty());
    EXPECT_EQ(shop.dialogs.texts(), QStringList{CompletionText::AcceptOrCancel});
    t.entry().CancelSale();
    shop.fakes.prompts.answerConfirm(false);   // "Print sales receipt?"
    shop.fakes.tenders.tenderResults.push_back({true, true, 9.00, 9.00, 0, 0});
    flow.TenderKey(TenderCode::Cash);
    ASSERT_EQ(shop.fakes.tenders.tenders.size(), 1u);
    EXPECT_FALSE(shop.fakes.tenders.tenders[0].bIsRefund);
    const std::optional<DocketHeader> h = t.counter->records().header(slip);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->saleType, SaleType::Cash);
    EXPECT_DOUBLE_EQ(h->tendered, 9.00);
}

// Sequences the random shop day found, shrunk.  Each ends with the lines
// it should leave and the rules above.
struct ShopDayFinding : ::testing::Test {
    TouchShop shop;
    Till t{shop};
    void expectLines(const std::vector<Line>& want, const QString& due, const std::map<QString, double>& stock)
    {
        expectDocket(t, want, due, stock);
    }
};

TEST_F(ShopDayFinding, ComboComponentReturnedMovesTheUnitsItsLineRecords)
{
    ASSERT_TRUE(t.refund("FRIES", 3));
    expectLines({{"FRIES", 3, -9.00}}, "-9.00", {{"FRIES", 28}});
}

TEST_F(ShopDayFinding, FreeItemReturnedByTouchButtonIsARefund)
{
    shop.item("BAKERY", 8, "FREEBIE");
    t.counter->bAllowZero = true;
    t.counter->dDiscLimit = 0;   // prices typed as nothing: the pricing is what this shows, not the limit
    ASSERT_TRUE(t.button("FREEBIE", 2, true));
    expectLines({{"FREEBIE", -2, 0}}, "0.00", {{"FREEBIE", 12}});
}

TEST_F(ShopDayFinding, ItemDiscOnARefundLineDiscountsThatLine)
{
    ASSERT_TRUE(t.button("PLAIN", 2, true));
    ASSERT_TRUE(t.discount(0, 50));
    expectLines({{"PLAIN", 2, -2.50}}, "-2.50", {{"PLAIN", 102}});
}

TEST_F(ShopDayFinding, ItemDiscOnAComboComponentLineDiscountsThatLine)
{
    ASSERT_TRUE(t.sell("BURGER", 1));
    const double charged = t.lines().at(0).netPrice;
    ASSERT_TRUE(t.discount(0, 10));
    expectLines({{"BURGER", 1, Money::dollars(Money::cents(charged * 0.9))}},
                Money::text(Money::dollars(Money::cents(charged * 0.9))), {{"BURGER", 24}});
}

TEST_F(ShopDayFinding, ChangeItemOnASetLineKeepsItsGst)
{
    ASSERT_TRUE(t.sell("SETB", 2));
    ASSERT_TRUE(t.change(0, 4));
    expectLines({{"SETB", 4, 6.00}}, "6.00", {{"SETB", 16}});
}

// A line opened with "Change item" and given another item's code: the item
// it held gets its units back (the new item's counters took the old line's
// units before).
TEST_F(ShopDayFinding, ChangeItemToAnotherCodeMovesBothItems)
{
    ASSERT_TRUE(t.sell("PLAIN", 2));
    ASSERT_TRUE(t.commands.ChangeSale(t.lines().at(0)));
    t.entry().MatCodeEditChange("SETA");
    t.entry().setNoUnitsText("1");
    ASSERT_TRUE(t.commands.SaveBtnClick());
    expectLines({{"SETA", 1, 2.00}}, "2.00", {{"PLAIN", 100}, {"SETA", 19}});
}

TEST_F(ShopDayFinding, ChangeItemOnAPriceBreakRefundLineRepricesIt)
{
    ASSERT_TRUE(t.refund("BREAK", 2));
    ASSERT_TRUE(t.change(0, 1));
    expectLines({{"BREAK", 1, -4.00}}, "-4.00", {{"BREAK", 61}});
}

TEST_F(ShopDayFinding, ChangeItemOnADealLineChangesThatLine)
{
    ASSERT_TRUE(t.sell("DEAL", 2));
    ASSERT_TRUE(t.change(0, 5));
    expectLines({{"DEAL", 5, 50.00}}, "50.00", {});
}

TEST_F(ShopDayFinding, PriceTypedAsNothingCarriesNoGst)
{
    t.counter->bAllowZero = true;
    t.counter->dDiscLimit = 0;   // prices typed as nothing: the pricing is what this shows, not the limit
    ASSERT_TRUE(t.sell("PLAIN", 1));
    ASSERT_TRUE(t.sell("SPECPCT", 3, 0.00));
    expectLines({{"PLAIN", 1, 2.50}, {"SPECPCT", 3, 0}}, "2.50", {{"SPECPCT", 47}});
    EXPECT_DOUBLE_EQ(t.lines().at(1).gstAmt, 0);
}

TEST_F(ShopDayFinding, SetMemberReturnedGivesBackWhatItWasCharged)
{
    ASSERT_TRUE(t.sell("SETB", 7));
    ASSERT_TRUE(t.refund("SETB", 2));
    // 7 are three sets and one at 2.00; the 5 kept two sets and one.
    expectLines({{"SETB", 7, 11.00}, {"SETB", 2, -3.00}}, "8.00", {{"SETB", 15}});
}

TEST_F(ShopDayFinding, ReturnThenSaleAtATypedPriceGivesBackThatPrice)
{
    t.counter->bAllowZero = true;
    t.counter->dDiscLimit = 0;   // prices typed as nothing: the pricing is what this shows, not the limit
    ASSERT_TRUE(t.refund("DEAL", 1));
    ASSERT_TRUE(t.sell("DEAL", 1, 4.21));
    ASSERT_TRUE(t.sell("SERVICE", 15, 0.00));
    ASSERT_TRUE(t.refund("SERVICE", 3, 2.52));
    expectLines({{"DEAL", 1, -4.21}, {"DEAL", 1, 4.21}, {"SERVICE", 15, 0}, {"SERVICE", -3, 0}}, "0.00", {});
}

} // namespace line_pricing_test
