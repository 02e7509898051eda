// The option-button and detail-items dialogs as widgets, shown through the
// real prompts on the fixture shop: the buttons drawn from the rules, a
// touch posting its option, the pieces' grid and the sell button.
#include "fixture_shop.h"
#include "pos/DetailItems.h"
#include "pos/OptionButtons.h"
#include "pos/SaleEntry.h"
#include "pos/forms/CounterDialogs.h"
#include "pos/forms/EntryChoiceForms.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace entry_choice_forms_test {

TEST(EntryChoiceForms, OptionButtonsAreDrawnAndATouchPostsItsOption)
{
    FixtureShop shop;
    // The option row is inserted before the counter and the rules are built on the shop. ITEMDESC
    // and fdesc come out joined by a space on the button, as "Fries Frites" below.
    shop.insert("StkItems.dbf", {{"COYCODE", 1}, {"STKCODE", "PACK"}, {"ITEMCODE", "FRIES"}, {"ITEMCOY", "PACKAGE"},
                                 {"ITEMDESC", "Fries"}, {"fdesc", "Frites"}, {"SOLD", 7}});
    auto counter = shop.openCounter();
    OptionButtons rules(*counter, 3);
    rules.sMatCode = "PACK";
    rules.sDesc = "Starter pack";
    rules.packageCode = "PACK";   // as level 2 opens it: the option goes with the package sold
    rules.FormActivate();
    // The handler has to be registered before showOptions() opens the dialog, because it plays the
    // cashier while that dialog is up. The class name given as the last argument has to agree with
    // the static_cast inside, which checks nothing itself.
    shop.dialogs.onModal(
        [](QDialog& d) {
            auto& form = static_cast<TPOSQSOptionsForm&>(d);
            EXPECT_EQ(form.windowTitle(), "Select option for:  Starter pack");
            EXPECT_FALSE(form.NextPageBtn->isVisibleTo(&form));
            // PLAIN, SERVICE (the package's rows carry ITEMCOY "PACKAGE" too) and FRIES.
            EXPECT_EQ(form.buttons.size(), 3u);
            QPushButton* fries = form.buttons.at(2);
            EXPECT_EQ(fries->text(), "Fries Frites");
            // The third button has index 2, so its left edge is 2 + 122 * 2 = 246: buttons 120
            // wide stand 122 apart, with a gap of 2 between them.
            EXPECT_EQ(fries->geometry(), QRect(2 + 122 * 2, 3, 120, 50));
            fries->click();
            EXPECT_TRUE(form.rules.closeRequested) << "level 3 closes after a touch";
            return d.result();
        },
        "brindle::pos::TPOSQSSubOptions3Form");
    FormCounterPrompts(nullptr).showOptions(rules);
    // ASSERT ends the test here if the touch did not post exactly one line, since the checks after
    // it index lines()[0].
    ASSERT_EQ(counter->lines().size(), 1u);
    EXPECT_EQ(counter->lines()[0].matCode, "FRIES");
    EXPECT_DOUBLE_EQ(counter->lines()[0].netPrice, 3.00);
}

TEST(EntryChoiceForms, DetailsGridAndSellButton)
{
    FixtureShop shop;
    ItemLookup lookup(shop.dataDir, 1);
    DetailsPrompt rules(lookup, shop.dataDir);
    rules.iCoyCode = 1;
    rules.sMatCode = "SHIRT";
    rules.sAction = DetailAction::Sale;
    rules.sDesc = "Shirt";
    rules.FormActivate();
    shop.dialogs.onModal(
        [](QDialog& d) {
            auto& form = static_cast<TDetailsPromptForm&>(d);
            EXPECT_EQ(form.windowTitle(), "Selling detail items of:  SHIRT Shirt");
            EXPECT_EQ(form.DBGrid1->rowCount(), 1);
            EXPECT_EQ(form.DBGrid1->item(0, 0)->text(), "SHIRT-S-1");
            EXPECT_EQ(form.DBGrid1->item(0, 2)->text(), "30.00");
            EXPECT_EQ(form.BitBtn7->text(), "Sell selected item");
            // The piece is named by its code in the bar code field, which must be filled before
            // the click that sells it.
            form.edbarcode->setText("SHIRT-S-1");
            form.BitBtn7->click();
            return d.result();
        },
        "brindle::pos::TDetailsPromptForm");
    FormCounterPrompts(nullptr).showDetails(rules);
    // The dialog leaves its outcome in the rules object, so the sale is read from there once
    // showDetails() has returned: one piece at the 30.00 the grid showed.
    EXPECT_DOUBLE_EQ(rules.dNoSold, 1);
    EXPECT_DOUBLE_EQ(rules.dSalesValue, 30.00);
    EXPECT_EQ(rules.sItemDesc, "Shirt small");
}

} // namespace entry_choice_forms_test
