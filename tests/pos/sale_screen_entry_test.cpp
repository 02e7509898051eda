// The sale screen's entry fields: typed and scanned codes reach the entry
// and the posted line shows in the docket grid.
#include "fixture_shop.h"
#include "pos/forms/SaleScreen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

// Logon is scripted, so FormActivate can run without a modal loop, and the test then works the
// form's own widgets. With the automatic entry option a recognised code posts its line by itself,
// and the grid, total and entry fields are read back straight afterwards.
TEST(SaleScreenEntry, ScannedCodeLandsInTheGrid)
{
    FixtureShop shop(ShopOptions::automaticEntry());
    shop.fakes.prompts.onLogon(typeCashier("101"));
    CounterSeams seams = shop.fakes.seams();
    TJXPOSaleQSForm form(*shop.paths, 1, false, &seams);
    form.FormActivate();
    // Only the digits are sent, with no Enter and no button, so the typed code alone must post the
    // line.
    QTest::keyClicks(form.MatCodeEdit, "9400000000017");
    ASSERT_EQ(form.DBGrid1->rowCount(), 1);
    EXPECT_EQ(form.DBGrid1->item(0, 1)->text(), "Plain loaf");
    EXPECT_EQ(form.DBGrid1->item(0, 2)->text(), "2.50");
    EXPECT_EQ(form.TotalEdit->text(), "2.50");
    EXPECT_TRUE(form.MatCodeEdit->text().isEmpty());
    EXPECT_EQ(form.NoUnitsEdit->text(), "1");

    // An unknown code is reported in the description label.
    QTest::keyClicks(form.MatCodeEdit, "nosuch");
    EXPECT_EQ(form.CodeDescLabel->text(), "Stock item not found!");
}

// In manual entry a found code only fills in the price and description. The docket stays empty
// until SaveBtn is clicked.
TEST(SaleScreenEntry, ManualEntryAcceptsWithTheAcceptButton)
{
    FixtureShop shop;
    shop.fakes.prompts.onLogon(typeCashier("101"));
    CounterSeams seams = shop.fakes.seams();
    TJXPOSaleQSForm form(*shop.paths, 1, false, &seams);
    form.FormActivate();
    QTest::keyClicks(form.MatCodeEdit, "special");
    EXPECT_EQ(form.edUnitPrice->text(), "8.00");
    EXPECT_EQ(form.CodeDescLabel->text(), "Olive oil");
    // keyClicks adds to the text already there, so without the clear an old quantity would run
    // together with the 3.
    form.NoUnitsEdit->clear();
    QTest::keyClicks(form.NoUnitsEdit, "3");
    EXPECT_EQ(form.DBGrid1->rowCount(), 0);
    form.SaveBtn->click();
    ASSERT_EQ(form.DBGrid1->rowCount(), 1);
    // 3 at 8.00 gives 24.00.
    EXPECT_EQ(form.DBGrid1->item(0, 2)->text(), "24.00");
    EXPECT_EQ(form.TotalEdit->text(), "24.00");
}
