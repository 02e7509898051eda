// The entry check, the line price and discount dialog's rules, "Item disc"
// and "Item text", over the fixture shop.
#include "fixture_shop.h"
#include "pos/EntryChecks.h"
#include "pos/LineDialogs.h"
#include "pos/SaleEntry.h"

#include <gtest/gtest.h>

namespace line_dialogs_test {

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace {

// Checks the line rules at two levels. The entry check table and QtyDiscount run on hand-built
// input with no shop, while the remaining tests post lines to a fixture shop's counter through
// sell. For LineDialogs, lambdas take the place of the two dialogs and do what the cashier would
// do in them; the button handler is then given a docket line, and the result is read back from the
// counter. Where messages matter after a sale, the dialog record is cleared first, so that what is
// compared comes from the action under test.
DocketLine lineOf(double units, double unitPrice, const QString& code = "PLAIN")
{
    DocketLine l;
    l.matCode = code;
    l.noItems = units;
    l.unitPrice = unitPrice;
    l.netPrice = units * unitPrice;
    return l;
}

// Keys the code, then the quantity, and posts the entry. The result is UpDateEntry's own, so a
// test can assert that its line exists before building on it.
bool sell(CounterSession& c, const QString& code, const QString& qty)
{
    c.entry().MatCodeEditChange(code);
    c.entry().setNoUnitsText(qty);
    return c.entry().UpDateEntry();
}

} // namespace

TEST(EntryChecks, Table)
{
    struct Case {
        const char* name;
        EntryCheckInput in;
        QStringList messages;
    };
    auto item = [](const QString& qty, bool valid = true, const QString& current = {}) {
        EntryCheckInput in;
        in.validCode = valid;
        in.quantityText = qty;
        in.currentLineCode = current;
        return in;
    };
    auto amount = [](const QString& text) {
        EntryCheckInput in;
        in.amountEntry = true;
        in.amountText = text;
        return in;
    };
    EntryCheckInput layby;
    layby.laybyPayment = true;
    // A single space stands for an empty field and must be treated as one. The pay-out row also
    // has an invalid code, so two refusals could apply; only the pay-out warning may appear.
    const std::vector<Case> cases = {
        {"an item", item("2"), {}},
        {"a refund of -1", item("-1"), {}},
        {"quantity 0", item("0"), {EntryCheckText::EnterQuantity}},
        {"quantity empty", item(" "), {EntryCheckText::EnterQuantity}},
        {"no valid code", item("1", false), {EntryCheckText::ValidCode}},
        {"after a pay-out, only its warning", item("1", false, "EXPENSE"), {EntryCheckText::PayOutExists}},
        {"cash-out 0 passes", amount("0"), {}},
        {"cash-out empty", amount(" "), {EntryCheckText::EnterAmount}},
        {"cash-out negative", amount("-5"), {EntryCheckText::AmountAboveZero}},
        {"lay-by without a charge", layby, {EntryCheckText::SelectLayby}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, so a message from one case cannot satisfy the next.
        ScriptedDialogs dialogs;
        // Passing and staying silent go together: an accepted entry shows nothing, a refused one
        // shows its reason.
        EXPECT_EQ(CheckEntries(c.in), c.messages.isEmpty());
        EXPECT_EQ(dialogs.texts(), c.messages);
    }
}

TEST(EntryChecks, AQuantityOfZeroIsRefusedWithoutATryAgain)
{
    FixtureShop shop;
    auto counter = shop.openCounter();
    ASSERT_TRUE(sell(*counter, "PLAIN", "1"));
    SaleEntry& e = counter->entry();
    e.MatCodeEditChange("SPECIAL");
    e.setNoUnitsText("0");
    // Drops anything shown while the first sale and the new code were keyed, leaving only what the
    // refused entry says.
    shop.dialogs.clearRecord();
    EXPECT_FALSE(e.UpDateEntry());
    EXPECT_EQ(shop.dialogs.texts(), QStringList{EntryCheckText::EnterQuantity});
    EXPECT_EQ(counter->lines().size(), 1u);
}

TEST(QtyDiscount, ChargeTable)
{
    struct Case {
        const char* name;
        DocketLine line;
        bool amount;
        QString discount;
        double charge;
    };
    // 3 at 4.00 is 12.00, so 10 percent leaves 10.80 and 2.00 off leaves 10.00. 150 percent of
    // 10.00 would come to -5.00 and is held at 0.
    for (const Case& c : {Case{"10 percent of 3 at 4.00", lineOf(3, 4.00), false, "10", 10.80},
                          Case{"2.00 off 3 at 4.00", lineOf(3, 4.00), true, "2.00", 10.00},
                          // Mend: a discount larger than the line leaves 0, not 5.00.
                          Case{"15.00 off 10.00", lineOf(1, 10.00), true, "15.00", 0},
                          Case{"150 percent of 10.00", lineOf(1, 10.00), false, "150", 0}}) {
        SCOPED_TRACE(c.name);
        QtyDiscount d(c.line, {true, 15}, false);
        d.bIsDisc = true;
        d.FormActivate();
        EXPECT_EQ(d.caption, "Enter discount.");
        EXPECT_EQ(d.sDiscType, "Perc");
        if (c.amount) {
            // The type is switched before the value is keyed, so that 2.00 is read as dollars and
            // not as a percentage. The button then offers the way back to percent.
            d.toggleDiscountType();
            EXPECT_EQ(d.discountButton, "% Discout");
        }
        d.edDiscountChange(c.discount);
        EXPECT_DOUBLE_EQ(d.dChargeAmt, c.charge);
        // GST is contained in the charge, not added to it: 10.80 holds 10.80 * 15 / 115, about
        // 1.41. The half-cent tolerance allows for rounding.
        EXPECT_NEAR(d.dGSTAmt, c.charge * 15 / 115, 0.005);
        // A charge of 0 reached by a discount is accepted, unlike a typed price of 0 in price
        // mode.
        EXPECT_TRUE(d.accept());
        EXPECT_TRUE(d.bOk);
    }
}

TEST(QtyDiscount, PriceModeAndAccept)
{
    QtyDiscount d(lineOf(2, 1.00, "MISC"), {true, 15}, false);
    d.FormActivate();
    EXPECT_EQ(d.caption, "Enter price");
    EXPECT_EQ(d.priceText, "2.00");
    EXPECT_EQ(d.sMatCode, "MISC");
    // The typed price is per unit: 3.50 on a line of 2 units charges 7.00.
    d.edPriceChange("3.50");
    EXPECT_DOUBLE_EQ(d.dChargeAmt, 7.00);
    // A zero price brings the charge to 0, and accept must then refuse and leave bOk off.
    d.edPriceChange("0");
    EXPECT_EQ(d.dChargeAmt, 0);
    EXPECT_FALSE(d.accept());
    EXPECT_FALSE(d.bOk);
}

// keyRefusal takes the text so far, the key and the position where the key would go; a result with
// no value means the key is allowed. A minus is taken at position 0 only if the text does not
// already have one, and a point only once.
TEST(QtyDiscount, TypingRules)
{
    EXPECT_EQ(QtyDiscount::keyRefusal("1.5", '.', 3), "Not a valid part of a number.");
    EXPECT_EQ(QtyDiscount::keyRefusal("15", '-', 1), "'-' is only allowed at beginning of number.");
    EXPECT_EQ(QtyDiscount::keyRefusal("-1", '-', 0), "Not a valid part of a number.");
    EXPECT_EQ(QtyDiscount::keyRefusal("1", 'x', 1), "Not a valid part of a number.");
    EXPECT_FALSE(QtyDiscount::keyRefusal("", '-', 0));
    EXPECT_FALSE(QtyDiscount::keyRefusal("1", '.', 1));
    EXPECT_FALSE(QtyDiscount::keyRefusal("1", '7', 1));
}

TEST(LineDialogs, ItemDiscountPostsTheChangeAndLogsIt)
{
    FixtureShop shop;
    auto counter = shop.openCounter();
    ASSERT_TRUE(sell(*counter, "PLAIN", "3"));   // 7.50
    // The first callback acts as the discount dialog and must call accept for the change to count.
    // The second, for the text dialog, stays empty because this test does not reach it.
    LineDialogs dialogs(*counter, {[](QtyDiscount& d) {
                                       d.edDiscountChange("10");
                                       d.accept();
                                   },
                                   {}});
    ASSERT_TRUE(dialogs.AdvSmoothButton10Click(counter->lines().at(0)));
    ASSERT_EQ(counter->lines().size(), 1u);
    // 10 percent off 7.50 leaves 6.75, on the same line and not on an added one.
    EXPECT_DOUBLE_EQ(counter->lines()[0].netPrice, 6.75);
    EXPECT_EQ(counter->dueText(), "6.75");
    // The sale took 3 from 100. Reposting the line at its new amount must not take them again.
    EXPECT_EQ(shop.inStock("PLAIN"), 97);
    EXPECT_TRUE(shop.purposes().contains("Approved item discount"));
    // Editing must be off again afterwards, since "Item disc" refuses to run while it is on.
    EXPECT_FALSE(counter->entry().bEditing);
}

// Regression: "Item disc" on a GST-free item posted the line with the
// lane's 15 % (0.70 on 5.40), and an item keyed after a GST-free entry was
// cleared took that entry's rule (no GST on a plain loaf).
TEST(LineDialogs, EveryRoadTakesTheItemsOwnGstRule)
{
    FixtureShop shop;
    auto counter = shop.openCounter();
    ASSERT_TRUE(sell(*counter, "NOGST", "2"));   // 6.00
    LineDialogs dialogs(*counter, {[](QtyDiscount& d) {
                                       d.edDiscountChange("10");
                                       d.accept();
                                   },
                                   {}});
    ASSERT_TRUE(dialogs.AdvSmoothButton10Click(counter->lines().at(0)));
    ASSERT_EQ(counter->lines().size(), 1u);
    // 10 percent off 6.00 leaves 5.40, with no GST on the line or in the header.
    EXPECT_DOUBLE_EQ(counter->lines()[0].netPrice, 5.40);
    EXPECT_DOUBLE_EQ(counter->lines()[0].gstAmt, 0);
    EXPECT_DOUBLE_EQ(counter->records().header(counter->dCurrSlipNo)->gstAmt, 0);

    SaleEntry& e = counter->entry();
    // The GST-free code is loaded and then cleared without posting, so that any rule left behind
    // would show on the next item.
    e.MatCodeEditChange("NOGST");
    e.CancelSale();   // "Clear fields F5"
    ASSERT_TRUE(sell(*counter, "PLAIN", "1"));
    ASSERT_EQ(counter->lines().size(), 2u);
    EXPECT_NEAR(counter->lines()[1].gstAmt, 2.50 * 15 / 115, 1e-9);
    // The discounted first line adds no GST, so the header's figure equals that of the second line
    // alone, about 0.33.
    EXPECT_NEAR(counter->records().header(counter->dCurrSlipNo)->gstAmt, 2.50 * 15 / 115, 1e-9);
}

// Mend: a line discount is held to the cashier's limit, as the accept key.
TEST(LineDialogs, ItemDiscountOverTheLimitIsRefused)
{
    FixtureShop shop;
    auto counter = shop.openCounter();
    counter->dDiscLimit = 1.00;
    ASSERT_TRUE(sell(*counter, "PLAIN", "3"));
    LineDialogs dialogs(*counter, {[](QtyDiscount& d) {
                                       d.toggleDiscountType();
                                       // 2.00 off the 7.50 line is over the 1.00 limit set above.
                                       // The refusal must leave both the amount and the log as
                                       // they were.
                                       d.edDiscountChange("2.00");
                                       d.accept();
                                   },
                                   {}});
    shop.dialogs.clearRecord();
    EXPECT_FALSE(dialogs.AdvSmoothButton10Click(counter->lines().at(0)));
    EXPECT_EQ(shop.dialogs.texts(), QStringList{"The discount exceeds your limit of $1.00"});
    EXPECT_DOUBLE_EQ(counter->lines()[0].netPrice, 7.50);
    EXPECT_FALSE(shop.purposes().contains("Approved item discount"));
}

// Mend: a level 3 cashier needs a manager's approval where the lane asks
// for it; a refusal ends it silently.
TEST(LineDialogs, ItemDiscountAsksForTheManagerWhereRequired)
{
    FixtureShop shop({false, false, {{"AUTHREQD", 1}}});
    auto counter = shop.openCounter();
    ASSERT_TRUE(sell(*counter, "PLAIN", "3"));
    int opened = 0;
    LineDialogs dialogs(*counter, {[&](QtyDiscount&) { ++opened; }, {}});
    // The approval prompt answers no. The count staying at 0 shows that approval is asked for
    // before the dialog opens.
    shop.fakes.prompts.onSuspend([](SuspendCheck&) { return false; });
    EXPECT_FALSE(dialogs.AdvSmoothButton10Click(counter->lines().at(0)));
    EXPECT_EQ(opened, 0);
    EXPECT_DOUBLE_EQ(counter->lines()[0].netPrice, 7.50);
}

// Mend: the lines of a reviewed docket are not discounted.
TEST(LineDialogs, NothingDuringAReviewAChangeOrOnAZeroLine)
{
    FixtureShop shop;
    auto counter = shop.openCounter();
    ASSERT_TRUE(sell(*counter, "PLAIN", "3"));
    int opened = 0;
    // Both callbacks raise the same counter, so one check at the end shows that no refusal came
    // after a dialog had opened.
    LineDialogs dialogs(*counter, {[&](QtyDiscount&) { ++opened; }, [&](const QString&) {
                                       ++opened;
                                       return std::optional<QString>("x");
                                   }});
    const DocketLine line = counter->lines().at(0);
    // Each condition is set alone and put back before the next, so each refusal has a single
    // cause.
    counter->bReviewing = true;
    EXPECT_FALSE(dialogs.AdvSmoothButton10Click(line));
    EXPECT_FALSE(dialogs.AdvSmoothButton11Click(line));
    counter->bReviewing = false;
    counter->entry().bEditing = true;
    EXPECT_FALSE(dialogs.AdvSmoothButton10Click(line));
    counter->entry().bEditing = false;
    DocketLine zero = line;
    zero.netPrice = 0;
    EXPECT_FALSE(dialogs.AdvSmoothButton10Click(zero));
    // No value stands for no line being selected.
    EXPECT_FALSE(dialogs.AdvSmoothButton10Click(std::nullopt));
    EXPECT_EQ(opened, 0);
}

TEST(LineDialogs, ItemText)
{
    FixtureShop shop;
    auto counter = shop.openCounter();
    ASSERT_TRUE(sell(*counter, "PLAIN", "1"));
    const QString original = counter->lines().at(0).saleDesc;
    // Captured by reference: while it has no value the callback acts as "Cancel", and once set
    // below the same LineDialogs object gets a text.
    std::optional<QString> answer;
    QString offered;
    LineDialogs dialogs(*counter, {{}, [&](const QString& text) {
                                       offered = text;
                                       return answer;
                                   }});
    EXPECT_FALSE(dialogs.AdvSmoothButton11Click(counter->lines().at(0)));   // "Cancel"
    // The dialog is offered the line's present description as its starting text, and cancelling
    // leaves that description in place.
    EXPECT_EQ(offered, original);
    EXPECT_EQ(counter->lines().at(0).saleDesc, original);
    answer = QString(".Extra crust");
    EXPECT_TRUE(dialogs.AdvSmoothButton11Click(counter->lines().at(0)));
    // The text is stored as given, with its leading point.
    EXPECT_EQ(counter->lines().at(0).saleDesc, ".Extra crust");
}

} // namespace line_dialogs_test
