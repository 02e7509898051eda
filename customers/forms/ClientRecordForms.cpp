/*
 * Runs the dialog that enters or shows one customer's record. The rules and the state live in
 * record_; the widgets only mirror it. On the first show setUp prepares the record, fromEntry
 * copies its entry into the boxes, and showState applies its flags for what is visible and
 * enabled. Typing or leaving certain boxes calls back into record_ and then showState again.
 * Saving copies the boxes back with toEntry, and on success leaves bSaved and sCliCode for the
 * caller.
 */
#include "customers/forms/ClientRecordForms.h"

#include "shell/forms/FormWidgets.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle::customers {

using shell::forms::box;
using shell::forms::button;

ClientRecordFormBase::ClientRecordFormBase(CustomerContext& ctx, RecordForm form, RecordMode mode, const QString& key,
                                           QWidget* parent)
    : QDialog(parent), record_(ctx, form, mode, key)
{
    // record_ is built in the initialiser list, so its traits are ready here to choose the labels,
    // colour and optional boxes of this form.
    const RecordFormTraits& t = record_.traits();
    CodeEdit = box(this, "CodeEdit", record_.codeMaxLength());
    CodeLabel = new QLabel(QStringLiteral("Code [*]"), this);
    DupLabel = new QLabel(this);
    DupLabel->setObjectName(QStringLiteral("DupLabel"));
    FNameEdit = box(this, "FNameEdit", kClientsTable, QStringLiteral("FNAME"));
    InitialsEdit = box(this, "InitialsEdit", kClientsTable, QStringLiteral("INITIALS"));
    LNameEdit = box(this, "LNameEdit", kClientsTable, QStringLiteral("LNAME"));
    Address1Edit = box(this, "Address1Edit", kCliwipTable, QStringLiteral("ADDRESS1"));
    Address2Edit = box(this, "Address2Edit", kCliwipTable, QStringLiteral("ADDRESS2"));
    Address3Edit = box(this, "Address3Edit", kCliwipTable, QStringLiteral("ADDRESS3"));
    PostAddr1Edit = box(this, "PostAddr1Edit", kCliwipTable, QStringLiteral("POSTADDR1"));
    PostAddr2Edit = box(this, "PostAddr2Edit", kCliwipTable, QStringLiteral("POSTADDR2"));
    PostAddr3Edit = box(this, "PostAddr3Edit", kCliwipTable, QStringLiteral("POSTADDR3"));
    PostZoneEdit = box(this, "PostZoneEdit", kCliwipTable, QStringLiteral("POSTZONE"));
    PhoneEdit = box(this, "PhoneEdit", kCliwipTable, QStringLiteral("PHONENUM"));
    // The column names do not match the boxes here: the alternative phone is stored in FAXNUM and
    // the mobile in DESCR. fromEntry and toEntry follow the same pairing through faxNum and descr.
    AltPhoneEdit = box(this, "AltPhoneEdit", kCliwipTable, QStringLiteral("FAXNUM"));
    MobileEdit = box(this, "MobileEdit", kCliwipTable, QStringLiteral("DESCR"));
    EmailEdit = box(this, "EmailEdit", kCliwipTable, QStringLiteral("EMAILID"));
    LastJobEdit = box(this, "LastJobEdit", kClientsTable, QStringLiteral("LASTJOBNO"));
    NotesMemo = new QPlainTextEdit(this);
    NotesMemo->setObjectName(QStringLiteral("NotesMemo"));
    data::forms::fitToColumn(NotesMemo, kCliwipTable, QStringLiteral("NOTES"));
    // The trait turns the meaning of the tick round, not just its caption, so fromEntry and
    // toEntry both have to invert the value when closedBox is set.
    OpenCheck = new QCheckBox(t.closedBox ? QStringLiteral("Closed") : QStringLiteral("Open"), this);
    OpenCheck->setObjectName(QStringLiteral("OpenCheck"));
    StatementCheck = new QCheckBox(QStringLiteral("Print statements"), this);
    StatementCheck->setObjectName(QStringLiteral("StatementCheck"));
    // The box is still filled and read while hidden, so the record's statement setting passes
    // through a save unchanged on forms that do not show it.
    StatementCheck->setVisible(t.statementBox);
    SaveButton = button(this, QStringLiteral("Save"), "SaveButton");
    CancelButton = button(this, QStringLiteral("Cancel"), "CancelButton");
    CloseButton = button(this, QStringLiteral("Close"), "CloseButton");
    if (t.windowColour.isValid()) {
        QPalette p = palette();
        p.setColor(QPalette::Window, t.windowColour);
        setPalette(p);
        setAutoFillBackground(true);
    }

    auto* names = new QFormLayout;
    names->addRow(CodeLabel, CodeEdit);
    names->addRow(QString(), DupLabel);
    names->addRow(QStringLiteral("First name"), FNameEdit);
    names->addRow(QLatin1String(t.middleLabel), InitialsEdit);
    names->addRow(QStringLiteral("Last, or company,name [*]"), LNameEdit);
    names->addRow(QStringLiteral("Last job card :"), LastJobEdit);
    names->addRow(OpenCheck, StatementCheck);
    auto* addr = new QGridLayout;
    addr->addWidget(new QLabel(QStringLiteral("Physical address"), this), 0, 0);
    addr->addWidget(new QLabel(QStringLiteral("Postal Address"), this), 0, 1);
    addr->addWidget(Address1Edit, 1, 0);
    addr->addWidget(PostAddr1Edit, 1, 1);
    addr->addWidget(Address2Edit, 2, 0);
    addr->addWidget(PostAddr2Edit, 2, 1);
    addr->addWidget(Address3Edit, 3, 0);
    addr->addWidget(PostAddr3Edit, 3, 1);
    auto* phones = new QFormLayout;
    phones->addRow(QStringLiteral("Post Code"), PostZoneEdit);
    phones->addRow(QStringLiteral("Phone "), PhoneEdit);
    phones->addRow(QLatin1String(t.altPhoneLabel), AltPhoneEdit);
    phones->addRow(QLatin1String(t.mobileLabel), MobileEdit);
    phones->addRow(QStringLiteral("E-Ma&il"), EmailEdit);
    phones->addRow(QStringLiteral("Notes"), NotesMemo);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("[*] is compulsory"), this));
    buttons->addStretch();
    buttons->addWidget(SaveButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(names);
    layout->addLayout(addr);
    layout->addLayout(phones);
    layout->addLayout(buttons);

    // Only these two boxes have rules that run when the focus leaves them; see eventFilter.
    CodeEdit->installEventFilter(this);
    FNameEdit->installEventFilter(this);
    // textEdited fires for typing only, unlike textChanged. The setText calls in fromEntry and
    // eventFilter therefore do not count as the person changing the code.
    connect(CodeEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        record_.codeChanged(text);
        showState();
    });
    connect(SaveButton, &QPushButton::clicked, this, &ClientRecordFormBase::SaveClient);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Set-up happens on the first show only, so hiding and showing the dialog again keeps what was
// typed.
void ClientRecordFormBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!setUpDone_)
        setUp();
}

void ClientRecordFormBase::setUp()
{
    // Set before the work starts, so another show event during set-up, or after it failed, does
    // not start it again.
    setUpDone_ = true;
    // Must come first: it settles the entry, the caption and the flags that the lines below read.
    record_.setUp();
    setWindowTitle(record_.caption);
    fromEntry();
    showState();
    // Chosen after showState, because a hidden or disabled code box could not take the focus. The
    // first name is then the place to start.
    if (record_.codeShown && record_.codeEnabled)
        CodeEdit->setFocus();
    else
        FNameEdit->setFocus();
}

// Overwrites every box, so anything typed but not yet taken by toEntry is lost. A new field needs
// a line both here and in toEntry, or its box would start blank or its changes would not be saved.
void ClientRecordFormBase::fromEntry()
{
    const CustomerEntry& e = record_.entry;
    CodeEdit->setText(e.code);
    FNameEdit->setText(e.fName);
    InitialsEdit->setText(e.initials);
    LNameEdit->setText(e.lName);
    LastJobEdit->setText(e.lastJobNo);
    Address1Edit->setText(e.details.address1);
    Address2Edit->setText(e.details.address2);
    Address3Edit->setText(e.details.address3);
    PostAddr1Edit->setText(e.details.postAddr1);
    PostAddr2Edit->setText(e.details.postAddr2);
    PostAddr3Edit->setText(e.details.postAddr3);
    PostZoneEdit->setText(e.details.postZone);
    PhoneEdit->setText(e.details.phoneNum);
    AltPhoneEdit->setText(e.details.faxNum);
    MobileEdit->setText(e.details.descr);
    EmailEdit->setText(e.details.emailId);
    NotesMemo->setPlainText(e.details.notes);
    // With a "Closed" box an open customer (open true) shows no tick; with an "Open" box the same
    // customer shows one.
    OpenCheck->setChecked(record_.traits().closedBox ? !e.open : e.open);
    StatementCheck->setChecked(record_.statementChecked);
}

// The reverse of fromEntry. Texts are taken exactly as they stand in the boxes, with no trimming
// or checking here. The statement tick goes to record_ itself, not into the entry.
void ClientRecordFormBase::toEntry()
{
    CustomerEntry& e = record_.entry;
    e.code = CodeEdit->text();
    e.fName = FNameEdit->text();
    e.initials = InitialsEdit->text();
    e.lName = LNameEdit->text();
    e.lastJobNo = LastJobEdit->text();
    e.details.address1 = Address1Edit->text();
    e.details.address2 = Address2Edit->text();
    e.details.address3 = Address3Edit->text();
    e.details.postAddr1 = PostAddr1Edit->text();
    e.details.postAddr2 = PostAddr2Edit->text();
    e.details.postAddr3 = PostAddr3Edit->text();
    e.details.postZone = PostZoneEdit->text();
    e.details.phoneNum = PhoneEdit->text();
    e.details.faxNum = AltPhoneEdit->text();
    e.details.descr = MobileEdit->text();
    e.details.emailId = EmailEdit->text();
    e.details.notes = NotesMemo->toPlainText();
    // Undoes the inversion made in fromEntry: a ticked "Closed" box gives open false.
    e.open = record_.traits().closedBox ? !OpenCheck->isChecked() : OpenCheck->isChecked();
    record_.statementChecked = StatementCheck->isChecked();
}

// Reads the flags and changes nothing in record_, so it can be called after any step that might
// have moved them. A change of flags is not seen on screen until this runs.
void ClientRecordFormBase::showState()
{
    CodeEdit->setVisible(record_.codeShown);
    CodeLabel->setVisible(record_.codeShown);
    CodeEdit->setEnabled(record_.codeEnabled);
    DupLabel->setVisible(record_.duplicateLabelShown);
    DupLabel->setText(record_.duplicateLabel);
    SaveButton->setEnabled(record_.saveEnabled);
    SaveButton->setVisible(record_.saveShown);
    CancelButton->setVisible(record_.cancelShown);
    CloseButton->setVisible(record_.closeShown);
    for (QWidget* w : std::initializer_list<QWidget*>{
             FNameEdit, InitialsEdit, LNameEdit, Address1Edit, Address2Edit, Address3Edit, PostAddr1Edit,
             PostAddr2Edit, PostAddr3Edit, PostZoneEdit, PhoneEdit, AltPhoneEdit, MobileEdit, EmailEdit, LastJobEdit,
             NotesMemo, OpenCheck, StatementCheck})
        w->setEnabled(record_.entriesEnabled);
    // Has to follow the loop, which has just enabled the last name along with the rest. The name
    // is open only when both flags allow it; with entriesEnabled true and lastNameEnabled false it
    // alone is locked.
    LNameEdit->setEnabled(record_.entriesEnabled && record_.lastNameEnabled);
}

// Runs the record's rules when the focus leaves the code or the first name. Qt also sends FocusOut
// when the whole window loses activation, so these rules can run several times for the same text.
bool ClientRecordFormBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == CodeEdit) {
            // The code goes into the entry first because codeLeft works on the record, not on the
            // box. codeLeft may change it, so the result is written back to the box afterwards.
            record_.entry.code = CodeEdit->text();
            record_.codeLeft();
            CodeEdit->setText(record_.entry.code);
            showState();
        } else if (watched == FNameEdit) {
            record_.firstNameLeft();
            showState();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// toEntry must run first: apart from the code, the boxes are not copied to the entry while the
// person types. If the record declines the save, the dialog stays open with the typed values and
// bSaved is not set.
void ClientRecordFormBase::SaveClient()
{
    toEntry();
    if (!record_.SaveClient())
        return;
    bSaved = true;
    // Taken from the record after the save, not from the code box, so the caller gets the code the
    // record settled on.
    sCliCode = record_.sCliCode;
    accept();
}

} // namespace brindle::customers
