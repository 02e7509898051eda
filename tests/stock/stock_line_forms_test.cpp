// The stock line and supplier screens as the program opens them,
// offscreen: the hub's buttons, the maintenance screen's buttons per
// state, the lookups' "Select" and "New", and the supplier lookup.
#include "stock/forms/StockControlForm.h"
#include "stock/forms/StockLineLookupForms.h"
#include "stock/forms/SupplierForms.h"
#include "stock/forms/StockFormParts.h"
#include "stock/forms/StockHubForm.h"

#include "stock_fixture.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::stock;
using namespace brindle::stock::forms;
using namespace brindle::testing;

namespace stock_line_forms_test {

// Handlers given to onModal are tied to a dialog class by its full name, namespaces included. If
// the class is moved or renamed, this text has to follow or the handler no longer fits the dialog.
const QString kControlClass = QStringLiteral("brindle::stock::forms::TStockControlForm");

// The text comes from the grid's model under the display role, so it is what the user sees in that
// cell, in the grid's current order.
QString cellText(QTableView* grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

TEST(StockControlForm, ButtonsFollowTheStateAndALineAndGroupAreAdded)
{
    StockShop shop;
    // The handler has to be registered before runStockControl, which opens the dialog and returns
    // after it has ended. The checks on the widgets therefore run inside the handler, and those on
    // the stored records after the call.
    shop.dialogs.onModal(
        [&](QDialog& d) {
            // The cast is unchecked and relies on the class name passed with this handler.
            auto& f = static_cast<TStockControlForm&>(d);
            EXPECT_EQ(f.windowTitle(), "Stock line maintenance for :  Corner Shop");
            EXPECT_EQ(f.palette().color(QPalette::Window), kWheat);
            EXPECT_TRUE(f.NewButton->isEnabled());
            EXPECT_FALSE(f.SaveButton->isEnabled());
            // isHidden asks whether the widget itself was hidden, whatever its parents do, whereas
            // isVisible would also be false under a parent that is not shown.
            EXPECT_TRUE(f.GroupPanel->isHidden());
            EXPECT_TRUE(f.LineCodeEdit->isReadOnly());

            // New switches the screen from browsing to editing: Save and the code box open, while
            // Exit and the group controls are shut off until the line is saved or cancelled.
            f.NewButton->click();
            EXPECT_TRUE(f.SaveButton->isEnabled());
            EXPECT_FALSE(f.ExitButton->isEnabled());
            EXPECT_FALSE(f.NewGroupButton->isEnabled());
            EXPECT_TRUE(f.GroupGrid->isHidden());
            EXPECT_FALSE(f.LineCodeEdit->isReadOnly());
            // Keys go through the widget's own input handling, so a box that was still read-only
            // would stay empty here. setText would get past that.
            QTest::keyClicks(f.LineCodeEdit, "BAR");
            QTest::keyClicks(f.LineDescEdit, "Bar drinks");
            f.SaveButton->click();
            EXPECT_TRUE(f.ExitButton->isEnabled());
            EXPECT_EQ(f.LineCodeEdit->text(), "BAR");

            // The saved line BAR is still current, so the new group is added under it. While the
            // group panel is open, New for lines is off, so the two edits cannot overlap.
            f.NewGroupButton->click();
            EXPECT_FALSE(f.GroupPanel->isHidden());
            EXPECT_EQ(f.GroupPanel->title(), "Adding new group.");
            EXPECT_TRUE(f.PercentEdit->isHidden()) << "the sale fields show with the tick";
            EXPECT_FALSE(f.NewButton->isEnabled());
            QTest::keyClicks(f.GroupCodeEdit, "BEER");
            f.SaleOnBox->click();
            EXPECT_FALSE(f.PercentEdit->isHidden());
            // Ticking the sale box fills in an end date seven days after the shop's date, which
            // the hub shows as 10 March 2024.
            EXPECT_EQ(f.SaleEndEdit->date(), QDate(2024, 3, 17));
            f.PercentEdit->setText("10");
            f.SaveGroupButton->click();
            EXPECT_TRUE(f.GroupPanel->isHidden());
            EXPECT_EQ(f.groupModel->rowCount(), 1);
            EXPECT_EQ(cellText(f.GroupGrid, 0, 0), "BEER");
            f.ExitButton->click();
            return int(QDialog::Rejected);
        },
        kControlClass);
    runStockControl(shop.dataDir(), 1, nullptr);
    // The dialog has ended, so these counts come from the tables and show that both records were
    // stored, not just shown.
    EXPECT_EQ(shop.rowsWith("StkLine.dbf", "CNTRLCODE", "BAR"), 1);
    EXPECT_EQ(shop.rowsWith("StckGrp.DBF", "GRPPERCENT", 10.0), 1);
}

TEST(StockControlForm, DoesNotCloseWhileEditing)
{
    StockShop shop;
    shop.dialogs.onModal(
        [&](QDialog& d) {
            auto& f = static_cast<TStockControlForm&>(d);
            f.NewButton->click();
            // QDialog calls reject when Escape is pressed. During an edit the call must leave the
            // dialog open; once Cancel has ended the edit, the same call closes it.
            f.reject();
            EXPECT_TRUE(f.isVisible()) << "Escape leaves an edit open";
            f.CancelButton->click();
            f.reject();
            EXPECT_FALSE(f.isVisible());
            return int(QDialog::Rejected);
        },
        kControlClass);
    runStockControl(shop.dataDir(), 1, nullptr);
}

TEST(StockHubForm, LineAndSupplierButtonsOpenTheirScreens)
{
    StockShop shop;
    shop.dialogs.onModal(
        [&](QDialog& hub) {
            // Both answers are registered before the clicks, because a click opens the next dialog
            // and does not return until that dialog has ended.
            shop.dialogs.onModal([](QDialog&) { return int(QDialog::Rejected); }, kControlClass);
            shop.dialogs.onModal([](QDialog&) { return int(QDialog::Rejected); },
                                 "brindle::stock::forms::TAddEditSuppForm");
            // findChild looks the button up by its object name and gives null when none matches,
            // so these names have to stay the same as in the hub form.
            hub.findChild<QPushButton*>("Stock line buttons")->click();
            hub.findChild<QPushButton*>("Suppliers")->click();
            return int(QDialog::Rejected);
        },
        "brindle::stock::forms::TMaterialsForm");
    runStockHub(shop.dataDir(), shop.request(), nullptr);
    EXPECT_TRUE(shop.dialogs.texts().isEmpty()) << "no not-built message";
}

TEST(StockLineForm, SelectsALineAndListsOneAddedThroughNew)
{
    StockShop shop;
    shop.line(1, "BAR", "Bar drinks");
    shop.dialogs.onModal(
        [&](QDialog& d) {
            auto& f = static_cast<TStockLineForm&>(d);
            EXPECT_EQ(f.gridModel->rowCount(), 1);
            // This handler waits for the maintenance screen that New opens from inside the lookup.
            // It has to be in place before BitBtn3 is clicked below.
            shop.dialogs.onModal(
                [&](QDialog& m) {
                    auto& c = static_cast<TStockControlForm&>(m);
                    c.NewButton->click();
                    QTest::keyClicks(c.LineCodeEdit, "CAFE");
                    c.SaveButton->click();
                    return int(QDialog::Rejected);
                },
                kControlClass);
            f.BitBtn3->click();
            EXPECT_EQ(f.gridModel->rowCount(), 2) << "the list is read again";
            // The header's signal is emitted directly in place of a mouse click on the title. This
            // lookup sorts descending first, so CAFE comes above BAR.
            emit f.DBGrid1->horizontalHeader()->sectionClicked(0);
            EXPECT_EQ(cellText(f.DBGrid1, 0, 0), "CAFE") << "first click: descending";
            f.DBGrid1->selectRow(0);
            f.BitBtn2->click();
            // The dialog's own result is passed on instead of a fixed value, so whether the caller
            // gets a code depends on what the button did.
            return d.result();
        },
        "brindle::stock::forms::TStockLineForm");
    EXPECT_EQ(pickStockLine(shop.dataDir(), 1, nullptr), std::optional<QString>("CAFE"));
}

TEST(StockGroupListForm, ExitChoosesNothingAndSelectGivesTheGroup)
{
    StockShop shop;
    shop.line(1, "BAR", "Bar drinks");
    shop.group(1, "BAR", "BEER", "Beer");
    shop.dialogs.onModal(
        [](QDialog& d) {
            static_cast<TStockGroupListForm&>(d).BitBtn1->click();
            return d.result();
        },
        "brindle::stock::forms::TStockGroupListForm");
    // Leaving without a choice gives nullopt, which callers can tell from a chosen but empty code.
    EXPECT_EQ(pickStockGroup(shop.dataDir(), 1, "BAR", nullptr), std::nullopt);
    shop.dialogs.onModal(
        [](QDialog& d) {
            auto& f = static_cast<TStockGroupListForm&>(d);
            EXPECT_EQ(f.LineDescEdit->text(), "Bar drinks");
            // No row is selected first: the group list opens with BEER, its one group, as the
            // current row, and Select takes that.
            f.BitBtn2->click();
            return d.result();
        },
        "brindle::stock::forms::TStockGroupListForm");
    EXPECT_EQ(pickStockGroup(shop.dataDir(), 1, "BAR", nullptr), std::optional<QString>("BEER"));
}

TEST(SupplierViewForm, SearchesSortsAndSelects)
{
    StockShop shop;
    shop.supplier(1, "ACME", "Acme Ltd");
    shop.supplier(1, "BOLT", "Bolts");
    shop.dialogs.onModal(
        [&](QDialog& d) {
            auto& f = static_cast<TSupplierViewForm&>(d);
            // BOLT stands first although ACME was added first, and one click on the code title
            // brings ACME to the top. The line lookup differs: it opens in table order and sorts
            // descending at the first click.
            EXPECT_EQ(cellText(f.DBGrid1, 0, 0), "BOLT");
            emit f.DBGrid1->horizontalHeader()->sectionClicked(0);
            EXPECT_EQ(cellText(f.DBGrid1, 0, 0), "ACME");
            EXPECT_TRUE(f.gridModel->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
            EXPECT_GE(f.DBGrid1->columnWidth(1), 250);
            // Typing in the name box is enough to narrow the list, with no button to press, and
            // "bol" finds Bolts in spite of the capital. The row left is then the one that BitBtn3
            // hands back.
            QTest::keyClicks(f.NameSearchEdit, "bol");
            EXPECT_EQ(f.gridModel->rowCount(), 1);
            f.BitBtn3->click();
            return d.result();
        },
        "brindle::stock::forms::TSupplierViewForm");
    EXPECT_EQ(pickSupplier(shop.dataDir(), 1, nullptr), std::optional<QString>("BOLT"));
}

TEST(AddEditSuppForm, SaveIsOffUntilTheCodeIsNewAndBoxesFollowTheMode)
{
    StockShop shop;
    shop.supplier(1, "ACME", "Acme Ltd");
    shop.dialogs.onModal(
        [&](QDialog& d) {
            auto& f = static_cast<TAddEditSuppForm&>(d);
            EXPECT_EQ(f.CodeEdit->text(), "ACME");
            EXPECT_FALSE(f.BusNameEdit->isEnabled());
            // Adding opens the boxes, ticks the tax box for the new supplier and shuts the search,
            // so the user cannot move to another record in the middle of the entry.
            f.AddButton->click();
            EXPECT_TRUE(f.BusNameEdit->isEnabled());
            EXPECT_TRUE(f.GstBox->isChecked());
            EXPECT_FALSE(f.SaveButton->isEnabled());
            EXPECT_FALSE(f.SearchBox->isEnabled());
            // The code is checked while it is typed. The full "ACME" equals a stored code, which
            // brings the duplicate message and keeps Save off. The "2" is appended to what is
            // there, making the unused ACME2, and Save comes on.
            QTest::keyClicks(f.CodeEdit, "ACME");
            EXPECT_FALSE(f.SaveButton->isEnabled());
            QTest::keyClicks(f.CodeEdit, "2");
            EXPECT_TRUE(f.SaveButton->isEnabled());
            QTest::keyClicks(f.BusNameEdit, "Acme Two");
            f.SaveButton->click();
            EXPECT_EQ(f.CodeEdit->text(), "ACME2");
            EXPECT_FALSE(f.CodeEdit->isEnabled());
            f.ExitButton->click();
            return d.result();
        },
        "brindle::stock::forms::TAddEditSuppForm");
    EXPECT_TRUE(runSupplierMaintenance(shop.dataDir(), 1, nullptr));
    // One message in all: the shorter texts on the way to ACME and the longer ACME2 raise none.
    EXPECT_EQ(shop.dialogs.texts(), QStringList{"Duplicate Supplier code! Not permitted."});
    EXPECT_EQ(shop.rowsWith("JXSupp.DBF", "BUSNAME", "Acme Two"), 1);
}

// The supplier's notes box takes what its column holds (250 characters),
// typed or pasted, so the notes are kept as the box shows them.
TEST(AddEditSuppForm, TheNotesBoxTakesNoMoreThanItsColumnHolds)
{
    StockShop shop;
    shop.dialogs.onModal(
        [&](QDialog& d) {
            auto& f = static_cast<TAddEditSuppForm&>(d);
            f.AddButton->click();
            QTest::keyClicks(f.CodeEdit, "LONGNOTES1");
            EXPECT_EQ(f.CodeEdit->text(), "LONGNOTES1");
            // The box already holds ten characters, so the eleventh key is dropped without a
            // message.
            QTest::keyClicks(f.CodeEdit, "2");
            EXPECT_EQ(f.CodeEdit->text(), "LONGNOTES1");   // the code column holds 10
            QTest::keyClicks(f.BusNameEdit, "Long Notes Ltd");
            // Setting the whole text goes past the keyboard, as a paste does. QPlainTextEdit has
            // no length limit of its own, so the form has to cut the 300 characters to 250 itself.
            f.NotesEdit->setPlainText(QString(300, QLatin1Char('n')));
            EXPECT_EQ(f.NotesEdit->toPlainText(), QString(250, QLatin1Char('n')));
            f.SaveButton->click();
            f.ExitButton->click();
            return d.result();
        },
        "brindle::stock::forms::TAddEditSuppForm");
    runSupplierMaintenance(shop.dataDir(), 1, nullptr);
    EXPECT_TRUE(shop.dialogs.texts().isEmpty()) << shop.dialogs.texts().join('|').toStdString();
    // The stored notes are compared in full with the 250 characters the box showed, so a loss
    // between the box and the table would be noticed.
    EXPECT_EQ(shop.rowsWith("JXSupp.DBF", "DESCR", QString(250, QLatin1Char('n'))), 1);
}

} // namespace stock_line_forms_test
