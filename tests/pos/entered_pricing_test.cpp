// A docket line is priced from what its entry kept in fields of its own
// (the price of the day, a typed price, the discount's kind and value, the
// exemption), never from its text, the session's flags or the clock.  Each
// fault as the cashier keyed it.
#include "review_fixture.h"
#include "touch_fixture.h"
#include "pos/DocketDiscount.h"
#include "pos/DocketLifeCycle.h"
#include "pos/LineCommands.h"
#include "pos/LineDialogs.h"
#include "pos/OptionButtons.h"
#include "pos/Refunds.h"
#include "pos/SaleEntry.h"
#include "pos/TouchButtons.h"
#include "support/FakePrinters.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <optional>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace entered_pricing_test {

// The touch shop with set 8 (three for 1.40 each) of SETC (2.00, a dollar
// special of 0.50 in the promotion) and SETG (2.00, in group SUMMER: 20 %
// off in the promotion), and BRKSPEC, BREAK's price breaks with a 10 %
// special in the promotion.  The buttons of BAKERY 10 and 11 are SETC and
// SETG.
struct Lane {
    ScopedFakePrinters printers;
    TouchShop shop;
    std::unique_ptr<CounterSession> counter;
    FakeDocketScreens screens;
    std::unique_ptr<LineCommands> commands;
    std::unique_ptr<DocketLifeCycle> life;

    explicit Lane(const Values& settings = {})
        : shop(buttonOptions(settings))
    {
        const QDate first = FixtureShop::promotionFirstDay();
        const QDate last = FixtureShop::promotionLastDay();
        shop.addItem({{"MATCODE", "SETC"}, {"MATDESC", "Soap special"}, {"MATPRICE", 2.00}, {"NOITEMS", 20.0},
                      {"WARNPER", 1.0}, {"ITEMDATE", first}, {"LAST_ORD", last}, {"ITEMLIFE", 0.50}});
        shop.addItem({{"MATCODE", "SETG"}, {"MATDESC", "Soap summer"}, {"MATPRICE", 2.00}, {"NOITEMS", 20.0},
                      {"STKGROUP", "SUMMER"}});
        shop.addItem({{"MATCODE", "BRKSPEC"}, {"MATDESC", "Screws"}, {"MATPRICE", 4.00}, {"NOITEMS", 60.0},
                      {"WARNPER", 1.0}, {"ITEMDATE", first}, {"LAST_ORD", last}, {"MATNUM", 10.0}});
        for (const char* member : {"SETC", "SETG"})
            shop.insert("rizavaspl.DBF", {{"COYCODE", 1}, {"PRODCODE", member}, {"AUTOORDER", 1}, {"PRICE1", 1.40},
                                          {"BREAK1", 3.0}, {"MINSTOCK", 8.0}, {"RRP", 2.00}});
        shop.insert("rizavaspl.DBF", {{"COYCODE", 1}, {"PRODCODE", "BRKSPEC"}, {"AUTOORDER", 0}, {"PRICE1", 3.80},
                                      {"BREAK1", 10.0}, {"PRICE2", 3.50}, {"BREAK2", 20.0}, {"PRICE3", 3.00}});
        shop.item("BAKERY", 10, "SETC");
        shop.item("BAKERY", 11, "SETG");
        counter = shop.openCounter();
        commands = std::make_unique<LineCommands>(*counter);
        life = std::make_unique<DocketLifeCycle>(*counter, *commands, screens);
    }
    ~Lane()
    {
        life.reset();
        commands.reset();
        counter->FormClose();
    }

    // Code, quantity, a price typed over the item's, "Accept".
    bool sell(const QString& code, double qty, std::optional<double> price = {})
    {
        SaleEntry& e = counter->entry();
        e.MatCodeEditChange(code);
        e.setNoUnitsText(QString::number(qty));
        if (price)
            e.setUnitPriceText(Money::text(*price));
        const bool done = commands->SaveBtnClick();
        if (!done)
            e.CancelSale();
        return done;
    }
    bool refund(const QString& code, double qty, std::optional<double> price = {})
    {
        CounterRefunds(*counter).RefundCredit();
        EXPECT_TRUE(counter->bRefund);
        const bool done = sell(code, qty, price);
        if (counter->bRefund)
            CounterRefunds(*counter).RefundCredit();
        EXPECT_FALSE(counter->bRefund);
        return done;
    }
    void button(const QString& code, double qty)
    {
        TouchButtons touch(*counter, nullptr);
        touch.DisplayCaptions();
        touch.DisplayItemButtons(1);
        touch.edQtyText = QString::number(qty);
        for (const DrawnItemButton& b : touch.itemButtons)
            if (b.row.matCode == code)
                touch.StockItemsClicked(b.row.btnId);
        touch.ClosePOSButtons();
    }
    // "Item disc" of a percentage, or of dollars.
    bool itemDisc(const DocketLine& l, double value, bool dollars)
    {
        LineDialogs dialogs(*counter, {[value, dollars](QtyDiscount& d) {
                                           if (dollars)
                                               d.toggleDiscountType();
                                           d.edDiscountChange(Money::text(value));
                                           d.accept();
                                       },
                                       {}});
        return dialogs.AdvSmoothButton10Click(l);
    }
    // "Change item" to another code and quantity.
    bool changeItem(const DocketLine& l, const QString& code, double qty)
    {
        if (!commands->ChangeSale(l))
            return false;
        SaleEntry& e = counter->entry();
        e.MatCodeEditChange(code);
        e.setNoUnitsText(QString::number(qty));
        return commands->SaveBtnClick();
    }
    void toggleExempt() { ASSERT_TRUE(DocketDiscount(*counter).toggleTaxExempt()); }

    std::vector<DocketLine> lines() const { return counter->lines(); }
    // The first sale line of the code (returned: refund line); any line of
    // it for a VOUCHER.
    std::optional<DocketLine> line(const QString& code, bool returned = false) const
    {
        for (const DocketLine& l : counter->lines())
            if (l.matCode.trimmed() == code && (code == LineCode::Voucher || lineIsReturn(l) == returned))
                return l;
        return std::nullopt;
    }
    DocketHeader header() const { return *counter->records().header(counter->dCurrSlipNo); }
    // The header is its lines': total and GST.
    void expectHeaderOfLines() const
    {
        const std::vector<DocketLine> l = lines();
        EXPECT_EQ(Money::cents(header().netAmt), docketTotalCents(l));
        EXPECT_NEAR(header().gstAmt, docketGst(l), 1e-9);
    }
};

double content(double amount)
{
    return amount * 15 / 115;
}

// 1. A set member on special or in a group sale was charged its full price
// once the docket was priced: units outside whole sets sell at the price of
// the day the entry charged, keyed or by button.
TEST(EnteredPricing, SetMembersOutsideWholeSetsKeepThePriceOfTheDay)
{
    struct Case {
        const char* code;
        double qty;
        bool byButton;
        double amount;
    };
    const Case cases[] = {
        {"SETC", 1, false, 1.50},
        {"SETG", 1, false, 1.60},
        {"SETC", 1, true, 1.50},
        {"SETC", 4, false, 3 * 1.40 + 1.50},
        {"SETG", 5, false, 3 * 1.40 + 2 * 1.60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x%2%3").arg(c.code).arg(c.qty).arg(c.byButton ? " by button" : "").toStdString());
        Lane l;
        if (c.byButton)
            l.button(c.code, c.qty);
        else
            ASSERT_TRUE(l.sell(c.code, c.qty));
        ASSERT_TRUE(l.sell("PLAIN", 1));   // the docket priced again
        ASSERT_TRUE(l.line(c.code));
        EXPECT_NEAR(l.line(c.code)->netPrice, c.amount, 1e-9);
        EXPECT_NEAR(l.line(c.code)->gstAmt, content(c.amount), 1e-9);
        l.expectHeaderOfLines();
    }
}

// 2. A dollar "Item disc" on a refund line was taken as a percentage: the
// kind was read from the line's text, which a refund's does not carry.
TEST(EnteredPricing, ADollarItemDiscOnARefundLineIsDollars)
{
    Lane l;
    ASSERT_TRUE(l.sell("PLAIN", 4));
    ASSERT_TRUE(l.refund("PLAIN", 4));
    ASSERT_TRUE(l.itemDisc(*l.line("PLAIN", true), 1.00, true));
    ASSERT_TRUE(l.sell("NOGST", 1));
    EXPECT_DOUBLE_EQ(l.line("PLAIN", true)->netPrice, -9.00);
    EXPECT_NEAR(l.line("PLAIN", true)->gstAmt, content(-9.00), 1e-9);
    l.expectHeaderOfLines();
}

// 3. "Item text" on the docket-discount line changed the discount: the next
// posting priced the line from its new text.
TEST(EnteredPricing, ItemTextOnTheDocketDiscountLeavesTheDiscount)
{
    Lane l;
    ASSERT_TRUE(l.sell("PLAIN", 4));
    ASSERT_TRUE(DocketDiscount(*l.counter).IncludeVoucherDiscount(DiscountKind::Percent, 10));
    LineDialogs(*l.counter, {{}, [](const QString&) { return std::optional<QString>("Less 90.00% discount"); }})
        .AdvSmoothButton11Click(l.line("VOUCHER"));
    ASSERT_EQ(l.line("VOUCHER")->saleDesc, "Less 90.00% discount");
    ASSERT_TRUE(l.sell("NOGST", 1));
    EXPECT_DOUBLE_EQ(l.line("VOUCHER")->netPrice, -1.00);
    EXPECT_EQ(l.counter->dueText(), "12.00");
    l.expectHeaderOfLines();
}

// 4. Units refunded beyond those sold went back at the item's list price,
// whatever the refund entered; 5. a refund kept the price of a sale no
// longer on the docket.  A refund gives back its units at its own price.
TEST(EnteredPricing, RefundsBeyondOrWithoutTheSaleGoBackAtTheirOwnPrice)
{
    struct Case {
        const char* name;
        std::function<void(Lane&)> keys;
        const char* code;
        double back;   // the refund line's amount
    };
    const Case cases[] = {
        {"special sold once, refunded twice", [](Lane& l) {
             ASSERT_TRUE(l.sell("SPECIAL", 1));
             ASSERT_TRUE(l.refund("SPECIAL", 2));
         }, "SPECIAL", -16.00},
        {"one sold, two refunded at a typed 1.00", [](Lane& l) {
             ASSERT_TRUE(l.sell("PLAIN", 1));
             ASSERT_TRUE(l.refund("PLAIN", 2, 1.00));
         }, "PLAIN", -3.50},
        // The units beyond went back at the unit price, more than they cost
        // alone (price breaks, whole sets).
        {"break item on special sold once, refunded three times", [](Lane& l) {
             ASSERT_TRUE(l.sell("BRKSPEC", 1));
             ASSERT_TRUE(l.refund("BRKSPEC", 3));
         }, "BRKSPEC", -(3.60 + 6.84)},
        {"set member on special sold once, refunded four times", [](Lane& l) {
             ASSERT_TRUE(l.sell("SETC", 1));
             ASSERT_TRUE(l.refund("SETC", 4));
         }, "SETC", -(1.50 + 3 * 1.40)},
        {"sale at a typed 5.00 voided after its refund", [](Lane& l) {
             ASSERT_TRUE(l.sell("PLAIN", 1, 5.00));
             ASSERT_TRUE(l.refund("PLAIN", 1));
             ASSERT_EQ(l.line("PLAIN", true)->netPrice, -5.00) << "what the sale charged, while it is there";
             ASSERT_EQ(l.commands->voidItem(l.line("PLAIN")), VoidOutcome::Voided);
             ASSERT_TRUE(l.sell("NOGST", 1));
         }, "PLAIN", -2.50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lane l;
        c.keys(l);
        ASSERT_TRUE(l.line(c.code, true));
        EXPECT_DOUBLE_EQ(l.line(c.code, true)->netPrice, c.back);
        l.expectHeaderOfLines();
    }
}

// A refund of one member of a set took back the units of the set's last
// sale line, whichever member it was (a member discounted 100 % gave money
// back): a return takes back the units of its own item.
TEST(EnteredPricing, ARefundOfASetMemberTakesBackThatMembersUnits)
{
    struct Case {
        const char* what;
        const char* first;    // sold first, with the discount
        double percentOff;
        const char* second;   // sold after it
        const char* returned;
        double back;
    };
    const Case cases[] = {
        {"SETA discounted 100 %, then SETB; SETA returned", "SETA", 100, "SETB", "SETA", 0.00},
        {"SETB discounted 50 %, then SETA; SETB returned", "SETB", 50, "SETA", "SETB", -1.50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lane l;
        ASSERT_TRUE(l.sell(c.first, 2));
        ASSERT_TRUE(l.itemDisc(*l.line(c.first), c.percentOff, false));
        ASSERT_TRUE(l.sell(c.second, 2));
        ASSERT_TRUE(l.refund(c.returned, 2));
        ASSERT_TRUE(l.line(c.returned, true));
        EXPECT_DOUBLE_EQ(l.line(c.returned, true)->netPrice, c.back);
        EXPECT_DOUBLE_EQ(l.line(c.second)->netPrice, 3.00) << "a whole set kept";
        l.expectHeaderOfLines();
    }
}

// 7. A tax-exempt break or set line was taxed again once the exemption
// ended (toggled off, or the docket held and released): the pricing took
// the exemption from the session's flag.
TEST(EnteredPricing, AnExemptLineStaysExemptAfterTheExemptionEnds)
{
    struct Case {
        const char* code;
        double qty;
        double full;   // what the units cost taxed
        bool holdAndRelease;
    };
    const Case cases[] = {
        {"BREAK", 12, 42.00, false},
        {"SETA", 2, 3.00, false},
        {"BREAK", 12, 42.00, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1%2").arg(c.code).arg(c.holdAndRelease ? " held" : "").toStdString());
        Lane l;
        l.toggleExempt();
        ASSERT_TRUE(l.sell(c.code, c.qty));
        const double exempt = Money::dollars(Money::cents(c.full - content(c.full)));
        ASSERT_NEAR(l.line(c.code)->netPrice, exempt, 1e-9);
        if (c.holdAndRelease) {
            const QString slipCoy = docketKey(l.counter->dCurrSlipNo, 1);
            ASSERT_TRUE(l.life->SmthBtn1Click());
            l.screens.helds.push_back(HeldChoice{slipCoy, slipCoy.section('-', 0, 0)});
            ASSERT_TRUE(l.life->ReleaseSale());
            ASSERT_FALSE(l.counter->bTaxExempt);
        } else {
            l.toggleExempt();
        }
        ASSERT_TRUE(l.sell("PLAIN", 1));
        EXPECT_NEAR(l.line(c.code)->netPrice, exempt, 1e-9);
        EXPECT_DOUBLE_EQ(l.line(c.code)->gstAmt, 0);
        l.expectHeaderOfLines();
    }
}

// 7. A refund of an exempt sale carried GST; a docket discount lost its GST
// share when an exempt item followed it; a GST-free item keyed under the
// exemption was charged less a GST it never carried.
TEST(EnteredPricing, ExemptionIsTheLinesNotTheSessions)
{
    {
        SCOPED_TRACE("a GST-free item keyed exempt");
        Lane l;
        ASSERT_TRUE(l.sell("NOGST", 2));
        l.toggleExempt();
        ASSERT_TRUE(l.sell("NOGST", 1));
        l.button("NOGSTTEN", 1);
        EXPECT_DOUBLE_EQ(l.line("NOGST")->netPrice, 9.00);
        ASSERT_TRUE(l.line("NOGSTTEN"));
        EXPECT_DOUBLE_EQ(l.line("NOGSTTEN")->netPrice, 5.00);
        l.expectHeaderOfLines();
    }

    {
        SCOPED_TRACE("refund of an exempt sale");
        Lane l;
        l.toggleExempt();
        ASSERT_TRUE(l.sell("BREAK", 12));
        l.toggleExempt();
        ASSERT_TRUE(l.refund("BREAK", 2));
        EXPECT_DOUBLE_EQ(l.line("BREAK", true)->gstAmt, 0) << "it gives back what the exempt sale charged";
        EXPECT_LT(l.line("BREAK", true)->netPrice, 0);
        l.expectHeaderOfLines();
    }
    {
        SCOPED_TRACE("docket discount, then an exempt item");
        Lane l;
        ASSERT_TRUE(l.sell("PLAIN", 4));
        ASSERT_TRUE(DocketDiscount(*l.counter).IncludeVoucherDiscount(DiscountKind::Percent, 10));
        l.toggleExempt();
        ASSERT_TRUE(l.sell("TEN", 1));
        EXPECT_DOUBLE_EQ(l.line("VOUCHER")->netPrice, -1.00);
        EXPECT_NEAR(l.line("VOUCHER")->gstAmt, content(-1.00), 1e-9);
        l.expectHeaderOfLines();
    }
    {
        // The discount's GST was dropped when it was given under the exemption.
        SCOPED_TRACE("docket discount under the exemption, of taxed goods");
        Lane l;
        ASSERT_TRUE(l.sell("PLAIN", 4));
        l.toggleExempt();
        ASSERT_TRUE(DocketDiscount(*l.counter).IncludeVoucherDiscount(DiscountKind::Percent, 10));
        EXPECT_NEAR(l.line("VOUCHER")->gstAmt, content(-1.00), 1e-9);
        ASSERT_TRUE(l.sell("NOGST", 1));
        EXPECT_DOUBLE_EQ(l.line("VOUCHER")->netPrice, -1.00);
        EXPECT_NEAR(l.line("VOUCHER")->gstAmt, content(-1.00), 1e-9);
        l.expectHeaderOfLines();
    }
}

// 8. A price-break line rung up on special was re-priced when the special
// ended (a docket open over midnight, or held and released next day).
TEST(EnteredPricing, APriceBreakLineOnSpecialKeepsItsPriceNextDay)
{
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held and released next day" : "open over midnight");
        Lane l;
        ASSERT_TRUE(l.sell("BRKSPEC", 12));
        ASSERT_DOUBLE_EQ(l.line("BRKSPEC")->netPrice, 37.80);
        const QString slipCoy = docketKey(l.counter->dCurrSlipNo, 1);
        if (held)
            ASSERT_TRUE(l.life->SmthBtn1Click());
        l.shop.clock.setNow(QDateTime(FixtureShop::promotionLastDay().addDays(1), QTime(9, 0)));
        if (held) {
            l.screens.helds.push_back(HeldChoice{slipCoy, slipCoy.section('-', 0, 0)});
            ASSERT_TRUE(l.life->ReleaseSale());
        }
        // A line of its own at the new day's price: 13 units at the break of 10.
        ASSERT_TRUE(l.sell("BRKSPEC", 1));
        const std::vector<DocketLine> rows = l.lines();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_DOUBLE_EQ(rows[0].netPrice, Money::dollars(Money::cents(12 * 3.50 * 0.9)));
        EXPECT_DOUBLE_EQ(rows[1].netPrice, 3.50);
        l.expectHeaderOfLines();
    }
}

// "Item disc" discounted the list price (a special, a group sale or a typed
// price came off again, or the discount raised the line) and took the
// line's exemption from "Tax exempt" as it was at the discount; a break
// line's special was dropped by its discount.
TEST(EnteredPricing, ItemDiscDiscountsWhatTheLineChargesUnderItsOwnExemption)
{
    struct Case {
        const char* what;
        const char* code;
        double qty;
        std::optional<double> typed;
        bool exemptAtEntry, exemptAtDiscount;
        double value;
        bool dollars;
        double net;
        bool taxed;
    };
    const Case cases[] = {
        {"special 8.00, 50 %", "SPECIAL", 1, {}, false, false, 50, false, 4.00, true},
        {"typed 4.20 × 3, $1", "PLAIN", 3, 4.20, false, false, 1.00, true, 11.60, true},
        {"break line on special, $0.50", "BRKSPEC", 2, {}, false, false, 0.50, true, 6.34, true},
        {"keyed taxed, discounted under exemption", "PLAIN", 3, {}, false, true, 10, false, 6.75, true},
        {"keyed exempt, discounted after it ended", "PLAIN", 1, {}, true, false, 0.50, true, 1.74, false},
        {"special keyed exempt, $0.50", "SPECIAL", 1, {}, true, true, 0.50, true, 6.52, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lane l;
        if (c.exemptAtEntry)
            l.toggleExempt();
        ASSERT_TRUE(l.sell(c.code, c.qty, c.typed));
        if (c.exemptAtEntry != c.exemptAtDiscount)
            l.toggleExempt();
        ASSERT_TRUE(l.itemDisc(*l.line(c.code), c.value, c.dollars));
        ASSERT_TRUE(l.sell("NOGST", 1));   // a posting after it prices the docket again
        EXPECT_DOUBLE_EQ(l.line(c.code)->netPrice, c.net);
        EXPECT_NEAR(l.line(c.code)->gstAmt, c.taxed ? content(c.net) : 0, 1e-9);
        l.expectHeaderOfLines();
    }
}

// Units keyed after the exemption ended joined the exempt line, which then
// lost its exemption: an entry joins no line of another exemption.
TEST(EnteredPricing, AnEntryJoinsNoLineOfAnotherExemption)
{
    struct Case {
        const char* code;
        double exemptNet, taxedNet;
    };
    const Case cases[] = {
        {"PLAIN", 4.35, 2.50},   // 2 × 2.50 less GST; 1 × 2.50
        {"SETC", 3.65, 1.50},    // one whole set 3 × 1.40 less GST; 1 at the special's 1.50
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Lane l;
        l.toggleExempt();
        ASSERT_TRUE(l.sell(c.code, QLatin1String(c.code) == "SETC" ? 3 : 2));
        l.toggleExempt();
        ASSERT_TRUE(l.sell(c.code, 1));
        std::vector<DocketLine> mine;
        for (const DocketLine& d : l.lines())
            if (d.matCode.trimmed() == c.code)
                mine.push_back(d);
        ASSERT_EQ(mine.size(), 2u);
        EXPECT_DOUBLE_EQ(mine[0].netPrice, c.exemptNet);
        EXPECT_DOUBLE_EQ(mine[0].gstAmt, 0);
        EXPECT_DOUBLE_EQ(mine[1].netPrice, c.taxedNet);
        EXPECT_NEAR(mine[1].gstAmt, content(c.taxedNet), 1e-9);
        l.expectHeaderOfLines();
    }
}

// Fault it guards: under "Tax exempt" an entry joined a line exempted by the
// other road (a touch button charges a plain item in full, a keyed entry
// charges it less its GST), and the units already on the line took the
// later entry's exemption: the button's unit went down to 2.17, or the keyed
// unit up to 2.50 (4.35 or 5.00 for 4.67).
TEST(EnteredPricing, AnEntryJoinsNoLineExemptedByTheOtherRoad)
{
    for (const bool buttonFirst : {true, false}) {
        SCOPED_TRACE(buttonFirst ? "touch button, then keyed" : "keyed, then touch button");
        Lane l;
        l.toggleExempt();
        for (const bool byButton : {buttonFirst, !buttonFirst}) {
            if (byButton)
                l.button("PLAIN", 1);
            else
                ASSERT_TRUE(l.sell("PLAIN", 1));
        }
        std::vector<double> amounts;
        for (const DocketLine& d : l.lines()) {
            ASSERT_EQ(d.matCode.trimmed(), "PLAIN");
            EXPECT_DOUBLE_EQ(d.gstAmt, 0);
            amounts.push_back(d.netPrice);
        }
        // In full by the button; less its GST keyed.
        const std::vector<double> byRoad = buttonFirst ? std::vector<double>{2.50, 2.17} : std::vector<double>{2.17, 2.50};
        EXPECT_EQ(amounts, byRoad);
        l.expectHeaderOfLines();
    }
}

// 10. "Change item" to a GST-free item left the old item's GST on the
// header; a discounted line changed to a combo component kept GST worked
// from the old discount, not from its amount.
TEST(EnteredPricing, ChangeItemCarriesTheNewItemsGst)
{
    {
        SCOPED_TRACE("to a GST-free item");
        Lane l;
        ASSERT_TRUE(l.sell("PLAIN", 1));
        ASSERT_TRUE(l.changeItem(*l.line("PLAIN"), "NOGST", 1));
        ASSERT_TRUE(l.line("NOGST"));
        EXPECT_DOUBLE_EQ(l.line("NOGST")->gstAmt, 0);
        EXPECT_DOUBLE_EQ(l.header().gstAmt, 0);
        l.expectHeaderOfLines();
    }
    {
        SCOPED_TRACE("a discounted line to a combo component");
        Lane l;
        ASSERT_TRUE(l.sell("SPECIAL", 1));
        ASSERT_TRUE(l.itemDisc(*l.line("SPECIAL"), 10, false));
        ASSERT_TRUE(l.changeItem(*l.line("SPECIAL"), "FRIES", 2));
        const std::optional<DocketLine> fries = l.line("FRIES");
        ASSERT_TRUE(fries);
        EXPECT_NEAR(fries->gstAmt, content(fries->netPrice), 1e-9);
        l.expectHeaderOfLines();
    }
}

// A second "Item disc" replaced the first on a break or set line, was
// taken from the exempt amount again on an exempt line, and "Change item"
// kept only the last: each discount works from what the line charged before
// it, on every kind of line, and the line keeps them all in order.
TEST(EnteredPricing, EachItemDiscWorksFromWhatTheLineChargedBeforeIt)
{
    struct Disc {
        double value;
        bool dollars;
    };
    struct Case {
        const char* what;
        const char* code;
        std::vector<double> entries;   // units keyed, in turn (joined to one line)
        bool exempt;
        std::vector<Disc> discs;
        double changeTo;               // "Change item" to so many units after, 0: none
        double net;
    };
    const Case cases[] = {
        {"break line, 10 % then $0.50", "BREAK", {1}, false, {{10, false}, {0.50, true}}, 0, 3.10},
        {"break line on special, 10 % twice", "BRKSPEC", {2}, false, {{10, false}, {10, false}}, 0, 5.54},
        {"joined break line, 10 % twice", "BREAK", {1, 1}, false, {{10, false}, {10, false}}, 0, 6.16},
        {"set line, $1 then 50 %", "SETC", {4}, false, {{1.00, true}, {50, false}}, 0, 2.35},
        {"exempt plain line, 20 % then 10 %", "PLAIN", {3}, true, {{20, false}, {10, false}}, 0, 4.70},
        {"plain line changed after two", "PLAIN", {2}, false, {{0.50, true}, {1.00, true}}, 3, 6.00},
        {"set line changed after two", "SETC", {1}, false, {{50, false}, {0.25, true}}, 4, 2.60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lane l;
        if (c.exempt)
            l.toggleExempt();
        for (double units : c.entries)
            ASSERT_TRUE(l.sell(c.code, units));
        for (const Disc& d : c.discs)
            ASSERT_TRUE(l.itemDisc(*l.line(c.code), d.value, d.dollars));
        if (c.changeTo != 0)
            ASSERT_TRUE(l.changeItem(*l.line(c.code), c.code, c.changeTo));
        ASSERT_TRUE(l.sell("NOGST", 1));   // a posting after it prices the docket again
        const std::vector<DocketLine> rows = l.lines();
        ASSERT_EQ(std::count_if(rows.begin(), rows.end(),
                                [&](const DocketLine& d) { return d.matCode.trimmed() == c.code; }),
                  1);
        EXPECT_DOUBLE_EQ(l.line(c.code)->netPrice, c.net);
        EXPECT_NEAR(l.line(c.code)->gstAmt, c.exempt ? 0 : content(c.net), 1e-9);
        l.expectHeaderOfLines();
    }
}

// MEAL (10.00) offers SAUCE (0.50, id 1) and DIP (0.80, GST-free, id 2);
// FREEMEAL (8.00, GST-free) offers SAUCE (id 1).
struct OptionLane : Lane {
    OptionLane() : Lane({{"HASOPTIONS", 1}})
    {
        shop.addItem({{"MATCODE", "MEAL"}, {"MATDESC", "Meal"}, {"MATPRICE", 10.00}, {"SUBGROUP", "PACKAGE"}});
        shop.addItem({{"MATCODE", "FREEMEAL"}, {"MATDESC", "Meal no GST"}, {"MATPRICE", 8.00},
                      {"SUBGROUP", "PACKAGE"}, {"STKGROUP", "EXEMPT"}});
        shop.addItem({{"MATCODE", "SAUCE"}, {"MATDESC", "Sauce"}, {"MATPRICE", 0.50}, {"NOITEMS", 10.0}});
        shop.addItem({{"MATCODE", "DIP"}, {"MATDESC", "Dip"}, {"MATPRICE", 0.80}, {"NOITEMS", 10.0},
                      {"STKGROUP", "EXEMPT"}});
        option("MEAL", "SAUCE", 1);
        option("MEAL", "DIP", 2);
        option("FREEMEAL", "SAUCE", 1);
    }
    void option(const QString& parent, const QString& code, int id)
    {
        shop.insert("StkItems.dbf", {{"COYCODE", 1}, {"STKCODE", parent}, {"ITEMCODE", code}, {"ITEMCOY", "PACKAGE"},
                                     {"ITEMDESC", code}, {"SOLD", id}});
    }
    // The package sold (or refunded) with the options of the ids touched.
    bool package(const QString& code, std::vector<int> ids, bool refunding = false)
    {
        shop.fakes.prompts.onOptions([ids](OptionButtons& level1) {
            for (int id : ids)
                level1.OptionClicked(id);
        });
        return refunding ? refund(code, 1) : sell(code, 1);
    }
};

// 6. An option line carried its package's GST rule, not its own item's.
TEST(EnteredPricing, AnOptionCarriesItsOwnItemsGst)
{
    struct Case {
        const char* package;
        int option;
        const char* code;
        double gst;
    };
    const Case cases[] = {
        {"MEAL", 2, "DIP", 0},                     // GST-free dip with a taxed meal
        {"FREEMEAL", 1, "SAUCE", content(0.50)},   // taxed sauce with a GST-free meal
        {"MEAL", 1, "SAUCE", content(0.50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 with %2").arg(c.package, c.code).toStdString());
        OptionLane l;
        ASSERT_TRUE(l.package(c.package, {c.option}));
        ASSERT_TRUE(l.line(c.code));
        EXPECT_NEAR(l.line(c.code)->gstAmt, c.gst, 1e-9);
        l.expectHeaderOfLines();
    }
}

// Options touched on an exempt docket were charged to a fraction of a cent
// and the header added them so, a cent over its lines after two.
TEST(EnteredPricing, ExemptOptionsAreChargedToTheCent)
{
    OptionLane l;
    l.toggleExempt();
    ASSERT_TRUE(l.package("MEAL", {1, 1}));
    EXPECT_DOUBLE_EQ(l.line("SAUCE")->netPrice, 0.43);   // 0.50 less its GST
    l.expectHeaderOfLines();
}

// 9. A docket discount over a meal and its option, all returned, left the
// docket owing the customer: the option's refund was not counted among the
// goods returned.
TEST(EnteredPricing, ADocketDiscountOverAMealAndItsOptionAllReturnedLeavesNothing)
{
    OptionLane l;
    ASSERT_TRUE(l.package("MEAL", {1}));
    ASSERT_TRUE(DocketDiscount(*l.counter).IncludeVoucherDiscount(DiscountKind::Percent, 10));
    ASSERT_DOUBLE_EQ(l.line("VOUCHER")->netPrice, -1.05);
    ASSERT_TRUE(l.package("MEAL", {1}, true));
    ASSERT_TRUE(l.line("SAUCE", true));
    EXPECT_DOUBLE_EQ(l.line("VOUCHER")->netPrice, 0);
    EXPECT_EQ(l.counter->dueText(), "0.00");
    l.expectHeaderOfLines();
}

// A refund of an item sold only inside a package (a component line) took
// the docket discount's share off the package, which the customer keeps.
TEST(EnteredPricing, ARefundOfAPackagesComponentItemLeavesTheDiscountOnThePackage)
{
    Lane l;
    ASSERT_TRUE(l.sell("PACK", 1));
    ASSERT_TRUE(l.line("PLAIN")) << "the package's component";
    ASSERT_TRUE(DocketDiscount(*l.counter).IncludeVoucherDiscount(DiscountKind::Percent, 10));
    ASSERT_DOUBLE_EQ(l.line("VOUCHER")->netPrice, -1.20);
    ASSERT_TRUE(l.refund("PLAIN", 1));
    EXPECT_DOUBLE_EQ(l.line("PLAIN", true)->netPrice, -2.50);
    EXPECT_DOUBLE_EQ(l.line("VOUCHER")->netPrice, -1.20);
    EXPECT_NEAR(l.line("VOUCHER")->gstAmt, content(-1.20), 1e-9);
    l.expectHeaderOfLines();
}

// A row written before the line kept its entry's fields is priced as it was
// then: its price of the day is the item's, its discount's kind its text's.
TEST(EnteredPricing, RowsOfAnOlderBuildArePricedAsBefore)
{
    Lane l;
    ASSERT_TRUE(l.sell("SETC", 1));
    ASSERT_TRUE(l.sell("PLAIN", 4));
    ASSERT_TRUE(l.refund("PLAIN", 4));
    ASSERT_TRUE(l.itemDisc(*l.line("PLAIN", true), 10, false));
    // The rows as an older build wrote them: no entry fields, and a text
    // saying the discount is in dollars.
    {
        data::Table t;
        t.open(l.shop.dataDir, kDocketLineTable);
        for (t.first(); !t.eof(); t.next()) {
            t.edit();
            t.field("DISCKIND").setString(QString());
            t.field("DAYPRICE").setFloat(0);
            if (t.field("NETPRICE").asFloat() < 0)
                t.field("SALEDESC").setString("Plain loaf Discount of $10.00");
            t.post();
        }
    }
    const std::vector<DocketLine> rows = l.lines();
    LinePosting& posting = l.counter->entry().posting();
    SettleContext ctx;
    ctx.gst = l.counter->gst();
    ctx.today = l.shop.clock.today();
    const std::vector<PricedLine> priced = priceDocket(posting.pricingLines(rows, ctx), ctx.gst);
    ASSERT_EQ(priced.size(), 3u);
    EXPECT_DOUBLE_EQ(priced[0].netPrice, 2.00) << "SETC at the item's list price";
    EXPECT_DOUBLE_EQ(priced[2].netPrice, 0) << "$10.00 off the 10.00 refund";
}

// A plain line joined or changed the day after its special ended was charged
// the new day's price for all its units, where a set or price-break line kept
// its entry's: an entry joins only a line of its own price of the day, and
// "Change item" keys the line again at the price of the day, for every kind.
TEST(EnteredPricing, ALineJoinedOrChangedNextDayIsPricedAlikeForEveryKind)
{
    struct Case {
        const char* code;
        double changedToTwo;          // two units at the next day's price
        double kept, joinedNextDay;   // the first unit at its entry's price; one keyed next day
    };
    const Case cases[] = {
        {"SPECIAL", 2 * 10.00, 8.00, 10.00},
        {"SETC", 2 * 2.00, 1.50, 2.00},
        {"BRKSPEC", 2 * 3.80, Money::dollars(Money::cents(3.80 * 0.9)), 3.80},   // breaks over both units
    };
    for (const bool change : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.code, change ? "changed to x2" : "joined by x1").toStdString());
            Lane l;
            ASSERT_TRUE(l.sell(c.code, 1));
            l.shop.clock.setNow(QDateTime(FixtureShop::promotionLastDay().addDays(1), QTime(9, 0)));
            if (change)
                ASSERT_TRUE(l.changeItem(*l.line(c.code), c.code, 2));
            else
                ASSERT_TRUE(l.sell(c.code, 1));
            ASSERT_TRUE(l.sell("NOGST", 1));   // a posting after it prices the docket again
            std::vector<DocketLine> mine;
            for (const DocketLine& d : l.lines())
                if (d.matCode.trimmed() == c.code)
                    mine.push_back(d);
            if (change) {
                ASSERT_EQ(mine.size(), 1u);
                EXPECT_NEAR(mine[0].noItems, 2, 1e-9);
                EXPECT_NEAR(mine[0].netPrice, c.changedToTwo, 1e-9);
            } else {
                ASSERT_EQ(mine.size(), 2u);
                EXPECT_NEAR(mine[0].netPrice, c.kept, 1e-9);
                EXPECT_NEAR(mine[1].netPrice, c.joinedNextDay, 1e-9);
            }
            l.expectHeaderOfLines();
        }
    }
}

// Faults the priced day found, keyed as the cashier keys them.

// "Item disc" on an exempt line of pieces keyed at different prices priced
// every unit at one piece's price: entries at another price make lines of
// their own, and the discount takes only the line it is given on.
TEST(PricedDayFinding, F23ItemDiscOnALineOfAnotherPriceBeside)
{
    struct Case {
        const char* code;
        double first, firstPrice, second, secondPrice;
        bool exemptOffBeforeDisc;
        double disc;
        bool dollars;
        double want;   // the second line, before its exemption
    };
    const auto exempt = [](double a) { return a - std::round(content(a) * 100) / 100; };
    const Case cases[] = {
        {"SPECIAL", 3, 0, 2, 1.00, false, 0.50, true, 1.50},
        {"SPECIAL", 3, 0, 2, 1.00, true, 0.50, true, 1.50},
        {"SERVICE", 3, 12.00, 2, 0, true, 0.50, true, 29.50},
        {"SERVICE", 1, 0, 3, 1.00, false, 0.50, true, 2.50},
        {"SERVICE", 1, 0, 3, 1.00, false, 10, false, 2.70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.code << " " << c.first << " " << c.second << " off " << c.exemptOffBeforeDisc);
        Lane l;
        // A cashier of no limit: the typed prices give more off than the
        // fixture cashier's 20.00, and the pricing is what this shows.
        l.counter->dDiscLimit = 0;
        l.toggleExempt();
        ASSERT_TRUE(l.sell(c.code, c.first, c.firstPrice ? std::optional<double>(c.firstPrice) : std::nullopt));
        ASSERT_TRUE(l.sell(c.code, c.second, c.secondPrice ? std::optional<double>(c.secondPrice) : std::nullopt));
        ASSERT_EQ(l.lines().size(), 2u) << "an entry at another price joins no line";
        const DocketLine first = l.lines().front();
        if (c.exemptOffBeforeDisc)
            l.toggleExempt();
        ASSERT_TRUE(l.itemDisc(l.lines().back(), c.disc, c.dollars));
        EXPECT_NEAR(l.lines().back().netPrice, exempt(c.want), 0.006);
        EXPECT_DOUBLE_EQ(l.lines().front().netPrice, first.netPrice) << "the other line is untouched";
        l.expectHeaderOfLines();
    }
}

// A refund of exempt set members beside a taxed member gave back GST they never carried.
TEST(PricedDayFinding, F24RefundOfExemptSetMembers)
{
    for (bool taxedMemberAfter : {true, false}) {
        SCOPED_TRACE(taxedMemberAfter);
        Lane l;
        l.toggleExempt();
        ASSERT_TRUE(l.sell("SETB", 3));
        ASSERT_TRUE(l.sell("SETB", 3));
        l.toggleExempt();
        if (taxedMemberAfter)
            ASSERT_TRUE(l.sell("SETA", 1));
        ASSERT_TRUE(l.refund("SETB", 2));
        EXPECT_NEAR(l.line("SETB", true)->netPrice, -(3.00 - 0.39), 1e-9);
        EXPECT_NEAR(l.line("SETB", true)->gstAmt, 0, 1e-9);
        l.expectHeaderOfLines();
    }
}

// Units joined to a break line after its special started or ended took the first entry's special state.
TEST(PricedDayFinding, F25JoinAcrossASpecialsStartOrEnd)
{
    const QDate last = FixtureShop::promotionLastDay();
    const QDate first = FixtureShop::promotionFirstDay();
    struct Case {
        QDate day1, day2;
        double want1, want2;
    };
    // Each entry keeps its own day, the break price worked over both units.
    for (const Case c : {Case{first.addDays(-1), first, 3.80, 3.42}, Case{last, last.addDays(1), 3.42, 3.80}}) {
        SCOPED_TRACE(c.day1.toString().toStdString());
        Lane l;
        l.shop.clock.setNow(QDateTime(c.day1, QTime(23, 0)));
        ASSERT_TRUE(l.sell("BRKSPEC", 1));
        l.shop.clock.setNow(QDateTime(c.day2, QTime(0, 1)));
        ASSERT_TRUE(l.sell("BRKSPEC", 1));
        ASSERT_EQ(l.lines().size(), 2u) << "an entry of another day's price joins no line";
        EXPECT_NEAR(l.lines()[0].netPrice, c.want1, 1e-9);
        EXPECT_NEAR(l.lines()[1].netPrice, c.want2, 1e-9);
        l.expectHeaderOfLines();
    }
}

// A third "Item disc" on an exempt line dropped the first.
TEST(PricedDayFinding, F26ComboComponentExemptDiscounts)
{
    struct Case {
        std::vector<std::pair<double, bool>> discs;
        bool offBefore;
        double want;
    };
    const auto ex = [](double a) { return a - std::round(content(a) * 100) / 100; };
    const Case cases[] = {
        {{{50, false}}, false, ex(3.00)},
        {{{50, false}}, true, ex(3.00)},
        {{{0.50, true}}, true, ex(5.50)},
        {{{50, false}, {0.50, true}}, true, ex(2.50)},
        {{{50, false}, {0.50, true}, {5, false}}, true, ex(2.38)},
        {{{50, false}, {0.50, true}, {5, false}}, false, ex(2.38)},
        {{{50, false}, {50, false}, {50, false}}, true, ex(0.75)},
        {{{0.50, true}, {0.50, true}, {0.50, true}}, true, ex(4.50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.discs.size() << " " << c.offBefore);
        Lane l;
        l.toggleExempt();
        ASSERT_TRUE(l.sell("BURGER", 3));
        EXPECT_NEAR(l.line("BURGER")->netPrice, ex(6.00), 1e-9);
        ASSERT_TRUE(l.sell("SERVICE", 1, 6.00));
        if (c.offBefore)
            l.toggleExempt();
        for (const auto& [v, dollars] : c.discs)
        {
            ASSERT_TRUE(l.itemDisc(*l.line("BURGER"), v, dollars));
            ASSERT_TRUE(l.itemDisc(*l.line("SERVICE"), v, dollars));
        }
        EXPECT_NEAR(l.line("BURGER")->netPrice, c.want, 1e-9);
        EXPECT_NEAR(l.line("SERVICE")->netPrice, c.want, 1e-9);
        l.expectHeaderOfLines();
    }
}

// "Change item" on a break line after its special started kept the old price of the day.
TEST(PricedDayFinding, F27ChangeOfABreakLineAcrossASpecialsStart)
{
    const QDate first = FixtureShop::promotionFirstDay();
    for (bool exempt : {false, true}) {
        Lane l;
        l.shop.clock.setNow(QDateTime(first.addDays(-1), QTime(23, 0)));
        ASSERT_TRUE(l.sell("BRKSPEC", 4));
        l.shop.clock.setNow(QDateTime(first, QTime(0, 1)));
        if (exempt)
            l.toggleExempt();
        ASSERT_TRUE(l.changeItem(*l.line("BRKSPEC"), "BRKSPEC", 2));
        EXPECT_NEAR(l.line("BRKSPEC")->netPrice, exempt ? 6.84 - 0.89 : 6.84, 1e-9) << exempt;
        l.expectHeaderOfLines();
    }
}

// A second "Item disc" on a refund line replaced the first.
TEST(PricedDayFinding, F28TwoDiscountsOnARefundLine)
{
    struct Case {
        const char* code;
        double back;
    };
    for (const Case c : {Case{"FRIES", 2.00}, Case{"PLAIN", 2.50}}) {
        SCOPED_TRACE(c.code);
        Lane l;
        ASSERT_TRUE(l.sell(c.code, 2));
        ASSERT_TRUE(l.refund(c.code, 1));
        EXPECT_NEAR(l.line(c.code, true)->netPrice, -c.back, 1e-9);
        ASSERT_TRUE(l.itemDisc(*l.line(c.code, true), 0.50, true));
        ASSERT_TRUE(l.itemDisc(*l.line(c.code, true), 0.50, true));
        EXPECT_NEAR(l.line(c.code, true)->netPrice, -c.back + 1.00, 1e-9);
        l.expectHeaderOfLines();
    }
}

// A combo component's entry was added to the item's last line, a refund line
// or a line of the other exemption, where a sale line of its kind stood before it.
TEST(PricedDayFinding, F30ComboEntryJoinsOnlyALineOfItsKind)
{
    enum Key { Sell, Refund, Exempt };
    struct Case {
        const char* code;
        std::vector<std::pair<Key, double>> keys;   // the last key is the entry that must join
        double unitsBefore;                          // of the line it joins, before it
    };
    const Case cases[] = {
        {"FRIES", {{Sell, 3}, {Sell, 1}, {Refund, 1}, {Sell, 1}}, 1},
        {"BURGER", {{Sell, 1}, {Sell, 1}, {Exempt, 0}, {Sell, 1}, {Exempt, 0}, {Sell, 2}}, 1},
        {"BURGER", {{Sell, 1}, {Sell, 1}, {Refund, 1}, {Exempt, 0}, {Sell, 1}, {Sell, 2}, {Exempt, 0}, {Sell, 1}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.code << " " << c.keys.size() << " keys");
        Lane l;
        bool exempt = false;
        for (size_t i = 0; i + 1 < c.keys.size(); ++i) {
            const auto& [key, units] = c.keys[i];
            if (key == Exempt) {
                l.toggleExempt();
                exempt = !exempt;
            } else {
                ASSERT_TRUE(key == Sell ? l.sell(c.code, units) : l.refund(c.code, units));
            }
        }
        const std::vector<DocketLine> was = l.lines();
        const double units = c.keys.back().second;
        ASSERT_TRUE(l.sell(c.code, units));
        const std::vector<DocketLine> after = l.lines();
        ASSERT_EQ(after.size(), was.size()) << "the entry joins a line";
        for (size_t i = 0; i < was.size(); ++i) {
            const DocketLine& now = after[i];
            if (now.noItems == was[i].noItems)
                continue;
            EXPECT_GT(was[i].netPrice, 0) << "a sale joined a refund line";
            EXPECT_EQ(was[i].taxExempt != 0, exempt) << "joined a line of the other exemption";
            EXPECT_DOUBLE_EQ(was[i].noItems, c.unitsBefore);
            EXPECT_DOUBLE_EQ(now.noItems, c.unitsBefore + units);
        }
        l.expectHeaderOfLines();
    }
}

// Units refunded beyond those sold, joined to one refund line, are priced
// together as the line's units: whole sets and breaks over them all.
TEST(PricedDayFinding, F4RefundEntriesJoinedArePricedAsOneLine)
{
    struct Case {
        const char* code;
        double first, second;
        double back;   // the line's units together
    };
    const Case cases[] = {
        {"SETA", 3, 1, 4 * 1.50},     // two whole sets, not 3.00 + 2.00 and 2.00
        {"BREAK", 1, 1, 2 * 3.80},    // the break price of two, not 4.00 twice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Lane l;
        ASSERT_TRUE(l.refund(c.code, c.first));
        ASSERT_TRUE(l.refund(c.code, c.second));
        ASSERT_EQ(l.lines().size(), 1u);
        EXPECT_DOUBLE_EQ(std::fabs(l.lines().front().noItems), c.first + c.second);
        EXPECT_NEAR(l.lines().front().netPrice, -c.back, 1e-9);
        l.expectHeaderOfLines();
    }
}

// An exempt line joined by a second entry was charged each entry less its
// GST rounded, then added (20.86 for 20.87), and a refund of some of its
// units gave back one unit exempt alone, not what the units kept leave.
// The line is charged at the unit price the entry showed, to the cent.
TEST(PricedDayFinding, F16ExemptLineWorkedOutOnceFromItsUnits)
{
    struct Case {
        const char* code;
        std::optional<double> price;   // typed over the item's
        bool exempt;
        std::vector<double> sold;      // the entries, all joining one line
        double refunded;               // units refunded once the exemption ends
        double charged;                // the sale line
        double back;                   // the refund line
    };
    const Case cases[] = {
        {"GROUPED", {}, true, {3, 3}, 0, 20.87, 0},    // 24.00 less its GST once
        {"PLAIN", 4.00, true, {3, 3}, 0, 20.87, 0},
        {"SPECPCT", {}, true, {3, 2}, 0, 39.09, 0},
        {"SPECPCT", {}, false, {3, 2}, 0, 44.95, 0},   // 5 × 8.99 shown (9.99 less 10 %), not 8.991
        {"PLAIN", 4.20, true, {3}, 1, 10.96, 3.66},    // 10.96 less 8.40 exempt (7.30)
        {"PLAIN", {}, true, {2}, 1, 4.35, 2.18},       // 4.35 less 2.50 exempt (2.17)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.code << (c.exempt ? " exempt " : " ") << c.sold.size() << " entries, "
                                          << c.refunded << " back");
        Lane l;
        if (c.exempt)
            l.toggleExempt();
        for (double units : c.sold)
            ASSERT_TRUE(l.sell(c.code, units, c.price));
        if (c.exempt)
            l.toggleExempt();
        if (c.refunded != 0)
            ASSERT_TRUE(l.refund(c.code, c.refunded, c.price));
        const std::optional<DocketLine> sale = l.line(c.code);
        ASSERT_TRUE(sale);
        double units = 0;
        for (double u : c.sold)
            units += u;
        EXPECT_DOUBLE_EQ(sale->noItems, units) << "the entries join one line";
        EXPECT_NEAR(sale->netPrice, c.charged, 1e-9);
        EXPECT_NEAR(sale->gstAmt, c.exempt ? 0 : content(c.charged), 1e-9);
        if (c.refunded != 0) {
            EXPECT_NEAR(l.line(c.code, true)->netPrice, -c.back, 1e-9);
            EXPECT_DOUBLE_EQ(l.line(c.code, true)->gstAmt, 0);
        }
        l.expectHeaderOfLines();
    }
}

// An exempt combo component's line joined by a second entry was charged
// each entry less its GST rounded, then added (13.05 for 13.04): a combo
// component's line is charged from its units at the unit price its entry
// showed (the deal's on the line that took it), less its GST once.
TEST(PricedDayFinding, F32ExemptComboLineWorkedOutOnceFromItsUnits)
{
    struct Case {
        const char* code;
        std::optional<double> price;   // typed over the item's, on every entry
        bool exempt;
        std::vector<double> sold;      // the first takes the deal; from the third on they join the second's line
        double deal;                   // the deal's line
        double charged;                // the line the later entries join
    };
    const Case cases[] = {
        {"FRIES", {}, true, {2, 2, 3}, 3.48, 13.04},   // 15.00 less its GST once, not 5.22 + 7.83
        {"BURGER", {}, true, {1, 1, 1}, 5.22, 13.91},  // 16.00 less its GST once, not 6.96 twice
        {"FRIES", 5.00, false, {1, 2, 3}, 4.00, 25.00},   // the deal's price, whatever was typed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.code << (c.exempt ? " exempt " : " ") << c.sold.size() << " entries");
        Lane l;
        if (c.exempt)
            l.toggleExempt();
        for (double units : c.sold)
            ASSERT_TRUE(l.sell(c.code, units, c.price));
        if (c.exempt)
            l.toggleExempt();
        ASSERT_TRUE(l.sell("NOGST", 1));   // the docket priced again once the exemption ended
        std::vector<DocketLine> lines;
        for (const DocketLine& line : l.lines())
            if (line.matCode.trimmed() == c.code)
                lines.push_back(line);
        ASSERT_EQ(lines.size(), 2u);
        double units = 0;
        for (size_t i = 1; i < c.sold.size(); ++i)
            units += c.sold[i];
        EXPECT_DOUBLE_EQ(lines[1].noItems, units) << "the later entries join one line";
        for (const auto& [line, amount] : {std::pair{lines[0], c.deal}, std::pair{lines[1], c.charged}}) {
            EXPECT_NEAR(line.netPrice, amount, 1e-9) << line.tranCount;
            EXPECT_NEAR(line.gstAmt, c.exempt ? 0 : content(amount), 1e-9) << line.tranCount;
        }
        l.expectHeaderOfLines();
    }
    {
        SCOPED_TRACE("a line changed to a combo component takes the deal");
        Lane l;
        ASSERT_TRUE(l.sell("SPECIAL", 1));
        ASSERT_TRUE(l.changeItem(*l.line("SPECIAL"), "FRIES", 1));
        ASSERT_TRUE(l.sell("NOGST", 1));
        ASSERT_TRUE(l.line("FRIES"));
        EXPECT_DOUBLE_EQ(l.line("FRIES")->noItems, 2);
        EXPECT_NEAR(l.line("FRIES")->netPrice, 4.00, 1e-9);
        l.expectHeaderOfLines();
    }
}

// WINGS (2.00) in the deal WDEAL: three at 1.6667 (5.00 the three).
void addWingDeal(Lane& l)
{
    l.shop.addItem({{"MATCODE", "WINGS"}, {"MATDESC", "Wings"}, {"MATPRICE", 2.00}, {"NOITEMS", 25.0},
                    {"SUBGROUP", "COMBO"}});
    l.shop.addItem({{"MATCODE", "WDEAL"}, {"MATDESC", "Wing deal"}, {"MATPRICE", 5.00}, {"SUBGROUP", "COMBO"}});
    l.shop.insert("StkItems.dbf", {{"COYCODE", 1}, {"STKCODE", "WDEAL"}, {"ITEMCODE", "WINGS"}, {"ITEMCOY", "COMBO"},
                                   {"ITEMBUY", 5.00 / 3}, {"ITEMSTKD", 3.0}});
}

// Caught: a deal whose unit price holds parts of a cent (three for 5.00 at
// 1.6667, as the combo screen keeps it) was charged its units at the unit
// price rounded first, 5.01 for the deal's 5.00: the deal's units are
// charged at its unit price as one amount, rounded once.
TEST(PricedDayFinding, ADealOfAUnitPriceWithPartsOfACentIsChargedItsAmount)
{
    struct Case {
        bool exempt;
        double refunded;   // units of the deal returned, exemption off
        double deal;       // the deal's line
        double back;       // the refund's line
    };
    const Case cases[] = {
        {false, 0, 5.00, 0},
        {true, 0, 4.35, 0},      // 5.00 less its GST once
        {false, 1, 5.00, -1.67},   // 5.00 less the two kept (3.33 as one amount)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.exempt ? "exempt " : "") << c.refunded << " returned");
        Lane l;
        addWingDeal(l);
        if (c.exempt)
            l.toggleExempt();
        ASSERT_TRUE(l.sell("WINGS", 3));
        if (c.exempt)
            l.toggleExempt();
        if (c.refunded != 0)
            ASSERT_TRUE(l.refund("WINGS", c.refunded));
        ASSERT_TRUE(l.sell("NOGST", 1));   // the docket priced again
        ASSERT_TRUE(l.line("WINGS"));
        EXPECT_DOUBLE_EQ(l.line("WINGS")->noItems, 3);
        EXPECT_NEAR(l.line("WINGS")->netPrice, c.deal, 1e-9);
        if (c.refunded != 0) {
            ASSERT_TRUE(l.line("WINGS", true));
            EXPECT_NEAR(l.line("WINGS", true)->netPrice, c.back, 1e-9);
        }
        l.expectHeaderOfLines();
    }
    {
        SCOPED_TRACE("the deal voided, its price changed, taken again on the docket");
        Lane l;
        addWingDeal(l);
        ASSERT_TRUE(l.sell("NOGST", 1));   // the docket stays open
        ASSERT_TRUE(l.sell("WINGS", 3));
        ASSERT_EQ(LineCommands(*l.counter).ReverseSale(*l.line("WINGS")), VoidOutcome::Voided);
        {
            data::Table t;
            t.open(l.shop.dataDir, "StkItems.dbf");
            for (t.first(); !t.eof(); t.next())
                if (t.field("ITEMCODE").asString().trimmed() == "WINGS") {
                    t.edit();
                    t.field("ITEMBUY").setFloat(4.00 / 3);
                    t.post();
                }
        }
        ASSERT_TRUE(l.sell("WINGS", 3));
        ASSERT_TRUE(l.sell("NOGST", 1));
        EXPECT_NEAR(l.line("WINGS")->netPrice, 4.00, 1e-9) << "three at 1.3333, not 3.99";
        l.expectHeaderOfLines();
    }
}

// Caught: a deal's line written by an earlier build, which kept the item's
// price of the day (a line changed to a component, or builds before the deal
// was kept) or a price typed over the deal, was charged that price once the
// docket was priced again (6.00 or 10.00 for the deal's 4.00); the other
// lines of the item keep theirs.
TEST(PricedDayFinding, ADealLineOfAnEarlierBuildKeepsTheDealsPrice)
{
    struct Case {
        const char* what;
        double dayPrice;
        std::optional<double> typed;
    };
    const Case cases[] = {
        {"the item's price of the day", 3.00, {}},
        {"a price typed over the deal", 2.00, 5.00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lane l;
        ASSERT_TRUE(l.sell("FRIES", 2));           // the deal: 2 at 2.00
        ASSERT_TRUE(l.sell("FRIES", 1, 2.70));     // typed: a line of its own
        ASSERT_TRUE(l.sell("FRIES", 1));           // at its price of the day
        {
            data::Table t;
            t.open(l.shop.dataDir, kDocketLineTable);
            t.first();
            ASSERT_FALSE(t.eof());
            t.edit();
            t.field("DAYPRICE").setFloat(c.dayPrice);
            t.field("PRICETYPED").setInteger(c.typed ? 1 : 0);
            t.field("TYPEDPRICE").setFloat(c.typed.value_or(0));
            t.post();
        }
        ASSERT_TRUE(l.sell("NOGST", 1));   // the docket priced again
        std::vector<double> amounts;
        for (const DocketLine& d : l.lines())
            if (d.matCode.trimmed() == "FRIES")
                amounts.push_back(d.netPrice);
        EXPECT_EQ(amounts, (std::vector<double>{4.00, 2.70, 3.00}));
        l.expectHeaderOfLines();
    }
}

} // namespace entered_pricing_test

namespace entered_pricing_test {

// Caught: an "Item disc" beyond what the line can keep failed half-way as a
// transaction to try again; it is refused before anything is written.
TEST(EnteredPricing, ItemDiscsBeyondWhatTheLineKeepsAreRefused)
{
    for (const bool refund : {false, true}) {
        SCOPED_TRACE(refund ? "refund line" : "sale line");
        Lane l;
        ScriptedDialogs dialogs;
        ASSERT_TRUE(l.sell("SERVICE", 1, 9.00));
        if (refund)
            ASSERT_TRUE(l.refund("SERVICE", 1, 9.00));
        int given = 0;
        bool refused = false;
        for (int i = 0; i < 40 && !refused; ++i) {
            const DocketLine was = *l.line("SERVICE", refund);
            refused = !l.itemDisc(was, 0.01, true);
            if (refused) {
                EXPECT_DOUBLE_EQ(l.line("SERVICE", refund)->netPrice, was.netPrice) << "a refused discount changes nothing";
                EXPECT_EQ(l.line("SERVICE", refund)->discPrior, was.discPrior);
                EXPECT_TRUE(dialogs.texts().contains(LineDialogText::AllDiscountsKept)) << dialogs.texts().join("|").toStdString();
            } else {
                ++given;
            }
        }
        EXPECT_TRUE(refused) << "the line keeps only so many discounts";
        ASSERT_TRUE(l.sell("NOGST", 1));   // the docket priced again
        const double want = 9.00 - 0.01 * given;
        EXPECT_NEAR(std::fabs(l.line("SERVICE", refund)->netPrice), want, 1e-9) << given << " discounts given";
        l.expectHeaderOfLines();
    }
}

} // namespace entered_pricing_test
