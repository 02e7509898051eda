#pragma once
// The quantity and weight label set-up screens (the hub's "Quantity labels"
// and "Weight labels"): one dialog class over the set-up model
// (labels/PriceLabelSetup.h), which holds every rule; the dialog binds the
// widgets to it, finds the company's items and prints or previews the label
// (labels/PriceLabels.h).  "Do not include price on labels" is handed to
// the label with its content.
//
//   TPrintPriceLabelsForm form(PriceLabelKind::Weight, dataFolder, iCoyCode, hub);
//   platform::dialogs().runModal(form);
//
// A label preview (titled "Labels") that is still open refuses "Print",
// "Preview" and "Back" with a message.  Without "Use printer" the label
// goes to the system's default printer.
#include "labels/PriceLabelSetup.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace brindle::labels::forms {

class TPrintPriceLabelsForm : public QDialog {
    Q_OBJECT
public:
    TPrintPriceLabelsForm(PriceLabelKind kind, QString dataFolder, int iCoyCode, QWidget* parent = nullptr);
    ~TPrintPriceLabelsForm() override;

    int iCoyCode;

    QListWidget* PrinterList;
    QLabel* StatusLine;
    QPushButton* UsePrinterButton;
    QRadioButton* BrotherButton;
    QRadioButton* DymoButton;
    QLineEdit* StockItemEdit;
    QPushButton* PickButton;
    QLabel* DescriptionLabel;
    QLabel* UnitPriceLabel;
    QCheckBox* DatesBox;        // quantity screen only
    QCheckBox* NoPriceBox;
    QCheckBox* LongDescBox;
    QDateEdit* PackedEdit;
    QDateEdit* BestBeforeEdit;
    QLineEdit* AmountEdit;
    QLabel* TotalLabel;
    QWidget* Keypad;             // the on-screen numeric pad for the amount
    QPushButton* NumLockButton;  // checkable, on at start
    QPushButton* BackButton;
    QPushButton* PrintButton;
    QPushButton* PreviewButton;

    const PriceLabelSetup& setup() const { return setup_; }

    void SetDefaultPrinter1();
    void showItemCode(const QString& code);   // the stock-item box's change
    void PickButtonClick();
    // A key of the on-screen pad ("7", ".", "Enter", "Num Lock", ...): types
    // into the amount box at its cursor, as the keyboard's pad would.
    void KeypadClick(const QString& key);
    void PrintInvoice();
    void PreviewInvoice();
    void BackButtonClick();

protected:
    void reject() override;

private:
    void displayItem(const QString& matCode, bool firstOfCompany);
    void showSetup();
    void run(bool preview);
    bool previewOpen(const QString& message);

    PriceLabelSetup setup_;
    QString dataFolder_;
    int printerIndex_ = -1;
};

// Sets the hub's "Quantity labels" and "Weight labels" openers to the
// screens (app/main.cpp), and removes them.
void installPriceLabelScreens(const QString& dataFolder);
void removePriceLabelScreens();

}  // namespace brindle::labels::forms
