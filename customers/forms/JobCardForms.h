/*
 * Declares two dialogs that put Qt widgets in front of objects from the jobs namespace. A caller
 * hands over its input through plain public fields, not constructor arguments, so those fields
 * have to be filled between construction and showing. Each form keeps its jobs objects in private
 * unique_ptr members and lends them out as plain pointers through list() and screen(). Both
 * override showEvent(), which Qt calls whenever the dialog is shown, so work placed there can read
 * the caller's fields, while constructor code cannot.
 */
#pragma once
// The job card screen TVUXJobsForm and the job list TListJobsForm as thin
// forms over customers/jobs/JobCardScreen.h and customers/jobs/JobList.h.
//
//   TVUXJobsForm form(owner);
//   form.iCoyCode = 1;  form.sCliCode = "SMITH";  form.bFromClient = true;
//   platform::dialogs().runModal(form);
//
//   TListJobsForm list(owner);
//   list.iCoyCode = 1;  list.sClientCoy = "SMITH-1";
//   if (platform::dialogs().runModal(list) == QDialog::Accepted) show(list.sCliJobNo);
#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace brindle::customers {

namespace forms {
// Names alone are enough here because the forms hold only pointers to these types. Code that
// creates, deletes or calls into them needs the real headers.
class CustomerGrid;
template <typename Row>
class RowsModel;
template <typename Row, typename Rows>
class RowsModelOver;
} // namespace forms

namespace jobs {
class JobCardScreen;
class JobList;
class JobRows;
class JobBook;
struct JobRow;
class ShownJobs;
} // namespace jobs

class TListJobsForm : public QDialog {
    Q_OBJECT
public:
    explicit TListJobsForm(QWidget* parent = nullptr);
    // Defined out of line because destroying the unique_ptr members needs the complete JobRows,
    // JobBook and JobList, which are only forward declared here. An implicit inline destructor
    // would not compile for code that includes just this header.
    ~TListJobsForm() override;

    int iCoyCode = 1;
    QString sClientCoy;
    QString sCliJobNo;

    QLineEdit* CodeSrchEdit;
    QLineEdit* LNameSrchEdit;
    QLineEdit* BarCodeSrchEdit;
    forms::CustomerGrid* JobGrid;
    QPushButton* ExitButton;
    QPushButton* SelectButton;
    QPushButton* NewJobButton;

    // The form keeps ownership, so the pointer must not be deleted or used after the form is gone.
    // It is null while list_ is empty.
    jobs::JobList* list() { return list_.get(); }

public slots:
    void SelectButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refill();
    void guardSelect();

    // Members are destroyed in reverse order of declaration: list_ goes first, then book_, then
    // rows_. Keep this order if a later one refers to an earlier one.
    std::unique_ptr<jobs::JobRows> rows_;
    std::unique_ptr<jobs::JobBook> book_;
    std::unique_ptr<jobs::JobList> list_;
    // A plain pointer, so destroying this member frees nothing; the model needs another owner,
    // such as a Qt parent.
    forms::RowsModelOver<jobs::JobRow, jobs::ShownJobs>* model_;
    bool selectWanted_ = true;
};

class TVUXJobsForm : public QDialog {
    Q_OBJECT
public:
    explicit TVUXJobsForm(QWidget* parent = nullptr);
    // Out of line for the same reason as in TListJobsForm: JobCardScreen is incomplete here.
    ~TVUXJobsForm() override;

    int iCoyCode = 1;
    QString sCliCode;
    bool bFromClient = false;
    bool bCustClosed = false;

    // Borrowed from screen_, and null while that is empty.
    jobs::JobCardScreen* screen() { return screen_.get(); }

    // The customer group.
    QLineEdit* CustCodeEdit;
    QPushButton* CustPickButton;
    QLabel* CustNameLabel;
    QPushButton* CustFirstButton;
    QPushButton* CustPriorButton;
    QPushButton* CustNextButton;
    QPushButton* CustLastButton;
    QPushButton* NewCustButton;
    // The job card group.
    QGroupBox* JobGroup;
    QLineEdit* JobNoEdit;
    QLineEdit* BarCodeEdit;
    QPushButton* GenerateButton;
    QLineEdit* DescEdit;
    QComboBox* PriorityBox;
    QLineEdit* RegoEdit;
    QSpinBox* BayEdit;
    QLineEdit* ServiceEdit;
    QPushButton* ServicePickButton;
    QLabel* ServiceLabel;
    QLineEdit* EmpEdit;
    QPushButton* EmpPickButton;
    QLabel* EmpLabel;
    QLineEdit* CheckEdit;
    QPushButton* CheckPickButton;
    QLabel* CheckLabel;
    QLineEdit* TestEdit;
    QPushButton* TestPickButton;
    QLabel* TestLabel;
    QLineEdit* ContactEdit;
    QPushButton* ContactPickButton;
    QLineEdit* TypeEdit;
    QPushButton* TypePickButton;
    QLabel* TypeLabel;
    QLineEdit* Loc1Edit;
    QLineEdit* Loc2Edit;
    QLineEdit* Loc3Edit;
    QDateEdit* StartDate;
    QDateEdit* EndDate;
    QLabel* BudgetCaption;
    QLineEdit* BudgetEdit;
    QPlainTextEdit* NotesMemo;
    QCheckBox* ClosedCheck;
    // The buttons.
    QPushButton* NewButton;
    QPushButton* EditButton;
    QPushButton* SaveButton;
    QPushButton* CancelButton;
    QPushButton* DeleteButton;
    QPushButton* ExitButton;
    QPushButton* SearchButton;
    QPushButton* LabelButton;
    QPushButton* SheetButton;
    QPushButton* JobFirstButton;
    QPushButton* JobPriorButton;
    QPushButton* JobNextButton;
    QPushButton* JobLastButton;

public slots:
    void NewButtonClick();
    void EditButtonClick();
    void SaveButtonClick();
    void CancelButtonClick();
    void DeleteButtonClick();
    void ExitButtonClick();
    void SearchButtonClick();
    void LabelButtonClick();
    void SheetButtonClick();
    void GenerateButtonClick();
    void ContactPickClick();
    // Escape and the close box: only while browsing.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void fromScreen();
    void toScreen();
    void showState();
    void pickEmployee(QLineEdit* box);

    std::unique_ptr<jobs::JobCardScreen> screen_;
    bool bTablesOpen = false;
};

// Sets the customer maintenance screen's jobs button to open TVUXJobsForm.
void installJobCardScreens();

} // namespace brindle::customers
