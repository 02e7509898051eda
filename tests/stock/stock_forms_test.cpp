// The stock hub's forms as the program opens them: the hub's grid, totals,
// title clicks and search boxes, its buttons of screens not built yet, the
// stock level entry and the batch view.
#include "stock/forms/BatchDetailsForm.h"
#include "stock/forms/HubScreens.h"
#include "stock/forms/NewStockItemsForm.h"
#include "stock/forms/StockHubForm.h"

#include "platform/IniFile.h"
#include "stock/StockHub.h"
#include "stock_fixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::stock;
using namespace brindle::stock::forms;
using namespace brindle::testing;

namespace {

// The qualified class name handed to onModal with the step below. Dialogs opened from inside the
// hub are scripted under class names of their own.
const QString kHubClass = QStringLiteral("brindle::stock::forms::TMaterialsForm");

// Opens the hub as the main menu does and runs step on it.
void withHub(StockShop& shop, const std::function<void(TMaterialsForm&)>& step)
{
    // The handler has to be in place before runStockHub opens the form. It captures step by
    // reference, which holds because runStockHub returns before withHub does, so a test can check
    // stored rows as soon as withHub is back.
    shop.dialogs.onModal(
        [&](QDialog& d) {
            // The cast is unchecked and relies on kHubClass naming exactly this type. A failed
            // ASSERT inside step leaves only step, so the handler still returns its result and the
            // hub still ends.
            step(static_cast<TMaterialsForm&>(d));
            return int(QDialog::Rejected);
        },
        kHubClass);
    runStockHub(shop.dataDir(), shop.request(), nullptr);
}

// Reads the text as displayed, so a price comes back as "5.00" and not as a number. The row is the
// one in the model's present order, which a title click changes.
QString cell(TMaterialsForm& f, int row, HubColumn column)
{
    return f.model->index(row, int(column)).data().toString();
}

} // namespace

TEST(StockHubForm, ShowsTheItemsTotalsAndColoursOfTheCompany)
{
    StockShop shop;
    withHub(shop, [&](TMaterialsForm& f) {
        EXPECT_EQ(f.windowTitle(), "Stock management for :  Corner Shop");
        // The seven items of company 1, the discontinued OLD among them; the APPLE of company 2
        // stays out.
        ASSERT_EQ(f.model->rowCount(), 7);
        EXPECT_EQ(cell(f, 0, HubColumn::Code), "APPLE");
        EXPECT_EQ(cell(f, 0, HubColumn::Price), "5.00");
        // Row 1 is BANANA, with 4 in stock against a warning level of 5.
        EXPECT_EQ(f.model->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
        EXPECT_EQ(f.model->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
        // Row 4 is HAMPER, the fifth item the fixture inserts; its SUBGROUP is PACKAGE.
        EXPECT_EQ(f.model->index(4, 2).data(Qt::BackgroundRole).value<QColor>(), kPackageColour);
        EXPECT_EQ(f.model->headerData(0, Qt::Horizontal, Qt::DisplayRole), "Code");
        // 10 + 4 + 6 + 3 = 23 from APPLE, BANANA, CHEESE and OLD. The 9 of the non-stock SERVICE
        // and the -2 of MINUS stay out; with them the sum would be 30.
        EXPECT_EQ(f.TotalItemsLabel->text(), "Total items:  23.00");
        // The same four items at their selling prices: 50 + 12 + 48 + 3 = 113. The buying prices
        // play no part.
        EXPECT_EQ(f.TotalRetailLabel->text(), "Total retail value : 113.00");
        // The date comes from the fixture's fake clock, so the text is the same on any day the
        // test runs.
        EXPECT_EQ(f.StatusPanel2->text(), "10 March 2024");
        EXPECT_EQ(f.StatusPanel3->text(), "Inventory management.");
        EXPECT_EQ(f.PackageLegend->text(), "Is a package");
        EXPECT_EQ(f.palette().color(QPalette::Window), kWheat);
        EXPECT_EQ(f.StockGrid->currentIndex().row(), 0);
        EXPECT_TRUE(f.StockGrid->columnWidth(0) >= 100 && f.StockGrid->columnWidth(1) >= 220)
            << "the columns are fitted to their minimums";
    });
}

TEST(StockHubForm, TitleClicksAndSearchBoxesMoveTheGrid)
{
    StockShop shop;
    withHub(shop, [&](TMaterialsForm& f) {
        // Emits the header's signal directly, so no mouse position has to be worked out. OLD is
        // the cheapest item at 1.00 and comes first when prices ascend.
        emit f.StockGrid->horizontalHeader()->sectionClicked(int(HubColumn::Price));
        EXPECT_EQ(cell(f, 0, HubColumn::Code), "OLD") << "first click: ascending";
        EXPECT_TRUE(f.model->headerData(2, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
        EXPECT_FALSE(f.model->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
        // Lower-case letters find "Cheddar", so the search ignores case. The row is read back
        // through currentIndex because its number depends on the sort.
        QTest::keyClicks(f.DescEdit, "chedd");
        EXPECT_EQ(cell(f, f.StockGrid->currentIndex().row(), HubColumn::Code), "CHEESE");
        QTest::keyClicks(f.CodeEdit, "banana");
        EXPECT_EQ(cell(f, f.StockGrid->currentIndex().row(), HubColumn::Code), "BANANA");
        // This is the bar code of OLD, and no item code begins with it, so the current row stays
        // where the last search left it.
        f.CodeEdit->setText("9400004");
        EXPECT_EQ(cell(f, f.StockGrid->currentIndex().row(), HubColumn::Code), "BANANA")
            << "the code box searches codes only";
        f.GotoButton->click();
        EXPECT_EQ(cell(f, f.StockGrid->currentIndex().row(), HubColumn::Code), "OLD") << "the button takes bar codes";
        // Row 0 is OLD because the price order still stands after the searches. The key is the
        // item code, a hyphen and the company number, as the fixture stores it in MATCODECOY.
        f.StockGrid->selectRow(0);
        EXPECT_EQ(f.hub().context().currentKey(), "OLD-1") << "a click on a row makes it the current item";
    });
}

TEST(StockHubForm, ButtonsOfScreensNotBuiltSayWhichScreen)
{
    StockShop shop;
    withHub(shop, [&](TMaterialsForm& f) {
        for (const char* name : {"Stock config", "Export", "Stock take", "A4 sheet"}) {
            // The buttons are found by object name, which here contains spaces. The order of the
            // names matters, as the messages are compared in the same order below.
            auto* b = f.findChild<QPushButton*>(QLatin1String(name));
            ASSERT_TRUE(b) << name;
            b->click();
        }
    });
    const QString tail = " is not part of this version of Brindle Cash Register yet.";
    // Comparing the whole list also fails the test if a click shows a second message or none.
    EXPECT_EQ(shop.dialogs.texts(),
              (QStringList{"Stock configuration" + tail, "The inventory export" + tail, "Stock take" + tail,
                           "The A4 label sheet" + tail}));
}

TEST(StockHubForm, DeleteKeyAndButtonDeleteTheCurrentItem)
{
    StockShop shop;
    // Two answers to the same question, used in turn: Yes for the button's delete of CHEESE, No
    // for the key press that follows.
    shop.dialogs.answer(platform::Answer::Yes, "Confirm you want to delete this entry?");
    shop.dialogs.answer(platform::Answer::No, "Confirm you want to delete this entry?");
    withHub(shop, [&](TMaterialsForm& f) {
        f.StockGrid->selectRow(2);
        f.DeleteButton->click();
        EXPECT_EQ(f.model->rowCount(), 6);
        EXPECT_EQ(f.StockGrid->currentIndex().row(), 0) << "the grid stands on the first item";
        // Qt matches a window's shortcuts only while that window is active, so the form is made
        // active before the key is sent.
        QApplication::setActiveWindow(&f);
        QTest::keyClick(f.StockGrid, Qt::Key_F6);
        EXPECT_EQ(f.model->rowCount(), 6) << "answered No";
    });
    // Looks in the stored table after the hub has ended, since the row count above shows only what
    // the grid holds. APPLE was current at the second question and must survive the No.
    EXPECT_FALSE(shop.itemExists("CHEESE-1"));
    EXPECT_TRUE(shop.itemExists("APPLE-1"));
}

TEST(StockHubForm, NewStockLevelsByScannerAndEnter)
{
    StockShop shop;
    withHub(shop, [&](TMaterialsForm& f) {
        // Registered from within the hub's step, before the click on NewLevelsButton that opens
        // the dialog.
        shop.dialogs.onModal(
            [&](QDialog& d) {
                auto& levels = static_cast<TNewStockItems&>(d);
                EXPECT_EQ(levels.windowTitle(), "Change stock levels");
                EXPECT_EQ(levels.edNewItems->text(), "0.00");
                // The first five digits begin the bar codes of several items and still find
                // nothing: a bar code counts only when complete. The next two digits make it
                // 9400003, Cheddar.
                QTest::keyClicks(levels.edItemCode, "94000");
                EXPECT_EQ(levels.ItemDesc->text(), "Could not find that item.");
                EXPECT_FALSE(levels.AcceptButton->isEnabled());
                QTest::keyClicks(levels.edItemCode, "03");
                EXPECT_EQ(levels.ItemDesc->text(), "Cheddar");
                EXPECT_TRUE(levels.AcceptButton->isEnabled());
                levels.edNewItems->setText("5");
                // Return books the entry and clears the boxes for the next scan. The 5 is added to
                // the 6 in stock, giving 11; it does not replace the level.
                QTest::keyClick(levels.edNewItems, Qt::Key_Return);
                EXPECT_EQ(levels.edNewItems->text(), "0.00");
                EXPECT_TRUE(levels.edItemCode->text().isEmpty());
                EXPECT_TRUE(levels.ItemDesc->text().isEmpty());
                EXPECT_FALSE(levels.AcceptButton->isEnabled());
                QTest::keyClick(levels.edNewItems, Qt::Key_Return);   // books nothing
                levels.BackButton->click();
                return int(QDialog::Rejected);
            },
            "brindle::stock::forms::TNewStockItems");
        f.NewLevelsButton->click();
        EXPECT_EQ(cell(f, 2, HubColumn::InStock), "11") << "the grid shows the new level";
    });
    EXPECT_DOUBLE_EQ(shop.itemValue("CHEESE-1", "NOITEMS").toDouble(), 11);
}

TEST(StockHubForm, BatchDetailsShowOnlyForAnItemWithBatches)
{
    StockShop shop;
    // STOCKNO holds the bare item code, with the company in its own column, unlike the BANANA-1
    // key of the item row.
    shop.data.insert("OrdDetail.dbf", {{"COYCODE", 1.0}, {"ORDNUM", "0007"}, {"STOCKNO", "BANANA"},
                                       {"BATCHID", "B-7"}, {"EXPDATE", QDate(2024, 9, 1)},
                                       {"MANDATE", QDate(2024, 2, 1)}});
    withHub(shop, [&](TMaterialsForm& f) {
        // APPLE is current at first and has no batch. isVisibleTo asks whether the button would
        // show if the form did, so the answer does not depend on the form being on screen.
        EXPECT_FALSE(f.BatchButton->isVisibleTo(&f));
        f.StockGrid->selectRow(1);
        EXPECT_TRUE(f.BatchButton->isVisibleTo(&f)) << "moving to another item changes the button at once";
        shop.dialogs.onModal(
            [&](QDialog& d) {
                auto& view = static_cast<TBatchDetailsForm&>(d);
                EXPECT_EQ(view.windowTitle(), "Batch details for Banana bunch");
                EXPECT_EQ(view.DBGrid1->rowCount(), 1);
                EXPECT_EQ(view.DBGrid1->horizontalHeaderItem(0)->text(), "Order #");
                EXPECT_EQ(view.DBGrid1->item(0, 1)->text(), "B-7");
                // The grid puts MANDATE before EXPDATE, the reverse of the order in the inserted
                // row.
                EXPECT_EQ(view.DBGrid1->item(0, 2)->text(), "Thursday 1 February 2024");
                EXPECT_EQ(view.DBGrid1->item(0, 3)->text(), "Sunday 1 September 2024");
                view.CloseButton->click();
                return int(QDialog::Accepted);
            },
            "brindle::stock::forms::TBatchDetailsForm");
        f.BatchButton->click();
        f.StockGrid->selectRow(0);
        EXPECT_FALSE(f.BatchButton->isVisibleTo(&f));
    });
}

TEST(StockHubForm, KeepsItsPlacementUnderMaterialsForm)
{
    StockShop shop;
    // The placement must be in the file before the hub opens, as the form takes it up on opening.
    platform::IniFile ini(shop.data.programDir() + "/YWQCash.ini");
    ini.writeInteger("MaterialsForm", "Top", 12);
    ini.writeInteger("MaterialsForm", "Height", 640);
    withHub(shop, [&](TMaterialsForm& f) {
        EXPECT_EQ(f.frameGeometry().top(), 12);
        EXPECT_EQ(f.height(), 640);
        // A height other than the 640 written above, so that finding 660 afterwards proves the
        // form saved its own size.
        f.resize(f.width(), 660);
    });
    // A fresh IniFile reads what the hub left behind. The default of -1 tells a missing entry from
    // a stored one, and the unchanged 12 shows that opening and closing does not shift the window.
    platform::IniFile after(shop.data.programDir() + "/YWQCash.ini");
    EXPECT_EQ(after.readInteger("MaterialsForm", "Height", -1), 660);
    EXPECT_EQ(after.readInteger("MaterialsForm", "Top", -1), 12);
}

TEST(StockHubForm, RefusesToCloseWhileAnItemIsWritten)
{
    StockShop shop;
    withHub(shop, [&](TMaterialsForm& f) {
        f.hub().bEditing = true;
        // QWidget::close returns false when the form turns the close event down, which it does
        // while bEditing is set. Clearing the flag lets the same call succeed.
        EXPECT_FALSE(f.close());
        f.hub().bEditing = false;
        EXPECT_TRUE(f.close());
    });
}

// A hub closed while its grid is on screen: the grid's header asks for its
// titles as the widgets go, after the hub's rows are gone.
TEST(StockHubForm, ClosesWhileItsGridIsShown)
{
    StockShop shop;
    // Built directly and not through withHub, so the test decides when the form is destroyed. The
    // shop is declared first and outlives it.
    auto form = std::make_unique<TMaterialsForm>(shop.dataDir(), shop.request());
    form->resize(988, 698);
    form->show();
    // Grabbing renders the form with its grid, so the header has really asked the model for its
    // titles before the form goes.
    EXPECT_FALSE(form->grab().isNull());
    EXPECT_EQ(form->model->rowCount(), 7);
    // Destroys the form while it is still shown, with no close before it. Nothing is checked
    // afterwards: the test passes if the destruction runs through.
    form.reset();
}
