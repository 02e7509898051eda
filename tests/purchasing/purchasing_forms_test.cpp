// The purchasing screens as the program opens them: from the stock hub's
// buttons, driven through their widgets.
#include "purchasing/PurchasingPickers.h"
#include "purchasing/StockConfig.h"
#include "purchasing/StockTake.h"
#include "purchasing/forms/PurchasingScreens.h"
#include "purchasing/forms/StockConfigForm.h"
#include "purchasing/forms/StockTakeForms.h"
#include "purchasing_fixture.h"
#include "report/ReportPreview.h"
#include "stock/StockHub.h"
#include "stock/forms/StockHubForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace purchasing_forms_test {

using namespace brindle;
using namespace brindle::purchasing;
using brindle::testing::PurchasingShop;
using platform::Answer;

// The shop with the screens installed on the hub, as app/main.cpp does.
struct FormsTest : ::testing::Test {
    // The shop member is built before this body runs, so its data directory exists by now. The
    // destructor takes the screens off again, which keeps one test's installation from reaching
    // the next.
    FormsTest() { installPurchasingScreens(shop.dataDir()); }
    ~FormsTest() override { removePurchasingScreens(); }

    // Opens the hub for the company, runs step on it and closes it.
    void withHub(int coy, const std::function<void(stock::forms::TMaterialsForm&)>& step)
    {
        // The handler has to be registered before runStockHub, which opens the hub modally: step
        // runs while the hub is open, and the return value ends it. The static_cast relies on the
        // class name given to onModal being the hub's own.
        shop.dialogs.onModal(
            [&](QDialog& d) {
                step(static_cast<stock::forms::TMaterialsForm&>(d));
                return int(QDialog::Rejected);
            },
            "brindle::stock::forms::TMaterialsForm");
        stock::StockHubRequest request;
        request.iCoyCode = coy;
        stock::forms::runStockHub(shop.dataDir(), request, nullptr);
    }
    static QPushButton* hubButton(QWidget& hub, const char* name)
    {
        // Looks the button up by object name, not by its caption. findChild gives null when no
        // child has that name, and the callers click the result directly, so the name must match
        // exactly, spaces included.
        return hub.findChild<QPushButton*>(QLatin1String(name));
    }

    // Declared as a member of the fixture, so each test starts from its own fresh shop data and
    // its own record of dialogs, texts and beeps.
    PurchasingShop shop;
};

// Opens the hub for company 2 so that a screen falling back on company 1 would show the wrong
// title, record and supplier name. The edits are then read back from the tables, not from the
// widgets.
TEST_F(FormsTest, StockConfigOpensForTheHubsCompany)
{
    // LASTSLIPNO is stored as the number 12.0 and has to appear in the form as "12", without
    // decimals.
    shop.data.insert("StkCntrl.DBF", {{"COYCODE", 2}, {"STKKEY", "SOUTH"}, {"LASTSLIPNO", 12.0}});
    withHub(2, [&](stock::forms::TMaterialsForm& hub) {
        // Registered from inside the hub's step, before the click further down that opens the
        // form. That click returns only when this handler has ended the form.
        shop.dialogs.onModal(
            [&](QDialog& d) {
                auto& f = static_cast<TStockConfigForm&>(d);
                EXPECT_EQ(f.iCoyCode, 2);
                EXPECT_EQ(f.windowTitle(), "Maintain stock configuration for :  Other Shop");
                EXPECT_EQ(f.KeyEdit->text(), "SOUTH");
                EXPECT_EQ(f.LastSlipEdit->text(), "12");
                EXPECT_FALSE(f.KeyEdit->isEnabled()) << "browsing shows the record read-only";
                EXPECT_FALSE(f.SaveButton->isEnabled());

                f.EditButton->click();
                EXPECT_TRUE(f.KeyEdit->isEnabled());
                EXPECT_FALSE(f.ExitButton->isEnabled());
                EXPECT_FALSE(f.CustAddButton->isEnabled());
                EXPECT_EQ(f.KeyEdit->maxLength(), 20) << "no more than STKKEY holds";
                // Selecting the old text first makes the typed words replace it instead of being
                // added to it.
                f.DescEdit->selectAll();
                QTest::keyClicks(f.DescEdit, "South branch");
                f.BookListBox->click();
                f.close();
                EXPECT_TRUE(f.isVisible()) << "no close while editing";
                f.SaveButton->click();
                EXPECT_TRUE(f.EditButton->isEnabled());

                // Customer numbers have their own add and save buttons, usable again now that the
                // record itself has been saved. Typing the supplier code is enough to bring up the
                // name, and it is company 2's name for ACME.
                f.CustAddButton->click();
                QTest::keyClicks(f.SuppCodeEdit, "ACME");
                EXPECT_EQ(f.SuppNameLabel->text(), "Acme South");
                QTest::keyClicks(f.CustNumEdit, "S-77");
                f.CustSaveButton->click();
                f.ExitButton->click();
                return int(QDialog::Rejected);
            },
            "brindle::purchasing::TStockConfigForm");
        hubButton(hub, "Stock config")->click();
    });
    // No message was shown at all, not even for the refused close. The texts are joined into the
    // failure output so that an unexpected one can be read there.
    EXPECT_TRUE(shop.dialogs.texts().isEmpty()) << shop.dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(shop.column("StkCntrl.DBF", "DESC", 2), QVariantList{"South branch"});
    // The ticked box is stored as the integer 1, hence the qint64 in the expected list.
    EXPECT_EQ(shop.column("StkCntrl.DBF", "BOOKLIST", 2), QVariantList{qint64(1)});
    EXPECT_EQ(shop.column("StkCust.dbf", "CUSTNUM", 2), QVariantList{"S-77"});
}

// Follows one count through three nested windows: the hub opens the stock take, which opens the
// selection dialog. Each handler is registered just before the click that needs it, and control
// comes back outwards as each window ends.
TEST_F(FormsTest, StockTakeFromTheHubLoadsCountsAndUpdatesThenTheHubReturnsToItsItem)
{
    withHub(1, [&](stock::forms::TMaterialsForm& hub) {
        // ASSERT_TRUE returns from the enclosing function and so needs one returning void, as this
        // step does. The modal handlers return int and therefore use only EXPECT checks.
        ASSERT_TRUE(hub.hub().locateMatCode("CHEESE"));
        shop.dialogs.onModal(
            [&](QDialog& d) {
                auto& f = static_cast<TStockTakeForm&>(d);
                EXPECT_EQ(f.windowTitle(), "Carrying out stock take for:  Corner Shop");
                EXPECT_FALSE(f.NumberEdit->isVisible());
                shop.dialogs.onModal(
                    [&](QDialog& s) {
                        auto& select = static_cast<TStockTakeSelectionForm&>(s);
                        EXPECT_EQ(select.windowTitle(), "Selecting items for stock take.Corner Shop");
                        // isVisibleTo asks whether the widget would show if the form did, so the
                        // answer does not depend on the form being on the screen at that moment.
                        EXPECT_FALSE(select.LineGroup->isVisibleTo(&select));
                        select.CreateButton->click();
                        auto* progress = select.findChild<QProgressDialog*>();
                        // The click on Create returns after the load has finished, so a progress
                        // dialog still found among the children would be one left behind.
                        EXPECT_EQ(progress, nullptr) << "the progress box goes with the load";
                        select.ExitButton->click();
                        return int(QDialog::Rejected);
                    },
                    "brindle::purchasing::TStockTakeSelectionForm");
                f.LoadButton->click();
                // The selection dialog was left at its opening choice, and all six items are
                // loaded.
                EXPECT_EQ(f.model->rowCount(), 6);

                f.StockGrid->selectRow(0);   // APPLE
                f.EditButton->click();
                EXPECT_TRUE(f.NumberEdit->isVisibleTo(&f));
                EXPECT_EQ(f.NumberEdit->text(), "00");
                EXPECT_FALSE(f.UpdateButton->isEnabled());
                // The box opens with "00" in it. Without clearing, the typed 3 would join those
                // digits instead of being the whole count.
                f.NumberEdit->clear();
                QTest::keyClicks(f.NumberEdit, "3");
                f.SaveButton->click();
                EXPECT_FALSE(f.NumberEdit->isVisibleTo(&f));
                // Column 2 holds the count, shown with two decimals whatever was typed: "3"
                // becomes "3.00".
                EXPECT_EQ(f.model->index(0, 2).data().toString(), "3.00");

                // The answer must be waiting before Update is clicked, because the question is
                // asked during that click. After a Yes the counts go to the stock and the stock
                // take is left with no rows.
                shop.dialogs.answer(Answer::Yes, "Are you sure? If stock level is zero that will be the new level.");
                f.UpdateButton->click();
                EXPECT_EQ(f.model->rowCount(), 0);
                f.ExitButton->click();
                return int(QDialog::Rejected);
            },
            "brindle::purchasing::TStockTakeForm");
        hubButton(hub, "Stock take")->click();
        // The click on the hub's button has returned, so the stock take is closed and the hub has
        // had its chance to reload. Both its position and its figures are checked.
        const stock::StockHub& rules = hub.hub();
        EXPECT_EQ(rules.row(rules.currentRow()).matCode, "CHEESE") << "the hub returns to its item";
        // The row is found by record number because its place in the list may differ after the
        // reload. The 3.0 is the count typed above.
        const int apple = rules.rowOfRecord(1);
        EXPECT_EQ(rules.row(apple).noItems, 3.0) << "the list was read again";
    });
    // Texts are recorded in the order shown, questions included. The exact list also proves that
    // no other message appeared on the way.
    EXPECT_EQ(shop.dialogs.texts(), (QStringList{"Stock take table was successfully created.",
                                                 "Are you sure? If stock level is zero that will be the new level."}));
}

// Goes straight to the stock take without the hub, since only the filtering of key presses in the
// count box matters here.
TEST_F(FormsTest, TheCountBoxTakesOnlyTheCharactersOfANumber)
{
    shop.dialogs.onModal(
        [&](QDialog& d) {
            auto& f = static_cast<TStockTakeForm&>(d);
            // Loads through the rules object behind the form, so no selection dialog needs a
            // handler. This load accounts for the first text in the list checked at the end.
            EXPECT_TRUE(f.take()->load(StockTakeSelection::All, {}));
            f.EditButton->click();
            f.NumberEdit->clear();
            // Key by key: 1 is taken, x refused, 2 and the point and 5 taken, the second point
            // refused, and the minus refused because the cursor is not at the start. What is left
            // is 12.5, with three messages.
            QTest::keyClicks(f.NumberEdit, "1x2.5.-");
            EXPECT_EQ(f.NumberEdit->text(), "12.5");
            // The same minus is accepted once the cursor stands before the first digit.
            f.NumberEdit->setCursorPosition(0);
            QTest::keyClicks(f.NumberEdit, "-");
            EXPECT_EQ(f.NumberEdit->text(), "-12.5");
            f.CancelButton->click();
            return int(QDialog::Rejected);
        },
        "brindle::purchasing::TStockTakeForm");
    runStockTake(shop.dataDir(), 1, nullptr);
    // The two general refusals are for x and the second point; the minus has a text of its own.
    // The minus typed at the start adds nothing to the list.
    EXPECT_EQ(shop.dialogs.texts(),
              (QStringList{"Stock take table was successfully created.", "Not a valid part of a number.",
                           "Not a valid part of a number.", "'-' is only allowed at beginning of number."}));
}

// The review is a separate window that does not block the form, so the form itself must refuse a
// second review and its own exit for as long as the first one is open.
TEST_F(FormsTest, OneStockValueReviewAtATimeAndNoExitWhileItIsOpen)
{
    shop.dialogs.onModal(
        [&](QDialog& d) {
            auto& f = static_cast<TStockTakeForm&>(d);
            // Returns with the review still open, which is what lets the handler go on clicking.
            f.ValueButton->click();
            report::ReportPreview* review = report::ReportPreview::find("Stock take review");
            // A failed EXPECT does not stop the handler, so the pointer is tested again before it
            // is used to close the review.
            EXPECT_NE(review, nullptr);
            EXPECT_EQ(shop.dialogs.beeps(), 0);
            f.ValueButton->click();
            // The refused click beeps twice; the first, successful one did not beep.
            EXPECT_EQ(shop.dialogs.beeps(), 2);
            f.ExitButton->click();
            EXPECT_TRUE(f.isVisible());
            if (review)
                review->close();
            // Lets events queued by the closing of the review run before Exit is tried again.
            QApplication::processEvents();
            f.ExitButton->click();
            EXPECT_FALSE(f.isVisible());
            return int(QDialog::Rejected);
        },
        "brindle::purchasing::TStockTakeForm");
    runStockTake(shop.dataDir(), 1, nullptr);
    EXPECT_EQ(shop.dialogs.texts(), (QStringList{"The stock value report is already running.  Reselect it.",
                                                 "The stock take review is stll running.  Close it."}));
}

TEST_F(FormsTest, TheAuditDialogRefusesWhileItsPreviewIsOpen)
{
    // The form is built here and shown through runModal further down, so the company has to be set
    // by hand before that.
    TStkTakeAuditForm audit(shop.dataDir());
    audit.iCoyCode = 1;
    shop.dialogs.onModal(
        [&](QDialog& d) {
            auto& f = static_cast<TStkTakeAuditForm&>(d);
            EXPECT_EQ(f.windowTitle(), "Stock take audit report.");
            EXPECT_TRUE(f.DifferencesButton->isChecked());
            // Opens the preview. The next three clicks, on Preview, Print and Exit, are each
            // refused while it stays open, and Exit has its own wording.
            f.PreviewButton->click();
            report::ReportPreview* preview = report::ReportPreview::find("Stock take audit");
            EXPECT_NE(preview, nullptr);
            f.PreviewButton->click();
            f.PrintButton->click();
            f.ExitButton->click();
            EXPECT_TRUE(f.isVisible());
            if (preview)
                preview->close();
            QApplication::processEvents();
            f.ExitButton->click();
            EXPECT_FALSE(f.isVisible());
            return int(QDialog::Rejected);
        },
        "brindle::purchasing::TStkTakeAuditForm");
    platform::dialogs().runModal(audit);
    EXPECT_EQ(shop.dialogs.texts(),
              (QStringList{"The report is already running.  Reselect it.",
                           "The report is already running.  Reselect it.",
                           "The report is still running.  Reselect it."}));
    // Three refusals with two beeps each.
    EXPECT_EQ(shop.dialogs.beeps(), 6);
}

// Replaces the look-up windows with a stub that answers at once and notes what it was asked. The
// line is chosen in turn by Next, by typing and by look-up, and only then loaded.
TEST_F(FormsTest, TheLoadingDialogChoosesALineByNavigatorOrLookUp)
{
    struct Pickers : PurchasingPickers {
        std::optional<QString> pickSupplier(int, bool, QWidget*) override { return std::nullopt; }
        std::optional<QString> pickItem(ItemPicker picker, int coy, bool selectEnabled, QWidget*) override
        {
            // Keeps which picker was wanted, the company and the select flag, compared as one
            // tuple at the end of the test.
            itemAsked = {picker == ItemPicker::ByLine, coy, selectEnabled};
            return QStringLiteral("CHEESE");
        }
        std::optional<QString> pickStockLine(int coy, QWidget*) override
        {
            lineAskedFor = coy;
            return QStringLiteral("FRUIT");
        }
        std::tuple<bool, int, bool> itemAsked{};
        int lineAskedFor = 0;
    } pickers;
    // The setting holds a pointer to a local object, so it is put back to null before the test
    // ends and pickers goes away.
    setPurchasingPickers(&pickers);
    shop.dialogs.onModal(
        [&](QDialog& d) {
            auto& f = static_cast<TStockTakeForm&>(d);
            shop.dialogs.onModal(
                [&](QDialog& s) {
                    auto& select = static_cast<TStockTakeSelectionForm&>(s);
                    EXPECT_EQ(select.LineCodeEdit->text(), "DELI") << "the company's first line";
                    EXPECT_EQ(select.LineDescLabel->text(), "Delicatessen");
                    select.ByLineButton->click();
                    EXPECT_TRUE(select.LineGroup->isVisibleTo(&select));
                    select.NextButton->click();
                    EXPECT_EQ(select.LineCodeEdit->text(), "FRUIT");
                    // An unknown code is reported in the description label, not in a message box,
                    // and the dialog stays usable.
                    select.LineCodeEdit->setText("TOOLS");
                    EXPECT_EQ(select.LineDescLabel->text(), "Stock line code not found.");
                    // The stub answers FRUIT, which replaces the unknown code, so the load that
                    // follows takes that line's two items only.
                    select.LineLookupButton->click();
                    EXPECT_EQ(select.LineCodeEdit->text(), "FRUIT");
                    select.CreateButton->click();
                    return int(QDialog::Rejected);
                },
                "brindle::purchasing::TStockTakeSelectionForm");
            f.LoadButton->click();
            EXPECT_EQ(f.model->rowCount(), 2);
            // The stub picks CHEESE, a DELI item or at least not one of the two loaded rows, so
            // the form stays on APPLE.
            f.SelectButton->click();
            EXPECT_EQ(f.CodeLabel->text(), "APPLE") << "CHEESE is not in this stock take";
            return int(QDialog::Rejected);
        },
        "brindle::purchasing::TStockTakeForm");
    runStockTake(shop.dataDir(), 1, nullptr);
    setPurchasingPickers(nullptr);
    EXPECT_EQ(pickers.lineAskedFor, 1);
    // The item look-up was asked for by line, for company 1 and with selecting allowed.
    EXPECT_EQ(pickers.itemAsked, std::make_tuple(true, 1, true));
}

TEST(StockTakeProgressBox, ShowsItemsDoneOfItems)
{
    // The owner is declared first so that it outlives the box that is given a pointer to it.
    QWidget owner;
    StockTakeProgressBox box(&owner);
    // The values are the label, the items done and the items in all; the text puts them together
    // in that order.
    box.show({QStringLiteral("Loading"), 1000, 200000});
    EXPECT_EQ(box.text(), "Loading: 1000 of 200000 items");
}

} // namespace purchasing_forms_test
