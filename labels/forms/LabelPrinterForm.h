#pragma once
// The label printer dialog: one class in five configurations
// (labels/LabelPrinterDialogs.h), each under its own name.  It lists the
// installed printers, lets the manager choose the printer and the label
// size, and prints or previews the labels of one code with the label form
// of that choice; the three-across Zebra size prints the three-across
// sheet from the label queue.
//
//   TMatBarChangePrinterForm dialog(dataFolder, hub);
//   dialog.iCoyCode = 1;
//   dialog.sMatCode = "APPLE";
//   dialogs().runModal(dialog);
//
// A preview is a window of its own titled "Label" that stays open beside
// the dialog; while it is open the dialog refuses, as its configuration
// says, another print or preview and "E&xit".  Every message and beep goes
// through platform::dialogs().
#include "labels/LabelPrinterDialogs.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace brindle::labels {
class LabelLookup;
}

namespace brindle::labels::forms {

class TLabelPrinterForm : public QDialog {
    Q_OBJECT
public:
    TLabelPrinterForm(LabelDialog kind, QString dataFolder, QWidget* parent = nullptr);
    ~TLabelPrinterForm() override;

    int iCoyCode = 0;
    QString sMatCode;

    const LabelPrinterChoice& choice() const { return choice_; }

    QLabel* Label1;                          // "Select printer"
    QComboBox* PrinterList;                  // the installed printers
    QLabel* StatusLine;                      // the current printer
    QGroupBox* PrinterGroup;                 // "  Printer  "
    QRadioButton* PrinterButtons[kLabelPrinters];
    QGroupBox* SizeGroups[kLabelPrinters];   // one per printer; only the chosen one shows
    std::vector<QRadioButton*> SizeButtons[kLabelPrinters];
    QPushButton* ChooseButton;               // "Use printer" / "Select printer" / "Select F2"
    QPushButton* PrintButton;
    QPushButton* PreviewButton;
    QPushButton* ExitButton;                 // "E&xit"

    // The dialog's operations.
    void SetDefaultPrinter1(const QString& name);
    void PrintInvoice();
    void PreviewInvoice();
    void ExitClick();
    // Whether a window titled "Label" (a label's preview) is open.
    static bool GetHandle();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;   // Escape does what "E&xit" does

private:
    void FormCreate();
    void FormActivate();
    void showChoice();
    // A print or a preview of the chosen label.
    void run(bool preview);
    bool refused(const QString& message);
    LabelLookup& lookup();

    LabelPrinterChoice choice_;
    QString dataFolder_;
    std::unique_ptr<LabelLookup> lookup_;
};

// The five dialogs under their own names.
class TMatChangePrinterForm : public TLabelPrinterForm {
    Q_OBJECT
public:
    explicit TMatChangePrinterForm(QString dataFolder, QWidget* parent = nullptr)
        : TLabelPrinterForm(LabelDialog::PriceLabels, std::move(dataFolder), parent)
    {
    }
};

class TMatBarChangePrinterForm : public TLabelPrinterForm {
    Q_OBJECT
public:
    explicit TMatBarChangePrinterForm(QString dataFolder, QWidget* parent = nullptr)
        : TLabelPrinterForm(LabelDialog::BarcodePrice, std::move(dataFolder), parent)
    {
    }
};

class TMatBarNPChangePrinterForm : public TLabelPrinterForm {
    Q_OBJECT
public:
    explicit TMatBarNPChangePrinterForm(QString dataFolder, QWidget* parent = nullptr)
        : TLabelPrinterForm(LabelDialog::BarcodeNoPrice, std::move(dataFolder), parent)
    {
    }
};

class TItemChangePrinterForm : public TLabelPrinterForm {
    Q_OBJECT
public:
    explicit TItemChangePrinterForm(QString dataFolder, QWidget* parent = nullptr)
        : TLabelPrinterForm(LabelDialog::ItemDetails, std::move(dataFolder), parent)
    {
    }
};

// The job label of one job card: sJobNo is its code (JOBNO).
class TJobChangePrinterForm : public TLabelPrinterForm {
    Q_OBJECT
public:
    explicit TJobChangePrinterForm(QString dataFolder, QWidget* parent = nullptr)
        : TLabelPrinterForm(LabelDialog::JobLabels, std::move(dataFolder), parent), sJobNo(sMatCode)
    {
    }
    QString& sJobNo;
};

}  // namespace brindle::labels::forms
