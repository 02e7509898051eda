#pragma once
// The stock report dialogs of the stock hub.  Each hands its choices to its
// report (stockreports/) as parameters and previews it or prints it on the
// application's current printer.
//
// "Stock reorder selection.": the hub's "Reorder items" dialog.  It hands
// the layout and "No discontinued items." to the reorder report
// (stockreports/ReorderReport.h) and previews it or prints it on the
// application's current printer.  One preview, titled "Stock reorder", may
// be open at a time; while it is, "Preview ", "Print" and "Exit" refuse
// with a message.
//
//   TReOrderStockForm form(dataFolder, iCoyCode, hub);
//   platform::dialogs().runModal(form);
#include <QDialog>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QPushButton;
class QRadioButton;

namespace brindle::stockreports::forms {

class TReOrderStockForm : public QDialog {
public:
    TReOrderStockForm(QString dataFolder, int iCoyCode, QWidget* parent = nullptr);

    int iCoyCode;
    bool bHasclothing = false;
    bool bHasBooks = false;

    QRadioButton* ReceiptButton;
    QRadioButton* A4Button;
    QCheckBox* NoDiscontinuedBox;
    QPushButton* ExitButton;
    QPushButton* PreviewButton;
    QPushButton* PrintButton;

    void PreviewButtonClick();
    void PrintButtonClick();
    void ExitButtonClick();

protected:
    void reject() override;

private:
    void run(bool preview);

    QString dataFolder_;
};

// "Select batches to print": the hub's "Batch report" dialog, over the
// batch expiry report (stockreports/BatchExpiryReport.h).  The range starts
// today and ends 30 days on; one preview, titled "Batch report", at a time.
class TBatchPrintForm : public QDialog {
public:
    TBatchPrintForm(QString dataFolder, int iCoyCode, QWidget* parent = nullptr);

    int iCoyCode;
    QDateEdit* StartEdit;
    QDateEdit* StopEdit;
    QPushButton* ExitButton;
    QPushButton* PreviewButton;
    QPushButton* PrintButton;

    void PreviewButtonClick();
    void PrintButtonClick();
    void ExitButtonClick();

protected:
    void reject() override;

private:
    void run(bool preview);

    QString dataFolder_;
};

// "Stock report selection.": the hub's "Full list" dialog, over the stock
// report (stockreports/StockListReport.h).  One preview, titled "Stock
// report", at a time.
class TStockRptsForm : public QDialog {
public:
    TStockRptsForm(QString dataFolder, int iCoyCode, bool bHasclothing, QWidget* parent = nullptr);

    int iCoyCode;
    bool bHasclothing;
    QCheckBox* ExportBox;
    QCheckBox* NoDiscontinuedBox;
    QGroupBox* FormatGroup;
    QRadioButton* GroupedButton;
    QRadioButton* NoGroupingButton;
    QPushButton* ExitButton;
    QPushButton* PreviewButton;
    QPushButton* PrintButton;

    void PreviewButtonClick();
    void PrintButtonClick();
    void ExitButtonClick();

protected:
    void reject() override;

private:
    void run(bool preview);

    QString dataFolder_;
};

// "Stock report by supplier for :  " (the hub's "By supplier", details
// false) and "Stock report (including details) by supplier for :  " (the
// hub's "Suppliers - details", details true): the supplier, the stock
// selection, then the supplier report (stockreports/SupplierStockReport.h)
// previewed or printed on the application's current printer.
class TSupplierAuditForm : public QDialog {
public:
    TSupplierAuditForm(QString dataFolder, int iCoyCode, bool details, bool bIsBooks, QWidget* parent = nullptr);

    int iCoyCode;
    bool bIsBooks;
    QLineEdit* SuppCodeEdit;
    QPushButton* LookupButton;
    QLabel* SuppNameLabel;
    QRadioButton* AllButton;
    QRadioButton* InStockButton;
    QRadioButton* FromNumberButton;
    QSpinBox* FromEdit;
    QPushButton* PrintButton;
    QPushButton* PreviewButton;
    QPushButton* ExitButton;

    void showSupplier(const QString& code);
    void PreviewButtonClick();
    void PrintButtonClick();
    void ExitButtonClick();

protected:
    void reject() override;

private:
    void run(bool preview);
    QString guardTitle() const;

    QString dataFolder_;
    bool details_;
    QStringList suppliers_;   // the company's supplier codes, for the navigator
    int supplierAt_ = -1;
};

// Sets the hub's stock report openers ("Reorder items", "Batch report",
// "Full list", "By supplier", "Suppliers - details") to the dialog (app/main.cpp), and removes it.
void installStockReportScreens(const QString& dataFolder);
void removeStockReportScreens();

}  // namespace brindle::stockreports::forms
