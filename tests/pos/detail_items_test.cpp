// Detail items in multi-item detail mode: the detail dialog's rules (sell,
// return, the bar code, a piece sold already), the counter choosing the
// piece before it prices the item and handing pieces back after a void,
// and two lanes selling the last piece at once.
#include "data/LaneProcesses.h"
#include "entry_cases.h"
#include "fixture_shop.h"
#include "pos/DetailItems.h"
#include "pos/LineCommands.h"
#include "pos/SaleEntry.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace detail_items_test {

// The setting goes in through the options, so the shop is built with detail items already switched
// on.
ShopOptions clothing()
{
    ShopOptions o;
    o.settings = {{"CLOTHING", 1}};
    return o;
}

// SHIRT carries SHIRT-S (1 in stock, 30.00) from the fixture; these add
// SHIRT-M (3 in stock, 10.00) and SHIRT-L (sold, 15.00).
void morePieces(FixtureShop& shop)
{
    // Tests pick pieces by row number as well as by bar code: SHIRT-S is row 0, this one row 1 and
    // SHIRT-L row 2. Adding or reordering pieces here moves those numbers.
    shop.insert("StkItems.dbf", {{"COYCODE", 1}, {"STKCODE", "SHIRT"}, {"ITEMCODE", "SHIRT-2"}, {"EDITION", "CLSH"},
                                 {"BARCODE", "SHIRT-M-1"}, {"ITEMDESC", "Shirt medium"}, {"ITEMSTKD", 3.0},
                                 {"ITEMPRICE", 10.00}});
    shop.insert("StkItems.dbf", {{"COYCODE", 1}, {"STKCODE", "SHIRT"}, {"ITEMCODE", "SHIRT-3"}, {"EDITION", "CLSH"},
                                 {"BARCODE", "SHIRT-L-1"}, {"ITEMDESC", "Shirt large"}, {"ITEMSTKD", 0.0},
                                 {"ITEMPRICE", 15.00}, {"SOLD", 1}});
}

// What a sale or return changes in a piece's stored row: its own stock, the sold mark and the date
// out.
struct PieceRow {
    double inStock;
    int sold;
    QDate out;
};

// Opens the table afresh on each call, so the checks see what was stored and not the copy a dialog
// holds.
PieceRow piece(const FixtureShop& shop, const QString& barCode)
{
    data::Table t;
    t.open(shop.dataDir, "StkItems.dbf");
    EXPECT_TRUE(t.locate({"BARCODE"}, {barCode}));
    return {t.field("ITEMSTKD").asFloat(), int(t.field("SOLD").asInteger()), t.field("ITEMOUT").asDate()};
}

// Fills in the dialog's inputs before FormActivate, which loads the pieces from them; a code or
// action set afterwards would come too late for that load.
DetailsPrompt opened(FixtureShop& shop, ItemLookup& lookup, const QString& action, const QString& code = "SHIRT")
{
    DetailsPrompt d(lookup, shop.dataDir);
    d.iCoyCode = 1;
    d.sMatCode = code;
    d.sAction = action;
    d.sDesc = "Shirt";
    d.FormActivate();
    return d;
}

TEST(DetailItems, SellingOnePieceOfThree)
{
    FixtureShop shop(clothing());
    morePieces(shop);
    ItemLookup lookup(shop.dataDir, 1);
    DetailsPrompt d = opened(shop, lookup, DetailAction::Sale);
    EXPECT_EQ(d.caption(), "Selling detail items of:  SHIRT Shirt");
    ASSERT_EQ(d.rows().size(), 3u);
    EXPECT_EQ(d.sellCaption, "Sell selected item");
    d.edbarcodeChange("SHIRT-M-1");
    EXPECT_EQ(d.selected, 1);
    d.edbarcodeChange("NO-SUCH");
    EXPECT_EQ(d.selected, 1) << "a code of no piece keeps the selection";
    // No quantity was typed, so the dialog's own quantity of one is sold: stock goes from 3 to 2,
    // at a value of 1 x 10.00.
    ASSERT_TRUE(d.BitBtn7Click());
    EXPECT_TRUE(d.closeRequested);
    EXPECT_DOUBLE_EQ(d.dNoSold, 1);
    EXPECT_DOUBLE_EQ(d.dSalesValue, 10.00);
    EXPECT_EQ(d.sItemDesc, "Shirt medium");
    const PieceRow row = piece(shop, "SHIRT-M-1");
    EXPECT_DOUBLE_EQ(row.inStock, 2);
    // The sold mark is set by the sale itself, although two of the three are still in stock.
    EXPECT_EQ(row.sold, 1);
    EXPECT_EQ(row.out, FixtureShop::promotionLastDay());
}

TEST(DetailItems, APieceSoldAlreadyIsNotSoldAgain)
{
    FixtureShop shop(clothing());
    morePieces(shop);
    ItemLookup lookup(shop.dataDir, 1);
    DetailsPrompt d = opened(shop, lookup, DetailAction::Sale);
    // Row 2 is SHIRT-L, marked sold with none in stock. The click is made although the button is
    // disabled, because the method must refuse by itself and leave the row alone.
    d.select(2);
    EXPECT_FALSE(d.sellEnabled);
    EXPECT_FALSE(d.BitBtn7Click());
    EXPECT_DOUBLE_EQ(d.dNoSold, 0);
    EXPECT_EQ(shop.dialogs.texts(), QStringList{DetailText::AlreadySold});
    EXPECT_DOUBLE_EQ(piece(shop, "SHIRT-L-1").inStock, 0);
    // A quantity of none, or not a number, hands no sale back.
    d.select(0);
    // Drops the AlreadySold message, so the list compared below holds just the three answers to
    // the quantities.
    shop.dialogs.clearRecord();
    // "0" and "-1" are numbers and get the above-zero message; "x" is no number and ends in the
    // update-failed one. SHIRT-S keeps its stock of 1 through all three.
    for (const char* q : {"0", "-1", "x"}) {
        d.qtyText = q;
        EXPECT_FALSE(d.BitBtn7Click()) << q;
    }
    EXPECT_EQ(shop.dialogs.texts(),
              (QStringList{DetailText::QuantityAboveZero, DetailText::QuantityAboveZero, DetailText::UpdateFailed}));
    EXPECT_DOUBLE_EQ(d.dNoSold, 0);
    EXPECT_DOUBLE_EQ(piece(shop, "SHIRT-S-1").inStock, 1);
}

TEST(DetailItems, ReturningTwoPiecesAddsUpTheirValue)
{
    FixtureShop shop(clothing());
    morePieces(shop);
    ItemLookup lookup(shop.dataDir, 1);
    DetailsPrompt d = opened(shop, lookup, DetailAction::Return);
    EXPECT_EQ(d.sellCaption, "Return item");
    d.select(1);
    ASSERT_TRUE(d.BitBtn7Click());
    d.select(2);
    ASSERT_TRUE(d.BitBtn7Click());
    EXPECT_FALSE(d.closeRequested) << "a return stays open for more pieces";
    // The value runs on over the clicks, 10.00 + 15.00, while dNoSold stays at 1 after two pieces:
    // it is not a running count.
    EXPECT_DOUBLE_EQ(d.dSalesValue, 25.00);
    EXPECT_DOUBLE_EQ(d.dNoSold, 1);
    // A return takes a piece that is marked sold, clears the mark and raises its stock from 0 to
    // 1; SHIRT-M goes from 3 to 4.
    EXPECT_EQ(piece(shop, "SHIRT-L-1").sold, 0);
    EXPECT_DOUBLE_EQ(piece(shop, "SHIRT-L-1").inStock, 1);
    EXPECT_DOUBLE_EQ(piece(shop, "SHIRT-M-1").inStock, 4);
}

TEST(DetailItems, TheOtherCodeIsTriedWhenNoPieceStandsUnderTheFirst)
{
    FixtureShop shop(clothing());
    ItemLookup lookup(shop.dataDir, 1);
    // Built by hand because opened() sets no sBarCode. No piece stands under the number in
    // sMatCode, so the one row found is the fixture's SHIRT-S, reached through sBarCode.
    DetailsPrompt d(lookup, shop.dataDir);
    d.iCoyCode = 1;
    d.sMatCode = "9400000000555";
    d.sBarCode = "SHIRT";
    d.sAction = DetailAction::Sale;
    d.FormActivate();
    EXPECT_EQ(d.rows().size(), 1u);
    DetailsPrompt none = opened(shop, lookup, DetailAction::Sale, "PLAIN");
    EXPECT_TRUE(none.rows().empty());
    EXPECT_FALSE(none.sellEnabled);
    none.BitBtn1Click();
    EXPECT_DOUBLE_EQ(none.dNoSold, 0);
    EXPECT_DOUBLE_EQ(none.dSalesValue, 0);
}

TEST(DetailItems, TheCounterSellsTheChosenPieceAndTakesItBackOnAVoid)
{
    FixtureShop shop(clothing());
    morePieces(shop);
    auto counter = shop.openCounter();
    auto& prompts = shop.fakes.prompts;
    // Plays the cashier. It has to be in place before the code is keyed, since MatCodeEditChange
    // opens the dialog and takes the quantity and price from it.
    prompts.onDetails([](DetailsPrompt& d) {
        d.edbarcodeChange("SHIRT-M-1");
        d.qtyText = "2";
        d.BitBtn7Click();
    });
    SaleEntry& e = counter->entry();
    e.MatCodeEditChange("SHIRT");
    EXPECT_EQ(e.noUnitsText, "2.00");
    EXPECT_EQ(e.unitPriceText, "10.00");
    ASSERT_TRUE(LineCommands(*counter).SaveBtnClick());
    ASSERT_EQ(counter->lines().size(), 1u);
    // A copy, so the void below works from the line as it was posted, whatever happens to the
    // counter's list meanwhile.
    const DocketLine line = counter->lines()[0];
    EXPECT_EQ(line.saleDesc, "Shirt medium");
    EXPECT_DOUBLE_EQ(line.netPrice, 20.00);
    // Two stocks move by the same 2: the item's from 5 to 3 and the piece's from 3 to 1. The void
    // must bring both back.
    EXPECT_EQ(shop.inStock("SHIRT"), 3);
    EXPECT_DOUBLE_EQ(piece(shop, "SHIRT-M-1").inStock, 1);

    // The void hands the pieces back through the dialog.
    prompts.onDetails([](DetailsPrompt& d) {
        EXPECT_EQ(d.sAction, "RETURN");
        d.edbarcodeChange("SHIRT-M-1");
        d.qtyText = "2";
        d.BitBtn7Click();
        // A return leaves the dialog open for more pieces, so the cashier closes it as a separate
        // step.
        d.BitBtn1Click();
    });
    ASSERT_EQ(LineCommands(*counter).ReverseSale(line), VoidOutcome::Voided);
    EXPECT_DOUBLE_EQ(piece(shop, "SHIRT-M-1").inStock, 3);
    EXPECT_EQ(piece(shop, "SHIRT-M-1").sold, 0);
    EXPECT_EQ(shop.inStock("SHIRT"), 5);
}

// A refund of a detail item opens the dialogs the steps' table gives the
// keyed road (the button road's in touch_buttons_test.cpp).
TEST(DetailItems, AKeyedRefundOpensTheDialogsOfItsRoad)
{
    FixtureShop shop(clothing());
    auto counter = shop.openCounter();
    QStringList actions;
    // The expected actions come from the steps' table, and one answer is registered for each, so a
    // change to that table changes this test with it.
    const QStringList expected = detailDialogsOfARefund(PostingPath::Keyed);
    for (int i = 0; i < expected.size(); ++i) {
        shop.fakes.prompts.onDetails([&actions](DetailsPrompt& d) {
            actions << d.sAction;
            d.edbarcodeChange("SHIRT-S-1");
            d.BitBtn7Click();
            d.BitBtn1Click();
        });
    }
    // Set before the code is keyed, so the whole entry runs as a refund. One SHIRT-S then posts at
    // -30.00 and the item's stock rises from 5 to 6.
    counter->bRefund = true;
    counter->entry().MatCodeEditChange("SHIRT");
    ASSERT_TRUE(LineCommands(*counter).SaveBtnClick());
    EXPECT_EQ(actions, expected);
    ASSERT_EQ(counter->lines().size(), 1u);
    EXPECT_DOUBLE_EQ(counter->lines()[0].netPrice, -30.00);
    EXPECT_EQ(shop.inStock("SHIRT"), 6);
}

TEST(DetailItems, NoPieceChosenCancelsTheEntry)
{
    FixtureShop shop(clothing());
    auto counter = shop.openCounter();
    // Closes the dialog with nothing sold; the entry must then be blank again, with no code or
    // price left for a line to be posted from.
    shop.fakes.prompts.onDetails([](DetailsPrompt& d) { d.BitBtn1Click(); });
    SaleEntry& e = counter->entry();
    e.MatCodeEditChange("SHIRT");
    EXPECT_EQ(e.matCodeText, "");
    EXPECT_EQ(e.unitPriceText, "0.00");
    EXPECT_DOUBLE_EQ(e.dCharge, 0);
    EXPECT_FALSE(e.bValidCode);
}

// Regression: the piece was changed on the copy each lane had read, so two
// lanes could both sell the last one.  The sale takes the row's lock and
// reads it again: one lane sells, the other is refused.
TEST(DetailItems, TwoLanesSellingTheLastPieceMakeOneSale)
{
    FixtureShop shop(clothing());
    // Made before the lanes start, so that both sides hold the same signals; each lane has its own
    // pair.
    Signal readyA, readyB, goA, goB;
    auto lane = [&](Signal& ready, Signal& go) {
        return startLane([&] {
            ItemLookup lookup(shop.dataDir, 1);
            // Opened before the lane reports ready, so each lane has read SHIRT-S with 1 in stock
            // before either sells. Opening it after the go would let the second lane read the
            // finished sale and miss the race.
            DetailsPrompt d = opened(shop, lookup, DetailAction::Sale);
            ready.send();
            go.wait();
            // 0: sold; 1: refused (an exception in the lane gives 100).
            return d.BitBtn7Click() ? 0 : 1;
        });
    };
    const pid_t a = lane(readyA, goA);
    const pid_t b = lane(readyB, goB);
    // Both lanes must be ready before either is let go.
    readyA.wait();
    readyB.wait();
    goA.send();
    goB.send();
    int status = 0;
    int sales = 0;
    for (pid_t pid : {a, b}) {
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        sales += WEXITSTATUS(status) == 0 ? 1 : 0;
        // Without this check a lane that threw (100) would pass for one that was refused, and the
        // count of one sale would still hold.
        EXPECT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1) << WEXITSTATUS(status);
    }
    EXPECT_EQ(sales, 1);
    // One sale takes the stock from 1 to 0; a second one getting through would show here as well
    // as in the count.
    EXPECT_DOUBLE_EQ(piece(shop, "SHIRT-S-1").inStock, 0);
    EXPECT_EQ(piece(shop, "SHIRT-S-1").sold, 1);
}

} // namespace detail_items_test
