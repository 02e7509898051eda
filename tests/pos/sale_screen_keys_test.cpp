// The sale screen's keys, pad and docket buttons reach the counter and the
// screen redraws from it.
#include "fixture_shop.h"
#include "pos/DocketLifeCycle.h"
#include "pos/forms/SaleScreen.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

// Follows one manual sale from the pad to the hold key. Pad keys change the quantity, F4 posts the
// line, F3 switches the entry mode and the hold button empties the screen, while the held docket
// stays in the session's records.
TEST(SaleScreenKeys, FunctionKeysPadAndHold)
{
    FixtureShop shop;
    shop.fakes.prompts.onLogon(typeCashier("101"));
    CounterSeams seams = shop.fakes.seams();
    TJXPOSaleQSForm form(*shop.paths, 1, false, &seams);
    form.FormActivate();
    EXPECT_EQ(form.BitBtn6->text(), "To auto F3");
    EXPECT_EQ(form.NumBtn[3]->text(), "Clear");
    EXPECT_EQ(form.NumBtn[14]->text(), "Ok");

    QTest::keyClicks(form.MatCodeEdit, "PLAIN");
    form.NumBtn[3]->click();    // Clear: quantity 0
    form.NumBtn[10]->click();   // 3
    EXPECT_EQ(form.NoUnitsEdit->text(), "3");
    // The key goes to the form and not to an entry field, so the form itself has to handle F4. The
    // posted line is 3 at 2.50, which is 7.50.
    QTest::keyClick(&form, Qt::Key_F4);
    ASSERT_EQ(form.DBGrid1->rowCount(), 1);
    EXPECT_EQ(form.DBGrid1->item(0, 0)->text(), "3.00");
    EXPECT_EQ(form.TotalEdit->text(), "7.50");

    // The caption names the mode the key leads to, so "To manual F3" means automatic entry is now
    // on.
    QTest::keyClick(&form, Qt::Key_F3);
    EXPECT_EQ(form.BitBtn6->text(), "To manual F3");
    EXPECT_EQ(form.CancelBtn->text(), "Clear F5");

    // Read before the hold, so the header lookup below does not depend on which docket is current
    // afterwards.
    const double held = form.session().dCurrSlipNo;
    form.SmthBtn1->click();   // "Hold sale"
    EXPECT_EQ(form.DBGrid1->rowCount(), 0);
    EXPECT_EQ(form.TotalEdit->text(), "0.00");
    EXPECT_EQ(form.session().records().header(held)->linkCode, "HOLD");
}

// F9 toggles refund mode through BitBtn7, so the key must do nothing while that button is
// disabled.
TEST(SaleScreenKeys, RefundKeyActsAsItsButtonAndNotWhileItIsOff)
{
    FixtureShop shop;
    shop.fakes.prompts.onLogon(typeCashier("100"));
    CounterSeams seams = shop.fakes.seams();
    TJXPOSaleQSForm form(*shop.paths, 1, false, &seams);
    form.FormActivate();
    ASSERT_FALSE(form.session().bRefund);

    QTest::keyClick(&form, Qt::Key_F9);
    EXPECT_TRUE(form.session().bRefund);

    // Refund mode is on at this point. A key that bypassed the button would turn it off, which the
    // next check would catch.
    form.BitBtn7->setEnabled(false);
    QTest::keyClick(&form, Qt::Key_F9);
    EXPECT_TRUE(form.session().bRefund) << "F9 changed the mode while its button was off";

    // With the button back on, the same key ends refund mode, which shows that the disabled button
    // was what stopped it.
    form.BitBtn7->setEnabled(true);
    QTest::keyClick(&form, Qt::Key_F9);
    EXPECT_FALSE(form.session().bRefund);
}
