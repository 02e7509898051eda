// The ledger account screen and its two pickers: what a row shows, the
// add, edit, cancel and exit paths with their refusals, the lists' order
// and type rule, and the invoice dialog's account button.
#include "payables/AccountLists.h"
#include "payables/LedgerAccounts.h"
#include "payables/forms/AccountForms.h"
#include "payables/forms/InvoiceOrderForm.h"
#include "payables/forms/PayablesScreens.h"
#include "payables_fixture.h"
#include "platform/WindowPlacement.h"
#include "shell/forms/SettingsPickers.h"
#include "support/FakeClock.h"
#include "support/ScriptedDialogs.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QColor>
#include <QFile>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>

namespace account_forms_test {

using namespace brindle;
using namespace brindle::payables;
using brindle::testing::PayablesShop;
using brindle::testing::ScriptedDialogs;

// Class names with their namespaces, given to onModal to tie a script to one kind of dialog. They
// must follow the class if it is renamed or moved.
const QString kAcctsList = QStringLiteral("brindle::payables::TAcctsListForm");
const QString kDeptAcctList = QStringLiteral("brindle::payables::TDeptAcctListForm");
const QString kAccountScreen = QStringLiteral("brindle::payables::TJXCashAccountForm");

// The texts of one grid column, top to bottom.
QStringList gridColumn(const QTableView* grid, int column)
{
    // Reads through the model, so the texts come in the order the grid shows them, whatever order
    // the table has.
    QStringList out;
    const QAbstractItemModel* m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->data(m->index(r, column)).toString();
    return out;
}

// Makes the row holding code (in column 0) the grid's current row.
void pickRow(QTableView* grid, const QString& code)
{
    // indexOf gives -1 for a code that is not listed. The ASSERT then leaves this helper only; the
    // calling test is marked as failed but runs on with the old row.
    const int row = int(gridColumn(grid, 0).indexOf(code));
    ASSERT_GE(row, 0) << code.toStdString();
    // Changing the current row is what makes the account screen show that account, so no mouse
    // click is needed.
    grid->setCurrentIndex(grid->model()->index(row, 0));
}

// Bold titles mark the column a list is sorted by; the model reports this through the header's
// font role.
bool titleBold(const QTableView* grid, int column)
{
    return grid->model()->headerData(column, Qt::Horizontal, Qt::FontRole).value<QFont>().bold();
}

// ---- rules ---------------------------------------------------------------

TEST(AccountLists, DepartmentTextsOfARowAndOfATypedCode)
{
    // Compares the two ways to a department: from the link stored in an account row and from the
    // code a user types.
    PayablesShop shop;
    struct Case {
        bool typed;
        const char* value;
        const char* deptCode;
        const char* label;
    };
    // A stored link is not the code shown: FM1 leads to FARM. The link "0" means the account
    // belongs to the company itself, while an empty link or code gives no text at all.
    for (const Case& c : {Case{false, "", "", ""}, Case{false, "0", "", "Company level account."},
                          Case{false, "FM1", "FARM", "Home farm"},
                          Case{false, "ZZ9", "", "Could not find that department/division!"},
                          Case{true, "", "", ""}, Case{true, "SHOP", "SHOP", "Shop floor"},
                          Case{true, "NOPE", "NOPE", "Department code not found."}}) {
        // When nothing is found, the typed lookup hands back the text as typed, so NOPE stays in
        // the field, while the link lookup gives an empty code.
        const DepartmentShown d = c.typed ? departmentOfCode(shop.dataDir(), 1, c.value)
                                          : departmentOfLink(shop.dataDir(), 1, c.value);
        EXPECT_EQ(d.deptCode, c.deptCode) << c.value;
        EXPECT_EQ(d.label, c.label) << c.value;
    }
    // Another company's departments are not this one's.
    EXPECT_EQ(departmentOfCode(shop.dataDir(), 2, "SHOP").label, kDepartmentNotFound);
}

// Covers the sort order apart from any form. A title click flips the direction first, whichever
// title it is, and then changes the column if that one can be sorted by.
TEST(AccountLists, OrderFlipsOnEveryTitleAndSortsByCodeOrDescription)
{
    // The codes and descriptions sort differently, so a mix-up of the two columns shows: by code
    // A, B, C, by description C, A, B.
    std::vector<LedgerAccount> rows(3);
    rows[0].acctCode = "B";
    rows[0].descr = "zebra";
    rows[1].acctCode = "C";
    rows[1].descr = "apple";
    rows[2].acctCode = "A";
    rows[2].descr = "mango";
    const auto codes = [&](const AccountListOrder& o) {
        QStringList out;
        for (const LedgerAccount& a : o.sorted(rows))
            out << a.acctCode;
        return out;
    };
    // A new order has no bold title although it already sorts by code; the bold appears with the
    // first click.
    AccountListOrder order;
    EXPECT_EQ(codes(order), (QStringList{"C", "B", "A"})) << "descending by code first";
    EXPECT_FALSE(order.boldTitle());
    struct Click {
        AccountListColumn column;
        bool reorders;
        QStringList codes;
        std::optional<AccountListColumn> bold;
    };
    // Traced from descending by code: Code flips to ascending, A B C. Description flips to
    // descending, zebra, mango, apple, so B A C, and a second click gives C A B. Type flips the
    // direction too but keeps the description column, so sorting again gives B A C; it returns
    // false and clears the bold title.
    for (const Click& c : {Click{AccountListColumn::Code, true, {"A", "B", "C"}, AccountListColumn::Code},
                           Click{AccountListColumn::Description, true, {"B", "A", "C"}, AccountListColumn::Description},
                           Click{AccountListColumn::Description, true, {"C", "A", "B"}, AccountListColumn::Description},
                           Click{AccountListColumn::Type, false, {"B", "A", "C"}, std::nullopt}}) {
        EXPECT_EQ(order.titleClick(c.column), c.reorders);
        EXPECT_EQ(codes(order), c.codes);
        EXPECT_EQ(order.boldTitle(), c.bold);
    }
    // After a reset the order is descending by code again, as in a new object.
    order.reset();
    EXPECT_TRUE(order.descending());
    EXPECT_EQ(order.column(), AccountListColumn::Code);
}

TEST(AccountLists, TypeRuleAndTexts)
{
    LedgerAccount expense;
    expense.typeCode = "EXP";
    expense.actActive = 1;
    LedgerAccount income;
    // The active flag is left untouched here, and the account then counts as inactive.
    income.typeCode = "INC";
    // An empty text means the account is accepted. "BOTH" lets either type through, otherwise the
    // type codes have to match.
    EXPECT_EQ(accountTypeRefusal("BOTH", income), QString());
    EXPECT_EQ(accountTypeRefusal("EXP", expense), QString());
    EXPECT_EQ(accountTypeRefusal("EXP", income), kAccountTypeMismatch);
    EXPECT_EQ(accountStatusText(expense), "Active");
    EXPECT_EQ(accountStatusText(income), "Inactive");
    EXPECT_EQ(accountTypeText(expense), "Expense");
    EXPECT_EQ(accountTypeText(income), "Income");
    EXPECT_EQ(accountModeStatus(AccountMode::Browse), "Browsing");
    EXPECT_EQ(accountModeStatus(AccountMode::Adding), "Adding Account.");
    EXPECT_EQ(accountModeStatus(AccountMode::Editing), "Editing Account.");
}

// ---- the account screen --------------------------------------------------

class AccountScreen : public ::testing::Test {
protected:
    // Hides the form while the dialogs and the shop still exist, because hiding does work of its
    // own, such as storing the window's place.
    ~AccountScreen() override
    {
        // Null when a test ended before it opened the screen.
        if (form_)
            form_->hide();
    }
    // The screen for the company, shown.
    TJXCashAccountForm& open(int coy = 1)
    {
        // The company is set between construction and show, because the screen reads its accounts
        // for the company it finds then.
        form_ = std::make_unique<TJXCashAccountForm>(shop.dataDir());
        form_->iCoyCode = coy;
        form_->show();
        return *form_;
    }

    // The shop and the dialogs are declared before the form, so they are destroyed after it and
    // outlive its use of them.
    PayablesShop shop;
    ScriptedDialogs dialogs;

private:
    std::unique_ptr<TJXCashAccountForm> form_;
};

// Adds two odd rows to the six of the shop, one with a link to no department and one with hardly
// any fields filled, and checks that both can be shown without a message.
TEST_F(AccountScreen, OpensInBrowseModeShowingEachRowsDepartment)
{
    shop.account("OLDLINK", "INC", "ZZ9", 0);
    // Written straight to the table, without a description or a department link, so the screen has
    // to cope with empty fields.
    shop.data.insert("JXAccDet.DBF", {{"COYCODE", "1"}, {"ACCTCODE", "NOLINK"}, {"TYPECODE", "INC"},
                                      {"ACTACTIVE", 0}, {"INCLPL", 1}});
    // Set before the screen opens, so the date in the status panel is the fixed one.
    brindle::testing::FakeClock clock(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
    TJXCashAccountForm& f = open();
    EXPECT_EQ(f.windowTitle(), "Ledger accounts belonging to : Corner Shop");
    EXPECT_EQ(f.StatusPanel1->text(), "Browsing");
    EXPECT_EQ(f.StatusPanel2->text(), "10 March 2024");
    EXPECT_EQ(gridColumn(f.AcctGrid, 0),
              (QStringList{"POWER", "FEED", "STOCK", "CAR", "BANKFEE", "SALES", "OLDLINK", "NOLINK"}))
        << "table order";
    EXPECT_EQ(gridColumn(f.AcctGrid, 3).last(), "Inactive");
    EXPECT_EQ(gridColumn(f.AcctGrid, 3).first(), "Active");
    EXPECT_TRUE(f.EditButton->isEnabled());
    EXPECT_FALSE(f.SaveButton->isEnabled());
    EXPECT_FALSE(f.CancelButton->isEnabled());
    // While browsing, the code is locked but the department field remains enabled.
    EXPECT_FALSE(f.CodeEdit->isEnabled());
    EXPECT_TRUE(f.DeptCodeEdit->isEnabled());

    struct Shown {
        const char* code;
        const char* type;
        const char* deptCode;
        const char* deptLabel;
        bool gst, active, affectsTax;
    };
    // Each row names what the fields must show. OLDLINK differs from NOLINK: a link that leads
    // nowhere gets a message in the label, a missing link gets none. INCLPL 1 in the NOLINK row is
    // what ticks its tax box.
    for (const Shown& c : {Shown{"POWER", "Expense", "", "Company level account.", true, true, false},
                           Shown{"FEED", "Expense", "FARM", "Home farm", true, true, false},
                           Shown{"SALES", "Income", "", "Company level account.", true, true, false},
                           Shown{"OLDLINK", "Income", "", "Could not find that department/division!", false, true,
                                 false},
                           Shown{"NOLINK", "Income", "", "", false, false, true}}) {
        // The rows are visited on one open form, so a value left over from the row before would be
        // caught.
        pickRow(f.AcctGrid, c.code);
        EXPECT_EQ(f.CodeEdit->text(), c.code);
        EXPECT_EQ(f.ExpenseRadio->isChecked() ? "Expense" : "Income", QString(c.type)) << c.code;
        // The shop's accounts are described as their code followed by "costs"; NOLINK was inserted
        // without a description.
        EXPECT_EQ(f.DescrEdit->text(), QString(c.code) == "NOLINK" ? "" : QString(c.code) + " costs");
        EXPECT_EQ(f.DeptCodeEdit->text(), c.deptCode) << c.code;
        EXPECT_EQ(f.DeptLabel->text(), c.deptLabel) << c.code;
        EXPECT_EQ(f.ApplyGstCheck->isChecked(), c.gst) << c.code;
        EXPECT_EQ(f.ActiveCheck->isChecked(), c.active) << c.code;
        EXPECT_EQ(f.AffectsTaxCheck->isChecked(), c.affectsTax) << c.code;
    }
    // A department that cannot be found is reported in the label and must not interrupt browsing
    // with a dialog.
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// Follows one new account from New to Exit. Some fields are cleared, some get fixed starting
// values, and the department and GST tick are taken from the row that was shown.
TEST_F(AccountScreen, NewAccountInTheDepartmentShownUntilSaved)
{
    TJXCashAccountForm& f = open();
    // FEED belongs to FARM, which gives the department kept by the new account and the FM1 link
    // checked after the save.
    pickRow(f.AcctGrid, "FEED");
    f.NewButton->click();
    EXPECT_EQ(f.StatusPanel1->text(), "Adding Account.");
    EXPECT_EQ(f.CodeEdit->text(), "");
    EXPECT_EQ(f.DescrEdit->text(), "");
    EXPECT_TRUE(f.IncomeRadio->isChecked());
    EXPECT_TRUE(f.ActiveCheck->isChecked());
    EXPECT_TRUE(f.AffectsTaxCheck->isChecked());
    EXPECT_TRUE(f.ApplyGstCheck->isChecked()) << "kept from the row shown";
    EXPECT_EQ(f.DeptCodeEdit->text(), "FARM") << "kept from the row shown";
    // The grid is locked so that a change of row cannot overwrite the half-typed account.
    EXPECT_FALSE(f.AcctGrid->isEnabled());
    EXPECT_FALSE(f.EditButton->isEnabled());
    EXPECT_EQ(gridColumn(f.AcctGrid, 3).first(), "") << "the status is shown in browse mode only";

    struct Typed {
        const char* code;
        const char* label;
        bool save;
    };
    // The code is checked at each change and without its outer spaces: " POWER " is a duplicate
    // and three spaces count as empty. RENT has to be the last row, since it stays in the field
    // and is what gets saved.
    for (const Typed& t : {Typed{"", "", false}, Typed{"POWER", "This code is a duplicate of an existing one.", false},
                           Typed{" POWER ", "This code is a duplicate of an existing one.", false},
                           Typed{"   ", "", false}, Typed{"RENT", "", true}}) {
        f.CodeEdit->setText(t.code);
        EXPECT_EQ(f.CodeLabel->text(), t.label) << t.code;
        EXPECT_EQ(f.SaveButton->isEnabled(), t.save) << t.code;
    }
    f.DescrEdit->setText("Shed rent");

    // Exit is refused while adding.
    f.ExitButton->setEnabled(true);   // as a keyboard short-cut would reach it
    // The handler refuses by the screen's mode and not by the state of the button, so the form
    // stays open with one message and one beep.
    f.ExitButtonClick();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(dialogs.texts(), QStringList{"Save or cancel before exiting!"});
    EXPECT_EQ(dialogs.beeps(), 1);

    f.SaveButton->click();
    // Tells the caller that an account was added. A save after an edit leaves it false.
    EXPECT_TRUE(f.bNewAcct);
    EXPECT_EQ(f.mode(), AccountMode::Browse);
    EXPECT_EQ(f.StatusPanel1->text(), "Browsing");
    EXPECT_EQ(f.CodeEdit->text(), "RENT") << "the saved account is shown";
    EXPECT_EQ(f.DeptLabel->text(), "Home farm");
    // Read back through a new object, so the check is on the stored table and not on what the form
    // holds.
    const std::optional<LedgerAccount> rent = LedgerAccounts(shop.dataDir(), 1).account("RENT");
    ASSERT_TRUE(rent);
    EXPECT_EQ(rent->coyCode, "1");
    // The department code FARM is stored as its link FM1. The full code joins link and account
    // code, FM1-RENT, and coyAcct 0 marks an account of a department.
    EXPECT_EQ(rent->linkCode, "FM1");
    EXPECT_EQ(rent->branch, "2");
    EXPECT_EQ(rent->fullCode, "FM1-RENT");
    EXPECT_EQ(rent->coyAcct, 0);
    EXPECT_EQ(rent->typeCode, "INC");
    EXPECT_EQ(rent->descr, "Shed rent");
    EXPECT_EQ(rent->gstApplies, 1);
    EXPECT_EQ(rent->inclPl, 1);
    EXPECT_EQ(rent->acTranNo, 1.0);

    // Once the save has returned the screen to browsing, the same exit is allowed.
    f.ExitButton->click();
    EXPECT_FALSE(f.isVisible());
}

// An empty department is a valid choice and not a failed lookup: the account is stored with link
// 0, full code 0-FEES, branch 0 and coyAcct 1.
TEST_F(AccountScreen, EmptyDepartmentSavesACompanyLevelAccount)
{
    TJXCashAccountForm& f = open();
    // STOCK belongs to SHOP, so New carries over a department that clearing the field has to
    // remove.
    pickRow(f.AcctGrid, "STOCK");
    f.NewButton->click();
    f.CodeEdit->setText("FEES");
    // New starts with income ticked, so the EXP stored below proves that the choice was saved.
    f.ExpenseRadio->setChecked(true);
    f.DeptCodeEdit->clear();
    EXPECT_EQ(f.DeptLabel->text(), "");
    f.SaveButton->click();
    const std::optional<LedgerAccount> a = LedgerAccounts(shop.dataDir(), 1).account("FEES");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->linkCode, "0");
    EXPECT_EQ(a->fullCode, "0-FEES");
    EXPECT_EQ(a->coyAcct, 1);
    EXPECT_EQ(a->branch, "0");
    EXPECT_EQ(a->typeCode, "EXP");
    // While the field was being cleared the label was empty; after the save the row is shown from
    // its stored link 0, which has a text.
    EXPECT_EQ(f.DeptLabel->text(), "Company level account.");
}

// Regression: a save while the department code was not found stored the link
// of the department found last.
TEST_F(AccountScreen, DepartmentNotFoundRefusesTheSaveAndCancelReturnsToTheRow)
{
    TJXCashAccountForm& f = open();
    pickRow(f.AcctGrid, "STOCK");
    f.NewButton->click();
    f.CodeEdit->setText("X1");
    f.DeptCodeEdit->setText("NOPE");
    EXPECT_EQ(f.DeptLabel->text(), "Department code not found.");
    // The unknown department does not disable Save; the refusal comes on the click, as a message.
    EXPECT_TRUE(f.SaveButton->isEnabled());
    f.SaveButton->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"Department code not found."});
    EXPECT_EQ(f.mode(), AccountMode::Adding) << "the user may correct it";
    // Nothing may be written on a refusal, and bNewAcct must stay false so that a caller does not
    // expect a new account.
    EXPECT_FALSE(LedgerAccounts(shop.dataDir(), 1).account("X1"));
    EXPECT_FALSE(f.bNewAcct);

    // Cancel goes back to the row picked before New and shows its stored values, dropping both
    // typed codes.
    f.CancelButton->click();
    EXPECT_EQ(f.mode(), AccountMode::Browse);
    EXPECT_EQ(f.CodeEdit->text(), "STOCK");
    EXPECT_EQ(f.DeptCodeEdit->text(), "SHOP");
    EXPECT_EQ(f.DeptLabel->text(), "Shop floor");
    EXPECT_EQ(gridColumn(f.AcctGrid, 0).size(), 6);
}

// Codes have to be unique within a company only: POWER exists in company 1 and may be added to
// company 2, which starts without accounts.
TEST_F(AccountScreen, SameCodeInAnotherCompanyIsAllowed)
{
    TJXCashAccountForm& f = open(2);
    EXPECT_EQ(f.windowTitle(), "Ledger accounts belonging to : Other Shop");
    EXPECT_EQ(gridColumn(f.AcctGrid, 0), QStringList{});
    EXPECT_FALSE(f.EditButton->isEnabled()) << "nothing to edit";
    f.NewButton->click();
    f.CodeEdit->setText("POWER");
    EXPECT_TRUE(f.SaveButton->isEnabled());
    f.SaveButton->click();
    EXPECT_TRUE(f.bNewAcct);
    ASSERT_TRUE(LedgerAccounts(shop.dataDir(), 2).account("POWER"));
    EXPECT_EQ(LedgerAccounts(shop.dataDir(), 2).account("POWER")->coyCode, "2");
    EXPECT_EQ(gridColumn(f.AcctGrid, 0), QStringList{"POWER"});
}

// Once an account has transactions its department is fixed, while the description and the active
// tick can still be changed and saved.
TEST_F(AccountScreen, EditingAnAccountWithTransactionsKeepsItsDepartment)
{
    // One transaction of company 1 on STOCK is enough to lock the department.
    shop.data.insert("JXActTr.DBF", {{"COYCODE", 1}, {"ACCTCODE", "STOCK"}, {"TRANNUM", 1}});
    TJXCashAccountForm& f = open();
    pickRow(f.AcctGrid, "STOCK");
    f.EditButton->click();
    EXPECT_EQ(f.StatusPanel1->text(), "Editing Account.");
    EXPECT_FALSE(f.CodeEdit->isEnabled());
    EXPECT_TRUE(f.SaveButton->isEnabled());
    EXPECT_FALSE(f.ExitButton->isEnabled());

    // The field jumps back at once and a message is shown. Clearing it counts as a change too, so
    // the two attempts give two messages and two beeps.
    f.DeptCodeEdit->setText("FARM");
    EXPECT_EQ(f.DeptCodeEdit->text(), "SHOP") << "back to the code shown when editing began";
    f.DeptCodeEdit->clear();
    EXPECT_EQ(f.DeptCodeEdit->text(), "SHOP");
    EXPECT_EQ(dialogs.texts(), (QStringList{kDepartmentLocked, kDepartmentLocked}));
    ASSERT_FALSE(dialogs.messages().empty());
    EXPECT_EQ(dialogs.messages().front().message.kind, platform::MessageKind::Error);
    EXPECT_EQ(dialogs.beeps(), 2);

    // The refused department changes must not block the rest of the edit, which is saved with the
    // link still SH1.
    f.DescrEdit->setText("Stock bought");
    f.ActiveCheck->setChecked(false);
    f.SaveButton->click();
    EXPECT_EQ(f.mode(), AccountMode::Browse);
    EXPECT_FALSE(f.bNewAcct) << "an edit is not a new account";
    const std::optional<LedgerAccount> a = LedgerAccounts(shop.dataDir(), 1).account("STOCK");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->descr, "Stock bought");
    EXPECT_EQ(a->linkCode, "SH1");
    EXPECT_EQ(a->actActive, 0);
    // STOCK is third in table order, so its status is at index 2; the grid has to show the new
    // state after the save.
    EXPECT_EQ(gridColumn(f.AcctGrid, 3)[2], "Inactive");
}

// Runs the same move twice, first cancelled and then saved, so the second part also shows that a
// cancelled edit leaves nothing behind.
TEST_F(AccountScreen, EditingMovesAnAccountWithoutTransactionsAndCancelRestores)
{
    TJXCashAccountForm& f = open();
    pickRow(f.AcctGrid, "POWER");
    f.EditButton->click();
    f.DescrEdit->setText("changed, then cancelled");
    f.DeptCodeEdit->setText("SHOP");
    f.CancelButton->click();
    EXPECT_EQ(f.DescrEdit->text(), "POWER costs");
    EXPECT_EQ(f.DeptLabel->text(), "Company level account.");
    // The table still holds link 0: a change of department reaches it with the save and not while
    // typing.
    EXPECT_EQ(LedgerAccounts(shop.dataDir(), 1).account("POWER")->linkCode, "0");

    f.EditButton->click();
    f.DeptCodeEdit->setText("SHOP");
    EXPECT_EQ(f.DeptLabel->text(), "Shop floor");
    f.SaveButton->click();
    EXPECT_TRUE(dialogs.texts().isEmpty());
    const std::optional<LedgerAccount> a = LedgerAccounts(shop.dataDir(), 1).account("POWER");
    ASSERT_TRUE(a);
    // Moving the account changes four stored fields together: the link from 0 to SH1, the full
    // code to SH1-POWER, the branch to 1 and coyAcct to 0.
    EXPECT_EQ(a->linkCode, "SH1");
    EXPECT_EQ(a->fullCode, "SH1-POWER");
    EXPECT_EQ(a->branch, "1");
    EXPECT_EQ(a->coyAcct, 0);
}

TEST_F(AccountScreen, AccountPickerMovesTheGridInBrowseModeOnly)
{
    TJXCashAccountForm& f = open();
    // The script has to be in place before the button is clicked, because the click opens the
    // dialog and returns only when it is finished.
    dialogs.onModal(
        [](QDialog& d) {
            auto& list = dynamic_cast<TDeptAcctListForm&>(d);
            EXPECT_EQ(list.windowTitle(), "Select/View accounts of Corner Shop");
            // Opened from the account screen, the picker hides its New button, so it cannot open a
            // second account screen from there.
            EXPECT_FALSE(list.NewButton->isVisible());
            EXPECT_TRUE(list.SelectButton->isEnabled());
            EXPECT_EQ(list.rows().size(), 6u) << "both types";
            pickRow(list.AcctGrid, "FEED");
            list.SelectButton->click();
            return int(QDialog::Rejected);
        },
        kDeptAcctList);
    f.CodeButton->click();
    EXPECT_EQ(f.CodeEdit->text(), "FEED");
    // FEED is second in table order, so the grid must stand on row 1; the picker's own order is a
    // different one.
    EXPECT_EQ(f.AcctGrid->currentIndex().row(), 1);
    EXPECT_EQ(f.DeptCodeEdit->text(), "FARM");

    f.NewButton->click();
    dialogs.onModal(
        [](QDialog& d) {
            // While adding, the picker opens for viewing only, since moving the grid would replace
            // the account being typed.
            EXPECT_FALSE(dynamic_cast<TDeptAcctListForm&>(d).SelectButton->isEnabled());
            return int(QDialog::Rejected);
        },
        kDeptAcctList);
    f.CodeButton->click();
    EXPECT_EQ(f.CodeEdit->text(), "");
    f.CancelButton->click();
}

// Picks SHOP in the department dialog and expects the code and its label to follow as if the code
// had been typed.
TEST_F(AccountScreen, DepartmentPickerFillsTheDepartmentCode)
{
    TJXCashAccountForm& f = open();
    f.NewButton->click();
    dialogs.onModal(
        [](QDialog& d) {
            auto* grid = d.findChild<QTableWidget*>(QStringLiteral("DeptGrid"));
            EXPECT_TRUE(grid);
            // EXPECT does not stop the script, so this return keeps a missing grid from being used
            // through a null pointer.
            if (!grid)
                return int(QDialog::Rejected);
            // Column 1 holds the department code; the matching row is made current before Select
            // is clicked.
            for (int r = 0; r < grid->rowCount(); ++r)
                if (grid->item(r, 1)->text() == "SHOP")
                    grid->setCurrentCell(r, 0);
            d.findChild<QPushButton*>(QStringLiteral("SelectBtn"))->click();
            return int(QDialog::Rejected);
        },
        "brindle::shell::TDeptViewForm");
    f.DeptButton->click();
    EXPECT_EQ(f.DeptCodeEdit->text(), "SHOP");
    EXPECT_EQ(f.DeptLabel->text(), "Shop floor");
    f.CancelButton->click();
}

// ---- the account lists ---------------------------------------------------

TEST(AcctsListForm, DescendingFirstThenTitlesFlipTheOrderAndSelectReturnsTheCode)
{
    PayablesShop shop;
    ScriptedDialogs dialogs;
    dialogs.onModal(
        [](QDialog& d) {
            auto& list = dynamic_cast<TAcctsListForm&>(d);
            EXPECT_EQ(list.windowTitle(), "View/Select Ledger Accounts");
            EXPECT_EQ(list.sTranType, "EXP");
            QHeaderView* titles = list.AcctGrid->horizontalHeader();
            // SALES is listed although the type is EXP: this list shows both types, unlike the
            // department list, which filters by its type.
            EXPECT_EQ(gridColumn(list.AcctGrid, 0),
                      (QStringList{"STOCK", "SALES", "POWER", "FEED", "CAR", "BANKFEE"}));
            // Emitting the header's signal stands in for a mouse click on the title.
            emit titles->sectionClicked(0);
            EXPECT_EQ(gridColumn(list.AcctGrid, 0),
                      (QStringList{"BANKFEE", "CAR", "FEED", "POWER", "SALES", "STOCK"}));
            EXPECT_TRUE(titleBold(list.AcctGrid, 0));
            emit titles->sectionClicked(1);
            // The order was ascending by code, so this click flips it to descending and sorts by
            // description.
            EXPECT_EQ(gridColumn(list.AcctGrid, 1).first(), "STOCK costs") << "descending by description";
            EXPECT_TRUE(titleBold(list.AcctGrid, 1));
            EXPECT_FALSE(titleBold(list.AcctGrid, 0));
            // A click on the type title leaves the rows where they are but still flips the stored
            // direction to ascending. That is why the next click on the description gives
            // descending again.
            emit titles->sectionClicked(2);
            EXPECT_EQ(gridColumn(list.AcctGrid, 1).first(), "STOCK costs") << "the type does not re-order";
            EXPECT_FALSE(titleBold(list.AcctGrid, 1));
            emit titles->sectionClicked(1);
            EXPECT_EQ(gridColumn(list.AcctGrid, 1).first(), "STOCK costs") << "the direction flipped twice";
            pickRow(list.AcctGrid, "CAR");
            list.SelectButton->click();
            EXPECT_TRUE(list.bSelected);
            return int(QDialog::Rejected);
        },
        kAcctsList);
    // The script above runs inside this call. The result is the chosen code, or no value when the
    // list is closed without a choice.
    EXPECT_EQ(pickLedgerAccount(shop.dataDir(), 1, true, nullptr), std::optional<QString>("CAR"));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// The type column keeps its width and the other two share the rest, each down to its own minimum.
TEST(AcctsListForm, ResizingSharesTheSpareWidthBetweenCodeAndDescription)
{
    PayablesShop shop;
    ScriptedDialogs dialogs;
    TAcctsListForm list(shop.dataDir());
    list.iCoyCode = 1;
    list.show();
    // A known type column, so that the two other widths depend on the size of the form alone.
    list.AcctGrid->setColumnWidth(2, 80);
    list.resize(1000, 300);
    EXPECT_EQ(list.AcctGrid->columnWidth(0), list.AcctGrid->columnWidth(1));
    EXPECT_GT(list.AcctGrid->columnWidth(1), 250);
    // The minimums of 50 and 250 already exceed 200, so the description stays at 250 and the code
    // gives way.
    list.resize(200, 300);   // narrower than the two minimums allow
    EXPECT_GE(list.AcctGrid->columnWidth(0), 50) << "the code's minimum";
    EXPECT_LT(list.AcctGrid->columnWidth(0), 250);
    EXPECT_EQ(list.AcctGrid->columnWidth(1), 250) << "the description's minimum";
    list.hide();
}

// Company 2 has no accounts: the list reports this once and offers nothing to select.
TEST(AcctsListForm, EmptyListDisablesSelectAndCloseChoosesNothing)
{
    PayablesShop shop;
    ScriptedDialogs dialogs;
    dialogs.onModal(
        [](QDialog& d) {
            auto& list = dynamic_cast<TAcctsListForm&>(d);
            EXPECT_FALSE(list.SelectButton->isEnabled());
            // Calls the handler past the disabled button, so it has to cope with having no current
            // row.
            list.SelectButtonClick();   // as a double click would
            EXPECT_FALSE(list.bSelected);
            list.CloseButton->click();
            return int(QDialog::Accepted);
        },
        kAcctsList);
    // No value comes back although the script ended with Accepted, so the choice depends on what
    // was selected and not on how the dialog ended.
    EXPECT_EQ(pickLedgerAccount(shop.dataDir(), 2, true, nullptr), std::nullopt);
    EXPECT_EQ(dialogs.texts(), QStringList{"No ledger accounts set up."});
    ASSERT_FALSE(dialogs.messages().empty());
    EXPECT_EQ(dialogs.messages().front().message.kind, platform::MessageKind::Error);
    EXPECT_EQ(dialogs.beeps(), 1);

    // A caller may open it for viewing only.
    dialogs.onModal(
        [](QDialog& d) {
            EXPECT_FALSE(dynamic_cast<TAcctsListForm&>(d).SelectButton->isEnabled());
            return int(QDialog::Rejected);
        },
        kAcctsList);
    // With false as the third argument Select is disabled even though company 1 has accounts.
    EXPECT_EQ(pickLedgerAccount(shop.dataDir(), 1, false, nullptr), std::nullopt);
}

// Two scripts are nested here: the list's script sets up the one for the account screen that its
// own button opens.
TEST(AcctsListForm, NewAcctRunsTheListAgainWithTheNewAccount)
{
    PayablesShop shop;
    ScriptedDialogs dialogs;
    dialogs.onModal(
        [&dialogs](QDialog& d) {
            auto& list = dynamic_cast<TAcctsListForm&>(d);
            // Registered just before the click that needs it, from inside the list's script, which
            // is why that lambda captures dialogs.
            dialogs.onModal(
                [](QDialog& screen) {
                    auto& f = dynamic_cast<TJXCashAccountForm&>(screen);
                    EXPECT_EQ(f.iCoyCode, 1);
                    f.NewButton->click();
                    f.CodeEdit->setText("ZINC");
                    f.SaveButton->click();
                    f.ExitButton->click();
                    return int(QDialog::Rejected);
                },
                kAccountScreen);
            list.NewAcctButton->click();
            // ZINC comes first because the list is read again and still sorts descending by code.
            EXPECT_EQ(gridColumn(list.AcctGrid, 0).first(), "ZINC");
            return int(QDialog::Rejected);
        },
        kAcctsList);
    // Adding an account does not choose it: without Select the caller gets no value.
    EXPECT_EQ(pickLedgerAccount(shop.dataDir(), 1, true, nullptr), std::nullopt);
}

// The type set before show decides which rows are read. This list sorts ascending by code, the
// opposite of how the other account list opens.
TEST(DeptAcctListForm, TypeRestrictsTheListByCode)
{
    PayablesShop shop;
    ScriptedDialogs dialogs;
    struct Case {
        const char* type;
        QStringList codes;
    };
    for (const Case& c : {Case{"BOTH", {"BANKFEE", "CAR", "FEED", "POWER", "SALES", "STOCK"}},
                          Case{"EXP", {"BANKFEE", "CAR", "FEED", "POWER", "STOCK"}}, Case{"INC", {"SALES"}}}) {
        TDeptAcctListForm list(shop.dataDir());
        list.iCoycode = 1;
        list.sTypeCode = c.type;
        list.show();
        EXPECT_EQ(gridColumn(list.AcctGrid, 0), c.codes) << c.type;
        EXPECT_TRUE(list.SelectButton->isEnabled());
        // Odd rows, counted from one, are sky blue.
        const QAbstractItemModel* m = list.AcctGrid->model();
        // Row index 0 is row one as counted here, so it is coloured. The second row must have no
        // background of its own, which can be checked only where the list has more than one row.
        EXPECT_EQ(m->data(m->index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(166, 202, 240));
        if (c.codes.size() > 1) {
            EXPECT_FALSE(m->data(m->index(1, 0), Qt::BackgroundRole).isValid());
        }
        list.hide();
    }
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// The type is checked again on Select, so an account that slipped into the list is still refused.
TEST(DeptAcctListForm, AccountOfAnotherTypeIsRefusedWithTheMessage)
{
    PayablesShop shop;
    ScriptedDialogs dialogs;
    TDeptAcctListForm list(shop.dataDir());
    list.iCoycode = 1;
    list.show();
    // Set after show on purpose: the rows already include SALES, so the check on Select can be
    // reached.
    list.sTypeCode = "EXP";   // the list was read for both types
    pickRow(list.AcctGrid, "SALES");
    list.SelectButton->click();
    EXPECT_EQ(dialogs.texts(), QStringList{kAccountTypeMismatch});
    // A refusal leaves the list open with nothing chosen, so that another row can be picked.
    EXPECT_FALSE(list.bSelected);
    EXPECT_TRUE(list.isVisible());
    pickRow(list.AcctGrid, "FEED");
    list.SelectButton->click();
    EXPECT_TRUE(list.bSelected);
    // An accepted choice leaves the code in CodeHolder, sets bSelected and closes with Accepted; a
    // caller can read the code from there.
    EXPECT_EQ(list.CodeHolder, "FEED");
    EXPECT_EQ(list.result(), QDialog::Accepted);
}

TEST(DeptAcctListForm, EmptyListThenNewOpensTheListAgain)
{
    PayablesShop shop;
    ScriptedDialogs dialogs;
    TDeptAcctListForm list(shop.dataDir());
    list.iCoycode = 2;
    list.show();
    // The message comes as the list is shown, not at the first attempt to select.
    EXPECT_EQ(dialogs.texts(), QStringList{"No accounts set up for this company"});
    EXPECT_EQ(dialogs.beeps(), 1);
    EXPECT_FALSE(list.SelectButton->isEnabled());
    dialogs.onModal(
        [](QDialog& screen) {
            auto& f = dynamic_cast<TJXCashAccountForm&>(screen);
            EXPECT_EQ(f.iCoyCode, 2);
            f.NewButton->click();
            f.CodeEdit->setText("RATES");
            f.SaveButton->click();
            return int(QDialog::Rejected);
        },
        kAccountScreen);
    // New opens the account screen for the same company, and the list is read again afterwards, so
    // RATES appears without reopening it.
    list.NewButton->click();
    EXPECT_EQ(gridColumn(list.AcctGrid, 0), QStringList{"RATES"});
    list.hide();
}

// The three forms are given the same place, and each must store it under a section of its own, so
// that one form cannot move another.
TEST(AccountForms, EachFormKeepsItsPlaceUnderItsOwnSection)
{
    PayablesShop shop;
    ScriptedDialogs dialogs;
    const QString ini = platform::WindowPlacement().path();
    platform::WindowPlacement store;
    const QRect placed(40, 50, 640, 420);
    {
        // The block ends before the settings are read, so the forms have been hidden and destroyed
        // by then.
        TJXCashAccountForm screen(shop.dataDir());
        screen.iCoyCode = 1;
        TAcctsListForm list(shop.dataDir());
        list.iCoyCode = 1;
        TDeptAcctListForm deptList(shop.dataDir());
        deptList.iCoycode = 1;
        for (QDialog* d : std::initializer_list<QDialog*>{&screen, &list, &deptList}) {
            d->show();
            // Moved after show, so that what gets stored is the new place and not the one the form
            // opened with.
            d->setGeometry(placed);
            d->hide();
        }
    }
    for (const char* section : {"JXCashAccountForm", "AcctsListForm", "DeptAcctListForm"}) {
        // The section is the class name without its leading T. Renaming a section would make a
        // form forget its stored place.
        EXPECT_EQ(store.readText(section, "Width"), "640") << section;
        EXPECT_EQ(store.readText(section, "Height"), "420") << section;
    }
    // Shown again, a form comes back at that size.
    TAcctsListForm again(shop.dataDir());
    again.iCoyCode = 1;
    again.show();
    // This new form was given no size here, so 640 by 420 can come only from the stored section.
    EXPECT_EQ(again.size(), placed.size());
    again.hide();
    EXPECT_TRUE(QFile::exists(ini));
}

// ---- the invoice dialog's account button ---------------------------------

TEST(InvOrderFormAccountButton, ChoosesThroughTheAccountList)
{
    PayablesShop shop;
    brindle::testing::FakeClock clock(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
    ScriptedDialogs dialogs;
    TInvOrderForm form(shop.dataDir(), 1, "ACME", "42", 23000);
    form.InvoiceNoEdit->setText("S-7");
    // The list opened from the invoice dialog allows selection; the chosen code goes to the
    // account field, and its description, with the note on the domestic share, to the label.
    dialogs.onModal(
        [](QDialog& d) {
            auto& list = dynamic_cast<TAcctsListForm&>(d);
            EXPECT_TRUE(list.SelectButton->isEnabled());
            pickRow(list.AcctGrid, "CAR");
            list.SelectButton->click();
            return int(QDialog::Rejected);
        },
        kAcctsList);
    form.AccountButton->click();
    EXPECT_EQ(form.AccountEdit->text(), "CAR");
    EXPECT_EQ(form.AccountLabel->text(), "CAR costs 40 percent is domestic.");
    EXPECT_TRUE(form.SaveButton->isEnabled());

    // The comma expression clicks Close and then returns 0, which is the value of
    // QDialog::Rejected.
    dialogs.onModal([](QDialog& d) { return dynamic_cast<TAcctsListForm&>(d).CloseButton->click(), 0; }, kAcctsList);
    form.AccountButton->click();
    EXPECT_EQ(form.AccountEdit->text(), "CAR") << "closing the list keeps the account";
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

} // namespace account_forms_test
