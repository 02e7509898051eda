// The review and held dockets screens over the shop of review_fixture.h:
// what they list, the boxes and searches, and the docket they hand back.
#include "pos/forms/DocketReviewForm.h"
#include "review_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace {

// Reads the display text through the grid's model, so the tests compare what a cell shows, in row
// order, for just the rows the model reports at that moment.
QStringList column(QTableView* grid, int c)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, c).data().toString();
    return out;
}

} // namespace

// The steps share one form and build on each other: each box or search replaces the list left by
// the step before, so moving a step changes what the later checks must expect.
TEST(SalesReviewForm, ListsBoxesAndSearchesAndHandsBackTheSelectedDocket)
{
    ReviewShop shop;
    TSalesReviewForm form;
    form.iCoyCode = 1;
    form.show();
    EXPECT_EQ(form.windowTitle(), "Review/select existing sales dockets for :  Corner Shop");
    // Highest number first. Among the numbers left out are the free sale 104, the held dockets 106
    // and 109, and another company's 108 and 112.
    EXPECT_EQ(column(form.DBGrid1, 0), (QStringList{"111", "110", "105", "103", "102", "101"}));
    EXPECT_EQ(form.DBGrid1->model()->index(5, 2).data().toString(), "Ann Smith");
    EXPECT_EQ(form.DBGrid1->model()->index(5, 3).data().toString(), "$20.00");
    EXPECT_EQ(form.DBGrid1->model()->index(5, 7).data().toString(), "Cal");

    form.CheckBox1->click();
    EXPECT_EQ(column(form.DBGrid1, 0), QStringList{"102"});
    form.CheckBox4->click();
    EXPECT_FALSE(form.CheckBox1->isChecked()) << "the boxes are exclusive";
    EXPECT_EQ(column(form.DBGrid1, 0), QStringList{"103"});
    // A second click unticks the box, and with no box ticked the default list of six comes back.
    form.CheckBox4->click();
    EXPECT_EQ(column(form.DBGrid1, 0).size(), 6);

    QTest::keyClicks(form.SrchQuEdit, "103");
    EXPECT_EQ(form.selectedDocket()->slipNo, 103);
    QTest::keyClicks(form.edfirst, "ann");
    // With the last name left empty the first name decides alone. The result does not follow the
    // boxes' rules: held 106 and free 104 stand beside 101.
    form.gobtn->click();
    EXPECT_EQ(column(form.DBGrid1, 0), (QStringList{"106", "104", "101"}));
    QTest::keyClicks(form.edDateSrch, "05/03");
    EXPECT_EQ(column(form.DBGrid1, 0), (QStringList{"111", "110"}));

    // The 103 found earlier went with its list. After the date search the top row is the current
    // one, so the button hands back 111.
    form.BitBtn2->click();
    EXPECT_TRUE(form.bSelected);
    // The key is the docket number, a dash and the company code; sSlipNo carries the number alone.
    EXPECT_EQ(form.sSalesSlip, "111-1");
    EXPECT_EQ(form.sSlipNo, "111");
    EXPECT_TRUE(form.bNotProcessed) << "20.20 tendered 20.00";
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(SalesReviewForm, TheF4KeyFollowsTheReviewButton)
{
    ReviewShop shop;
    TSalesReviewForm form;
    form.iCoyCode = 1;
    form.BitBtn2->setEnabled(false);   // the counter is editing an entry
    form.show();
    // Box 4 leaves 103 as the one row, so both presses of F4 can only concern that docket.
    form.CheckBox4->click();
    // The key goes to the form and not to the button, so Qt's own blocking of clicks on a disabled
    // button does not help here; the form has to heed the button's state itself.
    QTest::keyClick(&form, Qt::Key_F4);
    EXPECT_FALSE(form.bSelected) << "a disabled button's key chooses nothing";
    EXPECT_TRUE(form.isVisible());

    form.BitBtn2->setEnabled(true);
    QTest::keyClick(&form, Qt::Key_F4);
    EXPECT_TRUE(form.bSelected);
    EXPECT_EQ(form.sSalesSlip, "103-1");
    EXPECT_TRUE(form.bNotProcessed) << "the key keeps the part payment, as the button does";
}

TEST(SalesReviewForm, F5AndCancelCloseWithoutAChoice)
{
    ReviewShop shop;
    // Either way out closes the form, so each is tried on a fresh one.
    for (bool byKey : {true, false}) {
        TSalesReviewForm form;
        form.iCoyCode = 1;
        form.show();
        if (byKey)
            QTest::keyClick(&form, Qt::Key_F5);
        else
            form.BitBtn1->click();
        EXPECT_FALSE(form.isVisible());
        EXPECT_FALSE(form.bSelected);
    }
}

TEST(HeldSalesReviewForm, ListsHeldDocketsWithTheLinesOfTheSelectedOne)
{
    ReviewShop shop;
    THeldSalesReviewForm form;
    form.iCoyCode = 1;
    form.show();
    EXPECT_EQ(form.windowTitle(), "Review/select existing sales records for :  Corner Shop");
    EXPECT_EQ(column(form.DBGrid1, 0), (QStringList{"109", "106"}));
    EXPECT_EQ(form.DBGrid2->rowCount(), 0) << "109 has no lines";
    // Moving the selection to 106 must refill the lower grid, which was empty for 109.
    QTest::keyClicks(form.SrchQuEdit, "106");
    ASSERT_EQ(form.DBGrid2->rowCount(), 2);
    EXPECT_EQ(form.DBGrid2->item(0, 1)->text(), "Milk 1L");
    EXPECT_EQ(form.DBGrid2->item(1, 2)->text(), "3.50");
    EXPECT_EQ(form.DBGrid1->model()->index(1, 1).data().toString(), "Ann Smith");

    QTest::keyClick(&form, Qt::Key_F4);
    EXPECT_TRUE(form.bSelected);
    EXPECT_EQ(form.sSlipCoy, "106-1");
    EXPECT_EQ(form.sSlipNo, "106");
}

TEST(HeldSalesReviewForm, ADocketWithoutATotalIsReleasedByTheButtonOnly)
{
    ReviewShop shop;
    THeldSalesReviewForm form;
    form.iCoyCode = 1;
    form.show();
    // The form opens on 109, the newest held docket, which has no total.
    QTest::keyClick(&form, Qt::Key_F4);
    EXPECT_FALSE(form.bSelected);
    EXPECT_EQ(shop.dialogs.texts(), QStringList{ReviewText::ActiveRecord});
    EXPECT_EQ(shop.dialogs.beeps(), 1);

    form.BitBtn2->setEnabled(false);
    QTest::keyClick(&form, Qt::Key_F4);
    EXPECT_EQ(shop.dialogs.texts().size(), 1) << "the key of a disabled button does nothing";

    form.BitBtn2->setEnabled(true);
    // The key's refusal left the form open on 109, and the button hands back that same docket
    // without a message.
    form.BitBtn2->click();
    EXPECT_TRUE(form.bSelected);
    EXPECT_EQ(form.sSlipNo, "109");
}

TEST(HeldSalesReviewForm, WithNoHeldDocketReleaseDoesNothingAndTheKeySaysSo)
{
    CounterLane lane;
    THeldSalesReviewForm form;
    form.iCoyCode = 1;
    form.show();
    EXPECT_EQ(form.DBGrid1->model()->rowCount(), 0);
    // The button stays silent on an empty list, so the single message checked at the end comes
    // from the key.
    form.BitBtn2->click();
    EXPECT_FALSE(form.bSelected);
    EXPECT_TRUE(form.isVisible());
    QTest::keyClick(&form, Qt::Key_F4);
    EXPECT_EQ(lane.dialogs.texts(), QStringList{ReviewText::ActiveRecord});
}

TEST(FormDocketScreens, ShowTheScreensWithTheirSelectButtonAsAskedAndHandBackTheChoice)
{
    ReviewShop shop;
    FormDocketScreens screens;
    // The handler has to be set before heldDocket is called, because that call shows the dialog
    // and returns once it is closed. The class name passed with it must agree with the type in the
    // static_cast.
    shop.dialogs.onModal(
        [](QDialog& d) {
            auto& held = static_cast<THeldSalesReviewForm&>(d);
            EXPECT_FALSE(held.BitBtn2->isEnabled());
            QTest::keyClick(&held, Qt::Key_F4);
            EXPECT_TRUE(held.isVisible());
            held.BitBtn1->click();
            return QDialog::Rejected;
        },
        "brindle::pos::THeldSalesReviewForm");
    // The second argument decides whether the select button is enabled; leaving by the other
    // button gives an empty optional.
    EXPECT_FALSE(screens.heldDocket(1, false));
    shop.dialogs.onModal(
        [](QDialog& d) {
            auto& held = static_cast<THeldSalesReviewForm&>(d);
            QTest::keyClicks(held.SrchQuEdit, "106");
            held.BitBtn2->click();
            return QDialog::Rejected;
        },
        "brindle::pos::THeldSalesReviewForm");
    // The docket chosen in the form comes back although the handler itself returns Rejected.
    const std::optional<HeldChoice> released = screens.heldDocket(1, true);
    ASSERT_TRUE(released);
    EXPECT_EQ(released->sSlipCoy, "106-1");
}

TEST(SalesReviewForm, AnEmptyListChoosesNothingAndSaysSo)
{
    CounterLane lane;
    TSalesReviewForm form;
    form.iCoyCode = 1;
    form.show();
    form.BitBtn2->click();
    // The button raises ActiveDocket and the key BeingProcessed, so the order of the two texts
    // shows which action raised which.
    QTest::keyClick(&form, Qt::Key_F4);
    EXPECT_FALSE(form.bSelected);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(lane.dialogs.texts(), (QStringList{ReviewText::ActiveDocket, ReviewText::BeingProcessed}));
}
