// The multi-item discount screen: a set entered, an item linked through the
// link dialog, the set changed, a member removed after the question.
#include "stock/forms/DiscountSetForms.h"

#include "stock/DiscountSets.h"
#include "stock_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::stock;
using namespace brindle::testing;

namespace discount_set_forms_test {

TEST(DiscountSetForms, EnterASetLinkAnItemAndRemoveItAfterAsking)
{
    StockShop shop;
    TBucketPricesForm form(shop.dataDir(), 1);
    // 0 means that no set is current.
    EXPECT_EQ(form.currentBucket(), 0);
    EXPECT_FALSE(form.SaveButton->isEnabled());

    form.NewButtonClick();
    EXPECT_TRUE(form.SaveButton->isEnabled());
    EXPECT_FALSE(form.NewButton->isEnabled());
    form.UnitsEdit->setText("2.5");
    form.PriceEdit->setText("2.00");
    // 2.5 units are refused and the form stays in adding mode, so the next save continues the same
    // entry with 3.
    form.SaveButtonClick();
    EXPECT_EQ(shop.dialogs.texts().value(0), SetText::UnitsWhole);
    EXPECT_TRUE(form.bAdding);
    form.UnitsEdit->setText("3");
    form.SaveButtonClick();
    EXPECT_TRUE(form.bBrowsing);
    ASSERT_NE(form.currentBucket(), 0);

    // The handler must be registered before SelectItemButtonClick opens the dialog it drives. The
    // cast relies on that dialog being the link dialog.
    shop.dialogs.onModal([](QDialog& d) {
        auto& link = static_cast<TBucketItemsLink&>(d);
        // Typing the bar code is enough to look the item up: the label and the save button change
        // before anything is clicked.
        link.CodeEdit->setText("9400002");
        EXPECT_EQ(link.StatusLabel->text(), "Banana bunch");
        EXPECT_TRUE(link.SaveButton->isEnabled());
        link.SaveButtonClick();
        return d.result();
    });
    form.SelectItemButtonClick();
    ASSERT_EQ(form.MembersGrid->rowCount(), 1);
    EXPECT_EQ(form.MembersGrid->item(0, 0)->text(), "BANANA");

    // The answer has to be set before the click that asks the question. No must leave the member
    // in place.
    shop.dialogs.answer(platform::Answer::No);
    form.RemoveItemButtonClick();
    EXPECT_EQ(form.MembersGrid->rowCount(), 1);
    shop.dialogs.answer(platform::Answer::Yes);
    form.RemoveItemButtonClick();
    EXPECT_EQ(form.MembersGrid->rowCount(), 0);
    // A new DiscountSets reads the stored rows, so this checks the data and not just the grid.
    EXPECT_TRUE(DiscountSets(shop.dataDir(), 1).members(form.currentBucket()).empty());
}

} // namespace discount_set_forms_test
