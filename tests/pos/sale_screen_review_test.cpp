// "Review sale F8" and "Clear review" on the sale screen, with the real
// review screen shown through the scripted dialogs.
#include "pos/forms/DocketReviewForm.h"
#include "pos/forms/SaleScreen.h"
#include "review_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

// Two scripts run nested. The first runs when the sale form is shown, and its BitBtn14 click opens
// the review form, which the second script works before that click returns. The sale screen then
// holds the chosen docket until "Clear review" starts a new one.
TEST(SaleScreen, ReviewSaleLoadsTheChosenDocketAndClearReviewStartsTheNext)
{
    ReviewShop shop;
    // The docket comes to 2 x 2.50 + 15.00 = 20.00, the total expected after loading. The review
    // script finds it by typing 101.
    shop.line(101, "MILK", "Milk 1L", 2, 2.50);
    shop.line(101, "BREAD", "Bread", 1, 15.00);
    shop.fakes.prompts.onLogon(typeCashier("101"));
    // This is the No that keeps the receipts list empty at the end.
    shop.fakes.prompts.answerConfirm(false);
    CounterSeams seams = shop.fakes.seams();
    TJXPOSaleQSForm form(*shop.paths, 1, false, &seams);
    shop.dialogs.onModal([&](QDialog&) {
        // Kept from before the review, because clearing it must lead to the number after this one.
        const double first = form.session().dCurrSlipNo;
        form.BitBtn14->click();
        EXPECT_EQ(form.TotalEdit->text(), "20.00");
        EXPECT_EQ(form.DBGrid1->rowCount(), 2);
        EXPECT_EQ(form.DBGrid1->item(1, 1)->text(), "Bread");
        EXPECT_EQ(form.BitBtn2->text(), "Clear review");
        EXPECT_EQ(form.BitBtn5->text(), "Review Details F7");
        form.BitBtn2->click();
        EXPECT_EQ(form.session().dCurrSlipNo, first + 1);
        EXPECT_EQ(form.DBGrid1->rowCount(), 0);
        EXPECT_EQ(form.BitBtn2->text(), "Other tender");
        EXPECT_EQ(form.BitBtn5->text(), "Change item F7");
        form.Button5->click();
        return QDialog::Accepted;
    });
    shop.dialogs.onModal(
        [](QDialog& d) {
            // static_cast makes no check at run time, so this script must only be given the form
            // named after it.
            auto& review = static_cast<TSalesReviewForm&>(d);
            EXPECT_TRUE(review.BitBtn2->isEnabled());
            QTest::keyClicks(review.SrchQuEdit, "101");
            review.BitBtn2->click();
            return QDialog::Rejected;
        },
        "brindle::pos::TSalesReviewForm");
    platform::dialogs().runModal(form);
    EXPECT_TRUE(shop.fakes.documents.receipts.empty()) << "answered No: nothing reprinted";
}
