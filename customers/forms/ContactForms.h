/*
 * Puts the whole contact entry layout and behaviour in one base dialog; its two subclasses only
 * choose a ContactForm value, an object name and a starting flag. Callers set the public data
 * fields after construction and before the dialog is shown, because they are read at that point.
 * The list dialog is given its customer in the same way and hands the choice back in bSelected and
 * CodeHolder. The dialogs hold a reference to the caller's CustomerContext, so it has to outlive
 * them.
 */
#pragma once
// The contact forms: TClientContactForm (add or edit a contact of the
// customer selected on the maintenance screen), TNewContactForm (add, from
// the contact list) and the contact list TContactListForm (pick a contact
// of one customer).  Rules: customers/ContactRecord.h.
//
//   TClientContactForm form(ctx, owner);
//   form.sCliCode = "SMITH";  form.iCoyCode = 1;  form.bAppending = true;
//   platform::dialogs().runModal(form);
//
//   TContactListForm list(ctx, owner);
//   list.sCliCode = "SMITH";  list.sClientCoy = "SMITH-1";
//   platform::dialogs().runModal(list);
//   if (list.bSelected) use(list.CodeHolder);
#include "customers/ContactRecord.h"

#include <QDialog>

#include <memory>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;

namespace brindle::customers {

namespace forms {
class CustomerGrid;
template <typename Row>
class RowsModel;
} // namespace forms

class ContactFormBase : public QDialog {
    Q_OBJECT
public:
    ContactFormBase(CustomerContext& ctx, ContactForm form, QWidget* parent);
    ~ContactFormBase() override;

    QString sCliCode;
    int iCoyCode = 1;
    // If this and bEditing are both set, the form edits.
    bool bAppending = false;
    bool bEditing = false;
    QString sContCode;     // the contact edited (bEditing)

    // Null until the dialog has first been shown.
    ContactRecord* record() { return record_.get(); }

    // The widgets are children of the dialog, which deletes them; callers must not.
    QLineEdit* CodeEdit;
    QLabel* DupLabel;
    QLineEdit* FirstNameEdit;
    QLineEdit* LastNameEdit;
    QLineEdit* RoleEdit;
    QLineEdit* HomeAddr1Edit;
    QLineEdit* HomeAddr2Edit;
    QLineEdit* HomeAddr3Edit;
    QLineEdit* PostAddr1Edit;
    QLineEdit* PostAddr2Edit;
    QLineEdit* PostAddr3Edit;
    QLineEdit* PostZoneEdit;
    QLineEdit* PhoneEdit;
    QLineEdit* MobileEdit;
    QLineEdit* EmailEdit;
    QDateEdit* ReminderDate;
    QPlainTextEdit* NotesMemo;
    QPushButton* SaveButton;
    QPushButton* CancelButton;
    // Made only for ContactForm::NewContact, null otherwise.
    QStatusBar* StatusBar1 = nullptr;

public slots:
    void SaveButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUp();
    void showState();

    CustomerContext& ctx_;
    ContactForm form_;
    // Made by setUp at the first show. Null therefore also means that the widgets have not been
    // filled yet.
    std::unique_ptr<ContactRecord> record_;
};

class TClientContactForm : public ContactFormBase {
    Q_OBJECT
public:
    explicit TClientContactForm(CustomerContext& ctx, QWidget* parent = nullptr)
        : ContactFormBase(ctx, ContactForm::ClientContact, parent)
    {
        setObjectName(QStringLiteral("ClientContactForm"));
    }
};

class TNewContactForm : public ContactFormBase {
    Q_OBJECT
public:
    explicit TNewContactForm(CustomerContext& ctx, QWidget* parent = nullptr)
        : ContactFormBase(ctx, ContactForm::NewContact, parent)
    {
        setObjectName(QStringLiteral("NewContactForm"));
        // This form is for adding, so a caller need not set the flag.
        bAppending = true;
    }
};

class TContactListForm : public QDialog {
    Q_OBJECT
public:
    explicit TContactListForm(CustomerContext& ctx, QWidget* parent = nullptr);
    ~TContactListForm() override;

    int iCoyCode = 1;
    QString sCliCode;
    // May be left empty, in which case activation builds it from sCliCode and iCoyCode. A value
    // set here takes priority over those two.
    QString sClientCoy;
    // Set by SelectButtonClick, so after Close or Escape it is false and CodeHolder should not be
    // used.
    bool bSelected = false;
    QString CodeHolder;

    QPushButton* SelectButton;
    QPushButton* CloseButton;
    QPushButton* NewContactButton;
    QLineEdit* LNameSrchEdit;
    QLineEdit* AddrSrchEdit;

public slots:
    void FormActivate();
    void SelectButtonClick();
    void NewContactClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refill();

    CustomerContext& ctx_;
    // Replaced at each FormActivate, so do not keep pointers or references into the old list.
    std::unique_ptr<ContactList> list_;
    forms::CustomerGrid* ContactGrid;
    forms::RowsModel<Contact>* model_;
};

} // namespace brindle::customers
