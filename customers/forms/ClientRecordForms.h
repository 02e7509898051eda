#pragma once
// The customer record forms: TViewClients (from the maintenance screen: add,
// edit or view) and TNewClientForm (from the job card screen: add).  One
// layout; the rules and the differences are customers/CustomerRecord.h.
//
//   TViewClients form(ctx, RecordMode::Editing, "SMITH-1", owner);
//   platform::dialogs().runModal(form);
//   if (form.bSaved) ...
//
//   TNewClientForm add(ctx, owner);          // the job card screen's
//   platform::dialogs().runModal(add);
//   if (add.bSaved) use(add.sCliCode);
#include "customers/CustomerRecord.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace brindle::customers {

class ClientRecordFormBase : public QDialog {
    Q_OBJECT
public:
    ClientRecordFormBase(CustomerContext& ctx, RecordForm form, RecordMode mode, const QString& key, QWidget* parent);

    bool bSaved = false;
    QString sCliCode;
    CustomerRecord& record() { return record_; }

    QLineEdit* CodeEdit;
    QLabel* CodeLabel;
    QLabel* DupLabel;
    QLineEdit* FNameEdit;
    QLineEdit* InitialsEdit;
    QLineEdit* LNameEdit;
    QLineEdit* Address1Edit;
    QLineEdit* Address2Edit;
    QLineEdit* Address3Edit;
    QLineEdit* PostAddr1Edit;
    QLineEdit* PostAddr2Edit;
    QLineEdit* PostAddr3Edit;
    QLineEdit* PostZoneEdit;
    QLineEdit* PhoneEdit;
    QLineEdit* AltPhoneEdit;
    QLineEdit* MobileEdit;
    QLineEdit* EmailEdit;
    QLineEdit* LastJobEdit;
    QPlainTextEdit* NotesMemo;
    QCheckBox* OpenCheck;        // "Open", or "Closed" on the job card screen's form
    QCheckBox* StatementCheck;
    QPushButton* SaveButton;
    QPushButton* CancelButton;
    QPushButton* CloseButton;

public slots:
    void SaveClient();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUp();
    void toEntry();
    void fromEntry();
    void showState();

    CustomerRecord record_;
    bool setUpDone_ = false;
};

class TViewClients : public ClientRecordFormBase {
    Q_OBJECT
public:
    TViewClients(CustomerContext& ctx, RecordMode mode, const QString& sClientCode, QWidget* parent = nullptr)
        : ClientRecordFormBase(ctx, RecordForm::ViewClients, mode, sClientCode, parent)
    {
        setObjectName(QStringLiteral("ViewClients"));
    }
};

class TNewClientForm : public ClientRecordFormBase {
    Q_OBJECT
public:
    explicit TNewClientForm(CustomerContext& ctx, QWidget* parent = nullptr)
        : ClientRecordFormBase(ctx, RecordForm::NewClient, RecordMode::Adding, {}, parent)
    {
        setObjectName(QStringLiteral("NewClientForm"));
    }
};

} // namespace brindle::customers
