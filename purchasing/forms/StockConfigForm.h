#pragma once
// The stock configuration screen TStockConfigForm: the company's
// stock-control record above, our customer numbers at its suppliers below.
// It only shows a StockConfig (purchasing/StockConfig.h), which holds the
// rules; what is typed goes to it and the screen redraws when it says so.
//
//   TStockConfigForm form(dataFolder, owner);
//   form.iCoyCode = 1;
//   platform::dialogs().runModal(form);
//
// The boxes take no more characters than their columns hold.  The
// placement is kept under "StockConfigForm" in YWQCash.ini.
#include <QDialog>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace brindle::purchasing {

class StockConfig;

class TStockConfigForm : public QDialog {
    Q_OBJECT
public:
    TStockConfigForm(const QString& dataFolder, QWidget* parent = nullptr);
    ~TStockConfigForm() override;

    int iCoyCode = 0;
    // The rules, once the screen has been shown.
    StockConfig* config() { return config_.get(); }

    QGroupBox* ConfigGroup;          // " Stock Configuration  "
    QLineEdit* KeyEdit;              // "Unique code :"
    QLineEdit* DescEdit;             // "Description :"
    QLineEdit* LastBarcEdit;         // "Last bar code: "
    QLineEdit* LastStkOrdEdit;       // "Last Stock Order :"
    QLineEdit* LastSlipEdit;         // "Last Sales Slip No. :"
    QCheckBox* BookListBox;          // "Use book labels"
    QPushButton* EditButton;
    QPushButton* SaveButton;
    QPushButton* CancelButton;
    QPushButton* DeleteButton;
    QPushButton* ExitButton;
    QGroupBox* CustGroup;            // "  Your customer number(s) - print on supplier orders  "
    QLineEdit* SuppCodeEdit;         // "For Supplier :"
    QPushButton* SuppLookupButton;
    QLabel* SuppNameLabel;
    QLineEdit* CustNumEdit;          // "Number :"
    QPushButton* CustAddButton;
    QPushButton* CustEditButton;
    QPushButton* CustSaveButton;
    QPushButton* CustCancelButton;
    QPushButton* CustDeleteButton;
    QPushButton* FirstButton;
    QPushButton* PriorButton;
    QPushButton* NextButton;
    QPushButton* LastButton;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showState();

    QString dataFolder_;
    std::unique_ptr<StockConfig> config_;
    bool drawing_ = false;
};

// Creates the screen for the company, shows it modally over owner and frees it.
void runStockConfig(const QString& dataFolder, int iCoyCode, QWidget* owner);

} // namespace brindle::purchasing
