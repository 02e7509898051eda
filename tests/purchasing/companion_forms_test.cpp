// The order screen's "Find", "From sales" and "Email" seams, and the
// replenishment and requisition screens, driven through scripted dialogs.
#include "order_shop_fixture.h"
#include "purchasing/OrderMail.h"
#include "purchasing/OrderScreen.h"
#include "purchasing/Replenishment.h"
#include "purchasing/Requisitions.h"
#include "purchasing/SalesPick.h"
#include "purchasing/forms/PurchasingCompanionForms.h"
#include "stock/StockHub.h"
#include "stock/forms/StockHubForm.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <QTest>

#include <gtest/gtest.h>

namespace companion_forms_test {

using namespace brindle;
using namespace brindle::purchasing;
using brindle::testing::OrderShop;

// The shop `s` is built before the constructor body runs and destroyed after the destructor body,
// so the companions are installed from folders that already exist and are removed while the shop
// is still there. Removing them keeps seams bound to this shop's folders from reaching the next
// test.
struct CompanionTest : ::testing::Test {
    CompanionTest() { installOrderCompanions(s.shop.dataDir(), s.shop.data.programDir()); }
    ~CompanionTest() override { removeOrderCompanions(); }
    OrderShop s;
};

// Order 12 is added beside the one the shop already holds, so the list opens with two rows.
TEST_F(CompanionTest, FindListsTheCompanysOrdersAndReturnsTheChosenNumber)
{
    s.addOrder("12", "BETA");
    s.shop.dialogs.onModal(
        [](QDialog& d) {
            auto& f = static_cast<TStockListForm&>(d);
            EXPECT_EQ(f.windowTitle(), "View/select stock order for : Corner Shop");
            EXPECT_EQ(f.Grid->rowCount(), 2);
            // Lower-case "bet" still matches BETA and leaves only order 12, so the click on Select
            // below can mean no other row.
            f.SupplierSearch->setText("bet");
            EXPECT_EQ(f.Grid->rowCount(), 1);
            f.SelectButton->click();
            // The handler answers Rejected, yet the seam must still return "12": the choice is
            // taken from the Select click, not from this value.
            return int(QDialog::Rejected);
        },
        "brindle::purchasing::TStockListForm");
    EXPECT_EQ(orderScreenSeams().findOrder(s.ctx, nullptr), std::optional<QString>("12"));
}

// The first call runs with no sales rows and no dialog scripted, so it must end with the message
// alone. The same call is made again once a sale exists.
TEST_F(CompanionTest, FromSalesSaysSoWithoutSalesAndAddsLinesWithThem)
{
    orderScreenSeams().linesFromSales(s.ctx, nullptr);
    EXPECT_EQ(s.shop.dialogs.texts(), QStringList{SalesPickText::NoSales});
    s.shop.data.insert("SalesDet.dbf", {{"COYCODE", 1}, {"SLIPNO", 1}, {"MATCODE", "WIDGET"}, {"NOITEMS", 2.0},
                                        {"SALEDATE", QDate(2024, 3, 1)}});
    s.shop.dialogs.onModal(
        [](QDialog& d) {
            auto& f = static_cast<TOrderPickForm&>(d);
            EXPECT_EQ(f.Grid->rowCount(), 1);
            f.SelectAllButton->click();
            // The flag is already set by the click, before the dialog has returned anything.
            EXPECT_TRUE(f.bUpDated);
            return int(QDialog::Accepted);
        },
        "brindle::purchasing::TOrderPickForm");
    orderScreenSeams().linesFromSales(s.ctx, nullptr);
    ASSERT_EQ(s.lines().size(), 1u);
    EXPECT_EQ(s.lines()[0].lineUnits, 2.0);
    // The sale's 2 units become the line's units, and at 2.00 each they bring the stored order to
    // 4.00.
    EXPECT_EQ(s.storedOrder()->ordAmount, 4.0);
}

TEST_F(CompanionTest, EmailScreenChecksFieldsAndAsksBeforeClosingUnsent)
{
    s.addLine("WIDGET", 1, 0, 2.00);
    s.shop.dialogs.onModal(
        [&](QDialog& d) {
            auto& f = static_cast<TEmailOrderForm&>(d);
            EXPECT_EQ(f.SubjectBox->text(), MailText::OrderSubject);
            EXPECT_TRUE(f.RetainMessage->isChecked());
            // Send follows the From box as it changes: empty and "shop" keep it off, while a full
            // address turns it on, capitals in the domain included.
            EXPECT_FALSE(f.SendButton->isEnabled());
            f.FromBox->setText("shop");
            EXPECT_FALSE(f.SendButton->isEnabled());
            f.FromBox->setText("shop@Corner.NZ");
            EXPECT_TRUE(f.SendButton->isEnabled());
            f.SendButton->click();   // no password
            // Sending stops for want of a password, as the texts checked at the end show, but the
            // order's text file is in the program folder all the same.
            EXPECT_TRUE(QFile::exists(QDir(s.shop.data.programDir()).filePath("Orders.txt")));
            // Each answer is scripted before the reject that asks the question. No keeps the
            // unsent message on screen; Yes lets the second reject go through.
            s.shop.dialogs.answer(platform::Answer::No, MailText::CloseUnsent);
            f.reject();
            EXPECT_TRUE(f.isVisible());
            s.shop.dialogs.answer(platform::Answer::Yes, MailText::CloseUnsent);
            f.reject();
            return int(QDialog::Rejected);
        },
        "brindle::purchasing::TEmailOrderForm");
    orderScreenSeams().emailOrder(s.ctx, nullptr);
    EXPECT_TRUE(s.shop.dialogs.texts().contains(MailText::NoPassword));
    EXPECT_GE(s.shop.dialogs.beeps(), 1);
}

TEST_F(CompanionTest, InventoryOpensTheStockHubForTheOrdersCompany)
{
    // The checks on the hub sit inside the handler, which runs only if the dialog opens. Without
    // this flag, a seam that opened nothing would skip them and pass.
    bool shown = false;
    s.shop.dialogs.onModal(
        [&](QDialog& d) {
            auto& hub = static_cast<stock::forms::TMaterialsForm&>(d);
            const stock::StockHubRequest& r = hub.hub().context().request();
            EXPECT_EQ(r.iCoyCode, 1);
            EXPECT_TRUE(r.sGroup.isEmpty());
            EXPECT_TRUE(r.bfrmCash);
            EXPECT_FALSE(r.bFrmCashReg);
            EXPECT_GT(hub.hub().rowCount(), 0) << "the company's items";
            shown = true;
            return int(QDialog::Rejected);
        },
        "brindle::stock::forms::TMaterialsForm");
    orderScreenSeams().inventory(s.ctx, nullptr);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(s.shop.dialogs.texts().isEmpty()) << "no \"not part of this version\" message";
}

TEST_F(CompanionTest, ReplenishScreenAsksForTheOpenOrderAndNoWritesNothing)
{
    // The counter stands at 20, yet the question below names order 7: the items go on the
    // supplier's open order, and no new number is drawn.
    s.shop.data.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSTKORD", 20.0}});
    // The item is due with TOTAL_ORD 6 at 1.00, which gives the order amount of 6.00 checked after
    // Yes.
    s.shop.item(1, "DUE", "Due item", "FRUIT", 0, 1.00,
                {{"SUPPCODE", "ACME"}, {"ITEMWARN", 2.0}, {"TOTAL_ORD", 6.0}, {"AUTOLOAD", 1}});
    TReplenishStockForm f(s.shop.dataDir(), 1);
    // The form is never shown in this test, so its activation step is called directly before the
    // boxes are used.
    f.FormActivate();
    f.SupplierBox->setText("ACME");
    EXPECT_EQ(f.Grid->rowCount(), 1);   // order 7
    s.shop.dialogs.answer(platform::Answer::No, ReplenishText::Confirm.arg("7"));
    f.replenish();
    EXPECT_TRUE(s.lines().empty());
    // After No the form must be ready to run again: the button is on and the running flag is down.
    // The second replenish, answered Yes, depends on that.
    EXPECT_TRUE(f.ReplenishButton->isEnabled());
    EXPECT_FALSE(f.bRunning);
    s.shop.dialogs.answer(platform::Answer::Yes, ReplenishText::Confirm.arg("7"));
    f.replenish();
    ASSERT_EQ(s.lines().size(), 1u);
    EXPECT_EQ(s.storedOrder()->ordAmount, 6.0);
    EXPECT_TRUE(s.shop.dialogs.texts().contains(ReplenishText::Created + "7"));
    f.SupplierBox->setText("NOPE");
    // An unknown supplier is reported in the name label, with no dialog to answer.
    EXPECT_EQ(f.SupplierName->text(), "Cannot find this supplier code.");
}

TEST_F(CompanionTest, RequisitionScreenAddsALineAndAsksBeforeDeleting)
{
    s.shop.data.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSTKORD", 0.0}});
    TRequisitionForm f(s.shop.dataDir(), 1);
    f.addHeader();
    EXPECT_EQ(f.NumberBox->text(), "REQ-1");
    f.WhoBox->setText("Sam");
    // Draw down is ticked before the header is saved, so the line of 2 added later takes WIDGET
    // from 3 in stock to 1.
    f.DrawDown->setChecked(true);
    ASSERT_TRUE(f.saveHeader());
    f.addLine();
    f.CodeBox->setText("NOSUCH");
    EXPECT_FALSE(f.LineSaveButton->isEnabled());
    f.CodeBox->setText("WIDGET");
    EXPECT_TRUE(f.LineSaveButton->isEnabled());
    f.QuantityBox->setText("2");
    ASSERT_TRUE(f.saveLine());
    EXPECT_EQ(f.Lines->rowCount(), 1);
    EXPECT_EQ(s.stock("WIDGET"), 1.0);
    // Deleting the line and deleting the whole requisition ask different questions, so each answer
    // is scripted with its own text.
    s.shop.dialogs.answer(platform::Answer::No, RequisitionText::DeleteLineQuestion);
    f.deleteLine();
    EXPECT_EQ(f.Lines->rowCount(), 1);
    s.shop.dialogs.answer(platform::Answer::Yes, RequisitionText::DeleteQuestion);
    f.deleteHeader();
    // Deleting the requisition gives back the 2 units its line drew, 1 + 2 = 3, although the line
    // itself was never deleted separately.
    EXPECT_EQ(s.stock("WIDGET"), 3.0);
    // A new Requisitions object reads the folder here, so the check covers what is stored and not
    // what the form still shows.
    EXPECT_TRUE(Requisitions(s.shop.dataDir(), 1).all().empty());
}

// The requisition's boxes take what their columns hold (who for: 100, the
// reason: 240), and its quantity is read as a person types a number: "inf",
// "nan" and "1e308" are refused and no line is stored.
TEST_F(CompanionTest, RequisitionBoxesFitTheirColumnsAndRefuseWhatIsNoNumber)
{
    s.shop.data.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSTKORD", 0.0}});
    TRequisitionForm f(s.shop.dataDir(), 1);
    f.addHeader();
    // The surplus is dropped in the box itself: 105 typed characters leave 100 and, below, 245
    // leave 240, so the header saves without a complaint about length.
    QTest::keyClicks(f.WhoBox, QString(105, QLatin1Char('w')));
    EXPECT_EQ(f.WhoBox->text().size(), 100);
    QTest::keyClicks(f.ReasonBox, QString(245, QLatin1Char('r')));
    EXPECT_EQ(f.ReasonBox->text().size(), 240);
    ASSERT_TRUE(f.saveHeader());
    f.addLine();
    f.CodeBox->setText("WIDGET");
    for (const char* typed : {"inf", "nan", "1e308"}) {
        SCOPED_TRACE(typed);
        f.QuantityBox->setText(QString::fromLatin1(typed));
        EXPECT_FALSE(f.saveLine());
        // Messages pile up over the three passes, so only the last one belongs to the text just
        // tried.
        EXPECT_TRUE(s.shop.dialogs.texts().last().contains(QStringLiteral("'%1' is not a valid number.").arg(typed)))
            << s.shop.dialogs.texts().last().toStdString();
        EXPECT_EQ(s.stock("WIDGET"), 3.0);
    }
    const auto all = Requisitions(s.shop.dataDir(), 1).all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].whoFor, QString(100, QLatin1Char('w')));
}

} // namespace companion_forms_test
