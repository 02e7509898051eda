/*
 * Lets the user maintain one company's ledger accounts, or pick one of them from a list. A caller
 * sets the company code before showing a form, because showEvent leads to FormActivate, which does
 * the first read into rows_. The grid models read rows_ directly, so each change of rows_ needs a
 * model reset. In the account screen, mode_ decides which controls work, row_ names the account
 * shown, and showing_ silences the edit handlers while code fills the boxes. The pickers hand back
 * bSelected and CodeHolder, and the account screen hands back bNewAcct.
 */
#include "payables/forms/AccountForms.h"
#include "payables/forms/PayablesScreens.h"

#include "data/DataError.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/WindowPlacement.h"
#include "pos/forms/DocketGrid.h"
#include "shell/CompanyControl.h"
#include "shell/forms/FormWidgets.h"
#include "shell/forms/SettingsPickers.h"
#include "stock/StockValues.h"
#include "stock/forms/StockFormParts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace brindle::payables {

using shell::forms::box;
using shell::forms::button;
using stock::forms::ListGridModel;

namespace {

// An edit box sky blue while it has the focus.
void skyBlueWhileFocused(QLineEdit* edit)
{
    // The :focus selector makes Qt switch the colour by itself, so no focus events are handled.
    // The call replaces any style sheet the edit already had.
    edit->setStyleSheet(QStringLiteral("QLineEdit:focus { background-color: %1; }").arg(stock::kSkyBlue.name()));
}

// The grid's current row, -1 when none.
int accountGridRow(const QTableView* grid)
{
    const QModelIndex at = grid->currentIndex();
    return at.isValid() ? at.row() : -1;
}

// The picker's list read again; an empty one beeps, shows its message and
// disables "Select".
void announceEmptyAccountList(bool empty, QPushButton* select, const QString& message)
{
    if (!empty)
        return;
    platform::dialogs().beep();
    platform::dialogs().error(message);
    select->setEnabled(false);
}

// The company's accounts, or none (after the error box) when the table
// cannot be read.
std::vector<LedgerAccount> readCompanyAccounts(const QString& dataFolder, int coyCode, const QString& typeCode = {})
{
    // A failed read returns the same empty list as a company without accounts. A picker therefore
    // shows this error first and its own empty-list message after it.
    try {
        return LedgerAccounts(dataFolder, coyCode).accounts(typeCode);
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        return {};
    }
}

// Opens the account screen for the company; true when it saved a new
// account.
bool openAccountScreen(const QString& dataFolder, int coyCode, QWidget* owner)
{
    TJXCashAccountForm form(dataFolder, owner);
    // The company must be set before the form is shown, because showing it triggers the read.
    form.iCoyCode = coyCode;
    platform::dialogs().runModal(form);
    // The flag is returned instead of the dialog result, because the Exit button closes the screen
    // with Rejected even after a save.
    return form.bNewAcct;
}

// A picker's layout: the grid over "New" on the left and "Select" and
// "Close" on the right; a double click on a row acts as "Select" while it
// is enabled.
template <typename Picker>
void layOutAccountPicker(Picker* picker, QPushButton* newButton)
{
    // The grid, SelectButton and CloseButton must exist before this is called. Any class with
    // members of those names and a SelectButtonClick method can be passed.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(newButton);
    buttons->addStretch(1);
    buttons->addWidget(picker->SelectButton);
    buttons->addWidget(picker->CloseButton);
    auto* layout = new QVBoxLayout(picker);
    layout->addWidget(picker->AcctGrid, 1);
    layout->addLayout(buttons);
    QObject::connect(picker->AcctGrid, &QTableView::doubleClicked, picker, [picker] {
        // SelectButtonClick does not look at the button's state itself, so this test is what stops
        // a double click from choosing a row when the list was opened for viewing only.
        if (picker->SelectButton->isEnabled())
            picker->SelectButtonClick();
    });
}

} // namespace

// ---- TJXCashAccountForm ---------------------------------------------------

TJXCashAccountForm::TJXCashAccountForm(QString dataFolder, QWidget* parent)
    : QDialog(parent), dataFolder_(std::move(dataFolder))
{
    setObjectName(QStringLiteral("JXCashAccountForm"));
    // The lambdas look into rows_ at the moment the grid paints. The row index is not checked
    // here, so the model has to be reset as soon as rows_ changes size.
    gridModel_ = new ListGridModel(
        {QStringLiteral("Account Code"), QStringLiteral("Type"), QStringLiteral("Description"),
         QStringLiteral("Status")},
        [this] { return int(rows_.size()); },
        [this](int row, int column, int role) -> QVariant {
            if (role != Qt::DisplayRole)
                return {};
            const LedgerAccount& a = rows_[size_t(row)];
            switch (column) {
            case 0:
                return a.acctCode;
            case 1:
                return a.typeCode;
            case 2:
                return a.descr;
            default:   // calculated in browse mode only
                return mode_ == AccountMode::Browse ? accountStatusText(a) : QString();
            }
        },
        this);
    AcctGrid = stock::forms::listGrid(this, "AcctGrid", gridModel_);
    AcctGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    AcctGrid->horizontalHeader()->setStretchLastSection(true);

    CodeEdit = box(this, "CodeEdit", kAccountTable, QStringLiteral("ACCTCODE"));
    skyBlueWhileFocused(CodeEdit);
    CodeLabel = new QLabel(this);
    CodeLabel->setObjectName(QStringLiteral("CodeLabel"));
    CodeButton = button(this, QStringLiteral("..."), "CodeButton");
    IncomeRadio = new QRadioButton(QStringLiteral("Income"), this);
    IncomeRadio->setObjectName(QStringLiteral("IncomeRadio"));
    ExpenseRadio = new QRadioButton(QStringLiteral("Expense"), this);
    ExpenseRadio->setObjectName(QStringLiteral("ExpenseRadio"));
    DescrEdit = box(this, "DescrEdit", kAccountTable, QStringLiteral("DESCR"));
    skyBlueWhileFocused(DescrEdit);
    DeptCodeEdit = box(this, "DeptCodeEdit", QStringLiteral("JXCoy.DBF"), QStringLiteral("DEPTCODE"));
    DeptLabel = new QLabel(this);
    DeptLabel->setObjectName(QStringLiteral("DeptLabel"));
    DeptButton = button(this, QStringLiteral("..."), "DeptButton");
    AffectsTaxCheck = new QCheckBox(QStringLiteral("Affects tax amount"), this);
    AffectsTaxCheck->setObjectName(QStringLiteral("AffectsTaxCheck"));
    ApplyGstCheck = new QCheckBox(QStringLiteral("Apply G.S.T."), this);
    ApplyGstCheck->setObjectName(QStringLiteral("ApplyGstCheck"));
    ActiveCheck = new QCheckBox(QStringLiteral("Active"), this);
    ActiveCheck->setObjectName(QStringLiteral("ActiveCheck"));
    NewButton = button(this, QStringLiteral("&New"), "NewButton");
    EditButton = button(this, QStringLiteral("E&dit"), "EditButton");
    SaveButton = button(this, QStringLiteral("&Save"), "SaveButton");
    CancelButton = button(this, QStringLiteral("&Cancel"), "CancelButton");
    ExitButton = button(this, QStringLiteral("E&xit"), "ExitButton");
    StatusPanel1 = new QLabel(this);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel2 = new QLabel(this);
    StatusPanel2->setObjectName(QStringLiteral("StatusPanel2"));

    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(CodeEdit);
    codeRow->addWidget(CodeButton);
    codeRow->addWidget(CodeLabel, 1);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(IncomeRadio);
    typeRow->addWidget(ExpenseRadio);
    typeRow->addStretch(1);
    auto* deptRow = new QHBoxLayout;
    deptRow->addWidget(DeptCodeEdit);
    deptRow->addWidget(DeptButton);
    deptRow->addWidget(DeptLabel, 1);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Account Code :"), codeRow);
    fields->addRow(QStringLiteral("Type :"), typeRow);
    fields->addRow(QStringLiteral("Description :"), DescrEdit);
    fields->addRow(QStringLiteral("Department :"), deptRow);
    auto* checks = new QHBoxLayout;
    checks->addWidget(AffectsTaxCheck);
    checks->addWidget(ApplyGstCheck);
    checks->addWidget(ActiveCheck);
    checks->addStretch(1);
    fields->addRow(QString(), checks);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {NewButton, EditButton, SaveButton, CancelButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(ExitButton);
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    status->addWidget(StatusPanel1, 1);
    status->addPermanentWidget(StatusPanel2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(AcctGrid, 1);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(status);

    // A view gets a new selection model whenever a model is set on it, so this connection must
    // come after the grid has its model and would be lost if the model were replaced.
    connect(AcctGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TJXCashAccountForm::gridMoved);
    // textChanged also fires when code calls setText. The handlers depend on that for codes coming
    // from the pickers, and on showing_ to ignore the boxes being filled for a row.
    connect(CodeEdit, &QLineEdit::textChanged, this, &TJXCashAccountForm::CodeEditChange);
    connect(DeptCodeEdit, &QLineEdit::textChanged, this, &TJXCashAccountForm::DeptCodeEditChange);
    connect(NewButton, &QPushButton::clicked, this, &TJXCashAccountForm::NewButtonClick);
    connect(EditButton, &QPushButton::clicked, this, &TJXCashAccountForm::EditButtonClick);
    connect(SaveButton, &QPushButton::clicked, this, &TJXCashAccountForm::SaveButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TJXCashAccountForm::CancelButtonClick);
    connect(ExitButton, &QPushButton::clicked, this, &TJXCashAccountForm::ExitButtonClick);
    connect(CodeButton, &QPushButton::clicked, this, &TJXCashAccountForm::CodeButtonClick);
    connect(DeptButton, &QPushButton::clicked, this, &TJXCashAccountForm::DeptButtonClick);
    platform::WindowPlacement::keep(*this, QStringLiteral("JXCashAccountForm"));
    // No rows are loaded yet, so this leaves Edit disabled. FormActivate sets the mode again once
    // the list has been read.
    setMode(AccountMode::Browse);
}

void TJXCashAccountForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Showing the form again must not reread the list, which would move the user back to the first
    // row and overwrite what is being typed.
    if (!bTablesOpen)
        FormActivate();
}

void TJXCashAccountForm::FormActivate()
{
    bTablesOpen = true;
    busName_ = shell::CompanyControl(dataFolder_).businessName(iCoyCode);
    setWindowTitle(QStringLiteral("Ledger accounts belonging to : ") + busName_);
    // The list is read before the mode is set, because setMode enables Edit only when there is a
    // current account.
    readList(std::nullopt);
    setMode(AccountMode::Browse);
    StatusPanel2->setText(QLocale::c().toString(platform::appClock().today(), QStringLiteral("d MMMM yyyy")));
}

const LedgerAccount* TJXCashAccountForm::current() const
{
    // The pointer leads into rows_, so it is valid only until the next readList. Copy what is
    // needed before calling anything that rereads the list.
    return row_ >= 0 && size_t(row_) < rows_.size() ? &rows_[size_t(row_)] : nullptr;
}

void TJXCashAccountForm::readList(std::optional<uint32_t> showRecNo)
{
    // The assignment happens after the read returns, so while an error box is open the grid still
    // paints the old rows. The reset must follow at once.
    rows_ = readCompanyAccounts(dataFolder_, iCoyCode);
    gridModel_->reset();
    // The first row is the fallback when no record is asked for or the record is not in the list.
    // An empty list gives -1, for which current() returns null.
    row_ = rows_.empty() ? -1 : 0;
    // The row is found by record number, not by its former position, as a save can change where it
    // stands. With record numbers 5, 12 and 9 in the list, asking for 9 sets row_ to 2.
    if (showRecNo)
        for (size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].recNo == *showRecNo)
                row_ = int(i);
    stock::forms::showGridRow(AcctGrid, row_);
    showRow();
}

void TJXCashAccountForm::gridMoved()
{
    // setMode resets the grid and selects the row again, which can raise this signal. Without the
    // test, showRow would then overwrite the boxes just cleared for a new account.
    if (mode_ != AccountMode::Browse)
        return;
    row_ = accountGridRow(AcctGrid);
    showRow();
}

void TJXCashAccountForm::showRow()
{
    // Filling the code and department boxes fires their change handlers. The flag keeps them from
    // searching the list or looking up the department a second time.
    showing_ = true;
    const LedgerAccount* a = current();
    CodeEdit->setText(a ? a->acctCode : QString());
    CodeLabel->clear();
    (a && a->expense() ? ExpenseRadio : IncomeRadio)->setChecked(true);
    DescrEdit->setText(a ? a->descr : QString());
    // Only the stored value 1 ticks a box. Any other value, or no current account, leaves it
    // clear.
    AffectsTaxCheck->setChecked(a && a->inclPl == 1);
    ApplyGstCheck->setChecked(a && a->gstApplies == 1);
    ActiveCheck->setChecked(a && a->actActive == 1);
    // The account stores a link code, which is translated into the department code and label
    // shown. A failed lookup puts its message in the label, so moving through the grid raises no
    // error box for each row.
    DepartmentShown dept;
    if (a) {
        try {
            dept = departmentOfLink(dataFolder_, iCoyCode, a->linkCode);
        } catch (const data::DataError& e) {
            dept.label = QString::fromStdString(e.what());
        }
    }
    DeptCodeEdit->setText(dept.deptCode);
    DeptLabel->setText(dept.label);
    showing_ = false;
}

void TJXCashAccountForm::setMode(AccountMode mode)
{
    // The mode is stored before anything else, because the grid's Status column and the handlers
    // triggered below read mode_.
    mode_ = mode;
    const bool browse = mode == AccountMode::Browse;
    EditButton->setEnabled(browse && current());
    ExitButton->setEnabled(browse);
    NewButton->setEnabled(browse);
    // The grid is locked outside browse mode, so row_ keeps naming the account being edited, or
    // the one to return to after cancelling a new account.
    AcctGrid->setEnabled(browse);
    CancelButton->setEnabled(!browse);
    // Editing can be saved at once, as the code cannot change. When adding, Save starts disabled
    // and CodeEditChange decides.
    SaveButton->setEnabled(mode == AccountMode::Editing);
    CodeEdit->setEnabled(mode == AccountMode::Adding);
    for (QWidget* w : std::initializer_list<QWidget*>{IncomeRadio, ExpenseRadio, DescrEdit, AffectsTaxCheck,
                                                      ApplyGstCheck, ActiveCheck})
        w->setEnabled(!browse);
    StatusPanel1->setText(accountModeStatus(mode));
    gridModel_->reset();   // "Status" is shown in browse mode only
    // Resetting the model clears the grid's current row, so it has to be selected again.
    stock::forms::showGridRow(AcctGrid, row_);
    // NewButtonClick clears the code box with the handler silenced, so the check of the empty code
    // has to be run here by hand.
    if (mode == AccountMode::Adding)
        CodeEditChange();
}

void TJXCashAccountForm::NewButtonClick()
{
    if (mode_ != AccountMode::Browse)
        return;
    // The department and "Apply G.S.T." keep what the last row showed.
    showing_ = true;
    // The form is still in browse mode here, so without the flag clearing the code would start a
    // search of the list for an empty code.
    CodeEdit->clear();
    DescrEdit->clear();
    showing_ = false;
    IncomeRadio->setChecked(true);
    ActiveCheck->setChecked(true);
    AffectsTaxCheck->setChecked(true);
    setMode(AccountMode::Adding);
    CodeEdit->setFocus();
}

void TJXCashAccountForm::EditButtonClick()
{
    const LedgerAccount* a = current();
    if (mode_ != AccountMode::Browse || !a)
        return;
    // This is the text that DeptCodeEditChange puts back if the account turns out to have
    // transactions.
    deptAtEdit_ = DeptCodeEdit->text();
    try {
        // The lookup is made once as editing starts, and its answer is used for every later change
        // to the department box. If it fails, the form stays in browse mode.
        editHasTransactions_ = LedgerAccounts(dataFolder_, iCoyCode).hasTransactions(a->acctCode);
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        return;
    }
    setMode(AccountMode::Editing);
    DescrEdit->setFocus();
}

void TJXCashAccountForm::CodeEditChange()
{
    if (showing_)
        return;
    // The code box is disabled in this mode, so a change here comes from setText in
    // CodeButtonClick.
    if (mode_ == AccountMode::Browse) {
        // A code from the account picker: the grid moves to that account.
        const QString code = CodeEdit->text().trimmed();
        for (size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].acctCode == code) {
                row_ = int(i);
                stock::forms::showGridRow(AcctGrid, row_);
                // Sets the code box again, but under showing_, so this handler does not run a
                // second time in full.
                showRow();
                return;
            }
        return;
    }
    if (mode_ != AccountMode::Adding)
        return;
    // The check runs on each change of the text. A failed read counts as a refusal, so Save stays
    // off while the code cannot be checked.
    QString refusal;
    try {
        refusal = LedgerAccounts(dataFolder_, iCoyCode).codeRefusal(CodeEdit->text());
    } catch (const data::DataError& e) {
        refusal = QString::fromStdString(e.what());
    }
    // Only a duplicate is explained beside the box. Other refusals just keep Save disabled, so a
    // half-typed code brings up no message.
    CodeLabel->setText(refusal == kDuplicateAccount ? refusal : QString());
    SaveButton->setEnabled(refusal.isEmpty());
}

void TJXCashAccountForm::DeptCodeEditChange()
{
    if (showing_)
        return;
    // Comparing with the starting text means that setting the same code again is not refused. If
    // editing began with "10" and the user types a 5 after it, "105" differs and the box goes back
    // to "10".
    if (mode_ == AccountMode::Editing && editHasTransactions_ && DeptCodeEdit->text() != deptAtEdit_) {
        platform::dialogs().beep();
        platform::dialogs().error(kDepartmentLocked);
        // Blocking the signal keeps the restored text from running this handler again. The label
        // was not touched, so it still belongs to the restored code.
        const QSignalBlocker quiet(DeptCodeEdit);
        DeptCodeEdit->setText(deptAtEdit_);
        return;
    }
    try {
        const DepartmentShown d = departmentOfCode(dataFolder_, iCoyCode, DeptCodeEdit->text());
        DeptLabel->setText(d.label);
    } catch (const data::DataError& e) {
        DeptLabel->setText(QString::fromStdString(e.what()));
    }
}

void TJXCashAccountForm::SaveButtonClick()
{
    // In adding mode the button's state holds the result of the last code check, so a direct call
    // to this method is held to the same check as a click.
    if (mode_ == AccountMode::Browse || !SaveButton->isEnabled())
        return;
    const bool adding = mode_ == AccountMode::Adding;
    AccountDraft draft;
    draft.acctCode = CodeEdit->text();
    draft.expense = ExpenseRadio->isChecked();
    draft.descr = DescrEdit->text();
    draft.deptCode = DeptCodeEdit->text();
    draft.affectsTax = AffectsTaxCheck->isChecked();
    draft.applyGst = ApplyGstCheck->isChecked();
    draft.active = ActiveCheck->isChecked();
    // An empty value tells save that this is a new account. Otherwise the record number is copied
    // now, before readList replaces the rows that current() points into.
    std::optional<uint32_t> editing;
    if (!adding && current())
        editing = current()->recNo;
    AccountSave saved;
    try {
        saved = LedgerAccounts(dataFolder_, iCoyCode).save(draft, editing);
    } catch (const data::DataError& e) {
        // Nothing was stored: the user may correct and save again, or cancel.
        platform::dialogs().error(QString::fromStdString(e.what()));
        return;
    }
    // Testing stored as well as the refusal guarantees that saved.stored can be dereferenced
    // below.
    if (!saved.refusal.isEmpty() || !saved.stored) {
        platform::dialogs().beep();
        platform::dialogs().warning(saved.refusal);
        // The code was acceptable at the last keystroke but is taken now. Running the check again
        // shows the warning beside the box and disables Save until the code is changed.
        if (saved.refusal == kDuplicateAccount)
            CodeEditChange();
        return;
    }
    if (adding)
        bNewAcct = true;
    // Browse mode must be in force before the list is read, or gridMoved would ignore the row
    // selected by readList. The full setMode waits until row_ is known, as Edit depends on it.
    mode_ = AccountMode::Browse;
    readList(saved.stored->recNo);
    setMode(AccountMode::Browse);
}

void TJXCashAccountForm::CancelButtonClick()
{
    if (mode_ == AccountMode::Browse)
        return;
    mode_ = AccountMode::Browse;
    setMode(AccountMode::Browse);
    // row_ and rows_ were left alone while adding or editing, so showing the row again discards
    // everything typed and restores the stored values.
    showRow();
}

void TJXCashAccountForm::ExitButtonClick()
{
    done(QDialog::Rejected);
}

void TJXCashAccountForm::done(int result)
{
    // Qt sends Escape and the window's close button through reject, which ends in done. Refusing
    // here therefore covers those as well as the Exit button.
    if (mode_ != AccountMode::Browse) {
        platform::dialogs().beep();
        platform::dialogs().warning(kSaveOrCancelFirst);
        return;
    }
    QDialog::done(result);
}

void TJXCashAccountForm::CodeButtonClick()
{
    TDeptAcctListForm picker(dataFolder_, this);
    picker.iCoycode = iCoyCode;
    // Accounts of both types are wanted here, since this screen maintains income and expense
    // accounts alike.
    picker.sTypeCode = kAnyAccountType;
    picker.sLinkCode.clear();
    // With New hidden, the picker cannot open a second account screen on top of this one.
    picker.NewButton->setVisible(false);
    picker.setWindowTitle(QStringLiteral("Select/View accounts of ") + busName_);
    // While adding or editing, the list can be viewed but not chosen from, so a picked code cannot
    // replace the one in the box. FormActivate leaves an already disabled button as it is.
    picker.SelectButton->setEnabled(mode_ == AccountMode::Browse);
    if (platform::dialogs().runModal(picker) == QDialog::Accepted && picker.bSelected)
        CodeEdit->setText(picker.CodeHolder);
}

void TJXCashAccountForm::DeptButtonClick()
{
    shell::TDeptViewForm picker(this);
    picker.iCoyCode = iCoyCode;
    // Setting the text runs DeptCodeEditChange, so a picked department gets the same label lookup
    // and the same transaction lock as a typed one.
    if (platform::dialogs().runModal(picker) == QDialog::Accepted && picker.bSelected)
        DeptCodeEdit->setText(picker.CodeHolder);
}

// ---- TAcctsListForm -------------------------------------------------------

TAcctsListForm::TAcctsListForm(QString dataFolder, QWidget* parent)
    : QDialog(parent), dataFolder_(std::move(dataFolder))
{
    setObjectName(QStringLiteral("AcctsListForm"));
    setWindowTitle(QStringLiteral("View/Select Ledger Accounts"));
    gridModel_ = new ListGridModel(
        {QStringLiteral("Account No."), QStringLiteral("Description"), QStringLiteral("Account Type")},
        [this] { return int(rows_.size()); },
        [this](int row, int column, int role) -> QVariant {
            if (role != Qt::DisplayRole)
                return {};
            const LedgerAccount& a = rows_[size_t(row)];
            return column == 0 ? a.acctCode : column == 1 ? a.descr : a.typeCode;
        },
        this);
    AcctGrid = stock::forms::listGrid(this, "AcctGrid", gridModel_);
    AcctGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // resizeEvent passes these same two widths to shareSpareWidth, so change them in both places.
    AcctGrid->setColumnWidth(0, 50);
    AcctGrid->setColumnWidth(1, 250);
    SelectButton = button(this, QStringLiteral("Select"), "SelectButton");
    CloseButton = button(this, QStringLiteral("Close"), "CloseButton");
    NewAcctButton = button(this, QStringLiteral("New Acct."), "NewAcctButton");
    layOutAccountPicker(this, NewAcctButton);
    connect(AcctGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TAcctsListForm::TitleClick);
    connect(SelectButton, &QPushButton::clicked, this, &TAcctsListForm::SelectButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &TAcctsListForm::CloseButtonClick);
    connect(NewAcctButton, &QPushButton::clicked, this, &TAcctsListForm::NewAcctButtonClick);
    platform::WindowPlacement::keep(*this, QStringLiteral("AcctsListForm"));
}

void TAcctsListForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // This runs at every showing, unlike in the account screen, so a picker shown again starts
    // with no choice and a newly read list.
    FormActivate();
}

void TAcctsListForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    pos::forms::shareSpareWidth(AcctGrid, {{0, 50}, {1, 250}});
}

void TAcctsListForm::FormActivate()
{
    bSelected = false;
    CodeHolder.clear();
    // The grid's bold title is separate from order_, so it has to be cleared along with it.
    order_.reset();
    gridModel_->setBoldTitle(-1);
    runList();
    announceEmptyAccountList(rows_.empty(), SelectButton, kNoLedgerAccounts);
}

void TAcctsListForm::runList()
{
    // Each call reads the table again and sorts a new copy, so a change of order also picks up
    // accounts added meanwhile and returns to the first row.
    rows_ = order_.sorted(readCompanyAccounts(dataFolder_, iCoyCode));
    gridModel_->reset();
    stock::forms::showGridRow(AcctGrid, rows_.empty() ? -1 : 0);
}

void TAcctsListForm::TitleClick(int column)
{
    // The column number is cast to AccountListColumn below, so the enum must follow the grid's
    // column order and a number outside it has to be turned away first.
    if (column < 0 || column > int(AccountListColumn::Type))
        return;
    // A false result means the order did not change, so the read is skipped. The bold title is set
    // in either case from what order_ reports, with -1 for none.
    if (order_.titleClick(AccountListColumn(column)))
        runList();
    gridModel_->setBoldTitle(order_.boldTitle() ? int(*order_.boldTitle()) : -1);
}

void TAcctsListForm::SelectButtonClick()
{
    const int row = accountGridRow(AcctGrid);
    // An empty list has no current row, so the picker stays open and bSelected remains false.
    if (row < 0 || size_t(row) >= rows_.size())
        return;
    bSelected = true;
    CodeHolder = rows_[size_t(row)].acctCode;
    accept();
}

void TAcctsListForm::CloseButtonClick()
{
    reject();
}

void TAcctsListForm::NewAcctButtonClick()
{
    // runList keeps the order the user has chosen, where FormActivate would reset it.
    if (openAccountScreen(dataFolder_, iCoyCode, this))
        runList();
}

// ---- TDeptAcctListForm ----------------------------------------------------

TDeptAcctListForm::TDeptAcctListForm(QString dataFolder, QWidget* parent)
    : QDialog(parent), dataFolder_(std::move(dataFolder))
{
    setObjectName(QStringLiteral("DeptAcctListForm"));
    gridModel_ = new ListGridModel(
        {QStringLiteral("Account No."), QStringLiteral("Description")}, [this] { return int(rows_.size()); },
        [this](int row, int column, int role) -> QVariant {
            // The test on the zero-based row colours rows 0, 2 and 4, which the user sees as the
            // first, third and fifth.
            if (role == Qt::BackgroundRole)
                return row % 2 == 0 ? QVariant(stock::kSkyBlue) : QVariant();   // the odd rows, counted from 1
            if (role != Qt::DisplayRole)
                return {};
            const LedgerAccount& a = rows_[size_t(row)];
            return column == 0 ? a.acctCode : a.descr;
        },
        this);
    AcctGrid = stock::forms::listGrid(this, "AcctGrid", gridModel_);
    AcctGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    AcctGrid->horizontalHeader()->setStretchLastSection(true);
    SelectButton = button(this, QStringLiteral("Select"), "SelectButton");
    NewButton = button(this, QStringLiteral("New"), "NewButton");
    CloseButton = button(this, QStringLiteral("Close"), "CloseButton");
    layOutAccountPicker(this, NewButton);
    connect(SelectButton, &QPushButton::clicked, this, &TDeptAcctListForm::SelectButtonClick);
    connect(NewButton, &QPushButton::clicked, this, &TDeptAcctListForm::NewButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &TDeptAcctListForm::CloseButtonClick);
    platform::WindowPlacement::keep(*this, QStringLiteral("DeptAcctListForm"));
}

void TDeptAcctListForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TDeptAcctListForm::FormActivate()
{
    CodeHolder.clear();
    bSelected = false;
    // kAnyAccountType is a marker for the form, not a type to search for, so it is turned into the
    // empty type code that readCompanyAccounts also uses by default.
    std::vector<LedgerAccount> rows =
        readCompanyAccounts(dataFolder_, iCoycode, sTypeCode == kAnyAccountType ? QString() : sTypeCode);
    // A new order object is made for each read. Reusing one would count this as a second click on
    // the same title and flip the direction.
    AccountListOrder byCode;
    byCode.titleClick(AccountListColumn::Code);   // ascending by code
    rows_ = byCode.sorted(std::move(rows));
    gridModel_->reset();
    stock::forms::showGridRow(AcctGrid, rows_.empty() ? -1 : 0);
    announceEmptyAccountList(rows_.empty(), SelectButton, kNoCompanyAccounts);
}

void TDeptAcctListForm::SelectButtonClick()
{
    const int row = accountGridRow(AcctGrid);
    if (row < 0 || size_t(row) >= rows_.size())
        return;
    const LedgerAccount& a = rows_[size_t(row)];
    // The type is checked again at the moment of choosing. A refusal leaves the picker open with
    // bSelected still false, so the user can take another row.
    if (const QString refusal = accountTypeRefusal(sTypeCode, a); !refusal.isEmpty()) {
        platform::dialogs().showMessage(refusal);
        return;
    }
    bSelected = true;
    // The code is copied out, so the caller can still read it after the dialog has closed.
    CodeHolder = a.acctCode;
    accept();
}

void TDeptAcctListForm::NewButtonClick()
{
    if (openAccountScreen(dataFolder_, iCoycode, this))
        FormActivate();
}

void TDeptAcctListForm::CloseButtonClick()
{
    reject();
}

// ---- the picker other screens open ----------------------------------------

std::optional<QString> pickLedgerAccount(const QString& dataFolder, int coyCode, bool selectEnabled, QWidget* owner)
{
    TAcctsListForm picker(dataFolder, owner);
    picker.iCoyCode = coyCode;
    picker.sTranType = kExpenseType;
    // With false the list serves for viewing only, and the result is then empty. The button is set
    // before the form is shown, and FormActivate does not enable it.
    picker.SelectButton->setEnabled(selectEnabled);
    // Both tests are needed to tell a real choice from a closed dialog. Closing without a choice
    // gives nullopt, which is distinct from an account code that is empty.
    if (platform::dialogs().runModal(picker) == QDialog::Accepted && picker.bSelected)
        return picker.CodeHolder;
    return std::nullopt;
}

} // namespace brindle::payables
