/*
 * Implements three pick lists, for employees, work types and services, and a screen that maintains
 * the services. Each pick list loads its rows for iCoyCode when shown, and Select copies the code
 * of the current row into a public field before accepting the dialog. The services screen leaves
 * its editing state to a ServiceScreen object: button handlers copy the boxes into it, call it,
 * and then redraw the widgets from it. The service picker can open that screen on top of itself
 * and lists again afterwards. Callers must set iCoyCode before showing a dialog, because titles
 * and rows are read at that point.
 */
#include "customers/forms/JobPickerForms.h"

#include "customers/forms/GridParts.h"
#include "customers/jobs/ServiceScreen.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/WindowPlacement.h"
#include "shell/CompanyControl.h"
#include "shell/forms/FormWidgets.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle::customers {

using forms::CustomerGrid;
using forms::GridColumn;
using forms::RowsModel;
using shell::forms::box;
using shell::forms::button;

namespace {

// A failed lookup gives an empty name, so the title merely ends after its colon and the dialog
// still opens.
QString pickerBusName(int coyCode)
{
    try {
        return shell::CompanyControl(platform::paths().dataDir()).businessName(coyCode);
    } catch (const std::exception&) {
        return {};
    }
}

// Returns the row of the current cell, or -1 when there is none. Callers must test for a negative
// result before indexing, since casting -1 to size_t gives a huge number. The grids show their
// models directly, with no sorting layer between, so a grid row is also the index into rows().
int gridRow(const CustomerGrid* grid)
{
    return grid->currentIndex().isValid() ? grid->currentIndex().row() : -1;
}

void reportPickerError(const std::exception& e)
{
    platform::dialogs().error(QString::fromUtf8(e.what()));
}

// Installs the layout on the dialog: the grid is item 0 and takes the spare height, the button row
// is item 1. The leading stretch pushes the buttons to the right, in the order given. The layout
// is returned so that a caller can insert more between the two.
QVBoxLayout* gridAndButtons(QDialog* d, CustomerGrid* grid, std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    auto* layout = new QVBoxLayout(d);
    layout->addWidget(grid, 1);
    layout->addLayout(row);
    return layout;
}

} // namespace

// ---------------------------------------------------------------- employees

TEmpListForm::TEmpListForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EmpListForm"));
    const std::vector<GridColumn> columns = {{QStringLiteral("Code"), 100, 0}, {QStringLiteral("Name"), 250, 0}};
    EmpGrid = new CustomerGrid(this, columns);
    EmpGrid->setObjectName(QStringLiteral("EmpGrid"));
    // Column 0 shows the code and any other column the name. The empty braces stand for the row
    // colour function, which this list does without.
    model_ = new RowsModel<jobs::Employee>(
        columns, [](const jobs::Employee& e, int col) { return col == 0 ? e.empCode : e.empFullName; }, {}, this);
    EmpGrid->setModel(model_);
    ExitButton = button(this, QStringLiteral("E&xit"), "ExitButton");
    SelectButton = button(this, QStringLiteral("&Select"), "SelectButton");
    gridAndButtons(this, EmpGrid, {SelectButton, ExitButton});
    connect(SelectButton, &QPushButton::clicked, this, &TEmpListForm::SelectButtonClick);
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Runs at each showing, so the same dialog object can be used again. The earlier choice is cleared
// first; leaving with Exit therefore gives the caller an empty CodeHolder and bSelected false.
void TEmpListForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CodeHolder.clear();
    bSelected = false;
    setWindowTitle(QStringLiteral("List/select employees and vehicles for :") + pickerBusName(iCoyCode));
    try {
        // If employees() throws, setRows() is not reached and the model keeps the rows it had. The
        // error is reported and the dialog stays open.
        model_->setRows(jobs::employees(platform::paths().dataDir(), iCoyCode));
    } catch (const std::exception& e) {
        reportPickerError(e);
    }
    if (model_->rowCount() > 0)
        EmpGrid->selectRow(0);
}

// Without a current row nothing happens and the dialog stays open. The result fields are filled
// before accept(), which ends the modal run and lets the caller read them.
void TEmpListForm::SelectButtonClick()
{
    const int row = gridRow(EmpGrid);
    if (row < 0)
        return;
    bSelected = true;
    CodeHolder = model_->rows()[size_t(row)].empCode;
    accept();
}

// ---------------------------------------------------------------- work types

TWorkTypeForm::TWorkTypeForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("WorkTypeForm"));
    setWindowTitle(QStringLiteral("View/Select Work Types"));
    const std::vector<GridColumn> columns = {{QStringLiteral("Code"), 100, 0},
                                             {QStringLiteral("Description"), 250, 0}};
    TypeGrid = new CustomerGrid(this, columns);
    TypeGrid->setObjectName(QStringLiteral("TypeGrid"));
    // The colour follows recNo, not the position in the grid: record 3 gives 3 % 2 = 1 and is
    // blue, record 4 gives 0 and gets an invalid QColor, meaning no colour of its own.
    // Neighbouring rows can share a colour when a record number is skipped.
    model_ = new RowsModel<jobs::WorkType>(
        columns, [](const jobs::WorkType& w, int col) { return col == 0 ? w.typeCode : w.typeDesc; },
        // Odd record numbers sky blue.
        [](const jobs::WorkType& w) { return w.recNo % 2 == 1 ? QColor(166, 202, 240) : QColor(); }, this);
    TypeGrid->setModel(model_);
    SelectButton = button(this, QStringLiteral("Select"), "SelectButton");
    ExitButton = button(this, QStringLiteral("Exit"), "ExitButton");
    gridAndButtons(this, TypeGrid, {SelectButton, ExitButton});
    connect(SelectButton, &QPushButton::clicked, this, &TWorkTypeForm::SelectButtonClick);
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Works like the employee list: clear the old choice, load, then select the first row if there is
// one.
void TWorkTypeForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CodeHolder.clear();
    bSelected = false;
    try {
        model_->setRows(jobs::workTypes(platform::paths().dataDir(), iCoyCode));
    } catch (const std::exception& e) {
        reportPickerError(e);
    }
    if (model_->rowCount() > 0)
        TypeGrid->selectRow(0);
}

void TWorkTypeForm::SelectButtonClick()
{
    const int row = gridRow(TypeGrid);
    if (row < 0)
        return;
    bSelected = true;
    CodeHolder = model_->rows()[size_t(row)].typeCode;
    accept();
}

// ---------------------------------------------------------------- service picker

namespace {

std::vector<GridColumn> servicePickerColumns()
{
    return {{QStringLiteral(" Code"), 100, 0}, {QStringLiteral("Description"), 250, 0}};
}

// Shared by the service picker and the services screen, so a change to the cell text shows in
// both.
QString serviceCell(const jobs::JobService& s, int col)
{
    return col == 0 ? s.servCode : s.servDescr;
}

} // namespace

TListPOSServicesForm::TListPOSServicesForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ListPOSServicesForm"));
    setWindowTitle(QStringLiteral("Select service."));
    ServiceGrid = new CustomerGrid(this, servicePickerColumns());
    ServiceGrid->setObjectName(QStringLiteral("ServiceGrid"));
    // Rows black on green.
    model_ = new RowsModel<jobs::JobService>(servicePickerColumns(), &serviceCell,
                                             [](const jobs::JobService&) { return QColor(Qt::green); }, this);
    ServiceGrid->setModel(model_);
    SelectButton = button(this, QStringLiteral("Select"), "SelectButton");
    CancelButton = button(this, QStringLiteral("Cancel"), "CancelButton");
    NewServiceButton = button(this, QStringLiteral("New service"), "NewServiceButton");
    gridAndButtons(this, ServiceGrid, {NewServiceButton, SelectButton, CancelButton});
    connect(SelectButton, &QPushButton::clicked, this, &TListPOSServicesForm::SelectButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(NewServiceButton, &QPushButton::clicked, this, &TListPOSServicesForm::NewServiceButtonClick);
}

void TListPOSServicesForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    platform::WindowPlacement::keep(*this, QStringLiteral("ListPOSServicesForm"));
    list();
}

// Kept apart from showEvent() because the rows are also read again after the services screen
// closes. The selection then goes back to the first row, not to the service that was just added.
void TListPOSServicesForm::list()
{
    try {
        model_->setRows(jobs::posServices(platform::paths().dataDir(), iCoyCode));
    } catch (const std::exception& e) {
        reportPickerError(e);
    }
    if (model_->rowCount() > 0)
        ServiceGrid->selectRow(0);
}

// Unlike CodeHolder in the other pick lists, sServiceCode is not cleared on showing. After a
// cancel it still holds its former value, so a caller should go by the dialog result.
void TListPOSServicesForm::SelectButtonClick()
{
    const int row = gridRow(ServiceGrid);
    if (row < 0)
        return;
    sServiceCode = model_->rows()[size_t(row)].servCode;
    accept();
}

void TListPOSServicesForm::NewServiceButtonClick()
{
    TPOSServiceForm form(this);
    // Must come before runModal(), because the services screen reads the company when it is shown.
    form.iCoyCode = iCoyCode;
    platform::dialogs().runModal(form);
    // Done whatever way the screen was closed, since services may have been saved or deleted
    // before it was left.
    list();
}

// ---------------------------------------------------------------- services screen

TPOSServiceForm::TPOSServiceForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("POSServiceForm"));
    const std::vector<GridColumn> columns = {{QStringLiteral("Service code"), 120, 0},
                                             {QStringLiteral("Description"), 300, 0}};
    ServiceGrid = new CustomerGrid(this, columns);
    ServiceGrid->setObjectName(QStringLiteral("ServiceGrid"));
    model_ = new RowsModel<jobs::JobService>(columns, &serviceCell, {}, this);
    ServiceGrid->setModel(model_);
    EditPanel = new QGroupBox(QStringLiteral("  Maintain services "), this);
    EditPanel->setObjectName(QStringLiteral("EditPanel"));
    CodeEdit = box(EditPanel, "CodeEdit", jobs::kServiceTable, QStringLiteral("SERVCODE"));
    DescEdit = box(EditPanel, "DescEdit", jobs::kServiceTable, QStringLiteral("SERVDESCR"));
    HasMenuCheck = new QCheckBox(QStringLiteral("Has standard service set up."), EditPanel);
    HasMenuCheck->setObjectName(QStringLiteral("HasMenuCheck"));
    // Display only: showState() sets the tick and the user cannot change it.
    HasMenuCheck->setEnabled(false);
    auto* panel = new QFormLayout(EditPanel);
    panel->addRow(QStringLiteral("Code:"), CodeEdit);
    panel->addRow(QStringLiteral("Description :"), DescEdit);
    panel->addRow(HasMenuCheck);
    BackButton = button(this, QStringLiteral("Back"), "BackButton");
    AddButton = button(this, QStringLiteral("Add F2"), "AddButton");
    EditButton = button(this, QStringLiteral("Edit F3"), "EditButton");
    SaveButton = button(this, QStringLiteral("Save F4"), "SaveButton");
    CancelButton = button(this, QStringLiteral("Cancel F5"), "CancelButton");
    DeleteButton = button(this, QStringLiteral("Delete F6"), "DeleteButton");
    auto* layout = gridAndButtons(this, ServiceGrid,
                                  {AddButton, EditButton, SaveButton, CancelButton, DeleteButton, BackButton});
    // Position 1 lies between the grid at 0 and the button row, which moves to 2.
    layout->insertWidget(1, EditPanel);
    // Lets eventFilter() see the code box lose focus, which is when the code is checked.
    CodeEdit->installEventFilter(this);
    connect(AddButton, &QPushButton::clicked, this, &TPOSServiceForm::AddButtonClick);
    connect(EditButton, &QPushButton::clicked, this, &TPOSServiceForm::EditButtonClick);
    connect(SaveButton, &QPushButton::clicked, this, &TPOSServiceForm::SaveButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TPOSServiceForm::CancelButtonClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TPOSServiceForm::DeleteButtonClick);
    connect(BackButton, &QPushButton::clicked, this, &TPOSServiceForm::reject);
}

TPOSServiceForm::~TPOSServiceForm() = default;

void TPOSServiceForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The set-up below must run once per form. A second pass would replace screen_ and connect the
    // row handler again, so each row change would be handled twice.
    if (bTablesOpen)
        return;
    platform::WindowPlacement::keep(*this, QStringLiteral("POSServiceForm"));
    setWindowTitle(QStringLiteral("Maintain booking reasons for : ") + pickerBusName(iCoyCode));
    screen_ = std::make_unique<jobs::ServiceScreen>(platform::paths().dataDir(), iCoyCode);
    screen_->open();
    bTablesOpen = true;
    refill();
    // Connected after the first refill(), so the initial row selection does not pass through the
    // handler. Row changes are ignored during an edit, which keeps the screen on the record being
    // edited.
    connect(ServiceGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                if (screen_ && screen_->browsing()) {
                    screen_->setCurrent(now.row());
                    showState();
                }
            });
}

void TPOSServiceForm::refill()
{
    model_->setRows(screen_->rows());
    // A negative current() means there is no record to select.
    if (screen_->current() >= 0)
        ServiceGrid->selectRow(screen_->current());
    // Called explicitly because selecting a row that is already current emits no change signal,
    // and the panel and buttons would otherwise stay as they were.
    showState();
}

// Redraws the widgets from screen_. Text typed but not yet copied into screen_ is overwritten, so
// handlers that need it must copy it first.
void TPOSServiceForm::showState()
{
    const bool browsing = screen_->browsing();
    // The panel is hidden only when browsing() is already true, so a focus loss caused by hiding
    // it passes eventFilter() without a code check.
    EditPanel->setVisible(!browsing);
    CodeEdit->setText(screen_->code);
    DescEdit->setText(screen_->description);
    CodeEdit->setEnabled(screen_->codeEnabled());
    HasMenuCheck->setVisible(screen_->hasMenuShown());
    HasMenuCheck->setChecked(screen_->hasMenuShown());
    // The grid is locked along with the buttons during an edit, so the user cannot move to another
    // row halfway.
    for (QWidget* w : std::initializer_list<QWidget*>{BackButton, AddButton, EditButton, DeleteButton, ServiceGrid})
        w->setEnabled(browsing);
    SaveButton->setEnabled(screen_->saveEnabled());
    CancelButton->setEnabled(!browsing);
}

void TPOSServiceForm::AddButtonClick()
{
    screen_->Add();
    showState();
    // Focus comes after showState() because a disabled box cannot take it.
    CodeEdit->setFocus();
}

void TPOSServiceForm::EditButtonClick()
{
    screen_->Edit();
    showState();
    DescEdit->setFocus();
}

// Copies the boxes itself, since F4 saves without moving the focus and the filter may not have
// run. When Save() returns false the panel is left as it is, with the typed text in place, and
// just the Save button is brought up to date.
void TPOSServiceForm::SaveButtonClick()
{
    screen_->code = CodeEdit->text();
    screen_->description = DescEdit->text();
    if (screen_->Save())
        refill();
    else
        SaveButton->setEnabled(screen_->saveEnabled());
}

void TPOSServiceForm::CancelButtonClick()
{
    screen_->Cancel();
    showState();
}

void TPOSServiceForm::DeleteButtonClick()
{
    // A false result leaves the rows and the selection untouched.
    if (screen_->Delete())
        refill();
}

// Checks the code as the user leaves its box during an edit. The text is copied first so that
// codeLeft() and saveEnabled() judge what was typed, and a refused code brings the focus back. The
// event is still handed on, so the box can finish its own focus handling.
bool TPOSServiceForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == CodeEdit && event->type() == QEvent::FocusOut && screen_ && !screen_->browsing()) {
        screen_->code = CodeEdit->text();
        if (!screen_->codeLeft())
            CodeEdit->setFocus();
        SaveButton->setEnabled(screen_->saveEnabled());
    }
    return QDialog::eventFilter(watched, event);
}

// F2, F3 and F6 act only while browsing, F4 and F5 only during an edit; in the other state the key
// is swallowed. The button captions name these keys, so change both together.
void TPOSServiceForm::keyPressEvent(QKeyEvent* event)
{
    const bool browsing = !screen_ || screen_->browsing();
    switch (event->key()) {
    case Qt::Key_F2:
        if (browsing)
            AddButtonClick();
        return;
    case Qt::Key_F3:
        if (browsing)
            EditButtonClick();
        return;
    case Qt::Key_F6:
        if (browsing)
            DeleteButtonClick();
        return;
    case Qt::Key_F4:
        // A key press bypasses the disabled state of the button, so it has to be tested here.
        if (!browsing && SaveButton->isEnabled())
            SaveButtonClick();
        return;
    case Qt::Key_F5:
        if (!browsing)
            CancelButtonClick();
        return;
    default:
        // Needed for Escape, which QDialog turns into a call to reject().
        QDialog::keyPressEvent(event);
    }
}

// The Back button and Escape both end here, so a refusal from canClose() keeps the screen open for
// either.
void TPOSServiceForm::reject()
{
    if (screen_ && !screen_->canClose())
        return;
    QDialog::reject();
}

void TPOSServiceForm::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open. When closing is allowed, QDialog::closeEvent()
    // calls reject() on a visible dialog, so canClose() is asked a second time and should give the
    // same answer.
    if (screen_ && !screen_->canClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace brindle::customers
