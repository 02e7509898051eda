// The stock pickers as the sale screen opens them, and their buttons,
// searches and sorting.
#include "data/Table.h"
#include "pos/forms/SaleScreen.h"
#include "pos/forms/StockPickerForms.h"
#include "stock_fixture.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <tuple>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace {

// The texts in the order shown, so a comparison checks the sorting as well as the choice of rows.
// Only rows already loaded into the grid are seen, and each needs an item in column 0, since
// item() returns null for an empty cell.
QStringList firstColumn(QTableWidget* grid)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->item(r, 0)->text();
    return out;
}

// Opens the stock list from the sale screen of a cashier; step runs on the
// picker; the code field's text afterwards.
QString pickFromCounter(StockShop& shop, const QString& cashier, const QString& pickerClass,
                        std::function<void(StockPickerBase&)> step)
{
    // The logon answer and both dialog handlers have to be in place before runModal at the end,
    // which sets everything going. The sale screen's handler clicks SmthBtn3, the picker opens
    // inside that click and runs step, and control then returns to the sale screen's handler.
    shop.fakes.prompts.onLogon(typeCashier(cashier));
    CounterSeams seams = shop.fakes.seams();
    // The form is handed a pointer to seams, so seams is declared first and outlives it.
    TJXPOSaleQSForm form(*shop.paths, 1, false, &seams);
    QString code;
    shop.dialogs.onModal([&](QDialog&) {
        form.SmthBtn3->click();
        // Read as soon as the picker has closed and before Button5 is clicked, so the text is what
        // the pick left in the field.
        code = form.MatCodeEdit->text();
        form.Button5->click();
        return QDialog::Accepted;
    });
    shop.dialogs.onModal(
        [&](QDialog& d) {
            // The cast is unchecked: pickerClass must name a class derived from StockPickerBase.
            step(static_cast<StockPickerBase&>(d));
            // Returned even when step has clicked SelectButton; the chosen code still reaches the
            // sale screen.
            return QDialog::Rejected;
        },
        pickerClass);
    platform::dialogs().runModal(form);
    return code;
}

} // namespace

TEST(CounterStockList, ACompanyWithoutStockLinesGetsTheSimpleListAndTheChosenCode)
{
    StockShop shop(false);
    const QString code = pickFromCounter(shop, "101", "brindle::pos::TPOSStockListForm", [](StockPickerBase& p) {
        EXPECT_EQ(p.windowTitle(), "Stock list for:  Corner Shop");
        EXPECT_FALSE(p.BitBtn1->isEnabled()) << "level 3 may not open the stock hub";
        // Code order, without AB999, which belongs to company 2. Row 2, selected next, is
        // therefore XY200.
        EXPECT_EQ(firstColumn(p.DBGrid1), (QStringList{"AB100", "CD300", "XY200"}));
        p.DBGrid1->selectRow(2);
        p.SelectButton->click();
    });
    EXPECT_EQ(code, "XY200");
}

// Regression: the chosen code was only written into the code field, which
// no handler heard: the item was never looked up or priced, and the next
// redraw cleared the field.
TEST(CounterStockList, TheChosenItemIsLookedUpAsIfTypedAndInAutomaticEntryPosted)
{
    for (const bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "automatic entry" : "manual entry");
        StockShop shop(false);
        // Gives XY200 a price, which the fixture leaves out, and sets the entry mode. Both are
        // written before the form is built.
        for (const auto& [table, column, value] :
             {std::tuple{"Materials.DBF", "MATPRICE", QVariant(3.00)},
              std::tuple{"WZGlobal.dbf", "AUTODEF", QVariant(automatic ? 1 : 0)}}) {
            data::Table t;
            t.open(shop.dataDir, table);
            // The price must go to the row of XY200, so that row is located; for the settings
            // table the first row is taken.
            if (QString(table) == "Materials.DBF")
                ASSERT_TRUE(t.locate({"MATCODE"}, {"XY200"}));
            else
                t.first();
            t.edit();
            t.field(column).setValue(value);
            t.post();
        }
        shop.fakes.prompts.onLogon(typeCashier("101"));
        CounterSeams seams = shop.fakes.seams();
        TJXPOSaleQSForm form(*shop.paths, 1, false, &seams);
        QString code, desc, price;
        std::vector<DocketLine> lines;
        QWidget* focus = nullptr;
        // Everything is copied out while the sale screen is still open, because the checks run
        // after runModal has returned. The focus is kept as a pointer, which stays good since the
        // form lives to the end of the round.
        shop.dialogs.onModal([&](QDialog&) {
            form.SmthBtn3->click();
            code = form.MatCodeEdit->text();
            desc = form.CodeDescLabel->text();
            price = form.edUnitPrice->text();
            lines = form.session().lines();
            focus = form.focusWidget();
            return QDialog::Accepted;
        });
        shop.dialogs.onModal(
            [&](QDialog& d) {
                auto& p = static_cast<StockPickerBase&>(d);
                p.DBGrid1->selectRow(2);   // XY200
                p.SelectButton->click();
                return QDialog::Rejected;
            },
            "brindle::pos::TPOSStockListForm");
        platform::dialogs().runModal(form);
        // In automatic entry the pick becomes a docket line and the cursor returns to the code
        // field. In manual entry the item stays in the entry fields, priced, with the cursor on
        // the quantity and no line yet.
        if (automatic) {
            ASSERT_EQ(lines.size(), 1u) << "posted at once";
            EXPECT_EQ(lines[0].matCode, "XY200");
            EXPECT_NEAR(lines[0].netPrice, 3.00, 1e-9);
            EXPECT_TRUE(code.isEmpty()) << "the entry is cleared for the next item";
            EXPECT_EQ(focus, form.MatCodeEdit);
        } else {
            EXPECT_TRUE(lines.empty()) << "accepted by hand in manual entry";
            EXPECT_EQ(code, "XY200");
            EXPECT_EQ(desc, "Banana");
            EXPECT_EQ(price, "3.00");
            EXPECT_EQ(focus, form.NoUnitsEdit);
        }
    }
}

TEST(CounterStockList, ACompanyWithStockLinesGetsTheListWithLinesAndAManagerMayEditItems)
{
    // Cashiers 100, 102 and 101 are of levels 1, 2 and 3, so only the first is allowed.
    for (const auto& [cashier, allowed] : {std::pair{QString("100"), true}, std::pair{QString("102"), false},
                                           std::pair{QString("101"), false}}) {
        StockShop shop;
        // The init capture is needed because a lambda cannot capture a structured binding by its
        // plain name in C++17.
        pickFromCounter(shop, cashier, "brindle::pos::TPOSListCodesForm", [allowed = allowed](StockPickerBase& p) {
            auto& codes = static_cast<TPOSListCodesForm&>(p);
            EXPECT_EQ(codes.BitBtn1->isEnabled(), allowed) << "New items";
            EXPECT_EQ(codes.AdvSmoothButton2->isEnabled(), allowed) << "Edit item";
            p.reject();
        });
    }
}

TEST(StockListForm, SearchOrderAndADiscontinuedItemAnsweredNo)
{
    StockShop shop(false);
    TPOSStockListForm form(shop.fakes.stock);
    form.iCoyCode = 1;
    form.show();
    form.ByDescription->click();
    // By description: Apple Box, Banana, Cheddar.
    EXPECT_EQ(firstColumn(form.DBGrid1), (QStringList{"AB100", "XY200", "CD300"}));
    // The search finds text anywhere in the description: the "e" of Apple Box and Cheddar is not
    // at the start, and Banana has none.
    QTest::keyClicks(form.Edit1, "e");
    EXPECT_EQ(firstColumn(form.DBGrid1), (QStringList{"AB100", "CD300"}));
    form.Edit1->clear();
    // Suppliers S1, S2, S3 give XY200, CD300, AB100. Emptying the search does not bring back the
    // description order chosen above.
    EXPECT_EQ(firstColumn(form.DBGrid1), (QStringList{"XY200", "CD300", "AB100"})) << "by supplier, whatever the order";
    // XY200 has 2 on hand against a warning level of 5.
    EXPECT_EQ(form.DBGrid1->item(0, 0)->background().color(), QColor(Qt::red)) << "low on stock";
    EXPECT_EQ(form.DBGrid1->item(1, 0)->background().color(), QColor(Qt::yellow)) << "discontinued";

    // Row 1 is CD300 in the supplier order. The No has to be queued before the click that raises
    // the question.
    form.DBGrid1->selectRow(1);
    shop.dialogs.answer(platform::Answer::No, kDiscontinuedQuestion);
    form.SelectButton->click();
    EXPECT_TRUE(form.isVisible());
    // bSelected is true even after the No, so it does not tell that an item was chosen; the empty
    // CodeHolder does.
    EXPECT_TRUE(form.bSelected);
    EXPECT_TRUE(form.CodeHolder.isEmpty());

    form.ImageButton->click();
    ASSERT_EQ(shop.fakes.stock.images.size(), 1u);
    // Item code and company number joined by a dash, for the row still selected.
    EXPECT_EQ(shop.fakes.stock.images[0].sMatCodeCoy, "CD300-1");
    EXPECT_EQ(shop.fakes.stock.images[0].sIniLoc, shop.dataDir + "/images");
    EXPECT_TRUE(shop.fakes.stock.images[0].sDataPath.isEmpty());
}

// One long run on a single form: the sort direction and column left by each step decide the order
// expected in the next, so steps cannot be moved or dropped alone.
TEST(ListCodesForm, LineScopeSortingSearchesAndTheStockHub)
{
    StockShop shop;
    TPOSListCodesForm form(shop.fakes.stock);
    form.iCoyCode = 1;
    form.iAccessLevel = 1;   // a manager: the stock hub opens
    form.show();
    EXPECT_TRUE(form.CheckBox1->isChecked());
    EXPECT_FALSE(form.LineBox->isVisibleTo(&form));
    EXPECT_EQ(firstColumn(form.DBGrid1), (QStringList{"AB100", "CD300", "XY200"}));

    // Each title click flips the direction, also when the column changes: DESC here, ASC at the
    // next click, DESC again at the third. Groups descending are VEG, FRUIT, DAIRY, hence XY200,
    // AB100, CD300.
    form.TitleClick(3);   // "Group"
    EXPECT_EQ(form.sSortOrder, "DESC");
    EXPECT_EQ(firstColumn(form.DBGrid1), (QStringList{"XY200", "AB100", "CD300"}));
    EXPECT_TRUE(form.DBGrid1->horizontalHeaderItem(3)->font().bold());
    form.TitleClick(4);   // "Description" is never bold
    EXPECT_EQ(form.sSortOrder, "ASC");
    EXPECT_FALSE(form.DBGrid1->horizontalHeaderItem(4)->font().bold());
    EXPECT_FALSE(form.DBGrid1->horizontalHeaderItem(3)->font().bold());
    form.TitleClick(0);
    // FRUIT and DAIRY contain an "r", VEG does not.
    QTest::keyClicks(form.GroupEdit, "r");
    EXPECT_EQ(firstColumn(form.DBGrid1), (QStringList{"CD300", "AB100"})) << "DESC: code descending";
    form.GroupEdit->clear();
    // The code search also looks at bar codes: "94ab" is found in 94AB002, the bar code of XY200,
    // whatever the case.
    QTest::keyClicks(form.CodeEdit, "94ab");
    form.CodeGo->click();
    EXPECT_EQ(firstColumn(form.DBGrid1), QStringList{"XY200"});

    form.CheckBox1->click();
    EXPECT_TRUE(form.LineBox->isVisibleTo(&form));
    // The first line by code, although the fixture inserts L2 before L1.
    EXPECT_EQ(form.StockEdit->text(), "L1");
    EXPECT_EQ(firstColumn(form.DBGrid1), (QStringList{"AB100", "CD300"})) << "the line's items by group, DESC";
    // The groups stay in ascending order while the items are sorted DESC. OTHER is missing because
    // it belongs to company 2.
    EXPECT_EQ(firstColumn(form.GroupGrid), (QStringList{"DAIRY", "FRUIT"})) << "the line's groups";
    // Row 1 is FRUIT, yet CD300 of DAIRY stays listed: moving through the groups changes the order
    // and does not narrow the items to one group.
    form.GroupGrid->setCurrentCell(1, 0);   // a scroll of the groups: the line's entries, in code order
    EXPECT_EQ(firstColumn(form.DBGrid1), (QStringList{"CD300", "AB100"})) << "code order, DESC";
    form.StockEdit->setText("L2");
    EXPECT_EQ(firstColumn(form.GroupGrid), QStringList{"VEG"});
    form.StockEdit->setText("ZZ");
    EXPECT_EQ(form.LineDescLabel->text(), "Line code not found.");
    EXPECT_EQ(form.GroupGrid->rowCount(), 0);

    // The row is looked up by code, as its place depends on the sorting so far. AB100 must still
    // be listed after the unknown line "ZZ"; otherwise indexOf gives -1 and no row is selected.
    form.DBGrid1->selectRow(int(firstColumn(form.DBGrid1).indexOf("AB100")));
    form.AdvSmoothButton2->click();
    form.BitBtn1->click();
    // Requests are kept in click order: the first, from "Edit item", carries the selected code,
    // the second, from the new item button, carries none.
    ASSERT_EQ(shop.fakes.stock.hubs.size(), 2u);
    EXPECT_EQ(shop.fakes.stock.hubs[0].sStockCode, "AB100");
    EXPECT_TRUE(shop.fakes.stock.hubs[1].sStockCode.isEmpty());
    EXPECT_TRUE(shop.fakes.stock.hubs[1].bfrmCash);
    EXPECT_TRUE(shop.fakes.stock.hubs[1].sGroup.isEmpty());
}

// Regression: "Edit item" and "New item(s)" kept cashiers of levels 2 to 4
// out of the stock hub only by greying the buttons; invoked all the same,
// the hub opened.
// A listing shows its first screenful at once and the rest as the grid
// scrolls to the end, in order.
TEST(CounterStockList, TheGridListsAScreenfulAndTheRestAsItScrolls)
{
    StockShop shop(false);
    // With the fixture's three items of company 1 this makes 153 rows. The zero padding, K000 to
    // K149, keeps text order equal to number order.
    for (int i = 0; i < 150; ++i)
        shop.item(1, QString("K%1").arg(i, 3, 10, QChar('0')), "Kit", "", "G", "", "S", 1, 1, 0);
    pickFromCounter(shop, "101", "brindle::pos::TPOSStockListForm", [](StockPickerBase& p) {
        EXPECT_GE(p.DBGrid1->rowCount(), stock::ItemPages::kPageRows);
        EXPECT_LT(p.DBGrid1->rowCount(), 153) << "not every item at once";
        // Scrolling to the end loads more rows, which lengthens the range, so each round needs a
        // fresh layout before its maximum is right. Ten rounds must be enough to reach row 153; a
        // much smaller page size would need more.
        for (int pages = 0; pages < 10; ++pages) {
            p.DBGrid1->doItemsLayout();   // the scroll range of the rows shown
            p.DBGrid1->verticalScrollBar()->setValue(p.DBGrid1->verticalScrollBar()->maximum());
        }
        QStringList expected{"AB100", "CD300"};
        for (int i = 0; i < 150; ++i)
            expected << QString("K%1").arg(i, 3, 10, QChar('0'));
        expected << "XY200";
        // Comparing the whole list catches a row lost, doubled or misplaced where two pages meet.
        EXPECT_EQ(firstColumn(p.DBGrid1), expected);
    });
}

TEST(CounterStockList, OnlyACashierOfLevelOneOpensTheStockHub)
{
    const std::pair<const char*, int> cashiers[] = {{"100", 1}, {"102", 2}, {"101", 3}, {"103", 4}};
    for (const auto& [cashier, cashierLevel] : cashiers) {
        const int level = cashierLevel;   // captured below
        for (const bool withLines : {false, true}) {
            SCOPED_TRACE(QStringLiteral("level %1, %2").arg(level).arg(withLines ? "list codes" : "simple list")
                             .toStdString());
            StockShop shop(withLines);
            // Adds the level 4 cashier that the last entry of the table logs on as.
            shop.addUser("103", "Lou", "Learner", "new", 4);
            // Ways into the hub on each picker: the simple list has one button for it, the list
            // with lines has two.
            const size_t actions = withLines ? 2 : 1;
            pickFromCounter(shop, cashier,
                            withLines ? "brindle::pos::TPOSListCodesForm" : "brindle::pos::TPOSStockListForm",
                            [&](StockPickerBase& p) {
                                EXPECT_EQ(p.BitBtn1->isEnabled(), level == 1);
                                // The handler is called directly because a click on a disabled
                                // button does nothing. This way the refusal inside the handler is
                                // tested, not just the greyed button.
                                p.BitBtn1Click();
                                if (auto* codes = dynamic_cast<TPOSListCodesForm*>(&p)) {
                                    EXPECT_EQ(codes->AdvSmoothButton2->isEnabled(), level == 1);
                                    // "Edit item" works on the selected row, so one is selected
                                    // first.
                                    p.DBGrid1->selectRow(0);
                                    codes->AdvSmoothButton2Click();
                                }
                            });
            // Each attempt ends either in a hub request or in one refusal text with one beep.
            // Level 3 on the list with lines, for example, gives 0 requests, 2 texts and 2 beeps;
            // level 1 there gives 2 requests and neither of the others.
            EXPECT_EQ(shop.fakes.stock.hubs.size(), level == 1 ? actions : 0u);
            for (const StockHubRequest& r : shop.fakes.stock.hubs)
                EXPECT_EQ(r.iAccessLevel, 1);
            EXPECT_EQ(size_t(shop.dialogs.texts().count(kStockHubRefused)), level == 1 ? 0u : actions);
            EXPECT_EQ(size_t(shop.dialogs.beeps()), level == 1 ? 0u : actions);
        }
    }
}
