#pragma once
// "Brindle Company Maintenance": views, edits and adds the company control
// rows, with the company logo dialog behind "Load logo".  The caller creates
// it with no fields set, shows it modally, frees it and re-reads the company
// row afterwards.  On a data folder whose company table is empty it opens in
// adding mode.  It cannot be closed while a row is being edited or added.
#include "shell/CompanyMaintenance.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace brindle::shell {

class TJXCompanyForm : public QDialog {
    Q_OBJECT
public:
    explicit TJXCompanyForm(QWidget* parent = nullptr);
    ~TJXCompanyForm() override;

    // The rules behind the form (for the callers' and the tests' reading).
    CompanyMaintenance& maintenance() { return maintenance_; }
    bool tablesOpen() const { return bTablesOpen; }
    bool upDated() const { return bUpDated; }

    // False, after the warning, while a row is being edited or added.
    bool FormCloseQuery();

public slots:
    void FormActivate();
    void EditBtnClick();
    void CancelBtnClick();
    void SaveBtnClick();
    void DeleteBtnClick();
    void LoadLogoBtnClick();
    void ExitBtnClick();
    void NavFirstClick();
    void NavPriorClick();
    void NavNextClick();
    void NavLastClick();

protected:
    void showEvent(QShowEvent* event) override;

public:
    void done(int result) override;

private:
    void showRow();
    void showLogo();
    void setButtons();
    CompanyFormValues typedValues() const;
    QString gstNumberText() const;

    CompanyMaintenance maintenance_;
    bool bTablesOpen = false;
    bool bUpDated = false;

    QLineEdit* BusNameEdit;
    QLineEdit* CoyDescEdit;
    QLineEdit* Address1Edit;
    QLineEdit* Address2Edit;
    QLineEdit* Address3Edit;
    QLineEdit* SigNameEdit;
    QLineEdit* PhoneEdit;
    QLineEdit* FaxEdit;
    QCheckBox* RecAutoCheck;
    QCheckBox* ScaleCheck;
    QGroupBox* GSTGroup;
    QCheckBox* RegisteredCheck;
    QLineEdit* PercentEdit;
    QSpinBox* PeriodSpin;
    QLineEdit* GSTNumberEdit;
    QCheckBox* StockExTaxCheck;
    QButtonGroup* BasisGroup;
    QRadioButton* InvoiceRadio;
    QRadioButton* PaymentRadio;
    QRadioButton* HybridRadio;
    QLabel* LogoImage;
    QPushButton* ExitBtn;
    QPushButton* EditBtn;
    QPushButton* SaveBtn;
    QPushButton* CancelBtn;
    QPushButton* DeleteBtn;
    QPushButton* LoadLogoBtn;
    QWidget* DBNavigator1;
    QLabel* StatusMode;
    QLabel* StatusDate;
};

} // namespace brindle::shell
