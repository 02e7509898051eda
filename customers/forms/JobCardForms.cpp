/*
 * Drives two dialogs from rule objects: TListJobsForm shows the rows of a JobList, and
 * TVUXJobsForm edits the boxes of a JobCardScreen. In the card form, toScreen() copies the widgets
 * into the boxes before a step that needs what was typed, the screen object acts, and fromScreen()
 * copies the boxes back and sets which controls are live. Callers assign the public fields before
 * showing a form, because the first showEvent() builds the rule objects from them. The list
 * returns its choice in sCliJobNo, which the card form uses to move to that job.
 */
#include "customers/forms/JobCardForms.h"

#include "customers/CustomerContext.h"
#include "customers/CustomerScreens.h"
#include "customers/forms/ClientListForm.h"
#include "customers/forms/ClientRecordForms.h"
#include "customers/forms/ContactForms.h"
#include "customers/forms/GridParts.h"
#include "customers/forms/JobPickerForms.h"
#include "customers/forms/JobSheetForm.h"
#include "customers/jobs/JobCardScreen.h"
#include "customers/jobs/JobList.h"
#include "labels/forms/LabelPrinterForm.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/WindowPlacement.h"
#include "shell/forms/FormWidgets.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

namespace brindle::customers {

using forms::CustomerGrid;
using forms::GridColumn;
using forms::RowsModel;
using forms::RowsModelOver;
using jobs::JobCardScreen;
using platform::dialogs;
using shell::forms::box;
using shell::forms::button;

// ---------------------------------------------------------------- job list

namespace {

// Used for both the grid and its model, so widths and titles stay in step. The order must match
// the column numbers in jobListCell(). Job Card and Description have a minimum equal to their
// width, so fitting never takes them below 100 and 250.
std::vector<GridColumn> jobListColumns()
{
    return {{QStringLiteral("Name"), 180, 0},         {QStringLiteral("Job Card"), 100, 100},
            {QStringLiteral("Bar code"), 120, 0},     {QStringLiteral("Description"), 250, 250},
            {QStringLiteral("Date opened"), 90, 0},   {QStringLiteral("Planned finish"), 90, 0}};
}

// Column numbers follow jobListColumns(), with the default branch serving column 5, the planned
// finish. An invalid QDate formats as an empty string, so a job without a date shows a blank cell.
QString jobListCell(const jobs::JobRow& r, int col)
{
    switch (col) {
    case 0: return r.fullName;
    case 1: return r.jobNo;
    case 2: return r.cliJobNo;
    case 3: return r.desc;
    case 4: return r.startDate.toString(QStringLiteral("dd/MM/yyyy"));
    default: return r.endDate.toString(QStringLiteral("dd/MM/yyyy"));
    }
}

} // namespace

// Builds widgets and connections without reading any jobs. list_ stays null until showEvent(),
// which is why the handlers test it first.
TListJobsForm::TListJobsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ListJobsForm"));
    CodeSrchEdit = box(this, "CodeSrchEdit");
    LNameSrchEdit = box(this, "LNameSrchEdit");
    BarCodeSrchEdit = box(this, "BarCodeSrchEdit");
    JobGrid = new CustomerGrid(this, jobListColumns());
    JobGrid->setObjectName(QStringLiteral("JobGrid"));
    // A closed job white on red (the text colour is the model's black).
    model_ = new RowsModelOver<jobs::JobRow, jobs::ShownJobs>(jobListColumns(), &jobListCell,
                                         [](const jobs::JobRow& r) { return r.closed() ? QColor(Qt::red) : QColor(); },
                                         this);
    // A search's rows a page at a time, the next as the grid scrolls.
    model_->setMore([this] { return list_ && list_->canFetchMore(); },
                    [this] {
                        // The view calls this while scrolling, so an exception is reported here
                        // and not let out into Qt. The rows held at that point are returned either
                        // way; if there are no more than the model already shows, it inserts
                        // nothing. list_ needs no test because canFetchMore() has already required
                        // it.
                        try {
                            list_->fetchMore();
                        } catch (const std::exception& e) {
                            dialogs().error(QString::fromUtf8(e.what()));
                        }
                        return list_->rows();
                    });
    JobGrid->setModel(model_);
    ExitButton = button(this, QStringLiteral("Exit"), "ExitButton");
    SelectButton = button(this, QStringLiteral("Select"), "SelectButton");
    NewJobButton = button(this, QStringLiteral("New Job"), "NewJobButton");
    auto* legend = new QLabel(QStringLiteral("Job card is closed"), this);
    legend->setStyleSheet(QStringLiteral("color: red"));
    auto* search = new QFormLayout;
    search->addRow(QStringLiteral("Search Customer Code"), CodeSrchEdit);
    search->addRow(QStringLiteral("Search Last Name"), LNameSrchEdit);
    search->addRow(QStringLiteral("Search bar code :"), BarCodeSrchEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(legend);
    buttons->addStretch();
    buttons->addWidget(NewJobButton);
    buttons->addWidget(SelectButton);
    buttons->addWidget(ExitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(JobGrid, 1);
    layout->addLayout(buttons);
    const struct {
        QLineEdit* edit;
        jobs::JobSearch box;
    } searches[] = {{CodeSrchEdit, jobs::JobSearch::CustomerCode},
                    {LNameSrchEdit, jobs::JobSearch::LastName},
                    {BarCodeSrchEdit, jobs::JobSearch::BarCode}};
    for (const auto& s : searches) {
        // Lets eventFilter() see a box receive focus, which QLineEdit has no signal for.
        s.edit->installEventFilter(this);
        // s is captured by value because the searches array is gone by the time the signal fires.
        connect(s.edit, &QLineEdit::textChanged, this, [this, s](const QString& text) {
            if (!list_)
                return;
            // One search applies at a time, so typing in one box empties the other two. Emptying a
            // box leaves the others alone and runs its own search with the blank text.
            if (!text.trimmed().isEmpty()) {
                for (QLineEdit* other : {CodeSrchEdit, LNameSrchEdit, BarCodeSrchEdit}) {
                    if (other != s.edit) {
                        // Without the blocker, clear() would emit textChanged and run the other
                        // box's search with blank text. With "SM" in the code box, typing "B" as a
                        // last name empties the code box silently and searches once, for "B".
                        const QSignalBlocker quiet(other);
                        other->clear();
                    }
                }
            }
            try {
                list_->search(s.box, text);
            } catch (const std::exception& e) {
                dialogs().error(QString::fromUtf8(e.what()));
            }
            // Runs after a failed search too, so the grid matches whatever the list now holds.
            refill();
        });
    }
    connect(SelectButton, &QPushButton::clicked, this, &TListJobsForm::SelectButtonClick);
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::reject);
    // A click on the row that is already current changes no row, so it needs its own connection
    // beside the one made in showEvent().
    connect(JobGrid, &QTableView::clicked, this, [this] { guardSelect(); });
}

TListJobsForm::~TListJobsForm() = default;

void TListJobsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (list_)
        return;
    platform::WindowPlacement::keep(*this, QStringLiteral("ListJobsForm"));
    // Remembers the caller's wish before refill() reaches guardSelect(), which overwrites the
    // button's state. If the caller disabled Select, it stays disabled whatever row is current.
    selectWanted_ = SelectButton->isEnabled();
    try {
        // The rows and the book come first because the list is constructed from both, and all
        // three are kept as members for the life of the form.
        rows_ = std::make_unique<jobs::JobRows>(platform::paths().dataDir(), iCoyCode);
        book_ = std::make_unique<jobs::JobBook>(platform::paths().dataDir(), iCoyCode);
        list_ = std::make_unique<jobs::JobList>(*rows_, *book_, sClientCoy);
        setWindowTitle(list_->caption());
        list_->activate();
    } catch (const std::exception& e) {
        dialogs().error(QString::fromUtf8(e.what()));
    }
    refill();
    // Arrow keys move the current row without a click, so this connection keeps Select right for
    // the keyboard. It has to follow setModel(), which gives the view a new selection model.
    connect(JobGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { guardSelect(); });
}

// Shows an empty set when the list could not be built. The first row is selected so that Select
// has a target, and guardSelect() is called directly because an empty grid may report no row
// change.
void TListJobsForm::refill()
{
    model_->setRows(list_ ? list_->rows() : jobs::ShownJobs{});
    if (model_->rowCount() > 0)
        JobGrid->selectRow(0);
    guardSelect();
}

void TListJobsForm::guardSelect()
{
    // -1 stands for no current row, and the list's own rule is asked about it like any other
    // number.
    const int row = JobGrid->currentIndex().isValid() ? JobGrid->currentIndex().row() : -1;
    SelectButton->setEnabled(selectWanted_ && list_ && list_->selectEnabled(row));
}

void TListJobsForm::SelectButtonClick()
{
    if (!list_ || !JobGrid->currentIndex().isValid())
        return;
    // The choice is copied to sCliJobNo before accept(), because the caller reads it as soon as
    // the modal run returns.
    list_->select(JobGrid->currentIndex().row());
    sCliJobNo = list_->sCliJobNo;
    accept();
}

// The clear() here is not blocked, so if the last-name box held text, its handler searches with
// blank text and refills the grid. The event is then passed on, since the code box still needs it
// to take the focus.
bool TListJobsForm::eventFilter(QObject* watched, QEvent* event)
{
    // Entering the customer-code box empties the last-name box.
    if (watched == CodeSrchEdit && event->type() == QEvent::FocusIn)
        LNameSrchEdit->clear();
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- job card screen

namespace {

// The third argument picks the overload: a number such as 15 for BudgetEdit gives a width, while a
// string such as "DESC" names a column.
QLineEdit* jobBox(QWidget* parent, const char* name, int width)
{
    return box(parent, name, width);
}

// A box bound to a column of the job row.
QLineEdit* jobBox(QWidget* parent, const char* name, const char* column)
{
    return box(parent, name, jobs::kJobTable, QLatin1String(column));
}

QPushButton* pickButton(QWidget* parent, const char* name)
{
    QPushButton* b = button(parent, QStringLiteral("..."), name);
    b->setMaximumWidth(30);
    return b;
}

} // namespace

// Creates the widgets and connections only; the data arrives in showEvent(). Parents matter here,
// because children of JobGroup are enabled and disabled along with it.
TVUXJobsForm::TVUXJobsForm(QWidget* parent) : QDialog(parent)
{
    namespace w = jobs::jobwidth;
    setObjectName(QStringLiteral("VUXJobsForm"));
    // The customer group.
    auto* custGroup = new QGroupBox(QStringLiteral("  Customer "), this);
    CustCodeEdit = box(custGroup, "CustCodeEdit", 20);
    CustPickButton = pickButton(custGroup, "CustPickButton");
    CustNameLabel = new QLabel(custGroup);
    CustNameLabel->setObjectName(QStringLiteral("CustNameLabel"));
    CustFirstButton = button(custGroup, QStringLiteral("|<"), "CustFirstButton");
    CustPriorButton = button(custGroup, QStringLiteral("<"), "CustPriorButton");
    CustNextButton = button(custGroup, QStringLiteral(">"), "CustNextButton");
    CustLastButton = button(custGroup, QStringLiteral(">|"), "CustLastButton");
    NewCustButton = button(custGroup, QStringLiteral("New"), "NewCustButton");
    auto* cust = new QGridLayout(custGroup);
    cust->addWidget(new QLabel(QStringLiteral("Code :"), custGroup), 0, 0);
    CustCodeEdit->setAccessibleName(QStringLiteral("Customer code"));
    cust->addWidget(CustCodeEdit, 0, 1);
    cust->addWidget(CustPickButton, 0, 2);
    cust->addWidget(new QLabel(QStringLiteral("Name :"), custGroup), 1, 0);
    cust->addWidget(CustNameLabel, 1, 1, 1, 2);
    auto* custNav = new QHBoxLayout;
    for (QPushButton* b : {CustFirstButton, CustPriorButton, CustNextButton, CustLastButton, NewCustButton})
        custNav->addWidget(b);
    cust->addLayout(custNav, 2, 0, 1, 3);

    // The job card group.
    JobGroup = new QGroupBox(QStringLiteral("  Job card  "), this);
    JobGroup->setObjectName(QStringLiteral("JobGroup"));
    QWidget* g = JobGroup;
    JobNoEdit = jobBox(g, "JobNoEdit", w::kJobNo + 5);
    BarCodeEdit = jobBox(g, "BarCodeEdit", "CLIJOBNO");
    GenerateButton = button(g, QStringLiteral("Generate bar code"), "GenerateButton");
    DescEdit = jobBox(g, "DescEdit", "DESC");
    PriorityBox = new QComboBox(g);
    PriorityBox->setObjectName(QStringLiteral("PriorityBox"));
    // The order carries meaning, since the index is copied to and from the job's priority: Low is
    // 0, Medium 1 and High 2. Inserting or reordering items would change how existing jobs read.
    PriorityBox->addItems({QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High")});
    RegoEdit = jobBox(g, "RegoEdit", "REGIOID");
    BayEdit = new QSpinBox(g);
    BayEdit->setObjectName(QStringLiteral("BayEdit"));
    // A QSpinBox defaults to 0 to 99 and clamps what it is given. With that range, a job in bay
    // 150 would show 99, and the next toScreen() would write 99 back.
    BayEdit->setRange(INT_MIN, INT_MAX);
    ServiceEdit = jobBox(g, "ServiceEdit", "REASON");
    ServicePickButton = pickButton(g, "ServicePickButton");
    ServiceLabel = new QLabel(g);
    EmpEdit = jobBox(g, "EmpEdit", "EMPCODE");
    EmpPickButton = pickButton(g, "EmpPickButton");
    EmpLabel = new QLabel(g);
    // The checker and tester boxes take employee codes, so they are bound to EMPCODE in the
    // employee table and not to a job column.
    CheckEdit = box(g, "CheckEdit", jobs::kEmployeeTable, QStringLiteral("EMPCODE"));
    CheckPickButton = pickButton(g, "CheckPickButton");
    CheckLabel = new QLabel(g);
    TestEdit = box(g, "TestEdit", jobs::kEmployeeTable, QStringLiteral("EMPCODE"));
    TestPickButton = pickButton(g, "TestPickButton");
    TestLabel = new QLabel(g);
    ContactEdit = jobBox(g, "ContactEdit", "CONTACT");
    ContactPickButton = pickButton(g, "ContactPickButton");
    TypeEdit = jobBox(g, "TypeEdit", "WORKTYPE");
    TypePickButton = pickButton(g, "TypePickButton");
    TypeLabel = new QLabel(g);
    Loc1Edit = jobBox(g, "Loc1Edit", "LOCATION1");
    Loc2Edit = jobBox(g, "Loc2Edit", "LOCATION2");
    Loc3Edit = jobBox(g, "Loc3Edit", "LOCATION3");
    StartDate = new QDateEdit(g);
    StartDate->setObjectName(QStringLiteral("StartDate"));
    StartDate->setDisplayFormat(QStringLiteral("dddd, d MMMM yyyy"));
    StartDate->setCalendarPopup(true);
    EndDate = new QDateEdit(g);
    EndDate->setObjectName(QStringLiteral("EndDate"));
    EndDate->setDisplayFormat(QStringLiteral("dddd, d MMMM yyyy"));
    EndDate->setCalendarPopup(true);
    BudgetCaption = new QLabel(QStringLiteral("Fixed price  :"), g);
    BudgetEdit = jobBox(g, "BudgetEdit", 15);
    NotesMemo = new QPlainTextEdit(g);
    NotesMemo->setObjectName(QStringLiteral("NotesMemo"));
    data::forms::fitToColumn(NotesMemo, jobs::kJobTable, QStringLiteral("JOBNOTES"));
    ClosedCheck = new QCheckBox(QStringLiteral("Job is closed"), g);
    ClosedCheck->setObjectName(QStringLiteral("ClosedCheck"));

    auto* job = new QGridLayout(JobGroup);
    int row = 0;
    // Places caption, field, picker button and look-up label in columns 0 to 3, then moves to the
    // next row. row is captured by reference, so the lines added by hand below share the same
    // count.
    auto addRow = [&](const QString& caption, QWidget* field, QWidget* extra = nullptr, QWidget* beside = nullptr) {
        job->addWidget(new QLabel(caption, g), row, 0);
        job->addWidget(field, row, 1);
        if (extra)
            job->addWidget(extra, row, 2);
        if (beside)
            job->addWidget(beside, row, 3);
        ++row;
    };
    JobNoEdit->setAccessibleName(QStringLiteral("Job code"));
    addRow(QStringLiteral("Code :"), JobNoEdit);
    addRow(QStringLiteral("Bar code :"), BarCodeEdit, GenerateButton);
    addRow(QStringLiteral("Description :"), DescEdit);
    addRow(QStringLiteral("  Priority  "), PriorityBox);
    addRow(QStringLiteral("Registration No.:"), RegoEdit);
    addRow(QStringLiteral("Work bay :"), BayEdit);
    addRow(QStringLiteral("Standard service :"), ServiceEdit, ServicePickButton, ServiceLabel);
    addRow(QStringLiteral("Staff member:"), EmpEdit, EmpPickButton, EmpLabel);
    addRow(QStringLiteral("Checked by :"), CheckEdit, CheckPickButton, CheckLabel);
    addRow(QStringLiteral("Test by :"), TestEdit, TestPickButton, TestLabel);
    addRow(QStringLiteral("Contact :"), ContactEdit, ContactPickButton);
    addRow(QStringLiteral("Job type :"), TypeEdit, TypePickButton, TypeLabel);
    addRow(QStringLiteral("Delivery address :"), Loc1Edit);
    addRow(QString(), Loc2Edit);
    addRow(QString(), Loc3Edit);
    addRow(QStringLiteral("Planned start :"), StartDate);
    addRow(QStringLiteral("Planned finish :"), EndDate);
    // Added by hand because the caption must stay reachable as BudgetCaption for showState() to
    // hide it with its box. Both go on row 17, and the increment in the second call puts the notes
    // on row 18.
    job->addWidget(BudgetCaption, row, 0);
    job->addWidget(BudgetEdit, row++, 1);
    addRow(QStringLiteral("Notes:"), NotesMemo);
    job->addWidget(ClosedCheck, row++, 1);

    NewButton = button(this, QStringLiteral("New"), "NewButton");
    EditButton = button(this, QStringLiteral("Edit"), "EditButton");
    SaveButton = button(this, QStringLiteral("Save "), "SaveButton");
    CancelButton = button(this, QStringLiteral("Cancel"), "CancelButton");
    DeleteButton = button(this, QStringLiteral("Delete"), "DeleteButton");
    DeleteButton->setToolTip(QStringLiteral("Delete Job and related ledger entries"));
    ExitButton = button(this, QStringLiteral("Exit"), "ExitButton");
    SearchButton = button(this, QStringLiteral("Search Jobs"), "SearchButton");
    LabelButton = button(this, QStringLiteral("Job label"), "LabelButton");
    SheetButton = button(this, QStringLiteral("Job sheet"), "SheetButton");
    JobFirstButton = button(this, QStringLiteral("|<"), "JobFirstButton");
    JobPriorButton = button(this, QStringLiteral("<"), "JobPriorButton");
    JobNextButton = button(this, QStringLiteral(">"), "JobNextButton");
    JobLastButton = button(this, QStringLiteral(">|"), "JobLastButton");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {JobFirstButton, JobPriorButton, JobNextButton, JobLastButton, NewButton, EditButton,
                           SaveButton, CancelButton, DeleteButton, SearchButton, LabelButton, SheetButton, ExitButton})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(custGroup);
    layout->addWidget(JobGroup, 1);
    layout->addLayout(buttons);

    connect(NewButton, &QPushButton::clicked, this, &TVUXJobsForm::NewButtonClick);
    connect(EditButton, &QPushButton::clicked, this, &TVUXJobsForm::EditButtonClick);
    connect(SaveButton, &QPushButton::clicked, this, &TVUXJobsForm::SaveButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TVUXJobsForm::CancelButtonClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TVUXJobsForm::DeleteButtonClick);
    connect(ExitButton, &QPushButton::clicked, this, &TVUXJobsForm::ExitButtonClick);
    connect(SearchButton, &QPushButton::clicked, this, &TVUXJobsForm::SearchButtonClick);
    connect(LabelButton, &QPushButton::clicked, this, &TVUXJobsForm::LabelButtonClick);
    connect(SheetButton, &QPushButton::clicked, this, &TVUXJobsForm::SheetButtonClick);
    connect(GenerateButton, &QPushButton::clicked, this, &TVUXJobsForm::GenerateButtonClick);
    connect(ContactPickButton, &QPushButton::clicked, this, &TVUXJobsForm::ContactPickClick);

    // Ties a button to a JobCardScreen move through a member pointer, then redraws the whole form,
    // since a move can change both customer and job.
    auto nav = [this](QPushButton* b, void (JobCardScreen::*move)()) {
        connect(b, &QPushButton::clicked, this, [this, move] {
            if (!screen_)
                return;
            (screen_.get()->*move)();
            fromScreen();
        });
    };
    nav(CustFirstButton, &JobCardScreen::firstCustomer);
    nav(CustPriorButton, &JobCardScreen::priorCustomer);
    nav(CustNextButton, &JobCardScreen::nextCustomer);
    nav(CustLastButton, &JobCardScreen::lastCustomer);
    nav(JobFirstButton, &JobCardScreen::firstJob);
    nav(JobPriorButton, &JobCardScreen::priorJob);
    nav(JobNextButton, &JobCardScreen::nextJob);
    nav(JobLastButton, &JobCardScreen::lastJob);

    // textEdited fires for typing but not for setText(), so fromScreen() can rewrite this box
    // without starting another look-up. A blank box is ignored, which lets the user empty it
    // before typing a new code.
    connect(CustCodeEdit, &QLineEdit::textEdited, this, [this](const QString& code) {
        if (!screen_ || code.trimmed().isEmpty())
            return;
        screen_->setCustomerCode(code);
        fromScreen();
    });
    connect(CustPickButton, &QPushButton::clicked, this, [this] {
        TClientListForm list(this);
        list.iCoyCode = iCoyCode;
        list.SelectButton->setEnabled(true);
        dialogs().runModal(list);
        // bSelected decides and not the dialog's result, so closing the list without a choice
        // leaves the current customer in place.
        if (list.bSelected && screen_) {
            screen_->setCustomerCode(list.CodeHolder);
            fromScreen();
        }
    });
    connect(NewCustButton, &QPushButton::clicked, this, [this] {
        if (!screen_)
            return;
        try {
            // The context serves this one dialog. It is declared before the form that uses it, so
            // the form is destroyed first.
            CustomerContext ctx(platform::paths().dataDir(), iCoyCode);
            TNewClientForm form(ctx, this);
            dialogs().runModal(form);
            if (form.bSaved) {
                screen_->customerAdded(form.sCliCode);
                fromScreen();
            }
        } catch (const std::exception& e) {
            dialogs().error(QString::fromUtf8(e.what()));
        }
    });
    // The look-ups follow the boxes as they are typed into.
    const struct {
        // Each code box is paired with its description label and the rule that turns a code into
        // text; the three staff boxes share one rule. textChanged is used below so that labels
        // also follow codes set by fromScreen() or a picker.
        QLineEdit* edit;
        QLabel* label;
        QString (JobCardScreen::*text)(const QString&) const;
    } lookups[] = {{EmpEdit, EmpLabel, &JobCardScreen::employeeText},
                   {CheckEdit, CheckLabel, &JobCardScreen::employeeText},
                   {TestEdit, TestLabel, &JobCardScreen::employeeText},
                   {TypeEdit, TypeLabel, &JobCardScreen::workTypeText},
                   {ServiceEdit, ServiceLabel, &JobCardScreen::serviceText}};
    for (const auto& l : lookups)
        connect(l.edit, &QLineEdit::textChanged, this, [this, l](const QString& code) {
            if (screen_)
                l.label->setText((screen_.get()->*l.text)(code));
        });
    connect(EmpPickButton, &QPushButton::clicked, this, [this] { pickEmployee(EmpEdit); });
    connect(CheckPickButton, &QPushButton::clicked, this, [this] { pickEmployee(CheckEdit); });
    connect(TestPickButton, &QPushButton::clicked, this, [this] { pickEmployee(TestEdit); });
    connect(TypePickButton, &QPushButton::clicked, this, [this] {
        TWorkTypeForm pick(this);
        pick.iCoyCode = iCoyCode;
        // While browsing, the list can be looked through but nothing can be taken from it, because
        // no job is being edited.
        pick.SelectButton->setEnabled(screen_ && !screen_->browsing());
        if (dialogs().runModal(pick) == QDialog::Accepted)
            TypeEdit->setText(pick.CodeHolder);
    });
    connect(ServicePickButton, &QPushButton::clicked, this, [this] {
        TListPOSServicesForm pick(this);
        pick.iCoyCode = iCoyCode;
        dialogs().runModal(pick);
        // An empty code means no service was chosen, and the one already in the box is kept.
        if (!pick.sServiceCode.isEmpty())
            ServiceEdit->setText(pick.sServiceCode);
    });
    // Reacts when the user empties the box, not when fromScreen() loads a job that has no contact.
    // toScreen() runs first so that contactCleared() works on what is currently typed.
    connect(ContactEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (screen_ && text.isEmpty()) {
            toScreen();
            screen_->contactCleared();
        }
    });
}

TVUXJobsForm::~TVUXJobsForm() = default;

void TVUXJobsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Later shows return here, so the screen object and a card being edited are not replaced.
    if (bTablesOpen)
        return;
    bTablesOpen = true;
    platform::WindowPlacement::keep(*this, QStringLiteral("VUXJobsForm"));
    screen_ = std::make_unique<JobCardScreen>(platform::paths().dataDir(), iCoyCode);
    // The starting customer and flags must be set before activate(), and the caption and boxes are
    // read after it.
    screen_->sCliCode = sCliCode;
    screen_->bFromClient = bFromClient;
    screen_->bCustClosed = bCustClosed;
    screen_->activate();
    setWindowTitle(screen_->caption());
    fromScreen();
}

// setText() fires textChanged, so the look-up labels refresh as their code boxes are filled. The
// handlers on textEdited stay silent, which keeps this from calling itself again. Anything typed
// since the last toScreen() is overwritten.
void TVUXJobsForm::fromScreen()
{
    if (!screen_)
        return;
    const jobs::JobBoxes& b = screen_->boxes();
    CustCodeEdit->setText(screen_->customerCode());
    CustNameLabel->setText(screen_->customerName());
    // Copied back because the closed flag belongs to the customer, who may have changed since the
    // form opened.
    bCustClosed = screen_->bCustClosed;
    JobNoEdit->setText(b.jobNo);
    BarCodeEdit->setText(b.cliJobNo);
    DescEdit->setText(b.desc);
    PriorityBox->setCurrentIndex(b.priority);
    RegoEdit->setText(b.regioId);
    BayEdit->setValue(b.bayNo);
    ServiceEdit->setText(b.reason);
    EmpEdit->setText(b.empCode);
    CheckEdit->setText(b.checkBy);
    TestEdit->setText(b.testBy);
    ContactEdit->setText(b.contact);
    TypeEdit->setText(b.workType);
    Loc1Edit->setText(b.location1);
    Loc2Edit->setText(b.location2);
    Loc3Edit->setText(b.location3);
    StartDate->setDate(b.startDate);
    EndDate->setDate(b.endDate);
    BudgetEdit->setText(b.budget);
    NotesMemo->setPlainText(b.jobNotes);
    ClosedCheck->setChecked(b.closed);
    showState();
}

// Writes straight into the screen object's boxes through a reference. The customer code is left
// out because it reaches the screen through setCustomerCode(). A new field needs a line both here
// and in fromScreen(), or edits to it are lost.
void TVUXJobsForm::toScreen()
{
    if (!screen_)
        return;
    jobs::JobBoxes& b = screen_->boxes();
    b.jobNo = JobNoEdit->text();
    b.cliJobNo = BarCodeEdit->text();
    b.desc = DescEdit->text();
    b.priority = PriorityBox->currentIndex();
    b.regioId = RegoEdit->text();
    b.bayNo = BayEdit->value();
    b.reason = ServiceEdit->text();
    b.empCode = EmpEdit->text();
    b.checkBy = CheckEdit->text();
    b.testBy = TestEdit->text();
    b.contact = ContactEdit->text();
    b.workType = TypeEdit->text();
    b.location1 = Loc1Edit->text();
    b.location2 = Loc2Edit->text();
    b.location3 = Loc3Edit->text();
    b.startDate = StartDate->date();
    b.endDate = EndDate->date();
    b.budget = BudgetEdit->text();
    b.jobNotes = NotesMemo->toPlainText();
    b.closed = ClosedCheck->isChecked();
}

// Needs screen_ to be set; fromScreen() checks that before calling. Browsing and editing enable
// opposite sets of buttons, so during an edit the user has to save or cancel before moving,
// deleting or using Exit.
void TVUXJobsForm::showState()
{
    const bool browsing = screen_->browsing();
    for (QWidget* w : std::initializer_list<QWidget*>{CustCodeEdit, CustFirstButton, CustPriorButton, CustNextButton,
                                                      CustLastButton, NewCustButton, JobFirstButton, JobPriorButton,
                                                      JobNextButton, JobLastButton, NewButton, EditButton,
                                                      DeleteButton, ExitButton})
        w->setEnabled(browsing);
    CustPickButton->setEnabled(screen_->customerPickerEnabled());
    SaveButton->setEnabled(!browsing);
    CancelButton->setEnabled(!browsing);
    JobGroup->setEnabled(screen_->jobGroupEnabled());
    // A child of a disabled group stays disabled in Qt, so the code box can be typed in only when
    // both this rule and the group's allow it.
    JobNoEdit->setEnabled(screen_->codeBoxEnabled());
    GenerateButton->setVisible(screen_->generateShown());
    BudgetCaption->setVisible(screen_->bHasBudgets());
    BudgetEdit->setVisible(screen_->bHasBudgets());
}

void TVUXJobsForm::NewButtonClick()
{
    screen_->New();
    fromScreen();
    // New() can leave the screen browsing, and then the code box gets no focus.
    if (!screen_->browsing())
        JobNoEdit->setFocus();
}

void TVUXJobsForm::EditButtonClick()
{
    screen_->Edit();
    fromScreen();
}

void TVUXJobsForm::SaveButtonClick()
{
    // The rules check the boxes and not the widgets, so the typed values have to be copied first.
    // If Save() returns false the widgets are left alone and the user can correct the entry.
    toScreen();
    if (screen_->Save())
        fromScreen();
}

void TVUXJobsForm::CancelButtonClick()
{
    screen_->Cancel();
    // There is no toScreen() on this path, so the typed values are replaced by what the screen
    // holds after cancelling.
    fromScreen();
}

void TVUXJobsForm::DeleteButtonClick()
{
    screen_->Delete();
    fromScreen();
}

void TVUXJobsForm::ExitButtonClick()
{
    // canExit() is asked on each way out: here, in reject() for the Escape key, and in
    // closeEvent() for the window's close button.
    if (screen_ && screen_->canExit())
        accept();
}

void TVUXJobsForm::SearchButtonClick()
{
    TListJobsForm list(this);
    list.iCoyCode = iCoyCode;
    // Hands the list the current customer's key, which its JobList is built with.
    list.sClientCoy = screen_->clientCoy();
    list.NewJobButton->setEnabled(false);
    // The list reads this state when it is first shown, so a job can be picked while browsing but
    // not in the middle of an edit, where moving away would drop the typed values.
    list.SelectButton->setEnabled(screen_->browsing());
    if (dialogs().runModal(list) == QDialog::Accepted) {
        screen_->locateJob(list.sCliJobNo);
        fromScreen();
    }
}

void TVUXJobsForm::LabelButtonClick()
{
    labels::forms::TJobChangePrinterForm form(platform::paths().dataDir(), this);
    form.iCoyCode = iCoyCode;
    // Uses the code as it stands in the box, without surrounding spaces, even if the card has not
    // been saved yet.
    form.sJobNo = JobNoEdit->text().trimmed();
    dialogs().runModal(form);
}

void TVUXJobsForm::SheetButtonClick()
{
    TJobSheetForm form(this);
    form.iCoyCode = iCoyCode;
    form.sCliCode = CustCodeEdit->text();
    dialogs().runModal(form);
}

void TVUXJobsForm::GenerateButtonClick()
{
    // The generator works on the boxes, so they must hold the current typing. Only the bar code is
    // copied back, which leaves the other widgets and the cursor undisturbed.
    toScreen();
    screen_->GenerateBarCode();
    BarCodeEdit->setText(screen_->boxes().cliJobNo);
}

void TVUXJobsForm::ContactPickClick()
{
    // Contacts belong to a customer, so without a found one there is no list to open.
    if (!screen_ || !screen_->customerFound())
        return;
    try {
        CustomerContext ctx(platform::paths().dataDir(), iCoyCode);
        TContactListForm list(ctx, this);
        list.iCoyCode = iCoyCode;
        list.sCliCode = CustCodeEdit->text();
        // The key is built from the customer code and the company number, as the contacts are
        // looked up per company.
        list.sClientCoy = clientKey(CustCodeEdit->text(), iCoyCode);
        list.setWindowTitle(QStringLiteral("Contacts of : ") + CustNameLabel->text());
        list.SelectButton->setEnabled(!screen_->browsing());
        dialogs().runModal(list);
        if (list.bSelected && !list.CodeHolder.isEmpty()) {
            // Typed values are saved to the boxes before contactChosen() acts on them, and
            // afterwards just the contact box is refreshed from the result.
            toScreen();
            screen_->contactChosen(list.CodeHolder);
            ContactEdit->setText(screen_->boxes().contact);
        }
    } catch (const std::exception& e) {
        dialogs().error(QString::fromUtf8(e.what()));
    }
}

// Shared by the staff, checker and tester buttons, with target as the box to fill. Setting its
// text also updates the description label through the textChanged connection.
void TVUXJobsForm::pickEmployee(QLineEdit* target)
{
    TEmpListForm pick(this);
    pick.iCoyCode = iCoyCode;
    pick.SelectButton->setEnabled(screen_ && !screen_->browsing());
    if (dialogs().runModal(pick) == QDialog::Accepted)
        target->setText(pick.CodeHolder);
}

// QDialog calls this for the Escape key, which would otherwise close the form without asking
// canExit().
void TVUXJobsForm::reject()
{
    if (screen_ && !screen_->canExit())
        return;
    QDialog::reject();
}

void TVUXJobsForm::closeEvent(QCloseEvent* event)
{
    if (screen_ && !screen_->canExit()) {
        // Ignoring the event keeps the window open; returning without that would leave the close
        // request accepted.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void installJobCardScreens()
{
    // The form lives on the stack until the modal run ends, so owner has to outlast the call. The
    // fields are set before runModal() because the first show reads them.
    setJobCardOpener([](int iCoyCode, const QString& cliCode, bool closed, QWidget* owner) {
        TVUXJobsForm form(owner);
        form.iCoyCode = iCoyCode;
        form.sCliCode = cliCode;
        form.bFromClient = true;
        form.bCustClosed = closed;
        dialogs().runModal(form);
    });
}

} // namespace brindle::customers
