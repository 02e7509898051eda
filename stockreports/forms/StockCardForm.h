#pragma once
// The stock card (the hub's "Stock statistics"): one item of the company
// with its stock and value, and for a range of days its orders, dockets
// and invoices (stockreports/StockCard.h), a navigator and searches over
// the company's items, and "Audit" for the supplier report dialog.  Its
// placement is kept in the "MatStatsForm" section of YWQCash.ini.
//
//   TMatStatsForm card(dataFolder, iCoyCode, sMatCode, hub);
//   platform::dialogs().runModal(card);
#include <QDialog>

#include <memory>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace brindle::stockreports {
class StockCardItems;
}

namespace brindle::stockreports::forms {

class TMatStatsForm : public QDialog {
    Q_OBJECT
public:
    TMatStatsForm(QString dataFolder, int iCoyCode, QString sMatCode, QWidget* parent = nullptr);
    ~TMatStatsForm() override;

    int iCoyCode;
    QString sMatCode;
    bool bIsBooks = false;

    QLabel* CodeLabel;
    QLabel* DescLabel;
    QLabel* StatusLabel;
    QLabel* StockLabel;
    QLabel* ValueLabel;
    QLabel* CreatedLabel;
    QDateEdit* StartEdit;
    QDateEdit* EndEdit;
    QGroupBox* SalesGroup;
    QLabel* OrderTotals[3];     // items, value, last date
    QLabel* SalesTotals[3];
    QLabel* InvoiceTotals[3];
    QTableWidget* OrderGrid;
    QTableWidget* SalesGrid;
    QTableWidget* InvoiceGrid;
    // Each grid's navigator: first, prior, next, last.
    QPushButton* OrderNav[4];
    QPushButton* SalesNav[4];
    QPushButton* InvoiceNav[4];
    QLineEdit* CodeSearch;
    QPushButton* LookupButton;   // the item picker beside "By code:"
    QLineEdit* DescSearch;
    QLineEdit* AltSearch;
    QPushButton* FirstButton;
    QPushButton* PriorButton;
    QPushButton* NextButton;
    QPushButton* LastButton;
    QPushButton* AuditButton;
    QPushButton* ExitButton;

    void showItem(int index);
    void showSummaries();
    // The look-up beside "By code:": the hub's item picker; a chosen code
    // of the company is shown.
    void LookupButtonClick();

private:
    QString dataFolder_;
    std::unique_ptr<StockCardItems> items_;
    int current_ = -1;
};

}  // namespace brindle::stockreports::forms
