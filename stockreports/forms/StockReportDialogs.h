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
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSpinBox;
class QPushButton;
class QRadioButton;

namespace brindle::stockreports::forms {

// The frame the stock report dialogs share: "Exit", "Preview" and "Print",
// and the one preview of the dialog's report at a time.  While a preview
// titled guard().title is open, "Preview" and "Print" refuse with two
// beeps and guard().running, and "Exit" (and the close box) with
// guard().exit; otherwise they run the report (runReport) or close.
class StockReportDialog : public QDialog {
    Q_OBJECT
public:
    QPushButton* ExitButton;
    QPushButton* PreviewButton;
    QPushButton* PrintButton;

    void PreviewButtonClick();
    void PrintButtonClick();
    void ExitButtonClick();

protected:
    struct Guard {
        QString title;
        QString running;
        QString exit;
    };
    // The wheat-coloured dialog with its three buttons, captioned as given.
    StockReportDialog(const QString& objectName, const QString& previewCaption, QWidget* parent);
    void reject() override;
    // The three buttons in a row: Exit, Preview, Print, or the other way round.
    QHBoxLayout* buttonRow(bool printFirst);

    virtual Guard guard() const = 0;
    virtual void runReport(bool preview) = 0;

private:
    void run(bool preview);
};

class TReOrderStockForm : public StockReportDialog {
    Q_OBJECT
public:
    TReOrderStockForm(QString dataFolder, int iCoyCode, QWidget* parent = nullptr);

    int iCoyCode;
    bool bHasclothing = false;
    bool bHasBooks = false;

    QRadioButton* ReceiptButton;
    QRadioButton* A4Button;
    QCheckBox* NoDiscontinuedBox;

protected:
    Guard guard() const override;
    void runReport(bool preview) override;

private:
    QString dataFolder_;
};

// "Select batches to print": the hub's "Batch report" dialog, over the
// batch expiry report (stockreports/BatchExpiryReport.h).  The range starts
// today and ends 30 days on; one preview, titled "Batch report", at a time.
class TBatchPrintForm : public StockReportDialog {
    Q_OBJECT
public:
    TBatchPrintForm(QString dataFolder, int iCoyCode, QWidget* parent = nullptr);

    int iCoyCode;
    QDateEdit* StartEdit;
    QDateEdit* StopEdit;

protected:
    Guard guard() const override;
    void runReport(bool preview) override;

private:
    QString dataFolder_;
};

// "Stock report selection.": the hub's "Full list" dialog, over the stock
// report (stockreports/StockListReport.h).  One preview, titled "Stock
// report", at a time.
class TStockRptsForm : public StockReportDialog {
    Q_OBJECT
public:
    TStockRptsForm(QString dataFolder, int iCoyCode, bool bHasclothing, QWidget* parent = nullptr);

    int iCoyCode;
    bool bHasclothing;
    QCheckBox* ExportBox;
    QCheckBox* NoDiscontinuedBox;
    QGroupBox* FormatGroup;
    QRadioButton* GroupedButton;
    QRadioButton* NoGroupingButton;

protected:
    Guard guard() const override;
    void runReport(bool preview) override;

private:
    QString dataFolder_;
};

// "Stock report by supplier for :  " (the hub's "By supplier", details
// false) and "Stock report (including details) by supplier for :  " (the
// hub's "Suppliers - details", details true): the supplier, the stock
// selection, then the supplier report (stockreports/SupplierStockReport.h)
// previewed or printed on the application's current printer.
class TSupplierAuditForm : public StockReportDialog {
    Q_OBJECT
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

    void showSupplier(const QString& code);

protected:
    Guard guard() const override;
    void runReport(bool preview) override;

private:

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
