/*
 * Declares four Qt dialogs, each showing one kind of row in a CustomerGrid through a RowsModel.
 * The caller sets iCoyCode before showing a form, and the employee and work-type pickers leave the
 * chosen code in CodeHolder. The services form differs from the pickers in owning a ServiceScreen
 * and in having edit fields with buttons to add, edit, save and delete. Grid, model and screen are
 * only forward declared, so code that does more than pass their pointers on must include their own
 * headers.
 */
#pragma once
// The small forms around the job card screen: the employee picker
// TEmpListForm, the work-type picker TWorkTypeForm, the service picker
// TListPOSServicesForm and the services screen TPOSServiceForm.  Rules:
// customers/jobs/JobTables.h and customers/jobs/ServiceScreen.h.
//
//   TEmpListForm pick(owner);
//   pick.iCoyCode = 1;  pick.SelectButton->setEnabled(editing);
//   if (platform::dialogs().runModal(pick) == QDialog::Accepted) box->setText(pick.CodeHolder);
//
// The pickers empty CodeHolder and clear bSelected each time they are shown.
#include "customers/jobs/JobTables.h"

#include <QDialog>

#include <memory>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace brindle::customers {

namespace forms {
class CustomerGrid;
template <typename Row>
class RowsModel;
} // namespace forms

namespace jobs {
class ServiceScreen;
}

class TEmpListForm : public QDialog {
    Q_OBJECT
public:
    explicit TEmpListForm(QWidget* parent = nullptr);
    int iCoyCode = 1;
    bool bSelected = false;
    // Emptied at each show, so copy the code out before running the same form again.
    QString CodeHolder;
    forms::CustomerGrid* EmpGrid;
    QPushButton* ExitButton;
    QPushButton* SelectButton;
public slots:
    void SelectButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    forms::RowsModel<jobs::Employee>* model_;
};

class TWorkTypeForm : public QDialog {
    Q_OBJECT
public:
    explicit TWorkTypeForm(QWidget* parent = nullptr);
    int iCoyCode = 1;
    bool bSelected = false;
    QString CodeHolder;
    forms::CustomerGrid* TypeGrid;
    QPushButton* SelectButton;
    QPushButton* ExitButton;
public slots:
    void SelectButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    forms::RowsModel<jobs::WorkType>* model_;
};

class TListPOSServicesForm : public QDialog {
    Q_OBJECT
public:
    explicit TListPOSServicesForm(QWidget* parent = nullptr);
    int iCoyCode = 1;
    QString sServiceCode;
    forms::CustomerGrid* ServiceGrid;
    QPushButton* SelectButton;
    QPushButton* CancelButton;
    QPushButton* NewServiceButton;
public slots:
    void SelectButtonClick();
    void NewServiceButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void list();
    forms::RowsModel<jobs::JobService>* model_;
};

class TPOSServiceForm : public QDialog {
    Q_OBJECT
public:
    explicit TPOSServiceForm(QWidget* parent = nullptr);
    // Must be defined where jobs::ServiceScreen is a complete type, because the unique_ptr deletes
    // it there; an inline default would fail for includers that see only the forward declaration.
    ~TPOSServiceForm() override;
    int iCoyCode = 1;
    // The form keeps ownership: the pointer is null until screen_ is filled and dangles once the
    // form is gone.
    jobs::ServiceScreen* screen() { return screen_.get(); }

    forms::CustomerGrid* ServiceGrid;
    QGroupBox* EditPanel;
    QLineEdit* CodeEdit;
    QLineEdit* DescEdit;
    QCheckBox* HasMenuCheck;
    QPushButton* BackButton;
    QPushButton* AddButton;
    QPushButton* EditButton;
    QPushButton* SaveButton;
    QPushButton* CancelButton;
    QPushButton* DeleteButton;

public slots:
    void AddButtonClick();
    void EditButtonClick();
    void SaveButtonClick();
    void CancelButtonClick();
    void DeleteButtonClick();
    // "Back", Escape and the close box: only while browsing.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    // Qt delivers Escape here and the close box to closeEvent(); QDialog's own versions of both
    // end in reject().
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Sees another object's events only after installEventFilter() was called on that object with
    // this form; returning true keeps the event from it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refill();
    void showState();
    std::unique_ptr<jobs::ServiceScreen> screen_;
    forms::RowsModel<jobs::JobService>* model_;
    bool bTablesOpen = false;
};

} // namespace brindle::customers
