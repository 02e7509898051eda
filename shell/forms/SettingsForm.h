#pragma once
// "Kestrin - global settings" (TWZGlobalSettings): the manager's screen for
// the point-of-sale settings of the active company, on six pages.  The
// set-up menu creates it with iCoyCode, bFrmCR and bIntEFTPOS, shows it
// modally and reads bModified (a save or a pairing succeeded) afterwards.
//
// The form only binds its controls to SettingsFormModel (load and save
// rules) and the EFTPOS page rules of EftposSettingsPage.h; pairing goes
// through the EFTPOS provider handed in by the set-up menu.  Every message,
// beep and picker goes through platform::dialogs().
#include "shell/SettingsFormModel.h"

#include <QDialog>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace brindle::payment {
class EftposProvider;
}

namespace brindle::shell {

class TWZGlobalSettings : public QDialog {
    Q_OBJECT
public:
    explicit TWZGlobalSettings(QWidget* parent = nullptr);
    ~TWZGlobalSettings() override;

    int iCoyCode = 0;
    bool bFrmCR = false;
    bool bIntEFTPOS = true;
    bool bModified = false;
    // The lane's EFTPOS provider, for the terminal pairing; without one the
    // pairing reports that the service is unavailable.
    payment::EftposProvider* provider = nullptr;

    SettingsFormModel* model() const { return model_.get(); }

public slots:
    void FormActivate();
    void SaveBtnClick();
    void CancelBtnClick();
    void ExitBtnClick();
    void ScalesBtnClick();
    void OrdersBtnClick();
    void StoreSaleBtnClick();
    void DeptEditChange();
    void DeptBtnClick();
    void EftposOnCheckClick();
    void ProviderComboChange(int index);
    void FindBtnClick();
    void PairBtnClick();
    void GetDriveBtnClick();
    void Marquee1BtnClick();
    void Marquee2BtnClick();
    void TableDiagBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Brings the tab holding box to the front and puts the focus in it.
    void showBox(QWidget* box);
    void LoadSettings();
    void fillPrinterLists();
    SettingsFormValues readControls() const;
    void showValues(const SettingsFormValues& v);
    void showEftposPage();
    QString chooseFile(const QString& filter);

    std::unique_ptr<SettingsFormModel> model_;
    bool bEditing = false;
    bool bAdding = false;
    bool bAutoBU = false;
    bool bFrmHosp = false;
    QString sPrinterName;
    EftposPage page_;

    QTabWidget* PageControl1;
    // "Store wide settings"
    QCheckBox* SecOnCheck;
    QCheckBox* BookingsCheck;
    QCheckBox* ClothingCheck;
    QCheckBox* LinkDeptsCheck;
    QCheckBox* ScalesCheck;
    QGroupBox* LoyaltyBox;
    QButtonGroup* LoyaltyGroup;
    QRadioButton* LoyaltyYesRadio;
    QRadioButton* LoyaltyNoRadio;
    QCheckBox* OpenDrawerCheck;
    QCheckBox* PrintAllCheck;
    QLabel* PrintNoLabel;
    QSpinBox* PrintNoSpin;
    QCheckBox* AmtOnOrdCheck;
    QCheckBox* VouchDiscCheck;
    QCheckBox* CashOutCheck;
    QCheckBox* ScanOnCheck;
    QCheckBox* DiscBtnsCheck;
    QCheckBox* AuthReqdCheck;
    QCheckBox* KeepItBtnCheck;
    QCheckBox* SurchargeCheck;
    QLabel* SurAmountLabel;
    QLineEdit* SurAmountEdit;
    QPushButton* StoreSaleBtn;
    QLabel* StoreSaleLabel;
    // "Lane settings"
    QCheckBox* AutoDefCheck;
    QCheckBox* MarkupCheck;
    QCheckBox* SwStaffCheck;
    QLabel* SwTimerLabel;
    QLineEdit* SwTimerEdit;
    QCheckBox* SecondMonitorCheck;
    QCheckBox* HasOptionsCheck;
    QCheckBox* ImageOptnCheck;
    QLineEdit* FloatEdit;
    QGroupBox* DeptGroup;
    QLineEdit* DeptEdit;
    QPushButton* DeptBtn;
    QLabel* DeptStatus;
    // "Printer settings"
    QCheckBox* Receipt80Check;
    QCheckBox* A4ReceiptCheck;
    QCheckBox* UseDispOrdCheck;
    QCheckBox* IncPayDetCheck;
    struct PrinterGroup {
        QComboBox* list;
        QLineEdit* box;
    };
    PrinterGroup ReceiptPrn, ReportPrn, KitchPrn, LabelPrn, Kitch2Prn, Kitch3Prn;
    // "Customer facing"
    QGroupBox* ShowSizeBox;
    QButtonGroup* ShowSizeGroup;
    QGroupBox* PromptRecpBox;
    QButtonGroup* PromptRecpGroup;
    QCheckBox* DisableMessageCheck;
    QCheckBox* BlankServedCheck;
    QLineEdit* Marquee1Edit;
    QLineEdit* Marquee2Edit;
    QLabel* TableDiagLabel;
    QLineEdit* TableDiagEdit;
    QPushButton* TableDiagBtn;
    // "EFTPOS integration"
    QCheckBox* EftposOnCheck;
    QLabel* OptionLabel;
    QComboBox* ProviderCombo;
    QLabel* IdLabel;
    QLineEdit* IdEdit;
    QLabel* LocLabel;
    QLineEdit* LocEdit;
    QPushButton* FindBtn;
    QPushButton* PairBtn;
    // "Auto backup"
    QWidget* BackupPage;
    QCheckBox* BuAutoCheck;
    QLineEdit* BuDriveEdit;
    QPushButton* GetDriveBtn;
    QLineEdit* BuTimeEdit;
    QLabel* BackupNotice;
    // beside the pages
    QPushButton* ExitBtn;
    QPushButton* SaveBtn;
    QPushButton* CancelBtn;
    QPushButton* ScalesBtn;
    QPushButton* OrdersBtn;
};

} // namespace brindle::shell
