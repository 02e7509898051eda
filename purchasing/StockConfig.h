#pragma once
// The rules of the stock configuration screen TStockConfigForm without its
// widgets: the company's stock-control record in one half and our customer
// numbers at its suppliers in the other, the browsing, editing and adding
// modes the two halves share, what each button may do in each mode, and
// the messages.  purchasing/forms/StockConfigForm.h shows it.
//
//   StockConfig config(dataFolder, coyCode);
//   config.FormActivate();                 // caption, the record, the first customer number
//   config.EditRecord();                   // a new row with its defaults when there is none
//   config.record.stkKey = "MAIN";
//   config.SaveRecord();                   // "Please include a key code." / "Save failed.  Try again."
//   config.AddCustomer();
//   config.customer = {"ACME", "C-1001"};
//   config.SaveCustomer();
//
// The record is written through StockControlRecords (StockControl.h): a
// counter is written only when its text was changed, so numbers other lanes
// drew while the screen was open are kept.  Only the company's customer
// numbers are shown, navigated and deleted.  Messages go through
// platform::dialogs().
#include "purchasing/StockControl.h"

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace brindle::purchasing {

namespace StockConfigText {
inline const QString CaptionPrefix = QStringLiteral("Maintain stock configuration for :  ");
inline const QString DefaultDescription = QStringLiteral("Stock configuration for  ");
inline const QString DefaultSlipNo = QStringLiteral("00");
inline const QString KeyMissing = QStringLiteral("Please include a key code.");
inline const QString SupplierMissing = QStringLiteral("Please include a supplier code.");
inline const QString SaveFailed = QStringLiteral("Save failed.  Try again.");
inline const QString SupplierNotFound = QStringLiteral("Supplier code not found.");
inline const QString DeleteQuestion = QStringLiteral(
    "Delete this stock configuration and the company's customer numbers?  The order and docket counters are "
    "kept.");
} // namespace StockConfigText

// Which half of the screen is being changed.
enum class ConfigHalf { None, Record, CustomerNumber };

// The record half's boxes as shown or typed.
struct StockControlFields {
    QString stkKey;        // "Unique code :"
    QString desc;          // "Description :"
    QString lastBarc;      // "Last bar code: "
    QString lastStkOrd;    // "Last Stock Order :"
    QString lastSlipNo;    // "Last Sales Slip No. :"
    bool bookList = false; // "Use book labels"
};

// The customer-number half's boxes.
struct CustomerNumberFields {
    QString suppCode;      // "For Supplier :"
    QString custNum;       // "Number :"
};

// What the buttons and groups are while the screen is in its mode.
struct StockConfigControls {
    bool recordGroup = false;     // " Stock Configuration  " enabled for typing
    bool customerGroup = false;   // "  Your customer number(s) ...  " enabled for typing
    bool exit = true;
    bool recordEdit = true;
    bool recordDelete = true;
    bool recordSave = false;
    bool recordCancel = false;
    bool customerAdd = true;
    bool customerEdit = true;
    bool customerDelete = true;
    bool customerSave = false;
    bool customerCancel = false;
    bool navigator = true;
};

class StockConfig {
public:
    StockConfig(QString dataFolder, int coyCode);

    int coyCode() const { return records_.coyCode(); }

    // The activation: browsing, the caption, the record and the first of
    // the company's customer numbers.  False, with the message, when the
    // tables cannot be read.
    bool FormActivate();
    const QString& caption() const { return caption_; }

    // The boxes of both halves (the screen writes what was typed into
    // them before a save) and the supplier's name under "For Supplier :".
    StockControlFields record;
    CustomerNumberFields customer;
    const QString& supplierName() const { return supplierName_; }

    bool bBrowsing = true;
    bool bEditing = false;
    bool bAdding = false;
    ConfigHalf half() const { return half_; }
    StockConfigControls controls() const;
    // A close request is refused unless browsing.
    bool canClose() const { return bBrowsing; }

    // The record half.
    void EditRecord();
    bool SaveRecord();
    void CancelRecord();
    void DeleteRecord();

    // The customer-number half.
    void AddCustomer();
    void EditCustomer();
    bool SaveCustomer();
    void CancelCustomer();
    void DeleteCustomer();
    // The navigator over the company's customer numbers.
    int customerCount() const { return int(numbers_.size()); }
    int customerIndex() const { return index_; }
    void firstCustomer();
    void priorCustomer();
    void nextCustomer();
    void lastCustomer();
    // Each change of "For Supplier :": the name label.
    void supplierChanged(const QString& code);
    // The look-up button: the supplier list with "Select" enabled only
    // while the customer half is adding or editing; a choice goes into
    // "For Supplier :".  True when a code was chosen.
    bool lookUpSupplier(QWidget* owner);

    // Told whenever the boxes, the label or the mode changed.
    std::function<void()> onChanged;

private:
    void showRecord();
    void showCustomer(int index);
    void readNumbers();
    void browse();
    void changed();

    StockControlRecords records_;
    QString caption_;
    QString busName_;
    QString supplierName_;
    ConfigHalf half_ = ConfigHalf::None;
    QString shownStkOrd_;
    QString shownSlipNo_;
    std::vector<CustomerNumber> numbers_;
    int index_ = -1;
};

} // namespace brindle::purchasing
