// The touch buttons from fixture tables (colours, pictures, low stock,
// inactive items), the button sale on the real counter through the button
// column of the shared case table, and the weigh panel against a scripted
// scale on a pseudo-terminal.
#include "entry_cases.h"
#include "fakes/PtyPeer.h"
#include "line_cases.h"
#include "touch_fixture.h"
#include "pos/CheckoutScale.h"
#include "pos/DetailItems.h"
#include "pos/OptionButtons.h"
#include "pos/SaleCompletionFlow.h"
#include "pos/SaleEntry.h"
#include "pos/TouchButtons.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace touch_buttons_test {

// Drives TouchButtons against a counter session over fixture tables and checks what is drawn, what
// is posted and what the cashier is told. A test opens the counter, calls DisplayCaptions, then
// DisplayItemButtons for a stock line, sets edQtyText where needed and passes an item button's id
// to StockItemsClicked. buttonFor finds a button by item code and needs that code to be among the
// buttons now drawn. Results are read back from the docket lines, the header, the stock counts and
// the fake dialogs and devices. The weigh tests also hand over the counter's scale and wait for
// its replies.
const DrawnItemButton& buttonFor(const TouchButtons& t, const QString& code)
{
    return *std::find_if(t.itemButtons.begin(), t.itemButtons.end(),
                         [&](const DrawnItemButton& b) { return b.row.matCode == code; });
}

// Ids start again at 0 on each stock line (PLAIN and APPLES are both 0), so the result is good
// only while that line's buttons are showing.
int idOf(const TouchButtons& t, const QString& code)
{
    return buttonFor(t, code).row.btnId;
}

TEST(ButtonGrid, StockLineButtonsShowOnlyLinesWithItemsInTheirColours)
{
    TouchShop shop;
    auto counter = shop.openCounter();
    TouchButtons touch(*counter, nullptr);
    touch.DisplayCaptions();
    // A line without items keeps its place and is only hidden, so EMPTY is still index 1 and FRUIT
    // index 2.
    ASSERT_EQ(touch.stockLineButtons.size(), 3u);
    const auto& bakery = touch.stockLineButtons[0];
    EXPECT_TRUE(bakery.visible);
    EXPECT_EQ(bakery.caption, "bakery");
    // BAKERY stores no colour and gets the default face and edge; EMPTY below stores clYellow,
    // which is read even though its button is hidden.
    EXPECT_EQ(bakery.face, kButtonSkyBlue);
    EXPECT_EQ(bakery.bevel, kButtonBlue);
    const auto& empty = touch.stockLineButtons[1];
    EXPECT_FALSE(empty.visible);
    EXPECT_EQ(empty.face, QColor(255, 255, 0));
    EXPECT_TRUE(touch.stockLineButtons[2].visible);
}

TEST(ButtonGrid, TextButtonsAlternateColoursAndWarnOfLowStock)
{
    TouchShop shop;
    auto counter = shop.openCounter();
    TouchButtons touch(*counter, nullptr);
    touch.DisplayCaptions();
    // Stock-line buttons are asked for by a number that starts at 1, while stockLineButtons is
    // indexed from 0: BAKERY is 1 here and [0] above.
    touch.DisplayItemButtons(1);
    EXPECT_TRUE(touch.panelVisible);
    EXPECT_TRUE(touch.commandsHidden);
    EXPECT_EQ(touch.edQtyText, "1.00");
    ASSERT_EQ(touch.itemButtons.size(), 8u);
    EXPECT_FALSE(touch.itemButtons[0].picture);
    EXPECT_EQ(touch.itemButtons[0].face, kButtonSkyBlue);     // row 0
    EXPECT_EQ(touch.itemButtons[0].caption, "plain");
    EXPECT_EQ(touch.itemButtons[1].face, QColor(255, 0, 0));  // its own colour
    EXPECT_EQ(touch.itemButtons[1].bevel, kButtonGreen);      // row 1 keeps its edge
    EXPECT_EQ(touch.itemButtons[2].face, kButtonSkyBlue);
    EXPECT_TRUE(buttonFor(touch, "OLD").visible);             // without DISCBTNS
    // The warning begins at the level itself: LOW has 5 in stock and ITEMWARN 5, while ENOUGH with
    // 6 against 5 stays quiet. LOW sits on row 3, and the red edge takes the place of the one the
    // row would give.
    EXPECT_TRUE(buttonFor(touch, "LOW").lowStock);
    EXPECT_EQ(buttonFor(touch, "LOW").bevel, kButtonRed);
    EXPECT_FALSE(buttonFor(touch, "ENOUGH").lowStock);
    EXPECT_EQ(buttonFor(touch, "ENOUGH").bevel, kButtonBlue);   // row 4
    EXPECT_FALSE(buttonFor(touch, "PLAIN").lowStock);         // ITEMWARN 0 never warns
    touch.ClosePOSButtons();
    EXPECT_FALSE(touch.panelVisible);
    EXPECT_FALSE(touch.commandsHidden);
    // Closing empties the list, so a reference obtained from buttonFor must not be used after this
    // call.
    EXPECT_TRUE(touch.itemButtons.empty());
}

TEST(ButtonGrid, InactiveItemsAreLeftOutWhenTheLaneSaysSo)
{
    TouchShop shop(buttonOptions({{"DISCBTNS", 1}}));
    auto counter = shop.openCounter();
    TouchButtons touch(*counter, nullptr);
    touch.DisplayCaptions();
    touch.DisplayItemButtons(1);
    // With DISCBTNS the discontinued item's button is blanked and hidden but keeps its entry, so
    // buttonFor can still find it.
    const DrawnItemButton& old = buttonFor(touch, "OLD");
    EXPECT_FALSE(old.visible);
    EXPECT_TRUE(old.caption.isEmpty());
    EXPECT_TRUE(buttonFor(touch, "LOW").visible);
}

// Mend: picture paths stored in lower case are found whatever the case on disk.
TEST(ButtonGrid, PictureButtonsFindTheirPictures)
{
    // Pictures need two consents: IMAGEOPTN on the lane, set here, and HASPICS on the stock line,
    // which the fixture gives to FRUIT only.
    TouchShop shop(buttonOptions({{"IMAGEOPTN", 1}}));
    auto counter = shop.openCounter();
    TouchButtons touch(*counter, nullptr);
    touch.DisplayCaptions();
    touch.DisplayItemButtons(3);
    ASSERT_EQ(touch.itemButtons.size(), 1u);
    const DrawnItemButton& apples = touch.itemButtons[0];
    EXPECT_TRUE(apples.picture);
    EXPECT_EQ(apples.face, kButtonMoneyGreen);
    EXPECT_EQ(apples.caption, "apples");
    // The stored path c:\vrd\pics\apples.jpg must lead to Pics/Apples.JPG under the program
    // folder. canonicalFilePath is empty for a file that does not exist, so a path left unresolved
    // cannot equal that of the real picture.
    EXPECT_EQ(QFileInfo(apples.pictureFile).canonicalFilePath(),
              QFileInfo(shop.programDir + "/Pics/Apples.JPG").canonicalFilePath());
}

TEST(ButtonGrid, WithoutPicturesAllowedAPictureLineHasTextButtons)
{
    // FRUIT has HASPICS 1 here as well; only IMAGEOPTN is left out, which is enough to fall back
    // to text.
    TouchShop shop;
    auto counter = shop.openCounter();
    TouchButtons touch(*counter, nullptr);
    touch.DisplayCaptions();
    touch.DisplayItemButtons(3);
    ASSERT_EQ(touch.itemButtons.size(), 1u);
    EXPECT_FALSE(touch.itemButtons[0].picture);
    EXPECT_TRUE(touch.itemButtons[0].pictureFile.isEmpty());
}

TEST(ButtonSale, PostedLinesFollowTheButtonColumnOfTheCaseTable)
{
    // row names an entry of kLineCases and must be spelled as it is there; code is the item
    // pressed. The cases without GST use NOGSTTEN, whose stock group is EXEMPT, at the same price
    // of 5.00 as TEN.
    struct Scenario {
        const char* row;
        QString code;
    };
    const Scenario scenarios[] = {
        {"SaleNew", "TEN"},           {"SaleNewTaxExempt", "TEN"},    {"SaleNewGroupWithoutGst", "NOGSTTEN"},
        {"SaleAdded", "TEN"},         {"SaleAddedTaxExempt", "TEN"},  {"RefundNew", "TEN"},
        {"RefundNewTaxExempt", "TEN"}, {"RefundNewGroupWithoutGst", "NOGSTTEN"}, {"RefundAddedToSale", "TEN"},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.row);
        const LineCaseRow& row = *std::find_if(kLineCases.begin(), kLineCases.end(),
                                               [&](const auto& r) { return r.name == std::string(s.row); });
        // Each scenario gets its own shop, so no docket line or stock count carries over from the
        // one before.
        TouchShop shop;
        auto counter = shop.openCounter();
        TouchButtons touch(*counter, nullptr);
        touch.DisplayCaptions();
        // The line added to is keyed with the same exemption (an entry joins
        // no line of another).
        counter->bTaxExempt = row.taxExempt;
        // The earlier sale has to be posted before bRefund is set below, otherwise it would itself
        // become a refund.
        if (row.added) {
            touch.DisplayItemButtons(1);
            touch.StockItemsClicked(idOf(touch, s.code));   // 1 for 5.00
        }
        counter->bRefund = row.refund;
        // A sale closes the panel and empties the item buttons, so after the earlier line they
        // must be drawn again before idOf can search them.
        touch.DisplayItemButtons(1);
        touch.edQtyText = "2";
        touch.StockItemsClicked(idOf(touch, s.code));
        // A refund of an item the docket sells goes on a line of its own
        // beside the sale line (a line keeps one direction): a new refund
        // line's values.
        const bool besideSale = row.refund && row.added && !row.changing;
        const LineExpect& expect = besideSale ? caseRow("RefundNew").button : row.button;
        const auto lines = counter->lines();
        ASSERT_EQ(lines.size(), besideSale ? 2u : 1u);
        const DocketLine& l = lines.back();
        // The added cases' earlier line was sold at the case table's G/2.
        expectLineValues(l, expect);
        // TEN and NOGSTTEN are both described as Ten, so one expected text serves either code. The
        // prefix belongs to a line that a refund opens.
        EXPECT_EQ(l.saleDesc, row.refund && (!row.added || besideSale) ? "Return of Ten" : "Ten");
        EXPECT_EQ(l.unitPrice, 5.00);
        const DocketHeader h = *counter->records().header(counter->dCurrSlipNo);
        // The header totals the whole docket: with a refund beside the sale it is the refund's
        // negative net plus kOldNet, the net of the line sold first.
        EXPECT_NEAR(h.netAmt, l.netPrice + (besideSale ? kOldNet : 0), 1e-9);
        // The header leaves GST out for a tax-exempt docket or a group without GST.
        if (!row.added) {
            EXPECT_NEAR(h.gstAmt, row.taxExempt || row.gstOff ? 0.0 : l.gstAmt, 1e-9);
        }
        EXPECT_EQ(counter->dueText(), Money::text(l.netPrice + (besideSale ? kOldNet : 0)));
        EXPECT_FALSE(counter->bRefund);   // refund mode covers one sale
    }
}

TEST(ButtonSale, TwoPressesMakeOneLineAndMiscMakesTwo)
{
    // With keepitbtn the panel stays open after a sale, so the four presses need no redraw between
    // them.
    TouchShop shop(buttonOptions({{"keepitbtn", 1}}));
    auto counter = shop.openCounter();
    TouchButtons touch(*counter, nullptr);
    touch.DisplayCaptions();
    touch.DisplayItemButtons(1);
    touch.StockItemsClicked(idOf(touch, "PLAIN"));
    EXPECT_TRUE(touch.panelVisible);   // kept open
    touch.StockItemsClicked(idOf(touch, "PLAIN"));
    touch.StockItemsClicked(idOf(touch, "MISC"));
    touch.StockItemsClicked(idOf(touch, "MISC"));
    const auto lines = counter->lines();
    // The second PLAIN joins the first line and makes its quantity 2. MISC is marked NONSTOCK, and
    // each press of it opens a line of its own.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].matCode, "PLAIN");
    EXPECT_EQ(lines[0].noItems, 2);
    EXPECT_DOUBLE_EQ(lines[0].netPrice, 5.00);
    EXPECT_EQ(lines[1].matCode, "MISC");
    EXPECT_EQ(lines[2].matCode, "MISC");
    EXPECT_EQ(shop.inStock("PLAIN"), 98);
    EXPECT_EQ(shop.sold("PLAIN"), 2);
    // Two PLAIN at 2.50 and two MISC at 2.00 make 5.00 + 4.00 = 9.00.
    EXPECT_EQ(counter->dueText(), "9.00");
}

TEST(ButtonSale, ASpecialSellsAtItsPriceWithThePromotionText)
{
    TouchShop shop;
    auto counter = shop.openCounter();
    TouchButtons touch(*counter, nullptr);
    touch.DisplayCaptions();
    touch.DisplayItemButtons(1);
    touch.StockItemsClicked(idOf(touch, "SPECIAL"));
    const auto lines = counter->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].netPrice, 8.00);
    EXPECT_EQ(lines[0].saleDesc, "Olive oil. Sales promotion.");
    // unitPrice keeps the ordinary price of 10.00 while netPrice carries the special's 8.00, so
    // the charge cannot be worked out from unitPrice and the quantity.
    EXPECT_DOUBLE_EQ(lines[0].unitPrice, 10.00);
    EXPECT_FALSE(touch.panelVisible);   // closed after the sale
}

TEST(ButtonSale, ARefundGivesBackTheCountsAndLowersTheRefundTotal)
{
    TouchShop shop;
    auto counter = shop.openCounter();
    TouchButtons touch(*counter, nullptr);
    touch.DisplayCaptions();
    counter->bRefund = true;
    touch.DisplayItemButtons(1);
    touch.edQtyText = "2.00";
    touch.StockItemsClicked(idOf(touch, "TEN"));
    const auto lines = counter->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].netPrice, -10.00);
    // GST is taken for one piece at 5.00, multiplied by the quantity and negated, in step with the
    // negative net price.
    EXPECT_NEAR(lines[0].gstAmt, -2 * counter->CalcGST(5.00), 1e-9);
    // TEN starts with 10 in stock, so two returned make 12; the sold count goes below zero, from 0
    // to -2.
    EXPECT_EQ(shop.inStock("TEN"), 12);
    EXPECT_EQ(shop.sold("TEN"), -2);
    // The refund total is kept as a negative sum, so two at 5.00 bring it to -10.00.
    EXPECT_DOUBLE_EQ(counter->dTotRefund, -10.00);
}

TEST(ButtonSale, QuantityMustBeGivenAndAboveZero)
{
    TouchShop shop;
    auto counter = shop.openCounter();
    TouchButtons touch(*counter, nullptr);
    touch.DisplayCaptions();
    touch.DisplayItemButtons(1);
    // An empty field asks for a quantity, while 0 and -1 are told it must be above zero. A refused
    // press leaves the panel open, so the loop need not draw the buttons again.
    for (const char* qty : {"", "0", "-1"}) {
        touch.edQtyText = qty;
        touch.StockItemsClicked(idOf(touch, "PLAIN"));
    }
    EXPECT_TRUE(counter->lines().empty());
    EXPECT_EQ(shop.dialogs.texts(), (QStringList{TouchText::EnterQuantity, TouchText::QuantityAboveZero,
                                                 TouchText::QuantityAboveZero}));
    EXPECT_TRUE(touch.panelVisible);
}

TEST(ButtonSale, AButtonWhoseItemWasDeletedSaysSo)
{
    TouchShop shop;
    // GONE has a button row but no item record. The row must be in the table before the buttons of
    // BAKERY are drawn.
    shop.insert(kItemButtonTable, {{"COYCODE", 1}, {"STKLINE", "BAKERY"}, {"BTNID", 9}, {"MATCODE", "GONE"},
                                   {"SHORTDESC", "gone"}});
    auto counter = shop.openCounter();
    TouchButtons touch(*counter, nullptr);
    touch.DisplayCaptions();
    touch.DisplayItemButtons(1);
    touch.StockItemsClicked(9);
    EXPECT_TRUE(counter->lines().empty());
    EXPECT_EQ(shop.dialogs.texts(), QStringList{ButtonSaleText::NotFound});
}

// The basket items of the shared case table (entry_cases.h) on stock-line
// button 4, and SHIRT with its pieces; press() sells one by its button.
struct BasketButtons {
    // Declared first so that it is destroyed last: the counter works on the shop's data, and touch
    // refers to the counter.
    TouchShop shop;
    std::unique_ptr<CounterSession> counter;
    std::unique_ptr<TouchButtons> touch;

    explicit BasketButtons(const Values& settings = {}) : shop(buttonOptions(settings))
    {
        shop.line("DEALS", 4, "", 0);
        int id = 0;
        // The ids follow the order of this list, from SETA 0 to SHIRT 4.
        for (const char* code : {"SETA", "SETB", "PLAIN", "PACK", "SHIRT"})
            shop.item("DEALS", id++, code);
        counter = shop.openCounter();
        touch = std::make_unique<TouchButtons>(*counter, nullptr);
        touch->DisplayCaptions();
    }
    // Draws the item buttons anew on every call, because the sale before it closed the panel and
    // dropped the buttons idOf looks through.
    void press(const QString& code, const QString& quantity = "1")
    {
        touch->DisplayItemButtons(4);
        touch->edQtyText = quantity;
        touch->StockItemsClicked(idOf(*touch, code));
    }
    // Reads the count from StkItems.dbf through a table opened for this call. A barcode without a
    // row gives -1, which keeps a missing piece apart from one with 0 in stock.
    double pieceInStock(const QString& barCode) const
    {
        data::Table t;
        t.open(shop.dataDir, "StkItems.dbf");
        return t.locate({"BARCODE"}, {barCode}) ? t.field("ITEMSTKD").asFloat() : -1;
    }
};

// The button road of the shared basket table; the keyed road sells the same
// baskets (sale_entry_test.cpp).  Regression: a set member's button sold at
// its price and never re-priced the set (4.00 for a basket of 3.00), and a
// package's button posted only the package's line.
TEST(ButtonSale, BasketsCostWhatTheyCostKeyed)
{
    for (const BasketRow& row : kBaskets) {
        SCOPED_TRACE(row.name);
        // A new lane for each basket lets the expected stock be counted from the fixture's
        // starting figures.
        BasketButtons lane;
        for (const BasketItem& item : row.items)
            lane.press(item.code, item.quantity);
        EXPECT_EQ(basketText(lane.counter->lines()), row.docket);
        // The amount shown and the header's stored total are compared separately, since both have
        // to follow when a later item changes the price of the set.
        EXPECT_EQ(lane.counter->dueText(), row.due);
        EXPECT_EQ(Money::text(lane.counter->records().header(lane.counter->dCurrSlipNo)->netAmt), row.due);
        for (const StockAfter& s : row.stock)
            EXPECT_DOUBLE_EQ(lane.shop.inStock(s.code), s.inStock) << s.code;
    }
}

TEST(ButtonSale, APackageAsksForItsContentsAndADeclinedOneLeavesNothing)
{
    BasketButtons lane;
    // Makes the fake answer no when the contents of the package are put up for confirmation.
    lane.shop.fakes.documents.confirmPackages = false;
    lane.press("PACK");
    ASSERT_EQ(lane.shop.fakes.documents.packageLists.size(), 1u);
    EXPECT_EQ(lane.shop.fakes.documents.packageLists[0].sMatCode, "PACK");
    EXPECT_TRUE(lane.counter->lines().empty());
    EXPECT_EQ(lane.counter->dueText(), "0.00");
    // The docket has a header even though no line was posted, and its total must still be zero.
    EXPECT_DOUBLE_EQ(lane.counter->records().header(lane.counter->dCurrSlipNo)->netAmt, 0);
    EXPECT_EQ(lane.shop.inStock("PACK"), 0);
    EXPECT_EQ(lane.shop.inStock("PLAIN"), 100);
    EXPECT_TRUE(lane.shop.dialogs.texts().isEmpty()) << "declining says nothing";
}

TEST(ButtonSale, APackageOnALaneWithOptionsOpensTheOptionDialog)
{
    // HASOPTIONS sends the package to the option dialog in place of the contents list, which is
    // why packageLists stays empty below.
    BasketButtons lane({{"HASOPTIONS", 1}});
    // The handler only checks the level and chooses nothing, so the package is sold by itself at
    // 12.00.
    lane.shop.fakes.prompts.onOptions([](OptionButtons& level1) { EXPECT_EQ(level1.level, 1); });
    lane.press("PACK");
    EXPECT_EQ(lane.shop.fakes.prompts.shown.filter("options"),
              QStringList{"options 1: Select option for:  Starter pack"});
    EXPECT_TRUE(lane.shop.fakes.documents.packageLists.empty());
    EXPECT_EQ(basketText(lane.counter->lines()), "PACK 1 12.00");
}

// Regression: a detail item's button sold the item without asking which
// piece.
TEST(ButtonSale, ADetailItemAsksForItsPiece)
{
    // CLOTHING turns on the question for the piece; the barcode entered in the dialog then decides
    // which piece is sold.
    BasketButtons lane({{"CLOTHING", 1}});
    auto& prompts = lane.shop.fakes.prompts;
    prompts.onDetails([](DetailsPrompt& d) {
        EXPECT_EQ(d.sAction, DetailAction::Sale);
        EXPECT_EQ(d.sMatCode, "SHIRT");
        d.edbarcodeChange("SHIRT-S-1");
        // ASSERT_TRUE returns from this lambda only: a failure is recorded, but the press that
        // opened the dialog carries on.
        ASSERT_TRUE(d.BitBtn7Click());
    });
    lane.press("SHIRT");
    ASSERT_EQ(lane.counter->lines().size(), 1u);
    const DocketLine line = lane.counter->lines()[0];
    EXPECT_EQ(basketText({line}), "SHIRT 1 30.00");
    // The description comes from the piece chosen, not from the SHIRT item as a whole.
    EXPECT_EQ(line.saleDesc, "Shirt small");
    // Two counts move together: SHIRT goes from 5 to 4, and the piece from 1 to 0.
    EXPECT_EQ(lane.shop.inStock("SHIRT"), 4);
    EXPECT_DOUBLE_EQ(lane.pieceInStock("SHIRT-S-1"), 0);

    // No piece chosen: nothing is sold.
    prompts.onDetails([](DetailsPrompt& d) { d.BitBtn1Click(); });
    lane.press("SHIRT");
    EXPECT_EQ(lane.counter->lines().size(), 1u);
    EXPECT_EQ(lane.shop.inStock("SHIRT"), 4);
}

// A refund of a detail item opens the dialogs the steps' table gives the
// button road (the keyed road's in detail_items_test.cpp).
TEST(ButtonSale, ARefundedDetailItemOpensTheDialogsOfItsRoad)
{
    BasketButtons lane({{"CLOTHING", 1}});
    QStringList actions;
    // The expected dialogs come from the same table that describes the refund's steps, so a change
    // there changes how many answers are prepared and the order compared below.
    const QStringList expected = detailDialogsOfARefund(PostingPath::Button);
    for (int i = 0; i < expected.size(); ++i) {
        // actions is captured by reference and collects one entry for each dialog, so it must
        // outlive the press that runs these handlers.
        lane.shop.fakes.prompts.onDetails([&actions](DetailsPrompt& d) {
            actions << d.sAction;
            d.edbarcodeChange("SHIRT-S-1");
            d.BitBtn7Click();
            d.BitBtn1Click();
        });
    }
    lane.counter->bRefund = true;
    lane.press("SHIRT");
    EXPECT_EQ(actions, expected);
    ASSERT_EQ(lane.counter->lines().size(), 1u);
    EXPECT_DOUBLE_EQ(lane.counter->lines()[0].netPrice, -30.00);
    // SHIRT goes from 5 to 6 and the piece from 1 to 2, however many dialogs were answered on the
    // way.
    EXPECT_EQ(lane.shop.inStock("SHIRT"), 6);
    EXPECT_DOUBLE_EQ(lane.pieceInStock("SHIRT-S-1"), 2) << "the piece is back once";
}

// The pole display while a docket is built by buttons and completed through
// the payment-method screen.
TEST(PoleDisplayTexts, ASaleARefundAVoidAndThePaymentMethodScreen)
{
    TouchShop shop;
    auto counter = shop.openCounter();
    ASSERT_TRUE(counter->bLineDispOk);
    // A reference to the fake's own log, so clearing it drops the texts of the opening and later
    // leaves just the calls of the step under test.
    QStringList& calls = shop.fakes.display.calls;
    calls.clear();
    TouchButtons touch(*counter, nullptr);
    touch.DisplayCaptions();
    touch.DisplayItemButtons(1);
    touch.StockItemsClicked(idOf(touch, "PLAIN"));
    EXPECT_EQ(calls, (QStringList{"clear", "text 0,0 Plain loaf$2.50", "clear", "text 0,0 Total due: $2.50",
                                  "text 1,0 Plain loaf $2.50"}));
    calls.clear();
    counter->bRefund = true;
    touch.DisplayItemButtons(1);
    touch.StockItemsClicked(idOf(touch, "SPECIAL"));
    // The total is 2.50 - 8.00 = -5.50, while the item's own text shows its price without a minus
    // sign.
    EXPECT_EQ(calls, (QStringList{"clear", "text 0,0 Olive oil$8.00", "clear", "text 0,0 Total due: $-5.50",
                                  "text 1,0 Olive oil $8.00"}));
    calls.clear();
    // Voiding the refund line.
    counter->entry().selectedLine = counter->lines().back();
    ASSERT_TRUE(counter->entry().voidSelectedLine());
    // Taking out the -8.00 brings the total from -5.50 back to 2.50. Only this text is required,
    // not the whole sequence of calls.
    EXPECT_TRUE(calls.contains("text 0,0 Total due: $2.50"));
    calls.clear();
    // The payment-method screen takes the display and gives it back.
    shop.fakes.tenders.payMethodResults.push_back({true});
    SaleCompletionFlow(*counter).SaveSale();
    // The display is released for the payment screen, then has to be opened, claimed and enabled
    // again before it accepts text. The total is shown once more before the welcome text replaces
    // it.
    EXPECT_EQ(calls, (QStringList{"clear", "text 0,0 Total due: $2.50", "text 1,0 ", "release", "open LineDisplay",
                                  "claim 100", "enabled 1", "health 1", "clear", "text 0,0 Total due: $2.50", "clear",
                                  "text 0,0 Corner Shop", "text 1,0 Welcome"}));
}

TEST(WeighPanel, AWeighedItemIsSoldByTheWeightTheScaleGives)
{
    ScaleShop shop("CAS");
    // The fake scale sends this reply when it receives W and a carriage return, so it must be
    // scripted before the weight is asked for.
    shop.scale.answer("W\r", "ST,GS,0000.500kg\r\n");
    auto counter = shop.openCounter();
    ASSERT_TRUE(counter->scale().bScaleOk);
    TouchButtons touch(*counter, &counter->scale());
    touch.DisplayCaptions();
    touch.DisplayItemButtons(3);
    touch.StockItemsClicked(idOf(touch, "APPLES"));
    EXPECT_TRUE(touch.weigh.visible);
    EXPECT_EQ(touch.weigh.unitRateText, "4.99");
    EXPECT_FALSE(touch.weigh.acceptEnabled);
    EXPECT_TRUE(counter->lines().empty());   // nothing posted until weighed
    // Asks the scale for a weight; the answer comes back later over the pseudo-terminal.
    touch.Button14Click();
    // Waiting for the line itself also shows that this model posts the sale as soon as the weight
    // arrives, with no accept step.
    waitUntil([&] { return !counter->lines().empty(); });
    const auto lines = counter->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].noItems, 0.5);
    // A line is charged to the cent: 0.5 kg at 4.99 is 2.50, as printed.
    EXPECT_NEAR(lines[0].netPrice, 2.50, 1e-9);
    // Mend: the GST of the weighed amount as charged, not the weight times
    // the amount's GST.
    EXPECT_NEAR(lines[0].gstAmt, counter->CalcGST(2.50), 1e-9);
    EXPECT_FALSE(touch.weigh.visible);
    EXPECT_FALSE(touch.panelVisible);
    // The stock falls by the weight sold: 80 less 0.5 leaves 79.5.
    EXPECT_DOUBLE_EQ(shop.inStock("APPLES"), 79.5);
}

TEST(WeighPanel, TheApOneWeightWaitsForAccept)
{
    ScaleShop shop("AP1");
    // This model takes two exchanges: ENQ is answered by ACK, then DC1 brings the digits, closed
    // by EOT. The last three digits are decimals, so 0001000 is read as 1.000.
    shop.scale.answer("\x05", "\x06").answer("\x11", "0001000\x04");
    auto counter = shop.openCounter();
    TouchButtons touch(*counter, &counter->scale());
    touch.DisplayCaptions();
    touch.DisplayItemButtons(3);
    touch.StockItemsClicked(idOf(touch, "APPLES"));
    touch.Button14Click();
    // The reading only fills the panel and enables accept, so that flag is what tells the test the
    // weight has arrived.
    waitUntil([&] { return touch.weigh.acceptEnabled; });
    EXPECT_EQ(touch.weigh.weightText, "1.000");
    // 1.000 at 4.99, shown with three decimals.
    EXPECT_EQ(touch.weigh.amountText, "4.990");
    EXPECT_TRUE(counter->lines().empty());
    // Accept posts at once from the weight already held, so the line can be checked without
    // waiting.
    touch.Button16Click();
    ASSERT_EQ(counter->lines().size(), 1u);
    EXPECT_DOUBLE_EQ(counter->lines()[0].noItems, 1.0);
    EXPECT_FALSE(touch.panelVisible);
}

// Regression: a scale that never answered froze the lane.
TEST(WeighPanel, ASilentScaleIsReportedAndTheLaneGoesOn)
{
    ScaleShop shop("OHAUS");
    auto counter = shop.openCounter();
    TouchButtons touch(*counter, &counter->scale());
    touch.DisplayCaptions();
    touch.DisplayItemButtons(3);
    touch.StockItemsClicked(idOf(touch, "APPLES"));
    touch.Button14Click();
    // No answer is scripted. Seeing the request at the scale makes sure it has gone out before the
    // clock is moved.
    waitUntil([&] { return shop.scale.received() == "W\r"; });
    // The test clock jumps by the full answer limit, so the message falls due without the test
    // waiting in real time.
    shop.clock.advance(CheckoutScale::kAnswerMs);
    EXPECT_EQ(shop.dialogs.texts(), QStringList{ScaleText::NoAnswer});
    // The panel stays open after the failure, which leaves the cashier to ask again or cancel.
    EXPECT_TRUE(touch.weigh.visible);
    EXPECT_TRUE(counter->lines().empty());
    // Cancel gives up the item; the counter sells on.
    touch.Button15Click();
    EXPECT_FALSE(touch.weigh.visible);
    EXPECT_FALSE(touch.panelVisible);
    EXPECT_EQ(touch.edQtyText, "1.00");
}

TEST(WeighPanel, RefusedReadingsAndClear)
{
    ScaleShop shop("WEDDER");
    // Replies to the same request are used in the order given: one below zero, one marked US for
    // unsteady, then a good 0.250.
    shop.scale.answer("W\r", "-0000.250kg\r").answer("W\r", "US 0000.250kg\r").answer("W\r", "0000.250kg\r");
    auto counter = shop.openCounter();
    TouchButtons touch(*counter, &counter->scale());
    touch.DisplayCaptions();
    touch.DisplayItemButtons(3);
    touch.StockItemsClicked(idOf(touch, "APPLES"));
    touch.Button14Click();
    // A refused reading posts no line, so the number of dialogs is what shows that each answer was
    // handled before the next request.
    waitUntil([&] { return shop.dialogs.texts().size() == 1; });
    touch.Button14Click();
    waitUntil([&] { return shop.dialogs.texts().size() == 2; });
    EXPECT_EQ(shop.dialogs.texts(), (QStringList{ScaleText::Negative, ScaleText::Unsteady}));
    // "Clear" empties the unit price too: the next weight gives no amount.
    touch.Button17Click();
    EXPECT_EQ(touch.weigh.unitRateText, "0.00");
    touch.Button14Click();
    waitUntil([&] { return touch.weigh.weightText == "0.250"; });
    // With the unit price cleared the amount stays at 0.00, and without an amount the weight
    // cannot be accepted.
    EXPECT_EQ(touch.weigh.amountText, "0.00");
    EXPECT_FALSE(touch.weigh.acceptEnabled);
    EXPECT_TRUE(counter->lines().empty());
}

TEST(WeighPanel, WithoutAWorkingScaleAWeighedItemIsSoldByQuantity)
{
    TouchShop shop;   // no scale on this lane
    auto counter = shop.openCounter();
    // A scale object is still handed over here; it is its not working that sends the item down the
    // ordinary quantity road.
    TouchButtons touch(*counter, &counter->scale());
    touch.DisplayCaptions();
    touch.DisplayItemButtons(3);
    touch.edQtyText = "2";
    touch.StockItemsClicked(idOf(touch, "APPLES"));
    EXPECT_FALSE(touch.weigh.visible);
    ASSERT_EQ(counter->lines().size(), 1u);
    // The quantity of 2 counts as two units at 4.99, giving 9.98.
    EXPECT_DOUBLE_EQ(counter->lines()[0].netPrice, 9.98);
}

TEST(ButtonSale, AManagerPricesAMiscellaneousLineSoldWithoutAPrice)
{
    for (const char* cashier : {"100", "101"}) {
        SCOPED_TRACE(cashier);
        TouchShop shop;
        {
            // The inner scope ends this table object, and with it the edit, before the counter is
            // opened.
            data::Table t;
            t.open(shop.dataDir, "Materials.DBF");
            ASSERT_TRUE(t.locate({"MATCODE"}, {"MISC"}));
            t.edit();
            // MISC normally costs 2.00; a price of zero is what brings up the question for a
            // manager.
            t.field("MATPRICE").setFloat(0);
            t.post();
        }
        // The answer to the logon must be in place before the counter is activated, as it decides
        // whose rights apply to the sale.
        shop.fakes.prompts.onLogon(typeCashier(cashier));
        auto counter = shop.session();
        counter->FormActivate();
        TouchButtons touch(*counter, nullptr);
        int asked = 0;
        // Stands in for the price dialog and must be set before the button is pressed. The handler
        // counts its calls, so the test can tell that a cashier without the right is never asked.
        touch.linePriceDialog = [&](QtyDiscount& d) {
            ++asked;
            // The dialog is activated first, so its caption is set before it is compared.
            d.FormActivate();
            EXPECT_EQ(d.caption, "Enter price");
            d.edPriceChange("3.50");
            d.memoText = "Gift wrap";
            EXPECT_TRUE(d.accept());
        };
        touch.DisplayCaptions();
        touch.DisplayItemButtons(1);
        touch.StockItemsClicked(idOf(touch, "MISC"));
        const auto lines = counter->lines();
        ASSERT_EQ(lines.size(), 1u);
        if (QString(cashier) == "100") {
            // A manager: the price, and the text, typed in the dialog.
            EXPECT_EQ(asked, 1);
            EXPECT_DOUBLE_EQ(lines[0].netPrice, 3.50);
            EXPECT_EQ(lines[0].saleDesc, "Gift wrap");
            EXPECT_EQ(counter->dueText(), "3.50");
        } else {
            // Level 3 and 4 leave the line without a charge.
            EXPECT_EQ(asked, 0);
            // The line is still posted, just at 0.00, so the earlier check for one line holds for
            // both cashiers.
            EXPECT_DOUBLE_EQ(lines[0].netPrice, 0);
        }
    }
}

} // namespace touch_buttons_test
