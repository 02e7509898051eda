/*
 * Runs the customer maintenance dialog: a customer grid with search boxes, and the photo and
 * contacts of the current customer. Showing it opens a CustomerContext and builds a
 * CustomerMaintenance on it, which holds the rows and the current position; the widgets are
 * repainted from that. refill loads the customer grid and ends in SynchronizeTables, which brings
 * the selection, contacts, photo and delete button into line. Handlers that open another dialog
 * run it modally and then reload or resynchronise as needed. Before the first show model_ is null
 * and the handlers do nothing.
 */
#include "customers/forms/CustomerForm.h"

#include "customers/CustomerContext.h"
#include "customers/CustomerMaintenance.h"
#include "customers/CustomerScreens.h"
#include "customers/forms/ClientListForm.h"
#include "customers/forms/ClientRecordForms.h"
#include "customers/forms/ContactForms.h"
#include "customers/forms/CustomerImageForm.h"
#include "customers/forms/GridParts.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/WindowPlacement.h"
#include "shell/ImageLocations.h"
#include "shell/forms/FormWidgets.h"
#include "shell/forms/MainMenu.h"

#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle::customers {

using forms::CustomerGrid;
using forms::GridColumn;
using forms::RowsModel;
using platform::dialogs;

namespace {

const QString kCustomerFormSection = QStringLiteral("CustomerForm");

// The order has to match the cell switch in the constructor. The same numbers also go to
// clickTitle and come back from boldColumn, so CustomerMaintenance depends on them as well.
std::vector<GridColumn> customerColumns()
{
    return {{QStringLiteral("Code"), 100, 0},
            {QStringLiteral("Name"), 250, 250},
            {QStringLiteral("Phone #"), 120, 120},
            {QStringLiteral("Email "), 200, 0}};
}

// The order has to match the contact switch in the constructor. The last three columns are the
// three postal address lines: Suburb shows postAddr2 and City shows postAddr3.
std::vector<GridColumn> contactColumns()
{
    return {{QStringLiteral("First Name"), 100, 64}, {QStringLiteral("Last Name"), 120, 64},
            {QStringLiteral("Direct dial"), 100, 0},  {QStringLiteral("Email address"), 150, 0},
            {QStringLiteral("Role"), 100, 0},         {QStringLiteral("Postal address"), 150, 0},
            {QStringLiteral("Suburb"), 100, 0},       {QStringLiteral("City"), 100, 0}};
}

} // namespace

// Only widgets and connections are made here. The data is opened in FormActivate, so iCoyCode,
// sCliCode and bFromClList can still be set after construction.
TCustomerForm::TCustomerForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CustomerForm"));
    setWindowTitle(QStringLiteral("Customer maintenance."));
    CustGrid = new CustomerGrid(this, customerColumns());
    CustGrid->setAccessibleName(QStringLiteral("Customers"));
    CustGrid->setObjectName(QStringLiteral("CustGrid"));
    // Closed customers get yellow rows, the same colour as the legend label made below, so change
    // both together. The others are pale green.
    custModel_ = new RowsModel<CustomerRow>(
        customerColumns(),
        [](const CustomerRow& r, int c) {
            switch (c) {
            case 0: return r.cliCode;
            case 1: return r.fullName;
            case 2: return r.phoneNum;
            default: return r.emailId;
            }
        },
        [](const CustomerRow& r) { return r.closed() ? QColor(Qt::yellow) : QColor(192, 220, 192); }, this);
    CustGrid->setModel(custModel_);
    ContactGrid = new CustomerGrid(this, contactColumns());
    ContactGrid->setAccessibleName(QStringLiteral("Contacts"));
    ContactGrid->setObjectName(QStringLiteral("ContactGrid"));
    contactModel_ = new RowsModel<Contact>(
        contactColumns(),
        [](const Contact& c, int col) {
            switch (col) {
            case 0: return c.firstName;
            case 1: return c.lastName;
            case 2: return c.ddi;
            case 3: return c.email;
            case 4: return c.position;
            case 5: return c.postAddr1;
            case 6: return c.postAddr2;
            default: return c.postAddr3;
            }
        },
        {}, this);
    ContactGrid->setModel(contactModel_);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The label keeps this size and stretches the picture to fill it, whatever its shape: a 640 by
    // 480 photo is drawn as 160 by 160.
    Image1->setFixedSize(160, 160);
    Image1->setScaledContents(true);
    Image1->hide();
    CodeSrchEdit = new QLineEdit(this);
    CodeSrchEdit->setObjectName(QStringLiteral("CodeSrchEdit"));
    CodeSrchEdit->setMaxLength(11);
    NameSrchEdit = new QLineEdit(this);
    NameSrchEdit->setObjectName(QStringLiteral("NameSrchEdit"));
    CustListButton = shell::forms::button(this, QStringLiteral("Customer List"), "CustListButton");
    ExitButton = shell::forms::button(this, QStringLiteral("Exit"), "ExitButton");
    AddButton = shell::forms::button(this, QStringLiteral("Add F2"), "AddButton");
    DeleteButton = shell::forms::button(this, QStringLiteral("Delete F6"), "DeleteButton");
    ViewButton = shell::forms::button(this, QStringLiteral("View details"), "ViewButton");
    PhotoButton = shell::forms::button(this, QStringLiteral("Photo"), "PhotoButton");
    JobsButton = shell::forms::button(this, QStringLiteral("Jobs"), "JobsButton");
    AddContactButton = shell::forms::button(this, QStringLiteral("Add F10"), "AddContactButton");
    DeleteContactButton = shell::forms::button(this, QStringLiteral("Delete F12"), "DeleteContactButton");
    auto* legend = new QLabel(QStringLiteral("Customer is closed"), this);
    legend->setStyleSheet(QStringLiteral("background: yellow; color: black; padding: 2px;"));

    auto* search = new QGroupBox(QStringLiteral("  Search  customers "), this);
    auto* sl = new QGridLayout(search);
    sl->addWidget(new QLabel(QStringLiteral("Code"), search), 0, 0);
    sl->addWidget(CodeSrchEdit, 0, 1);
    sl->addWidget(new QLabel(QStringLiteral("Last/company Name"), search), 1, 0);
    sl->addWidget(NameSrchEdit, 1, 1);
    sl->addWidget(CustListButton, 2, 1);
    auto* contacts = new QGroupBox(QStringLiteral("  Contacts  "), this);
    auto* cl = new QVBoxLayout(contacts);
    cl->addWidget(ContactGrid);
    auto* cb = new QHBoxLayout;
    cb->addWidget(new QLabel(QStringLiteral("Double-click to edit selected contact"), contacts));
    cb->addStretch();
    cb->addWidget(AddContactButton);
    cb->addWidget(DeleteContactButton);
    cl->addLayout(cb);
    auto* top = new QHBoxLayout;
    top->addWidget(search);
    top->addWidget(Image1);
    top->addStretch();
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {AddButton, DeleteButton, ViewButton, PhotoButton, JobsButton})
        buttons->addWidget(b);
    buttons->addWidget(legend);
    buttons->addStretch();
    buttons->addWidget(ExitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(CustGrid, 2);
    layout->addWidget(new QLabel(QStringLiteral("Double-click the selected customer to edit  their record."), this));
    layout->addLayout(buttons);
    layout->addWidget(contacts, 1);

    // Row numbers in the grid are those of the model's rows(), since refill hands them over in
    // that order, so the clicked row can be passed straight on.
    connect(CustGrid, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (model_)
            model_->setCurrent(i.row());
        SynchronizeTables();
    });
    // Qt sends clicked for the first press of a double-click, so the handler above has already
    // made this row current when EditClient runs.
    connect(CustGrid, &QTableView::doubleClicked, this, &TCustomerForm::EditClient);
    connect(ContactGrid, &QTableView::doubleClicked, this, &TCustomerForm::EditContact);
    // A click on a title may change both the rows and the bold column, so the grid is refilled and
    // not just resynchronised.
    connect(CustGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!model_)
            return;
        model_->clickTitle(column);
        refill();
    });
    // A search moves the current row and leaves the rows alone, so no refill is needed. When
    // quickSearchCode returns false the screen stays as it is.
    connect(CodeSrchEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (model_ && model_->quickSearchCode(t))
            SynchronizeTables();
    });
    connect(NameSrchEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (model_ && model_->quickSearchName(t))
            SynchronizeTables();
    });
    connect(AddButton, &QPushButton::clicked, this, &TCustomerForm::AddButtonClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TCustomerForm::DeleteButtonClick);
    connect(ViewButton, &QPushButton::clicked, this, &TCustomerForm::ViewButtonClick);
    connect(PhotoButton, &QPushButton::clicked, this, &TCustomerForm::PhotoButtonClick);
    connect(JobsButton, &QPushButton::clicked, this, &TCustomerForm::JobsButtonClick);
    connect(CustListButton, &QPushButton::clicked, this, &TCustomerForm::CustListButtonClick);
    connect(AddContactButton, &QPushButton::clicked, this, &TCustomerForm::AddContactClick);
    connect(DeleteContactButton, &QPushButton::clicked, this, &TCustomerForm::DeleteContactClick);
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::accept);
}

TCustomerForm::~TCustomerForm() = default;

void TCustomerForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    platform::WindowPlacement::keep(*this, kCustomerFormSection);
    FormActivate();
}

// Opens the data once. bTablesOpen is set only after everything has worked, so a later show event
// does not lose the user's place, while a failed opening is tried again at the next show.
void TCustomerForm::FormActivate()
{
    if (bTablesOpen)
        return;
    try {
        // The context comes first because the maintenance object is built on it.
        ctx_ = std::make_unique<CustomerContext>(platform::paths().dataDir(), iCoyCode);
        model_ = std::make_unique<CustomerMaintenance>(*ctx_);
        model_->activate(sCliCode);
    } catch (const std::exception& e) {
        // The dialog stays open after the message. bTablesOpen is still false and sCliCode is kept
        // for the next try.
        dialogs().error(QString::fromUtf8(e.what()));
        return;
    }
    // The code served as the starting point for activate and is used once.
    sCliCode.clear();
    JobsButton->setVisible(ctx_->hasJobs());
    // With bFromClList set, the customer list cannot be opened from this dialog.
    CustListButton->setEnabled(!bFromClList);
    bTablesOpen = true;
    setWindowTitle(QStringLiteral("Customer maintenance."));
    refill();
}

// Loads the customer grid from the model. Without a model the grid is emptied and boldColumn is
// -1, which matches no column. SynchronizeTables comes last because it selects a row among the new
// ones.
void TCustomerForm::refill()
{
    custModel_->boldColumn = model_ ? model_->boldColumn() : -1;
    custModel_->setRows(model_ ? model_->rows() : std::vector<CustomerRow>{});
    CustGrid->fit();
    SynchronizeTables();
}

// Makes the screen follow the model's current customer. It reads the position and never moves it,
// so set the position first and then call this.
void TCustomerForm::SynchronizeTables()
{
    if (!model_)
        return;
    const int row = model_->current();
    // The test also covers an empty grid: with 5 rows 0 to 4 pass, with none nothing does, and the
    // selection is left alone.
    if (row >= 0 && row < custModel_->rowCount()) {
        CustGrid->selectRow(row);
        CustGrid->setCurrentIndex(custModel_->index(row, 0));
    }
    contactModel_->setRows(model_->contacts());
    if (contactModel_->rowCount() > 0)
        ContactGrid->selectRow(0);
    const CustomerRow* r = model_->selected();
    // The picture ends up null when there is no customer, no photo path, no such file or nothing
    // loadable in it. All these cases hide the label below, so the previous customer's photo does
    // not stay on show.
    const QString photo = r ? shell::localPicturePath(r->photoLoc) : QString();
    const QImage picture = photo.isEmpty() || !QFileInfo(photo).isFile() ? QImage() : shell::loadPicture(photo);
    if (picture.isNull()) {
        Image1->clear();
        Image1->hide();
    } else {
        Image1->setPixmap(QPixmap::fromImage(picture));
        Image1->show();
    }
    // F6 looks at the button's state before it acts, so this also decides whether the key works.
    DeleteButton->setVisible(model_->deleteButtonShown());
    DeleteButton->setEnabled(model_->deleteButtonShown());
}

// Returns true only if a customer was saved; on cancel the grid and position stay as they were. It
// uses ctx_ and model_ without a test, so the caller has to check first, as AddButtonClick does.
bool TCustomerForm::addClient()
{
    TViewClients form(*ctx_, RecordMode::Adding, {}, this);
    dialogs().runModal(form);
    if (!form.bSaved)
        return false;
    // The list is read afresh in descending code order and moves to its last row.
    model_->activate();
    // The size is made an int before 1 is taken off: 12 rows give 11, and an empty list gives -1
    // instead of a huge unsigned number.
    model_->setCurrent(int(model_->rows().size()) - 1);
    refill();
    return true;
}

void TCustomerForm::AddButtonClick()
{
    if (model_)
        addClient();
}

// Opens the current customer by its clientCoy key, not by cliCode. The rows are read again only
// after a save, so a cancelled edit costs no reload.
void TCustomerForm::EditClient()
{
    if (!model_)
        return;
    if (!model_->selected()) {
        dialogs().beep();
        dialogs().showMessage(QStringLiteral("Please add a customer before attempting to edit any."));
        return;
    }
    TViewClients form(*ctx_, RecordMode::Editing, model_->selected()->clientCoy, this);
    dialogs().runModal(form);
    if (form.bSaved) {
        model_->reload();
        refill();
    }
}

// Browsing mode is for looking only, so nothing is reloaded afterwards.
void TCustomerForm::ViewButtonClick()
{
    if (!model_)
        return;
    if (!model_->selected()) {
        dialogs().beep();
        dialogs().showMessage(QStringLiteral("No customer to view."));
        return;
    }
    TViewClients form(*ctx_, RecordMode::Browsing, model_->selected()->clientCoy, this);
    dialogs().runModal(form);
}

// Both the button and F6 end here, so the model is asked once more whether deleting is offered.
// The refill runs whatever DeleteClient did.
void TCustomerForm::DeleteButtonClick()
{
    if (!model_ || !model_->deleteButtonShown())
        return;
    model_->DeleteClient();
    refill();
}

// A contact belongs to a customer, so without a current one nothing happens. The form's fields
// have to be set before runModal because they are read when it is shown.
void TCustomerForm::AddContactClick()
{
    if (!model_ || !model_->selected())
        return;
    TClientContactForm form(*ctx_, this);
    form.sCliCode = model_->selected()->cliCode;
    form.iCoyCode = iCoyCode;
    form.bAppending = true;
    dialogs().runModal(form);
    // The row is set to the one it already has, so the user's place in the customer grid does not
    // move.
    model_->setCurrent(model_->current());
    SynchronizeTables();
}

void TCustomerForm::EditContact()
{
    if (!model_ || !model_->selected())
        return;
    // With no current cell the first contact is taken. The test below then refuses a row past the
    // end: with 3 contacts row 2 opens and row 3 gives the message.
    const int row = ContactGrid->currentIndex().isValid() ? ContactGrid->currentIndex().row() : 0;
    if (model_->contacts().empty() || row >= int(model_->contacts().size())) {
        dialogs().beep();
        dialogs().beep();
        dialogs().showMessage(QStringLiteral("No contacts to edit.  Click Add."));
        return;
    }
    TClientContactForm form(*ctx_, this);
    form.sCliCode = model_->selected()->cliCode;
    form.iCoyCode = iCoyCode;
    // bAppending keeps its default of false, and sContCode tells the form which contact to load.
    form.bEditing = true;
    form.sContCode = model_->contacts()[size_t(row)].contCode;
    dialogs().runModal(form);
    model_->setCurrent(model_->current());
    SynchronizeTables();
}

void TCustomerForm::DeleteContactClick()
{
    if (!model_)
        return;
    // Falls back to row 0 when no cell is current, even if there are no contacts. The row is not
    // checked against the list here; that is left to DeleteContact.
    const int row = ContactGrid->currentIndex().isValid() ? ContactGrid->currentIndex().row() : 0;
    model_->DeleteContact(row);
    SynchronizeTables();
}

// Lets the user choose a picture and stores its location only when bImageAlloc is set. A failed
// store is reported with its own message, and the rows are reloaded in any case, even after a
// cancel.
void TCustomerForm::PhotoButtonClick()
{
    if (!model_ || !model_->selected())
        return;
    // A copy of the key, so it does not depend on the selected row while the dialog is open.
    const QString key = model_->selected()->clientCoy;
    TCustomerImageForm form(this);
    form.sDataPath = shell::ImageLocations(ctx_->dataDir()).imagesFolder();
    form.sCliCodeCoy = key;
    dialogs().runModal(form);
    if (form.bImageAlloc) {
        const SaveResult r = ctx_->setPhoto(key, form.sImageLoc);
        if (!r.saved())
            dialogs().warning(r.message);
    }
    model_->reload();
    refill();
}

// Passes the customer's closed state along with the code. A false result from openJobCards is
// shown as the menu's "not built" message.
void TCustomerForm::JobsButtonClick()
{
    if (!model_ || !model_->selected())
        return;
    const CustomerRow* r = model_->selected();
    if (!openJobCards(iCoyCode, r->cliCode, r->closed(), this))
        dialogs().information(shell::TWZMainForm::notBuiltMessage(QStringLiteral("Jobs")));
}

// Uses the customer list as a picker: Select is shown and Maintain is disabled. The position moves
// only if a customer was picked and locateCode finds the code among the rows.
void TCustomerForm::CustListButtonClick()
{
    if (!model_)
        return;
    TClientListForm list(this);
    list.iCoyCode = iCoyCode;
    list.SelectButton->setVisible(true);
    list.MaintainButton->setEnabled(false);
    dialogs().runModal(list);
    if (list.bSelected && model_->locateCode(list.CodeHolder))
        SynchronizeTables();
}

// F2, F6, F10 and F12 match the button captions and go no further. Other keys go to QDialog, so
// Escape still closes the dialog.
void TCustomerForm::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F2:
        AddButtonClick();
        return;
    case Qt::Key_F6:
        // Only what the button would do: hidden or disabled, nothing.
        if (!DeleteButton->isHidden() && DeleteButton->isEnabled())
            DeleteButtonClick();
        return;
    case Qt::Key_F10:
        AddContactClick();
        return;
    case Qt::Key_F12:
        // The beep only warns that there are no contacts; DeleteContactClick runs in either case.
        if (model_ && model_->contacts().empty())
            dialogs().beep();
        DeleteContactClick();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace brindle::customers
