#pragma once
// The customer maintenance screen, TCustomerForm ("Customer maintenance."):
// the company's customers with quick search, the selected customer's photo
// and contacts, and the buttons that add, view, edit and delete customers
// and contacts, set the photo and open the job cards.  Rules:
// customers/CustomerMaintenance.h; the record, contact and photo forms are
// handed its CustomerContext.
//
//   TCustomerForm screen(owner);
//   screen.iCoyCode = 1;
//   screen.bFromClList = true;
//   platform::dialogs().runModal(screen);
#include <QDialog>
#include <QString>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace brindle::customers {

class CustomerContext;
class CustomerMaintenance;
struct CustomerRow;
struct Contact;

namespace forms {
class CustomerGrid;
template <typename Row>
class RowsModel;
} // namespace forms

class TCustomerForm : public QDialog {
    Q_OBJECT
public:
    explicit TCustomerForm(QWidget* parent = nullptr);
    ~TCustomerForm() override;

    int iCoyCode = 1;
    bool bFromClList = false;
    bool bFromJob = false;
    QString sCliCode;

    CustomerMaintenance* model() { return model_.get(); }
    CustomerContext* context() { return ctx_.get(); }

    QPushButton* AddButton;
    QPushButton* DeleteButton;
    QPushButton* ViewButton;
    QPushButton* PhotoButton;
    QPushButton* JobsButton;
    QPushButton* CustListButton;
    QPushButton* ExitButton;
    QPushButton* AddContactButton;
    QPushButton* DeleteContactButton;
    QLineEdit* CodeSrchEdit;
    QLineEdit* NameSrchEdit;
    QLabel* Image1;

public slots:
    void FormActivate();
    void AddButtonClick();
    void EditClient();
    void ViewButtonClick();
    void DeleteButtonClick();
    void AddContactClick();
    void EditContact();
    void DeleteContactClick();
    void PhotoButtonClick();
    void JobsButtonClick();
    void CustListButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SynchronizeTables();
    void refill();
    bool addClient();

    std::unique_ptr<CustomerContext> ctx_;
    std::unique_ptr<CustomerMaintenance> model_;
    bool bTablesOpen = false;
    forms::CustomerGrid* CustGrid;
    forms::RowsModel<CustomerRow>* custModel_;
    forms::CustomerGrid* ContactGrid;
    forms::RowsModel<Contact>* contactModel_;
};

} // namespace brindle::customers
