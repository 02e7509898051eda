/*
 * Builds the contact entry dialog and the contact picking list. The entry dialog puts off making
 * its ContactRecord until it is first shown, because the customer, mode and contact code are set
 * after construction. From then on the record decides what is enabled and what the labels say, and
 * saving copies the widgets into it. The list dialog makes a new ContactList at each activation
 * and passes its rows to the grid's model after each search. In both, a handler changes the record
 * or list first and then repaints the widgets from it.
 */
#include "customers/forms/ContactForms.h"

#include "customers/forms/GridParts.h"
#include "shell/forms/FormWidgets.h"
#include "platform/Dialogs.h"
#include "platform/WindowPlacement.h"

#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace brindle::customers {

using forms::CustomerGrid;
using forms::GridColumn;
using forms::RowsModel;
using shell::forms::box;
using shell::forms::button;

// Only widgets are made here. record_ stays null until the first show, which is why the handlers
// test it before use. The form argument picks the label wording and decides whether there is a
// status bar.
ContactFormBase::ContactFormBase(CustomerContext& ctx, ContactForm form, QWidget* parent)
    : QDialog(parent), ctx_(ctx), form_(form)
{
    CodeEdit = box(this, "CodeEdit", kContactCodeLength);
    DupLabel = new QLabel(this);
    DupLabel->setObjectName(QStringLiteral("DupLabel"));
    FirstNameEdit = box(this, "FirstNameEdit", kContactsTable, QStringLiteral("FIRSTNAME"));
    LastNameEdit = box(this, "LastNameEdit", kContactsTable, QStringLiteral("LASTNAME"));
    // Role on the screen is POSITION in the table and position in the record. In the same way
    // PhoneEdit below stands for DDI, not for a general phone number.
    RoleEdit = box(this, "RoleEdit", kContactsTable, QStringLiteral("POSITION"));
    HomeAddr1Edit = box(this, "HomeAddr1Edit", kContactsTable, QStringLiteral("HOMEADDR1"));
    HomeAddr2Edit = box(this, "HomeAddr2Edit", kContactsTable, QStringLiteral("HOMEADDR2"));
    HomeAddr3Edit = box(this, "HomeAddr3Edit", kContactsTable, QStringLiteral("HOMEADDR3"));
    PostAddr1Edit = box(this, "PostAddr1Edit", kContactsTable, QStringLiteral("POSTADDR1"));
    PostAddr2Edit = box(this, "PostAddr2Edit", kContactsTable, QStringLiteral("POSTADDR2"));
    PostAddr3Edit = box(this, "PostAddr3Edit", kContactsTable, QStringLiteral("POSTADDR3"));
    PostZoneEdit = box(this, "PostZoneEdit", kContactsTable, QStringLiteral("POSTZONE"));
    PhoneEdit = box(this, "PhoneEdit", kContactsTable, QStringLiteral("DDI"));
    MobileEdit = box(this, "MobileEdit", kContactsTable, QStringLiteral("MOBILE"));
    EmailEdit = box(this, "EmailEdit", kContactsTable, QStringLiteral("EMAIL"));
    // The reminder date is kept in the record's birthday field, both when setUp loads it and when
    // SaveButtonClick stores it.
    ReminderDate = new QDateEdit(this);
    ReminderDate->setObjectName(QStringLiteral("ReminderDate"));
    ReminderDate->setCalendarPopup(true);
    NotesMemo = new QPlainTextEdit(this);
    NotesMemo->setObjectName(QStringLiteral("NotesMemo"));
    data::forms::fitToColumn(NotesMemo, kContactsTable, QStringLiteral("NOTES"));
    SaveButton = button(this, QStringLiteral("Save F2"), "SaveButton");
    CancelButton = button(this, QStringLiteral("Cancel F5"), "CancelButton");

    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Code [*]"), CodeEdit);
    f->addRow(QString(), DupLabel);
    f->addRow(QStringLiteral("First Name and initials"), FirstNameEdit);
    f->addRow(QStringLiteral("Last [*]"), LastNameEdit);
    f->addRow(QStringLiteral("Role :"), RoleEdit);
    auto* addr = new QGridLayout;
    addr->addWidget(new QLabel(QStringLiteral("Physical Address"), this), 0, 0);
    addr->addWidget(new QLabel(QStringLiteral("P&ostal Address"), this), 0, 1);
    addr->addWidget(HomeAddr1Edit, 1, 0);
    addr->addWidget(PostAddr1Edit, 1, 1);
    addr->addWidget(HomeAddr2Edit, 2, 0);
    addr->addWidget(PostAddr2Edit, 2, 1);
    addr->addWidget(HomeAddr3Edit, 3, 0);
    addr->addWidget(PostAddr3Edit, 3, 1);
    auto* g = new QFormLayout;
    g->addRow(QStringLiteral("Post Code"), PostZoneEdit);
    g->addRow(QStringLiteral("Pho&ne "), PhoneEdit);
    g->addRow(QStringLiteral("Mobile :"), MobileEdit);
    g->addRow(QStringLiteral("E-Ma&il"), EmailEdit);
    g->addRow(form == ContactForm::NewContact ? QStringLiteral("Reminder date :") : QStringLiteral("Reminder date:"),
              ReminderDate);
    g->addRow(QStringLiteral("No&tes"), NotesMemo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SaveButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(f);
    layout->addLayout(addr);
    layout->addLayout(g);
    layout->addLayout(buttons);
    // On the other form StatusBar1 keeps the null given in the header, so setUp tests the pointer
    // before writing to it.
    if (form == ContactForm::NewContact) {
        StatusBar1 = new QStatusBar(this);
        StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
        layout->addWidget(StatusBar1);
    }

    // Leaving the code box is handled in eventFilter. The editingFinished signal would not be an
    // exact match, since it also fires when Return is pressed.
    CodeEdit->installEventFilter(this);
    // textEdited fires for the user's typing but not for setText, so setUp and eventFilter can
    // write to the box without running codeChanged.
    connect(CodeEdit, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!record_)
            return;
        record_->codeChanged(t);
        showState();
    });
    connect(SaveButton, &QPushButton::clicked, this, &ContactFormBase::SaveButtonClick);
    // Cancel closes the dialog without copying the widgets into the record or calling
    // UpdateContact.
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

ContactFormBase::~ContactFormBase() = default;

// A dialog can get several show events, for instance when a minimised window is restored. The test
// on record_ keeps a later one from loading the record again over what the user has typed.
void ContactFormBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each kind of form has its own section name, so the two do not share one window placement.
    platform::WindowPlacement::keep(*this, form_ == ContactForm::NewContact ? QStringLiteral("NewContactForm")
                                                                           : QStringLiteral("ContactForm"));
    if (!record_)
        setUp();
}

// Makes the record from the fields the caller set, fills the widgets from its entry and then
// applies the enabling. Those fields are read only here, so changing them after the first show has
// no effect.
void ContactFormBase::setUp()
{
    // bEditing wins if both flags are set: appending true with editing true passes false, and only
    // appending true with editing false passes true.
    record_ = std::make_unique<ContactRecord>(ctx_, form_, bAppending && !bEditing, sCliCode, sContCode);
    record_->setUp();
    const Contact& c = record_->entry;
    CodeEdit->setText(c.contCode);
    FirstNameEdit->setText(c.firstName);
    LastNameEdit->setText(c.lastName);
    RoleEdit->setText(c.position);
    HomeAddr1Edit->setText(c.homeAddr1);
    HomeAddr2Edit->setText(c.homeAddr2);
    HomeAddr3Edit->setText(c.homeAddr3);
    PostAddr1Edit->setText(c.postAddr1);
    PostAddr2Edit->setText(c.postAddr2);
    PostAddr3Edit->setText(c.postAddr3);
    PostZoneEdit->setText(c.postZone);
    PhoneEdit->setText(c.ddi);
    MobileEdit->setText(c.mobile);
    EmailEdit->setText(c.email);
    // A QDateEdit cannot be blank and ignores an invalid date, so a contact with no date is shown
    // with today's.
    ReminderDate->setDate(c.birthday.isValid() ? c.birthday : QDate::currentDate());
    NotesMemo->setPlainText(c.notes);
    setWindowTitle(record_->caption);
    // setUp gets here once per dialog, so the date label is added to the bar once. As a permanent
    // widget it stays at the right and is not covered by the message.
    if (StatusBar1) {
        StatusBar1->showMessage(record_->statusAdding);
        auto* date = new QLabel(record_->statusDate, StatusBar1);
        StatusBar1->addPermanentWidget(date);
    }
    showState();
    // A disabled widget cannot take the focus, so the code box gets it only when the record leaves
    // the code open to change.
    if (record_->codeEnabled)
        CodeEdit->setFocus();
}

// Copies the record's current decisions to the widgets. Call it after anything that may alter
// them: the first load, each edit of the code and leaving the code box. The boxes not touched here
// stay enabled throughout.
void ContactFormBase::showState()
{
    CodeEdit->setEnabled(record_->codeEnabled);
    DupLabel->setText(record_->duplicateLabel);
    SaveButton->setEnabled(record_->saveEnabled);
    LastNameEdit->setEnabled(record_->lastNameEnabled);
}

// When the code box loses the focus, its text goes into the record, codeLeft works on it there,
// and the result is written back to the box. The order matters: codeLeft has to see the latest
// text, and the box has to show what codeLeft left behind.
bool ContactFormBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == CodeEdit && event->type() == QEvent::FocusOut && record_) {
        record_->entry.contCode = CodeEdit->text();
        record_->codeLeft();
        CodeEdit->setText(record_->entry.contCode);
        showState();
    }
    // The event is passed on, so the line edit still does its own work on losing the focus.
    return QDialog::eventFilter(watched, event);
}

// Gets the keys that the focused widget did not use. F2 and F5 match the button captions; the rest
// go to QDialog, which among other things closes the dialog on Escape.
void ContactFormBase::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F2) {
        SaveButtonClick();
        return;
    }
    if (event->key() == Qt::Key_F5) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Copies the widgets into the record's entry and asks the record to store it. The list of fields
// mirrors the one in setUp, so a new field has to be added to both or it will be shown and not
// saved, or saved and not shown.
void ContactFormBase::SaveButtonClick()
{
    if (!record_)
        return;
    Contact& c = record_->entry;
    c.contCode = CodeEdit->text();
    c.firstName = FirstNameEdit->text();
    c.lastName = LastNameEdit->text();
    c.position = RoleEdit->text();
    c.homeAddr1 = HomeAddr1Edit->text();
    c.homeAddr2 = HomeAddr2Edit->text();
    c.homeAddr3 = HomeAddr3Edit->text();
    c.postAddr1 = PostAddr1Edit->text();
    c.postAddr2 = PostAddr2Edit->text();
    c.postAddr3 = PostAddr3Edit->text();
    c.postZone = PostZoneEdit->text();
    c.ddi = PhoneEdit->text();
    c.mobile = MobileEdit->text();
    c.email = EmailEdit->text();
    c.birthday = ReminderDate->date();
    c.notes = NotesMemo->toPlainText();
    // The dialog closes only when UpdateContact returns true. Otherwise it stays open with the
    // typed text in place.
    if (record_->UpdateContact())
        accept();
}

// ---------------------------------------------------------------- the list

namespace {

// The order here has to match the switch in the constructor below, which goes by column number:
// Direct Dial is column 4 and returns ddi.
std::vector<GridColumn> contactListColumns()
{
    return {{QStringLiteral("First Name"), 120, 0}, {QStringLiteral("Last Name"), 150, 0},
            {QStringLiteral("Role"), 120, 0},       {QStringLiteral("EMail"), 180, 0},
            {QStringLiteral("Direct Dial"), 100, 0}, {QStringLiteral("Reminder Date"), 100, 0}};
}

} // namespace

// list_ is null until the dialog is shown, so typing in a search box before then does nothing.
TContactListForm::TContactListForm(CustomerContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("ContactListForm"));
    LNameSrchEdit = box(this, "LNameSrchEdit");
    AddrSrchEdit = box(this, "AddrSrchEdit");
    ContactGrid = new CustomerGrid(this, contactListColumns());
    ContactGrid->setObjectName(QStringLiteral("ContactGrid"));
    model_ = new RowsModel<Contact>(
        contactListColumns(),
        [](const Contact& c, int col) {
            switch (col) {
            case 0: return c.firstName;
            case 1: return c.lastName;
            case 2: return c.position;
            case 3: return c.email;
            case 4: return c.ddi;
            // The last column is the reminder date, day first: 5 March 2021 reads 05/03/2021. An
            // invalid date gives an empty cell.
            default: return c.birthday.isValid() ? c.birthday.toString(QStringLiteral("dd/MM/yyyy")) : QString();
            }
        },
        // Odd record numbers sky blue.
        [](const Contact& c) { return c.recNo % 2 == 1 ? QColor(166, 202, 240) : QColor(); }, this);
    ContactGrid->setModel(model_);
    SelectButton = button(this, QStringLiteral("&Select"), "SelectButton");
    CloseButton = button(this, QStringLiteral("Close"), "CloseButton");
    NewContactButton = button(this, QStringLiteral("New contact"), "NewContactButton");
    auto* search = new QFormLayout;
    search->addRow(QStringLiteral("Search by last, or company, name"), LNameSrchEdit);
    search->addRow(QStringLiteral("Search by postal address "), AddrSrchEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(NewContactButton);
    buttons->addStretch();
    buttons->addWidget(SelectButton);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(ContactGrid, 1);
    layout->addLayout(buttons);
    LNameSrchEdit->installEventFilter(this);
    AddrSrchEdit->installEventFilter(this);
    // textChanged also fires when eventFilter clears this box. With "Sm" typed here, moving to the
    // address box empties this one, which searches for an empty last name and refills the grid.
    // Clearing a box that is already empty changes nothing and sends no signal.
    connect(LNameSrchEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (list_) {
            list_->searchLastName(t);
            refill();
        }
    });
    connect(AddrSrchEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (list_) {
            list_->searchPostalAddress(t);
            refill();
        }
    });
    connect(SelectButton, &QPushButton::clicked, this, &TContactListForm::SelectButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(NewContactButton, &QPushButton::clicked, this, &TContactListForm::NewContactClick);
}

TContactListForm::~TContactListForm() = default;

void TContactListForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    platform::WindowPlacement::keep(*this, QStringLiteral("ContactListForm"));
    FormActivate();
}

// Starts a new ContactList for the customer and forgets any earlier pick. It runs at each show and
// again after the new contact dialog closes.
void TContactListForm::FormActivate()
{
    // A key given by the caller is used as it is; an empty one is built from sCliCode and
    // iCoyCode. The result is kept, so to use the form for another customer sClientCoy has to be
    // changed too.
    if (sClientCoy.isEmpty())
        sClientCoy = clientKey(sCliCode, iCoyCode);
    try {
        list_ = std::make_unique<ContactList>(ctx_, sClientCoy);
        list_->activate();
    } catch (const std::exception& e) {
        // The error is shown here because exceptions must not pass out through Qt's event
        // handling. The dialog stays open and the grid is not refilled.
        platform::dialogs().error(QString::fromUtf8(e.what()));
        return;
    }
    CodeHolder.clear();
    bSelected = false;
    refill();
}

// Passes the list's rows to the grid, or no rows when there is no list. The first row is then
// selected, so Select has a contact to work on without a click.
void TContactListForm::refill()
{
    model_->setRows(list_ ? list_->rows() : std::vector<Contact>{});
    if (model_->rowCount() > 0)
        ContactGrid->selectRow(0);
}

// Tells the list which row was picked and copies its CodeHolder out before closing, because the
// caller reads bSelected and CodeHolder once the dialog has returned. With no current cell, row 0
// is used.
void TContactListForm::SelectButtonClick()
{
    if (!list_)
        return;
    list_->select(ContactGrid->currentIndex().isValid() ? ContactGrid->currentIndex().row() : 0);
    bSelected = true;
    CodeHolder = list_->CodeHolder;
    accept();
}

// The fields have to be set before runModal, since the form reads them when it is first shown. The
// list is started again afterwards whether or not a contact was saved.
void TContactListForm::NewContactClick()
{
    TNewContactForm form(ctx_, this);
    form.iCoyCode = iCoyCode;
    form.sCliCode = sCliCode;
    form.bAppending = true;
    platform::dialogs().runModal(form);
    FormActivate();
}

// Only one search applies at a time: entering one box clears the other, and the clearing itself
// refills the grid through textChanged.
bool TContactListForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == LNameSrchEdit)
            AddrSrchEdit->clear();
        else if (watched == AddrSrchEdit)
            LNameSrchEdit->clear();
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace brindle::customers
