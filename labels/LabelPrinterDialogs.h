#pragma once
// The label printer dialogs without their widgets: the five
// configurations as data (captions, keys, sizes per printer, messages, the
// printer and size to label form table) and the state and rules of one
// dialog (chosen printer, remembered size, status line, what a print
// prints and where, and what "E&xit" puts back).  The one dialog class in
// labels/forms only shows this.
//
//   LabelPrinterChoice choice(dialogConfig(LabelDialog::BarcodePrice));
//   choice.FormCreate();                       // printer list, Brother, first sizes, default printer
//   choice.clickPrinter(LabelPrinter::Zebra);
//   choice.clickSize(LabelPrinter::Zebra, 2);  // "37mm * 28mm (* 3) GC420 series"
//   ChosenLabel what = choice.chosenLabel();   // the three-across sheet
//   choice.SetDefaultPrinter1("Zebra GC420");  // the application's current printer from now on
//   choice.Exit();                             // the current printer as it was before the dialog
//
// The printer chosen in a dialog is the application's current printer until
// "E&xit", which puts back the printer that was current when the dialog
// opened.  A label goes to the chosen printer, or to the system's default
// printer while none has been chosen.
#include "labels/LabelLayouts.h"
#include "report/ReportPrint.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace brindle::labels {

// The five dialogs.
enum class LabelDialog {
    PriceLabels,     // TMatChangePrinterForm: the hub's "No bar code"
    BarcodePrice,    // TMatBarChangePrinterForm: "Bar codes (prices)"
    BarcodeNoPrice,  // TMatBarNPChangePrinterForm: "Bar codes (no prices)"
    ItemDetails,     // TItemChangePrinterForm: the item details' "Print labels - no bar codes"
    JobLabels,       // TJobChangePrinterForm: the job card screen's "Job label"
};

enum class LabelPrinter { Brother = 0, Zebra = 1, Dymo = 2 };
inline constexpr int kLabelPrinters = 3;

// One size of a printer's size group: a label stock, or the Zebra GC420's
// three labels across (the three-across sheet).
struct LabelSize {
    QString caption;
    LabelStock stock = LabelStock::Zebra40x28;
    bool threeAcross = false;
};

struct LabelDialogConfig {
    LabelDialog kind;
    const char* className;
    const char* unit;
    LabelFamily family;
    QString title;
    QString chooseCaption;     // the choose-printer button
    QString printCaption;
    QString previewCaption;
    bool functionKeys;         // F2, F7 and F8 act as the three buttons
    QString printerCaptions[kLabelPrinters];
    QString sizeGroupCaptions[kLabelPrinters];
    std::vector<LabelSize> sizes[kLabelPrinters];
    // Refusals while a label window is open; an empty text: no test.
    QString printRefusal;
    QString previewRefusal;
    QString exitRefusal;
    bool titleLabelOnPrint;    // the label form is titled "Label" when printed (always when previewed)
    bool wheatBackground;      // painted wheat on activation

    QString name() const { return QString::fromLatin1(className); }
};

const LabelDialogConfig& dialogConfig(LabelDialog dialog);

// The title of the window of a label while it exists (its preview).
inline const QString kLabelWindowTitle = QStringLiteral("Label");

// What a dialog prints for a printer and size: a single-label form or the
// three-across sheet.
struct ChosenLabel {
    const LabelMember* member = nullptr;   // null for the three-across sheet
    bool threeAcross = false;
};
ChosenLabel labelFor(const LabelDialogConfig& config, LabelPrinter printer, int sizeIndex);

namespace PrinterStatus {
inline const QString DefaultIs = QStringLiteral("Current default printer is : ");
inline const QString NoDefault = QStringLiteral("No default printer set.");
inline const QString CurrentIs = QStringLiteral("Current printer is:  ");
}  // namespace PrinterStatus

class LabelPrinterChoice {
public:
    explicit LabelPrinterChoice(const LabelDialogConfig& config) : config_(config) {}

    const LabelDialogConfig& config() const { return config_; }

    // Creation: the installed printers (the first selected), the Brother
    // printer with every group on its first size, iSelPntr 0, and the
    // default printer made current (GetDfltPrinter) for the status line.
    void FormCreate();
    // Makes the system default printer current and takes its name.
    QString GetDfltPrinter();
    // The choose-printer button: the named printer becomes current.
    void SetDefaultPrinter1(const QString& name);

    void clickPrinter(LabelPrinter printer);
    // A click on a size of a group: that group's selection and iSelPntr.
    void clickSize(LabelPrinter printer, int index);
    // After a print, a preview and on activation: the chosen printer's
    // group selects iSelPntr (its last size when it has fewer).
    void reselectSize();

    // The label form of the chosen printer's selected size.
    ChosenLabel chosenLabel() const;
    // Where a label goes: the printer chosen here, else the system default.
    report::PrintTarget target() const;
    // The title of the label form for a print or a preview.
    QString labelTitle(bool preview, const QString& formTitle) const;

    // "E&xit" (when no label window is open): the current printer as it
    // was when the dialog was created.
    void Exit();

    QStringList printerList;   // the installed printers
    int listIndex = -1;        // the entry selected in the list, -1 for none
    QString statusLine;
    LabelPrinter printer = LabelPrinter::Brother;
    int sizeIndex[kLabelPrinters] = {0, 0, 0};
    int iSelPntr = 0;
    int iCurrPrntIndx = -1;
    QString sNewPrinter;

private:
    const LabelDialogConfig& config_;
    int currentAtCreation_ = -1;
};

}  // namespace brindle::labels
